// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Vector.h>

// General 4 x 4 matrix: adds scale, element-wise sums and a general inverse
// (Crout LU decomposition with scaled partial pivoting). Used wherever scale
// or a projection enters; rigid placements stay vz_OrthoMatrix.
class VZ_EXPORT vz_Matrix : public vz_OrthoMatrix {
public:
    // Identity, a copy, or a rigid placement widened to a general matrix.
    vz_Matrix() = default;  // identity
    vz_Matrix(const vz_Matrix&) = default;
    vz_Matrix(const vz_OrthoMatrix& o) : vz_OrthoMatrix(o) {}
    // Copies all sixteen elements.
    vz_Matrix& operator=(const vz_Matrix&) = default;
    vz_Matrix& operator=(const vz_OrthoMatrix& o);

    // Replaces the matrix with a scale by x, y, z along the coordinate axes.
    void buildScale(double x, double y, double z);
    void buildScale(const vz_Vector& v);
    // Counter-clockwise by angle (radians) about the axis through the origin,
    // seen from the axis's positive end; the identity for a (nearly) null axis.
    void buildAxisRotation(const vz_Vector& axis, double angle);
    // The determinant of the 3 x 3 block: negative for a map that mirrors.
    double linearDeterminant() const;

    // The same as one-line values, for composing maps: a translation, a scale
    // along the axes and a rotation about an axis through the origin (radians).
    static vz_Matrix translation(double x, double y, double z);
    static vz_Matrix scaling(double x, double y, double z);
    static vz_Matrix axisRotation(const vz_Vector& axis, double angle);

    // False, with the matrix left exactly as it was, when there is no inverse.
    bool invert();
    // An inverted copy; an unchanged copy when there is no inverse.
    vz_Matrix inverted() const;
    // Whether invert() would fail: the LU decomposition meets a zero row or a
    // zero pivot.
    bool isDegenerate() const;  // true exactly when invert() would fail
    // The opposite of isDegenerate().
    bool hasInverse() const { return !isDegenerate(); }

    // Element-wise sum and difference in place; the product this = this * o.
    vz_Matrix& operator+=(const vz_OrthoMatrix& o);
    vz_Matrix& operator-=(const vz_OrthoMatrix& o);
    vz_Matrix& operator*=(const vz_OrthoMatrix& o);  // this = this * o

private:
    // LU-decomposes a copy of the matrix into lu (row permutation in index).
    // False when a row is all but zero or a pivot is; lu is then meaningless.
    bool decompose(double lu[16], int index[4]) const;
};

// Products; a rigid factor is taken as a general matrix.
VZ_EXPORT vz_Matrix operator*(const vz_Matrix& a, const vz_Matrix& b);
VZ_EXPORT vz_Matrix operator*(const vz_Matrix& a, const vz_OrthoMatrix& b);
VZ_EXPORT vz_Matrix operator*(const vz_OrthoMatrix& a, const vz_Matrix& b);
// Element-wise sums.
VZ_EXPORT vz_Matrix operator+(const vz_Matrix& a, const vz_Matrix& b);
VZ_EXPORT vz_Matrix operator+(const vz_Matrix& a, const vz_OrthoMatrix& b);
VZ_EXPORT vz_Matrix operator+(const vz_OrthoMatrix& a, const vz_Matrix& b);
// Element-wise differences.
VZ_EXPORT vz_Matrix operator-(const vz_Matrix& a, const vz_Matrix& b);
VZ_EXPORT vz_Matrix operator-(const vz_Matrix& a, const vz_OrthoMatrix& b);
VZ_EXPORT vz_Matrix operator-(const vz_OrthoMatrix& a, const vz_Matrix& b);

// M * h with all four components (either matrix class).
VZ_EXPORT vz_HVector operator*(const vz_OrthoMatrix& M, const vz_HVector& h);
// h = M * h: the matrix is the left factor although it stands on the right.
VZ_EXPORT vz_HVector& operator*=(vz_HVector& h, const vz_OrthoMatrix& M);
// v = first three components of M * (v, 1); the fourth is dropped, with no
// division by it.
VZ_EXPORT vz_Vector& operator*=(vz_Vector& v, const vz_OrthoMatrix& M);

// The coordinates (alpha, beta, gamma) with alpha a + beta b + gamma c = v;
// (0, 0, 0) when a, b, c do not span space.
VZ_EXPORT vz_Vector coordsInBasis(const vz_Vector& v, const vz_Vector& a, const vz_Vector& b,
                        const vz_Vector& c);
