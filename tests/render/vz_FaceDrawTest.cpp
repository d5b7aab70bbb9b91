// SPDX-License-Identifier: MIT
// Faces drawn for real through the graphics engine under Xvfb (Mesa
// llvmpipe), read back from the back buffer; the pick pass is checked in GL
// selection mode. The camera is the display link's default one (origin,
// looking along -z) under the default 40-degree perspective, in a 64 x 64 view.
#include <FL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_FaceDraw.h>
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_Sphere.h>
#include "support/GlTestView.h"

namespace render_test {
namespace {

constexpr int kSize = 64;
constexpr int kCentre = kSize / 2;

// Unlit it shows its ambient colour, lit (light straight on, global ambient
// 0.2) its diffuse colour plus a fifth of the ambient one: for a primary
// colour both clamp to the same pixel.
vz_Material primary(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(r, g, b);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

// Quadrilaterals in the plane z, each given by its lower-left and
// upper-right corner; wound counter-clockwise as seen from the camera unless
// `away` lists it, then clockwise (its front faces away from the camera).
void buildQuads(vz_IndexFaceSet& set, double z, const std::vector<std::pair<double, double>>& xRanges,
                double y0, double y1, const std::vector<bool>& away = {}) {
    std::vector<vz_Vector> points;
    std::vector<std::vector<int>> faces;
    for (std::size_t i = 0; i < xRanges.size(); ++i) {
        const int base = static_cast<int>(points.size()) + 1;  // faces count vertices from 1
        points.emplace_back(xRanges[i].first, y0, z);
        points.emplace_back(xRanges[i].second, y0, z);
        points.emplace_back(xRanges[i].second, y1, z);
        points.emplace_back(xRanges[i].first, y1, z);
        if (i < away.size() && away[i]) {
            faces.push_back({base, base + 3, base + 2, base + 1});
        } else {
            faces.push_back({base, base + 1, base + 2, base + 3});
        }
    }
    ASSERT_TRUE(set.buildFromLists(&points, &faces, nullptr, false));
}

// Four quads in a row across the view, 4 units wide, at z = -30; their
// centres land on these pixel columns.
const std::vector<std::pair<double, double>> kRow = {{-8, -4}, {-4, 0}, {0, 4}, {4, 8}};
constexpr int kRowPixels[] = {14, 26, 37, 49};

// A roof with its ridge along y toward the camera: two quads sloping back at
// 45 degrees to the left and right. Under a light along -z each face gets
// cos 45° of it; smooth shading gives the ridge the averaged normal (full
// light) and the outer edges their face's normal.
void buildRoof(vz_IndexFaceSet& set) {
    const std::vector<vz_Vector> points = {
        {-10, -8, -50}, {0, -8, -40}, {0, 8, -40}, {-10, 8, -50}, {10, -8, -50}, {10, 8, -50},
    };
    const std::vector<std::vector<int>> faces = {{1, 2, 3, 4}, {2, 5, 6, 3}};
    ASSERT_TRUE(set.buildFromLists(&points, &faces, nullptr, false));
}
constexpr int kRidgePixel = kCentre + 1;
constexpr int kEavesPixel = kCentre + 16;

class FaceDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        engine.prepare(kSize, kSize);
    }

    // Draws `model` alone in a fresh scene, lit by one light along -z or unlit.
    void draw(vz_Model& model, bool lit) {
        vz_Scene scene;
        Light light(VZ_LIGHTKIND_PARALLEL, 1.0f);  // along -z, onto faces that face the camera
        scene.addModel(&model);
        if (lit) scene.addModel(&light.model);
        engine.attachScene(&scene);
        ASSERT_TRUE(view.renderEngine(engine));
        EXPECT_EQ(view.glError(), 0u);
        engine.attachScene(nullptr);
    }

    GlTestView view{kSize, kSize};
    vz_GraphicsEngine engine;
};

}  // namespace

TEST_F(FaceDrawTest, DrawFlagsChooseWhichSideOfAFaceIsDrawn) {
    struct Case {
        bool away;  // the face's front side faces away from the camera
        vz_DrawMode flags;
        bool drawn;
    } cases[] = {
        {false, VZ_DRAW_FACES, true},       {true, VZ_DRAW_FACES, false},
        {false, VZ_DRAW_BACK_FACES, false}, {true, VZ_DRAW_BACK_FACES, true},
        {false, VZ_DRAW_BOTH_FACES, true},  {true, VZ_DRAW_BOTH_FACES, true},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet quad;
        buildQuads(quad, -20, {{-5, 5}}, -5, 5, {c.away});
        vz_Model model(&quad);
        model.assignMaterial(primary(1, 1, 0));
        model.setDrawFlags(c.flags);
        draw(model, false);
        EXPECT_TRUE(view.isNear(kCentre, kCentre, c.drawn ? GlTestView::rgb(1, 1, 0) : kBackground))
            << "away " << c.away << ", flags " << c.flags;
    }
}

TEST_F(FaceDrawTest, MaterialSourceAndShapeMaterialModeChooseTheColour) {
    const Rgba red = GlTestView::rgb(1, 0, 0);
    const Rgba green = GlTestView::rgb(0, 1, 0);
    // MatFallback: ambient 0.3 grey, no diffuse.
    const Rgba fallback = GlTestView::rgb(0.3f, 0.3f, 0.3f);
    struct Case {
        const char* what;
        vz_MaterialSource source;
        vz_ShapeMaterialMode shapeMode;
        bool palette;  // palette {green, blue}, colour ID 1, face ID 1; else empty
        bool smooth;
        Rgba expected;
    } cases[] = {
        {"model source ignores the palette", VZ_MATSRC_MODEL, VZ_SHAPEMAT_PALETTE, true, false, red},
        {"model source, smooth", VZ_MATSRC_MODEL, VZ_SHAPEMAT_ID, true, true, red},
        {"shape ID takes entry 0, not the colour ID", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, true, false, green},
        {"shape ID, smooth", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, true, true, green},
        {"shape ID with an empty palette", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, false, false, fallback},
        {"shape source without shape materials", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_NONE, true, false, kBackground},
        {"no source", VZ_MATSRC_NONE, VZ_SHAPEMAT_ID, true, true, kBackground},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet quad;
        buildQuads(quad, -20, {{-5, 5}}, -5, 5);
        if (c.palette) {
            quad.pushPalette(primary(0, 1, 0));
            quad.pushPalette(primary(0, 0, 1));
            quad.setColorID(1);
            ASSERT_TRUE(quad.setFaceMaterialID(0, 1));
        }
        quad.setMaterialMode(c.shapeMode);
        vz_Model model(&quad);
        model.assignMaterial(primary(1, 0, 0));
        model.setMaterialSource(c.source);
        model.setSmoothShading(c.smooth);
        model.setDrawFlags(VZ_DRAW_FACES);
        for (bool lit : {false, true}) {
            if (lit && c.expected == fallback) continue;  // the fallback has no diffuse part
            draw(model, lit);
            EXPECT_TRUE(view.isNear(kCentre, kCentre, c.expected)) << c.what << (lit ? ", lit" : ", unlit");
        }
    }
}

TEST_F(FaceDrawTest, SmoothShadingBlendsVertexNormalsAndPerFaceMaterialsStayFlat) {
    // Lit roof: flat faces are uniform at cos 45° of the light; smooth ones
    // brighten toward the ridge.
    struct Case {
        const char* what;
        vz_MaterialSource source;
        vz_ShapeMaterialMode shapeMode;
        bool smooth;
        bool gradient;
    } cases[] = {
        {"flat", VZ_MATSRC_MODEL, VZ_SHAPEMAT_NONE, false, false},
        {"smooth", VZ_MATSRC_MODEL, VZ_SHAPEMAT_NONE, true, true},
        {"smooth with the shape's material", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_ID, true, true},
        {"per-face materials ignore smooth", VZ_MATSRC_SHAPE, VZ_SHAPEMAT_PALETTE, true, false},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet roof;
        buildRoof(roof);
        roof.pushPalette(litMaterial(1, 1, 1));
        ASSERT_TRUE(roof.setFaceMaterialID(0, 0));
        ASSERT_TRUE(roof.setFaceMaterialID(1, 0));
        roof.setMaterialMode(c.shapeMode);
        vz_Model model(&roof);
        model.assignMaterial(litMaterial(1, 1, 1));
        model.setMaterialSource(c.source);
        model.setSmoothShading(c.smooth);
        model.setDrawFlags(VZ_DRAW_FACES);
        draw(model, true);
        const Rgba ridge = view.pixel(kRidgePixel, kCentre);
        const Rgba eaves = view.pixel(kEavesPixel, kCentre);
        const Rgba flatLevel = GlTestView::rgb(0.7071f, 0.7071f, 0.7071f);
        EXPECT_TRUE(view.isNear(kEavesPixel, kCentre, flatLevel, 12)) << c.what;
        if (c.gradient) {
            EXPECT_GT(ridge.g - eaves.g, 40) << c.what << ": ridge " << ridge << ", eaves " << eaves;
        } else {
            EXPECT_TRUE(view.isNear(kRidgePixel, kCentre, flatLevel)) << c.what;
        }
    }
}

TEST_F(FaceDrawTest, SmoothFacesStaySmoothAfterAFlatModelInTheSameFrame) {
    // llvmpipe once kept shading flat for the first smooth draw after a flat
    // one under the engine's GL state; the roof must still show its gradient.
    vz_IndexFaceSet corner;
    buildQuads(corner, -40, {{-14, -12}}, 12, 14);  // top-left, away from the roof
    vz_Model flat(&corner);
    flat.assignMaterial(litMaterial(1, 0, 0));
    flat.setDrawFlags(VZ_DRAW_FACES);
    vz_IndexFaceSet roof;
    buildRoof(roof);
    vz_Model smooth(&roof);
    smooth.assignMaterial(litMaterial(1, 1, 1));
    smooth.setSmoothShading(true);
    smooth.setDrawFlags(VZ_DRAW_FACES);
    for (bool arrays : {true, false}) {
        engine.setVertexArrayMode(arrays);
        vz_Scene scene;
        Light light(VZ_LIGHTKIND_PARALLEL, 1.0f);  // along -z, onto faces that face the camera
        scene.addModel(&flat);
        scene.addModel(&smooth);
        scene.addModel(&light.model);
        engine.attachScene(&scene);
        ASSERT_TRUE(view.renderEngine(engine, 2));
        engine.attachScene(nullptr);
        EXPECT_GT(view.countNear(GlTestView::rgb(1, 0, 0)), 10) << "arrays " << arrays;  // ~5 x 5 px
        const Rgba ridge = view.pixel(kRidgePixel, kCentre);
        const Rgba eaves = view.pixel(kEavesPixel, kCentre);
        EXPECT_GT(ridge.g - eaves.g, 40) << "arrays " << arrays << ": ridge " << ridge << ", eaves " << eaves;
    }
}

TEST_F(FaceDrawTest, SmoothFacesLookTheSameFromVertexArraysAndImmediateMode) {
    vz_Sphere sphere(12, 10.0);
    vz_Model model(&sphere);
    model.glPlace(0, 0, -40);
    model.assignMaterial(litMaterial(0.9f, 0.6f, 0.3f));
    model.setSmoothShading(true);
    model.setDrawFlags(VZ_DRAW_FACES);

    std::vector<std::vector<std::uint8_t>> pictures;
    for (bool arrays : {true, false}) {
        engine.setVertexArrayMode(arrays);
        draw(model, true);
        pictures.push_back(view.pictureRgba());
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    int differing = 0;
    for (std::size_t i = 0; i < pictures[0].size(); ++i)
        if (std::abs(pictures[0][i] - pictures[1][i]) > 1) ++differing;
    EXPECT_EQ(differing, 0);
    // The sphere (radius ~22 px) is drawn, and within the view.
    EXPECT_GT(view.countNear(kBackground, 0), 0);
    EXPECT_LT(view.countNear(kBackground, 0), kSize * kSize - 1000);
}

TEST_F(FaceDrawTest, PerFacePaletteMaterialsFallBackToTheModelsMaterialOutsideThePalette) {
    const Rgba red = GlTestView::rgb(1, 0, 0);
    const Rgba green = GlTestView::rgb(0, 1, 0);
    const Rgba blue = GlTestView::rgb(0, 0, 1);
    struct Case {
        bool lit;
        bool ids;  // per-face IDs {0, 1, 7, -1}; without them every face takes the model's
        Rgba expected[4];
    } cases[] = {
        // Without IDs first: nothing drawn before may have left blue behind.
        {false, false, {blue, blue, blue, blue}},
        {true, false, {blue, blue, blue, blue}},
        {false, true, {red, green, blue, blue}},
        {true, true, {red, green, blue, blue}},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet row;
        buildQuads(row, -30, kRow, -2, 2);
        row.pushPalette(primary(1, 0, 0));
        row.pushPalette(primary(0, 1, 0));
        row.setMaterialMode(VZ_SHAPEMAT_PALETTE);
        if (c.ids) {
            const int ids[] = {0, 1, 7, -1};
            for (int f = 0; f < 4; ++f) row.setFaceMaterialID(f, ids[f]);
        }
        vz_Model model(&row);
        model.assignMaterial(primary(0, 0, 1));
        model.setMaterialSource(VZ_MATSRC_SHAPE);
        model.setDrawFlags(VZ_DRAW_FACES);
        draw(model, c.lit);
        for (int f = 0; f < 4; ++f)
            EXPECT_TRUE(view.isNear(kRowPixels[f], kCentre, c.expected[f]))
                << "face " << f << (c.lit ? ", lit" : ", unlit") << (c.ids ? ", ids" : ", no ids");
    }
}

TEST_F(FaceDrawTest, PickPassNamesEveryFrontFaceEvenWithoutAMaterialSource) {
    vz_IndexFaceSet row;
    buildQuads(row, -30, kRow, -2, 2, {false, false, true, false});  // face 2 turned away
    vz_Model model(&row);
    model.setMaterialSource(VZ_MATSRC_NONE);

    vz_FaceDraw faces;
    std::vector<GLuint> buffer(64);
    GLint hits = -1;
    ASSERT_TRUE(view.runInContext([&] {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40.0, 1.0, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(5);  // stands for the model's name
        faces.drawFaces(&model, false, VZ_DRAW_FACES, true);
        hits = glRenderMode(GL_RENDER);
    }));
    EXPECT_EQ(view.glError(), 0u);
    ASSERT_EQ(hits, 3);
    std::vector<GLuint> names;
    for (int h = 0, at = 0; h < hits; ++h, at += 5) {
        ASSERT_EQ(buffer[at], 2u) << "hit " << h;  // the model's name and the face's
        EXPECT_EQ(buffer[at + 3], 5u);
        names.push_back(buffer[at + 4]);
    }
    EXPECT_EQ(names, (std::vector<GLuint>{0, 3, 9}));
}

TEST_F(FaceDrawTest, ShapesThatAreNotDrawableFaceSetsDrawNothing) {
    // A bare shape claiming the block kind, and a face set never built.
    vz_Shape impostor(VZ_BLOCK);
    vz_IndexFaceSet empty;
    for (vz_Shape* shape : {static_cast<vz_Shape*>(&impostor), static_cast<vz_Shape*>(&empty)}) {
        vz_Model model(shape);
        model.assignMaterial(primary(1, 1, 1));
        model.setDrawFlags(VZ_DRAW_BOTH_FACES);
        for (bool smooth : {false, true}) {
            model.setSmoothShading(smooth);
            draw(model, false);
            EXPECT_EQ(view.countNear(kBackground, 0), kSize * kSize);
        }
    }
}

}  // namespace render_test
