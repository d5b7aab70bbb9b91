// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Angle.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_Vector.h>

// Quaternion (scalar; vec) for combining and interpolating orientations.
//
// A unit quaternion q rotates a vector u to q * u; the Hamilton product
// q1 * q2 rotates by q2 first, then by q1, as the matrix product does. The
// default value is the zero quaternion, not the identity.
class VZ_EXPORT vz_Quaternion {
public:
    // The scalar part and the vector part.
    double scalar = 0.0;
    vz_Vector vec;

    // The zero quaternion (0; 0, 0, 0), or the given parts.
    vz_Quaternion() = default;
    vz_Quaternion(double s, double x, double y, double z) : scalar(s), vec(x, y, z) {}
    vz_Quaternion(double s, const vz_Vector& v) : scalar(s), vec(v) {}
    // Copies both parts.
    vz_Quaternion(const vz_Quaternion&) = default;
    vz_Quaternion& operator=(const vz_Quaternion&) = default;

    // Sets both parts, with no normalisation.
    void set(double s, double x, double y, double z);
    void set(double s, const vz_Vector& v);
    // The identity rotation.
    void setIdentity();  // (1; 0, 0, 0)

    // Rotation by theta, counter-clockwise about the axis seen from its tip.
    // An axis shorter than kEqualityTolerance leaves the quaternion as it was.
    void setAxisRotation(double theta, double x, double y, double z);
    void setAxisRotation(double theta, const vz_Vector& axis);

    // The rotation of a heading/pitch/bank triple (convention of vz_Angle).
    void buildEuler(double head, double pitch, double bank);
    void buildEuler(const vz_Angle& angle);

    // Heading, pitch and bank of the rotation (of the unitized quaternion).
    vz_Angle toAngle() const;
    // The rotation matrix, built from toAngle().
    vz_Matrix toMatrix() const;

    // The squared norm s^2 + |vec|^2, and the norm.
    double normSq() const;
    double magnitude() const;
    // Divides by the magnitude; false and unchanged for a (near) zero quaternion.
    bool unitize();

    void conjugate();  // vec = -vec
    // The conjugate as a copy.
    vz_Quaternion conjugated() const;
    // Conjugate divided by normSq(); false and unchanged for a (near) zero quaternion.
    bool invert();
    // As invert() on a copy; a zero quaternion comes back as a plain copy.
    vz_Quaternion inverted() const;

    // The negated quaternion, both parts.
    vz_Quaternion operator-() const;
    // Component-wise sum and difference.
    vz_Quaternion& operator+=(const vz_Quaternion& q);
    vz_Quaternion& operator-=(const vz_Quaternion& q);
    // Scales both parts by s, or divides them by it.
    vz_Quaternion& operator*=(double s);
    vz_Quaternion& operator/=(double s);  // no zero guard: IEEE rules apply
    // The Hamilton product in place.
    vz_Quaternion& operator*=(const vz_Quaternion& q);  // this = this * q

    // Heading and pitch of a direction, bank 0. A null direction is reported
    // and gives (0, 0, 0).
    static vz_Angle VectorToHeadPitch(const vz_Vector& dir);
    // Heading, pitch and bank of an orientation given by its view direction
    // and up vector.
    static vz_Angle vectorsToAngle(const vz_Vector& dir, const vz_Vector& up);
};

// Scalars within kEqualityTolerance and vector parts equal by the vz_Vector rule.
VZ_EXPORT bool operator==(const vz_Quaternion& a, const vz_Quaternion& b);
// Not equal by the rule of operator==.
VZ_EXPORT bool operator!=(const vz_Quaternion& a, const vz_Quaternion& b);

// Component-wise sum and difference.
VZ_EXPORT vz_Quaternion operator+(const vz_Quaternion& a, const vz_Quaternion& b);
VZ_EXPORT vz_Quaternion operator-(const vz_Quaternion& a, const vz_Quaternion& b);
// Both parts scaled by s, or divided by it.
VZ_EXPORT vz_Quaternion operator*(const vz_Quaternion& q, double s);
VZ_EXPORT vz_Quaternion operator*(double s, const vz_Quaternion& q);
VZ_EXPORT vz_Quaternion operator/(const vz_Quaternion& q, double s);  // no zero guard
// Hamilton product.
VZ_EXPORT vz_Quaternion operator*(const vz_Quaternion& a, const vz_Quaternion& b);
// The vector rotated by the quaternion; exact q u q* only for unit quaternions,
// the quaternion is not normalised first.
VZ_EXPORT vz_Vector operator*(const vz_Quaternion& q, const vz_Vector& u);
// s1 * s2 + e1 . e2
VZ_EXPORT double dot(const vz_Quaternion& a, const vz_Quaternion& b);

// (1 - t) q1 + t q2, unitized when possible; no sign adjustment.
VZ_EXPORT vz_Quaternion blendLinear(const vz_Quaternion& q1, const vz_Quaternion& q2, double t);
// Spherical linear interpolation along the shorter arc; t is not range-checked.
VZ_EXPORT vz_Quaternion slerp(const vz_Quaternion& q1, const vz_Quaternion& q2, double t);
