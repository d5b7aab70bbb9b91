// SPDX-License-Identifier: MIT
// The nearest-hit ray query: which face of which model a world-space ray
// meets first, where and how far along. Pure geometry: no GL context.
#include <gtest/gtest.h>

#include <cmath>

#include <vz/model/vz_Model.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>

namespace {

constexpr double kTolerance = 1e-9;

class PickRayTest : public ::testing::Test {
protected:
    // A 2 x 2 x 2 box at (x, y, z) drawing the given faces.
    vz_Model& addBox(double x, double y, double z, vz_DrawMode flags = VZ_DRAW_FACES) {
        models.emplace_back(new vz_Model(&box));
        vz_Model& m = *models.back();
        m.glPlace(x, y, z);
        m.setDrawFlags(flags);
        m.setPickable(true);
        scene.addModel(&m);
        return m;
    }
    bool ray(const vz_Vector& origin, const vz_Vector& direction) {
        return pick.pickRay(&scene, origin, direction, &hit);
    }

    vz_Block box{2.0, 2.0, 2.0};
    std::vector<std::unique_ptr<vz_Model>> models;
    vz_Scene scene;
    vz_CpuPick pick;
    vz_RayHit hit;
};

TEST_F(PickRayTest, FindsTheNearestFaceWithItsPointAndDistance) {
    addBox(0, 0, -20);
    vz_Model& nearer = addBox(0.5, 0, -10);
    ASSERT_TRUE(ray({0.25, 0.5, 0}, {0, 0, -2}));
    EXPECT_EQ(hit.model, &nearer);
    EXPECT_NEAR(hit.distance, 9.0, kTolerance);
    EXPECT_NEAR(hit.point.x, 0.25, kTolerance);
    EXPECT_NEAR(hit.point.y, 0.5, kTolerance);
    EXPECT_NEAR(hit.point.z, -9.0, kTolerance);
    // The face the point lies on faces +z, toward the ray's origin.
    const std::vector<int> corners = box.getFaceVertices(hit.face);
    for (int v : corners) EXPECT_NEAR(box.getVertexPosition(v).z, 1.0, 1e-6);
}

TEST_F(PickRayTest, SeesFacesFromTheSidesTheirModelsDraw) {
    struct Case {
        const char* what;
        vz_DrawMode flags;
        double distance;  // from inside the box, at its centre
    } cases[] = {
        {"front faces: the inside shows nothing, the next box is hit", VZ_DRAW_FACES, 9.0},
        {"back faces: the inside wall", VZ_DRAW_BACK_FACES, 1.0},
        {"both faces: the inside wall", VZ_DRAW_BOTH_FACES, 1.0},
        {"no faces drawn: passed through", VZ_DRAW_LINES, 9.0},
    };
    for (const Case& c : cases) {
        // Models do not leave their scenes when they die.
        scene.removeAllModels();
        models.clear();
        addBox(0, 0, 0, c.flags);
        addBox(0, 0, -10);
        ASSERT_TRUE(ray({0, 0.3, 0}, {0, 0, -1})) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, kTolerance) << c.what;
    }
}

TEST_F(PickRayTest, FollowsParentsScalesAndMirrors) {
    vz_Model& parent = addBox(0, 0, -30);
    parent.setPickable(false);
    vz_Model& child = addBox(0, 0, 0);
    child.setParentModel(&parent, false);
    child.glPlace(4, 0, 0);
    // Three times as wide: the box spans x 1 ... 7 and z -31 ... -29.
    child.setScale(3.0, 1.0, 1.0);
    ASSERT_TRUE(ray({6.5, 0.5, -20}, {0, 0, -1}));
    EXPECT_EQ(hit.model, &child);
    EXPECT_NEAR(hit.distance, 9.0, kTolerance);
    EXPECT_NEAR(hit.point.x, 6.5, kTolerance);
    EXPECT_NEAR(hit.point.z, -29.0, kTolerance);

    // Mirrored along z: the corners run the other way round on screen, so
    // with back faces culled the box shows its far wall from inside, as GL
    // draws it.
    child.setScale(3.0, 1.0, -1.0);
    ASSERT_TRUE(ray({6.5, 0.5, -20}, {0, 0, -1}));
    EXPECT_NEAR(hit.distance, 11.0, kTolerance);
}

TEST_F(PickRayTest, EqualDistancesGoToTheModelDrawnFirst) {
    vz_Model& first = addBox(0, 0, -10);
    addBox(0, 0, -10);
    ASSERT_TRUE(ray({0.1, 0.1, 0}, {0, 0, -1}));
    EXPECT_EQ(hit.model, &first);
}

TEST_F(PickRayTest, FindsNothingWhereThereIsNothingToFind) {
    vz_Model& m = addBox(0, 0, -10);
    struct Case {
        const char* what;
        vz_Vector origin;
        vz_Vector direction;
    } cases[] = {
        {"pointing away", {0, 0, 0}, {0, 0, 1}},
        {"passing by", {5, 0, 0}, {0, 0, -1}},
        {"no direction", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        hit.model = nullptr;
        EXPECT_FALSE(ray(c.origin, c.direction)) << c.what;
        EXPECT_EQ(hit.model, nullptr) << c.what;
    }
    m.setPickable(false);
    EXPECT_FALSE(ray({0, 0, 0}, {0, 0, -1}));
    EXPECT_FALSE(pick.pickRay(nullptr, {0, 0, 0}, {0, 0, -1}, &hit));
}

}  // namespace
