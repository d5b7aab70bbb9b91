// SPDX-License-Identifier: MIT
// Frames drawn for real by the graphics engine under Xvfb (Mesa llvmpipe)
// and read back from the back buffer.
//
// Unless a test says otherwise the camera is the display link's default one
// (origin, looking along -z, +y up), the projection the default 40-degree
// perspective and the view 64 x 64 pixels, so a 10-unit box 50 units ahead
// covers the centre and leaves the corners to the background.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Fog.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include "support/GlTestView.h"

namespace render_test {
namespace {

constexpr int kSize = 64;
constexpr int kCentre = kSize / 2;
constexpr double kPi = 3.14159265358979323846;

// A material that shows `r, g, b` unlit (its ambient colour) and nothing else.
vz_Material unlitMaterial(float r, float g, float b, float alpha = 1.0f) {
    vz_Material m;
    m.setAlpha(alpha);
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0f, 0.0f, 0.0f);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

// A box model with its own shape.
struct Box {
    vz_Block block;
    vz_Model model;
    Box(double size, double x, double y, double z, const vz_Material& m)
        : block(size, size, size), model(&block) {
        model.glPlace(x, y, z);
        model.assignMaterial(m);
        model.setDrawFlags(VZ_DRAW_FACES);
    }
};

// Each test gets a fresh window, hence a fresh GL context, and an engine
// prepared with the context generation at 1, so viewport and projection are
// re-applied only when something asks for it (above 2 they are re-applied
// every frame, which would hide what several tests look for).
class GraphicsEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        savedGeneration = vz_GraphicsEngine::contextGeneration;
        vz_GraphicsEngine::contextGeneration = 0;
        engine.prepare(kSize, kSize);
    }
    void TearDown() override { vz_GraphicsEngine::contextGeneration = savedGeneration; }

    // Draws frames and checks that they drew without GL errors.
    void render(int frames = 1) {
        ASSERT_TRUE(view.renderEngine(engine, frames));
        EXPECT_EQ(view.glError(), 0u);
    }

    std::uint32_t savedGeneration = 0;
    GlTestView view{kSize, kSize};
    vz_GraphicsEngine engine;
};

const Rgba kBlack = GlTestView::rgb(0.0f, 0.0f, 0.0f);

}  // namespace

TEST(GlTestView, PixelRowsCountFromTheTopAndGlRowsFromTheBottom) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    GlTestView view(40, 30);
    ASSERT_TRUE(view.drawFrames(2, [&](int, bool) {
        glViewport(0, 0, 40, 30);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 10, 5);  // bottom-left corner in GL terms
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }));
    EXPECT_EQ(view.pictureWidth(), 40);
    EXPECT_EQ(view.pictureHeight(), 30);
    EXPECT_TRUE(view.isNear(0, 29, GlTestView::rgb(1, 0, 0)));
    EXPECT_TRUE(view.isNear(0, 0, GlTestView::rgb(0, 0, 1)));
    EXPECT_EQ(view.glPixel(9, 4), GlTestView::rgb(1, 0, 0));
    EXPECT_EQ(view.glPixel(10, 4), GlTestView::rgb(0, 0, 1));
    EXPECT_EQ(view.countNear(GlTestView::rgb(1, 0, 0)), 50);
    EXPECT_EQ(view.glError(), 0u);
}

TEST_F(GraphicsEngineTest, LitBoxShowsItsMaterialAtTheCentreAndTheBackgroundAtTheCorners) {
    vz_Scene scene;
    scene.setBackgroundColor(0.2f, 0.4f, 0.6f);
    Box box(10, 0, 0, -50, litMaterial(0.8f, 0.4f, 0.2f));
    Light light(VZ_LIGHTKIND_PARALLEL, 1.0f);  // shining along -z onto the front face
    scene.addModel(&box.model);
    scene.addModel(&light.model);
    engine.attachScene(&scene);
    render();
    EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(0.8f, 0.4f, 0.2f)));
    for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
        EXPECT_TRUE(view.isNear(x, y, GlTestView::rgb(0.2f, 0.4f, 0.6f)));
}

TEST_F(GraphicsEngineTest, OnlyAScenePaintsItsBackground) {
    vz_Scene scene;
    scene.setBackgroundColor(0.2f, 0.4f, 0.6f);
    vz_DisplayLink plain;
    struct Case {
        vz_DisplayLink* link;
        Rgba background;
    } cases[] = {
        {&scene, GlTestView::rgb(0.2f, 0.4f, 0.6f)},
        {&plain, kBlack},
        {nullptr, kBlack},
    };
    for (const Case& c : cases) {
        engine.attachScene(c.link);
        render();
        EXPECT_TRUE(view.isNear(0, 0, c.background)) << "display link " << c.link;
        EXPECT_TRUE(view.isNear(kCentre, kCentre, c.background)) << "display link " << c.link;
    }
}

TEST_F(GraphicsEngineTest, UnlitFacesShowTheAmbientColourAndPlainDisplayLinksDrawModels) {
    // No light models: faces are unlit whatever their diffuse colour.
    vz_DisplayLink link;
    vz_Material m = unlitMaterial(0.1f, 0.7f, 0.3f);
    m.setDiffuse(1.0f, 1.0f, 1.0f);
    Box box(10, 0, 0, -50, m);
    link.addModel(&box.model);
    engine.attachScene(&link);
    render();
    EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(0.1f, 0.7f, 0.3f)));
    EXPECT_TRUE(view.isNear(0, 0, kBlack));
}

TEST_F(GraphicsEngineTest, ModelsThatMustNotShowLeaveTheBackground) {
    struct Case {
        const char* what;
        double z;
        vz_DrawMode flags;
    } cases[] = {
        {"behind the camera", 50.0, VZ_DRAW_FACES},
        {"draw mode 0", -50.0, VZ_DRAW_NONE},
    };
    for (const Case& c : cases) {
        vz_Scene scene;
        scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
        Box box(10, 0, 0, c.z, unlitMaterial(1, 0, 0));
        box.model.setDrawFlags(c.flags);
        scene.addModel(&box.model);
        engine.attachScene(&scene);
        render();
        EXPECT_EQ(view.countNear(GlTestView::rgb(1, 0, 0)), 0) << c.what;
        EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(0, 0, 1))) << c.what;
        engine.attachScene(nullptr);
    }
}

TEST_F(GraphicsEngineTest, ChildIsDrawnInItsParentsFrame) {
    // The parent carries no shape; its child of size 2 sits at a local offset.
    // Expected: where the child's centre lands on screen.
    struct Case {
        const char* what;
        double px, py, pz, head, scale;  // parent placement
        double cx, cy, cz;               // child's local position
        int sx, sy;                      // child's pixel (y from the top)
    } cases[] = {
        // Parent turned to look along +x: its local -z is world +x.
        {"turned parent", 0, 0, -50, kPi / 2, 1, 0, 0, -8, 46, kCentre},
        {"shifted parent", -8, 8, -50, 0, 1, 16, -16, 0, 46, 46},
        // A scaled parent scales the child's offset (and size) too.
        {"scaled parent", 0, 0, -50, 0, 2, 4, 0, 0, 46, kCentre},
    };
    for (const Case& c : cases) {
        vz_Scene scene;
        vz_Model parent;
        parent.glPlace(c.px, c.py, c.pz);
        parent.glSetAngle(c.head, 0, 0);
        if (c.scale != 1) parent.setScale(c.scale);
        Box child(2, 0, 0, 0, unlitMaterial(1, 1, 0));
        ASSERT_TRUE(child.model.setParentModel(&parent, false)) << c.what;
        child.model.glPlace(c.cx, c.cy, c.cz);
        scene.addModel(&parent);
        scene.addModel(&child.model);
        engine.attachScene(&scene);
        render();
        EXPECT_TRUE(view.isNear(c.sx, c.sy, GlTestView::rgb(1, 1, 0))) << c.what;
        EXPECT_TRUE(view.isNear(kCentre - 10, kCentre, kBlack)) << c.what;
        engine.attachScene(nullptr);
    }
}

TEST_F(GraphicsEngineTest, CameraUnderAParentSeesWhatItsGlobalPlacementFaces) {
    // Camera turned and shifted inside a turned and shifted rig: the view
    // must be the inverse of rig * camera. A box 40 units along the camera's
    // global direction appears at the centre, a second one to the camera's
    // global right appears right of centre.
    vz_Scene scene;
    vz_Model rig;
    rig.glPlace(10, 3, -4);
    rig.glSetAngle(kPi / 2, 0.2, 0.1);
    vz_Model camera;
    ASSERT_TRUE(camera.setParentModel(&rig, false));
    camera.glPlace(2, -1, 5);
    camera.glSetAngle(-0.7, -0.1, 0.3);
    scene.addModel(&rig);
    scene.setCamera(&camera);

    const vz_Vector eye = camera.getGlobalPos();
    const vz_Vector dir = camera.getGlobalDirVec();
    const vz_Vector up = camera.getGlobalUpDirVec();
    const vz_Vector right(dir.y * up.z - dir.z * up.y, dir.z * up.x - dir.x * up.z,
                          dir.x * up.y - dir.y * up.x);
    const vz_Vector ahead(eye.x + 40 * dir.x, eye.y + 40 * dir.y, eye.z + 40 * dir.z);
    Box centre(4, ahead.x, ahead.y, ahead.z, unlitMaterial(0, 1, 0));
    Box aside(2, ahead.x + 8 * right.x, ahead.y + 8 * right.y, ahead.z + 8 * right.z,
              unlitMaterial(1, 0, 1));
    scene.addModel(&centre.model);
    scene.addModel(&aside.model);
    engine.attachScene(&scene);
    render();
    EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(0, 1, 0)));
    // 8 units at 40 ahead under a 40-degree view: 8 / (40 tan 20°) * 32 ≈ 17.6 px.
    EXPECT_TRUE(view.isNear(kCentre + 18, kCentre, GlTestView::rgb(1, 0, 1)));
}

TEST_F(GraphicsEngineTest, OverlaysCoverNearerModelsAndLaterOverlaysCoverEarlierOnes) {
    vz_Scene scene;
    Box near(10, 0, 0, -20, unlitMaterial(1, 0, 0));         // fills most of the view
    Box farOverlay(10, 0, 0, -80, unlitMaterial(0, 1, 0));   // ~ +-5 px
    Box lastOverlay(4, 0, 0, -100, unlitMaterial(0, 0, 1));  // ~ +-2 px
    scene.addModel(&near.model);
    scene.addOverlayModel(&farOverlay.model);
    scene.addOverlayModel(&lastOverlay.model);
    engine.attachScene(&scene);
    render();
    EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(0, 0, 1)));
    EXPECT_TRUE(view.isNear(kCentre + 4, kCentre, GlTestView::rgb(0, 1, 0)));
    EXPECT_TRUE(view.isNear(kCentre + 12, kCentre, GlTestView::rgb(1, 0, 0)));
    // The depth test is back on for the next frame's ordinary models.
    EXPECT_TRUE(view.runInContext([] { EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)); }));
}

TEST_F(GraphicsEngineTest, OnlyTheFirstEightLightModelsLightTheScene) {
    // Each light adds a tenth of white to a white surface facing it.
    struct Case {
        int lights;
        float expected;
    } cases[] = {{1, 0.1f}, {8, 0.8f}, {9, 0.8f}};
    for (const Case& c : cases) {
        vz_Scene scene;
        Box box(10, 0, 0, -50, litMaterial(1, 1, 1));
        scene.addModel(&box.model);
        std::vector<std::unique_ptr<Light>> lights;
        for (int i = 0; i < c.lights; ++i) {
            lights.push_back(std::make_unique<Light>(VZ_LIGHTKIND_PARALLEL, 0.1f));
            scene.addModel(&lights.back()->model);
        }
        engine.attachScene(&scene);
        render();
        EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(c.expected, c.expected, c.expected)))
            << c.lights << " lights";
        engine.attachScene(nullptr);
    }
}

TEST_F(GraphicsEngineTest, LightKindsPlaceTheLightFromTheModel) {
    // The box's front face (z = -45) faces the camera. Whether it is lit shows
    // whether the light's position and direction reached GL in world terms.
    struct Case {
        const char* what;
        vz_LightKind kind;
        double x, y, z;     // light model position
        double dx, dy, dz;  // light model direction
        bool lit;
    } cases[] = {
        {"parallel along -z", VZ_LIGHTKIND_PARALLEL, 0, 0, 100, 0, 0, -1, true},
        {"parallel along +z", VZ_LIGHTKIND_PARALLEL, 0, 0, -100, 0, 0, 1, false},
        {"point in front", VZ_LIGHTKIND_POINT, 0, 0, 0, 0, 0, 1, true},
        {"point behind", VZ_LIGHTKIND_POINT, 0, 0, -100, 0, 0, -1, false},
        {"spot aimed at the box", VZ_LIGHTKIND_SPOT, 0, 0, 0, 0, 0, -1, true},
        {"spot aimed away", VZ_LIGHTKIND_SPOT, 0, 0, 0, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        vz_Scene scene;
        Box box(10, 0, 0, -50, litMaterial(1, 1, 1));
        Light light(c.kind, 1.0f);
        light.light.setSpotConeAngle(0.3);
        light.model.glPlace(c.x, c.y, c.z);
        light.model.glVec(c.dx, c.dy, c.dz);
        scene.addModel(&box.model);
        scene.addModel(&light.model);
        engine.attachScene(&scene);
        render();
        const Rgba expected = c.lit ? GlTestView::rgb(1, 1, 1) : kBlack;
        EXPECT_TRUE(view.isNear(kCentre, kCentre, expected, 6)) << c.what;
        engine.attachScene(nullptr);
    }
}

TEST_F(GraphicsEngineTest, BlendingMixesTranslucentFacesWithTheBackground) {
    for (bool blending : {false, true}) {
        vz_Scene scene;
        scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
        scene.setBlending(blending);
        Box box(10, 0, 0, -50, unlitMaterial(1, 0, 0, 0.5f));
        scene.addModel(&box.model);
        engine.attachScene(&scene);
        render();
        const Rgba expected = blending ? GlTestView::rgb(0.5f, 0, 0.5f) : GlTestView::rgb(1, 0, 0);
        EXPECT_TRUE(view.isNear(kCentre, kCentre, expected)) << "blending " << blending;
        engine.attachScene(nullptr);
    }
}

TEST_F(GraphicsEngineTest, FogSetOnTheSceneTakesEffectAtTheNextFrame) {
    // A red face 45 units away in grey fog: colour = f * red + (1 - f) * grey.
    constexpr double kDistance = 45.0;
    constexpr double kDensity = 0.02;
    struct Case {
        int mode;
        double f;
    } cases[] = {
        {VZ_FOG_LINEAR, (90.0 - kDistance) / 90.0},  // start 0, end 90
        {VZ_FOG_EXP, std::exp(-kDensity * kDistance)},
        {VZ_FOG_EXP2, std::exp(-(kDensity * kDistance) * (kDensity * kDistance))},
        {VZ_FOG_OFF, 1.0},
    };
    for (const Case& c : cases) {
        vz_Scene scene;
        Box box(10, 0, 0, -50, unlitMaterial(1, 0, 0));
        scene.addModel(&box.model);
        engine.attachScene(&scene);
        render();  // fog off
        ASSERT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(1, 0, 0)));

        scene.setFogMode(c.mode);
        scene.setFogRange(0.0, 90.0);
        scene.setFogDensity(kDensity);
        scene.setFogColor(0.5f, 0.5f, 0.5f, 1.0f);
        scene.setFogHint(VZ_FOG_NICEST);
        render();
        const float f = static_cast<float>(c.f);
        const Rgba expected = GlTestView::rgb(f + (1 - f) * 0.5f, (1 - f) * 0.5f, (1 - f) * 0.5f);
        EXPECT_TRUE(view.isNear(kCentre, kCentre, expected, 4)) << "fog mode " << c.mode;

        // Unchanged settings are not applied again, and GL keeps the fog.
        render();
        EXPECT_TRUE(view.isNear(kCentre, kCentre, expected, 4)) << "fog mode " << c.mode;
        // Nothing attached: GL keeps this scene's fog, so the next scene's
        // first frame must apply its own (off) fog to draw unfogged.
        engine.attachScene(nullptr);
        render();
    }
}

TEST_F(GraphicsEngineTest, ResizeViewReappliesViewportAndProjection) {
    vz_Scene scene;
    Box box(10, 0, 0, -50, unlitMaterial(1, 1, 1));
    scene.addModel(&box.model);
    engine.attachScene(&scene);
    render();
    const int squareSide = view.countNear(GlTestView::rgb(1, 1, 1));

    view.resizeTo(2 * kSize, kSize);
    render();  // the engine has not been told: the old 64 x 64 viewport stays
    EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(1, 1, 1)));
    EXPECT_TRUE(view.isNear(kSize + kCentre, kCentre, kBlack));

    engine.resizeView(2 * kSize, kSize);
    render();
    EXPECT_TRUE(view.isNear(kSize, kCentre, GlTestView::rgb(1, 1, 1)));
    EXPECT_TRUE(view.isNear(kCentre, kCentre, kBlack));
    // The aspect follows the new size: the box keeps its square shape and area.
    EXPECT_NEAR(view.countNear(GlTestView::rgb(1, 1, 1)), squareSide, squareSide / 20);
}

TEST_F(GraphicsEngineTest, AboveTwoContextGenerationsEveryFrameReappliesTheProjection) {
    // Something else overwrites the projection between frames; only an
    // engine that no longer trusts GL state repairs it.
    struct Case {
        std::uint32_t generation;
        bool repaired;
    } cases[] = {{1, false}, {3, true}};
    for (const Case& c : cases) {
        vz_Scene scene;
        Box box(10, 0, 0, -50, unlitMaterial(1, 1, 1));
        scene.addModel(&box.model);
        engine.attachScene(&scene);
        vz_GraphicsEngine::contextGeneration = c.generation;
        render();
        ASSERT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(1, 1, 1)));
        ASSERT_TRUE(view.drawFrames(1, [&](int, bool) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();  // the box at z = -45 now lies outside the clip volume
            glMatrixMode(GL_MODELVIEW);
            engine.renderView();
        }));
        const Rgba expected = c.repaired ? GlTestView::rgb(1, 1, 1) : kBlack;
        EXPECT_TRUE(view.isNear(kCentre, kCentre, expected)) << "generation " << c.generation;
        engine.attachScene(nullptr);
    }
}

TEST_F(GraphicsEngineTest, PrepareAndDiscardTexturesEachCountAContextGeneration) {
    const std::uint32_t before = vz_GraphicsEngine::contextGeneration;
    vz_GraphicsEngine other;
    other.prepare(8, 8);
    EXPECT_EQ(vz_GraphicsEngine::contextGeneration, before + 1);
    EXPECT_TRUE(other.getVertexArrayMode());
    EXPECT_TRUE(other.getTextureBindCache());
    ASSERT_TRUE(view.runInContext([&] { other.discardTextures(); }));
    EXPECT_EQ(vz_GraphicsEngine::contextGeneration, before + 2);
    EXPECT_EQ(other.getTextureBytes(), 0);
}

TEST_F(GraphicsEngineTest, AttachingASceneThatReusesTheOldIdAndRevisionAppliesItsProjectionAndFog) {
    auto first = std::make_unique<vz_Scene>();
    first->setBackgroundColor(0.0f, 0.0f, 1.0f);
    vz_Perspective wide(40.0 * kPi / 180.0, 1.0, 6000.0);
    first->setProjection(&wide);
    Box box(10, 0, 0, -50, unlitMaterial(1, 0, 0));
    first->addModel(&box.model);
    engine.attachScene(first.get());
    render();
    ASSERT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(1, 0, 0)));
    ASSERT_TRUE(view.isNear(2, 2, GlTestView::rgb(0, 0, 1)));
    const int firstId = first->getDisplayID();
    const int firstRevision = first->getProjectionRevision();
    first.reset();

    vz_Scene second;
    ASSERT_EQ(second.getDisplayID(), firstId);
    second.setBackgroundColor(0.0f, 0.0f, 1.0f);
    // A 10-degree view: the box fills the whole window.
    vz_Perspective narrow(10.0 * kPi / 180.0, 1.0, 6000.0);
    second.setProjection(&narrow);
    ASSERT_EQ(second.getProjectionRevision(), firstRevision);
    // Fog that swallows everything beyond one unit, already marked as seen.
    second.setFogMode(VZ_FOG_LINEAR);
    second.setFogRange(0.0, 1.0);
    second.setFogColor(0.0f, 1.0f, 0.0f, 1.0f);
    second.takeFogChanged();
    second.addModel(&box.model);
    engine.attachScene(&second);
    render();
    EXPECT_TRUE(view.isNear(2, 2, GlTestView::rgb(0, 1, 0)));
    EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(0, 1, 0)));
}

TEST_F(GraphicsEngineTest, ProjectionKindsOfTheSceneAreLoaded) {
    // Each projection is chosen so that the 10-unit box at z = -50 covers a
    // known share of the view: the pixel 20 px right of centre shows the box
    // only when the projection is the one asked for.
    struct Case {
        const char* what;
        std::unique_ptr<vz_ProjectBase> projection;
        bool boxAtOffset;
    };
    std::vector<Case> cases;
    cases.push_back({"ortho wide", std::make_unique<vz_Ortho>(-50, 50, -50, 50, 0, 100), false});
    cases.push_back({"ortho tight", std::make_unique<vz_Ortho>(-6, 6, -6, 6, 0, 100), true});
    cases.push_back({"frustum wide", std::make_unique<vz_Frustum>(-1, 1, -1, 1, 1, 100), false});
    cases.push_back({"frustum tight", std::make_unique<vz_Frustum>(-0.12, 0.12, -0.12, 0.12, 1, 100), true});
    cases.push_back({"perspective 5°", std::make_unique<vz_Perspective>(5 * kPi / 180, 1, 100), true});
    for (const Case& c : cases) {
        vz_Scene scene;
        scene.setProjection(c.projection.get());
        Box box(10, 0, 0, -50, unlitMaterial(1, 1, 1));
        scene.addModel(&box.model);
        engine.attachScene(&scene);
        render();
        EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(1, 1, 1))) << c.what;
        const Rgba expected = c.boxAtOffset ? GlTestView::rgb(1, 1, 1) : kBlack;
        EXPECT_TRUE(view.isNear(kCentre + 20, kCentre, expected)) << c.what;
        engine.attachScene(nullptr);
    }
}

TEST_F(GraphicsEngineTest, StereoEyesUseTheirCamerasAndOverlaysFollowTheOverlayPerEyeSwitch) {
    // The left eye's camera stands 8 units to the right, so the scene moves
    // left in that eye; the right eye has no camera of its own and sees the
    // ordinary view. Shared overlays (per-eye off) keep the ordinary view.
    for (bool overlayPerEye : {true, false}) {
        vz_Scene scene;
        vz_Model leftEye;
        leftEye.glPlace(8, 0, 0);
        scene.setStereoCamera(0, &leftEye);
        scene.setOverlayPerEye(overlayPerEye);
        Box box(4, 0, 0, -30, unlitMaterial(1, 0, 0));
        Box overlay(2, 0, 8, -30, unlitMaterial(0, 1, 0));  // above the box
        scene.addModel(&box.model);
        scene.addOverlayModel(&overlay.model);
        engine.attachScene(&scene);

        // 8 units at 30 ahead: 8 / (30 tan 20°) * 32 ≈ 23 px; 8 up likewise.
        ASSERT_TRUE(view.drawFrames(1, [&](int, bool newContext) {
            if (newContext) engine.setupGLState();
            engine.selectDrawBuffer(0);
            engine.renderEye(0);
        }));
        EXPECT_EQ(view.glError(), 0u);
        EXPECT_TRUE(view.isNear(kCentre - 23, kCentre, GlTestView::rgb(1, 0, 0)));
        EXPECT_TRUE(view.isNear(kCentre, kCentre, kBlack));
        const int overlayX = overlayPerEye ? kCentre - 23 : kCentre;
        EXPECT_TRUE(view.isNear(overlayX, kCentre - 23, GlTestView::rgb(0, 1, 0)))
            << "overlay per eye " << overlayPerEye;

        ASSERT_TRUE(view.drawFrames(1, [&](int, bool) {
            engine.selectDrawBuffer(2);  // no right buffer without a stereo visual
            engine.renderEye(1);
        }));
        EXPECT_EQ(view.glError(), 0u);
        EXPECT_TRUE(view.isNear(kCentre, kCentre, GlTestView::rgb(1, 0, 0)));
        EXPECT_TRUE(view.isNear(kCentre, kCentre - 23, GlTestView::rgb(0, 1, 0)));
        engine.attachScene(nullptr);
    }
}

}  // namespace render_test
