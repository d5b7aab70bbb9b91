// SPDX-License-Identifier: MIT
// An OBJ file with two textured materials, loaded with its textures and
// drawn by the engine: each square shows its own picture, the second one
// (of a size that is not a power of two) repeated 2 x 2 without gaps.
#include <gtest/gtest.h>

#include <vz/fileio/vz_ModelImport.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include "support/GlTestView.h"
#include "support/ReferenceImage.h"
#include "support/TexturedModelFiles.h"

namespace {

constexpr int kSize = 96;

TEST(ImportedTexturesDraw, AnObjOfTwoTexturedMaterialsShowsBothPictures) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    texturedfiles::TempFolder folder;
    texturedfiles::writeTwoMaterialObj(folder);
    vz_ImportedScene imported;
    imported.setTextureImport(true);
    ASSERT_TRUE(imported.load(folder.file("two.obj")));
    ASSERT_EQ(2, imported.getTexturedModelCount());

    vz_Scene scene;
    scene.setBackgroundColor(0.1f, 0.1f, 0.15f);
    // A light from straight ahead: the textures are modulated by the lit
    // white of their materials.
    render_test::Light light{VZ_LIGHTKIND_PARALLEL, 1.0f};
    scene.addModel(&light.model);
    imported.getRoot()->glPlace(0, 0, -3.2);
    for (int i = 0; i < imported.getModelCount(); ++i) scene.addModel(imported.getModel(i));
    for (int i = 0; i < imported.getTexturedModelCount(); ++i) scene.addModel(imported.getTexturedModel(i));
    GlTestView view(kSize, kSize);
    vz_GraphicsEngine engine;
    engine.prepare(kSize, kSize);
    engine.attachScene(&scene);
    ASSERT_TRUE(view.renderEngine(engine, 2));
    EXPECT_TRUE(ReferenceImage::matches(ReferenceImage::fromView(view), "imported-two-textures"));
    // Left: red and white; right: blue and yellow (rows from the top).
    EXPECT_TRUE(view.isNear(20, 48, GlTestView::rgb(220 / 255.0f, 30 / 255.0f, 30 / 255.0f), 12) ||
                view.isNear(20, 48, GlTestView::rgb(240 / 255.0f, 240 / 255.0f, 240 / 255.0f), 12));
    view.runInContext([&] { engine.discardTextures(); });
    for (int i = 0; i < imported.getTexturedModelCount(); ++i) scene.removeModel(imported.getTexturedModel(i));
    for (int i = 0; i < imported.getModelCount(); ++i) scene.removeModel(imported.getModel(i));
    scene.removeModel(&light.model);
}

}  // namespace
