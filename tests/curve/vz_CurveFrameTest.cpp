// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>
#include "support/ErrorCapture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A helix of radius 2 rising 0.5 per radian, two turns, as a cubic through
// 97 of its points.
vz_Curve helix() {
    std::vector<vz_Vector> p;
    for (int i = 0; i <= 96; ++i) {
        const double t = 4 * kPi * i / 96;
        p.emplace_back(2 * std::cos(t), 2 * std::sin(t), 0.5 * t);
    }
    vz_Curve c;
    c.interpolateCubic(p, VZ_CURVEEND_NATURAL, VZ_CURVEPARAM_CHORD);
    return c;
}

std::vector<double> evenParameters(const vz_Curve& c, int count) {
    std::vector<double> u;
    for (int i = 0; i <= count; ++i) u.push_back(c.getStart() + (c.getEnd() - c.getStart()) * i / count);
    return u;
}

void expectOrthonormal(const vz_CurveFrame& f, const char* what) {
    EXPECT_NEAR(f.tangent.length(), 1.0, 1e-12) << what;
    EXPECT_NEAR(f.normal.length(), 1.0, 1e-12) << what;
    EXPECT_NEAR(dot(f.tangent, f.normal), 0.0, 1e-12) << what;
    EXPECT_NEAR((cross(f.tangent, f.normal) - f.binormal).length(), 0.0, 1e-12) << what;
}

TEST(CurveFrame, FrenetNormalOfACirclePointsToItsCentre) {
    const vz_Curve circle = curve_test::unitCircle(3.0);
    std::vector<vz_CurveFrame> frames;
    ASSERT_TRUE(circle.framesAt(evenParameters(circle, 40), VZ_CURVEFRAME_FRENET, &frames));
    for (const vz_CurveFrame& f : frames) {
        expectOrthonormal(f, "circle");
        EXPECT_NEAR((f.normal + f.point / 3.0).length(), 0.0, 1e-12);
        EXPECT_NEAR((f.binormal - vz_Vector(0, 0, 1)).length(), 0.0, 1e-12);
    }
}

TEST(CurveFrame, RotationMinimisingFrameOfAPlaneCurveKeepsItsBinormal) {
    // In a plane the rotation-minimising frame started from the Frenet frame
    // is the Frenet frame: the binormal stays the plane's normal.
    const vz_Curve circle = curve_test::unitCircle(3.0);
    std::vector<vz_CurveFrame> frames;
    ASSERT_TRUE(circle.framesAt(evenParameters(circle, 40), VZ_CURVEFRAME_ROTATION_MINIMISING, &frames));
    for (const vz_CurveFrame& f : frames) {
        expectOrthonormal(f, "circle");
        EXPECT_NEAR((f.binormal - vz_Vector(0, 0, 1)).length(), 0.0, 1e-9);
        EXPECT_NEAR((f.normal + f.point / 3.0).length(), 0.0, 1e-9);
    }
}

TEST(CurveFrame, RotationMinimisingFrameDoesNotTurnAboutTheTangentWhereFrenetDoes) {
    // On a helix the Frenet frame turns about the tangent at the torsion
    // (0.5 / 4.25 per unit length); the carried frame does not turn at all.
    const vz_Curve c = helix();
    const std::vector<double> u = evenParameters(c, 400);
    std::vector<vz_CurveFrame> rmf, frenet;
    ASSERT_TRUE(c.framesAt(u, VZ_CURVEFRAME_ROTATION_MINIMISING, &rmf));
    ASSERT_TRUE(c.framesAt(u, VZ_CURVEFRAME_FRENET, &frenet));
    double rmfTurn = 0, frenetTurn = 0, length = 0;
    for (std::size_t i = 1; i < u.size(); ++i) {
        expectOrthonormal(rmf[i], "rotation-minimising");
        expectOrthonormal(frenet[i], "Frenet");
        // Continuity: neighbouring frames are close.
        EXPECT_LT((rmf[i].normal - rmf[i - 1].normal).length(), 0.1);
        rmfTurn += dot(rmf[i].normal - rmf[i - 1].normal, rmf[i - 1].binormal);
        frenetTurn += dot(frenet[i].normal - frenet[i - 1].normal, frenet[i - 1].binormal);
        length += (rmf[i].point - rmf[i - 1].point).length();
    }
    // (The interpolating cubic's torsion, from its piecewise constant third
    // derivative, is only near the helix's.)
    const double torsion = 0.5 / (4.0 + 0.25);
    EXPECT_GT(std::fabs(frenetTurn), 0.5 * torsion * length);
    EXPECT_LT(std::fabs(rmfTurn), 1e-3 * torsion * length);
    // The frame at one parameter is the one the set carries there.
    vz_CurveFrame one;
    ASSERT_TRUE(c.frameAt(u[250], VZ_CURVEFRAME_ROTATION_MINIMISING, &one));
    EXPECT_NEAR((one.normal - rmf[250].normal).length(), 0.0, 1e-6);
}

TEST(CurveFrame, BadRequestsAreRefusedWithAReport) {
    const vz_Curve circle = curve_test::unitCircle(1.0);
    std::vector<vz_CurveFrame> frames;
    ErrorCapture errors;
    EXPECT_FALSE(circle.framesAt({0.5, 0.25}, VZ_CURVEFRAME_FRENET, &frames));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "framesAt", VZ_CURVEERR_ARGUMENT, "Argument Error."));
    EXPECT_FALSE(circle.framesAt({5.0}, VZ_CURVEFRAME_FRENET, &frames));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "framesAt", VZ_CURVEERR_PARAM, "Parameter Out Of Range."));
    // A curve that stands still has no tangent.
    vz_Curve still;
    ASSERT_TRUE(still.setBezier({{1, 1, 1}, {1, 1, 1}}));
    vz_CurveFrame f;
    EXPECT_FALSE(still.frameAt(0.5, VZ_CURVEFRAME_FRENET, &f));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "framesAt", VZ_CURVEERR_RANGE, "Range Error."));
}

TEST(CurveFrame, FramesOfAStraightCurveOfHugeCoordinatesAreOrthonormal) {
    vz_Curve c;
    ASSERT_TRUE(c.setBezier({{0, 0, 0}, {1e300, 1e300, 0}}));
    for (vz_CurveFrameKind kind : {VZ_CURVEFRAME_FRENET, VZ_CURVEFRAME_ROTATION_MINIMISING}) {
        vz_CurveFrame f;
        ASSERT_TRUE(c.frameAt(0.5, kind, &f));
        EXPECT_NEAR(f.tangent.length(), 1.0, 1e-12);
        EXPECT_NEAR(f.normal.length(), 1.0, 1e-12);
        EXPECT_NEAR(dot(f.tangent, f.normal), 0.0, 1e-12);
        EXPECT_NEAR((cross(f.tangent, f.normal) - f.binormal).length(), 0.0, 1e-12);
    }
}


TEST(CurveFrame, FramesOfSubnormalCoordinatesAreOrthonormal) {
    // Derivatives of 1e-320 square to zero: the direction is taken from the
    // vector divided by its largest component.
    vz_Curve c;
    ASSERT_TRUE(c.setBezier({{1e-320, 2e-320, 0}, {3e-320, 2e-320, 1e-320}, {4e-320, 5e-320, 1e-320}}));
    for (vz_CurveFrameKind kind : {VZ_CURVEFRAME_FRENET, VZ_CURVEFRAME_ROTATION_MINIMISING}) {
        vz_CurveFrame f;
        ASSERT_TRUE(c.frameAt(0.3, kind, &f));
        expectOrthonormal(f, "subnormal");
    }
}

}  // namespace
