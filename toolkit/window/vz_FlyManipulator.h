// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/window/vz_CameraManipulator.h>

// What a key held down does to a flying camera.
enum vz_FlyMove : int {
    // The key does nothing (bindKey unbinds it).
    VZ_FLY_NONE = -1,
    // Along the view direction and back, to the right and left, and along
    // the camera's up direction (up and down do nothing while walking).
    VZ_FLY_FORWARD = 0,
    VZ_FLY_BACK = 1,
    VZ_FLY_RIGHT = 2,
    VZ_FLY_LEFT = 3,
    VZ_FLY_UP = 4,
    VZ_FLY_DOWN = 5,
    VZ_FLY_FAST = 6,  // four times the speed while held
};

// Flies (or walks) the camera: W / S or the up and down arrows move it
// forward and back, A / D or the left and right arrows sideways, E / Q up
// and down (flying only); shift held moves four times as fast. bindKey
// changes what a key does. A left drag
// looks around (heading and pitch, no roll); the wheel changes the speed.
// Walking keeps forward and sideways moves level, so the camera's height
// changes only when the application moves it.
//
// Movement happens in advance(), by the time passed, for as long as a key
// is held; the keys need the view's keyboard focus (a click into it).
class VZ_EXPORT vz_FlyManipulator : public vz_CameraManipulator {
public:
    // Default keys bound as described above; walk starts in walking mode.
    explicit vz_FlyManipulator(bool walk = false);

    // Binds a key (an FLTK key code, as in vz_InputEvent) to a move;
    // VZ_FLY_NONE unbinds it. Several keys may share a move.
    void bindKey(int key, vz_FlyMove move);
    vz_FlyMove getKeyMove(int key) const;

    // Walking keeps forward and sideways moves level and ignores up and down.
    void setWalking(bool on) { walking = on; }
    bool isWalking() const { return walking; }
    // World units per second; 0 (the default) takes half the scene's
    // bounding radius per second, or 1 without bounds.
    void setSpeed(double unitsPerSecond) { speed = unitsPerSecond > 0.0 ? unitsPerSecond : 0.0; }
    double getSpeed() const;
    // Radians the view turns per pixel of drag (0.004 by default).
    void setLookSpeed(double radiansPerPixel) { lookSpeed = radiansPerPixel; }
    double getLookSpeed() const { return lookSpeed; }

    // Turns the view as a drag of (dx, dy) pixels does.
    void look(double dx, double dy);
    // Moves by the given amounts along the camera's forward, right and up
    // directions (walking: forward and right kept level, up ignored).
    void move(double forward, double right, double up);

    bool handleEvent(const vz_InputEvent& event) override;
    void advance(double seconds) override;

private:
    struct Binding {
        int key;
        vz_FlyMove move;
    };
    std::vector<Binding> bindings;
    // Keys held down, per move (several keys may hold one move).
    int held[VZ_FLY_FAST + 1] = {};
    bool walking;
    double speed = 0.0;
    double speedScale = 1.0;  // changed by the wheel
    double lookSpeed = 0.004;
    static constexpr double kFastFactor = 4.0;
    static constexpr double kWheelSpeedStep = 1.25;
    static constexpr double kPitchLimit = 1.5533430342749532;  // 89 degrees
    bool looking = false;
    int lastX = 0;
    int lastY = 0;
};
