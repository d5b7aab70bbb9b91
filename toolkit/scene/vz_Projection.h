// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>

// How the view volume is mapped to the window. The graphics engine turns the
// current projection into the GL projection matrix: a perspective through its
// field of view (in degrees there), the window's aspect and near/far; a frustum
// or ortho box through its six clipping values.

enum vz_ProjectionMode : int {
    VZ_PROJECTION_NONE = 0,
    VZ_PROJECTION_PERSPECTIVE = 1,
    VZ_PROJECTION_FRUSTUM = 2,
    VZ_PROJECTION_ORTHO = 3,
};

class VZ_EXPORT vz_ProjectBase : public vz_BaseObject {
public:
    explicit vz_ProjectBase(int mode = VZ_PROJECTION_NONE);
    virtual ~vz_ProjectBase() = default;

    // Modes 0 to 3 also set the object type; any other value is kept as the
    // mode but leaves the type as it was.
    void setProjectionMode(int mode);
    int getProjectionMode() const { return mode; }

private:
    int mode = VZ_PROJECTION_NONE;
};

// A symmetric perspective: vertical field of view in radians, near and far
// distances. Out-of-range values are reported and refused, never clamped.
class VZ_EXPORT vz_Perspective : public vz_ProjectBase {
public:
    static constexpr double kDefaultFovy = 0.6981317007977318;  // 40 degrees
    static constexpr double kDefaultNear = 1.0;
    static constexpr double kDefaultFar = 6000.0;
    // A half turn; wider views would fold over.
    static constexpr double kMaxFovy = 3.141592653589793;

    explicit vz_Perspective(double fovy = kDefaultFovy, double near = kDefaultNear,
                            double far = kDefaultFar);
    vz_Perspective(const vz_Perspective& other);
    vz_Perspective& operator=(const vz_Perspective& other);

    void setFovy(double value);  // 0 < value <= kMaxFovy
    void setNear(double value);  // value > 0
    void setFar(double value);   // value > 0; not compared with near
    // Each value is judged on its own, so one refusal does not stop the others.
    void setParameters(double fovy, double near, double far);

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
    void setLeft(double value) { left = value; }
    void setRight(double value) { right = value; }
    void setBottom(double value) { bottom = value; }
    void setTop(double value) { top = value; }
    void setNear(double value) { near = value; }
    void setFar(double value) { far = value; }
    void setParameters(double left, double right, double bottom, double top, double near,
                       double far);

    double getLeft() const { return left; }
    double getRight() const { return right; }
    double getBottom() const { return bottom; }
    double getTop() const { return top; }
    double getNear() const { return near; }
    double getFar() const { return far; }

protected:
    vz_ClipBox(int mode, double left, double right, double bottom, double top, double near,
               double far);
    // Copies name the box's own mode (hence type) and take only the other's
    // six values, whatever mode it was set to through setProjectionMode.
    vz_ClipBox(int mode, const vz_ClipBox& other);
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
    explicit vz_Frustum(double left = -10.0, double right = 10.0, double bottom = -10.0,
                        double top = 10.0, double near = 1.0, double far = 6000.0);
    vz_Frustum(const vz_Frustum& other);
    vz_Frustum& operator=(const vz_Frustum& other);
};

// An orthographic box given by its six clipping values; every value is
// accepted.
class VZ_EXPORT vz_Ortho : public vz_ClipBox {
public:
    explicit vz_Ortho(double left = -500.0, double right = 500.0, double bottom = -500.0,
                      double top = 500.0, double near = 0.0, double far = 10000.0);
    vz_Ortho(const vz_Ortho& other);
    vz_Ortho& operator=(const vz_Ortho& other);
};
