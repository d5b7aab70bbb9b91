// SPDX-License-Identifier: MIT
// The list rules hold however long the lists grow: adding a model removes
// every occurrence from its target list and appends it, removing takes out
// every occurrence, a destroyed model leaves every list. A seeded stream
// of operations over a few hundred models (long enough for the lists'
// index and for many removals between two readings) is applied to a link
// and to plain vectors that follow the rules literally; the lists must
// agree after every step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <vz/scene/vz_DisplayLink.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>

namespace {

using Models = std::vector<vz_Model*>;

void eraseAll(Models& list, const vz_Model* m) {
    list.erase(std::remove(list.begin(), list.end(), m), list.end());
}

struct Reference {
    Models models, lights, overlays;

    void add(vz_Model* m, bool light) {
        Models& target = light ? lights : models;
        eraseAll(target, m);
        target.push_back(m);
    }
    void addOverlay(vz_Model* m, bool light) {
        if (light) return;
        eraseAll(overlays, m);
        overlays.push_back(m);
    }
    void remove(const vz_Model* m) {
        eraseAll(lights, m);
        eraseAll(models, m);
    }
    void forget(const vz_Model* m) {
        remove(m);
        eraseAll(overlays, m);
    }
};

struct Case {
    const char* name;
    int models;       // models in play
    int steps;        // operations
    int readEvery;    // the lists are compared every this many steps
    std::uint32_t seed;
    int links;        // display links sharing the models (each step picks one)
};

const Case kCases[] = {
    {"few models, read after every step", 12, 2000, 1, 1u, 1},
    {"hundreds of models, read after every step", 300, 6000, 1, 2u, 1},
    {"hundreds of models, long runs between readings", 300, 20000, 97, 3u, 1},
    {"mostly removals between readings", 600, 8000, 400, 4u, 1},
    {"three links sharing the models", 300, 12000, 7, 5u, 3},
};

}  // namespace

TEST(DisplayLinkOrder, ListsFollowTheOrderAndDuplicateRulesAtAnyLength) {
    vz_Block box(1, 1, 1);
    vz_Light lamp(VZ_LIGHTKIND_PARALLEL);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(c.seed);
        std::vector<std::unique_ptr<vz_Model>> pool;
        for (int i = 0; i < c.models; ++i)
            pool.emplace_back(new vz_Model(i % 7 == 0 ? static_cast<vz_Shape*>(&lamp) : &box));
        std::vector<std::unique_ptr<vz_DisplayLink>> links;
        for (int k = 0; k < c.links; ++k) links.emplace_back(new vz_DisplayLink());
        std::vector<Reference> refs(static_cast<std::size_t>(c.links));
        for (int step = 0; step < c.steps; ++step) {
            const std::size_t k = c.links == 1 ? 0 : rng() % static_cast<std::uint32_t>(c.links);
            vz_DisplayLink& link = *links[k];
            Reference& ref = refs[k];
            const int pick = static_cast<int>(rng() % static_cast<std::uint32_t>(c.models));
            vz_Model* m = pool[static_cast<std::size_t>(pick)].get();
            const bool light = m && m->getAttachedShape() == &lamp;
            switch (rng() % 8) {
                case 0: case 1: case 2:
                    if (!m) break;
                    link.addModel(m);
                    ref.add(m, light);
                    break;
                case 3:
                    if (!m) break;
                    link.addOverlayModel(m);
                    ref.addOverlay(m, light);
                    break;
                case 4: case 5:
                    if (!m) break;
                    link.removeModel(m);
                    ref.remove(m);
                    break;
                case 6:
                    if (!m) break;
                    link.removeOverlayModel(m);
                    eraseAll(ref.overlays, m);
                    break;
                default:
                    // Destroyed while listed, then replaced by a fresh model.
                    if (m)
                        for (Reference& r : refs) r.forget(m);
                    pool[static_cast<std::size_t>(pick)].reset(new vz_Model(&box));
                    break;
            }
            if (step % c.readEvery != 0 && step + 1 != c.steps) continue;
            for (std::size_t j = 0; j < links.size(); ++j) {
                ASSERT_EQ(links[j]->getModels(), refs[j].models) << "step " << step << " link " << j;
                ASSERT_EQ(links[j]->getLightModels(), refs[j].lights) << "step " << step << " link " << j;
                ASSERT_EQ(links[j]->getOverlayModels(), refs[j].overlays) << "step " << step << " link " << j;
            }
        }
        vz_DisplayLink& link = *links[0];
        link.removeAllModels();
        EXPECT_TRUE(link.getModels().empty());
        EXPECT_TRUE(link.getLightModels().empty());
        EXPECT_EQ(link.getOverlayModels(), refs[0].overlays);
        // A link that goes first leaves the others' lists as they were.
        links.erase(links.begin());
        refs.erase(refs.begin());
        for (std::size_t j = 0; j < links.size(); ++j) {
            for (auto& m : pool) links[j]->addModel(m.get());
            for (auto& m : pool) refs[j].add(m.get(), m->getAttachedShape() == &lamp);
            EXPECT_EQ(links[j]->getModels(), refs[j].models) << "link " << j;
            EXPECT_EQ(links[j]->getLightModels(), refs[j].lights) << "link " << j;
        }
    }
}

TEST(DisplayLinkOrder, ManyModelsSharingOneShapeComeAndGoInOrder) {
    // 100,000 models on one shape, built into a link and torn down from the
    // middle out; a quadratic list would take minutes here.
    constexpr int kCount = 100000;
    vz_Block box(1, 1, 1);
    std::vector<std::unique_ptr<vz_Model>> models;
    vz_DisplayLink link;
    for (int i = 0; i < kCount; ++i) {
        models.emplace_back(new vz_Model(&box));
        link.addModel(models.back().get());
    }
    ASSERT_EQ(link.getModels().size(), static_cast<std::size_t>(kCount));
    // Destroy every other model; the rest keep their order.
    for (int i = 0; i < kCount; i += 2) models[static_cast<std::size_t>(i)].reset();
    const Models& left = link.getModels();
    ASSERT_EQ(left.size(), static_cast<std::size_t>(kCount / 2));
    for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], models[2 * i + 1].get());
    // The shape's end leaves every remaining model without a shape.
    {
        vz_Block doomed(2, 2, 2);
        for (std::size_t i = 1; i < models.size(); i += 2) models[i]->attachShape(&doomed);
    }
    for (std::size_t i = 1; i < models.size(); i += 2)
        ASSERT_EQ(models[i]->getAttachedShape(), nullptr);
    models.clear();
    EXPECT_TRUE(link.getModels().empty());
}
