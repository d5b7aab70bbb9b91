// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Vector.h>

class vz_Angle;

// 4 x 4 transform of a rigid placement (rotation and translation).
//
// Vectors are columns: M applied to v is M * v, the translation sits in the
// fourth column, and "A then B" is the product B * A. Elements are stored row
// by row, m[4 * row + col]. The cheap rigid inverse assumes an orthonormal
// rotation block and a fourth row of (0, 0, 0, 1); nothing checks that.
class VZ_EXPORT vz_OrthoMatrix {
public:
    // Elements row by row: m[4 * row + col]; row 3 is (0, 0, 0, 1) for a
    // placement.
    double m[16];

    vz_OrthoMatrix();  // identity
    // Copies all sixteen elements.
    vz_OrthoMatrix(const vz_OrthoMatrix&) = default;
    vz_OrthoMatrix& operator=(const vz_OrthoMatrix&) = default;

    // Makes the matrix the identity.
    void setIdentity();
    // The element setters and getters validate row and column (0..3); a bad
    // index is reported and leaves the matrix unchanged.
    void set(int row, int col, double value);
    void setRow(int row, const vz_Vector& v);  // columns 0..2; column 3 kept
    void setRow(int row, const vz_HVector& h);
    void setCol(int col, const vz_Vector& v);  // rows 0..2; row 3 kept
    void setCol(int col, const vz_HVector& h);
    vz_HVector getRow(int row) const;  // (0, 0, 0, 1) for a bad index
    vz_HVector getCol(int col) const;  // (0, 0, 0, 1) for a bad index

    // Unchecked row access for m[r][c].
    double* operator[](int row) { return m + 4 * row; }
    const double* operator[](int row) const { return m + 4 * row; }

    // Counter-clockwise by angle (radians) seen from the positive end of the
    // axis; an unknown axis leaves the identity.
    void buildRotation(double angle, vz_Axis axis);
    // Replaces the matrix with a translation by (x, y, z).
    void buildTranslation(double x, double y, double z);
    void buildTranslation(const vz_Vector& v);
    // RotY(-head) * RotX(pitch) * RotZ(-bank).
    void buildEuler(double head, double pitch, double bank);
    void buildEuler(const vz_Angle& angle);

    // Inverts in place as a rigid placement: transposes the rotation block and
    // maps the translation back (wrong for a matrix with scale).
    bool invertRigid();  // always true
    // The rigid inverse as a copy, this matrix unchanged.
    vz_OrthoMatrix getRigidInverse() const;
    // Transposes all 4 x 4 elements, translation and fourth row included.
    void transposeFull();

    vz_OrthoMatrix& operator*=(const vz_OrthoMatrix& other);  // this = this * other

    // Five message-only reports: a header line and the four rows.
    void Print(std::string tag = "") const;
};

// Element-wise, each pair within kEqualityTolerance.
VZ_EXPORT bool operator==(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b);
// Not equal by the rule of operator==.
VZ_EXPORT bool operator!=(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b);
// The product a * b: b applied first, then a.
VZ_EXPORT vz_OrthoMatrix operator*(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b);
