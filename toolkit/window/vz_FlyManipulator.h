#pragma once

#include "window/vz_CameraManipulator.h"

// Flies (or walks) the camera: W / S or the up and down arrows move it
// forward and back, A / D or the left and right arrows sideways, E / Q up
// and down (flying only); shift held moves four times as fast. A left drag
// looks around (heading and pitch, no roll); the wheel changes the speed.
// Walking keeps forward and sideways moves level, so the camera's height
// changes only when the application moves it.
//
// Movement happens in advance(), by the time passed, for as long as a key
// is held; the keys need the view's keyboard focus (a click into it).
class vz_FlyManipulator : public vz_CameraManipulator {
public:
    explicit vz_FlyManipulator(bool walk = false) : walking(walk) {}

    void setWalking(bool on) { walking = on; }
    bool isWalking() const { return walking; }
    // World units per second; 0 (the default) takes half the scene's
    // bounding radius per second, or 1 without bounds.
    void setSpeed(double unitsPerSecond) { speed = unitsPerSecond > 0.0 ? unitsPerSecond : 0.0; }
    double getSpeed() const;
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
    // Movement keys held, by direction: +1, -1 or 0 along forward, right, up.
    int heldForward = 0;
    int heldBack = 0;
    int heldRight = 0;
    int heldLeft = 0;
    int heldUp = 0;
    int heldDown = 0;
    bool fast = false;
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
