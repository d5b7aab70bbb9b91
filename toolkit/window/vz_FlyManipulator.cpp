#include "window/vz_FlyManipulator.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <cmath>

#include "model/vz_Model.h"
#include "window/vz_Window.h"

double vz_FlyManipulator::getSpeed() const {
    double base = speed;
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
    const double pitch = std::clamp(now.pitch - dy * lookSpeed, -kPitchLimit, kPitchLimit);
    placeCamera(camera->getPos(), vz_Angle(now.head + dx * lookSpeed, pitch, 0.0));
    target = camera->getPos() + camera->getDirVec() * distance;
}

void vz_FlyManipulator::move(double forward, double right, double up) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    followCamera();
    vz_Vector ahead = camera->getDirVec();
    vz_Vector side = cross(ahead, camera->getUpDirVec());
    vz_Vector above = camera->getUpDirVec();
    if (walking) {
        ahead.y = 0.0;
        side.y = 0.0;
        above.set(0.0, 0.0, 0.0);
    }
    if (!ahead.unitize()) ahead.set(0.0, 0.0, 0.0);
    if (!side.unitize()) side.set(0.0, 0.0, 0.0);
    const vz_Vector shift = ahead * forward + side * right + above * up;
    camera->glShift(shift);
    target += shift;
    notePose();
}

bool vz_FlyManipulator::handleEvent(const vz_InputEvent& event) {
    if (getCamera() == nullptr) return false;
    switch (event.kind) {
        case VZ_EVENT_KEY_PRESS:
        case VZ_EVENT_KEY_RELEASE: {
            const int down = event.kind == VZ_EVENT_KEY_PRESS ? 1 : 0;
            switch (event.key) {
                case 'w': case FL_Up: heldForward = down; break;
                case 's': case FL_Down: heldBack = down; break;
                case 'd': case FL_Right: heldRight = down; break;
                case 'a': case FL_Left: heldLeft = down; break;
                case 'e': heldUp = down; break;
                case 'q': heldDown = down; break;
                case FL_Shift_L: case FL_Shift_R: fast = down != 0; break;
                default: return false;
            }
            return false;
        }
        case VZ_EVENT_UNFOCUS:
            // Releases are not seen without the focus: stop rather than run on.
            heldForward = heldBack = heldRight = heldLeft = heldUp = heldDown = 0;
            fast = false;
            return false;
        case VZ_EVENT_PRESS:
            if (event.button != VZ_MOUSE_LEFT) return false;
            looking = true;
            lastX = event.x;
            lastY = event.y;
            return false;
        case VZ_EVENT_DRAG: {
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
            speedScale *= std::pow(kWheelSpeedStep, -event.wheelY);
            return false;
        default:
            return false;
    }
}

void vz_FlyManipulator::advance(double seconds) {
    vz_CameraManipulator::advance(seconds);
    const int f = heldForward - heldBack, r = heldRight - heldLeft, u = heldUp - heldDown;
    if ((f == 0 && r == 0 && u == 0) || seconds <= 0.0) return;
    const double step = getSpeed() * seconds * (fast ? kFastFactor : 1.0);
    move(f * step, r * step, u * step);
}
