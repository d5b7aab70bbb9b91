// SPDX-License-Identifier: MIT
#include <vz/scene/vz_Projection.h>

#include <vz/base/vz_Error.h>

// Stores the values that describe a view volume together with a mode and an object type. Each
// concrete constructor passes its mode down to vz_ProjectBase, which derives the type from it, and
// then fills in the values through setParameters. A perspective checks each value in its own
// setter and keeps the old one on refusal, while the clip boxes store their six values unchecked.
// Copying and assignment take only the values and set the mode afresh, whatever mode the source
// carried.
vz_ProjectBase::vz_ProjectBase(int mode) : vz_BaseObject(VZ_BASEOBJECT) {
    // Replaces the VZ_BASEOBJECT type set just before; a mode outside 0 to 3, such as 7, leaves
    // that type standing.
    setProjectionMode(mode);
}

void vz_ProjectBase::setProjectionMode(int newMode) {
    mode = newMode;
    switch (newMode) {
    case VZ_PROJECTION_NONE: setType(VZ_PROJECTBASE); break;
    case VZ_PROJECTION_PERSPECTIVE: setType(VZ_PERSPECTIVE); break;
    case VZ_PROJECTION_FRUSTUM: setType(VZ_FRUSTUM); break;
    case VZ_PROJECTION_ORTHO: setType(VZ_ORTHO); break;
    default: break;  // an unknown mode says nothing about the kind
    }
}

vz_Perspective::vz_Perspective(double fovy, double near, double far)
    : vz_ProjectBase(VZ_PROJECTION_PERSPECTIVE) {
    setParameters(fovy, near, far);
}

// Copies go through the setters, so a copy holds only values that pass them.
vz_Perspective::vz_Perspective(const vz_Perspective& other)
    : vz_ProjectBase(VZ_PROJECTION_PERSPECTIVE) {
    setParameters(other.fovy, other.near, other.far);
}

vz_Perspective& vz_Perspective::operator=(const vz_Perspective& other) {
    // The mode can be changed from outside through setProjectionMode, so without this reset the
    // target could keep a mode that is not perspective.
    setProjectionMode(VZ_PROJECTION_PERSPECTIVE);
    setParameters(other.fovy, other.near, other.far);
    return *this;
}

void vz_Perspective::setFovy(double value) {
    // Written as the accepted range so that NaN is refused as well.
    if (!(value > 0.0 && value <= kMaxFovy)) {
        putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
        return;
    }
    fovy = value;
}

void vz_Perspective::setNear(double value) {
    // The negated test refuses NaN too, since NaN compares false; infinity passes.
    if (!(value > 0.0)) {
        putError("vz_Perspective", "setNear", 1, "Near Plane Distance Error.");
        return;
    }
    near = value;
}

void vz_Perspective::setFar(double value) {
    if (!(value > 0.0)) {
        putError("vz_Perspective", "setFar", 1, "Far Plane Distance Error.");
        return;
    }
    far = value;
}

void vz_Perspective::setParameters(double newFovy, double newNear, double newFar) {
    // With (4.0, 0.5, 100.0) the angle exceeds kMaxFovy, about 3.14, and is refused, yet near
    // becomes 0.5 and far 100.
    setFovy(newFovy);
    setNear(newNear);
    setFar(newFar);
}

vz_ClipBox::vz_ClipBox(int mode, double left, double right, double bottom, double top,
                       double near, double far)
    : vz_ProjectBase(mode) {
    setParameters(left, right, bottom, top, near, far);
}

vz_ClipBox::vz_ClipBox(int mode, const vz_ClipBox& other) : vz_ProjectBase(mode) {
    setParameters(other.left, other.right, other.bottom, other.top, other.near, other.far);
}

void vz_ClipBox::assignBox(int mode, const vz_ClipBox& other) {
    setProjectionMode(mode);
    setParameters(other.left, other.right, other.bottom, other.top, other.near, other.far);
}

void vz_ClipBox::setParameters(double newLeft, double newRight, double newBottom,
                               double newTop, double newNear, double newFar) {
    left = newLeft;
    right = newRight;
    bottom = newBottom;
    top = newTop;
    near = newNear;
    far = newFar;
}

vz_Frustum::vz_Frustum(double left, double right, double bottom, double top, double near,
                       double far)
    : vz_ClipBox(VZ_PROJECTION_FRUSTUM, left, right, bottom, top, near, far) {}

vz_Frustum::vz_Frustum(const vz_Frustum& other) : vz_ClipBox(VZ_PROJECTION_FRUSTUM, other) {}

vz_Frustum& vz_Frustum::operator=(const vz_Frustum& other) {
    // The copy assignment of vz_ClipBox is deleted, so assignBox carries over the six values and
    // nothing else of the other object.
    assignBox(VZ_PROJECTION_FRUSTUM, other);
    return *this;
}

vz_Ortho::vz_Ortho(double left, double right, double bottom, double top, double near,
                   double far)
    : vz_ClipBox(VZ_PROJECTION_ORTHO, left, right, bottom, top, near, far) {}

vz_Ortho::vz_Ortho(const vz_Ortho& other) : vz_ClipBox(VZ_PROJECTION_ORTHO, other) {}

vz_Ortho& vz_Ortho::operator=(const vz_Ortho& other) {
    assignBox(VZ_PROJECTION_ORTHO, other);
    return *this;
}
