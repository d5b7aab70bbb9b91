// SPDX-License-Identifier: MIT
#include "TextTestSupport.h"

#include <algorithm>
#include <climits>

namespace text_test {

namespace {
// Measures the drawn picture by scanning it for pixels that match a condition, and sets up the
// view, engine, text layer and camera that the drawing tests share. The bounds start inverted, so
// the first match sets all four edges, and right stays -1 when nothing matches.
template <class Pred>
Box bounds(const GlTestView& view, Pred pred) {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < view.pictureHeight(); ++y)
        for (int x = 0; x < view.pictureWidth(); ++x)
            if (pred(view.pixel(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return Box{};
    // Both edges are inclusive: matches from x 3 to x 7 give a width of 5.
    return Box{left, top, right - left + 1, bottom - top + 1};
}
}  // namespace

Box boundsNotNear(const GlTestView& view, const Rgba& outside, int tolerance) {
    return bounds(view, [&](const Rgba& p) { return !GlTestView::near(p, outside, tolerance); });
}

Box boundsNear(const GlTestView& view, const Rgba& inside, int tolerance) {
    return bounds(view, [&](const Rgba& p) { return GlTestView::near(p, inside, tolerance); });
}

void TextViewFixture::SetUp() {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    view = std::make_unique<GlTestView>(kSize, kSize, "vz text test");
    view->position(kViewScreenX, kViewScreenY);
    engine = std::make_unique<vz_GraphicsEngine>();
    engine->prepare(kSize, kSize);
    auto owned = std::make_unique<vz_TextLayer>();
    // The raw pointer is taken before the move, which leaves owned empty.
    layer = owned.get();
    engine->setFrameLayer(std::move(owned));
    camera.glPlace(0.0, 0.0, 50.0);
    camera.glFocus(0.0, 0.0, 0.0);
    scene.setCamera(&camera);
    scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
    engine->attachScene(&scene);
}

}  // namespace text_test
