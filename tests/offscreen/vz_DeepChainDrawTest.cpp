// SPDX-License-Identifier: MIT
// A model at the end of a parent chain far deeper than any stack could
// recurse through is drawn and picked where the product of the chain's
// placements puts it (off-screen, no display needed).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/offscreen/vz_OffscreenView.h>
#include <vz/render/vz_PickData.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>

namespace {

constexpr int kDepth = 100000;
constexpr int kSize = 64;

TEST(DeepChainDraw, TheEndOfAHundredThousandDeepChainIsDrawnAndPickedWhereItLies) {
    ASSERT_TRUE(vz_OffscreenView::isAvailable());
    // Each link shifts 0.0001 along x, so the end lies 10 units to the right
    // of where the chain starts; every link also turns a little about z and
    // back again, so the chain is walked matrix by matrix.
    std::vector<std::unique_ptr<vz_Model>> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.emplace_back(new vz_Model());
        chain.back()->glPlace(1e-4, 0.0, 0.0);
        chain.back()->glSetAngle(0.0, 0.0, i % 2 == 0 ? 1e-3 : -1e-3);
        if (i > 0) {
            ASSERT_TRUE(chain.back()->setParentModel(chain[chain.size() - 2].get(), false));
        }
    }
    chain.front()->glPlace(-10.0, 0.0, -40.0);
    vz_Block block(4.0, 4.0, 4.0);
    vz_Model end(&block);
    vz_Material red;
    red.setAmbient(1.0f, 0.0f, 0.0f);
    red.setDiffuse(1.0f, 0.0f, 0.0f);
    end.assignMaterial(red);
    end.setDrawFlags(VZ_DRAW_FACES);
    end.setPickable(true);
    ASSERT_TRUE(end.setParentModel(chain.back().get(), false));

    const vz_Vector where = end.getGlobalPos();
    EXPECT_NEAR(where.x, 0.0, 1e-3);
    EXPECT_NEAR(where.z, -40.0, 1e-9);

    vz_Scene scene;
    scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
    scene.addModel(&end);
    vz_OffscreenView view(kSize, kSize);
    view.attachScene(&scene);
    ASSERT_TRUE(view.renderFrame());
    vz_Image image;
    ASSERT_TRUE(view.captureImage(&image));
    EXPECT_EQ(image.getR(kSize / 2, kSize / 2), 255);  // the block, in the middle
    EXPECT_EQ(image.getR(2, 2), 0);

    vz_PickData hits;
    view.pickElements(&hits, 3, kSize / 2, kSize / 2);
    ASSERT_GT(hits.getEntryCount(), 0);
    EXPECT_EQ(hits.getEntryModel(0), &end);
    vz_RayHit hit;
    ASSERT_TRUE(view.pickRay(vz_Vector(0, 0, 0), vz_Vector(0, 0, -1), &hit));
    EXPECT_EQ(hit.model, &end);
    EXPECT_NEAR(hit.distance, 38.0, 1e-2);
    scene.removeModel(&end);
}

}  // namespace
