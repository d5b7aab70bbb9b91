// SPDX-License-Identifier: MIT
// The point renderer drawn for real into a GL window: point colours from
// every colour source, per-point palette colours, hidden and removed points,
// sizes, array and immediate routes, and the names of a pick pass.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_PointDraw.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Point.h>
#include "support/GlTestView.h"

namespace render_test {
namespace {

// Pixels (in GL order) of the corners of a square face, which are also the
// points of the point sets below, by id.
const std::pair<int, int> kCorners[4] = {{16, 16}, {48, 16}, {48, 48}, {16, 48}};

// Adding 0.5 puts the point in the middle of its pixel, so pixel (16, 16) becomes (16.5, 16.5). On
// whole numbers it would sit on the border between pixels, and rounding would decide which one
// lights up.
vz_Vector centreOf(std::pair<int, int> pixel) { return {pixel.first + 0.5, pixel.second + 0.5, 0.0}; }

// One face whose vertex ids follow the order of kCorners, so vertex i and point i of CornerPoints
// land on the same pixel and both shapes can share their expected pixels.
struct SquareFaces {
    vz_IndexFaceSet faces;
    SquareFaces() {
        vz_Vector corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = centreOf(kCorners[i]);
        const int indices[4] = {0, 1, 2, 3};
        faces.buildFromArrays(1, 4, indices, 4, corners, 0);
    }
};

// The four corners as points with ids 0 ... 3.
struct CornerPoints {
    vz_Point points;
    CornerPoints() {
        for (const auto& c : kCorners) points.pushPoint(centreOf(c));
    }
};

::testing::AssertionResult pixelIs(const GlTestView& view, std::pair<int, int> at, const Rgba& expected) {
    const Rgba actual = view.glPixel(at.first, at.second);
    if (GlTestView::near(actual, expected, kRounding)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << at.first << ", " << at.second << " is " << actual
                                         << ", expected " << expected;
}

// Each test gets its own view. Without a display the fatal assertion in SetUp fails the test and
// keeps its body from running.
class PointDraw : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage; }

    // Draws the model's points on a black background; true when drawn.
    bool drawOnce(vz_Model& model, bool arrayMode) {
        // A new renderer for each draw, so nothing it may remember from one case can affect the
        // next.
        vz_PointDraw points;
        points.setVertexArrayMode(arrayMode);
        return view.runInContext([&] {
            beginLitPixelFrame();
            points.drawPoints(&model, false);
            // Read inside the callback because glIsEnabled needs the context to be current.
            lightingAfter = glIsEnabled(GL_LIGHTING);
        });
    }

    GlTestView view{kViewSize, kViewSize};
    // Starts as true so that a check for lighting being off cannot pass before a draw has stored a
    // value.
    GLboolean lightingAfter = GL_TRUE;
};

// Which colour every point takes for each pairing of material source and
// shape material mode, with a point colour (red), a model material (ambient
// green) and a shape palette (entry 0 ambient blue) all present unless a
// case says. The points of the point set carry no colour ids.
struct ColorCase {
    const char* name;
    vz_MaterialSource source;
    vz_ShapeMaterialMode shapeMode;
    bool modelHasPointColor;
    bool shapeHasPalette;
    // Names where the colour comes from rather than the colour itself; the test turns it into a
    // pixel value from its own materials.
    enum { kPointColor, kModelAmbient, kPaletteAmbient, kFallbackAmbient, kNothing } expected;
};

// With the model as source the point colour wins over the material ambient. VZ_SHAPEMAT_ID ignores
// both and uses palette entry 0, or the fallback material when there is no entry.
// VZ_SHAPEMAT_PALETTE without colour ids behaves like the model source. The last two rows expect
// an empty picture, not a fallback colour.
const ColorCase kColorCases[] = {
    {"model source takes the point colour", VZ_MATSRC_MODEL, VZ_SHAPEMAT_ID, true, true, ColorCase::kPointColor},
    {"model source without point colour takes the material ambient", VZ_MATSRC_MODEL, VZ_SHAPEMAT_NONE, false,
     true, ColorCase::kModelAmbient},
    {"shape id takes palette entry 0, not the point colour", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, true, true,
     ColorCase::kPaletteAmbient},
    {"shape id with an empty palette takes the fallback", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, true, false,
     ColorCase::kFallbackAmbient},
    {"shape palette without colour ids takes the point colour", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_PALETTE, true, true,
     ColorCase::kPointColor},
    {"shape palette without point colour takes the material ambient", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_PALETTE,
     false, true, ColorCase::kModelAmbient},
    {"shape source without shape material draws nothing", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_NONE, true, true,
     ColorCase::kNothing},
    {"no source draws nothing", VZ_MATSRC_NONE, VZ_SHAPEMAT_ID, true, true, ColorCase::kNothing},
};

// The eight cases are drawn with two shapes and two routes, 32 pictures in all. Point colour,
// model ambient and palette ambient are pure red, green and blue, so a wrong pixel tells which
// source was used instead.
TEST_F(PointDraw, PointsTakeTheColourOfTheirSourceUnlitForBothShapeFamiliesAndRoutes) {
    vz_Material modelMaterial;
    modelMaterial.setAmbient(0.0f, 1.0f, 0.0f);
    vz_Material paletteMaterial;
    paletteMaterial.setAmbient(0.0f, 0.0f, 1.0f);
    for (const ColorCase& c : kColorCases) {
        for (bool pointSet : {false, true}) {
            for (bool arrayMode : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (pointSet ? ", point set" : ", face set")
                                                  << (arrayMode ? ", array" : ", immediate"));
                // Created anew for each picture, since the palette and material mode set below
                // would otherwise carry over. The model is given the shape's address, so the
                // shapes are declared first and outlive it.
                SquareFaces square;
                CornerPoints corners;
                // The two shapes have different types, and the cast on one branch lets the
                // conditional settle on the common base.
                vz_Shape& shape = pointSet ? static_cast<vz_Shape&>(corners.points) : square.faces;
                if (c.shapeHasPalette) shape.pushPalette(paletteMaterial);
                shape.setMaterialMode(c.shapeMode);
                vz_Model model(&shape);
                model.setMaterialSource(c.source);
                model.assignMaterial(modelMaterial);
                if (c.modelHasPointColor) model.assignPointColor(1.0f, 0.0f, 0.0f);

                ASSERT_TRUE(drawOnce(model, arrayMode));
                EXPECT_FALSE(lightingAfter);
                if (c.expected == ColorCase::kNothing) {
                    EXPECT_EQ(countNotBackground(view), 0);
                    continue;
                }
                const Rgba expected = c.expected == ColorCase::kPointColor       ? GlTestView::rgb(1, 0, 0)
                                      : c.expected == ColorCase::kModelAmbient   ? ambientOf(modelMaterial)
                                      : c.expected == ColorCase::kPaletteAmbient ? ambientOf(paletteMaterial)
                                                                                 : ambientOf(MatFallback);
                for (const auto& corner : kCorners) EXPECT_TRUE(pixelIs(view, corner, expected));
                // One pixel for each of the four points and nothing more. A filled face would
                // cover the area between the corners too.
                EXPECT_EQ(countNotBackground(view), 4);
            }
        }
    }
}

// Only points with a colour id inside the palette use it. Points 0 and 4 take entry 1, point 1
// takes entry 0, and points 2 and 3 fall back to the model's point colour or, without one, its
// material ambient.
TEST_F(PointDraw, PalettePointsTakeTheirOwnColourOrTheDefault) {
    // Ids 0 ... 3 at the corners, id 4 in the middle, id 5 hidden.
    CornerPoints corners;
    vz_Point& points = corners.points;
    const std::pair<int, int> middle{32, 32};
    points.pushPoint(centreOf(middle));
    points.pushPoint({40.5, 40.5, 0.0});
    points.setPointDrawn(5, false);
    vz_Material first, second;
    first.setAmbient(0.0f, 0.0f, 1.0f);
    second.setAmbient(1.0f, 1.0f, 0.0f);
    points.pushPalette(first);
    points.pushPalette(second);
    points.setMaterialMode(VZ_SHAPEMAT_PALETTE);
    points.setPointColorId(0, 1);
    points.setPointColorId(1, 0);
    // The palette holds entries 0 and 1, so id 2 is the first one out of range. It must act like a
    // missing id rather than read past the end or hide the point.
    points.setPointColorId(2, 2);  // beyond the palette
    points.setPointColorId(4, 1);  // point 3 has none
    // The hidden point gets a valid colour, so only its hidden state can keep it out of the
    // picture.
    points.setPointColorId(5, 0);
    vz_Material modelMaterial;
    modelMaterial.setAmbient(0.0f, 1.0f, 0.0f);

    for (bool withPointColor : {true, false}) {
        SCOPED_TRACE(withPointColor ? "point colour" : "material ambient");
        vz_Model model(&points);
        model.setMaterialSource(VZ_MATSRC_SHAPE);
        model.assignMaterial(modelMaterial);
        if (withPointColor) model.assignPointColor(1.0f, 0.0f, 0.0f);
        const Rgba fallback = withPointColor ? GlTestView::rgb(1, 0, 0) : ambientOf(modelMaterial);
        ASSERT_TRUE(drawOnce(model, true));
        EXPECT_FALSE(lightingAfter);
        EXPECT_TRUE(pixelIs(view, kCorners[0], ambientOf(second)));
        EXPECT_TRUE(pixelIs(view, kCorners[1], ambientOf(first)));
        EXPECT_TRUE(pixelIs(view, kCorners[2], fallback));
        EXPECT_TRUE(pixelIs(view, kCorners[3], fallback));
        EXPECT_TRUE(pixelIs(view, middle, ambientOf(second)));
        // Six points less the hidden one. This count also covers the hidden point's pixel, which
        // is not checked by itself.
        EXPECT_EQ(countNotBackground(view), 5);
    }
}

// Points 0 ... 3 at the corners with point 1 hidden; a case may remove one
// point first. Hidden points never show, whichever route draws the set.
struct HiddenCase {
    const char* name;
    bool arrayMode;
    int removed;  // -1: none
};

// A gap is a missing id below the highest one left. Removing id 3 leaves 0 ... 2 without a gap,
// while removing 2 or 0 leaves a hole. The checks look at the picture, so they hold for whichever
// route the renderer picks.
const HiddenCase kHiddenCases[] = {
    {"immediate skips hidden points", false, -1},
    {"array mode skips hidden points of a gap-free set", true, -1},
    {"array mode after removing the highest id", true, 3},
    {"a gap sends the array route to immediate mode", true, 2},
    {"immediate with a gap", false, 2},
    {"a gap at id 0", true, 0},
};

TEST_F(PointDraw, HiddenPointsAreNeverDrawn) {
    for (const HiddenCase& c : kHiddenCases) {
        SCOPED_TRACE(c.name);
        CornerPoints corners;
        corners.points.setPointDrawn(1, false);
        // Removal does not renumber the other points: after id 2 is removed, id 3 still belongs to
        // the fourth corner. The loop below relies on this when it looks up pixels by id.
        if (c.removed >= 0) corners.points.removePoint(c.removed);
        vz_Model model(&corners.points);
        model.setMaterialSource(VZ_MATSRC_MODEL);
        model.assignPointColor(1.0f, 1.0f, 1.0f);
        ASSERT_TRUE(drawOnce(model, c.arrayMode));
        for (int id = 0; id < 4; ++id) {
            const bool shown = id != c.removed && id != 1;
            EXPECT_EQ(view.glPixel(kCorners[id].first, kCorners[id].second) != kBackground, shown) << "id " << id;
        }
    }
}

// Odd sizes around a pixel centre cover whole pixels: size 3 at (32.5, 32.5) fills 31 ... 33 both
// ways, 9 pixels. The exact count also rules out rounded or blended points.
TEST_F(PointDraw, PointSizeSetsTheSquareSideInPixels) {
    for (double size : {1.0, 3.0, 5.0}) {
        SCOPED_TRACE(size);
        vz_Point point;
        point.pushPoint({32.5, 32.5, 0.0});
        vz_Model model(&point);
        model.setMaterialSource(VZ_MATSRC_MODEL);
        model.assignPointColor(1.0f, 1.0f, 1.0f);
        model.setPointSize(size);
        ASSERT_TRUE(drawOnce(model, true));
        EXPECT_EQ(view.countNear(GlTestView::rgb(1, 1, 1), 0), static_cast<int>(size * size));
    }
}

TEST_F(PointDraw, ArrayAndImmediateRoutesGiveTheSamePicture) {
    // Every vertex of a sphere in perspective, and a gap-free point set.
    vz_IndexFaceSet sphere;
    ASSERT_TRUE(sphere.buildSphere(6, 1.0));
    std::vector<vz_Vector> scattered;
    // Forty points on a slanted line from (-1, 0.9, 0) to (0.95, -0.855, 0.78), so that
    // perspective and depth affect where they land.
    for (int i = 0; i < 40; ++i) scattered.emplace_back(-1.0 + 0.05 * i, 0.9 - 0.045 * i, 0.02 * i);
    vz_Point cloud(&scattered);
    // The list type is spelled out because pointers to two different shape classes give no single
    // type to deduce.
    for (vz_Shape* shape : std::initializer_list<vz_Shape*>{&sphere, &cloud}) {
        vz_Model model(shape);
        model.setMaterialSource(VZ_MATSRC_MODEL);
        model.assignPointColor(1.0f, 1.0f, 0.0f);
        model.setPointSize(3.0);
        Picture pictures[2];
        for (bool arrayMode : {false, true}) {
            vz_PointDraw points;
            points.setVertexArrayMode(arrayMode);
            ASSERT_TRUE(view.runInContext([&] {
                beginLitPerspectiveFrame();
                // GL applies the last call to the vertices first, so the shape turns about its own
                // origin and is then moved 3 units away. In the other order it would swing around
                // the eye.
                glTranslatef(0.0f, 0.0f, -3.0f);
                glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
                points.drawPoints(&model, false);
            }));
            pictures[arrayMode ? 1 : 0] = capture(view);
        }
        // Two blank pictures would also be equal, so this first makes sure that something was
        // drawn. The view still holds the array picture, the last of the two.
        EXPECT_GT(view.countNear(GlTestView::rgb(1, 1, 0), 0), 100);
        EXPECT_TRUE(pictures[0] == pictures[1]);
    }
}

// An array draw reads from every enabled client array for each vertex. A normal array shorter than
// the shape would be read past its end, so the renderer cannot count on the state it finds.
TEST_F(PointDraw, ArrayDrawUsesOnlyTheVertexArrayLeftEnabled) {
    // A normal array left enabled by another model's faces, far shorter than
    // this shape, is switched off before the array draw.
    SquareFaces square;
    vz_Model model(&square.faces);
    model.setMaterialSource(VZ_MATSRC_MODEL);
    model.assignPointColor(1.0f, 0.0f, 0.0f);
    vz_PointDraw points;
    points.setVertexArrayMode(true);
    ArraySwitches found;
    ASSERT_TRUE(drawOverStrayNormalArray(view, [&] { points.drawPoints(&model, false); }, found));
    EXPECT_TRUE(found.vertexArray);
    EXPECT_FALSE(found.normalArray);
    // Shows that the points were really drawn, as the switches alone would look right even if the
    // draw had been skipped.
    EXPECT_TRUE(pixelIs(view, kCorners[2], GlTestView::rgb(1, 0, 0)));
}

// The second name in each record is 3 * id + 2, so ids 0 ... 3 give 2, 5, 8 and 11. In the point
// set, 1 is removed and 3 hidden, leaving ids 0, 2 and 4 with names 2, 8 and 14: names follow the
// ids, not the position among the drawn points.
TEST_F(PointDraw, PickPassNamesVerticesAndDrawablePointIdsEvenWithoutColourSource) {
    SquareFaces square;
    CornerPoints corners;
    corners.points.pushPoint({32.5, 32.5, 0.0});  // id 4
    corners.points.removePoint(1);
    corners.points.setPointDrawn(3, false);
    struct {
        vz_Shape* shape;
        NameRecords names;
    } cases[] = {
        {&square.faces, {{7, 2}, {7, 5}, {7, 8}, {7, 11}}},
        {&corners.points, {{7, 2}, {7, 8}, {7, 14}}},
    };
    for (const auto& c : cases) {
        vz_Model model(c.shape);
        // This source draws nothing in a colour pass, but picking must still find the points.
        model.setMaterialSource(VZ_MATSRC_NONE);
        vz_PointDraw points;
        points.setVertexArrayMode(true);
        GLboolean vertexArray = GL_TRUE;
        const auto records = selectNames(view, beginLitPixelFrame, [&] {
            // Switched on beforehand to show that the pick pass leaves it off. One array draw
            // could not change the selection name between points, so separate names need separate
            // draws even though array mode is requested.
            glEnableClientState(GL_VERTEX_ARRAY);
            points.drawPoints(&model, true);
            vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        });
        EXPECT_EQ(records, c.names);
        EXPECT_FALSE(vertexArray);
    }
}

// A light, a face set without data and a point set without points must pass through both routes
// and a pick pass without output. The model has a valid colour source, so an empty picture can
// only come from the lack of points.
TEST_F(PointDraw, ShapesWithoutPointsDrawNothing) {
    vz_Light light(VZ_LIGHTKIND_POINT);
    vz_IndexFaceSet neverBuilt;
    vz_Point empty;
    for (vz_Shape* shape : std::initializer_list<vz_Shape*>{&light, &neverBuilt, &empty}) {
        vz_Model model(shape);
        model.setMaterialSource(VZ_MATSRC_MODEL);
        model.assignPointColor(1.0f, 1.0f, 1.0f);
        for (bool arrayMode : {false, true}) {
            ASSERT_TRUE(drawOnce(model, arrayMode));
            EXPECT_EQ(countNotBackground(view), 0);
        }
        EXPECT_EQ(selectNames(view, beginLitPixelFrame, [&] { vz_PointDraw().drawPoints(&model, true); }).size(),
                  0u);
    }
}

}  // namespace
}  // namespace render_test
