// SPDX-License-Identifier: MIT
#pragma once

// A GL test view with a graphics engine that draws a text layer over a
// small scene: a camera on the z axis looking at the origin under the
// scene's default perspective, black background.

#include <gtest/gtest.h>

#include <memory>

#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include "support/GlTestView.h"
#include <vz/text/vz_TextLayer.h>

namespace text_test {

using Rgba = GlTestView::Rgba;

// Smallest rectangle holding every pixel of the last picture that differs
// from `outside` by more than the tolerance (empty: width 0).
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};
Box boundsNotNear(const GlTestView& view, const Rgba& outside, int tolerance = 8);
// Same for pixels near `inside`.
Box boundsNear(const GlTestView& view, const Rgba& inside, int tolerance = 8);

// Text views stand away from the screen's origin, where windows without a
// position of their own (other tests', the examples') appear, so a parallel
// run does not stack them on one another.
constexpr int kViewScreenX = 1000;
constexpr int kViewScreenY = 40;

class TextViewFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 128;
    void SetUp() override;
    bool draw(int frames = 1) { return view->renderEngine(*engine, frames); }

    std::unique_ptr<GlTestView> view;
    std::unique_ptr<vz_GraphicsEngine> engine;
    vz_TextLayer* layer = nullptr;  // not owned: the engine owns it
    vz_Scene scene;
    vz_Model camera;
};

}  // namespace text_test
