// SPDX-License-Identifier: MIT
// Operations that change a curve's representation but not its shape: knot
// insertion and removal, degree elevation and splitting.
#include <gtest/gtest.h>

#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>

using curve_test::largestGap;

namespace {

// The insertion, removal and elevation sweeps copy a sample curve, edit the copy and measure it
// against the untouched original with largestGap, so a change of shape shows up as a distance. The
// split sweep compares both pieces with the whole at the same parameters instead. sampleCurves
// builds its list afresh on each call, and the name goes into failure messages to tell which
// sample broke. The other tests take one small curve whose knots, counts or points can be worked
// out by hand.
struct Named {
    const char* name;
    vz_Curve curve;
};

std::vector<Named> sampleCurves() {
    return {
        {"quarter circle", curve_test::quarterCircle()},
        {"full circle", curve_test::unitCircle(2.0)},
        {"linear B-spline", curve_test::wavyBSpline(1)},
        {"cubic B-spline", curve_test::wavyBSpline(3)},
        {"quintic NURBS", curve_test::wavyNurbs(5)},
        {"degree 7 NURBS", curve_test::wavyNurbs(7, 12)},
    };
}

}  // namespace

TEST(CurveEdit, KnotInsertionLeavesEveryPointInPlace) {
    for (Named& s : sampleCurves()) {
        vz_Curve c = s.curve;
        const double a = c.getStart(), b = c.getEnd();
        // A new value, then the same value again, then an existing knot.
        ASSERT_TRUE(c.insertKnot(a + 0.3141 * (b - a))) << s.name;
        // At degree 1 a single inner knot already has full multiplicity, so a second copy is only
        // tried from degree 2 up.
        if (c.getDegree() >= 2) {
            ASSERT_TRUE(c.insertKnot(a + 0.3141 * (b - a))) << s.name;
        }
        // Read after the insertions, so breaks[1] may be the value just inserted twice. Degree 3
        // still has room for a third copy, hence the degree test below.
        const std::vector<double> breaks = c.getBreakpoints();
        if (breaks.size() > 2 && c.getDegree() >= 3) {
            ASSERT_TRUE(c.insertKnot(breaks[1])) << s.name;
        }
        // Without this an insertKnot that returned true and did nothing would pass, since the gap
        // would be zero.
        EXPECT_GT(c.getControlPointCount(), s.curve.getControlPointCount()) << s.name;
        EXPECT_LT(largestGap(s.curve, c), 1e-12) << s.name;
    }
}

TEST(CurveEdit, RemovingAnInsertedKnotRestoresTheCurve) {
    for (Named& s : sampleCurves()) {
        vz_Curve c = s.curve;
        const double u = c.getStart() + 0.61 * (c.getEnd() - c.getStart());
        const int times = c.getDegree() >= 2 ? 2 : 1;
        ASSERT_TRUE(c.insertKnot(u, times)) << s.name;
        EXPECT_EQ(c.removeKnot(u, times, 1e-9), times) << s.name;
        // Compared exactly, not within a tolerance: the removal must take out the inserted copies
        // and leave the other knot values untouched.
        EXPECT_EQ(c.getKnots(), s.curve.getKnots()) << s.name;
        EXPECT_LT(largestGap(s.curve, c), 1e-12) << s.name;
    }
}

TEST(CurveEdit, AKnotTheShapeNeedsIsNotRemoved) {
    // The corner of a polyline cannot go without moving the curve.
    vz_Curve c;
    // Removing the knot at 1 would leave the segment from (0,0,0) to (2,0,0), which is at (1,0,0)
    // where the corner was at (1,1,0). That is a move of 1 against a tolerance of 1e-6.
    ASSERT_TRUE(c.setBSpline(1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 1, 2, 2}));
    const vz_Curve before = c;
    EXPECT_EQ(c.removeKnot(1.0, 1, 1e-6), 0);
    // A removal that is turned down must not leave a half-edited curve behind.
    EXPECT_TRUE(curve_test::sameRepresentation(c, before));
}

TEST(CurveEdit, DegreeElevationLeavesEveryPointInPlace) {
    for (Named& s : sampleCurves()) {
        for (int by : {1, 2, 3}) {
            vz_Curve c = s.curve;
            ASSERT_TRUE(c.elevateDegree(by)) << s.name;
            EXPECT_EQ(c.getDegree(), s.curve.getDegree() + by) << s.name;
            EXPECT_LT(largestGap(s.curve, c), 1e-11) << s.name << " by " << by;
            EXPECT_DOUBLE_EQ(c.getStart(), s.curve.getStart());
            EXPECT_DOUBLE_EQ(c.getEnd(), s.curve.getEnd());
        }
    }
}

TEST(CurveEdit, DegreeElevationKeepsTheContinuityOfTheKnots) {
    // A clamped cubic with simple inner knots elevated once has each inner
    // knot twice (C2 kept), not three times as its Bezier pieces would.
    vz_Curve c;
    ASSERT_TRUE(c.setUniformBSpline(3, curve_test::wavyPoints(7)));
    ASSERT_TRUE(c.elevateDegree(1));
    // Seven cubic control points need 7 + 3 + 1 = 11 knots, three of them inner. Elevation adds
    // one copy of each distinct value, so the ends go from 4 to 5 and the inner knots from 1 to 2:
    // 2 * 5 + 3 * 2 = 16.
    const std::vector<double> expected = {0, 0, 0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1, 1, 1};
    ASSERT_EQ(c.getKnots().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(c.getKnots()[i], expected[i], 1e-15);
}

TEST(CurveEdit, QuarterCircleElevatedToCubicStaysOnTheCircle) {
    vz_Curve c = curve_test::quarterCircle();
    ASSERT_TRUE(c.elevateDegree(1));
    // One cubic piece without inner knots has degree + 1 = 4 control points.
    EXPECT_EQ(c.getControlPointCount(), 4);
    for (int i = 0; i <= 200; ++i) EXPECT_NEAR(c.pointAt(i / 200.0).length(), 1.0, 1e-12);
}

TEST(CurveEdit, SplitHalvesJoinTheWhole) {
    for (Named& s : sampleCurves()) {
        for (double f : {0.2, 0.5, 0.77}) {
            const vz_Curve& whole = s.curve;
            const double u = whole.getStart() + f * (whole.getEnd() - whole.getStart());
            vz_Curve before, after;
            ASSERT_TRUE(whole.split(u, &before, &after)) << s.name;
            // The pieces keep the parameters of the whole instead of restarting at 0, which is
            // what lets the loop below evaluate a piece and the whole at the same v.
            EXPECT_DOUBLE_EQ(before.getStart(), whole.getStart());
            EXPECT_DOUBLE_EQ(before.getEnd(), u);
            EXPECT_DOUBLE_EQ(after.getStart(), u);
            EXPECT_DOUBLE_EQ(after.getEnd(), whole.getEnd());
            EXPECT_NEAR((before.pointAt(u) - after.pointAt(u)).length(), 0.0, 1e-12) << s.name;
            for (int i = 0; i <= 100; ++i) {
                const double v = whole.getStart() + (whole.getEnd() - whole.getStart()) * i / 100.0;
                // The joint v == u goes to the first piece; either would do, as both have u in
                // their domain.
                const vz_Curve& piece = v <= u ? before : after;
                EXPECT_NEAR((piece.pointAt(v) - whole.pointAt(v)).length(), 0.0, 1e-12) << s.name << " " << v;
            }
            const double l = whole.arcLength(1e-10);
            // Three lengths, each computed with its own tolerance of 1e-10, are combined here, so
            // the bound is wider.
            EXPECT_NEAR(before.arcLength(1e-10) + after.arcLength(1e-10), l, 1e-8) << s.name;
        }
    }
}

TEST(CurveEdit, SplitAtAnExistingKnotWorks) {
    const vz_Curve whole = curve_test::unitCircle(1.0);
    vz_Curve before, after;
    ASSERT_TRUE(whole.split(2.0, &before, &after));
    // Two quadratic arcs that share their joint need 2 * 2 + 1 = 5 control points. A larger count
    // would mean that the split added knots beyond those the existing one made necessary.
    EXPECT_EQ(before.getControlPointCount(), 5);
    EXPECT_EQ(after.getControlPointCount(), 5);
    EXPECT_NEAR((before.pointAt(2.0) - vz_Vector(-1, 0, 0)).length(), 0.0, 1e-15);
}
