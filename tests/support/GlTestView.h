// SPDX-License-Identifier: MIT
#pragma once

// A small OpenGL window for rendering tests under Xvfb (Mesa llvmpipe).
//
// Typical use:
//
//     ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
//     GlTestView view(64, 64);
//     vz_GraphicsEngine engine;
//     engine.prepare(view.w(), view.h());
//     engine.attachScene(&scene);
//     ASSERT_TRUE(view.renderEngine(engine, 2));       // two frames
//     EXPECT_TRUE(view.isNear(32, 32, GlTestView::rgb(1.0f, 0.5f, 0.0f)));
//
// Every frame runs inside the window's draw() with its GL context current;
// after each frame the back buffer is read back into memory (reading the
// front buffer after a swap returns black under llvmpipe). The pixel
// accessors see the picture of the last frame drawn.
//
// Coordinates: x counts columns from the left. `pixel(x, y)` counts rows
// from the TOP (window/mouse convention); `glPixel(x, y)` counts rows from the
// BOTTOM (glReadPixels / glViewport convention). Both return {0,0,0,0} for a
// position outside the picture.
//
// The window is shown on the first draw and hidden by the destructor. It
// requests RGB colour, double buffering and a depth buffer, the same mode as
// the toolkit's view widget.

#include <FL/Fl_Gl_Window.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "support/TestDisplay.h"

class GlTestView : public Fl_Gl_Window {
public:
    // One pixel, each channel 0..255.
    struct Rgba {
        int r = 0, g = 0, b = 0, a = 255;
        bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
        bool operator!=(const Rgba& o) const { return !(*this == o); }
    };

    // Default per-channel tolerance of the colour checks. Software GL is
    // exact, but lighting and fog go through float-to-byte rounding.
    static constexpr int kColorTolerance = 3;
    static constexpr const char* kNoDisplayMessage = testdisplay::kNoDisplayMessage;

    GlTestView(int width, int height, const char* title = "vz test view");
    ~GlTestView() override;

    // True when an X display is configured ($DISPLAY set). Without one, FLTK
    // would end the process on the first show().
    static bool displayAvailable();

    // Converts a float colour (0..1 per channel) to the bytes GL stores.
    static Rgba rgb(float r, float g, float b, float a = 1.0f);

    // Draws `frames` frames; each calls fn(frameIndex) inside draw() with the
    // context current, then reads the back buffer. `newContext` tells fn
    // whether FLTK reported the context as not valid (new context or resize),
    // which is when a view sets up its GL state. Returns false if the frames
    // could not all be drawn within a few seconds.
    using FrameFn = std::function<void(int frame, bool newContext)>;
    bool drawFrames(int frames, const FrameFn& fn);

    // Runs fn once inside draw() with the context current (one frame).
    bool runInContext(const std::function<void()>& fn);

    // Draws `frames` ordinary frames of a graphics engine as the toolkit's
    // view does: setupGLState() when the context is not valid, then
    // renderView(). The engine must be prepared (prepare) by the caller;
    // resizing is also the caller's business (resizeTo + engine.resizeView).
    template <class Engine>
    bool renderEngine(Engine& engine, int frames = 1) {
        return drawFrames(frames, [&engine](int, bool newContext) {
            if (newContext) engine.setupGLState();
            engine.renderView();
        });
    }

    // Resizes the window and lets FLTK process the change. The next draw sees
    // a context that is not valid.
    void resizeTo(int width, int height);

    // Size of the last picture read back, in pixels.
    int pictureWidth() const { return picW; }
    int pictureHeight() const { return picH; }

    // The last picture: RGBA bytes, rows bottom first (GL order).
    const std::vector<std::uint8_t>& pictureRgba() const { return picture; }

    // Pixel of the last picture; y counted from the top row.
    Rgba pixel(int x, int y) const;
    // Pixel of the last picture; y counted from the bottom row (GL order).
    Rgba glPixel(int x, int y) const;

    // Channel-wise comparison within `tolerance` (alpha not compared).
    static bool near(const Rgba& actual, const Rgba& expected, int tolerance = kColorTolerance);

    // gtest-friendly check of pixel(x, y) (y from the top) against a colour.
    ::testing::AssertionResult isNear(int x, int y, const Rgba& expected,
                                      int tolerance = kColorTolerance) const;

    // Number of pixels of the last picture within `tolerance` of a colour.
    int countNear(const Rgba& expected, int tolerance = kColorTolerance) const;

    // First GL error (glGetError) seen after the frame functions of the last
    // drawFrames/renderEngine call, or GL_NO_ERROR (0).
    unsigned glError() const { return firstGlError; }

    // Number of draw() calls so far.
    int drawCount() const { return draws; }

protected:
    void draw() override;

private:
    void readBack();

    const FrameFn* frameFn = nullptr;  // not owned: valid during drawFrames only
    int frameIndex = 0;
    int draws = 0;
    unsigned firstGlError = 0;
    int picW = 0, picH = 0;
    std::vector<std::uint8_t> picture;  // RGBA rows, bottom row first
};

std::ostream& operator<<(std::ostream& os, const GlTestView::Rgba& c);
