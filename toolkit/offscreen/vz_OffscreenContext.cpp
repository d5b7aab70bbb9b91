// SPDX-License-Identifier: MIT
#include <vz/offscreen/vz_OffscreenContext.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/render/vz_GLContextIdentity.h>

namespace {

constexpr const char* kClassName = "vz_OffscreenContext";

// Report codes of the off-screen context.
enum OffscreenCode : int {
    kNoDisplay = 1,        // no surfaceless EGL display
    kNoConfiguration = 2,  // no configuration with colour and depth for desktop GL
    kNoContext = 3,        // the context or its picture could not be made
};

// The process's surfaceless display, initialised on first use and kept for
// the life of the process, as an X connection is: EGL hands out the same
// display for the same platform and arguments, and terminating it would end
// it for every user and unload the driver under the feet of the rest.
EGLDisplay sharedDisplay = EGL_NO_DISPLAY;

EGLDisplay surfacelessDisplay() {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr) return EGL_NO_DISPLAY;
    if (std::string(extensions).find("EGL_MESA_platform_surfaceless") == std::string::npos)
        return EGL_NO_DISPLAY;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLDisplay acquireDisplay() {
    if (sharedDisplay == EGL_NO_DISPLAY) {
        EGLDisplay display = surfacelessDisplay();
        if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
        sharedDisplay = display;
    }
    return sharedDisplay;
}

// The identities of the live contexts this module made: a serial number
// never handed out twice, tagged with the top bit so that it cannot equal an
// X resource id (29 bits) or a heap address. EGL contexts are told apart by
// it rather than by their address, which a later context may get again.
struct KnownContexts {
    std::mutex lock;
    std::vector<std::pair<EGLContext, std::uintptr_t>> live;
    std::uintptr_t nextSerial = 1;
};

KnownContexts& knownContexts() {
    static KnownContexts* const instance = new KnownContexts;  // outlives static destruction
    return *instance;
}

void rememberContext(EGLContext context) {
    KnownContexts& known = knownContexts();
    std::lock_guard<std::mutex> hold(known.lock);
    const std::uintptr_t tag = std::uintptr_t(1) << (sizeof(std::uintptr_t) * 8 - 1);
    known.live.emplace_back(context, tag | known.nextSerial++);
}

void forgetContext(EGLContext context) {
    KnownContexts& known = knownContexts();
    std::lock_guard<std::mutex> hold(known.lock);
    known.live.erase(std::remove_if(known.live.begin(), known.live.end(),
                                    [context](const auto& entry) { return entry.first == context; }),
                     known.live.end());
}

// The GL context lookup for EGL: this module's contexts by their serial,
// another EGL context (not made here) by its address.
const void* currentEglContext() {
    const EGLContext current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) return nullptr;
    KnownContexts& known = knownContexts();
    std::lock_guard<std::mutex> hold(known.lock);
    for (const auto& entry : known.live)
        if (entry.first == current) return reinterpret_cast<const void*>(entry.second);
    return current;
}

// Framebuffer-object entry points (GL 3.0), looked up once; all null when
// the implementation has none.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    bool complete = false;
};

template <class Function>
void lookUp(Function& f, const char* name, bool& complete) {
    f = reinterpret_cast<Function>(eglGetProcAddress(name));
    complete = complete && f != nullptr;
}

const FramebufferCalls& framebufferCalls() {
    static const FramebufferCalls calls = [] {
        FramebufferCalls c;
        bool ok = true;
        lookUp(c.genFramebuffers, "glGenFramebuffers", ok);
        lookUp(c.deleteFramebuffers, "glDeleteFramebuffers", ok);
        lookUp(c.bindFramebuffer, "glBindFramebuffer", ok);
        lookUp(c.genRenderbuffers, "glGenRenderbuffers", ok);
        lookUp(c.deleteRenderbuffers, "glDeleteRenderbuffers", ok);
        lookUp(c.bindRenderbuffer, "glBindRenderbuffer", ok);
        lookUp(c.renderbufferStorageMultisample, "glRenderbufferStorageMultisample", ok);
        lookUp(c.framebufferRenderbuffer, "glFramebufferRenderbuffer", ok);
        lookUp(c.checkFramebufferStatus, "glCheckFramebufferStatus", ok);
        lookUp(c.blitFramebuffer, "glBlitFramebuffer", ok);
        c.complete = ok;
        return c;
    }();
    return calls;
}

// The configuration closest to the window's visual: RGB, pbuffer-capable,
// desktop GL, the deepest depth buffer (Mesa's window visuals have 32 bits,
// and the engine sizes its polygon offset by the depth bits).
EGLConfig chooseConfig(EGLDisplay display) {
    for (const EGLint depth : {32, 24, 16}) {
        const EGLint attributes[] = {
            EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,
            EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
            EGL_RED_SIZE,        8,
            EGL_GREEN_SIZE,      8,
            EGL_BLUE_SIZE,       8,
            EGL_DEPTH_SIZE,      depth,
            EGL_NONE,
        };
        EGLConfig config = nullptr;
        EGLint found = 0;
        if (eglChooseConfig(display, attributes, &config, 1, &found) && found > 0) return config;
    }
    return nullptr;
}

}  // namespace

vz_OffscreenContext::vz_OffscreenContext(int w, int h, int sampleCount)
    : width(std::max(w, 1)), height(std::max(h, 1)) {
    EGLDisplay eglDisplay = acquireDisplay();
    if (eglDisplay == EGL_NO_DISPLAY) {
        putError(kClassName, kClassName, kNoDisplay,
                 "No Off-Screen Display (EGL Without Mesa's Surfaceless Platform).");
        return;
    }
    display = eglDisplay;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        putError(kClassName, kClassName, kNoConfiguration, "No Desktop OpenGL Through EGL.");
        return;
    }
    EGLConfig eglConfig = chooseConfig(eglDisplay);
    if (eglConfig == nullptr) {
        putError(kClassName, kClassName, kNoConfiguration,
                 "No Off-Screen GL Configuration With Colour And Depth.");
        return;
    }
    config = eglConfig;
    EGLContext eglContext = eglCreateContext(eglDisplay, eglConfig, EGL_NO_CONTEXT, nullptr);
    if (eglContext == EGL_NO_CONTEXT) {
        putError(kClassName, kClassName, kNoContext, "Off-Screen GL Context Not Created.");
        return;
    }
    context = eglContext;
    rememberContext(eglContext);
    vz_addGLContextLookup(&currentEglContext);
    EGLint depth = 0;
    eglGetConfigAttrib(eglDisplay, eglConfig, EGL_DEPTH_SIZE, &depth);
    depthBits = depth;
    if (!createSurface()) {
        forgetContext(eglContext);
        eglDestroyContext(eglDisplay, eglContext);
        context = nullptr;
        putError(kClassName, kClassName, kNoContext, "Off-Screen Picture Not Created.");
        return;
    }
    // Without framebuffer objects the context falls back to one sample.
    if (sampleCount > 1 && makeCurrent()) createSampleBuffers(sampleCount);
}

bool vz_OffscreenContext::createSampleBuffers(int sampleCount) {
    const FramebufferCalls& gl = framebufferCalls();
    if (!gl.complete) return false;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    const int wanted = std::min(sampleCount, static_cast<int>(most));
    if (wanted < 2) return false;
    GLuint names[2] = {0, 0};
    gl.genFramebuffers(1, &sampleFramebuffer);
    gl.genRenderbuffers(2, names);
    sampleColour = names[0];
    sampleDepth = names[1];
    gl.bindFramebuffer(GL_FRAMEBUFFER, sampleFramebuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, sampleColour);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_RGB8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sampleColour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, sampleDepth);
    const GLenum depthFormat = depthBits > 24   ? GL_DEPTH_COMPONENT32
                               : depthBits > 16 ? GL_DEPTH_COMPONENT24
                                                : GL_DEPTH_COMPONENT16;
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, wanted, depthFormat, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sampleDepth);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    GLint granted = 0;
    glGetIntegerv(GL_SAMPLES, &granted);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || granted < 2) {
        deleteSampleBuffers();
        return false;
    }
    samples = granted;
    return true;
}

void vz_OffscreenContext::deleteSampleBuffers() {
    const FramebufferCalls& gl = framebufferCalls();
    if (sampleFramebuffer == 0 || !gl.complete) return;
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.deleteFramebuffers(1, &sampleFramebuffer);
    const GLuint names[2] = {sampleColour, sampleDepth};
    gl.deleteRenderbuffers(2, names);
    sampleFramebuffer = sampleColour = sampleDepth = 0;
    samples = 0;
}

void vz_OffscreenContext::resolve() {
    if (sampleFramebuffer == 0) return;
    const FramebufferCalls& gl = framebufferCalls();
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, sampleFramebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, sampleFramebuffer);
}

vz_OffscreenContext::~vz_OffscreenContext() {
    if (display == nullptr) return;
    if (sampleFramebuffer != 0 && makeCurrent()) deleteSampleBuffers();
    if (context != nullptr && eglGetCurrentContext() == context) releaseCurrent();
    if (surface != nullptr) eglDestroySurface(display, surface);
    if (context != nullptr) {
        forgetContext(context);
        eglDestroyContext(display, context);
    }
}

bool vz_OffscreenContext::isAvailable() {
    static const bool available = [] {
        EGLDisplay display = acquireDisplay();
        if (display == EGL_NO_DISPLAY) return false;
        const bool configured =
            eglBindAPI(EGL_OPENGL_API) == EGL_TRUE && chooseConfig(display) != nullptr;
        return configured;
    }();
    return available;
}

bool vz_OffscreenContext::createSurface() {
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface created = eglCreatePbufferSurface(display, config, attributes);
    if (created == EGL_NO_SURFACE) return false;
    surface = created;
    return true;
}

bool vz_OffscreenContext::makeCurrent() {
    if (context == nullptr) return false;
    if (eglGetCurrentContext() == context && eglGetCurrentSurface(EGL_DRAW) == surface) return true;
    // The framebuffer bindings belong to the context and survive the switch.
    return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

void vz_OffscreenContext::releaseCurrent() {
    if (display != nullptr) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool vz_OffscreenContext::resize(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (context == nullptr) {
        width = w;
        height = h;
        return false;
    }
    if (w == width && h == height) return true;
    width = w;
    height = h;
    const bool wasCurrent = eglGetCurrentContext() == context;
    // The surface may not be destroyed while bound; the context stays current
    // without one (surfaceless) so its objects live on.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    eglDestroySurface(display, surface);
    surface = nullptr;
    if (!createSurface()) {
        releaseCurrent();
        forgetContext(context);
        eglDestroyContext(display, context);
        context = nullptr;
        putError(kClassName, "resize", kNoContext, "Off-Screen Picture Not Created.");
        return false;
    }
    if (sampleFramebuffer != 0) {
        const int sampleCount = samples;
        if (!makeCurrent()) return false;
        deleteSampleBuffers();
        createSampleBuffers(sampleCount);
    }
    if (wasCurrent) return makeCurrent();
    releaseCurrent();
    return true;
}

std::string vz_OffscreenContext::describe() {
    if (!makeCurrent()) return "";
    std::string text;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const GLubyte* value = glGetString(name);
        if (!text.empty()) text += " | ";
        if (value != nullptr) text += reinterpret_cast<const char*>(value);
    }
    return text;
}
