// SPDX-License-Identifier: MIT
// The CPU pick's hierarchy over the models (vz_SceneBVH) and how it keeps up
// with the scene: after each kind of change between two picks, the pick of
// a vz_CpuPick that has picked before (and kept its hierarchy) must equal
// the pick of one that builds it afresh, find what the change put under the
// pick point, and rebuild or refit only as the change requires. No GL: the
// CPU pick reads the scene alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "PickComparison.h"
#include <vz/model/vz_Model.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/render/vz_PickData.h>
#include <vz/render/vz_SceneBVH.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>

using pickcompare::entriesOf;

namespace {

// A 64 x 64 view of an orthographic projection, one unit per pixel, the
// default camera at the origin looking along -z: window point (x, y) lies
// over space point (x - 32, 32 - y).
constexpr int kView = 64;
constexpr int kModels = 24;
constexpr double kDepth = -10.0;

// Unit boxes in a row along y = -20 (x = -23, -21, ..., 23), all pickable.
class SceneFixture {
public:
    SceneFixture() : box(1.0, 1.0, 1.0), bigBox(9.0, 9.0, 1.0), ortho(-32, 32, -32, 32, 1, 101) {
        scene.setProjection(&ortho);
        std::vector<vz_Vector> corners = {{-0.5, -0.5, 0.0}, {0.5, -0.5, 0.0}, {0.0, 0.5, 0.0}};
        std::vector<std::vector<int>> face = {{1, 2, 3}};
        triangle.buildFromLists(&corners, &face, nullptr, false);
        for (int i = 0; i < kModels; ++i) {
            vz_Shape* shape = &box;
            if (i == 7) shape = &triangle;
            if (i == 16) shape = &empty;
            models.emplace_back(new vz_Model(shape));
            models.back()->setPickable(true);
            models.back()->glPlace(-23.0 + 2.0 * i, -20.0, kDepth);
            scene.addModel(models.back().get());
        }
    }
    ~SceneFixture() { scene.removeAllModels(); }

    // The models hit by a 1 x 1 pick over space point (x, y), in order.
    std::vector<const vz_Model*> hits(vz_CpuPick& pick, double x, double y) {
        vz_PickData data;
        pick.pick(&scene, kView, kView, 1, static_cast<int>(x + 32.0), static_cast<int>(32.0 - y),
                  vz_CpuPick::DrawState(), &data);
        last = data;
        std::vector<const vz_Model*> out;
        for (int i = 0; i < data.getEntryCount(); ++i)
            if (out.empty() || out.back() != data.getEntryModel(i)) out.push_back(data.getEntryModel(i));
        return out;
    }

    vz_Block box;
    vz_Block bigBox;
    vz_IndexFaceSet triangle;
    vz_IndexFaceSet empty;  // no faces until a case gives it some
    vz_Ortho ortho;
    vz_Model camera;
    vz_Scene scene;
    std::vector<std::unique_ptr<vz_Model>> models;
    vz_PickData last;
};

enum class Work { None, Refit, Rebuild };

struct Case {
    const char* name;
    std::function<void(SceneFixture&)> change;
    double x, y;        // where to pick after the change
    int expected;       // index of the model to find there, -1 for none
    Work work;          // what the change costs the cached hierarchy
};

const Case kCases[] = {
    {"a model moved onto the pick point",
     [](SceneFixture& f) { f.models[3]->glPlace(10.0, 10.0, kDepth); }, 10.0, 10.0, 3, Work::Refit},
    {"a model moved away from the pick point",
     [](SceneFixture& f) { f.models[0]->glShift(0.0, 30.0, 0.0); }, -23.0, -20.0, -1, Work::Refit},
    {"a model turned to show a face at the pick point",
     [](SceneFixture& f) {
         f.models[5]->glPlace(0.0, 0.0, kDepth);
         f.models[5]->setScale(1.0, 1.0, 12.0);
         f.models[5]->glSetAngle(0.0, 1.5707963, 0.0);  // the long side now runs along y
     },
     0.0, 5.0, 5, Work::Refit},
    {"a scaled model reaching the pick point",
     [](SceneFixture& f) { f.models[10]->setScale(8.0); }, -3.0 + 3.0, -20.0 + 3.0, 10, Work::Refit},
    {"a parent's move carrying its child",
     [](SceneFixture& f) {
         f.models[12]->setParentModel(f.models[2].get(), true);
         f.models[2]->glShift(0.0, 25.0, 0.0);
     },
     1.0, 5.0, 12, Work::Refit},
    {"a model placed under a parent elsewhere",
     [](SceneFixture& f) {
         f.models[2]->glPlace(-20.0, 20.0, 0.0);
         f.models[14]->glPlace(0.0, 0.0, kDepth);
         f.models[14]->setParentModel(f.models[2].get(), false);
     },
     -20.0, 20.0, 14, Work::Refit},
    {"a mesh grown by a moved vertex",
     [](SceneFixture& f) { f.triangle.moveVertex(2, vz_Vector(0.0, 30.0, 0.0)); }, -9.0, 5.0, 7,
     Work::Refit},
    {"an empty mesh given a face",
     [](SceneFixture& f) {
         std::vector<vz_Vector> corners = {{-0.5, -0.5, 0.0}, {0.5, -0.5, 0.0}, {0.0, 0.5, 0.0}};
         std::vector<std::vector<int>> face = {{1, 2, 3}};
         f.empty.buildFromLists(&corners, &face, nullptr, false);
     },
     9.0, -20.0, 16, Work::Rebuild},
    {"a mesh emptied",
     [](SceneFixture& f) { f.triangle.cloneFrom(&f.empty); }, -9.0,
     -20.0, -1, Work::Rebuild},
    {"a model added under the pick point",
     [](SceneFixture& f) {
         f.models.emplace_back(new vz_Model(&f.box));
         f.models.back()->setPickable(true);
         f.models.back()->glPlace(0.0, 12.0, kDepth);
         f.scene.addModel(f.models.back().get());
     },
     0.0, 12.0, kModels, Work::Rebuild},
    {"a model taken out of the scene",
     [](SceneFixture& f) { f.scene.removeModel(f.models[4].get()); }, -15.0, -20.0, -1,
     Work::Rebuild},
    {"a model destroyed",
     [](SceneFixture& f) { f.models[4].reset(); }, -15.0, -20.0, -1, Work::Rebuild},
    {"a larger shape attached",
     [](SceneFixture& f) { f.models[20]->attachShape(&f.bigBox); }, 17.0 + 4.0, -20.0 + 4.0, 20,
     Work::Rebuild},
    {"a model no longer pickable",
     [](SceneFixture& f) { f.models[6]->setPickable(false); }, -11.0, -20.0, -1, Work::None},
    {"a model drawing nothing",
     [](SceneFixture& f) { f.models[6]->setDrawFlags(VZ_DRAW_NONE); }, -11.0, -20.0, -1, Work::None},
    {"the camera moved",
     [](SceneFixture& f) {
         f.scene.setCamera(&f.camera);
         f.camera.glShift(-11.0, -20.0, 0.0);  // model 6 now at the view centre
     },
     0.0, 0.0, 6, Work::None},
};

TEST(CpuPickScene, TheCachedHierarchyNoticesEveryChangeBetweenPicks) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SceneFixture f;
        vz_CpuPick cached;
        f.hits(cached, 0.0, 0.0);  // builds the hierarchy
        ASSERT_EQ(cached.getSceneBuildCount(), 1);
        c.change(f);
        const std::vector<const vz_Model*> found = f.hits(cached, c.x, c.y);
        const vz_PickData cachedData = f.last;
        vz_CpuPick fresh;
        f.hits(fresh, c.x, c.y);
        EXPECT_TRUE(pickcompare::sameEntries(entriesOf(cachedData), entriesOf(f.last), 0.0));
        if (c.expected < 0) {
            EXPECT_TRUE(found.empty());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], f.models[static_cast<std::size_t>(c.expected)].get());
        }
        EXPECT_EQ(cached.getSceneBuildCount(), c.work == Work::Rebuild ? 2 : 1);
        EXPECT_EQ(cached.getSceneRefitCount(), c.work == Work::Refit ? 1 : 0);
    }
}

TEST(CpuPickScene, AModelGivenAParentBetweenPicksFollowsTheParentsLaterMoves) {
    SceneFixture f;
    vz_CpuPick cached;
    f.hits(cached, 0.0, 0.0);
    f.models[9]->setParentModel(f.models[1].get(), true);  // a model of no parent until now
    EXPECT_EQ(f.hits(cached, -5.0, -20.0).size(), 1u);     // refits model 9 where it stands
    f.models[1]->glShift(0.0, 30.0, 0.0);
    const std::vector<const vz_Model*> found = f.hits(cached, -5.0, 10.0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], f.models[9].get());
    EXPECT_EQ(cached.getSceneBuildCount(), 1);
    EXPECT_EQ(cached.getSceneRefitCount(), 2);
}

TEST(CpuPickScene, AModelListedAlsoAsAnOverlayIsRefittedInBothPlaces) {
    // Model 5 waits at the pick point, so the order of the entries shows
    // from which listing each of model 3's came.
    SceneFixture f;
    f.models[5]->glPlace(10.0, 10.0, kDepth - 1.0);
    f.scene.addOverlayModel(f.models[3].get());
    vz_CpuPick cached;
    f.hits(cached, 0.0, 0.0);
    f.models[3]->glPlace(10.0, 10.0, kDepth);
    f.hits(cached, 10.0, 10.0);
    const vz_PickData cachedData = f.last;
    vz_CpuPick fresh;
    f.hits(fresh, 10.0, 10.0);
    EXPECT_TRUE(pickcompare::sameEntries(entriesOf(cachedData), entriesOf(f.last), 0.0));
    EXPECT_GT(cachedData.getEntryCount(), 0);
    EXPECT_EQ(cached.getSceneBuildCount(), 1);
    f.scene.removeOverlayModel(f.models[3].get());
}

TEST(CpuPickScene, EveryModelMovedRefitsAllBoxesAndInTheEndRebuilds) {
    SceneFixture f;
    vz_CpuPick cached;
    f.hits(cached, 0.0, 0.0);
    for (int round = 1; round <= 5; ++round) {
        for (auto& m : f.models) m->glShift(0.0, 5.0, 0.0);
        const std::vector<const vz_Model*> found = f.hits(cached, -23.0, -20.0 + 5.0 * round);
        ASSERT_EQ(found.size(), 1u) << pickcompare::describe(entriesOf(f.last));
        EXPECT_EQ(found[0], f.models[0].get());
        // Four refits of every model, then a rebuild.
        EXPECT_EQ(cached.getSceneBuildCount(), round <= 4 ? 1 : 2);
        EXPECT_EQ(cached.getSceneRefitCount(), round <= 4 ? round : 4);
    }
}

TEST(CpuPickScene, AnotherSceneInTheSamePlaceIsNotTakenForTheOldOne) {
    vz_CpuPick cached;
    auto first = std::make_unique<SceneFixture>();
    EXPECT_EQ(first->hits(cached, -23.0, -20.0).size(), 1u);
    first.reset();
    auto second = std::make_unique<SceneFixture>();  // likely at the same address
    second->models[0]->glShift(0.0, 40.0, 0.0);
    second->models[1]->glPlace(-23.0, -20.0, kDepth);
    const std::vector<const vz_Model*> found = second->hits(cached, -23.0, -20.0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], second->models[1].get());
}

// Every item whose sphere a plane set keeps comes out of the hierarchy,
// after building and after moving items about, one or many at a time.
TEST(SceneBVH, CollectsEverySphereThatThePlanesKeep) {
    std::mt19937 rng(7);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<vz_SceneBVH::Sphere> spheres(500);
    for (auto& s : spheres) s = {{real(-100, 100), real(-100, 100), real(-100, 100)}, real(0, 5)};
    vz_SceneBVH tree;
    tree.build(spheres);
    EXPECT_EQ(tree.getItemCount(), 500);
    EXPECT_LE(tree.getNodeCount(), 500);
    for (int round = 0; round < 200; ++round) {
        if (round % 2 == 1) {
            const int item = std::uniform_int_distribution<int>(0, 499)(rng);
            spheres[static_cast<std::size_t>(item)] = {{real(-150, 150), real(-150, 150), real(-150, 150)}, real(0, 20)};
            tree.update(item, spheres[static_cast<std::size_t>(item)]);
        } else if (round % 4 == 2) {
            // Many at once: spheres first, then every box.
            for (int k = 0; k < 200; ++k) {
                const int item = std::uniform_int_distribution<int>(0, 499)(rng);
                spheres[static_cast<std::size_t>(item)] = {{real(-150, 150), real(-150, 150), real(-150, 150)}, real(0, 20)};
                tree.setSphere(item, spheres[static_cast<std::size_t>(item)]);
            }
            tree.refitAll();
        }
        // A box of random planes of unit normal around a random point.
        double planes[6][4];
        const double c[3] = {real(-100, 100), real(-100, 100), real(-100, 100)};
        for (int i = 0; i < 6; ++i) {
            double n[3] = {real(-1, 1), real(-1, 1), real(-1, 1)};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double& v : n) v /= len;
            const double reach = real(0, 30);
            planes[i][0] = n[0];
            planes[i][1] = n[1];
            planes[i][2] = n[2];
            planes[i][3] = reach - (n[0] * c[0] + n[1] * c[1] + n[2] * c[2]);
        }
        std::vector<int> got;
        tree.collect(planes, 6, got);
        std::sort(got.begin(), got.end());
        for (std::size_t i = 0; i < spheres.size(); ++i) {
            const vz_SceneBVH::Sphere& s = spheres[i];
            bool kept = true;
            for (const auto& p : planes)
                if (p[0] * s.centre[0] + p[1] * s.centre[1] + p[2] * s.centre[2] + p[3] < -s.radius)
                    kept = false;
            if (kept) {
                EXPECT_TRUE(std::binary_search(got.begin(), got.end(), static_cast<int>(i)))
                    << "round " << round << " item " << i;
            }
        }
        // And every item whose sphere a ray from c meets.
        const double d[3] = {real(-1, 1), real(-1, 1), round % 3 == 0 ? 0.0 : real(-1, 1)};
        got.clear();
        tree.collectRay(c, d, got);
        std::sort(got.begin(), got.end());
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (std::size_t i = 0; i < spheres.size(); ++i) {
            const vz_SceneBVH::Sphere& s = spheres[i];
            const double oc[3] = {s.centre[0] - c[0], s.centre[1] - c[1], s.centre[2] - c[2]};
            const double t = std::max(0.0, (oc[0] * d[0] + oc[1] * d[1] + oc[2] * d[2]) / dd);
            double miss = 0.0;
            for (int a = 0; a < 3; ++a) miss += (oc[a] - t * d[a]) * (oc[a] - t * d[a]);
            if (miss <= s.radius * s.radius) {
                EXPECT_TRUE(std::binary_search(got.begin(), got.end(), static_cast<int>(i)))
                    << "ray, round " << round << " item " << i;
            }
        }
    }
}

}  // namespace
