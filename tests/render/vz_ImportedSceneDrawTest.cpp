// SPDX-License-Identifier: MIT
// A model file loaded as a tree of models draws where the file's transforms
// put it: the engine applies each parent's placement to its children.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <vz/fileio/vz_ModelImport.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include "support/GlTestView.h"
#include "support/TempFile.h"

namespace {

constexpr int kSize = 64;

// Base: a quarter turn about +z (x goes to y), 30 units ahead of the
// default camera and 4 down (DirectX is left-handed: its +z comes in as
// -z). Arm, under Base: 4 along Base's x (so back to the view axis), scaled
// by 2, holding the triangle (0, 0, 0), (4, 0, 0), (0, 4, 0). In the world
// the triangle is (0, 0, -30), (0, 8, -30), (-8, 0, -30): up and to the
// left of the centre of the view.
const char* const kFile = R"(xof 0303txt 0032
Frame Base {
  FrameTransformMatrix { 0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,-4.0,30.0,1.0;; }
  Frame Arm {
    FrameTransformMatrix { 2.0,0.0,0.0,0.0, 0.0,2.0,0.0,0.0, 0.0,0.0,2.0,0.0, 4.0,0.0,0.0,1.0;; }
    Mesh ArmMesh {
      3;
      0.0;0.0;0.0;, 4.0;0.0;0.0;, 0.0;4.0;0.0;;
      1;
      3;0,1,2;;
    }
  }
}
)";

}  // namespace

TEST(ImportedSceneDraw, ChildModelsDrawWhereTheirParentsPlaceThem) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    TempFile file(".x");
    {
        std::ofstream out(file.path());
        out << kFile;
    }
    vz_ImportedScene imported;
    ASSERT_TRUE(imported.load(file.path()));

    vz_Scene scene;
    scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < imported.getModelCount(); ++i) {
        vz_Model* model = imported.getModel(i);
        model->setDrawFlags(VZ_DRAW_BOTH_FACES);
        scene.addModel(model);
    }
    GlTestView view(kSize, kSize);
    vz_GraphicsEngine engine;
    engine.prepare(kSize, kSize);
    engine.attachScene(&scene);
    ASSERT_TRUE(view.renderEngine(engine, 2));

    // (-2, 2, -30) lies inside the triangle, (2, -2, -30) outside; at 30
    // units the default 40-degree view shows 2 units about 6 pixels off centre.
    const GlTestView::Rgba background = GlTestView::rgb(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(view.isNear(26, 26, background));  // rows from the top
    EXPECT_TRUE(view.isNear(38, 38, background));
    EXPECT_TRUE(view.isNear(kSize - 1, kSize - 1, background));
    for (int i = 0; i < imported.getModelCount(); ++i) scene.removeModel(imported.getModel(i));
}
