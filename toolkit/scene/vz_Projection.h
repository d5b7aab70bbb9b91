// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>

// How the view volume is mapped to the window. The graphics engine turns the
// current projection into the GL projection matrix: a perspective through its
// field of view (in degrees there), the window's aspect and near/far; a frustum
// or ortho box through its six clipping values.

// Which projection a vz_ProjectBase describes: none, a symmetric
// perspective (vz_Perspective), a general frustum (vz_Frustum) or an
// orthographic box (vz_Ortho).
enum vz_ProjectionMode : int {
    // A bare vz_ProjectBase; vz_DisplayLink::setProjection keeps its current
    // projection when given one.
    VZ_PROJECTION_NONE = 0,
    // vz_Perspective: field of view, aspect of the window, near and far.
    VZ_PROJECTION_PERSPECTIVE = 1,
    // vz_Frustum: six clipping values of a perspective frustum.
    VZ_PROJECTION_FRUSTUM = 2,
    // vz_Ortho: six clipping values of a parallel projection.
    VZ_PROJECTION_ORTHO = 3,
};

// The common base of the projections: the projection mode and the matching
// object type. vz_DisplayLink::setProjection copies a projection by its mode.
class VZ_EXPORT vz_ProjectBase : public vz_BaseObject {
public:
    // Sets the mode (see setProjectionMode).
    explicit vz_ProjectBase(int mode = VZ_PROJECTION_NONE);
    // Polymorphic base: projections may be deleted through it.
    virtual ~vz_ProjectBase() = default;

    // Modes 0 to 3 also set the object type; any other value is kept as the
    // mode but leaves the type as it was.
    void setProjectionMode(int mode);
    // The mode as last set, which may be a value outside vz_ProjectionMode.
    int getProjectionMode() const { return mode; }

private:
    int mode = VZ_PROJECTION_NONE;
};

// A symmetric perspective: vertical field of view in radians, near and far
// distances. Out-of-range values are reported and refused, never clamped.
class VZ_EXPORT vz_Perspective : public vz_ProjectBase {
public:
    static constexpr double kDefaultFovy = 0.6981317007977318;  // 40 degrees
    // Near and far distances of a default perspective, in world units.
    static constexpr double kDefaultNear = 1.0;
    static constexpr double kDefaultFar = 6000.0;
    // A half turn; wider views would fold over.
    static constexpr double kMaxFovy = 3.141592653589793;

    // Each argument goes through its setter: a refused one is reported and its
    // default kept.
    explicit vz_Perspective(double fovy = kDefaultFovy, double near = kDefaultNear,
                            double far = kDefaultFar);
    // Copies take only the values that pass the setters; the copy's mode is
    // always perspective.
    vz_Perspective(const vz_Perspective& other);
    vz_Perspective& operator=(const vz_Perspective& other);

    // A refused value is reported through the error reports ("Fovy Angle
    // Error.", "Near Plane Distance Error.", "Far Plane Distance Error.") and
    // leaves the old value.
    void setFovy(double value);  // 0 < value <= kMaxFovy
    void setNear(double value);  // value > 0
    void setFar(double value);   // value > 0; not compared with near
    // Each value is judged on its own, so one refusal does not stop the others.
    void setParameters(double fovy, double near, double far);

    // Vertical field of view in radians; near and far distances in world units.
    double getFovy() const { return fovy; }
    double getNear() const { return near; }
    double getFar() const { return far; }

private:
    // A constructor argument that is refused leaves these defaults in place.
    double fovy = kDefaultFovy;
    double near = kDefaultNear;
    double far = kDefaultFar;
};

// The six clipping values shared by the frustum and the ortho box; every
// value is accepted. Only the two boxes are made from it.
class VZ_EXPORT vz_ClipBox : public vz_ProjectBase {
public:
    // Clipping planes as GL's glFrustum/glOrtho take them: left/right and
    // bottom/top in eye coordinates (for a frustum on the near plane), near and
    // far as distances from the eye. Every value is accepted unchecked.
    void setLeft(double value) { left = value; }
    void setRight(double value) { right = value; }
    void setBottom(double value) { bottom = value; }
    void setTop(double value) { top = value; }
    void setNear(double value) { near = value; }
    void setFar(double value) { far = value; }
    // Sets all six at once.
    void setParameters(double left, double right, double bottom, double top, double near,
                       double far);

    // The six clipping values, as last set.
    double getLeft() const { return left; }
    double getRight() const { return right; }
    double getBottom() const { return bottom; }
    double getTop() const { return top; }
    double getNear() const { return near; }
    double getFar() const { return far; }

protected:
    // For the derived boxes: a mode and six values, or a mode and another box.
    vz_ClipBox(int mode, double left, double right, double bottom, double top, double near,
               double far);
    // Copies name the box's own mode (hence type) and take only the other's
    // six values, whatever mode it was set to through setProjectionMode.
    vz_ClipBox(int mode, const vz_ClipBox& other);
    // Assignment of the derived boxes: the given mode, the other box's values.
    void assignBox(int mode, const vz_ClipBox& other);
    vz_ClipBox(const vz_ClipBox&) = delete;
    vz_ClipBox& operator=(const vz_ClipBox&) = delete;

private:
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    double near = 0.0;
    double far = 0.0;
};

// A general perspective frustum given by its six clipping values; every value
// is accepted.
class VZ_EXPORT vz_Frustum : public vz_ClipBox {
public:
    // Defaults: a 20 by 20 window on the near plane at 1, far plane at 6000.
    explicit vz_Frustum(double left = -10.0, double right = 10.0, double bottom = -10.0,
                        double top = 10.0, double near = 1.0, double far = 6000.0);
    // Copies take the other's six values; the mode is always frustum.
    vz_Frustum(const vz_Frustum& other);
    vz_Frustum& operator=(const vz_Frustum& other);
};

// An orthographic box given by its six clipping values; every value is
// accepted.
class VZ_EXPORT vz_Ortho : public vz_ClipBox {
public:
    // Defaults: a 1000 by 1000 box around the view axis, depth 0 to 10000.
    explicit vz_Ortho(double left = -500.0, double right = 500.0, double bottom = -500.0,
                      double top = 500.0, double near = 0.0, double far = 10000.0);
    // Copies take the other's six values; the mode is always ortho.
    vz_Ortho(const vz_Ortho& other);
    vz_Ortho& operator=(const vz_Ortho& other);
};
