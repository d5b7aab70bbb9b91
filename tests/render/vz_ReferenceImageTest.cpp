// SPDX-License-Identifier: MIT
// Whole pictures of a handful of scenes drawn by the graphics engine under
// Xvfb, compared with stored reference images (tests/render/reference): the
// orientation of models by head, pitch and bank and through a parent chain,
// a turned camera under a turned parent,
// each projection, the fog modes, a texture, edges drawn over faces and
// points. Checks of a few pixels let a wrong sign or a mirrored placement
// through; a whole picture does not.
//
// VZ_UPDATE_REFERENCES=1 rewrites the references from what is drawn now.
//
// Built with VZ_TEST_OFFSCREEN the same scenes are drawn into an off-screen
// context with no display and compared with the same references.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Fog.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Point.h>
#include <vz/shape/vz_Texture.h>
#include "support/ReferenceImage.h"
#ifdef VZ_TEST_OFFSCREEN
#include "support/OffscreenTestView.h"
using TestView = OffscreenTestView;
#else
#include "support/GlTestView.h"
using TestView = GlTestView;
#endif

namespace render_test {
namespace {

constexpr int kSize = 96;

// Edges over faces depend on the polygon offset that keeps the faces behind
// their edges; a change of it may move a few edge pixels, not the picture.
constexpr double kEdgeShare = 0.03;

struct Box {
    vz_Block block;
    vz_Model model;
    Box(double sx, double sy, double sz, double x, double y, double z, const vz_Material& m)
        : block(sx, sy, sz), model(&block) {
        model.glPlace(x, y, z);
        model.assignMaterial(m);
        model.setDrawFlags(VZ_DRAW_FACES);
    }
};

// A scene with a dark background and one parallel light from the upper left
// front, so every face of a box shows its own shade.
class ReferenceScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestView::displayAvailable()) << TestView::kNoDisplayMessage;
        savedGeneration = vz_GraphicsEngine::contextGeneration;
        vz_GraphicsEngine::contextGeneration = 0;
        engine.prepare(kSize, kSize);
        scene.setBackgroundColor(0.1f, 0.1f, 0.15f);
        light.model.glSetAngle(0.6, -0.5, 0.0);
        scene.addModel(&light.model);
        engine.attachScene(&scene);
    }
    void TearDown() override {
        view.runInContext([this] { engine.discardTextures(); });
        vz_GraphicsEngine::contextGeneration = savedGeneration;
    }

    ReferenceImage::Picture draw() {
        EXPECT_TRUE(view.renderEngine(engine, 2));
        EXPECT_EQ(view.glError(), 0u);
        return ReferenceImage::fromView(view);
    }

    std::uint32_t savedGeneration = 0;
    TestView view{kSize, kSize};
    vz_GraphicsEngine engine;
    vz_Scene scene;
    Light light{VZ_LIGHTKIND_PARALLEL, 1.0f};
};

// Elongated boxes turned by head alone, pitch alone, bank alone and all
// three; `bankSign` -1 draws the same scene with the bank angles negated.
struct HeadPitchBank {
    Box head{16, 5, 3, -14, 12, -70, litMaterial(0.9f, 0.3f, 0.2f)};
    Box pitch{5, 16, 3, 14, 12, -70, litMaterial(0.2f, 0.9f, 0.3f)};
    Box bank{16, 5, 3, -14, -12, -70, litMaterial(0.3f, 0.4f, 0.9f)};
    Box all{16, 5, 3, 14, -12, -70, litMaterial(0.9f, 0.9f, 0.2f)};
    explicit HeadPitchBank(vz_Scene& scene, double bankSign = 1.0) {
        head.model.glSetAngle(0.7, 0.0, 0.0);
        pitch.model.glSetAngle(0.0, 0.7, 0.0);
        bank.model.glSetAngle(0.0, 0.0, 0.5 * bankSign);
        all.model.glSetAngle(0.5, 0.4, 0.6 * bankSign);
        for (Box* b : {&head, &pitch, &bank, &all}) scene.addModel(&b->model);
    }
};

// Boxes at three depths, for the projections and the fog.
struct DepthRow {
    Box nearBox{10, 10, 10, -12, 6, -40, litMaterial(0.9f, 0.4f, 0.2f)};
    Box middle{10, 10, 10, 0, 0, -80, litMaterial(0.3f, 0.9f, 0.4f)};
    Box farBox{10, 10, 10, 12, -6, -120, litMaterial(0.4f, 0.5f, 0.9f)};
    explicit DepthRow(vz_Scene& scene) {
        for (Box* b : {&nearBox, &middle, &farBox}) {
            b->model.glSetAngle(0.4, 0.3, 0.2);
            scene.addModel(&b->model);
        }
    }
};

}  // namespace

TEST_F(ReferenceScene, HeadPitchAndBankTurnModelsTheirOwnWay) {
    HeadPitchBank boxes(scene);
    EXPECT_TRUE(ReferenceImage::matches(draw(), "head-pitch-bank"));
}

// The references must see orientation: the same scene with the sign of
// the bank angles flipped does not pass.
TEST_F(ReferenceScene, AFlippedBankSignDoesNotMatchTheReference) {
    const char* updating = std::getenv("VZ_UPDATE_REFERENCES");
    if (updating && *updating && std::string(updating) != "0") GTEST_SKIP() << "references being written";
    HeadPitchBank boxes(scene, -1.0);
    const ReferenceImage::Picture flipped = draw();
    ReferenceImage::Picture reference;
    ASSERT_TRUE(ReferenceImage::readPng(ReferenceImage::referenceDirectory() + "/head-pitch-bank.png",
                                        reference));
    const long differing = ReferenceImage::countDiffering(flipped, reference,
                                                          ReferenceImage::kDefaultTolerance);
    EXPECT_GT(differing, static_cast<long>(ReferenceImage::kDefaultMaxShare * kSize * kSize) * 10);
}

TEST_F(ReferenceScene, ChildrenFollowTheirParentsTurnsAndPlaces) {
    Box parent(12, 4, 4, 0, 0, -70, litMaterial(0.8f, 0.8f, 0.8f));
    Box child(4, 10, 4, 0, 0, 0, litMaterial(0.9f, 0.3f, 0.3f));
    Box grandchild(3, 3, 8, 0, 0, 0, litMaterial(0.3f, 0.3f, 0.9f));
    parent.model.glSetAngle(0.5, 0.3, 0.4);
    ASSERT_TRUE(child.model.setParentModel(&parent.model, false));
    child.model.glPlace(10, 4, 0);
    child.model.glSetAngle(0.0, 0.0, 0.6);
    ASSERT_TRUE(grandchild.model.setParentModel(&child.model, false));
    grandchild.model.glPlace(0, 8, 2);
    grandchild.model.glSetAngle(0.4, 0.0, 0.0);
    for (Box* b : {&parent, &child, &grandchild}) scene.addModel(&b->model);
    EXPECT_TRUE(ReferenceImage::matches(draw(), "parented"));
}

// The camera hangs under a turned parent and has turns of its own: the view
// undoes the camera's bank, pitch, head and place, then its parent's.
TEST_F(ReferenceScene, ACameraTurnedUnderATurnedParentSeesFromItsOwnPlace) {
    HeadPitchBank boxes(scene);
    vz_Model rig;
    vz_Model camera;
    rig.glPlace(4, -3, -70);
    rig.glSetAngle(0.35, 0.0, 0.0);
    ASSERT_TRUE(camera.setParentModel(&rig, false));
    camera.glPlace(0, 12, 100);
    camera.glSetAngle(0.04, -0.12, 0.35);
    scene.setCamera(&camera);
    EXPECT_TRUE(ReferenceImage::matches(draw(), "parented-camera"));
}

TEST_F(ReferenceScene, EachProjectionShowsTheDepthRowItsWay) {
    DepthRow row(scene);
    const vz_Perspective perspective(60.0, 1.0, 300.0);
    const vz_Frustum frustum(-3.0, 5.0, -2.0, 4.0, 5.0, 300.0);
    const vz_Ortho ortho(-30.0, 30.0, -30.0, 30.0, 1.0, 300.0);
    const struct {
        const vz_ProjectBase* projection;
        const char* name;
    } cases[] = {{&perspective, "projection-perspective"},
                 {&frustum, "projection-frustum"},
                 {&ortho, "projection-ortho"}};
    for (const auto& c : cases) {
        scene.setProjection(c.projection);
        EXPECT_TRUE(ReferenceImage::matches(draw(), c.name));
    }
}

TEST_F(ReferenceScene, FogModesFadeTheDepthRowByDistance) {
    DepthRow row(scene);
    scene.setFogColor(0.6f, 0.6f, 0.65f, 1.0f);
    scene.setFogRange(20.0, 160.0);
    scene.setFogDensity(0.012);
    scene.setFogHint(VZ_FOG_NICEST);
    const struct {
        int mode;
        const char* name;
    } cases[] = {{VZ_FOG_LINEAR, "fog-linear"}, {VZ_FOG_EXP, "fog-exp"}, {VZ_FOG_EXP2, "fog-exp2"}};
    for (const auto& c : cases) {
        scene.setFogMode(c.mode);
        EXPECT_TRUE(ReferenceImage::matches(draw(), c.name));
    }
}

TEST_F(ReferenceScene, ATextureLiesOnItsTurnedRectangleUnflipped) {
    vz_Image image(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Quadrants of their own colour and a diagonal, so a flip or a
            // turn of the texture shows.
            const int r = x < 32 ? 230 : 40;
            const int g = y < 32 ? 220 : 60;
            const int b = x == y ? 255 : 30;
            image.setRGB(x, y, r, g, b);
        }
    vz_RectTexture rect(30.0f, 24.0f);
    rect.setImage(&image);
    rect.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model model(&rect);
    model.setDrawFlags(VZ_DRAW_TEXTURE);
    model.glPlace(0, 0, -60);
    model.glSetAngle(0.5, 0.3, 0.2);
    scene.addModel(&model);
    EXPECT_TRUE(ReferenceImage::matches(draw(), "texture"));
}

TEST_F(ReferenceScene, AnOddSizedPictureRepeatsWithoutTheBufferPadding) {
    // A 211 x 211 checkerboard (in a 256 x 256 buffer) repeated 6 x 6 times:
    // 12 x 12 squares, with nothing of the black padding between them.
    vz_Image image(211, 211);
    for (int y = 0; y < 211; ++y)
        for (int x = 0; x < 211; ++x) {
            const bool light = (x < 106) == (y < 106);
            image.setRGB(x, y, light ? 240 : 200, light ? 240 : 40, light ? 230 : 40);
        }
    vz_RectTexture rect(40.0f, 40.0f);
    rect.setImage(&image);
    rect.setTextureMode(VZ_TEXMODE_REPLACE);
    rect.setSamplingMode(VZ_SAMPLING_LINEAR);
    rect.setRepeat(true);
    rect.setRepeatFactors(6.0f, 6.0f);
    vz_Model model(&rect);
    model.setDrawFlags(VZ_DRAW_TEXTURE);
    model.glPlace(0, 0, -50);
    model.glSetAngle(0.0, -0.3, 0.0);
    scene.addModel(&model);
    const ReferenceImage::Picture picture = draw();
    EXPECT_TRUE(ReferenceImage::matches(picture, "texture-repeat-odd-size"));
    long dark = 0;
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        dark += picture.rgb[i] < 20 && picture.rgb[i + 1] < 20 && picture.rgb[i + 2] < 20;
    }
    EXPECT_EQ(0, dark) << "the buffer's black padding shows";
}

TEST_F(ReferenceScene, EdgesShowOverTheFacesTheyBound) {
    Box box(14, 10, 8, 0, 0, -50, litMaterial(0.4f, 0.5f, 0.8f));
    box.model.setDrawFlags(VZ_DRAW_FACES | VZ_DRAW_LINES);
    box.model.assignLineColor(1.0f, 1.0f, 0.2f);
    box.model.setLineWidth(2.0);
    box.model.glSetAngle(0.6, 0.4, 0.3);
    scene.addModel(&box.model);
    EXPECT_TRUE(ReferenceImage::matches(draw(), "edges-over-faces", ReferenceImage::kDefaultTolerance,
                                        kEdgeShare));
}

TEST_F(ReferenceScene, PointsAreDrawnAtTheirPlacesInTheirSize) {
    vz_Point points;
    for (int i = 0; i < 24; ++i) {
        const double t = i / 24.0;
        points.pushPoint(vz_Vector(-20.0 + 40.0 * t, 15.0 * (t - 0.5) * (t - 0.5) * 4.0 - 5.0,
                                   -10.0 * t));
    }
    vz_Model model(&points);
    model.setDrawFlags(VZ_DRAW_POINTS);
    model.assignPointColor(1.0f, 0.6f, 0.1f);
    model.setPointSize(4.0);
    model.glPlace(0, 0, -60);
    model.glSetAngle(0.0, 0.0, 0.3);
    scene.addModel(&model);
    EXPECT_TRUE(ReferenceImage::matches(draw(), "points"));
}

}  // namespace render_test
