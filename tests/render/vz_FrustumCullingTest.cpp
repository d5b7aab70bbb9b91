// SPDX-License-Identifier: MIT
// View-frustum culling in the engine's draw pass, under Xvfb: the same
// picture with culling on and off for every projection kind and a stereo
// eye, the frame statistics saying what was drawn and left out, and the
// models culling must never leave out.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_Constants.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Point.h>
#include <vz/shape/vz_Texture.h>
#include "support/GlTestView.h"

namespace render_test {
namespace {

constexpr int kSize = 64;
constexpr int kBoxTriangles = 12;  // six quads

vz_Material unlit(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0f, 0.0f, 0.0f);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

struct Box {
    vz_Block block{4, 4, 4};
    vz_Model model{&block};
    Box(double x, double y, double z, const vz_Material& m) {
        model.glPlace(x, y, z);
        model.assignMaterial(m);
        model.setDrawFlags(VZ_DRAW_FACES);
    }
};

// A model whose hooks count their calls.
class HookModel : public vz_Model {
public:
    using vz_Model::vz_Model;
    void beforeDraw() override { ++calls; }
    int calls = 0;
};

class FrustumCullingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        engine.prepare(kSize, kSize);
    }
    // One ordinary frame with culling on or off; its picture.
    Picture frame(bool culling) {
        engine.setFrustumCulling(culling);
        EXPECT_TRUE(view.renderEngine(engine, 1));
        return capture(view);
    }
    GlTestView view{kSize, kSize};
    vz_GraphicsEngine engine;
};

}  // namespace

TEST_F(FrustumCullingTest, EveryProjectionKindDrawsTheSamePictureWithoutTheModelsOutsideIt) {
    vz_Perspective perspective;  // 40 degrees: at 30 ahead the view is 10.9 wide each side
    vz_Frustum frustum(-1, 1, -1, 1, 1, 100);
    vz_Ortho ortho(-20, 20, -20, 20, 0, 1000);
    struct Case {
        const char* name;
        const vz_ProjectBase* projection;
        double edge;  // half the view's width 30 units ahead
    } cases[] = {
        {"perspective", &perspective, 10.92},
        {"frustum", &frustum, 30.0},
        {"ortho", &ortho, 20.0},
    };
    for (const Case& c : cases) {
        vz_Scene scene;
        scene.setProjection(c.projection);
        Box inView(0, 0, -30, unlit(1, 0, 0));
        Box straddling(c.edge + 1.0, 0, -30, unlit(0, 1, 0));  // its left part is in view
        Box behind(0, 0, 30, unlit(0, 0, 1));
        Box aside(500, 0, -30, unlit(1, 1, 0));
        Box beyond(0, 0, -20000, unlit(1, 0, 1));
        const std::vector<vz_Vector> far = {vz_Vector(0, 0, 40)};
        vz_Point points(&far);  // no bounds: always drawn
        vz_Model pointModel(&points);
        pointModel.setDrawFlags(VZ_DRAW_POINTS);
        for (vz_Model* m : {&inView.model, &behind.model, &straddling.model, &aside.model,
                            &beyond.model, &pointModel})
            scene.addModel(m);
        engine.attachScene(&scene);

        const Picture all = frame(false);
        EXPECT_EQ(engine.getFrameStatistics().drawnModels, 6) << c.name;
        EXPECT_EQ(engine.getFrameStatistics().culledModels, 0) << c.name;
        const Picture culled = frame(true);
        EXPECT_TRUE(all == culled) << c.name;
        const vz_FrameStatistics& s = engine.getFrameStatistics();
        EXPECT_EQ(s.drawnModels, 3) << c.name;
        EXPECT_EQ(s.culledModels, 3) << c.name;
        EXPECT_EQ(s.triangles, 2 * kBoxTriangles) << c.name;
        EXPECT_GT(countNotBackground(view), 0) << c.name;
        engine.attachScene(nullptr);
    }
}

TEST_F(FrustumCullingTest, EachStereoEyeCullsAgainstItsOwnViewAndTheFrameCountsBoth) {
    vz_Scene scene;
    vz_Model turned;  // the left eye looks along +z
    turned.glSetAngle(kPi, 0, 0);
    scene.setStereoCamera(0, &turned);
    Box ahead(0, 0, -30, unlit(1, 0, 0));
    Box behind(0, 0, 30, unlit(0, 0, 1));
    scene.addModel(&ahead.model);
    scene.addModel(&behind.model);
    engine.attachScene(&scene);
    Picture pictures[2];
    for (bool culling : {false, true}) {
        engine.setFrustumCulling(culling);
        ASSERT_TRUE(view.drawFrames(1, [&](int, bool newContext) {
            if (newContext) engine.setupGLState();
            engine.renderEye(0);
        }));
        pictures[culling ? 1 : 0] = capture(view);
        EXPECT_EQ(engine.getFrameStatistics().drawnModels, culling ? 1 : 2);
        ASSERT_TRUE(view.drawFrames(1, [&](int, bool) { engine.renderEye(1); }));
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
    // Both eyes of the culled frame: each drew one box and left one out.
    EXPECT_EQ(engine.getFrameStatistics().drawnModels, 2);
    EXPECT_EQ(engine.getFrameStatistics().culledModels, 2);
    engine.attachScene(nullptr);
}

TEST_F(FrustumCullingTest, AFrameWithADerivedModelOrATextureShapeCullsNothing) {
    // Both draw with the GL state the models before them leave, so no model
    // of such a frame is left out; the derived model's hooks run.
    for (bool texture : {false, true}) {
        vz_Scene scene;
        vz_Block block(4, 4, 4);
        HookModel hooked(&block);
        hooked.glPlace(0, 0, 30);  // behind the camera
        vz_Image image(64, 64);
        vz_RectTexture rect(4, 4);
        rect.setImage(&image);
        vz_Model textured(&rect);
        textured.glPlace(0, 0, -30);
        Box behind(0, 0, 40, unlit(0, 0, 1));
        scene.addModel(texture ? &textured : &hooked);
        scene.addModel(&behind.model);
        engine.attachScene(&scene);
        frame(true);
        EXPECT_EQ(hooked.calls, texture ? 0 : 1);
        EXPECT_EQ(engine.getFrameStatistics().culledModels, 0) << "texture " << texture;
        EXPECT_EQ(engine.getFrameStatistics().drawnModels, 2) << "texture " << texture;
        engine.attachScene(nullptr);
    }
}

TEST_F(FrustumCullingTest, ATurnedModelWhoseSphereLiesJustOutsideIsLeftOut) {
    // The box's sphere (radius 2 sqrt 3 = 3.46) ends 1.5 units beyond the
    // ortho view's edge at 20, turned or not: a turn does not stretch it.
    vz_Ortho ortho(-20, 20, -20, 20, 0, 1000);
    struct Case {
        double head, pitch, bank;
    } cases[] = {{0, 0, 0}, {0.3, 0.2, 0}, {0.7, -0.4, 1.1}, {kPi / 4, kPi / 4, kPi / 4}};
    for (const Case& c : cases) {
        vz_Scene scene;
        scene.setProjection(&ortho);
        Box inView(0, 0, -30, unlit(1, 0, 0));
        Box outside(20.0 + 2.0 * std::sqrt(3.0) + 1.5, 0, -30, unlit(0, 1, 0));
        outside.model.glSetAngle(c.head, c.pitch, c.bank);
        scene.addModel(&inView.model);
        scene.addModel(&outside.model);
        engine.attachScene(&scene);
        const Picture all = frame(false);
        const Picture culled = frame(true);
        EXPECT_TRUE(all == culled) << c.head;
        EXPECT_EQ(engine.getFrameStatistics().culledModels, 1) << c.head;
        EXPECT_EQ(engine.getFrameStatistics().drawnModels, 1) << c.head;
        engine.attachScene(nullptr);
    }
}

TEST_F(FrustumCullingTest, WhetherAFrameMayCullFollowsTheListsAndShapesFromFrameToFrame) {
    vz_Scene scene;
    Box behind(0, 0, 40, unlit(0, 0, 1));
    vz_Block block(4, 4, 4);
    HookModel hooked(&block);
    hooked.glPlace(0, 0, 30);
    vz_Image image(64, 64);
    vz_RectTexture rect(4, 4);
    rect.setImage(&image);
    vz_Model changing(&block);
    changing.glPlace(0, 0, 50);
    scene.addModel(&behind.model);
    scene.addModel(&changing);
    engine.attachScene(&scene);
    struct Step {
        const char* name;
        void (*change)(vz_Scene&, HookModel&, vz_Model&, vz_Shape&, vz_Shape&);
        int culled;
    } steps[] = {
        {"plain models", [](vz_Scene&, HookModel&, vz_Model&, vz_Shape&, vz_Shape&) {}, 2},
        {"a derived model added",
         [](vz_Scene& s, HookModel& h, vz_Model&, vz_Shape&, vz_Shape&) { s.addModel(&h); }, 0},
        {"the derived model removed",
         [](vz_Scene& s, HookModel& h, vz_Model&, vz_Shape&, vz_Shape&) { s.removeModel(&h); }, 2},
        {"a listed model shows a texture",
         [](vz_Scene&, HookModel&, vz_Model& m, vz_Shape&, vz_Shape& t) { m.attachShape(&t); }, 0},
        {"the model shows its block again",
         [](vz_Scene&, HookModel&, vz_Model& m, vz_Shape& b, vz_Shape&) { m.attachShape(&b); }, 2},
        {"the derived model as an overlay",
         [](vz_Scene& s, HookModel& h, vz_Model&, vz_Shape&, vz_Shape&) { s.addOverlayModel(&h); }, 0},
    };
    for (const Step& step : steps) {
        step.change(scene, hooked, changing, block, rect);
        frame(true);
        EXPECT_EQ(engine.getFrameStatistics().culledModels, step.culled) << step.name;
    }
    engine.attachScene(nullptr);
}

}  // namespace render_test
