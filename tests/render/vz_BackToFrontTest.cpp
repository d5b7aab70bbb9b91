// SPDX-License-Identifier: MIT
// Back-to-front drawing of blended models, under Xvfb: three overlapping
// translucent spheres listed near to far. In list order the nearest writes
// the depth buffer first and hides the others behind it; sorted, each shows
// through the ones in front of it.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Sphere.h>
#include "support/GlTestView.h"
#include "support/ReferenceImage.h"

namespace render_test {
namespace {

constexpr int kSize = 96;

vz_Material translucent(float r, float g, float b) {
    vz_Material m = litMaterial(r, g, b);
    m.setAlpha(0.5f);
    return m;
}

struct Ball {
    vz_Sphere sphere{3, 9.0};
    vz_Model model{&sphere};
    Ball(double x, double y, double z, const vz_Material& m) {
        model.glPlace(x, y, z);
        model.assignMaterial(m);
        model.setDrawFlags(VZ_DRAW_FACES);
        model.setSmoothShading(true);
    }
};

class BackToFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        engine.prepare(kSize, kSize);
        scene.setBackgroundColor(0.1f, 0.1f, 0.15f);
        scene.setBlending(true);
        light.model.glSetAngle(0.6, -0.5, 0.0);
        scene.addModel(&light.model);
        engine.attachScene(&scene);
    }
    ReferenceImage::Picture draw(bool sorting) {
        engine.setBackToFrontSorting(sorting);
        EXPECT_TRUE(view.renderEngine(engine, 1));
        return ReferenceImage::fromView(view);
    }

    GlTestView view{kSize, kSize};
    vz_GraphicsEngine engine;
    vz_Scene scene;
    Light light{VZ_LIGHTKIND_PARALLEL, 1.0f};
    // Listed near to far, each a little to the right of and behind the last;
    // an opaque block behind them all, listed first.
    vz_Block wallShape{60, 12, 2};
    vz_Model wall{&wallShape};
    Ball nearBall{-8, 4, -60, translucent(0.9f, 0.2f, 0.2f)};
    Ball middleBall{0, 0, -75, translucent(0.2f, 0.9f, 0.2f)};
    Ball farBall{8, -4, -90, translucent(0.2f, 0.3f, 0.9f)};
};

}  // namespace

TEST_F(BackToFrontTest, TranslucentSpheresAreDrawnAfterTheOpaqueOnesFarToNear) {
    wall.glPlace(0, -14, -110);
    wall.assignMaterial(litMaterial(0.8f, 0.8f, 0.8f));
    for (vz_Model* m : {&nearBall.model, &wall, &middleBall.model, &farBall.model}) scene.addModel(m);
    const ReferenceImage::Picture listed = draw(false);
    const ReferenceImage::Picture sorted = draw(true);
    EXPECT_TRUE(ReferenceImage::matches(sorted, "blended-back-to-front"));

    // Sorting off keeps the list order; listing far to near by hand gives
    // the sorted picture.
    for (vz_Model* m : {&wall, &farBall.model, &middleBall.model, &nearBall.model}) scene.addModel(m);
    const ReferenceImage::Picture byHand = draw(false);
    EXPECT_EQ(ReferenceImage::countDiffering(byHand, sorted, 0), 0);
    EXPECT_GT(ReferenceImage::countDiffering(listed, sorted, ReferenceImage::kDefaultTolerance), 100);
}

}  // namespace render_test
