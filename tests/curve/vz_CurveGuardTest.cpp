// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>
#include <vz/curve/vz_CurveShape.h>
#include "support/ErrorCapture.h"

// Inputs whose intermediate values leave double range, or whose tolerance
// lies below rounding noise: every query gives a defined answer in bounded
// work and leaves the curve as it was.
namespace {

// The nearest of `count` evenly spread samples, distances measured in units
// of `scale` so the squares cannot overflow.
double sampledNearest(const vz_Curve& c, const vz_Vector& target, double scale, int count) {
    double best = HUGE_VAL;
    for (int i = 0; i <= count; ++i) {
        const double u = c.getStart() + (c.getEnd() - c.getStart()) * i / count;
        best = std::min(best, (c.pointAt(u) / scale - target / scale).length());
    }
    return best;
}

TEST(CurveGuard, ClosestPointToAHugeTargetStaysInTheDomain) {
    // A target of 1e300 used to overflow the Newton step to NaN, which the
    // span search answered with a span past the last control point.
    vz_Curve c;
    ASSERT_TRUE(c.setBezier({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
    const vz_Curve before = c;
    double u = -1;
    vz_Vector p;
    ASSERT_TRUE(c.closestPoint({1e300, 1e300, 0}, &u, &p));
    // Seen from there every point of the curve lies equally far within
    // rounding: any parameter of the domain is an answer, none beyond it.
    ASSERT_TRUE(u >= 0.0 && u <= 1.0);
    EXPECT_TRUE(p == c.pointAt(u));
    EXPECT_TRUE(curve_test::sameRepresentation(c, before));
}

TEST(CurveGuard, ClosestPointOnHugeControlPointsIsTheGlobalOne) {
    const double big = 1e300;
    vz_Curve c;
    ASSERT_TRUE(c.setBezier({{0, 0, 0}, {big, 0, 0}, {0, big, 0}}));
    for (const vz_Vector& target : {vz_Vector(0.4 * big, 0.1 * big, 0), vz_Vector(-big, -big, big), vz_Vector(1, 2, 3)}) {
        double u = -1;
        vz_Vector p;
        ASSERT_TRUE(c.closestPoint(target, &u, &p));
        ASSERT_TRUE(u >= 0.0 && u <= 1.0);
        EXPECT_LE((p / big - target / big).length(), sampledNearest(c, target, big, 4000) + 1e-12);
    }
}

TEST(CurveGuard, ClosestPointFindsTheGlobalMinimumWhereEvenSamplesMissIt) {
    // A degree-1 rational curve with weights 0.2 ... 5 crowds its parameter
    // into a few spots, so even parameter samples land on a far basin.
    vz_Curve c;
    const std::vector<vz_Vector> p = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 6, 0}};
    ASSERT_TRUE(c.setNurbs(1, p, {0.2, 5, 0.2, 5, 0.2}, {0, 0, 1, 2, 3, 4, 4}));
    for (int i = 0; i < 60; ++i) {
        const vz_Vector target(-1 + 0.1 * i, 0.11 * i, 0.5 * std::sin(i));
        double u;
        vz_Vector q;
        ASSERT_TRUE(c.closestPoint(target, &u, &q));
        EXPECT_LE((q - target).length(), sampledNearest(c, target, 1.0, 20000) + 1e-9) << i;
    }
}

TEST(CurveGuard, TessellationOfHugeCoordinatesIsFiniteAndOrdered) {
    // The squared speed of these control points overflows: the piece
    // estimate was NaN converted to int.
    vz_Curve c;
    ASSERT_TRUE(c.setBezier({{0, 0, 0}, {1e300, 0, 0}, {0, 1e300, 0}}));
    std::vector<double> t;
    ASSERT_TRUE(c.tessellate(0.01, &t));
    ASSERT_GE(t.size(), 2u);
    EXPECT_LE(t.size(), static_cast<std::size_t>(vz_Curve::kMaxTessellationPoints) + 1);
    EXPECT_EQ(t.front(), 0.0);
    EXPECT_EQ(t.back(), 1.0);
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_LT(t[i - 1], t[i]);

    // The shape tessellates the same curve through the same path.
    vz_CurveShape shape;
    EXPECT_TRUE(shape.setCurve(c));
}

TEST(CurveGuard, ArcLengthBelowRoundingNoiseEndsAtTheNoiseFloor) {
    // Three equal control points and a fourth 1.8e-14 away: at a tolerance
    // of 1e-20 every span used to be halved to the depth limit (2^24 pieces).
    const double length = 1.8e-14;
    for (const vz_Vector& at : {vz_Vector(0, 0, 0), vz_Vector(1, 2, 3)}) {
        vz_Curve c;
        ASSERT_TRUE(c.setBezier({at, at, at, at + vz_Vector(length, 0, 0)}));
        const double exact = (c.getControlPoint(3) - c.getControlPoint(0)).length();
        const double measured = c.arcLength(1e-20);
        // Rounding of coordinates near 1 is 2e-16 per unit: no answer can be closer.
        EXPECT_NEAR(measured, exact, at.length() > 0 ? 1e-15 : 1e-25);
        EXPECT_GE(c.parameterAtLength(0.5 * measured, 1e-20), 0.0);
    }
}

TEST(CurveGuard, ArcLengthOfHugeCoordinatesIsFinite) {
    vz_Curve c;
    ASSERT_TRUE(c.setBezier({{0, 0, 0}, {1e300, 0, 0}}));
    EXPECT_NEAR(c.arcLength() / 1e300, 1.0, 1e-12);
}


TEST(CurveGuard, InterpolationWhoseParametersCollapseIsRefused) {
    // Chord steps of 1e300 next to one of 1e-10: the small step vanishes in
    // the sum and two parameters coincide.
    vz_Curve c;
    ErrorCapture errors;
    EXPECT_FALSE(c.interpolateCubic({{0, 0, 0}, {1e300, 0, 0}, {1e300, 1e-10 * 1e290, 0}, {-1e300, 0, 0}},
                                    VZ_CURVEEND_NATURAL, VZ_CURVEPARAM_CHORD));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "interpolateCubic", VZ_CURVEERR_RANGE, "Range Error."));
    EXPECT_TRUE(c.isEmpty());
}

TEST(CurveGuard, TessellationStaysWithinItsBudgetAtAnyTolerance) {
    // A long wavy curve at a tolerance it could only meet with millions of
    // chords: the output stops at the budget and still spans the domain.
    std::vector<vz_Vector> p;
    for (int i = 0; i < 40; ++i) p.emplace_back(i, std::sin(1.3 * i) * 1e6, std::cos(0.7 * i) * 1e6);
    vz_Curve c;
    ASSERT_TRUE(c.setUniformBSpline(7, p));
    std::vector<double> t;
    ASSERT_TRUE(c.tessellate(1e-300, &t));
    EXPECT_LE(t.size(), static_cast<std::size_t>(vz_Curve::kMaxTessellationPoints));
    EXPECT_EQ(t.front(), c.getStart());
    EXPECT_EQ(t.back(), c.getEnd());
    for (std::size_t i = 1; i < t.size(); ++i) ASSERT_LT(t[i - 1], t[i]);
}

}  // namespace
