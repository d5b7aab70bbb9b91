// SPDX-License-Identifier: MIT
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <cstdint>
#include <string>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/fileio/vz_ImageFileFormat.h>
#include <vz/image/vz_Image.h>
#include <vz/math/vz_Vector.h>
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/text/vz_TextLayer.h>

class Fl_Widget;
class vz_PickData;
class vz_Plane;

// Keys without a character, as polled by isSpecialKeyPressed.
enum vz_SpecialKey : int {
    // Modifier keys, told apart by side: each polls its own key.
    VZ_KEY_RIGHT_SHIFT = 0,
    VZ_KEY_LEFT_SHIFT = 1,
    VZ_KEY_RIGHT_CTRL = 2,
    VZ_KEY_LEFT_CTRL = 3,
    VZ_KEY_RIGHT_ALT = 4,
    VZ_KEY_LEFT_ALT = 5,
    // Editing and navigation keys (the main Enter key, not the keypad's).
    VZ_KEY_ENTER = 6,
    VZ_KEY_BACKSPACE = 7,
    VZ_KEY_DELETE = 8,
    VZ_KEY_CAPS_LOCK = 9,
    VZ_KEY_TAB = 10,
    VZ_KEY_PAGE_UP = 11,
    VZ_KEY_PAGE_DOWN = 12,
    VZ_KEY_HOME = 13,
    VZ_KEY_END = 14,
    VZ_KEY_INSERT = 15,
    VZ_KEY_LEFT = 16,
    VZ_KEY_RIGHT = 17,
    VZ_KEY_UP = 18,
    VZ_KEY_DOWN = 19,
    // Function keys F1 to F12.
    VZ_KEY_F1 = 20,
    VZ_KEY_F2 = 21,
    VZ_KEY_F3 = 22,
    VZ_KEY_F4 = 23,
    VZ_KEY_F5 = 24,
    VZ_KEY_F6 = 25,
    VZ_KEY_F7 = 26,
    VZ_KEY_F8 = 27,
    VZ_KEY_F9 = 28,
    VZ_KEY_F10 = 29,
    VZ_KEY_F11 = 30,
    VZ_KEY_F12 = 31,
};

// Mouse buttons, as polled by isMouseButtonPressed.
enum vz_MouseButton : int {
    // FLTK's buttons 1, 2 and 3.
    VZ_MOUSE_LEFT = 0,
    VZ_MOUSE_MIDDLE = 1,
    VZ_MOUSE_RIGHT = 2,
};

// Frame pacing bits of setFramePacing; other bits are ignored.
enum vz_FramePacing : int {
    // Every renderFrame schedules a redraw at once: the default.
    VZ_PACING_OFF = 0,
    VZ_PACING_WAIT = 1,  // sleep in the event wait until shortly before the frame is due
    VZ_PACING_SKIP = 2,  // drop redraws while the loop runs behind the schedule
};

// What captureImage reads.
enum vz_CaptureSource : int {
    VZ_CAPTURE_FRONT_BUFFER = 0,  // the picture on show
    VZ_CAPTURE_BACK_BUFFER = 1,   // the back buffer as it stands (complete inside afterFrame)
    VZ_CAPTURE_SCREEN = 2,        // what the screen shows where the view lies
};

// The pacing wait ends this many milliseconds before a frame is due, so the
// coarse timeout of the event wait cannot make the frame late.
constexpr int kFrameWaitMargin = 25;
// Frame interval until the application sets its own (about 60 frames a second).
constexpr int kDefaultFrameInterval = 16;

// The 3-D view: an OpenGL window inside an ordinary top-level window that
// shows one scene through its own graphics engine. The application drives it
// from its loop (renderFrame, then let FLTK process events) and polls keys and
// the mouse through it; the view handles no events itself.
//
// Derived views hook into drawing by overriding the eight hooks, which do
// nothing here.
class VZ_EXPORT vz_Window : public Fl_Gl_Window, public vz_BaseObject, private vz_DisplayLinkWatcher {
public:
    // A view at (x, y) of its parent window, width x height pixels, with the
    // given label (copied). The view is a child widget: the application puts
    // it into a top-level Fl_Window and shows that. A view also installs the
    // error and text-output windows as the output sink (unless the program
    // set one) and the face set's file readers and writers.
    vz_Window(int x, int y, int width, int height, std::string label);
    // The last view alive also closes the text-output window and text log.
    ~vz_Window() override;
    vz_Window(const vz_Window&) = delete;
    vz_Window& operator=(const vz_Window&) = delete;

    // --- frame loop --------------------------------------------------------
    // Not owned. Null detaches; a scene destroyed while attached detaches
    // itself, and the view then draws only its clear colour.
    void attachScene(vz_DisplayLink* scene);
    vz_DisplayLink* getAttachedScene() const { return attachedScene; }
    // Paces the frame and schedules a redraw (or skips it when the loop is
    // late). False only when the view sits in no parent widget.
    bool renderFrame(bool draw);
    // True once the view has been drawn; it stays true, also while hidden.
    bool isViewOpen() const { return drawn; }
    // A combination of vz_FramePacing bits; turning pacing on restarts the
    // schedule from now.
    void setFramePacing(int mode);
    int getFramePacing() const { return pacingMode; }
    // Milliseconds between paced frames (kDefaultFrameInterval at first).
    void setFrameInterval(int milliseconds);  // negative values are ignored
    int getFrameInterval() const { return frameInterval; }
    // Redraws skipped since the last one scheduled.
    int getDroppedFrames() const { return skipCount - 1; }
    // Redraws skipped over the view's life.
    long long getTotalDroppedFrames() const { return droppedTotal; }
    // One unpaced ordinary frame in the current GL context.
    void renderView();

    // --- input polling -------------------------------------------------------
    // With insideOnly set, these answer false (or (-1, -1)) while the pointer
    // is outside the view.
    bool isKeyPressed(char key, bool insideOnly);
    bool isSpecialKeyPressed(vz_SpecialKey key, bool insideOnly);
    // By the button state of the last event FLTK handled.
    bool isMouseButtonPressed(vz_MouseButton button, bool insideOnly);
    // The pointer's current screen position against the stored geometry.
    bool isMouseInside();
    // The last event's pointer position in view pixels, origin top left.
    void getPointerPosition(int& x, int& y, bool insideOnly);
    // Records the last event's key while the view's top-level widget has the
    // keyboard focus; returns the recorded key (0 before the first).
    char getRecentKey();
    // Wheel notches of the last wheel event, in FLTK's sign; reading clears it.
    int takeWheelDelta();
    // Processes events until a mouse button is pressed inside the view (or no
    // window is shown any more) and gives the last pointer position seen.
    void waitForClick(int& x, int& y);

    // --- geometry, stereo, engine options ----------------------------------
    // Moves and resizes the view (x, y in the parent window's coordinates,
    // sizes in pixels); the next frame applies viewport and projection.
    void resizeView(int x, int y, int width, int height);

    // --- view queries --------------------------------------------------------
    // Window points are view pixels from the top-left corner, y downward.
    // Each query makes the view's GL context current; a view that is not
    // shown has none, so the conversions then return false and a pick finds
    // nothing.

    // The point at the given distance from the camera along the view line
    // through window point (x, y). False, with out unwritten, without a scene.
    bool windowToSpace(double x, double y, double distance, vz_Vector* out);
    // Where the view line through window point (x, y) meets the plane.
    bool windowToPlane(double x, double y, const vz_Plane& plane, vz_Vector* out);
    // Window x, window y and depth (0 near ... 1 far) of a space point.
    bool spaceToWindow(vz_Vector position, vz_Vector* out);
    // Replaces the entries of data by the elements drawn within a
    // pickSize x pickSize pixel area centred on window point (x, y).
    void pickElements(vz_PickData* data, int pickSize, int x, int y);
    // As above around the point where the user next clicks into the view
    // (see waitForClick).
    void pickElements(vz_PickData* data, int pickSize);
    // VZ_PICK_CPU (default) or VZ_PICK_GL_SELECT: see vz_GraphicsEngine.
    void setPickMethod(vz_PickMethod method) { engine.setPickMethod(method); }
    vz_PickMethod getPickMethod() const { return engine.getPickMethod(); }
    // The nearest face of a pickable model on the ray origin + t * direction
    // (world coordinates, t >= 0). Works also while the view is not shown.
    bool pickRay(const vz_Vector& origin, const vz_Vector& direction, vz_RayHit* hit) {
        return engine.pickRay(origin, direction, hit);
    }

    // Reads the view's picture into image, top row first; the image takes the
    // view's size. Schedules a redraw. False for a null image, and for a view
    // that is not shown (nothing to read from). The buffers are read in the
    // engine's view size; the screen in the widget's current size, and a
    // screen copy also fails for a zero size or an X error.
    bool captureImage(vz_Image* image, vz_CaptureSource source);
    // Captures into the view's own capture image and writes it as a bitmap,
    // PNG or JPEG (quality kCaptureJpegQuality). False when the capture or
    // the write fails.
    bool captureToFile(std::string path, vz_ImageFileFormat format, vz_CaptureSource source);
    // With keeping on, the engine keeps every frame the view draws, and a
    // VZ_CAPTURE_FRONT_BUFFER capture delivers that frame instead of reading
    // the view's window as the screen shows it, where a window lying over
    // the view would end up in the picture. Off at construction: it costs
    // one read-back per frame.
    void setKeepShownFrame(bool on) { engine.setKeepShownFrame(on); }
    bool getKeepShownFrame() const { return engine.getKeepShownFrame(); }

    // Quad-buffered stereo; ends with stereo off when the GL implementation
    // offers no stereo context.
    void setStereo(bool on);
    // Whether the view draws quad-buffered stereo now.
    bool isStereo() const { return stereo; }
    // Engine options passed through (see vz_GraphicsEngine): vertex arrays and
    // the texture bind cache (both on from construction), the textures of the
    // view's context (discardTextures deletes them) and their bytes.
    void setVertexArrayMode(bool on) { engine.setVertexArrayMode(on); }
    bool getVertexArrayMode() const { return engine.getVertexArrayMode(); }
    void setTextureBindCache(bool on) { engine.setTextureBindCache(on); }
    bool getTextureBindCache() const { return engine.getTextureBindCache(); }
    void discardTextures() { engine.discardTextures(); }
    int getTextureBytes() const { return engine.getTextureBytes(); }
    // View-frustum culling and back-to-front drawing of blended models, and
    // what the last frame drew (see vz_GraphicsEngine).
    void setFrustumCulling(bool on) { engine.setFrustumCulling(on); }
    bool getFrustumCulling() const { return engine.getFrustumCulling(); }
    void setBackToFrontSorting(bool on) { engine.setBackToFrontSorting(on); }
    bool getBackToFrontSorting() const { return engine.getBackToFrontSorting(); }
    const vz_FrameStatistics& getFrameStatistics() const { return engine.getFrameStatistics(); }

    // --- text over the scene ------------------------------------------------
    // Not owned; a destroyed text leaves by itself. See vz_Text.
    void addText(vz_Text* text) { textLayer->addText(text); }
    // Removing a text that is not listed does nothing.
    void removeText(vz_Text* text) { textLayer->removeText(text); }
    // The frame statistics readout (frames per second, frame time, models,
    // triangles, dropped redraws) at the top-left corner.
    void setStatisticsShown(bool on) { textLayer->setStatisticsShown(on); }
    bool isStatisticsShown() const { return textLayer->isStatisticsShown(); }
    // Fonts, measuring and the readout's own text.
    vz_TextLayer& getTextLayer() { return *textLayer; }

    // Number of views alive in the process.
    static int getInstanceCount() { return instanceCount; }

protected:
    // FLTK's draw: sets up a new GL context (beforeInit, setupGLState,
    // afterInit), then draws one frame or both stereo eyes between the hooks.
    void draw() override;

    // Hooks for derived views, run inside draw with the context current:
    // around the GL set-up of a new context, around every frame, and around
    // each eye of a stereo frame. They do nothing here.
    virtual void beforeInit() {}
    virtual void afterInit() {}
    virtual void beforeFrame() {}
    virtual void afterFrame() {}
    virtual void beforeLeftEye() {}
    virtual void afterLeftEye() {}
    virtual void beforeRightEye() {}
    virtual void afterRightEye() {}

private:
    Fl_Widget* topmostAncestor();
    // Makes the view's GL context current; false while the view is not shown.
    bool useContext();
    // The attached scene is being destroyed: detach it.
    void displayLinkDestroyed(vz_DisplayLink* link) override;

    vz_GraphicsEngine engine;  // owned
    vz_TextLayer* textLayer;   // not owned: the engine owns it (its glyph texture is the engine's)
    long long droppedTotal = 0;
    // Not owned; also held by the engine. The view is registered with the
    // scene, which detaches itself when destroyed while attached.
    vz_DisplayLink* attachedScene = nullptr;
    vz_Image capturedImage;    // what captureToFile writes; empty until then
    bool drawn = false;
    // The geometry as given to the constructor or resizeView, x and y in the
    // parent window's coordinates; FLTK's own resizing does not update it.
    int viewWidth;
    int viewHeight;
    int viewX;
    int viewY;
    char recentKey = 0;
    int pacingMode = VZ_PACING_OFF;
    std::uint32_t currentTime = 0;    // clock reading of the latest paced frame
    std::uint32_t lastFrameTime = 0;  // when the last frame was scheduled
    int frameInterval = kDefaultFrameInterval;
    int skipCount = 1;  // 1 + redraws skipped in a row
    bool stereo = false;

    static int instanceCount;
};
