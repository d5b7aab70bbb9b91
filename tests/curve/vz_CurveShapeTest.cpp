// SPDX-License-Identifier: MIT
// The curve as a shape: the line set it presents to the line renderer, its
// re-tessellation, a NURBS circle drawn into real pixels under Xvfb, and
// picking its segments back as edges.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_CurveShape.h>
#include <vz/model/vz_Model.h>
#include "render/ViewQueryTestSupport.h"
#include <vz/render/vz_PickData.h>
#include <vz/shape/vz_LineSet.h>
#include "support/ErrorCapture.h"

namespace {

// Exercises line sets and curve shapes first as data, by their counts, index pairs and parameters,
// and then as lit pixels and pick results. Each shape vertex is paired with a curve parameter, and
// the checks lean on that pairing to compare stored positions with the curve evaluated afresh.
// Refused calls are judged by the captured report and by state that must equal what was there
// before. The view tests share a scene holding one circle, which has to be attached to the engine
// before a frame draws or picks it.
constexpr double kPi = 3.141592653589793;

::testing::AssertionResult onCurve(const vz_CurveShape& shape) {
    const vz_Curve& c = shape.getCurve();
    const std::vector<vz_FVector>& positions = shape.getPositions();
    // The loop indexes the parameters by vertex number, so unequal lists have to be turned away
    // before it runs.
    if (positions.size() != shape.getParameters().size())
        return ::testing::AssertionFailure() << "positions and parameters differ in number";
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The bound leaves room for positions rounded to single precision: near 20, neighbouring
        // floats lie about 2e-6 apart.
        const double gap = (vz_Vector(positions[i]) - c.pointAt(shape.getParameters()[i])).length();
        if (gap > 1e-5) return ::testing::AssertionFailure() << "vertex " << i << " is " << gap << " off";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(LineSet, PolylineJoinsConsecutivePoints) {
    vz_LineSet lines;
    EXPECT_EQ(lines.getType(), VZ_LINESET);
    ASSERT_TRUE(lines.setPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(lines.getSegmentCount(), 2);
    // The middle point is stored once and named by both segments, (0, 1) and (1, 2).
    EXPECT_EQ(lines.getEdgeIndices(), (std::vector<int>{0, 1, 1, 2}));
    vz_Model model(&lines);
    EXPECT_EQ(model.getDrawFlags(), VZ_DRAW_LINES);
}

TEST(LineSet, BadSegmentsAreRefusedAndChangeNothing) {
    vz_LineSet lines;
    // Pairs need not join neighbours: these are 0-2 and 1-2, which also differ from what a
    // polyline through the same points would hold.
    ASSERT_TRUE(lines.setSegments({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 2, 1, 2}));
    // In order: an odd number of indices, an index equal to the point count, a negative index, and
    // a NaN coordinate under valid indices. Each case brings two points, so a partly applied call
    // would show as a position count other than 3.
    struct Case {
        std::vector<vz_Vector> points;
        std::vector<int> pairs;
        int code;
        const char* message;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, {0, 1, 1}, 2, "Index Error."},
        {{{0, 0, 0}, {1, 0, 0}}, {0, 2}, 2, "Index Error."},
        {{{0, 0, 0}, {1, 0, 0}}, {-1, 1}, 2, "Index Error."},
        {{{0, 0, 0}, {1, std::nan(""), 0}}, {0, 1}, 1, "Coordinate Error."},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        EXPECT_FALSE(lines.setSegments(c.points, c.pairs));
        EXPECT_EQ(errors.take(), ErrorCapture::report("vz_LineSet", "setSegments", c.code, c.message));
        EXPECT_EQ(lines.getEdgeIndices(), (std::vector<int>{0, 2, 1, 2}));
        EXPECT_EQ(lines.getPositionCount(), 3);
    }
}

TEST(CurveShape, FollowsTheCurveAndItsTolerance) {
    vz_CurveShape shape(curve_test::unitCircle(10.0), 0.1);
    EXPECT_TRUE(onCurve(shape));
    const int coarse = shape.getSegmentCount();
    // A deliberately loose floor. A chord on radius 10 stays within 0.1 only up to an angle of 2
    // acos(0.99), about 0.283 rad, so a full turn needs at least 23 of them.
    EXPECT_GT(coarse, 8);
    EXPECT_LE(shape.getCurve().chordError(shape.getParameters(), 32), 0.1);

    // At 0.001 the same sum gives at least 223 chords, so the vertices must have been rebuilt and
    // not just the stored tolerance changed.
    ASSERT_TRUE(shape.setChordTolerance(0.001));
    EXPECT_GT(shape.getSegmentCount(), coarse);
    EXPECT_TRUE(onCurve(shape));

    ASSERT_TRUE(shape.setControlPoint(2, {0, 30, 0}));
    // The comparison is with the shape's own curve after the edit, so stale vertices would fail
    // here.
    EXPECT_TRUE(onCurve(shape));
    // Nine control points are joined by eight segments; the polygon must follow the moved point
    // too.
    EXPECT_EQ(shape.getControlPolygon().getSegmentCount(), 8);
    EXPECT_FLOAT_EQ(shape.getControlPolygon().getPositions()[2].y, 30.0f);

    vz_Curve line;
    ASSERT_TRUE(line.setBezier({{0, 0, 0}, {5, 0, 0}}));
    ASSERT_TRUE(shape.setCurve(line));
    EXPECT_EQ(shape.getSegmentCount(), 1);
    // The values lie outside the domain [0, 1], so outputs left unwritten would fail the checks
    // below.
    double u0 = -1, u1 = -1;
    EXPECT_TRUE(shape.getSegmentRange(0, &u0, &u1));
    EXPECT_EQ(u0, 0.0);
    EXPECT_EQ(u1, 1.0);
    EXPECT_FALSE(shape.getSegmentRange(1, &u0, &u1));
}

TEST(CurveShape, RefusalsLeaveTheShapeAsItWas) {
    vz_CurveShape shape(curve_test::unitCircle(1.0), 0.01);
    const std::vector<double> before = shape.getParameters();
    ErrorCapture errors;
    EXPECT_FALSE(shape.setCurve(vz_Curve()));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_CurveShape", "setCurve", 1, "Empty Curve."));
    EXPECT_FALSE(shape.setChordTolerance(-1.0));
    EXPECT_FALSE(shape.setChordTolerance(std::nan("")));
    // Both refused calls come before this take, so the text holds two reports one after the other.
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_CurveShape", "setChordTolerance", 1, "Tolerance Error.") +
                                 ErrorCapture::report("vz_CurveShape", "setChordTolerance", 1, "Tolerance Error."));
    // Index 9 is one past the last of the nine points. The report names vz_Curve, since it is the
    // curve that refuses the point.
    EXPECT_FALSE(shape.setControlPoint(9, {0, 0, 0}));
    EXPECT_EQ(errors.take(),
              ErrorCapture::report("vz_Curve", "setControlPoint", VZ_CURVEERR_ARGUMENT, "Argument Error."));
    EXPECT_EQ(shape.getParameters(), before);
    EXPECT_DOUBLE_EQ(shape.getChordTolerance(), 0.01);
}

// The engine draws a NURBS circle of radius 20 around the view's centre
// (one unit per pixel) through the line renderer.
class CurveShapeView : public viewquery::ViewQueryFixture {
protected:
    void SetUp() override {
        ViewQueryFixture::SetUp();
        model.glPlace(0.0, 0.0, -10.0);
        model.assignMaterial(viewquery::flatMaterial(1.0f, 1.0f, 1.0f));
        model.setPickable(true);
        scene.addModel(&model);
    }
    // Declared before the model, whose initializer takes its address. At one unit per pixel the
    // tolerance is a twentieth of a pixel.
    vz_CurveShape shape{curve_test::unitCircle(kRadius), 0.05};
    vz_Model model{&shape};
    static constexpr double kRadius = 20.0;
};

TEST_F(CurveShapeView, NurbsCircleHitsTheExpectedPixels) {
    engine.attachScene(&scene);
    // Nothing extra has to run in the frame: drawing the attached scene is enough.
    inFrame([] {});
    const GlTestView::Rgba white = GlTestView::rgb(1, 1, 1);
    // Pixel (i, j) from the bottom covers space [i - 32, i - 31] x [j - 32, j - 31].
    int lit = 0;
    for (int j = 0; j < viewquery::kSize; ++j) {
        for (int i = 0; i < viewquery::kSize; ++i) {
            if (!GlTestView::near(view.glPixel(i, j), white, 60)) continue;
            ++lit;
            // The centre of pixel i lies at i - 31.5, so pixel 51 is centred on x = 19.5.
            const double r = std::hypot(i - 31.5, j - 31.5);
            EXPECT_NEAR(r, kRadius, 1.5) << "lit pixel " << i << ", " << j;
        }
    }
    // One to two pixels per unit of circumference (smooth lines cover two
    // pixels where they pass between pixel centres).
    EXPECT_GT(lit, static_cast<int>(2 * kPi * kRadius * 0.9));
    // The circumference is about 125.7, so the two bounds come to 113 and 314 pixels.
    EXPECT_LT(lit, static_cast<int>(2 * kPi * kRadius * 2.5));
    // Every point of the circle has a lit pixel at most one step away.
    for (int k = 0; k < 360; ++k) {
        const double a = k * kPi / 180.0;
        // At angle 0 this gives pixel 52, which covers [20, 21]: the circle runs along its border
        // with pixel 51, hence the search of the neighbours.
        const int i = static_cast<int>(std::floor(32 + kRadius * std::cos(a)));
        const int j = static_cast<int>(std::floor(32 + kRadius * std::sin(a)));
        bool found = false;
        for (int dj = -1; dj <= 1 && !found; ++dj)
            for (int di = -1; di <= 1 && !found; ++di)
                found = GlTestView::near(view.glPixel(i + di, j + dj), white, 60);
        EXPECT_TRUE(found) << "angle " << k;
    }
    // The middle stays empty.
    EXPECT_TRUE(view.isNear(32, 32, GlTestView::rgb(0, 0, 0)));
}

TEST_F(CurveShapeView, SegmentsArePickedAsEdgesOfTheCurve) {
    engine.attachScene(&scene);
    // Window points map to space as (x - 32, 32 - y): (46, 18) becomes (14, 14), at radius 19.8
    // and so almost on the circle.
    struct Case {
        int x, y;           // window point, y down
        double px, py;      // the space point under it
    } cases[] = {{32, 12, 0.0, 20.0}, {12, 32, -20.0, 0.0}, {46, 18, 14.0, 14.0}};
    for (const Case& c : cases) {
        vz_PickData data;
        inFrame([&] { engine.pickElements(&data, 3, c.x, c.y); });
        // Without a hit the loop below would check nothing and the test would pass.
        ASSERT_GT(data.getEntryCount(), 0) << c.x << ", " << c.y;
        for (int e = 0; e < data.getEntryCount(); ++e) {
            EXPECT_EQ(data.getEntryModel(e), &model);
            EXPECT_EQ(data.getEntryType(e), VZ_EDGE);
            double u0 = 0, u1 = 0;
            // The entry id serves as the segment index, which leads back to a parameter range of
            // the curve.
            ASSERT_TRUE(shape.getSegmentRange(data.getEntryId(e), &u0, &u1));
            const vz_Vector mid = shape.getCurve().pointAt(0.5 * (u0 + u1));
            // A chord with a 0.05 gap on radius 20 is about 2.8 long, so its middle lies within
            // some 1.4 of a point on it; the rest allows for the pick's reach.
            EXPECT_LT((mid - vz_Vector(c.px, c.py, 0)).length(), 3.0) << c.x << ", " << c.y;
        }
    }
    // Over the empty middle nothing is hit.
    vz_PickData none;
    inFrame([&] { engine.pickElements(&none, 3, 32, 32); });
    EXPECT_EQ(none.getEntryCount(), 0);
}
