// SPDX-License-Identifier: MIT
// The two demonstration scenes without a window: what they register, where
// their camera stands, how they move per step and what they print while they
// come and go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "ScC_1.h"
#include "ScC_2.h"
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/StreamCapture.h"
#include "support/TempFile.h"

namespace {

// Absolute, for one coordinate at a time. It also bounds the rounding that builds up over as many
// as 2000 calls of onFrame.
constexpr double kPoseTolerance = 1e-9;

// Everything the process writes to standard output while it lives.
class StdoutCapture : public StreamCapture {
public:
    // On POSIX, 1 is the file descriptor of standard output.
    StdoutCapture() : StreamCapture(1) {}
};

// Compares addresses, so an equal but separate model does not count as contained.
bool contains(const std::vector<vz_Model*>& list, const vz_Model* m) {
    return std::find(list.begin(), list.end(), m) != list.end();
}

void expectNear(const vz_Vector& actual, const vz_Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, kPoseTolerance);
    EXPECT_NEAR(actual.y, expected.y, kPoseTolerance);
    EXPECT_NEAR(actual.z, expected.z, kPoseTolerance);
}

// Measured from the shape's own origin, not the scene's: the sphere placed at (0, 15, 0) still
// yields its radius 5. A missing shape, or one that is not a vz_IndexFaceSet, yields 0, which then
// fails the size expectations instead of passing unnoticed.
double farthestVertex(const vz_Model& model) {
    const auto* mesh = dynamic_cast<const vz_IndexFaceSet*>(model.getAttachedShape());
    double r = 0.0;
    if (!mesh) return r;
    for (int i = 0; i < mesh->getVertexCount(); ++i) {
        const vz_Vector v = mesh->getVertexPosition(i);
        r = std::max(r, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    return r;
}

class DemoScenes : public ::testing::Test {
protected:
    // Runs before each test body, hence before a scene is constructed or compared with MatAmber,
    // MatRed or MatLightGrey.
    void SetUp() override { initDefaultMaterials(); }
};

}  // namespace

TEST_F(DemoScenes, EachSceneAnnouncesItsLifeInOrder) {
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer. Returning the base
        // pointer makes the destruction below go through ScC_Base.
        std::unique_ptr<ScC_Base> (*make)();
        const char* created;
        const char* destroyed;
    };
    const Case cases[] = {
        {"ScC_1", [] { return std::unique_ptr<ScC_Base>(new ScC_1); },
         "create ScC_Base\ncreate ScC_1\nnow  ScC_1\n", "destroy ScC_1\ndestroy ScC_Base\n"},
        {"ScC_2", [] { return std::unique_ptr<ScC_Base>(new ScC_2); },
         "create ScC_Base\ncreate ScC_2\nnow  ScC_2\n", "destroy ScC_2\ndestroy ScC_Base\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before make() runs, or the constructors' lines would go to the real output.
        StdoutCapture created;
        std::unique_ptr<ScC_Base> scene = c.make();
        EXPECT_EQ(created.take(), c.created);
        StdoutCapture destroyed;
        // Destroys the scene now, while the second capture is active. Left to the end of the
        // iteration, its lines would come after take().
        scene.reset();
        EXPECT_EQ(destroyed.take(), c.destroyed);
    }
}

TEST_F(DemoScenes, DestroyingThroughTheFogBaseRunsTheWholeChain) {
    vz_Fog* fog = nullptr;
    {
        // Takes the creation lines and ends with this block, so the capture below sees nothing but
        // the destruction.
        StdoutCapture quiet;
        fog = new ScC_2;
    }
    StdoutCapture destroyed;
    // The static type is vz_Fog, so ScC_2's destructor is reached only through a virtual
    // destructor in that base. The lines come out derived class first.
    delete fog;
    EXPECT_EQ(destroyed.take(), "destroy ScC_2\ndestroy ScC_Base\n");
}

TEST_F(DemoScenes, BothScenesLookAtTheLitAmberCubeFromTheFront) {
    // Declared before the scenes and therefore destroyed after them, so their farewell lines are
    // swallowed as well.
    StdoutCapture quiet;
    ScC_1 first;
    ScC_2 second;
    // The casts give both list elements one type, without which the loop's initializer list could
    // not be deduced.
    for (const ScC_Base* scene : {static_cast<const ScC_Base*>(&first),
                                  static_cast<const ScC_Base*>(&second)}) {
        EXPECT_EQ(scene->getCamera(), &scene->getCameraModel());
        expectNear(scene->getCameraModel().getPos(), vz_Vector(0, 0, 100));
        expectNear(scene->getCameraModel().getDirVec(), vz_Vector(0, 0, -1));

        const vz_Model& light = scene->getLightModel();
        EXPECT_TRUE(contains(scene->getLightModels(), &light));
        EXPECT_FALSE(contains(scene->getModels(), &light));
        // An assertion, not an expectation, because the next line dereferences the pointer.
        ASSERT_NE(light.getOwnMaterial(), nullptr);
        EXPECT_TRUE(*light.getOwnMaterial() == MatLightGrey);
        expectNear(light.getDirVec(), vz_Vector(0, 0, -1));

        const vz_Model& block = scene->getBlockModel();
        EXPECT_TRUE(contains(scene->getModels(), &block));
        ASSERT_NE(block.getOwnMaterial(), nullptr);
        EXPECT_TRUE(*block.getOwnMaterial() == MatAmber);
        expectNear(block.getPos(), vz_Vector(0, 0, 0));
        // A 10-unit cube centred on the origin reaches sqrt(75) at its corners.
        EXPECT_NEAR(farthestVertex(block), std::sqrt(75.0), 1e-6);
    }
    EXPECT_EQ(first.getModels().size(), 1u);
    EXPECT_EQ(second.getModels().size(), 2u);
    const vz_Model& sphere = second.getSphereModel();
    EXPECT_TRUE(contains(second.getModels(), &sphere));
    ASSERT_NE(sphere.getOwnMaterial(), nullptr);
    EXPECT_TRUE(*sphere.getOwnMaterial() == MatRed);
    // With radius 5 the sphere reaches down to y = 10, while the cube's top face lies at y = 5, so
    // the two do not touch.
    expectNear(sphere.getPos(), vz_Vector(0, 15, 0));
    EXPECT_NEAR(farthestVertex(sphere), 5.0, 1e-6);
}

TEST_F(DemoScenes, FirstSceneTurnsTheCubeInPlaceAboutTheVerticalAxis) {
    StdoutCapture quiet;
    ScC_1 scene;
    // 500 steps make 90 degrees, which is 0.18 degrees a step. The turn is positive about +y,
    // taking -z to -x.
    for (int i = 0; i < 500; ++i) scene.onFrame();
    const vz_Model& block = scene.getBlockModel();
    expectNear(block.getPos(), vz_Vector(0, 0, 0));
    expectNear(block.getDirVec(), vz_Vector(-1, 0, 0));  // a quarter turn from -z
    expectNear(block.getUpDirVec(), vz_Vector(0, 1, 0));
}

TEST_F(DemoScenes, SecondSceneCarriesTheSphereAroundTheViewingAxisAndLeavesTheCube) {
    StdoutCapture quiet;
    ScC_2 scene;
    const vz_Model& sphere = scene.getSphereModel();
    for (int i = 0; i < 500; ++i) scene.onFrame();
    expectNear(sphere.getPos(), vz_Vector(-15, 0, 0));
    // The index goes on from 500, so the total is 2000 steps of 0.18 degrees: one full circle,
    // back to the starting point above the cube.
    for (int i = 500; i < 2000; ++i) scene.onFrame();
    expectNear(sphere.getPos(), vz_Vector(0, 15, 0));
    expectNear(scene.getBlockModel().getPos(), vz_Vector(0, 0, 0));
    expectNear(scene.getBlockModel().getDirVec(), vz_Vector(0, 0, -1));
    expectNear(scene.getBlockModel().getUpDirVec(), vz_Vector(0, 1, 0));
}

TEST_F(DemoScenes, ASceneBuiltAgainStartsFromItsFirstPose) {
    StdoutCapture quiet;
    auto scene = std::make_unique<ScC_2>();
    for (int i = 0; i < 100; ++i) scene->onFrame();
    // The new scene is built before the assignment destroys the old one, so both exist for a
    // moment. The old sphere has moved by 18 degrees by then, and none of that may carry over.
    scene = std::make_unique<ScC_2>();
    expectNear(scene->getSphereModel().getPos(), vz_Vector(0, 15, 0));
}
