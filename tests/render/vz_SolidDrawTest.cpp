// SPDX-License-Identifier: MIT
// A solid converted to a face set draws like any face set: the cube with a
// through-hole, its top and bottom faces carrying the hole as a ring, seen
// along the hole, shows the background through it.
#include <gtest/gtest.h>

#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "solid/SolidGeometryTestShapes.h"
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidTessellation.h>
#include "support/GlTestView.h"

namespace render_test {

TEST(SolidDraw, CubeWithAThroughHoleShowsTheBackgroundThroughTheHole) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    constexpr int kSize = 64, kCentre = kSize / 2;
    vz_Solid solid;
    buildRingHoledCube(10.0, 4.0, solid);
    vz_IndexFaceSet faceSet;
    ASSERT_TRUE(vz_solidToFaceSet(solid, faceSet));
    EXPECT_EQ(faceSet.getFaceKind(), VZ_FACE_TRIANGLES);

    vz_Model model(&faceSet);
    vz_Material amber;
    amber.setAmbient(1.0f, 1.0f, 0.0f);
    amber.setDiffuse(1.0f, 1.0f, 0.0f);
    model.assignMaterial(amber);
    model.setDrawFlags(VZ_DRAW_FACES);
    model.glPlace(0, 0, -40);  // the hole along the line of sight
    vz_Scene scene;
    scene.addModel(&model);
    vz_GraphicsEngine engine;
    engine.prepare(kSize, kSize);
    engine.attachScene(&scene);
    GlTestView view(kSize, kSize);
    ASSERT_TRUE(view.renderEngine(engine));
    engine.attachScene(nullptr);

    // The front face spans about 2.5 pixels per unit: the hole (4 units)
    // around the centre, the face out to 5 units.
    const Rgba face = GlTestView::rgb(1, 1, 0);
    EXPECT_TRUE(view.isNear(kCentre, kCentre, kBackground)) << view.pixel(kCentre, kCentre);
    EXPECT_TRUE(view.isNear(kCentre + 9, kCentre, face)) << view.pixel(kCentre + 9, kCentre);
    EXPECT_TRUE(view.isNear(kCentre, kCentre - 9, face)) << view.pixel(kCentre, kCentre - 9);
    EXPECT_TRUE(view.isNear(kCentre - 9, kCentre + 9, face));
    EXPECT_TRUE(view.isNear(2, 2, kBackground));
}

}  // namespace render_test
