// SPDX-License-Identifier: MIT
#include <vz/window/vz_FlyManipulator.h>

#include <FL/Enumerations.H>

#include <algorithm>
#include <cmath>

#include <vz/model/vz_Model.h>
#include <vz/window/vz_Window.h>

// Flies or walks the camera from held keys and mouse drags. Key events only change the held
// counts, which advance turns into a shift on each frame, while a left drag turns the camera at
// once. The wheel scales the speed of later movement. Turning and shifting both start from
// followCamera and end by recording the pose, so the base class does not mistake them for outside
// moves.
vz_FlyManipulator::vz_FlyManipulator(bool walk) : walking(walk) {
    bindings = {
        {'w', VZ_FLY_FORWARD}, {FL_Up, VZ_FLY_FORWARD},   {'s', VZ_FLY_BACK},
        {FL_Down, VZ_FLY_BACK}, {'d', VZ_FLY_RIGHT},      {FL_Right, VZ_FLY_RIGHT},
        {'a', VZ_FLY_LEFT},     {FL_Left, VZ_FLY_LEFT},   {'e', VZ_FLY_UP},
        {'q', VZ_FLY_DOWN},     {FL_Shift_L, VZ_FLY_FAST}, {FL_Shift_R, VZ_FLY_FAST},
    };
}

// Removes the key's old binding first, so a key has at most one move, while one move may have
// several keys. Binding to VZ_FLY_NONE just unbinds.
void vz_FlyManipulator::bindKey(int key, vz_FlyMove move) {
    bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                  [key](const Binding& b) { return b.key == key; }),
                   bindings.end());
    if (move != VZ_FLY_NONE) bindings.push_back({key, move});
}

vz_FlyMove vz_FlyManipulator::getKeyMove(int key) const {
    for (const Binding& b : bindings)
        if (b.key == key) return b.move;
    return VZ_FLY_NONE;
}

double vz_FlyManipulator::getSpeed() const {
    double base = speed;
    // Without a positive speed the pace follows the scene: half its radius per second, so radius
    // 10 gives 5 units a second and crossing the whole sphere takes 4 seconds. The wheel's scale
    // applies either way.
    if (base <= 0.0) {
        vz_SphereBoundary bounds;
        base = sceneBounds(&bounds) && bounds.getRadius() > 0.0 ? bounds.getRadius() / 2.0 : 1.0;
    }
    return base * speedScale;
}

void vz_FlyManipulator::look(double dx, double dy) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    followCamera();
    const vz_Angle now = camera->getOrientation();
    // Clamped so that a long drag stops at the limit instead of tipping the camera over; the bank
    // is set to zero below, which keeps the view upright.
    const double pitch = std::clamp(now.pitch - dy * lookSpeed, -kPitchLimit, kPitchLimit);
    placeCamera(camera->getPos(), vz_Angle(now.head + dx * lookSpeed, pitch, 0.0));
    // Read after the placement, so the target swings round with the new direction at the same
    // distance.
    target = camera->getPos() + camera->getDirVec() * distance;
}

void vz_FlyManipulator::move(double forward, double right, double up) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    followCamera();
    vz_Vector ahead = camera->getDirVec();
    // Taken before walking flattens ahead, so it is square to the true view direction.
    vz_Vector side = cross(ahead, camera->getUpDirVec());
    vz_Vector above = camera->getUpDirVec();
    if (walking) {
        ahead.y = 0.0;
        side.y = 0.0;
        above.set(0.0, 0.0, 0.0);
    }
    // Flattening shortens the vector: looking 60 degrees down leaves a length of 0.5, and
    // unitizing restores full walking speed. When no direction is left, that part of the movement
    // is dropped.
    if (!ahead.unitize()) ahead.set(0.0, 0.0, 0.0);
    if (!side.unitize()) side.set(0.0, 0.0, 0.0);
    const vz_Vector shift = ahead * forward + side * right + above * up;
    camera->glShift(shift);
    // Target and camera shift together, so distance stays valid without being measured again.
    target += shift;
    notePose();
}

bool vz_FlyManipulator::handleEvent(const vz_InputEvent& event) {
    if (getCamera() == nullptr) return false;
    switch (event.kind) {
        case VZ_EVENT_KEY_PRESS:
        case VZ_EVENT_KEY_RELEASE: {
            const vz_FlyMove move = getKeyMove(event.key);
            if (move == VZ_FLY_NONE) return false;
            // Counted per key, so two keys of one move hold it until both are up;
            // a release seen without its press (focus taken while held) is ignored.
            if (event.kind == VZ_EVENT_KEY_PRESS) {
                ++held[move];
            } else if (held[move] > 0) {
                --held[move];
            }
            // Nothing has moved yet; the counts take effect in advance.
            return false;
        }
        case VZ_EVENT_UNFOCUS:
            // Releases are not seen without the focus: stop rather than run on.
            for (int& h : held) h = 0;
            return false;
        case VZ_EVENT_PRESS:
            if (event.button != VZ_MOUSE_LEFT) return false;
            looking = true;
            lastX = event.x;
            lastY = event.y;
            return false;
        case VZ_EVENT_DRAG: {
            // Ignores drags that did not begin with a left press seen here.
            if (!looking) return false;
            const int dx = event.x - lastX, dy = event.y - lastY;
            lastX = event.x;
            lastY = event.y;
            if (dx == 0 && dy == 0) return false;
            look(dx, dy);
            return true;
        }
        case VZ_EVENT_RELEASE:
            if (event.button == VZ_MOUSE_LEFT) looking = false;
            return false;
        case VZ_EVENT_WHEEL:
            if (event.wheelY == 0) return false;
            // A power, so equal turns in opposite directions cancel out.
            speedScale *= std::pow(kWheelSpeedStep, -event.wheelY);
            return false;
        default:
            return false;
    }
}

void vz_FlyManipulator::advance(double seconds) {
    vz_CameraManipulator::advance(seconds);
    // Yields 0 or 1 whatever the count, so two keys for one move do not double the speed, and
    // opposite moves cancel.
    auto on = [this](vz_FlyMove m) { return held[m] > 0 ? 1 : 0; };
    const int f = on(VZ_FLY_FORWARD) - on(VZ_FLY_BACK);
    const int r = on(VZ_FLY_RIGHT) - on(VZ_FLY_LEFT);
    const int u = on(VZ_FLY_UP) - on(VZ_FLY_DOWN);
    if ((f == 0 && r == 0 && u == 0) || seconds <= 0.0) return;
    // Scaled by the elapsed time, so travel does not depend on the frame rate: speed 5 over 0.02
    // seconds moves 0.1.
    const double step = getSpeed() * seconds * (on(VZ_FLY_FAST) ? kFastFactor : 1.0);
    move(f * step, r * step, u * step);
}
