// SPDX-License-Identifier: MIT
#include "support/GlTestView.h"

#include "support/TestDisplay.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <cmath>
#include <cstdlib>

namespace {

// How long a frame may take to appear before drawFrames gives up. Xvfb maps
// a window within milliseconds; this only guards against a hung display.
constexpr double kFrameWaitStep = 0.01;
// 500 steps of 0.01 s allow about 5 seconds for each frame, not for a whole drawFrames call.
constexpr int kFrameWaitSteps = 500;

// Clamps before scaling, then rounds to nearest: 0.5 gives 127.5 and so 128, while 1.2 gives 255.
int toByte(float v) {
    if (v < 0.0f) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    return static_cast<int>(std::lround(v * 255.0f));
}

}  // namespace

GlTestView::GlTestView(int width, int height, const char* title)
    : Fl_Gl_Window(0, 0, width, height, title) {
    mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
}

GlTestView::~GlTestView() { hide(); }

bool GlTestView::displayAvailable() { return testdisplay::displayAvailable(); }

GlTestView::Rgba GlTestView::rgb(float r, float g, float b, float a) {
    return Rgba{toByte(r), toByte(g), toByte(b), toByte(a)};
}

// Requests one redraw at a time and watches draws, which draw() raises as its last step, so a
// changed count means the frame was drawn and read back. fn is held by pointer and dropped before
// returning; a redraw FLTK makes later on its own then runs no frame function.
bool GlTestView::drawFrames(int frames, const FrameFn& fn) {
    firstGlError = 0;
    frameFn = &fn;
    if (!shown()) show();
    bool ok = true;
    for (frameIndex = 0; frameIndex < frames; ++frameIndex) {
        const int before = draws;
        redraw();
        int steps = 0;
        while (draws == before && steps < kFrameWaitSteps) {
            Fl::flush();
            // Handles events, such as the window being mapped, when the flush alone did not lead
            // to a draw.
            if (draws == before) Fl::wait(kFrameWaitStep);
            ++steps;
        }
        if (draws == before) {
            ok = false;
            break;
        }
    }
    frameFn = nullptr;
    return ok;
}

bool GlTestView::runInContext(const std::function<void()>& fn) {
    return drawFrames(1, [&fn](int, bool) { fn(); });
}

void GlTestView::resizeTo(int width, int height) {
    size(width, height);
    for (int i = 0; i < 5; ++i) Fl::wait(kFrameWaitStep);
}

void GlTestView::draw() {
    // Read before the frame function runs and passed on to it; FLTK marks the context valid once
    // draw() has returned.
    const bool newContext = !valid();
    if (frameFn != nullptr) {
        (*frameFn)(frameIndex, newContext);
        // glGetError hands out one recorded error per call, so the loop empties them all and none
        // is blamed on the next frame. Only the first is kept, across all frames of a drawFrames
        // call.
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            if (firstGlError == 0) firstGlError = e;
        }
    }
    readBack();
    ++draws;
}

void GlTestView::readBack() {
    // Size in real pixels, which can exceed w() and h() on a scaled display.
    picW = pixel_w();
    picH = pixel_h();
    picture.assign(static_cast<std::size_t>(picW) * picH * 4, 0);
    if (picture.empty()) return;
    GLint oldPack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldPack);
    // glPixel expects rows of exactly picW * 4 bytes; an alignment of 8 would pad rows of odd
    // width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, picW, picH, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    glPixelStorei(GL_PACK_ALIGNMENT, oldPack);
}

GlTestView::Rgba GlTestView::glPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= picW || y >= picH) return Rgba{0, 0, 0, 0};
    // With picW 64, pixel (2, 1) starts at byte (64 + 2) * 4 = 264.
    const std::uint8_t* p = &picture[(static_cast<std::size_t>(y) * picW + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

// With picH 64, y 0 becomes row 63. Positions outside stay outside, -1 becoming 64 and 64 becoming
// -1, so glPixel's range check covers them.
GlTestView::Rgba GlTestView::pixel(int x, int y) const { return glPixel(x, picH - 1 - y); }

bool GlTestView::near(const Rgba& actual, const Rgba& expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

::testing::AssertionResult GlTestView::isNear(int x, int y, const Rgba& expected, int tolerance) const {
    const Rgba actual = pixel(x, y);
    if (near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << " from top) is " << actual
                                         << ", expected " << expected << " within " << tolerance;
}

int GlTestView::countNear(const Rgba& expected, int tolerance) const {
    int n = 0;
    for (int y = 0; y < picH; ++y)
        for (int x = 0; x < picW; ++x)
            if (near(glPixel(x, y), expected, tolerance)) ++n;
    return n;
}

std::ostream& operator<<(std::ostream& os, const GlTestView::Rgba& c) {
    return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
