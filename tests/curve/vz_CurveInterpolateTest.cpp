// SPDX-License-Identifier: MIT
// Curves through given points: the C2 cubic spline with natural or clamped
// ends and the C1 Catmull-Rom spline, under each spacing of the parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <vz/curve/vz_Curve.h>

namespace {

// Builds splines through a few fixed points and checks them from outside: spacing works out again
// which parameter belongs to each point, and the curve is evaluated there. Knot counts stand in
// for continuity, while derivatives show the end conditions and tangents. Where the answer has a
// closed form, as for a sampled cubic or a single segment, the curve is compared with that
// instead.
const std::vector<vz_Vector> kPoints = {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 1, 1}, {6, 1, 0}, {7, 4, -1}};

// Sums one step per segment (1, the chord length or its square root) and scales the sums to 0 ...
// 1. The six points above give 0, 0.2, 0.4 ... 1 when uniform. The total must not be zero, so at
// least two points have to differ.
std::vector<double> spacing(const std::vector<vz_Vector>& p, vz_CurveParametrization kind) {
    std::vector<double> t = {0.0};
    for (std::size_t i = 1; i < p.size(); ++i) {
        const double d = (p[i] - p[i - 1]).length();
        t.push_back(t.back() + (kind == VZ_CURVEPARAM_UNIFORM ? 1.0 : kind == VZ_CURVEPARAM_CHORD ? d : std::sqrt(d)));
    }
    // The last entry is the divisor and is itself divided last, so the total stays intact until
    // every other entry is done.
    for (double& v : t) v /= t.back();
    return t;
}

const vz_CurveParametrization kSpacings[] = {VZ_CURVEPARAM_UNIFORM, VZ_CURVEPARAM_CHORD, VZ_CURVEPARAM_CENTRIPETAL};

}  // namespace

TEST(CurveInterpolate, CubicSplinePassesThroughEveryPointWithSimpleKnots) {
    for (vz_CurveParametrization kind : kSpacings) {
        for (vz_CurveEnd ends : {VZ_CURVEEND_NATURAL, VZ_CURVEEND_CLAMPED}) {
            vz_Curve c;
            ASSERT_TRUE(c.interpolateCubic(kPoints, ends, kind, {1, 0, 0}, {0, 1, 0}));
            const std::vector<double> t = spacing(kPoints, kind);
            for (std::size_t i = 0; i < kPoints.size(); ++i)
                EXPECT_NEAR((c.pointAt(t[i]) - kPoints[i]).length(), 0.0, 1e-12) << kind << " " << i;
            // C2: every inner point is a simple knot of the cubic.
            EXPECT_EQ(c.getDegree(), 3);
            // Four knots at each end and one per inner point: 8 + (n - 2) = n + 6, or 12 for six
            // points.
            EXPECT_EQ(c.getKnots().size(), kPoints.size() + 6) << kind;
        }
    }
}

TEST(CurveInterpolate, EndConditionsHold) {
    vz_Curve natural, clamped;
    ASSERT_TRUE(natural.interpolateCubic(kPoints, VZ_CURVEEND_NATURAL, VZ_CURVEPARAM_CHORD));
    ASSERT_TRUE(clamped.interpolateCubic(kPoints, VZ_CURVEEND_CLAMPED, VZ_CURVEPARAM_CHORD, {3, -1, 2}, {0, 5, 0}));
    for (double u : {0.0, 1.0}) {
        vz_Vector p, d1, d2;
        ASSERT_TRUE(natural.evaluate(u, &p, &d1, &d2));
        // The bound grows with the speed of the curve, so that it stays meaningful for a fast
        // parametrization.
        EXPECT_NEAR(d2.length(), 0.0, 1e-9 * (1.0 + d1.length())) << u;
    }
    vz_Vector p, d1;
    ASSERT_TRUE(clamped.evaluate(0.0, &p, &d1));
    // The given end vectors are full derivatives by the 0 ... 1 parameter, so their length counts
    // as well as their direction.
    EXPECT_NEAR((d1 - vz_Vector(3, -1, 2)).length(), 0.0, 1e-10);
    ASSERT_TRUE(clamped.evaluate(1.0, &p, &d1));
    EXPECT_NEAR((d1 - vz_Vector(0, 5, 0)).length(), 0.0, 1e-10);
}

TEST(CurveInterpolate, ClampedSplineReproducesACubic) {
    // y = x^3 sampled at x = 0 ... 4 with t = x / 4: x = 4t, y = 64 t^3.
    std::vector<vz_Vector> p;
    for (int i = 0; i <= 4; ++i) p.emplace_back(i, i * i * i, 0);
    vz_Curve c;
    // The end derivatives are those of (4t, 64 t^3), namely (4, 192 t^2), at t = 0 and 1. The
    // clamped spline is unique and the cubic meets all its conditions, so the two must coincide.
    // Natural ends would not do: y'' = 384 t is not zero at t = 1.
    ASSERT_TRUE(c.interpolateCubic(p, VZ_CURVEEND_CLAMPED, VZ_CURVEPARAM_UNIFORM, {4, 0, 0}, {4, 192, 0}));
    for (int k = 0; k <= 40; ++k) {
        const double t = k / 40.0;
        EXPECT_NEAR((c.pointAt(t) - vz_Vector(4 * t, 64 * t * t * t, 0)).length(), 0.0, 1e-11) << t;
    }
}

TEST(CurveInterpolate, CatmullRomPassesThroughThePointsWithCentralTangents) {
    for (vz_CurveParametrization kind : kSpacings) {
        vz_Curve c;
        ASSERT_TRUE(c.interpolateCatmullRom(kPoints, kind));
        const std::vector<double> t = spacing(kPoints, kind);
        for (std::size_t i = 0; i < kPoints.size(); ++i)
            EXPECT_NEAR((c.pointAt(t[i]) - kPoints[i]).length(), 0.0, 1e-12) << kind << " " << i;
        // C1: every inner point is a double knot.
        EXPECT_EQ(c.getKnots().size(), 2 * kPoints.size() + 4) << kind;
    }
    // Uniform spacing: the tangent at an inner point is the central difference.
    vz_Curve c;
    ASSERT_TRUE(c.interpolateCatmullRom(kPoints, VZ_CURVEPARAM_UNIFORM));
    const double h = 1.0 / (kPoints.size() - 1);
    // End points are left out because they lack a neighbour on one side. With h = 0.2 the first
    // inner tangent is (3, 3, 1) / 0.4 = (7.5, 7.5, 2.5).
    for (std::size_t i = 1; i + 1 < kPoints.size(); ++i) {
        vz_Vector p, d1;
        ASSERT_TRUE(c.evaluate(i * h, &p, &d1));
        EXPECT_NEAR((d1 - (kPoints[i + 1] - kPoints[i - 1]) / (2 * h)).length(), 0.0, 1e-10) << i;
    }
}

TEST(CurveInterpolate, TwoPointsGiveTheSegment) {
    vz_Curve c;
    // One cubic piece whose second derivative is zero at both ends is linear in its parameter.
    ASSERT_TRUE(c.interpolateCubic({{0, 0, 0}, {2, 4, 6}}, VZ_CURVEEND_NATURAL, VZ_CURVEPARAM_CHORD));
    // A quarter of the way also tests even speed, which the midpoint alone would not: a curve that
    // eased in and out symmetrically would pass there.
    EXPECT_NEAR((c.pointAt(0.25) - vz_Vector(0.5, 1, 1.5)).length(), 0.0, 1e-14);
    ASSERT_TRUE(c.interpolateCatmullRom({{0, 0, 0}, {2, 4, 6}}, VZ_CURVEPARAM_CENTRIPETAL));
    EXPECT_NEAR((c.pointAt(0.5) - vz_Vector(1, 2, 3)).length(), 0.0, 1e-14);
}
