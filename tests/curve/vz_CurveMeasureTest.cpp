// SPDX-License-Identifier: MIT
// Measures of a curve: arc length against independent integration,
// parameters by arc length, closest points and adaptive tessellation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>

namespace {

constexpr double kPi = 3.141592653589793;

// Composite Simpson rule on the speed from central differences of the
// points alone: independent of the curve's derivative code.
double simpsonLength(const vz_Curve& c, double a, double b, int intervals) {
    const double h = (b - a) / intervals;
    auto speed = [&c, a, b](double u) {
        const double e = 1e-6 * (b - a);
        const double lo = std::fmax(a, u - e), hi = std::fmin(b, u + e);
        return (c.pointAt(hi) - c.pointAt(lo)).length() / (hi - lo);
    };
    double sum = speed(a) + speed(b);
    for (int i = 1; i < intervals; ++i) sum += speed(a + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

}  // namespace

TEST(CurveMeasure, ArcLengthOfCirclesIsExact) {
    EXPECT_NEAR(curve_test::quarterCircle().arcLength(1e-12), kPi / 2.0, 1e-11);
    EXPECT_NEAR(curve_test::unitCircle(3.0).arcLength(1e-12), 6.0 * kPi, 1e-10);
    // A straight Bezier cubic with uneven control points: the length of the chord.
    vz_Curve line;
    ASSERT_TRUE(line.setBezier({{0, 0, 0}, {0.1, 0.2, 0}, {2.5, 5, 0}, {3, 6, 0}}));
    EXPECT_NEAR(line.arcLength(1e-12), std::sqrt(45.0), 1e-10);
}

TEST(CurveMeasure, ArcLengthAgreesWithSimpsonIntegration) {
    const vz_Curve curves[] = {curve_test::wavyBSpline(2), curve_test::wavyBSpline(3), curve_test::wavyNurbs(4),
                               curve_test::wavyNurbs(7, 12)};
    for (const vz_Curve& c : curves) {
        // Simpson per span (the speed kinks at knots).
        const std::vector<double> breaks = c.getBreakpoints();
        double reference = 0.0;
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
            reference += simpsonLength(c, breaks[i], breaks[i + 1], 2000);
        const double length = c.arcLength(1e-9);
        EXPECT_NEAR(length, reference, 1e-6 * reference) << c.getDegree();
        // Partial lengths add up.
        const double m = c.getStart() + 0.43 * (c.getEnd() - c.getStart());
        EXPECT_NEAR(c.arcLength(c.getStart(), m, 1e-10) + c.arcLength(m, c.getEnd(), 1e-10), length, 1e-8);
    }
}

TEST(CurveMeasure, ParameterAtLengthInvertsArcLength) {
    const vz_Curve curves[] = {curve_test::unitCircle(2.0), curve_test::wavyNurbs(3)};
    for (const vz_Curve& c : curves) {
        const double total = c.arcLength(1e-10);
        for (double f : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
            const double u = c.parameterAtLength(f * total, 1e-10);
            EXPECT_NEAR(c.arcLength(c.getStart(), u, 1e-11), f * total, 1e-8) << f;
        }
    }
    // On a circle equal lengths are equal angles.
    const vz_Curve circle = curve_test::unitCircle(1.0);
    const vz_Vector p = circle.pointAt(circle.parameterAtLength(kPi / 3.0, 1e-12));
    EXPECT_NEAR(p.x, 0.5, 1e-9);
    EXPECT_NEAR(p.y, std::sqrt(3.0) / 2.0, 1e-9);
}

TEST(CurveMeasure, ClosestPointOnACircleLiesOnTheRay) {
    const vz_Curve circle = curve_test::unitCircle(2.0);
    for (int i = 0; i < 36; ++i) {
        const double a = i * kPi / 18.0 + 0.01;
        const double r = (i % 2 == 0) ? 0.7 : 5.0;  // inside and outside
        const vz_Vector target(r * std::cos(a), r * std::sin(a), 0.3);
        double u = -1.0;
        vz_Vector point;
        ASSERT_TRUE(circle.closestPoint(target, &u, &point));
        EXPECT_NEAR(point.x, 2.0 * std::cos(a), 1e-9) << i;
        EXPECT_NEAR(point.y, 2.0 * std::sin(a), 1e-9) << i;
        EXPECT_NEAR((circle.pointAt(u) - point).length(), 0.0, 1e-15);
    }
}

TEST(CurveMeasure, ClosestPointBeatsDenseSampling) {
    const vz_Curve c = curve_test::wavyNurbs(5);
    for (int i = 0; i < 20; ++i) {
        const vz_Vector target(0.5 * i, 3.0 * std::sin(i), 2.0 * std::cos(0.3 * i) + 1.0);
        double u;
        vz_Vector point;
        ASSERT_TRUE(c.closestPoint(target, &u, &point));
        const double found = (point - target).length();
        for (int k = 0; k <= 4000; ++k) {
            const double v = c.getStart() + (c.getEnd() - c.getStart()) * k / 4000.0;
            ASSERT_LE(found, (c.pointAt(v) - target).length() + 1e-12) << i << " " << v;
        }
    }
}

TEST(CurveMeasure, TessellationKeepsItsChordTolerance) {
    const vz_Curve curves[] = {curve_test::unitCircle(10.0), curve_test::wavyBSpline(3), curve_test::wavyNurbs(7, 12)};
    for (const vz_Curve& c : curves) {
        std::size_t previous = 0;
        for (double tol : {0.1, 0.01, 0.001, 1e-5}) {
            std::vector<double> params;
            ASSERT_TRUE(c.tessellate(tol, &params));
            EXPECT_DOUBLE_EQ(params.front(), c.getStart());
            EXPECT_DOUBLE_EQ(params.back(), c.getEnd());
            for (std::size_t i = 1; i < params.size(); ++i) ASSERT_LT(params[i - 1], params[i]);
            EXPECT_LE(c.chordError(params, 32), tol) << tol;
            EXPECT_GT(params.size(), previous);
            previous = params.size();
        }
    }
}

TEST(CurveMeasure, AdaptiveTessellationNeedsNoMoreSegmentsThanUniform) {
    // A curve that is straight for most of its length and bends hard at one
    // place: adaptive segments gather at the bend.
    vz_Curve c;
    ASSERT_TRUE(c.setUniformBSpline(3, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {21, 1, 0}, {21, 2, 0}, {21, 12, 0}, {21, 22, 0}}));
    const double tol = 1e-3;
    std::vector<double> adaptive;
    ASSERT_TRUE(c.tessellate(tol, &adaptive));
    const double adaptiveError = c.chordError(adaptive, 32);
    // The smallest uniform count reaching the same error.
    int uniform = 1;
    for (;; ++uniform) {
        std::vector<double> params;
        for (int i = 0; i <= uniform; ++i) params.push_back(static_cast<double>(i) / uniform);
        if (c.chordError(params, 32) <= adaptiveError) break;
    }
    EXPECT_LT(static_cast<int>(adaptive.size()) - 1, uniform);
}

TEST(CurveMeasure, UnreachableTolerancesStayBounded) {
    // Far below double precision: the work is bounded and the answers exact.
    const vz_Curve circle = curve_test::unitCircle(1.0);
    std::vector<double> params;
    ASSERT_TRUE(circle.tessellate(1e-300, &params));
    EXPECT_LT(params.size(), 1000000u);
    EXPECT_LE(circle.chordError(params, 4), 1e-8);
    EXPECT_NEAR(circle.arcLength(1e-300), 2.0 * kPi, 1e-12);
}
