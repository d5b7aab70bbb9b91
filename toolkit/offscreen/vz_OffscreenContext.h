// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

// A desktop OpenGL compatibility context with an off-screen picture of its
// own, made with no X server or display at all: EGL on Mesa's surfaceless
// platform and a pbuffer surface (single-buffered, RGB, the deepest depth
// buffer offered). vz_OffscreenView draws through one; anything else that
// issues GL calls may use one too.
//
// A multisampled context draws into a multisampled framebuffer object of the
// picture's size, bound while the context is current; resolve() copies it
// into the picture, which glReadPixels then reads (Mesa's pbuffers accept a
// multisampled configuration but draw with one sample).
//
// Without EGL (no library, no surfaceless platform, no fitting configuration)
// the constructor reports once and isReady() is false; makeCurrent then
// fails.
class VZ_EXPORT vz_OffscreenContext {
public:
    // samples > 1 asks for that many samples per pixel; without such a
    // configuration the context falls back to one sample (see getSamples).
    // Sizes below 1 are taken as 1.
    vz_OffscreenContext(int width, int height, int samples = 0);
    // Releases the context if it is current; leaves no context current.
    ~vz_OffscreenContext();
    vz_OffscreenContext(const vz_OffscreenContext&) = delete;
    vz_OffscreenContext& operator=(const vz_OffscreenContext&) = delete;

    // Whether this process can make off-screen contexts at all (tried once).
    static bool isAvailable();
    // Whether the constructor (or the last resize) left a working context and
    // picture.
    bool isReady() const { return context != nullptr; }

    // Makes the context and its picture current on this thread.
    // False when the context is not ready or EGL refuses.
    bool makeCurrent();
    // Multisampled: copies the samples, averaged, into the picture and
    // leaves the picture as GL's read framebuffer (drawing still goes to the
    // samples). Otherwise nothing to do. Call with the context current.
    void resolve();
    // Leaves no EGL context current on this thread.
    void releaseCurrent();
    // A pbuffer has a fixed size, so a new one replaces it; the context with
    // its textures and state carries over. The viewport is not changed.
    // False (and the context lost, reported) when no new picture could be made.
    bool resize(int width, int height);
    // Size of the picture in pixels.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Samples per pixel of the picture (0 when not multisampled).
    int getSamples() const { return samples; }
    // "vendor | renderer | version" of the context ("" when not ready).
    std::string describe();

private:
    bool createSurface();
    // The multisampled framebuffer object and its renderbuffers at the
    // current size; false (and samples set to 0) when GL offers none.
    bool createSampleBuffers(int sampleCount);
    void deleteSampleBuffers();

    // EGL handles (EGLDisplay, EGLConfig, EGLContext, EGLSurface), kept as
    // void* so this header needs no EGL include. The display is the
    // process's one surfaceless display, shared by every context and kept
    // for the life of the process; context and surface are owned.
    void* display = nullptr;
    void* config = nullptr;
    void* context = nullptr;
    void* surface = nullptr;
    int width;
    int height;
    int samples = 0;
    // GL names of the multisampled framebuffer object, its colour and depth
    // renderbuffers; 0 when not multisampled. Owned, in the context.
    unsigned int sampleFramebuffer = 0;
    unsigned int sampleColour = 0;
    unsigned int sampleDepth = 0;
    int depthBits = 0;  // of the picture, matched by the sample buffers
};
