// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include <vz/base/vz_Export.h>
#include <vz/window/vz_CameraManipulator.h>
#include <vz/window/vz_InputEvent.h>
#include <vz/window/vz_Window.h>

// Events recorded beyond this many, with none taken, push out the oldest.
constexpr std::size_t kEventQueueLimit = 100000;

// A view that records its input as events, so that nothing the user does
// between two frames is lost, and that can drive the camera with a
// manipulator, follow its window's size and draw multisampled.
//
// Everything vz_Window does is kept as it is: polling, pacing, resizeView,
// the hooks. The additions live in this derived class, because a vz_Window
// handles no events itself and leaves FLTK's resize alone, while recording
// events means answering FLTK's event calls and following the window means
// answering its resize.
//
// Each press, release, click (with its count), drag, move, wheel event,
// key press (with its text) and release, enter, leave, focus change and
// resize becomes one vz_InputEvent, in the order FLTK delivers them, with
// the pointer position, the buttons held and the modifier keys. FLTK's own
// handling runs first and is kept; the view answers that it uses mouse
// events (so it receives the drags and releases that follow a press) and
// takes the keyboard focus when clicked (key releases reach only the widget
// with the focus). getRecentKey, which records while the top-level window
// holds the focus, therefore records nothing once the view has taken it;
// isKeyPressed and the other polls are unaffected.
//
// Events reach the application three ways, which can be mixed:
// - takeEvents(), once per frame: the batch since the previous call;
// - the edge queries (wasButtonPressed, ...), which answer about that batch;
// - listeners, called as each event arrives (after the manipulator).
class VZ_EXPORT vz_InteractiveWindow : public vz_Window, private vz_ManipulatorHolder {
public:
    // Called with each event as it is recorded.
    using EventListener = std::function<void(const vz_InputEvent&)>;

    // As vz_Window's constructor; no manipulator, no listeners, an empty queue.
    vz_InteractiveWindow(int x, int y, int width, int height, std::string label);
    // Detaches the manipulator (which is not owned and stays alive).
    ~vz_InteractiveWindow() override;

    // --- events --------------------------------------------------------------
    // Ends the batch: every event recorded since the previous call, oldest
    // first. The reference stays valid until the next call.
    const std::vector<vz_InputEvent>& takeEvents();
    std::size_t getPendingEventCount() const { return pending.size(); }
    // Events pushed out because more than kEventQueueLimit waited.
    std::uint64_t getDroppedEventCount() const { return droppedEvents; }
    // Called with every event as it is recorded. Returns an id for
    // removeEventListener (never 0).
    int addEventListener(EventListener listener);
    bool removeEventListener(int id);

    // Edge queries about the batch the last takeEvents returned.
    bool wasButtonPressed(vz_MouseButton button) const;
    bool wasButtonReleased(vz_MouseButton button) const;
    // Key codes as in vz_InputEvent ('a', FL_Left, ...).
    bool wasKeyPressed(int key) const;
    bool wasKeyReleased(int key) const;
    // Vertical wheel notches in the batch, summed (FLTK's sign).
    int getWheelNotches() const;

    // Records an event as if FLTK had delivered it (the time is set here).
    // For applications that feed events of their own, and for tests.
    void recordEvent(vz_InputEvent event);

    // --- camera --------------------------------------------------------------
    // Not owned; null detaches. The manipulator gets the attached scene, the
    // view's size and the view's pickRay, sees every event before the
    // listeners, and is advanced by the time passed before every frame. A
    // manipulator destroyed while attached detaches itself; a view destroyed
    // first leaves the manipulator without its ray pick. Attaching it to
    // another view detaches it from this one.
    void attachManipulator(vz_CameraManipulator* manipulator);
    vz_CameraManipulator* getManipulator() const { return manipulator; }

    // --- window size ---------------------------------------------------------
    // On: when FLTK resizes the view (its window was resized and the view is
    // its resizable), the view does what resizeView does: the stored
    // geometry, the engine's viewport and so the perspective's aspect follow
    // (its vertical field of view is kept). An ortho box keeps its scale
    // (world units per pixel) about its centre; a frustum keeps its vertical
    // extent and widens or narrows with the aspect. Off at construction: the
    // view then keeps the size resizeView gave it, as a vz_Window does.
    void setFollowWindow(bool on) { followWindow = on; }
    bool isFollowingWindow() const { return followWindow; }

    // --- multisampling -------------------------------------------------------
    // Asks for a GL visual with this many samples per pixel (0 or 1: none),
    // falling back to fewer (halving) and finally to none when the display
    // offers no such visual; true when some multisampled visual was found.
    // The display chooses among the visuals that qualify, so the count the
    // context gets (getSampleCount) may differ from the one asked for.
    // Like setStereo it re-creates the GL context, so the view's textures are
    // made again; stereo is dropped.
    bool setMultisample(int samples);
    int getRequestedSamples() const { return requestedSamples; }
    // Samples per pixel of the view's GL context as GL reports it (0 without
    // multisampling or while the view is not shown). Makes the context current.
    int getSampleCount();

protected:
    // FLTK's event entry: vz_Window's handling first, then the event recorded,
    // handed to the manipulator and to the listeners.
    int handle(int event) override;
    // FLTK's resize: while following the window, adapts the projection and
    // resizes the view through resizeView; a change of size is recorded as
    // a resize event.
    void resize(int x, int y, int width, int height) override;
    // Advances the manipulator by the time since the last frame, then draws as
    // vz_Window does.
    void draw() override;

private:
    void manipulatorDestroyed(vz_CameraManipulator* m) override;
    // Fills position, buttons, modifiers and time from FLTK's current event.
    vz_InputEvent eventFromFltk(vz_EventKind kind) const;
    // True once per native key event: FLTK hands one key to several widgets
    // of the chain (and a shortcut twice, the second time with the case
    // swapped).
    bool firstSightOfKey(int type);
    // The projection of the attached scene adapted from the old view size to the new.
    void adaptProjection(int oldWidth, int oldHeight, int newWidth, int newHeight);

    std::deque<vz_InputEvent> pending;   // recorded, not yet taken
    std::vector<vz_InputEvent> batch;    // the last batch taken
    std::uint64_t droppedEvents = 0;
    struct Listener {
        int id;
        EventListener call;
    };
    std::vector<Listener> listeners;
    int nextListenerId = 1;
    vz_CameraManipulator* manipulator = nullptr;  // not owned: the application's
    // Alive as long as the view: the ray pick handed to the manipulator holds
    // it weakly, so it stops asking a view that is gone.
    std::shared_ptr<vz_InteractiveWindow*> self;
    bool followWindow = false;
    bool resizing = false;  // inside our own resizeView call
    // The native key event seen last, to hand each on once.
    struct KeySight {
        int type = -1;
        unsigned long serial = 0;
        unsigned long time = 0;
        unsigned int keycode = 0;
        unsigned int state = 0;
        bool operator==(const KeySight& o) const {
            return type == o.type && serial == o.serial && time == o.time &&
                   keycode == o.keycode && state == o.state;
        }
    };
    KeySight lastKey;
    std::uint32_t lastAdvanceTime = 0;
    bool advanced = false;  // lastAdvanceTime holds a reading
    int requestedSamples = 0;
    // The GLX attribute list handed to FLTK, which keeps the pointer.
    int sampleAttributes[24] = {};
};
