// SPDX-License-Identifier: MIT
// The line renderer drawn for real into an off-screen-sized GL window: edge
// colours from every colour source, widths, array and immediate routes,
// edges over filled faces, and the names of a pick pass.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_LineDraw.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Point.h>
#include "support/GlTestView.h"

namespace render_test {
namespace {

// A square face from (16.5, 16.5) to (48.5, 48.5): its edges run along
// pixel row 16 and 48 and pixel column 16 and 48. Edge order: (0,1) bottom,
// (0,3) left, (1,2) right, (2,3) top.
struct SquareShape {
    vz_IndexFaceSet faces;
    SquareShape() {
        const vz_Vector corners[4] = {
            {16.5, 16.5, 0.0}, {48.5, 16.5, 0.0}, {48.5, 48.5, 0.0}, {16.5, 48.5, 0.0}};
        const int indices[4] = {0, 1, 2, 3};
        faces.buildFromArrays(1, 4, indices, 4, corners, 0);
    }
};

class LineDraw : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage; }

    // Draws the model's lines on a black background; true when drawn.
    bool drawOnce(vz_Model& model, bool arrayMode) {
        vz_LineDraw lines;
        lines.setVertexArrayMode(arrayMode);
        return view.runInContext([&] {
            beginLitPixelFrame();
            lines.drawLines(&model, false);
            lightingAfter = glIsEnabled(GL_LIGHTING);
        });
    }

    GlTestView view{kViewSize, kViewSize};
    SquareShape square;
    GLboolean lightingAfter = GL_TRUE;
};

// Which colour the edges take for each pairing of material source and shape
// material mode, with a line colour (red), a model material (ambient green)
// and a shape palette (entry 0 ambient blue) all present unless a case says.
struct ColorCase {
    const char* name;
    vz_MaterialSource source;
    vz_ShapeMaterialMode shapeMode;
    bool modelHasLineColor;
    bool shapeHasPalette;
    enum { kLineColor, kModelAmbient, kPaletteAmbient, kFallbackAmbient, kNothing } expected;
};

const ColorCase kColorCases[] = {
    {"model source takes the line colour", VZ_MATSRC_MODEL, VZ_SHAPEMAT_ID, true, true, ColorCase::kLineColor},
    {"model source without line colour takes the material ambient", VZ_MATSRC_MODEL, VZ_SHAPEMAT_NONE, false,
     true, ColorCase::kModelAmbient},
    {"shape id takes palette entry 0, not the line colour", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, true, true,
     ColorCase::kPaletteAmbient},
    {"shape id with an empty palette takes the fallback", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, true, false,
     ColorCase::kFallbackAmbient},
    {"shape palette takes the line colour", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_PALETTE, true, true,
     ColorCase::kLineColor},
    {"shape palette without line colour takes the material ambient", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_PALETTE, false,
     true, ColorCase::kModelAmbient},
    {"shape source without shape material draws nothing", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_NONE, true, true,
     ColorCase::kNothing},
    {"no source draws nothing", VZ_MATSRC_NONE, VZ_SHAPEMAT_ID, true, true, ColorCase::kNothing},
};

TEST_F(LineDraw, EdgesTakeTheColourOfTheirSourceUnlitInBothRoutes) {
    vz_Material modelMaterial;
    modelMaterial.setAmbient(0.0f, 1.0f, 0.0f);
    vz_Material paletteMaterial;
    paletteMaterial.setAmbient(0.0f, 0.0f, 1.0f);
    for (const ColorCase& c : kColorCases) {
        for (bool arrayMode : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (arrayMode ? ", array" : ", immediate"));
            SquareShape shape;
            if (c.shapeHasPalette) shape.faces.pushPalette(paletteMaterial);
            shape.faces.setMaterialMode(c.shapeMode);
            vz_Model model(&shape.faces);
            model.setMaterialSource(c.source);
            model.assignMaterial(modelMaterial);
            if (c.modelHasLineColor) model.assignLineColor(1.0f, 0.0f, 0.0f);

            ASSERT_TRUE(drawOnce(model, arrayMode));
            EXPECT_FALSE(lightingAfter);
            if (c.expected == ColorCase::kNothing) {
                EXPECT_EQ(countNotBackground(view), 0);
                continue;
            }
            const Rgba expected = c.expected == ColorCase::kLineColor       ? GlTestView::rgb(1, 0, 0)
                                  : c.expected == ColorCase::kModelAmbient  ? ambientOf(modelMaterial)
                                  : c.expected == ColorCase::kPaletteAmbient ? ambientOf(paletteMaterial)
                                                                             : ambientOf(MatFallback);
            // Each edge, and nothing inside the square.
            for (const auto& at : {std::pair{32, 16}, {16, 32}, {48, 32}, {32, 48}}) {
                EXPECT_TRUE(GlTestView::near(view.glPixel(at.first, at.second), expected, kRounding))
                    << view.glPixel(at.first, at.second) << " at " << at.first << ", " << at.second;
            }
            EXPECT_EQ(view.glPixel(32, 32), kBackground);
            EXPECT_EQ(view.countNear(expected, kRounding), countNotBackground(view));
        }
    }
}

TEST_F(LineDraw, ArrayAndImmediateRoutesGiveTheSamePicture) {
    // A sphere's many edges in perspective use every entry of the edge list.
    vz_IndexFaceSet sphere;
    ASSERT_TRUE(sphere.buildSphere(6, 1.0));
    vz_Model model(&sphere);
    model.setMaterialSource(VZ_MATSRC_MODEL);
    model.assignLineColor(1.0f, 1.0f, 0.0f);
    Picture pictures[2];
    for (bool arrayMode : {false, true}) {
        vz_LineDraw lines;
        lines.setVertexArrayMode(arrayMode);
        ASSERT_TRUE(view.runInContext([&] {
            beginLitPerspectiveFrame();
            glTranslatef(0.0f, 0.0f, -3.0f);
            glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
            lines.drawLines(&model, false);
        }));
        pictures[arrayMode ? 1 : 0] = capture(view);
    }
    EXPECT_GT(view.countNear(GlTestView::rgb(1, 1, 0), 0), 200);
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(LineDraw, LineWidthSetsTheThicknessInPixels) {
    for (double width : {1.0, 3.0, 5.0}) {
        SCOPED_TRACE(width);
        vz_Model model(&square.faces);
        model.setMaterialSource(VZ_MATSRC_MODEL);
        model.assignLineColor(1.0f, 1.0f, 1.0f);
        model.setLineWidth(width);
        ASSERT_TRUE(drawOnce(model, true));
        int rows = 0;
        for (int y = 0; y < kViewSize / 2; ++y) rows += view.glPixel(32, y) != kBackground;
        EXPECT_EQ(rows, static_cast<int>(width));
    }
}

TEST_F(LineDraw, EdgesStayVisibleOverFacesPushedBackByPolygonOffset) {
    // The square tilted away from the viewer in perspective, so that depth
    // varies along every edge; the face is filled in grey first, at exactly
    // the edges' depths, the way the face renderer draws it.
    vz_Model model(&square.faces);
    model.setMaterialSource(VZ_MATSRC_MODEL);
    model.assignLineColor(1.0f, 0.0f, 0.0f);
    const Rgba red = GlTestView::rgb(1, 0, 0);
    const auto drawScene = [&](bool faces, bool offset) {
        vz_LineDraw lines;
        lines.setVertexArrayMode(true);
        return view.runInContext([&] {
            beginLitPerspectiveFrame();
            glTranslatef(0.0f, 0.0f, -2.0f);
            glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
            glScalef(1.0f / 16.0f, 1.0f / 16.0f, 1.0f / 16.0f);
            glTranslatef(-32.5f, -32.5f, 0.0f);
            if (faces) {
                if (offset) glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(1.0f, 1.0f);
                glDisable(GL_LIGHTING);
                glColor3f(0.5f, 0.5f, 0.5f);
                glBegin(GL_QUADS);
                for (const vz_FVector& p : square.faces.getPositions()) glVertex3fv(&p.x);
                glEnd();
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
            lines.drawLines(&model, false);
        });
    };
    ASSERT_TRUE(drawScene(false, false));
    const int alone = view.countNear(red, 0);
    ASSERT_TRUE(drawScene(true, true));
    EXPECT_GT(alone, 100);
    EXPECT_EQ(view.countNear(red, 0), alone);
    // Without the offset the face hides part of its own edges: the check
    // above depends on the offset, not on luck.
    ASSERT_TRUE(drawScene(true, false));
    EXPECT_LT(view.countNear(red, 0), alone);
}

TEST_F(LineDraw, ArrayDrawUsesOnlyTheVertexArrayLeftEnabled) {
    // A normal array left enabled by another model's faces, far shorter than
    // this shape, is switched off before the indexed draw.
    vz_Model model(&square.faces);
    model.setMaterialSource(VZ_MATSRC_MODEL);
    model.assignLineColor(1.0f, 0.0f, 0.0f);
    vz_LineDraw lines;
    lines.setVertexArrayMode(true);
    ArraySwitches found;
    ASSERT_TRUE(drawOverStrayNormalArray(view, [&] { lines.drawLines(&model, false); }, found));
    EXPECT_TRUE(found.vertexArray);
    EXPECT_FALSE(found.normalArray);
    EXPECT_EQ(view.glPixel(32, 48), GlTestView::rgb(1, 0, 0));
}

TEST_F(LineDraw, PickPassNamesEveryEdgeEvenWithoutColourSource) {
    vz_Model model(&square.faces);
    model.setMaterialSource(VZ_MATSRC_NONE);
    model.setLineWidth(3.0);
    vz_LineDraw lines;
    lines.setVertexArrayMode(true);
    GLboolean vertexArray = GL_TRUE;
    const auto records = selectNames(view, beginLitPixelFrame, [&] {
        glEnableClientState(GL_VERTEX_ARRAY);
        lines.drawLines(&model, true);
        vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    });
    const NameRecords expected = {{7, 1}, {7, 4}, {7, 7}, {7, 10}};
    EXPECT_EQ(records, expected);
    EXPECT_FALSE(vertexArray);
}

TEST_F(LineDraw, ShapesWithoutEdgeListDrawNothing) {
    const std::vector<vz_Vector> where = {{32.5, 32.5, 0.0}, {40.5, 40.5, 0.0}};
    vz_Point points(&where);
    vz_IndexFaceSet neverBuilt;
    for (vz_Shape* shape : std::initializer_list<vz_Shape*>{&points, &neverBuilt}) {
        vz_Model model(shape);
        model.setMaterialSource(VZ_MATSRC_MODEL);
        model.assignLineColor(1.0f, 1.0f, 1.0f);
        ASSERT_TRUE(drawOnce(model, true));
        EXPECT_EQ(countNotBackground(view), 0);
        EXPECT_EQ(selectNames(view, beginLitPixelFrame, [&] { vz_LineDraw().drawLines(&model, true); }).size(),
                  0u);
    }
}

}  // namespace
}  // namespace render_test
