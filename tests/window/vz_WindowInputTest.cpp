// SPDX-License-Identifier: MIT
// Polling of keys, buttons, pointer and wheel through the view. The input is
// made by the X server itself (pointer warps, XTEST through xdotool), so it is
// exactly what a user's input would produce.
//
// Pointer and keyboard are shared by every program on the display; the tests
// of this file hold an exclusive lock for the display while they run, so test
// processes started in parallel do not move each other's pointer.
#include <FL/Fl.H>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/TestDisplay.h"
#include "WindowTestSupport.h"
#include <vz/window/vz_Window.h>

using windowtest::Held;
using windowtest::ShownView;
using windowtest::warpPointer;

namespace {

class DisplayInputLock : public testdisplay::DisplayLock {
public:
    DisplayInputLock() : testdisplay::DisplayLock(testdisplay::kInputLock) {}
};

// A screen point well away from the view.
constexpr int kFarX = 5;
constexpr int kFarY = 5;

}  // namespace

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!windowtest::displayAvailable()) GTEST_SKIP() << windowtest::kNoDisplayMessage;
        lock = std::make_unique<DisplayInputLock>();
        shown = std::make_unique<ShownView<>>(ShownView<>::kInputX, ShownView<>::kInputY);
    }
    void TearDown() override {
        shown.reset();
        lock.reset();
    }
    void requireXdotool() {
        if (!windowtest::xdotoolAvailable()) GTEST_SKIP() << windowtest::kNoXdotoolMessage;
    }
    vz_Window& view() { return *shown->view; }
    // Puts the pointer on a view pixel (which may lie outside the view).
    void pointAt(int viewPixelX, int viewPixelY) {
        warpPointer(shown->screenX(viewPixelX), shown->screenY(viewPixelY));
    }

    std::unique_ptr<DisplayInputLock> lock;
    std::unique_ptr<ShownView<>> shown;
};

TEST_F(WindowInput, PointerIsInsideExactlyOverTheStoredGeometry) {
    using SV = ShownView<>;
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, true},
        {SV::kViewWidth - 1, SV::kViewHeight - 1, true},
        {SV::kViewWidth, SV::kViewHeight - 1, false},
        {SV::kViewWidth - 1, SV::kViewHeight, false},
        {-1, 10, false},
        {10, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        pointAt(c.x, c.y);
        EXPECT_EQ(view().isMouseInside(), c.inside);
    }
}

TEST_F(WindowInput, PointerPositionIsInViewPixelsAndHiddenOutsideWhenAsked) {
    int x = 0;
    int y = 0;
    pointAt(15, 25);
    view().getPointerPosition(x, y, true);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
    view().getPointerPosition(x, y, false);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);

    pointAt(-20, -10);  // still over the top-level window, left of and above the view
    view().getPointerPosition(x, y, true);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    view().getPointerPosition(x, y, false);
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, -10);
}

TEST_F(WindowInput, KeysAreSeenAnywhereUnlessInsideOnlyIsAsked) {
    requireXdotool();
    warpPointer(kFarX, kFarY);
    {
        Held key("key", "a");
        EXPECT_TRUE(view().isKeyPressed('a', false));
        EXPECT_FALSE(view().isKeyPressed('a', true));
        EXPECT_FALSE(view().isKeyPressed('b', false));
        pointAt(50, 50);
        EXPECT_TRUE(view().isKeyPressed('a', true));
    }
    EXPECT_FALSE(view().isKeyPressed('a', false));
}

TEST_F(WindowInput, EverySpecialKeyPollsItsOwnKey) {
    requireXdotool();
    // Caps Lock is left out: pressing it would toggle the lock for every
    // program on the display. xdotool holds the left-hand modifier together
    // with a right-hand one, so that one reads pressed too.
    constexpr int kNone = -1;
    struct Case {
        vz_SpecialKey key;
        const char* keysym;
        int alsoHeld;
    };
    const Case cases[] = {
        {VZ_KEY_RIGHT_SHIFT, "Shift_R", VZ_KEY_LEFT_SHIFT},
        {VZ_KEY_LEFT_SHIFT, "Shift_L", kNone},
        {VZ_KEY_RIGHT_CTRL, "Control_R", VZ_KEY_LEFT_CTRL},
        {VZ_KEY_LEFT_CTRL, "Control_L", kNone},
        {VZ_KEY_RIGHT_ALT, "Alt_R", VZ_KEY_LEFT_ALT},
        {VZ_KEY_LEFT_ALT, "Alt_L", kNone},
        {VZ_KEY_ENTER, "Return", kNone},
        {VZ_KEY_BACKSPACE, "BackSpace", kNone},
        {VZ_KEY_DELETE, "Delete", kNone},
        {VZ_KEY_TAB, "Tab", kNone},
        {VZ_KEY_PAGE_UP, "Prior", kNone},
        {VZ_KEY_PAGE_DOWN, "Next", kNone},
        {VZ_KEY_HOME, "Home", kNone},
        {VZ_KEY_END, "End", kNone},
        {VZ_KEY_INSERT, "Insert", kNone},
        {VZ_KEY_LEFT, "Left", kNone},
        {VZ_KEY_RIGHT, "Right", kNone},
        {VZ_KEY_UP, "Up", kNone},
        {VZ_KEY_DOWN, "Down", kNone},
        {VZ_KEY_F1, "F1", kNone},
        {VZ_KEY_F2, "F2", kNone},
        {VZ_KEY_F3, "F3", kNone},
        {VZ_KEY_F4, "F4", kNone},
        {VZ_KEY_F5, "F5", kNone},
        {VZ_KEY_F6, "F6", kNone},
        {VZ_KEY_F7, "F7", kNone},
        {VZ_KEY_F8, "F8", kNone},
        {VZ_KEY_F9, "F9", kNone},
        {VZ_KEY_F10, "F10", kNone},
        {VZ_KEY_F11, "F11", kNone},
        {VZ_KEY_F12, "F12", kNone},
    };
    warpPointer(kFarX, kFarY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        Held key("key", c.keysym);
        for (int k = VZ_KEY_RIGHT_SHIFT; k <= VZ_KEY_F12; ++k) {
            if (k == VZ_KEY_CAPS_LOCK) continue;
            EXPECT_EQ(view().isSpecialKeyPressed(static_cast<vz_SpecialKey>(k), false),
                      k == c.key || k == c.alsoHeld)
                << "special key " << k;
        }
        EXPECT_FALSE(view().isSpecialKeyPressed(c.key, true));  // the pointer is outside
        EXPECT_FALSE(view().isSpecialKeyPressed(static_cast<vz_SpecialKey>(32), false));
        EXPECT_FALSE(view().isSpecialKeyPressed(static_cast<vz_SpecialKey>(-1), false));
    }
}

TEST_F(WindowInput, MouseButtonsFollowTheLastEventAndTheInsideOnlyRule) {
    requireXdotool();
    struct Case {
        const char* xButton;
        vz_MouseButton pressed;
    };
    const Case cases[] = {{"1", VZ_MOUSE_LEFT}, {"2", VZ_MOUSE_MIDDLE}, {"3", VZ_MOUSE_RIGHT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xButton);
        pointAt(50, 50);
        {
            Held button("mouse", c.xButton);
            for (int b = VZ_MOUSE_LEFT; b <= VZ_MOUSE_RIGHT; ++b) {
                EXPECT_EQ(view().isMouseButtonPressed(static_cast<vz_MouseButton>(b), true),
                          b == c.pressed);
            }
            EXPECT_FALSE(view().isMouseButtonPressed(static_cast<vz_MouseButton>(3), false));
            EXPECT_FALSE(view().isMouseButtonPressed(static_cast<vz_MouseButton>(-1), false));
            pointAt(-20, -10);
            EXPECT_TRUE(view().isMouseButtonPressed(c.pressed, false));
            EXPECT_FALSE(view().isMouseButtonPressed(c.pressed, true));
        }
        EXPECT_FALSE(view().isMouseButtonPressed(c.pressed, false));
    }
}

TEST_F(WindowInput, WheelDeltaIsReadOnce) {
    requireXdotool();
    pointAt(50, 50);
    ASSERT_TRUE(windowtest::run("xdotool click 5"));
    windowtest::pump(0.1);
    EXPECT_EQ(view().takeWheelDelta(), 1);
    EXPECT_EQ(view().takeWheelDelta(), 0);
    ASSERT_TRUE(windowtest::run("xdotool click 4"));
    windowtest::pump(0.1);
    EXPECT_EQ(view().takeWheelDelta(), -1);
    EXPECT_EQ(view().takeWheelDelta(), 0);
}

TEST_F(WindowInput, RecentKeyIsRecordedOnlyWhileTheTopWindowHasTheFocus) {
    requireXdotool();
    pointAt(50, 50);
    Fl::focus(nullptr);
    EXPECT_EQ(view().getRecentKey(), 0);  // nothing recorded yet
    Fl::focus(shown->top.get());
    ASSERT_TRUE(windowtest::run("xdotool key x"));
    windowtest::pump(0.1);
    ASSERT_EQ(Fl::event_key(), 'x');
    Fl::focus(shown->top.get());
    EXPECT_EQ(view().getRecentKey(), 'x');

    ASSERT_TRUE(windowtest::run("xdotool key y"));
    windowtest::pump(0.1);
    ASSERT_EQ(Fl::event_key(), 'y');
    Fl::focus(nullptr);
    EXPECT_EQ(view().getRecentKey(), 'x');
}

TEST_F(WindowInput, WaitForClickReturnsWhereTheButtonWentDownInside) {
    requireXdotool();
    pointAt(15, 25);
    // The click comes from another process while the view waits.
    ASSERT_TRUE(windowtest::run("(sleep 0.3; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1) "
                                ">/dev/null 2>&1 &"));
    int x = 0;
    int y = 0;
    view().waitForClick(x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
    EXPECT_TRUE(view().isMouseButtonPressed(VZ_MOUSE_LEFT, true));
    windowtest::pump(0.6);  // the button goes up again
}

TEST_F(WindowInput, WaitForClickEndsWhenNoWindowIsShown) {
    warpPointer(kFarX, kFarY);
    shown->top->hide();
    windowtest::pump(0.05);
    int x = 0;
    int y = 0;
    view().waitForClick(x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}
