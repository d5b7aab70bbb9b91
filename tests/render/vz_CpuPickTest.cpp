// SPDX-License-Identifier: MIT
// The CPU pick on hand-made scenes where the answer hangs on a rule: a face
// seen edge-on, a vertex on the pick square's border, models behind the near
// plane, a hidden point. Each is picked with both methods; the CPU pick must
// give the selection pass's entries and the expected ones.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PickComparison.h"
#include "ViewQueryTestSupport.h"
#include <vz/render/vz_CpuPick.h>
#include <vz/render/vz_PickData.h>
#include <vz/shape/vz_Point.h>

using pickcompare::Entry;
using pickcompare::entriesOf;
using viewquery::flatMaterial;
using viewquery::ViewQueryFixture;

namespace {

constexpr double kDepthTolerance = 1e-4;

struct Expected {
    int id;
    vz_ObjectType type;
};

class CpuPickTest : public ViewQueryFixture {
protected:
    // Picks with both methods inside one drawn frame.
    void pickBoth(int size, int x, int y) {
        inFrame([&] {
            engine.setPickMethod(VZ_PICK_GL_SELECT);
            engine.pickElements(&glData, size, x, y);
            engine.setPickMethod(VZ_PICK_CPU);
            engine.pickElements(&cpuData, size, x, y);
        });
    }

    // The CPU pick's entries are the selection pass's and the expected ones.
    ::testing::AssertionResult gives(const vz_Model* model, const std::vector<Expected>& expected) {
        const std::vector<Entry> cpu = entriesOf(cpuData);
        const ::testing::AssertionResult same =
            pickcompare::sameEntries(cpu, entriesOf(glData), kDepthTolerance);
        if (!same) return ::testing::AssertionFailure() << "CPU against GL: " << same.message();
        std::vector<Entry> want;
        for (const Expected& e : expected) want.push_back({model, e.id, e.type, 0.0, 0.0});
        if (!pickcompare::sameElements(cpu, want))
            return ::testing::AssertionFailure() << "entries " << pickcompare::describe(cpu)
                                                 << "\nexpected " << pickcompare::describe(want);
        return ::testing::AssertionSuccess();
    }

    // A model of a face set built from the lists, placed at (0, 0, z).
    vz_Model& addFaceSet(const std::vector<vz_Vector>& points,
                         const std::vector<std::vector<int>>& faces, double z, vz_DrawMode flags) {
        sets.emplace_back(new vz_IndexFaceSet);
        EXPECT_TRUE(sets.back()->buildFromLists(&points, &faces, nullptr, false));
        models.emplace_back(new vz_Model(sets.back().get()));
        vz_Model& m = *models.back();
        m.glPlace(0.0, 0.0, z);
        m.assignMaterial(flatMaterial(1, 0, 0));
        m.setDrawFlags(flags);
        m.setPickable(true);
        scene.addModel(&m);
        return m;
    }

    void SetUp() override {
        ViewQueryFixture::SetUp();
        engine.attachScene(&scene);
    }

    vz_PickData glData;
    vz_PickData cpuData;
    std::vector<std::unique_ptr<vz_IndexFaceSet>> sets;
    std::vector<std::unique_ptr<vz_Model>> models;
};

// A square lying in the plane y = 0, seen exactly edge-on by the camera
// looking down -z: corners 0 (-x, -z), 1 (+x, -z), 2 (+x, +z), 3 (-x, +z);
// edges 0 (0,1), 1 (0,3), 2 (1,2), 3 (2,3).
const std::vector<vz_Vector> kEdgeOnSquare = {
    {-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
const std::vector<std::vector<int>> kOneQuad = {{1, 2, 3, 4}};

TEST_F(CpuPickTest, AFaceSeenEdgeOnIsPickedOnlyWhereNoFacesAreCulled) {
    // The face covers no area on screen: GL counts it as a back face, so
    // culling back faces drops it, while culling front faces or none keeps
    // it, at depth 1 (its polygon offset has no bound). The two edges across the view line are hit, the two running
    // along it are not.
    struct Case {
        const char* what;
        vz_DrawMode flags;
        std::vector<Expected> expected;
    } cases[] = {
        {"front faces", static_cast<vz_DrawMode>(VZ_DRAW_FACES | VZ_DRAW_LINES),
         {{0, VZ_EDGE}, {3, VZ_EDGE}}},
        {"back faces", static_cast<vz_DrawMode>(VZ_DRAW_BACK_FACES | VZ_DRAW_LINES),
         {{0, VZ_LOOP}, {0, VZ_EDGE}, {3, VZ_EDGE}}},
        {"both faces", static_cast<vz_DrawMode>(VZ_DRAW_BOTH_FACES | VZ_DRAW_LINES),
         {{0, VZ_LOOP}, {0, VZ_EDGE}, {3, VZ_EDGE}}},
    };
    for (const Case& c : cases) {
        scene.removeAllModels();
        vz_Model& m = addFaceSet(kEdgeOnSquare, kOneQuad, -50.0, c.flags);
        pickBoth(3, 32, 32);
        EXPECT_TRUE(gives(&m, c.expected)) << c.what;
    }
    EXPECT_DOUBLE_EQ(cpuData.getEntryNear(0), 1.0);
}

TEST_F(CpuPickTest, AVertexOnThePickSquaresBorderIsPicked) {
    // A 4 x 4 pick at window (32, 32) covers space x and y from -2 to 2.
    // The square's left corners lie on the border x = 2, its right corners
    // outside; the face and the left edge touch the border.
    const std::vector<vz_Vector> square = {{2, -1, 0}, {4, -1, 0}, {4, 1, 0}, {2, 1, 0}};
    vz_Model& m = addFaceSet(square, kOneQuad, -50.0,
                             static_cast<vz_DrawMode>(VZ_DRAW_POINTS | VZ_DRAW_LINES));
    pickBoth(4, 32, 32);
    EXPECT_TRUE(gives(&m, {{0, VZ_VERTEX}, {3, VZ_VERTEX}, {1, VZ_EDGE}}));

    // Moved right by a hundredth of a unit: nothing touches the area.
    m.glPlace(0.01, 0.0, -50.0);
    pickBoth(4, 32, 32);
    EXPECT_TRUE(gives(&m, {}));
}

TEST_F(CpuPickTest, ModelsBehindTheNearPlaneAreNotPicked) {
    const std::vector<vz_Vector> square = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    const vz_DrawMode all = static_cast<vz_DrawMode>(VZ_DRAW_FACES | VZ_DRAW_POINTS | VZ_DRAW_LINES);
    struct Case {
        const char* what;
        double z;
    } cases[] = {
        {"between the camera and the near plane", -0.5},
        {"behind the camera", 10.0},
    };
    for (const Case& c : cases) {
        scene.removeAllModels();
        vz_Model& m = addFaceSet(square, kOneQuad, c.z, all);
        pickBoth(9, 32, 32);
        EXPECT_TRUE(gives(&m, {})) << c.what;
    }

    // A square tilted through the near plane: its near half is cut away, so
    // a pick there finds nothing and one over its far half finds the face
    // with depths from the near plane on.
    scene.removeAllModels();
    const std::vector<vz_Vector> tilted = {{-5, -5, 5}, {5, -5, 5}, {5, 5, -15}, {-5, 5, -15}};
    vz_Model& m = addFaceSet(tilted, kOneQuad, -2.0, VZ_DRAW_FACES);
    pickBoth(1, 32, 32 + 4);  // space y = -4: z = 1, behind the near plane
    EXPECT_TRUE(gives(&m, {}));
    pickBoth(1, 32, 32 - 4);  // space y = 4: z = -17, in front
    EXPECT_TRUE(gives(&m, {{0, VZ_LOOP}}));
}

TEST_F(CpuPickTest, AHiddenPointIsNotPicked) {
    // Points 0 and 2 under the pick, 1 removed (a gap in the ids), 2 hidden.
    const std::vector<vz_Vector> points = {{0, 0, 0}, {20, 0, 0}, {1, 0, 0}};
    vz_Point set(&points);
    set.removePoint(1);
    set.setPointDrawn(2, false);
    vz_Model m(&set);
    m.glPlace(0.0, 0.0, -50.0);
    m.assignMaterial(flatMaterial(1, 0, 0));
    m.setDrawFlags(VZ_DRAW_POINTS);
    m.setPickable(true);
    scene.addModel(&m);
    pickBoth(5, 32, 32);
    EXPECT_TRUE(gives(&m, {{0, VZ_VERTEX}}));
    set.setPointDrawn(2, true);
    pickBoth(5, 32, 32);
    EXPECT_TRUE(gives(&m, {{0, VZ_VERTEX}, {2, VZ_VERTEX}}));
    scene.removeModel(&m);
}

TEST_F(CpuPickTest, ThePickMethodIsTheCpuPickUnlessSetOtherwise) {
    vz_GraphicsEngine fresh;
    EXPECT_EQ(fresh.getPickMethod(), VZ_PICK_CPU);
    fresh.setPickMethod(VZ_PICK_GL_SELECT);
    EXPECT_EQ(fresh.getPickMethod(), VZ_PICK_GL_SELECT);
}

}  // namespace
