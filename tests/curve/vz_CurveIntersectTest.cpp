// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>
#include "support/ErrorCapture.h"

namespace {

// Checks plane cuts and curve crossings against answers reached another way: dense sampling with
// bisection, or points known from geometry. A plane cut comes back as parameters of the curve, a
// crossing as a pair with the parameter on the first curve and then on the second, so the tests
// evaluate the curves there to judge the result. Requests that must fail are each followed at once
// by a check of the report they raise.
constexpr double kPi = 3.14159265358979323846;

// Sign changes of the signed distance over dense samples, each refined by
// bisection: the reference the intersection search must reproduce.
std::vector<double> sampledPlaneRoots(const vz_Curve& c, const vz_Vector& p, const vz_Vector& n, int count) {
    // This is a true distance only for a unit n, which is why the caller divides the normal by its
    // length.
    const auto g = [&](double u) { return dot(c.pointAt(u) - p, n); };
    std::vector<double> roots;
    double u0 = c.getStart(), g0 = g(u0);
    for (int i = 1; i <= count; ++i) {
        const double u1 = c.getStart() + (c.getEnd() - c.getStart()) * i / count, g1 = g(u1);
        // Zero counts as positive, so a root that falls exactly on a sample is found once, not
        // twice. A touch from the positive side or two crossings within one step leave the signs
        // equal and go unseen, so the cases need clean, separate cuts.
        if ((g0 < 0) != (g1 < 0)) {
            double a = u0, b = u1;
            // The cap on halvings ends the loop where neighbouring doubles lie further apart than
            // 1e-15, as they do from 8 upwards; the width could never get below the limit there.
            for (int k = 0; k < 200 && b - a > 1e-15; ++k) {
                const double m = 0.5 * (a + b);
                // The end a keeps the sign of g0 and b the other one, so the crossing stays
                // between them.
                if ((g(m) < 0) == (g0 < 0)) a = m; else b = m;
            }
            roots.push_back(0.5 * (a + b));
        }
        u0 = u1;
        g0 = g1;
    }
    return roots;
}

TEST(CurveIntersect, PlaneCutsMatchDenseSampling) {
    struct Case {
        const char* name;
        vz_Curve curve;
        vz_Vector point, normal;
    };
    const Case cases[] = {
        {"wavy NURBS, tilted plane", curve_test::wavyNurbs(5), {3, 0, 1}, {1, 0.3, -0.2}},
        {"wavy B-spline, plane across", curve_test::wavyBSpline(3), {0, 0.5, 0}, {0, 1, 0}},
        {"circle, plane off its centre", curve_test::unitCircle(2.0), {0.5, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<double> found;
        // The normal goes in at its own length while the reference uses a unit one, so the cuts
        // must not depend on its scale.
        ASSERT_TRUE(c.curve.intersectPlane(c.point, c.normal, &found)) << c.name;
        const std::vector<double> expected = sampledPlaneRoots(c.curve, c.point, c.normal / c.normal.length(), 20000);
        // Stops here on a different count, since the loop below uses one index for both lists; it
        // also expects both in ascending order.
        ASSERT_EQ(found.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i], expected[i], 1e-10) << c.name << " " << i;
            EXPECT_NEAR(dot(c.curve.pointAt(found[i]) - c.point, c.normal / c.normal.length()), 0.0, 1e-10) << c.name;
        }
    }
}

TEST(CurveIntersect, CircleMeetsAPlaneThroughItsCentreAtTheTwoKnownPoints) {
    const vz_Curve circle = curve_test::unitCircle(3.0);
    std::vector<double> found;
    ASSERT_TRUE(circle.intersectPlane({0, 0, 0}, {1, 1, 0}, &found));
    ASSERT_EQ(found.size(), 2u);
    // The plane x + y = 0 cuts the circle at 135 and 315 degrees, and s = 3 / sqrt 2 is about
    // 2.1213. The circle runs anticlockwise, so the point with negative x has the smaller
    // parameter.
    const double s = 3.0 / std::sqrt(2.0);
    EXPECT_NEAR((circle.pointAt(found[0]) - vz_Vector(-s, s, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((circle.pointAt(found[1]) - vz_Vector(s, -s, 0)).length(), 0.0, 1e-12);
    // A plane the circle lies in gives the ends of every piece it covers.
    ASSERT_TRUE(circle.intersectPlane({0, 0, 0}, {0, 0, 1}, &found));
    EXPECT_EQ(found.front(), circle.getStart());
    EXPECT_EQ(found.back(), circle.getEnd());
}

TEST(CurveIntersect, TwoCirclesCrossAtTheirKnownPoints) {
    // Radius 2 about the origin and about (2, 0, 0): they cross at (1, +-sqrt 3).
    const vz_Curve a = curve_test::unitCircle(2.0);
    vz_Curve b = a;
    // Moving all control points by one vector translates the whole curve, because the rational
    // basis functions sum to one; b is still an exact circle.
    for (int i = 0; i < b.getControlPointCount(); ++i) b.setControlPoint(i, b.getControlPoint(i) + vz_Vector(2, 0, 0));
    std::vector<std::pair<double, double>> pairs;
    ASSERT_TRUE(vz_Curve::intersect(a, b, &pairs, 1e-9));
    ASSERT_EQ(pairs.size(), 2u);
    std::vector<double> ys;
    for (const auto& p : pairs) {
        const vz_Vector pa = a.pointAt(p.first), pb = b.pointAt(p.second);
        EXPECT_NEAR((pa - pb).length(), 0.0, 1e-9);
        EXPECT_NEAR(pa.x, 1.0, 1e-9);
        ys.push_back(pa.y);
    }
    // Sorted so that the check does not depend on the order in which the pairs are reported.
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys[0], -std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(ys[1], std::sqrt(3.0), 1e-9);
}

TEST(CurveIntersect, SpaceCurvesThatMissHaveNoPairsAndCrossingsAreFoundAgainstSampling) {
    const vz_Curve a = curve_test::wavyBSpline(3);
    // b: a's mirror lifted slightly off a, so they never meet...
    vz_Curve lifted = a;
    for (int i = 0; i < lifted.getControlPointCount(); ++i)
        lifted.setControlPoint(i, lifted.getControlPoint(i) + vz_Vector(0, 0, 0.01));
    std::vector<std::pair<double, double>> pairs;
    // Curves that miss are a valid request with an empty answer, not a failure.
    ASSERT_TRUE(vz_Curve::intersect(a, lifted, &pairs, 1e-9));
    EXPECT_TRUE(pairs.empty());
    // ...and a straight line through three of a's points meets it there at least.
    const vz_Vector p0 = a.pointAt(a.getStart() + 0.3), p1 = a.pointAt(a.getEnd() - 0.2);
    vz_Curve line;
    // Extended by a tenth at both ends so that the crossings lie inside the line's domain, not on
    // its ends. With a total of 1.2 times the distance, p0 falls at 1/12 and p1 at 11/12.
    ASSERT_TRUE(line.setBezier({p0 + (p0 - p1) * 0.1, p1 + (p1 - p0) * 0.1}));
    ASSERT_TRUE(vz_Curve::intersect(a, line, &pairs, 1e-9));
    int nearP0 = 0, nearP1 = 0;
    for (const auto& p : pairs) {
        EXPECT_NEAR((a.pointAt(p.first) - line.pointAt(p.second)).length(), 0.0, 1e-9);
        // Adds 1 for each pair that lands on p0. The expected count of exactly 1 fails both for a
        // missed crossing and for one reported twice, while crossings elsewhere are allowed.
        nearP0 += (a.pointAt(p.first) - p0).length() < 1e-7;
        nearP1 += (a.pointAt(p.first) - p1).length() < 1e-7;
    }
    EXPECT_EQ(nearP0, 1);
    EXPECT_EQ(nearP1, 1);
}

TEST(CurveIntersect, BadRequestsAreRefused) {
    const vz_Curve circle = curve_test::unitCircle(1.0);
    std::vector<double> u;
    std::vector<std::pair<double, double>> pairs;
    ErrorCapture errors;
    // A zero normal has no direction and so defines no plane.
    EXPECT_FALSE(circle.intersectPlane({0, 0, 0}, {0, 0, 0}, &u));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "intersectPlane", VZ_CURVEERR_COORD, "Coordinate Error."));
    // The plane itself is valid here, so the refusal can only come from the tolerance of 0.
    EXPECT_FALSE(circle.intersectPlane({0, 0, 0}, {0, 0, 1}, &u, 0.0));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "intersectPlane", VZ_CURVEERR_ARGUMENT, "Argument Error."));
    // One empty curve is enough for a refusal, even though the other is a proper circle.
    EXPECT_FALSE(vz_Curve::intersect(circle, vz_Curve(), &pairs));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "intersect", VZ_CURVEERR_EMPTY, "Empty Curve."));
}

}  // namespace
