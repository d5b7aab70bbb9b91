// SPDX-License-Identifier: MIT
#include <vz/window/vz_Window.h>

#include <FL/Fl.H>
#include <FL/gl.h>

#include <climits>
#include <memory>

#include <vz/base/vz_OutputSink.h>
#include <vz/fileio/vz_FaceSetFileOps.h>
#include <vz/fileio/vz_ImageWriters.h>
#include <vz/render/vz_PickData.h>
#include <vz/render/vz_Plane.h>
#include <vz/window/vz_Clock.h>
#include <vz/window/vz_OutputWindows.h>
#include <vz/window/vz_ScreenCapture.h>

int vz_Window::instanceCount = 0;

namespace {

// FLTK key polled for each vz_SpecialKey, indexed by its value.
constexpr int kSpecialKeyCodes[] = {
    FL_Shift_R,   FL_Shift_L,   FL_Control_R, FL_Control_L, FL_Alt_R,      FL_Alt_L,
    FL_Enter,     FL_BackSpace, FL_Delete,    FL_Caps_Lock, FL_Tab,        FL_Page_Up,
    FL_Page_Down, FL_Home,      FL_End,       FL_Insert,    FL_Left,       FL_Right,
    FL_Up,        FL_Down,      FL_F + 1,     FL_F + 2,     FL_F + 3,      FL_F + 4,
    FL_F + 5,     FL_F + 6,     FL_F + 7,     FL_F + 8,     FL_F + 9,      FL_F + 10,
    FL_F + 11,    FL_F + 12,
};
constexpr int kSpecialKeyCount = sizeof(kSpecialKeyCodes) / sizeof(kSpecialKeyCodes[0]);
static_assert(kSpecialKeyCount == VZ_KEY_F12 + 1, "one FLTK key per special key");

// FLTK event-state bit for each vz_MouseButton, indexed by its value.
constexpr int kMouseButtonBits[] = {FL_BUTTON1, FL_BUTTON2, FL_BUTTON3};
constexpr int kMouseButtonCount = sizeof(kMouseButtonBits) / sizeof(kMouseButtonBits[0]);

}  // namespace

vz_Window::vz_Window(int x, int y, int width, int height, std::string label)
    : Fl_Gl_Window(x, y, width, height),
      vz_BaseObject(VZ_WINDOW),
      textLayer(new vz_TextLayer),
      viewWidth(width),
      viewHeight(height),
      viewX(x),
      viewY(y) {
    // The caller's string may go away; FLTK keeps only a pointer otherwise.
    copy_label(label.c_str());
    engine.prepare(width, height);
    engine.setFrameLayer(std::unique_ptr<vz_FrameLayer>(textLayer));
    // A program with a view has the whole toolkit at hand: the error and
    // text windows as output sink (unless the program installed a sink of
    // its own), the model file readers and writers behind the face set's
    // file operations. Installed here, explicitly, rather than by static
    // construction, whose running depends on what the linker kept.
    if (!getOutputSink()) installOutputWindows();
    installFaceSetFileOps();
    ++instanceCount;
}

vz_Window::~vz_Window() {
    attachScene(nullptr);
    capturedImage.releaseImage();
    // The engine deletes only textures of the context current at the time:
    // make it this view's, so another view's textures are never touched.
    if (shown() && context()) make_current();
    engine.discardTextures();
    if (--instanceCount == 0) releaseTextOutput();
}

void vz_Window::attachScene(vz_DisplayLink* scene) {
    if (attachedScene && attachedScene != scene) attachedScene->removeWatcher(this);
    attachedScene = scene;
    if (scene) scene->addWatcher(this);
    engine.attachScene(scene);
}

void vz_Window::displayLinkDestroyed(vz_DisplayLink* link) {
    if (link == attachedScene) {
        attachedScene = nullptr;
        engine.attachScene(nullptr);
    }
}

bool vz_Window::renderFrame(bool draw) {
    if (!parent()) return false;
    if (!draw) return true;

    if (pacingMode != VZ_PACING_OFF) {
        currentTime = readFrameClock();
        // Only differences of clock readings are used: the 32-bit count wraps,
        // and a sum compared across the wrap would look weeks away.
        if (pacingMode & VZ_PACING_SKIP) {
            const std::uint32_t elapsed = currentTime - lastFrameTime;
            const std::uint64_t allowed =
                static_cast<std::uint64_t>(frameInterval) * static_cast<std::uint64_t>(skipCount);
            if (allowed < elapsed) {
                if (skipCount < INT_MAX) ++skipCount;
                ++droppedTotal;
                return true;
            }
            skipCount = 1;
        }
        if (pacingMode & VZ_PACING_WAIT) {
            for (;;) {
                const std::uint32_t elapsed = currentTime - lastFrameTime;
                const std::int64_t untilDue =
                    static_cast<std::int64_t>(frameInterval) - static_cast<std::int64_t>(elapsed);
                if (untilDue <= kFrameWaitMargin) break;
                waitForFrameEvents(static_cast<double>(untilDue - kFrameWaitMargin) / 1000.0);
                currentTime = readFrameClock();
            }
        }
    }

    redraw();
    if (pacingMode != VZ_PACING_OFF) lastFrameTime = currentTime;
    return true;
}

void vz_Window::setFramePacing(int mode) {
    pacingMode = mode;
    if (mode != VZ_PACING_OFF) lastFrameTime = readFrameClock();
}

void vz_Window::setFrameInterval(int milliseconds) {
    if (milliseconds >= 0) frameInterval = milliseconds;
}

void vz_Window::renderView() { engine.renderView(); }

void vz_Window::draw() {
    if (!valid()) {
        beforeInit();
        engine.setupGLState();
        afterInit();
    }
    beforeFrame();
    textLayer->setDroppedFrames(droppedTotal);
    textLayer->beginFrame();
    if (stereo) {
        engine.selectDrawBuffer(0);
        beforeLeftEye();
        engine.renderEye(0);
        afterLeftEye();
        engine.selectDrawBuffer(1);
        beforeRightEye();
        engine.renderEye(1);
        afterRightEye();
    } else {
        engine.renderView();
    }
    afterFrame();
    drawn = true;
}

bool vz_Window::isKeyPressed(char key, bool insideOnly) {
    if (insideOnly && !isMouseInside()) return false;
    return Fl::get_key(static_cast<unsigned char>(key)) != 0;
}

bool vz_Window::isSpecialKeyPressed(vz_SpecialKey key, bool insideOnly) {
    const int index = static_cast<int>(key);
    if (index < 0 || index >= kSpecialKeyCount) return false;
    if (insideOnly && !isMouseInside()) return false;
    return Fl::get_key(kSpecialKeyCodes[index]) != 0;
}

bool vz_Window::isMouseButtonPressed(vz_MouseButton button, bool insideOnly) {
    const int index = static_cast<int>(button);
    if (index < 0 || index >= kMouseButtonCount) return false;
    if (insideOnly && !isMouseInside()) return false;
    return Fl::event_state(kMouseButtonBits[index]) != 0;
}

bool vz_Window::isMouseInside() {
    const Fl_Widget* top = topmostAncestor();
    int px = 0;
    int py = 0;
    Fl::get_mouse(px, py);
    px -= top->x();
    py -= top->y();
    return viewX <= px && px < viewX + viewWidth && viewY <= py && py < viewY + viewHeight;
}

void vz_Window::getPointerPosition(int& x, int& y, bool insideOnly) {
    if (insideOnly && !isMouseInside()) {
        x = -1;
        y = -1;
        return;
    }
    x = Fl::event_x() - viewX;
    y = Fl::event_y() - viewY;
}

char vz_Window::getRecentKey() {
    if (topmostAncestor() == Fl::focus()) {
        recentKey = static_cast<char>(Fl::event_key() & 0xFF);
    }
    return recentKey;
}

int vz_Window::takeWheelDelta() {
    const int delta = Fl::event_dy();
    Fl::e_dy = 0;
    return delta;
}

void vz_Window::waitForClick(int& x, int& y) {
    // A button already down at the first test reports where the last event
    // left the pointer.
    getPointerPosition(x, y, true);
    for (;;) {
        if (isMouseButtonPressed(VZ_MOUSE_LEFT, true) ||
            isMouseButtonPressed(VZ_MOUSE_MIDDLE, true) ||
            isMouseButtonPressed(VZ_MOUSE_RIGHT, true)) {
            return;
        }
        if (Fl::check() == 0) return;
        if (drawn) getPointerPosition(x, y, true);
    }
}

void vz_Window::resizeView(int x, int y, int width, int height) {
    viewX = x;
    viewY = y;
    viewWidth = width;
    viewHeight = height;
    engine.resizeView(width, height);
    resize(x, y, width, height);
}

bool vz_Window::useContext() {
    // Without a native window there is no GL context to answer from, and GL
    // calls without a current context leave their results unwritten.
    if (!shown()) return false;
    make_current();
    return true;
}

bool vz_Window::windowToSpace(double x, double y, double distance, vz_Vector* out) {
    return useContext() && engine.windowToSpace(x, y, distance, out);
}

bool vz_Window::windowToPlane(double x, double y, const vz_Plane& plane, vz_Vector* out) {
    return useContext() && engine.windowToPlane(x, y, plane, out);
}

bool vz_Window::spaceToWindow(vz_Vector position, vz_Vector* out) {
    return useContext() && engine.spaceToWindow(position, out);
}

void vz_Window::pickElements(vz_PickData* data, int pickSize, int x, int y) {
    if (data == nullptr) return;
    if (!useContext()) {
        data->clearEntries();
        return;
    }
    engine.pickElements(data, pickSize, x, y);
}

void vz_Window::pickElements(vz_PickData* data, int pickSize) {
    int x = -1;
    int y = -1;
    waitForClick(x, y);
    pickElements(data, pickSize, x, y);
}

bool vz_Window::captureImage(vz_Image* image, vz_CaptureSource source) {
    redraw();
    if (image == nullptr) return false;
    if (source == VZ_CAPTURE_SCREEN) {
        return captureScreenArea(nativeWindowOf(this), w(), h(), image);
    }
    if (source == VZ_CAPTURE_FRONT_BUFFER && !engine.getKeepShownFrame()) {
        // The picture on show is the view's window: read it as the display
        // holds it (a swapped front buffer may read back black), without
        // drawing the scene again, so no hook runs and the screen and the
        // capture agree even when models moved since the last frame.
        if (!shown()) return false;
        return captureWindowPixels(nativeWindowOf(this), engine.getViewWidth(),
                                   engine.getViewHeight(), image);
    }
    return useContext() && engine.captureImage(image, source != VZ_CAPTURE_FRONT_BUFFER);
}

bool vz_Window::captureToFile(std::string path, vz_ImageFileFormat format,
                              vz_CaptureSource source) {
    if (!captureImage(&capturedImage, source)) return false;
    switch (format) {
        case VZ_IMAGE_PNG:
            return writeImagePNG(path, capturedImage);
        case VZ_IMAGE_JPEG:
            return writeImageJPEG(path, capturedImage, kCaptureJpegQuality);
        default:
            return writeImageBMP(path, capturedImage);
    }
}

void vz_Window::setStereo(bool on) {
    // Switching the mode re-creates the GL context, which takes the texture
    // objects with it.
    if (shown() && context()) make_current();
    engine.discardTextures();
    if (!on) {
        mode(mode() & ~FL_STEREO);
        Fl::check();
        stereo = false;
        return;
    }

    Fl_Window* top = topmostAncestor()->as_window();
    if (!top) return;
    top->show();
    // Asking FLTK for a mode no visual supports would hide the view for good
    // ("Insufficient GL support"), so an impossible request falls back first.
    if (!can_do(mode() | FL_STEREO)) {
        setStereo(false);
        return;
    }
    mode(mode() | FL_STEREO);
    Fl::check();
    GLboolean stereoContext = GL_FALSE;
    if (shown()) {
        make_current();
        glGetBooleanv(GL_STEREO, &stereoContext);
    }
    if (stereoContext) {
        stereo = true;
    } else {
        setStereo(false);
    }
}

Fl_Widget* vz_Window::topmostAncestor() {
    Fl_Widget* widget = this;
    while (widget->parent()) widget = widget->parent();
    return widget;
}
