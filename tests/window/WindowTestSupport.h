// SPDX-License-Identifier: MIT
#pragma once

// Helpers of the view tests under Xvfb: a top-level window holding a view,
// the pointer moved by the X server itself, and keys and buttons held through
// xdotool (XTEST), which is what FLTK's asynchronous key state sees.

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <vz/base/vz_OutputSink.h>
#include "support/TestDisplay.h"
#include <vz/window/vz_OutputWindows.h>
#include <vz/window/vz_Window.h>

namespace windowtest {

// The error and text windows are process-wide: a test that may have made
// them destroys them again, so no window it showed outlives it (a shown
// window keeps Fl::check() from ever reporting that none is left).
inline void releaseOutputWindows() {
    installOutputWindows();
    getOutputSink()->releaseErrors();
    getOutputSink()->releaseText();
}

using testdisplay::kNoDisplayMessage;
constexpr const char* kNoXdotoolMessage = "xdotool is not installed: input is not simulated";

using testdisplay::displayAvailable;

inline bool xdotoolAvailable() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

inline bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Lets FLTK handle whatever arrives during the given time.
inline void pump(double seconds) {
    const int steps = static_cast<int>(seconds / 0.01) + 1;
    for (int i = 0; i < steps; ++i) Fl::wait(0.01);
}

template <class Pred>
bool pumpUntil(Pred done, double seconds = 5.0) {
    const int steps = static_cast<int>(seconds / 0.01);
    for (int i = 0; i < steps && !done(); ++i) Fl::wait(0.01);
    return done();
}

// Moves the pointer to a screen position. The server reports the motion to
// the window under the pointer, as a user's move would.
inline void warpPointer(int screenX, int screenY) {
    fl_open_display();
    XWarpPointer(fl_display, None, RootWindow(fl_display, fl_screen), 0, 0, 0, 0, screenX,
                 screenY);
    XSync(fl_display, False);
    pump(0.1);
}

// Holds a key or mouse button down through XTEST until destroyed, so a failed
// check never leaves it stuck for the next test.
class Held {
public:
    // kind is "key" or "mouse"; what is a key name or a button number.
    Held(std::string kind, std::string what) : kind(std::move(kind)), what(std::move(what)) {
        run("xdotool " + this->kind + "down " + this->what);
        pump(0.05);
    }
    ~Held() {
        run("xdotool " + kind + "up " + what);
        pump(0.05);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    std::string kind;
    std::string what;
};

// A shown top-level window at a fixed screen position with a view inside at
// (kViewX, kViewY). Tests that move the pointer place it at kInputX, kInputY;
// every other test keeps to kQuietX, kQuietY, so their windows never cover
// one that is being pointed at. Both lie away from the screen's origin, where
// windows without a position of their own appear.
template <class View = vz_Window>
struct ShownView {
    static constexpr int kQuietX = 660;
    static constexpr int kQuietY = 40;
    static constexpr int kInputX = 660;
    static constexpr int kInputY = 420;
    static constexpr int kTopWidth = 300;
    static constexpr int kTopHeight = 240;
    static constexpr int kViewX = 40;
    static constexpr int kViewY = 30;
    static constexpr int kViewWidth = 200;
    static constexpr int kViewHeight = 150;

    explicit ShownView(int topX = kQuietX, int topY = kQuietY) {
        top = std::make_unique<Fl_Window>(topX, topY, kTopWidth, kTopHeight, "vz window test");
        view = std::make_unique<View>(kViewX, kViewY, kViewWidth, kViewHeight, "view");
        top->end();
        top->show();
        view->show();
        pumpUntil([this] { return view->isViewOpen(); });
        pump(0.05);
    }
    ~ShownView() {
        view.reset();
        top.reset();
        pump(0.05);
    }

    // Screen position of a point given in view pixels.
    int screenX(int viewPixelX) const { return top->x() + kViewX + viewPixelX; }
    int screenY(int viewPixelY) const { return top->y() + kViewY + viewPixelY; }

    std::unique_ptr<Fl_Window> top;
    std::unique_ptr<View> view;
};

}  // namespace windowtest
