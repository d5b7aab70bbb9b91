// SPDX-License-Identifier: MIT
#include <vz/window/vz_OrbitManipulator.h>

#include <algorithm>
#include <cmath>

#include <vz/model/vz_Model.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Projection.h>
#include <vz/window/vz_ViewGeometry.h>
#include <vz/window/vz_Window.h>

namespace {

// Turns mouse and wheel events into camera moves about a target point. A press looks up an action
// in the binding table and records the pointer, each later drag event passes its pixel step to
// rotate, pan or zoom, and the release ends the drag. Rotate, pan and the two zooms call
// followCamera before they use the target and distance, and those that write to the camera
// directly call notePose afterwards. In an orthographic view zooming replaces the projection box
// and leaves the camera where it is.
constexpr double kHalfPi = 1.5707963267948966;

// The unit direction of heading and pitch (bank plays no part).
vz_Vector directionOf(double head, double pitch) {
    // Heading 0 and pitch 0 give (0, 0, -1); heading pi/2 gives (1, 0, 0), and a positive pitch
    // tilts towards +y.
    return vz_Vector(std::sin(head) * std::cos(pitch), std::sin(pitch),
                     -std::cos(head) * std::cos(pitch));
}

}  // namespace

vz_OrbitManipulator::vz_OrbitManipulator(vz_OrbitStyle style) : style(style) {
    bindings = {
        {VZ_MOUSE_LEFT, VZ_MOD_NONE, VZ_ACTION_ROTATE},
        {VZ_MOUSE_LEFT, VZ_MOD_SHIFT, VZ_ACTION_PAN},
        {VZ_MOUSE_LEFT, VZ_MOD_CTRL, VZ_ACTION_ZOOM},
        {VZ_MOUSE_RIGHT, VZ_MOD_NONE, VZ_ACTION_PAN},
        {VZ_MOUSE_MIDDLE, VZ_MOD_NONE, VZ_ACTION_ZOOM},
    };
}

void vz_OrbitManipulator::bindDrag(int button, int modifiers, vz_CameraAction action) {
    // Removing the old entry first keeps at most one binding per button and modifier pair.
    // Unbinding stops there, so getDragAction then falls back to the plain button: with the
    // default bindings, unbinding shift + left makes that drag rotate.
    bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                  [&](const Binding& b) {
                                      return b.button == button && b.modifiers == modifiers;
                                  }),
                   bindings.end());
    if (action != VZ_ACTION_NONE) bindings.push_back({button, modifiers, action});
}

vz_CameraAction vz_OrbitManipulator::getDragAction(int button, int modifiers) const {
    // The exact match needs its own pass, since the unmodified binding may come earlier in the
    // list and would otherwise hide it.
    for (const Binding& b : bindings)
        if (b.button == button && b.modifiers == modifiers) return b.action;
    for (const Binding& b : bindings)
        if (b.button == button && b.modifiers == VZ_MOD_NONE) return b.action;
    return VZ_ACTION_NONE;
}

void vz_OrbitManipulator::setZoomFactor(double perNotch) {
    // A factor of 1 or more would stop or reverse the zoom; NaN fails both comparisons and is
    // ignored too.
    if (perNotch > 0.0 && perNotch < 1.0) zoomFactor = perNotch;
}

void vz_OrbitManipulator::setPitchLimit(double radians) {
    // At exactly pi/2 the cosine in directionOf vanishes and heading would no longer change the
    // direction.
    if (radians > 0.0 && radians < kHalfPi) pitchLimit = radians;
}

void vz_OrbitManipulator::rotate(double dx, double dy) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    followCamera();
    if (style == VZ_ORBIT_TURNTABLE) {
        // Heading and pitch are set outright with no bank, so no roll can
        // build up over many drags.
        const vz_Angle now = camera->getOrientation();
        const double head = now.head + dx * rotateSpeed;
        // y grows downward, so dragging down lowers the pitch and lifts the camera above the
        // target. At the default speed 100 pixels turn it 0.8 radians.
        const double pitch = std::clamp(now.pitch - dy * rotateSpeed, -pitchLimit, pitchLimit);
        placeCamera(target - directionOf(head, pitch) * distance, vz_Angle(head, pitch, 0.0));
        return;
    }
    // Trackball: dragging right turns the scene to the right about the
    // camera's up axis, dragging down about its right axis.
    const vz_Vector up = camera->getUpDirVec();
    const vz_Vector right = cross(camera->getDirVec(), up);
    vz_Vector axis = up * dx + right * dy;
    // The axis is reduced to unit length, so the drag length is kept separately to set the angle:
    // a step of (3, 4) is 5 pixels, or 0.04 radians by default.
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0 || !axis.unitize()) return;
    camera->glRotateWithVec(target, target + axis, -length * rotateSpeed);
    notePose();
}

void vz_OrbitManipulator::pan(double dx, double dy) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    followCamera();
    const vz_ViewGeometry view = geometry();
    if (!view.isValid()) return;
    const double unit = view.unitsPerPixel(distance);
    // The camera moves against the drag so that the scene follows the pointer. The target takes
    // the same shift, which leaves the distance unchanged.
    const vz_Vector shift = (view.getUp() * dy - view.getRight() * dx) * unit;
    camera->glShift(shift);
    target += shift;
    notePose();
}

void vz_OrbitManipulator::zoomAt(double x, double y, double notches) {
    vz_Model* camera = getCamera();
    if (camera == nullptr || notches == 0.0) return;
    followCamera();
    const vz_ViewGeometry view = geometry();
    if (!view.isValid()) return;
    // Two notches at 0.85 give 0.7225, and minus one gives about 1.18, so opposite turns cancel
    // out.
    const double scale = std::pow(zoomFactor, notches);
    vz_DisplayLink* link = getScene();
    const vz_ProjectBase* projection = link->getProjection();
    if (view.isOrtho()) {
        const auto* box = dynamic_cast<const vz_Ortho*>(projection);
        if (box == nullptr) return;
        // The box point under (x, y) as the engine maps window to box.
        const double w = getViewWidth(), h = getViewHeight();
        const double u = box->getLeft() + (box->getRight() - box->getLeft()) * x / w;
        // Window y runs down and box y runs up, so the lowest row, y = h - 1, maps to the bottom
        // edge.
        const double v = box->getBottom() + (box->getTop() - box->getBottom()) * (h - y - 1.0) / h;
        {
            // Scaling each edge about (u, v) keeps that point at the same fraction of the box.
            // With edges -10 and 10 and u = 5, a scale of 0.85 gives -7.75 and 9.25, and u is
            // still three quarters across.
            const vz_Ortho replacement(u + (box->getLeft() - u) * scale,
                                     u + (box->getRight() - u) * scale,
                                     v + (box->getBottom() - v) * scale,
                                     v + (box->getTop() - v) * scale, box->getNear(),
                                     box->getFar());
            link->setProjection(&replacement);
        }
        return;
    }
    vz_Vector point;
    if (!pointUnder(x, y, &point)) return;
    // Scaling the camera and the target about the point keeps the camera's
    // line to the point, and so the point's place on the screen.
    const vz_Vector position = camera->getPos();
    camera->glPlace(point + (position - point) * scale);
    target = point + (target - point) * scale;
    distance = (target - camera->getPos()).length();
    notePose();
}

void vz_OrbitManipulator::zoom(double notches) {
    vz_Model* camera = getCamera();
    if (camera == nullptr || notches == 0.0) return;
    followCamera();
    const double scale = std::pow(zoomFactor, notches);
    vz_DisplayLink* link = getScene();
    if (const auto* box = dynamic_cast<const vz_Ortho*>(link->getProjection())) {
        // A vz_Ortho that reports another mode falls through to moving the camera.
        if (link->getProjection()->getProjectionMode() == VZ_PROJECTION_ORTHO) {
            const double cx = (box->getLeft() + box->getRight()) / 2.0;
            const double cy = (box->getBottom() + box->getTop()) / 2.0;
            const vz_Ortho replacement(cx + (box->getLeft() - cx) * scale,
                                       cx + (box->getRight() - cx) * scale,
                                       cy + (box->getBottom() - cy) * scale,
                                       cy + (box->getTop() - cy) * scale, box->getNear(),
                                       box->getFar());
            link->setProjection(&replacement);
            return;
        }
    }
    // The scale is positive, so the camera nears the target without passing through it.
    camera->glPlace(target + (camera->getPos() - target) * scale);
    distance = (target - camera->getPos()).length();
    notePose();
}

bool vz_OrbitManipulator::centreOn(double x, double y) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return false;
    vz_Vector point;
    if (!pointUnder(x, y, &point)) return false;
    const vz_Vector forward = camera->getDirVec();
    // Depth of the target along the view direction, which ignores any sideways offset. If the
    // target is not in front of the camera, the stored distance is used instead.
    const double keep = dot(target - camera->getPos(), forward);
    moveTo(point - forward * (keep > 0.0 ? keep : distance), camera->getOrientation(), point);
    return true;
}

bool vz_OrbitManipulator::handleEvent(const vz_InputEvent& event) {
    if (getCamera() == nullptr) return false;
    switch (event.kind) {
        case VZ_EVENT_PRESS:
            // The first button keeps control until it is released.
            if (dragAction != VZ_ACTION_NONE) return false;  // another button is dragging
            if (doubleClickCentre && event.button == VZ_MOUSE_LEFT && event.clicks == 2 &&
                event.modifiers == VZ_MOD_NONE) {
                // Returns before an action is recorded, so moving the mouse after the double click
                // drags nothing.
                return centreOn(event.x, event.y);
            }
            // Modifiers are read only here; pressing or letting go of shift during the drag does
            // not change its action.
            dragAction = getDragAction(event.button, event.modifiers);
            dragButton = event.button;
            lastX = event.x;
            lastY = event.y;
            return false;
        case VZ_EVENT_DRAG: {
            if (dragAction == VZ_ACTION_NONE) return false;
            const int dx = event.x - lastX;
            const int dy = event.y - lastY;
            lastX = event.x;
            lastY = event.y;
            if (dx == 0 && dy == 0) return false;
            if (dragAction == VZ_ACTION_ROTATE) rotate(dx, dy);
            if (dragAction == VZ_ACTION_PAN) pan(dx, dy);
            // Upward movement has negative dy, so 40 pixels up make two notches towards the
            // target.
            if (dragAction == VZ_ACTION_ZOOM) zoom(-dy / kPixelsPerNotch);
            return true;
        }
        case VZ_EVENT_RELEASE:
            // Releasing some other button leaves the drag running.
            if (event.button == dragButton) {
                dragAction = VZ_ACTION_NONE;
                dragButton = -1;
            }
            return false;
        case VZ_EVENT_WHEEL:
            if (!wheelZoom || event.wheelY == 0) return false;
            // The wheel turned away from the user (FLTK's negative) zooms in.
            zoomAt(event.x, event.y, -event.wheelY);
            return true;
        // Neither event touches the drag state, so a drag in progress carries on from the last
        // recorded position.
        case VZ_EVENT_UNFOCUS:
        case VZ_EVENT_LEAVE:
            return false;
        default:
            return false;
    }
}
