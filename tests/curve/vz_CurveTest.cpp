// SPDX-License-Identifier: MIT
// Definition, refusal and evaluation of curves: exact values on small cases
// (a quarter circle as a rational quadratic, Bezier curves by de Casteljau),
// derivatives against finite differences, tangents and curvature.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>
#include "support/ErrorCapture.h"

using curve_test::quarterCircle;
using curve_test::unitCircle;

namespace {

// Holds curve evaluation against values found by other means: known circles, repeated blending of
// control points, finite differences and the closed form of a uniform cubic at its knots. The
// blending helper works on its own copy of a list that must not be empty. Bad input is kept as a
// table of single calls, which one loop runs on a fresh curve each, checking the result, the
// report and that the curve is unchanged. Those calls count on that starting curve, a rational
// cubic over [0, 1] with four points, for their ranges and limits.
vz_Vector deCasteljau(std::vector<vz_Vector> p, double t) {
    // Each round leaves one point fewer in use. Going upwards in place works because p[i + 1]
    // still holds the previous round's value when p[i] is written. For values 0, 1, 0 at t = 0.5
    // the first round gives 0.5, 0.5 and the second 0.5.
    for (std::size_t r = 1; r < p.size(); ++r)
        for (std::size_t i = 0; i + r < p.size(); ++i) p[i] = p[i] * (1.0 - t) + p[i + 1] * t;
    return p[0];
}

}  // namespace

TEST(Curve, QuarterCircleAsRationalQuadraticStaysOnTheUnitCircle) {
    const vz_Curve c = quarterCircle();
    // No polynomial curve can trace a circular arc, so the weights must have an effect here.
    EXPECT_TRUE(c.isRational());
    EXPECT_EQ(c.getDegree(), 2);
    for (int i = 0; i <= 1000; ++i) {
        const vz_Vector p = c.pointAt(i / 1000.0);
        // The circle is centred on the origin, so the length of a point is its radius.
        EXPECT_NEAR(p.length(), 1.0, 1e-12) << i;
        EXPECT_NEAR(p.z, 0.0, 1e-15);
    }
    // The arc runs from (1, 0, 0) to (0, 1, 0); a reversed curve would pass the radius check above
    // and fail only here.
    EXPECT_NEAR((c.pointAt(0.0) - vz_Vector(1, 0, 0)).length(), 0.0, 1e-15);
    EXPECT_NEAR((c.pointAt(1.0) - vz_Vector(0, 1, 0)).length(), 0.0, 1e-15);
}

TEST(Curve, FullNurbsCircleHasRadiusAndCurvatureOfTheCircle) {
    const vz_Curve c = unitCircle(3.0);
    for (int i = 0; i <= 400; ++i) {
        // The domain is read from the curve, and i = 0 and i = 400 take in both of its ends.
        const double u = c.getStart() + (c.getEnd() - c.getStart()) * i / 400.0;
        EXPECT_NEAR(c.pointAt(u).length(), 3.0, 1e-12) << u;
        // Curvature is the inverse of the radius. It draws on the first and second derivatives, so
        // an error in either shows up here.
        EXPECT_NEAR(c.curvatureAt(u), 1.0 / 3.0, 1e-10) << u;
        // The tangent of a circle is perpendicular to its radius.
        EXPECT_NEAR(dot(c.tangentAt(u), c.pointAt(u)), 0.0, 1e-10) << u;
        // The perpendicular check would also hold for a zero vector; this one rules that out.
        EXPECT_NEAR(c.tangentAt(u).length(), 1.0, 1e-12);
    }
}

TEST(Curve, BezierMatchesDeCasteljauOfEveryDegree) {
    for (int degree = 1; degree <= 9; ++degree) {
        std::vector<vz_Vector> p;
        // The points bend out of any plane and grow unevenly, so that swapped coordinates or a
        // reversed order would not cancel out.
        for (int i = 0; i <= degree; ++i) p.emplace_back(std::cos(i * 1.3) * i, std::sin(i * 0.7), 0.5 * i * i);
        vz_Curve c;
        ASSERT_TRUE(c.setBezier(p));
        // The degree is not passed in: it follows from the number of points, less one.
        EXPECT_EQ(c.getDegree(), degree);
        for (int k = 0; k <= 20; ++k) {
            const double t = k / 20.0;
            EXPECT_NEAR((c.pointAt(t) - deCasteljau(p, t)).length(), 0.0, 1e-12) << degree << " " << t;
        }
    }
}

TEST(Curve, DerivativesMatchFiniteDifferences) {
    const vz_Curve curves[] = {curve_test::wavyNurbs(3), curve_test::wavyNurbs(5), unitCircle(2.0),
                               curve_test::wavyBSpline(4)};
    for (const vz_Curve& c : curves) {
        for (int k = 1; k < 50; ++k) {
            // The fractions run from about 0.026 to 0.967 of the domain, which keeps u - h and u +
            // h inside it; evaluate refuses parameters beyond the ends.
            const double u = c.getStart() + (c.getEnd() - c.getStart()) * (k + 0.31) / 51.0;
            const double h = 1e-5 * (c.getEnd() - c.getStart());
            vz_Vector p, d1, d2, pp, pm, dp, dm;
            ASSERT_TRUE(c.evaluate(u, &p, &d1, &d2));
            // The second derivative is left out here: callers may ask for the point and first
            // derivative alone.
            ASSERT_TRUE(c.evaluate(u + h, &pp, &dp));
            ASSERT_TRUE(c.evaluate(u - h, &pm, &dm));
            // Adding 1 makes the error relative for large derivatives and absolute for small ones,
            // with no division by zero.
            const double scale = 1.0 + d1.length();
            EXPECT_NEAR(((pp - pm) / (2 * h) - d1).length() / scale, 0.0, 1e-6) << u;
            // Differences of the first derivative are used, not second differences of the points,
            // which would divide rounding errors by h squared, about 1e-10 on a unit domain.
            EXPECT_NEAR(((dp - dm) / (2 * h) - d2).length() / (1.0 + d2.length()), 0.0, 1e-5) << u;
            EXPECT_NEAR((c.pointAt(u) - p).length(), 0.0, 1e-12);
        }
    }
}

TEST(Curve, SettersKeepWhatTheyWereGiven) {
    vz_Curve c;
    EXPECT_TRUE(c.isEmpty());
    const std::vector<vz_Vector> p = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    // Four points of degree 2 need 4 + 2 + 1 = 7 knots. The domain runs from knots[2] = 0 to
    // knots[4] = 3.
    ASSERT_TRUE(c.setNurbs(2, p, {1, 2, 0.5, 1}, {0, 0, 0, 1, 3, 3, 3}));
    EXPECT_EQ(c.getControlPointCount(), 4);
    EXPECT_DOUBLE_EQ(c.getStart(), 0.0);
    EXPECT_DOUBLE_EQ(c.getEnd(), 3.0);
    // This point has weight 0.5, yet it comes back as it was given and not multiplied by its
    // weight.
    EXPECT_TRUE(c.getControlPoint(2) == vz_Vector(3, 2, 1));
    EXPECT_DOUBLE_EQ(c.getWeight(1), 2.0);
    // Repeated knots count once, so the seven knots give three breakpoints and two spans, [0, 1]
    // and [1, 3].
    EXPECT_EQ(c.getBreakpoints(), (std::vector<double>{0, 1, 3}));
    ASSERT_TRUE(c.setWeight(1, 1.0));
    ASSERT_TRUE(c.setWeight(2, 1.0));
    // Being rational depends on the current weights, not on the setter used: once all of them are
    // 1 the curve counts as polynomial.
    EXPECT_FALSE(c.isRational());
    ASSERT_TRUE(c.setControlPoint(0, {-1, 0, 0}));
    // The first knot is repeated degree + 1 times, so the curve starts exactly at its first
    // control point and can be compared without a tolerance.
    EXPECT_TRUE(c.pointAt(0.0) == vz_Vector(-1, 0, 0));
}

// Every kind of bad input is refused with its report and leaves the curve as
// it was.
struct RefusalCase {
    const char* name;
    // Name expected in the report, which must be that of the method the entry calls.
    const char* method;
    vz_CurveError code;
    const char* message;
    // A plain function pointer is enough because the lambdas capture nothing; they change the
    // curve through the reference.
    bool (*call)(vz_Curve&);
};

const double kNaN = std::nan("");
const double kInf = INFINITY;
// With four points a quadratic takes 7 knots and a cubic 8; the knot count entries are one off
// from this.
const std::vector<vz_Vector> kFour = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};

// An entry should break one rule only, or another check may answer first. The repeated inner knot,
// for example, comes with the six knots that degree 1 needs for four points. In the overflow
// entries each number is finite by itself: control point 1 has weight 2, so 1e308 becomes 2e308,
// beyond the largest double of about 1.8e308, and knots from -1e308 to 1e308 span just as much.
const RefusalCase kRefusals[] = {
    {"decreasing knots", "setBSpline", VZ_CURVEERR_KNOTS, "Knot Vector Error.",
     [](vz_Curve& c) { return c.setBSpline(2, kFour, {0, 0, 0, 2, 1, 3, 3}); }},
    {"knot vector one short", "setBSpline", VZ_CURVEERR_KNOTCOUNT, "Knot Count Error.",
     [](vz_Curve& c) { return c.setBSpline(2, kFour, {0, 0, 0, 1, 1, 1}); }},
    {"knot vector one long", "setNurbs", VZ_CURVEERR_KNOTCOUNT, "Knot Count Error.",
     [](vz_Curve& c) { return c.setNurbs(2, kFour, {1, 1, 1, 1}, {0, 0, 0, 1, 2, 2, 2, 2}); }},
    {"inner knot repeated degree + 1 times", "setBSpline", VZ_CURVEERR_KNOTS, "Knot Vector Error.",
     [](vz_Curve& c) { return c.setBSpline(1, kFour, {0, 0, 1, 1, 2, 2}); }},
    {"empty domain", "setBSpline", VZ_CURVEERR_KNOTS, "Knot Vector Error.",
     [](vz_Curve& c) { return c.setBSpline(3, kFour, {1, 1, 1, 1, 1, 1, 1, 1}); }},
    {"NaN knot", "setBSpline", VZ_CURVEERR_KNOTS, "Knot Vector Error.",
     [](vz_Curve& c) { return c.setBSpline(2, kFour, {0, 0, 0, kNaN, 1, 1, 1}); }},
    {"zero weight", "setNurbs", VZ_CURVEERR_WEIGHT, "Weight Error.",
     [](vz_Curve& c) { return c.setNurbs(3, kFour, {1, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}); }},
    {"negative weight", "setNurbs", VZ_CURVEERR_WEIGHT, "Weight Error.",
     [](vz_Curve& c) { return c.setNurbs(3, kFour, {1, -2, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}); }},
    {"weights one short", "setNurbs", VZ_CURVEERR_WEIGHT, "Weight Error.",
     [](vz_Curve& c) { return c.setNurbs(3, kFour, {1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}); }},
    {"degree beyond the points", "setBSpline", VZ_CURVEERR_COUNT, "Degree Error.",
     [](vz_Curve& c) { return c.setBSpline(4, kFour, {0, 0, 0, 0, 0, 1, 1, 1, 1}); }},
    {"degree zero", "setUniformBSpline", VZ_CURVEERR_COUNT, "Degree Error.",
     [](vz_Curve& c) { return c.setUniformBSpline(0, kFour); }},
    {"one Bezier point", "setBezier", VZ_CURVEERR_COUNT, "Degree Error.",
     [](vz_Curve& c) { return c.setBezier({{1, 2, 3}}); }},
    {"NaN coordinate", "setBezier", VZ_CURVEERR_COORD, "Coordinate Error.",
     [](vz_Curve& c) { return c.setBezier({{0, 0, 0}, {kNaN, 0, 0}}); }},
    {"infinite coordinate", "setUniformBSpline", VZ_CURVEERR_COORD, "Coordinate Error.",
     [](vz_Curve& c) { return c.setUniformBSpline(2, {{0, 0, 0}, {1, kInf, 0}, {2, 0, 0}}); }},
    {"infinite weight", "setWeight", VZ_CURVEERR_WEIGHT, "Weight Error.",
     [](vz_Curve& c) { return c.setWeight(0, kInf); }},
    {"control point outside", "setControlPoint", VZ_CURVEERR_ARGUMENT, "Argument Error.",
     [](vz_Curve& c) { return c.setControlPoint(4, {0, 0, 0}); }},
    {"NaN control point", "setControlPoint", VZ_CURVEERR_COORD, "Coordinate Error.",
     [](vz_Curve& c) { return c.setControlPoint(1, {0, kNaN, 0}); }},
    {"evaluation before the start", "evaluate", VZ_CURVEERR_PARAM, "Parameter Out Of Range.",
     [](vz_Curve& c) { vz_Vector p; return c.evaluate(-0.001, &p); }},
    {"evaluation at NaN", "evaluate", VZ_CURVEERR_PARAM, "Parameter Out Of Range.",
     [](vz_Curve& c) { vz_Vector p; return c.evaluate(kNaN, &p); }},
    {"knot insertion at the end", "insertKnot", VZ_CURVEERR_PARAM, "Parameter Out Of Range.",
     [](vz_Curve& c) { return c.insertKnot(1.0); }},
    {"knot insertion beyond the degree", "insertKnot", VZ_CURVEERR_KNOTS, "Knot Vector Error.",
     [](vz_Curve& c) { return c.insertKnot(0.5, 4); }},
    {"degree elevation by zero", "elevateDegree", VZ_CURVEERR_ARGUMENT, "Argument Error.",
     [](vz_Curve& c) { return c.elevateDegree(0); }},
    {"degree elevation beyond the cap", "elevateDegree", VZ_CURVEERR_ARGUMENT, "Argument Error.",
     [](vz_Curve& c) { return c.elevateDegree(vz_Curve::kMaxElevatedDegree); }},
    {"split at the start", "split", VZ_CURVEERR_PARAM, "Parameter Out Of Range.",
     [](vz_Curve& c) { return c.split(0.0, nullptr, nullptr); }},
    {"closest point to infinity", "closestPoint", VZ_CURVEERR_COORD, "Coordinate Error.",
     [](vz_Curve& c) { double u; return c.closestPoint({kInf, 0, 0}, &u); }},
    {"tessellation without tolerance", "tessellate", VZ_CURVEERR_ARGUMENT, "Argument Error.",
     [](vz_Curve& c) { std::vector<double> t; return c.tessellate(0.0, &t); }},
    {"interpolation of coincident points", "interpolateCubic", VZ_CURVEERR_REPEATED, "Repeated Point.",
     [](vz_Curve& c) { return c.interpolateCubic({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, VZ_CURVEEND_NATURAL,
                                                 VZ_CURVEPARAM_CHORD); }},
    {"Catmull-Rom through a repeated point", "interpolateCatmullRom", VZ_CURVEERR_REPEATED, "Repeated Point.",
     [](vz_Curve& c) { return c.interpolateCatmullRom({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, VZ_CURVEPARAM_CENTRIPETAL); }},
    {"weight times coordinate beyond range", "setControlPoint", VZ_CURVEERR_COORD, "Coordinate Error.",
     [](vz_Curve& c) { return c.setControlPoint(1, {1e308, 0, 0}); }},
    {"homogeneous point beyond range", "setNurbs", VZ_CURVEERR_COORD, "Coordinate Error.",
     [](vz_Curve& c) { return c.setNurbs(1, {{1e308, 0, 0}, {0, 0, 0}}, {10, 1}, {0, 0, 1, 1}); }},
    {"knots spanning beyond range", "setBSpline", VZ_CURVEERR_KNOTS, "Knot Vector Error.",
     [](vz_Curve& c) { return c.setBSpline(1, {{0, 0, 0}, {1, 0, 0}}, {-1e308, -1e308, 1e308, 1e308}); }},
    {"interpolation of one point", "interpolateCatmullRom", VZ_CURVEERR_COUNT, "Degree Error.",
     [](vz_Curve& c) { return c.interpolateCatmullRom({{0, 0, 0}}, VZ_CURVEPARAM_UNIFORM); }},
};

TEST(Curve, BadInputIsRefusedWithAReportAndChangesNothing) {
    for (const RefusalCase& rc : kRefusals) {
        // Made anew for each entry, so a call that wrongly succeeds cannot disturb the entries
        // after it.
        vz_Curve c;
        // Entries rely on these values: inserting a knot at 1.0 hits the end of the domain, index
        // 4 is one past the last point, and four copies of a knot are more than degree 3 allows.
        ASSERT_TRUE(c.setNurbs(3, kFour, {1, 2, 2, 1}, {0, 0, 0, 0, 1, 1, 1, 1}));
        const vz_Curve before = c;
        ErrorCapture errors;
        EXPECT_FALSE(rc.call(c)) << rc.name;
        // The whole text is compared, so a second report from a nested call would fail as well.
        EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", rc.method, rc.code, rc.message)) << rc.name;
        EXPECT_TRUE(curve_test::sameRepresentation(c, before)) << rc.name;
    }
}

TEST(Curve, QueriesOnAnEmptyCurveAreRefused) {
    vz_Curve c;
    ErrorCapture errors;
    // A refused query still returns a value, here the default vector, so the report is what tells
    // it from a real point.
    EXPECT_TRUE(c.pointAt(0.0) == vz_Vector());
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "pointAt", VZ_CURVEERR_EMPTY, "Empty Curve."));
    // No real length is negative, so -1 cannot be mistaken for a result.
    EXPECT_EQ(c.arcLength(), -1.0);
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "arcLength", VZ_CURVEERR_EMPTY, "Empty Curve."));
    EXPECT_EQ(c.curvatureAt(0.0), 0.0);
}

TEST(Curve, UnclampedKnotsEvaluateOnTheirDomain) {
    // A uniform unclamped cubic: the domain is [knots[3], knots[n]].
    const std::vector<vz_Vector> p = {{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}};
    vz_Curve c;
    // Six points of degree 3 need ten knots. With n = 6 the domain is [3, 6], and the knots
    // outside it only shape the basis functions.
    ASSERT_TRUE(c.setBSpline(3, p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_DOUBLE_EQ(c.getStart(), 3.0);
    EXPECT_DOUBLE_EQ(c.getEnd(), 6.0);
    // Uniform cubic B-spline at a knot: (P0 + 4 P1 + P2) / 6.
    const vz_Vector expected = (p[0] + p[1] * 4.0 + p[2]) / 6.0;
    // By the numbers: (0 + 4 + 2) / 6 = 1 and (0 + 8 - 1) / 6 = 7/6. The fourth point of this span
    // has no weight at its first knot.
    EXPECT_NEAR((c.pointAt(3.0) - expected).length(), 0.0, 1e-14);
    const vz_Vector endExpected = (p[3] + p[4] * 4.0 + p[5]) / 6.0;
    // The end of the domain belongs to the last span, where p[2] has lost its weight: (3 + 16 + 5)
    // / 6 = 4 and (2 + 0 + 1) / 6 = 0.5.
    EXPECT_NEAR((c.pointAt(6.0) - endExpected).length(), 0.0, 1e-14);
}
