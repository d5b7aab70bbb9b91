// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_FVector.h>

// Names a coordinate axis for the axis-based rotations.
enum vz_Axis : std::int32_t {
    // The x, y and z axis.
    VZ_AXIS_X = 0,
    VZ_AXIS_Y = 1,
    VZ_AXIS_Z = 2,
};

// Double-precision 3-vector for positions, directions, axes and offsets.
// Equality and ordering are tolerant (see vz_Tolerance.h).
class VZ_EXPORT vz_Vector {
public:
    // Components in the frame the vector is used in (model, parent or world
    // coordinates).
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    vz_Vector() = default;  // (0, 0, 0)
    // The given components.
    vz_Vector(double nx, double ny, double nz) : x(nx), y(ny), z(nz) {}
    // Copies, also from a single-precision vertex (widened).
    vz_Vector(const vz_Vector&) = default;
    vz_Vector(const vz_FVector& f) : x(f.x), y(f.y), z(f.z) {}
    // Virtual: vz_HVector derives from it and adds w.
    virtual ~vz_Vector() = default;

    // Copies, also from a single-precision vertex (widened).
    vz_Vector& operator=(const vz_Vector&) = default;
    vz_Vector& operator=(const vz_FVector& f);

    // Sets the three components (a homogeneous vector also sets w to 1).
    virtual void set(double nx, double ny, double nz);
    // Sets the vector to (0, 0, 0) (a homogeneous vector to (0, 0, 0, 1)).
    virtual void clear();

    // Component-wise sum and difference in place; scaling in place.
    vz_Vector& operator+=(const vz_Vector& v);
    vz_Vector& operator-=(const vz_Vector& v);
    vz_Vector& operator*=(double s);
    vz_Vector& operator/=(double s);  // no zero guard: IEEE rules apply
    // The vector pointing the other way.
    vz_Vector operator-() const;

    // Euclidean length, and its square (cheaper, no square root).
    double length() const;
    double lengthSq() const;
    // Whether the vector is too short to take a direction from.
    bool isNull() const;  // squared length below kEqualityTolerance
    // Scales to unit length; false and unchanged when the vector is null.
    bool unitize();
    // Component along v; (0, 0, 0) when v is too short to project onto.
    vz_Vector projectOnto(const vz_Vector& v) const;
    // This vector minus its projection onto v.
    vz_Vector rejectFrom(const vz_Vector& v) const;

    // Message-only reports through the error channel.
    virtual void Print(std::string tag) const;
    virtual void Print() const;
};

// Equal when the squared distance is below kEqualityTolerance.
VZ_EXPORT bool operator==(const vz_Vector& a, const vz_Vector& b);
// Not equal by the rule of operator==.
VZ_EXPORT bool operator!=(const vz_Vector& a, const vz_Vector& b);
// Lexicographic on x, y, z; components within kEqualityTolerance count as equal.
VZ_EXPORT bool operator<(const vz_Vector& a, const vz_Vector& b);
// The other comparisons of the same tolerant lexicographic order.
VZ_EXPORT bool operator>(const vz_Vector& a, const vz_Vector& b);
VZ_EXPORT bool operator<=(const vz_Vector& a, const vz_Vector& b);
VZ_EXPORT bool operator>=(const vz_Vector& a, const vz_Vector& b);

// Component-wise sum and difference.
VZ_EXPORT vz_Vector operator+(const vz_Vector& a, const vz_Vector& b);
VZ_EXPORT vz_Vector operator-(const vz_Vector& a, const vz_Vector& b);
// Scaled by s, or divided by it.
VZ_EXPORT vz_Vector operator*(const vz_Vector& v, double s);
VZ_EXPORT vz_Vector operator*(double s, const vz_Vector& v);
VZ_EXPORT vz_Vector operator/(const vz_Vector& v, double s);  // no zero guard
// Dot product.
VZ_EXPORT double dot(const vz_Vector& a, const vz_Vector& b);
// Cross product a x b (right-handed).
VZ_EXPORT vz_Vector cross(const vz_Vector& a, const vz_Vector& b);
