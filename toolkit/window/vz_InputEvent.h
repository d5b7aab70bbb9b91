// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// What happened in an input event recorded by vz_InteractiveWindow.
enum vz_EventKind : int {
    VZ_EVENT_PRESS = 0,        // a mouse button went down (button, clicks)
    VZ_EVENT_RELEASE = 1,      // a mouse button went up (button)
    VZ_EVENT_DRAG = 2,         // the pointer moved with a button held
    VZ_EVENT_MOVE = 3,         // the pointer moved with no button held
    VZ_EVENT_WHEEL = 4,        // one wheel event (wheelX, wheelY notches)
    VZ_EVENT_KEY_PRESS = 5,    // key, text
    VZ_EVENT_KEY_RELEASE = 6,  // key
    VZ_EVENT_ENTER = 7,        // the pointer came into the view
    VZ_EVENT_LEAVE = 8,        // the pointer left the view
    VZ_EVENT_FOCUS = 9,        // the view took the keyboard focus
    VZ_EVENT_UNFOCUS = 10,     // the view lost the keyboard focus
    VZ_EVENT_RESIZE = 11,      // the view's size changed (width, height)
};

// Modifier bits of vz_InputEvent::modifiers.
enum vz_ModifierKey : int {
    // No modifier held.
    VZ_MOD_NONE = 0,
    // Shift, Ctrl, Alt and Meta (the Windows or Command key), either side.
    VZ_MOD_SHIFT = 1,
    VZ_MOD_CTRL = 2,
    VZ_MOD_ALT = 4,
    VZ_MOD_META = 8,
};

// Bits of vz_InputEvent::buttons: 1 << vz_MouseButton.
enum vz_ButtonBit : int {
    // Left, middle and right button held.
    VZ_BUTTON_LEFT_BIT = 1,
    VZ_BUTTON_MIDDLE_BIT = 2,
    VZ_BUTTON_RIGHT_BIT = 4,
};

// One input event, as it was when it happened. Positions are view pixels from
// the top-left corner, y downward. Keys are FLTK key codes: the lower-case
// character for character keys ('a', '1', ' '), FL_Left, FL_F + 1 and so on
// for the others.
struct vz_InputEvent {
    // What happened; the fields marked for the kind say the rest.
    vz_EventKind kind = VZ_EVENT_MOVE;
    // Pointer position at the event, in view pixels (top-left origin, y down).
    int x = 0;
    int y = 0;
    int button = -1;    // vz_MouseButton of a press or release, else -1
    int buttons = 0;    // vz_ButtonBit set of the buttons held after the event
    int modifiers = 0;  // vz_ModifierKey set held at the event
    int clicks = 0;     // press: 1 single, 2 double, 3 triple ... click
    int wheelX = 0;     // wheel: notches right (+) or left (-)
    int wheelY = 0;     // wheel: notches towards the user (+) or away (-), FLTK's sign
    int key = 0;        // key press or release
    std::string text;   // key press: the characters it types (may be empty)
    int width = 0;      // resize: the new view size
    // resize: the new view height in pixels (width above).
    int height = 0;
    std::uint32_t time = 0;  // frame clock milliseconds when it was recorded
};
