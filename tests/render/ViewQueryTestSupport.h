// SPDX-License-Identifier: MIT
#pragma once

// Shared set-up of the picking and view-query tests: a 64 x 64 view whose
// orthographic projection maps one space unit to one pixel, with the
// default camera at the origin looking along -z. Window point (x, y) (from
// the top-left corner, y down) lies over space point (x - 32, 31 - y) for
// the conversions, and the pick area around (x, y) is centred on space
// point (x - 32, 32 - y).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/GlTestView.h"

namespace viewquery {

constexpr int kSize = 64;
constexpr double kNear = 1.0;
constexpr double kFar = 101.0;

inline ::testing::AssertionResult Near(const vz_Vector& actual, const vz_Vector& expected,
                                       double tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not (" << expected.x << ", " << expected.y
                                         << ", " << expected.z << ")";
}

// Window depth of a point at distance d ahead of the camera under the
// orthographic test projection.
inline double orthoDepth(double d) { return (d - kNear) / (kFar - kNear); }

// A material that shows r, g, b unlit.
inline vz_Material flatMaterial(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0f, 0.0f, 0.0f);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

// A square facing the camera: side 2 * half, centred on (cx, cy, z).
// Vertices 0 (-,-), 1 (+,-), 2 (+,+), 3 (-,+); face 0; edges in the face
// set's order: 0 (0,1), 1 (0,3), 2 (1,2), 3 (2,3).
struct Square {
    vz_IndexFaceSet set;
    vz_Model model;
    Square(double cx, double cy, double z, double half, const vz_Material& m,
           vz_DrawMode flags = VZ_DRAW_FACES)
        : model(&set) {
        const std::vector<vz_Vector> corners = {
            {-half, -half, 0.0}, {half, -half, 0.0}, {half, half, 0.0}, {-half, half, 0.0}};
        const std::vector<std::vector<int>> faces = {{1, 2, 3, 4}};
        set.buildFromLists(&corners, &faces, nullptr, false);
        model.glPlace(cx, cy, z);
        model.assignMaterial(m);
        model.setDrawFlags(flags);
        model.setPickable(true);
    }
};

// A fresh window (hence GL context) per test and an engine prepared with
// the context generation at 1, so viewport and projection are re-applied
// only when something asks for it.
class ViewQueryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        savedGeneration = vz_GraphicsEngine::contextGeneration;
        vz_GraphicsEngine::contextGeneration = 0;
        engine.prepare(kSize, kSize);
        scene.setProjection(&ortho);
    }
    void TearDown() override { vz_GraphicsEngine::contextGeneration = savedGeneration; }

    // Draws one ordinary frame as the view widget does, then runs fn with
    // the context still current and before the swap.
    void inFrame(const std::function<void()>& fn) {
        ASSERT_TRUE(view.drawFrames(1, [&](int, bool newContext) {
            if (newContext) engine.setupGLState();
            engine.renderView();
            fn();
        }));
        EXPECT_EQ(view.glError(), 0u);
    }

    std::uint32_t savedGeneration = 0;
    GlTestView view{kSize, kSize};
    vz_GraphicsEngine engine;
    vz_Ortho ortho{-kSize / 2.0, kSize / 2.0, -kSize / 2.0, kSize / 2.0, kNear, kFar};
    vz_Scene scene;
};

}  // namespace viewquery
