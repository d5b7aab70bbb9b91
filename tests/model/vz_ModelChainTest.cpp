// SPDX-License-Identifier: MIT
// Parent chains far deeper than any stack could recurse through: every walk
// up or down the model tree is a loop, and building or re-hanging a chain
// costs what the operation touches, not the depth of the chain each time.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <vz/math/vz_Matrix.h>
#include <vz/model/vz_Model.h>
#include <vz/model/vz_Tree.h>

namespace {

constexpr int kDepth = 100000;

// Small turns and shifts, so the product stays well-conditioned.
void placeLink(vz_Model& m, int i) {
    m.glPlace(0.01 * (i % 7), 0.02, -0.01 * (i % 5));
    m.glSetAngle(1e-4 * (i % 11), -2e-5 * (i % 3), 3e-5);
}

double maxDifference(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b) {
    double d = 0.0;
    for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(a.m[i] - b.m[i]));
    return d;
}

}  // namespace

TEST(ModelChain, AHundredThousandDeepChainHasTheProductOfItsPlacements) {
    std::vector<std::unique_ptr<vz_Model>> chain;
    vz_Matrix product;  // the placements multiplied from the top down
    for (int i = 0; i < kDepth; ++i) {
        chain.emplace_back(new vz_Model());
        placeLink(*chain.back(), i);
        if (i > 0) {
            ASSERT_TRUE(chain.back()->setParentModel(chain[chain.size() - 2].get(), false));
        }
        product = product * chain.back()->getTransform();
    }
    vz_Model& deepest = *chain.back();
    // The same products in the same order: the same bits.
    EXPECT_EQ(maxDifference(deepest.getGlobalTransform(), product), 0.0);
    EXPECT_LT(maxDifference(deepest.getGlobalRigidTransform(), product), 1e-9);
    const vz_Matrix roundTrip = deepest.getGlobalInvTransform() * deepest.getGlobalTransform();
    EXPECT_LT(maxDifference(roundTrip, vz_Matrix()), 1e-6);
    const vz_OrthoMatrix rigidTrip =
        deepest.getGlobalInvRigidTransform() * deepest.getGlobalRigidTransform();
    EXPECT_LT(maxDifference(rigidTrip, vz_OrthoMatrix()), 1e-6);
    const vz_Vector p = deepest.getGlobalPos();
    EXPECT_NEAR(p.x, product.m[3], 1e-9);
    EXPECT_NEAR(p.z, product.m[11], 1e-9);
    // Effective materials walk the chain too.
    EXPECT_EQ(deepest.getEffectiveMaterial(), chain.front()->getOwnMaterial());

    // The tree counts the levels without recursing: the top hangs under
    // the root at level 1, the deepest model kDepth levels down.
    vz_Tree* tree = getModelTree();
    ASSERT_NE(tree, nullptr);
    const vz_TreeData* topNode =
        tree->findNodeByName("m" + std::to_string(chain.front()->getModelID()));
    const vz_TreeData* deepNode = tree->findNodeByName("m" + std::to_string(deepest.getModelID()));
    ASSERT_NE(topNode, nullptr);
    ASSERT_NE(deepNode, nullptr);
    EXPECT_EQ(topNode->getLevel(), 1);
    EXPECT_EQ(deepNode->getLevel(), kDepth);
    EXPECT_EQ(topNode->getMaxLevel(), kDepth);

    // A cycle is refused however deep the chain; the top is left under the root.
    EXPECT_FALSE(chain.front()->setParentModel(&deepest, false));
    EXPECT_EQ(chain.front()->getParentModel(), nullptr);
    // The lower half re-hung under a model at the identity placement, and back.
    vz_Model holder;
    ASSERT_TRUE(chain[kDepth / 2]->setParentModel(&holder, false));
    vz_Matrix lower;
    for (int i = kDepth / 2; i < kDepth; ++i)
        lower = lower * chain[static_cast<std::size_t>(i)]->getTransform();
    EXPECT_EQ(maxDifference(deepest.getGlobalTransform(), lower), 0.0);
    EXPECT_EQ(topNode->getMaxLevel(), kDepth / 2);
    ASSERT_TRUE(chain[kDepth / 2]->setParentModel(chain[kDepth / 2 - 1].get(), false));
    EXPECT_EQ(maxDifference(deepest.getGlobalTransform(), product), 0.0);
    EXPECT_EQ(deepest.nextChild(nullptr), nullptr);
    EXPECT_EQ(chain.front()->nextChild(nullptr), chain[1].get());

    // Destroying the chain from the top releases each child in turn.
    for (auto& m : chain) m.reset();
}
