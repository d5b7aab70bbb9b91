// SPDX-License-Identifier: MIT
#pragma once

// The off-screen counterpart of GlTestView: the same frame, context and
// pixel calls, drawn into an off-screen GL context with no display at all,
// so a rendering test written against one runs on the other unchanged.

#include <cstdint>
#include <functional>
#include <vector>

#include <vz/offscreen/vz_OffscreenContext.h>

class OffscreenTestView {
public:
    struct Rgba {
        int r = 0, g = 0, b = 0, a = 255;
    };
    static constexpr const char* kNoDisplayMessage =
        "no off-screen GL context (EGL on Mesa's surfaceless platform) in this process";

    OffscreenTestView(int width, int height);

    // Whether off-screen contexts can be made here.
    static bool displayAvailable();

    using FrameFn = std::function<void(int frame, bool newContext)>;
    // As GlTestView::drawFrames: fn(frame, newContext) with the context
    // current, then the picture is read back. False without a context.
    bool drawFrames(int frames, const FrameFn& fn);
    bool runInContext(const std::function<void()>& fn);
    template <class Engine>
    bool renderEngine(Engine& engine, int frames = 1) {
        return drawFrames(frames, [&engine](int, bool newContext) {
            if (newContext) engine.setupGLState();
            engine.renderView();
        });
    }
    // The next frame sees a new context size (newContext), as after a
    // window resize.
    void resizeTo(int width, int height);

    int pictureWidth() const { return picW; }
    int pictureHeight() const { return picH; }
    // y counted from the top row.
    Rgba pixel(int x, int y) const;
    unsigned glError() const { return firstGlError; }

private:
    void readBack();

    vz_OffscreenContext context;
    bool fresh = true;  // no frame drawn since the context was made or resized
    unsigned firstGlError = 0;
    int picW = 0, picH = 0;
    std::vector<std::uint8_t> picture;  // RGBA rows, bottom row first
};
