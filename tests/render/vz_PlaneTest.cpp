// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include <vz/math/vz_Vector.h>
#include <vz/render/vz_Plane.h>
#include "ViewQueryTestSupport.h"

using viewquery::Near;

namespace {

// The frames are computed in doubles and axes are scaled to unit length, so results are compared
// within this bound rather than exactly.
constexpr double kTolerance = 1e-12;
// One component of a unit vector halfway between two axes: (1, 1, 0) has length sqrt 2, so its
// unit form is (0.7071, 0.7071, 0).
const double kRootHalf = std::sqrt(0.5);

// The plane's frame after any successful definition: unit axes and normal,
// the normal along axisU x axisV.
::testing::AssertionResult hasUnitFrame(const vz_Plane& p) {
    const vz_Vector n = p.getPlaneNormal();
    if (std::fabs(n.length() - 1) > kTolerance ||
        std::fabs(p.getAxisU().length() - 1) > kTolerance ||
        std::fabs(p.getAxisV().length() - 1) > kTolerance)
        return ::testing::AssertionFailure() << "not unit length";
    // The cross product of two unit axes has length 1 only when they are perpendicular. For axes
    // 45 degrees apart it is 0.7071 long, so it is scaled before the comparison. The check
    // therefore accepts skew axes, and perpendicularity has to be tested separately.
    vz_Vector c = cross(p.getAxisU(), p.getAxisV());
    c.unitize();
    return Near(c, n, kTolerance);
}

void expectFrame(const vz_Plane& p, const vz_Vector& origin, const vz_Vector& u,
                 const vz_Vector& v, const vz_Vector& n) {
    EXPECT_TRUE(Near(p.getOrigin(), origin, kTolerance));
    EXPECT_TRUE(Near(p.getAxisU(), u, kTolerance));
    EXPECT_TRUE(Near(p.getAxisV(), v, kTolerance));
    EXPECT_TRUE(Near(p.getPlaneNormal(), n, kTolerance));
}

}  // namespace

TEST(Plane, StartsAsTheXYPlaneThroughTheOrigin) {
    const vz_Plane p;
    EXPECT_EQ(p.getType(), VZ_PLANE);
    expectFrame(p, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(p.distanceFromOrigin(), 0.0);
}

// The normals have lengths 5, 3, 2 and 1, and the stored normal must be the unit vector in the
// same direction. The axes listed satisfy u x v = n: for the first case (1, 0, 0) x (0, -1, 0) =
// (0, 0, -1).
TEST(Plane, DefineByNormalBuildsAxesAroundTheNormal) {
    struct Case {
        vz_Vector normal;
        vz_Vector u, v, n;
    } cases[] = {
        {{0, 0, -5}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{2, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        vz_Plane p;
        ASSERT_TRUE(p.defineByNormal({1, 2, 3}, c.normal));
        expectFrame(p, {1, 2, 3}, c.u, c.v, c.n);
        EXPECT_TRUE(hasUnitFrame(p));
    }
    // For a slanted normal no particular axes are prescribed, only their properties. The dot
    // product is checked as well because hasUnitFrame would accept axes that are not
    // perpendicular.
    vz_Plane oblique;
    ASSERT_TRUE(oblique.defineByNormal({0, 0, 0}, {1, -2, 0.5}));
    EXPECT_TRUE(hasUnitFrame(oblique));
    EXPECT_NEAR(dot(oblique.getAxisU(), oblique.getAxisV()), 0.0, kTolerance);
}

// Refused input is a zero normal, three points on one line, and two axes along the same line in
// opposite directions. The plane starts away from the default position and tilted, so a
// half-written definition or a reset to the XY plane would both show up against the copy.
TEST(Plane, DegenerateDefinitionsAreRefusedAndKeepThePlane) {
    vz_Plane p;
    ASSERT_TRUE(p.defineByNormal({0, 0, -4}, {0, 1, 1}));
    const vz_Plane before = p;
    EXPECT_FALSE(p.defineByNormal({9, 9, 9}, {0, 0, 0}));
    EXPECT_FALSE(p.defineByPoints({0, 0, 0}, {1, 1, 1}, {3, 3, 3}));
    EXPECT_FALSE(p.defineByAxes({9, 9, 9}, {1, 0, 0}, {-2, 0, 0}));
    expectFrame(p, before.getOrigin(), before.getAxisU(), before.getAxisV(),
                before.getPlaneNormal());
}

// The second axis runs from the first point to the third, (1, 1, 0) scaled to unit length, and
// stays 45 degrees from the first axis. Code using such a plane must not assume perpendicular
// axes.
TEST(Plane, DefineByPointsKeepsTheEdgeDirectionsAsAxes) {
    vz_Plane p;
    ASSERT_TRUE(p.defineByPoints({0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
    expectFrame(p, {0, 0, 0}, {1, 0, 0}, {kRootHalf, kRootHalf, 0}, {0, 0, 1});
}

// Unlike defineByPoints, the second direction loses its part along the first: (1, 3, 0) minus (1,
// 0, 0) leaves (0, 3, 0), which scales to (0, 1, 0).
TEST(Plane, DefineByAxesMakesTheSecondAxisPerpendicular) {
    vz_Plane p;
    ASSERT_TRUE(p.defineByAxes({0, 0, 7}, {2, 0, 0}, {1, 3, 0}));
    expectFrame(p, {0, 0, 7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

// Distances are unsigned: z = 1 and z = -9 both lie 5 from the plane z = -4. After the second
// definition the normal points back towards the origin, yet the distance is 6, so neither the old
// plane nor the sign may leak through.
TEST(Plane, DistancesFollowEveryRedefinition) {
    vz_Plane p;
    ASSERT_TRUE(p.defineByNormal({0, 0, -4}, {0, 0, 1}));
    EXPECT_NEAR(p.distanceFromOrigin(), 4.0, kTolerance);
    EXPECT_NEAR(p.distanceTo({3, 3, 1}), 5.0, kTolerance);
    EXPECT_NEAR(p.distanceTo({3, 3, -9}), 5.0, kTolerance);
    ASSERT_TRUE(p.defineByNormal({6, 0, 0}, {-1, 0, 0}));
    EXPECT_NEAR(p.distanceFromOrigin(), 6.0, kTolerance);
    EXPECT_TRUE(Near(p.pointAt(2, 3), p.getOrigin() + 2 * p.getAxisU() + 3 * p.getAxisV(),
                     kTolerance));
}

// Opposite normals still count as parallel planes. The last vector is short but lies along the
// normal, so its small dot product of 0.001 must not pass for zero.
TEST(Plane, ParallelAndPerpendicularQueries) {
    vz_Plane xy;
    vz_Plane shifted;
    vz_Plane flipped;
    vz_Plane xz;
    ASSERT_TRUE(shifted.defineByNormal({0, 0, 8}, {0, 0, 2}));
    ASSERT_TRUE(flipped.defineByNormal({0, 0, 0}, {0, 0, -1}));
    ASSERT_TRUE(xz.defineByNormal({0, 0, 0}, {0, 1, 0}));
    EXPECT_TRUE(xy.isParallelToPlane(shifted));
    EXPECT_TRUE(xy.isParallelToPlane(flipped));
    EXPECT_FALSE(xy.isParallelToPlane(xz));
    EXPECT_TRUE(xy.isPerpendicularTo(xz));
    EXPECT_FALSE(xy.isPerpendicularTo(shifted));
    EXPECT_TRUE(xy.isParallelToVector({3, -4, 0}));
    EXPECT_FALSE(xy.isParallelToVector({0, 0, 1e-3}));
}

// The parameter t runs from 0 at p0 to 1 at p1 and is not limited to that range: from z = 0 to z =
// 1 the plane z = 2 is met at t = 2. The coordinates a and b satisfy point = origin + a * axisU +
// b * axisV. On the slanted plane (2, 1, 0) gives b = sqrt 2 and then a = 1, whereas plain dot
// products with the axes would give a = 2.
TEST(Plane, LinesCrossAtTheirParameterAndPlaneCoordinates) {
    vz_Plane raised;  // z = 2, origin (1, 1, 2), standard axes
    ASSERT_TRUE(raised.defineByNormal({1, 1, 2}, {0, 0, 1}));
    vz_Plane slanted;  // axes (1, 0, 0) and (1, 1, 0) / sqrt 2 through the origin
    ASSERT_TRUE(slanted.defineByPoints({0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
    struct Case {
        const char* what;
        const vz_Plane* plane;
        vz_Vector p0, p1, point;
        double t, a, b;
    } cases[] = {
        {"through the plane beyond p1", &raised, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 2, -1, -1},
        {"both points on one side", &raised, {3, 4, 5}, {3, 4, 4}, {3, 4, 2}, 3, 2, 3},
        {"oblique, between the points", &raised, {0, 0, 0}, {2, 2, 4}, {1, 1, 2}, 0.5, 0, 0},
        {"non-orthogonal axes", &slanted, {2, 1, 5}, {2, 1, -5}, {2, 1, 0}, 0.5, 1, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        double t = -1;
        vz_Vector point;
        ASSERT_TRUE(c.plane->lineParameter(c.p0, c.p1, &t)) << c.what;
        EXPECT_NEAR(t, c.t, kTolerance) << c.what;
        ASSERT_TRUE(c.plane->intersectLine(c.p0, c.p1, &point)) << c.what;
        EXPECT_TRUE(Near(point, c.point, kTolerance)) << c.what;

        // The combined query must agree with the single ones on the point and the parameter.
        vz_Vector uvPoint;
        double ut = -1, a = -1, b = -1;
        ASSERT_TRUE(c.plane->intersectLineUV(c.p0, c.p1, &uvPoint, &ut, &a, &b)) << c.what;
        EXPECT_TRUE(Near(uvPoint, c.point, kTolerance)) << c.what;
        EXPECT_NEAR(ut, c.t, kTolerance) << c.what;
        EXPECT_NEAR(a, c.a, kTolerance) << c.what;
        EXPECT_NEAR(b, c.b, kTolerance) << c.what;

        double la = -1, lb = -1;
        ASSERT_TRUE(c.plane->lineUV(c.p0, c.p1, &la, &lb)) << c.what;
        EXPECT_NEAR(la, c.a, kTolerance) << c.what;
        EXPECT_NEAR(lb, c.b, kTolerance) << c.what;
    }
}

// A line inside the plane is refused like a parallel one, since no single crossing exists, and two
// equal points give no direction. The outputs start at -7 and are compared exactly, which shows
// that a refused query leaves them alone.
TEST(Plane, LinesAlongThePlaneHaveNoCrossingAndWriteNothing) {
    vz_Plane p;  // z = 2
    ASSERT_TRUE(p.defineByNormal({0, 0, 2}, {0, 0, 1}));
    struct Case {
        const char* what;
        vz_Vector p0, p1;
    } cases[] = {
        {"parallel above", {1, 0, 5}, {2, 3, 5}},
        {"lying in the plane", {1, 0, 2}, {4, 1, 2}},
        {"a single point", {1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        double t = -7, a = -7, b = -7;
        vz_Vector out(-7, -7, -7);
        EXPECT_FALSE(p.lineParameter(c.p0, c.p1, &t)) << c.what;
        EXPECT_FALSE(p.intersectLine(c.p0, c.p1, &out)) << c.what;
        EXPECT_FALSE(p.intersectLineUV(c.p0, c.p1, &out, &t, &a, &b)) << c.what;
        EXPECT_FALSE(p.lineUV(c.p0, c.p1, &a, &b)) << c.what;
        EXPECT_EQ(t, -7) << c.what;
        EXPECT_EQ(a, -7) << c.what;
        EXPECT_EQ(b, -7) << c.what;
        EXPECT_TRUE(Near(out, vz_Vector(-7, -7, -7), 0)) << c.what;
    }
}

// The line crosses the default plane halfway, so the queries must still report success when the
// caller wants only the yes or no.
TEST(Plane, NullOutputsAreSkipped) {
    const vz_Plane p;
    EXPECT_TRUE(p.lineParameter({0, 0, 1}, {0, 0, -1}, nullptr));
    EXPECT_TRUE(p.intersectLine({0, 0, 1}, {0, 0, -1}, nullptr));
    EXPECT_TRUE(p.intersectLineUV({0, 0, 1}, {0, 0, -1}, nullptr, nullptr, nullptr, nullptr));
}
