// SPDX-License-Identifier: MIT
#include "support/OffscreenTestView.h"

#include <GL/gl.h>

// Draws frames straight into an off-screen context, with no event loop to wait for, and copies the
// pixels to memory after each one. The fresh flag starts true and is set again by resizeTo, so the
// next frame drawn sets the viewport and tells its function to set up GL state. The pixel
// accessors read the copy, so a resize shows in them only after another frame.
OffscreenTestView::OffscreenTestView(int width, int height) : context(width, height) {}

bool OffscreenTestView::displayAvailable() { return vz_OffscreenContext::isAvailable(); }

bool OffscreenTestView::drawFrames(int frames, const FrameFn& fn) {
    firstGlError = 0;
    if (!context.makeCurrent()) return false;
    for (int frame = 0; frame < frames; ++frame) {
        if (fresh) glViewport(0, 0, context.getWidth(), context.getHeight());
        fn(frame, fresh);
        // Three frames on a new context thus get newContext true, false, false.
        fresh = false;
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            if (firstGlError == 0) firstGlError = e;
        }
        readBack();
    }
    return true;
}

bool OffscreenTestView::runInContext(const std::function<void()>& fn) {
    return drawFrames(1, [&fn](int, bool) { fn(); });
}

void OffscreenTestView::resizeTo(int width, int height) {
    context.resize(width, height);
    fresh = true;
}

void OffscreenTestView::readBack() {
    picW = context.getWidth();
    picH = context.getHeight();
    picture.assign(static_cast<std::size_t>(picW) * static_cast<std::size_t>(picH) * 4, 0);
    GLint oldPack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldPack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, picW, picH, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    glPixelStorei(GL_PACK_ALIGNMENT, oldPack);
}

OffscreenTestView::Rgba OffscreenTestView::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= picW || y >= picH) return Rgba{0, 0, 0, 0};
    // Rows are stored bottom first: with picH 48, y 0 from the top reads row 47.
    const std::size_t row = static_cast<std::size_t>(picH - 1 - y);
    const std::uint8_t* p = &picture[(row * static_cast<std::size_t>(picW) + static_cast<std::size_t>(x)) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}
