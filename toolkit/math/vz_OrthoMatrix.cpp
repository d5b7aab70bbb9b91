// SPDX-License-Identifier: MIT
#include <vz/math/vz_OrthoMatrix.h>

#include <cmath>
#include <utility>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Angle.h>
#include <vz/math/vz_Tolerance.h>

namespace {

// Builds, edits, inverts and multiplies 4 x 4 transforms held in the sixteen doubles of m. The
// build functions start from the identity, so they discard earlier contents; placements are
// combined by multiplying, and both product operators run through multiply(). Setters and getters
// test their indices here before they touch m and report a bad one, while operator[] tests
// nothing. invertRigid() relies on the rigid form that the build functions produce, which element
// setters and transposeFull() can break.
bool isValidIndex(int i) { return i >= 0 && i < 4; }

// out = a * b; the operands are read whole before out is written, so out may
// alias either of them.
void multiply(const double* a, const double* b, double* out) {
    double r[16];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[4 * row + k] * b[4 * k + col];
            r[4 * row + col] = sum;
        }
    }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

}  // namespace

vz_OrthoMatrix::vz_OrthoMatrix() { setIdentity(); }

void vz_OrthoMatrix::setIdentity() {
    // Diagonal elements sit at 4 * r + r = 5 * r, that is 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void vz_OrthoMatrix::set(int row, int col, double value) {
    if (!isValidIndex(row) || !isValidIndex(col)) {
        putError("vz_OrthoMatrix", "set", 1, "ID Error");
        return;
    }
    m[4 * row + col] = value;
}

void vz_OrthoMatrix::setRow(int row, const vz_Vector& v) {
    if (!isValidIndex(row)) {
        putError("vz_OrthoMatrix", "setRow", 1, "ID Error");
        return;
    }
    double* r = (*this)[row];
    r[0] = v.x;
    r[1] = v.y;
    r[2] = v.z;
}

void vz_OrthoMatrix::setRow(int row, const vz_HVector& h) {
    if (!isValidIndex(row)) {
        putError("vz_OrthoMatrix", "setRow", 2, "ID Error");
        return;
    }
    double* r = (*this)[row];
    r[0] = h.x;
    r[1] = h.y;
    r[2] = h.z;
    r[3] = h.w;
}

void vz_OrthoMatrix::setCol(int col, const vz_Vector& v) {
    if (!isValidIndex(col)) {
        putError("vz_OrthoMatrix", "setCol", 1, "ID Error");
        return;
    }
    // Elements of a column lie four apart. With col = 3 this replaces the translation and keeps
    // m[15].
    m[col] = v.x;
    m[4 + col] = v.y;
    m[8 + col] = v.z;
}

void vz_OrthoMatrix::setCol(int col, const vz_HVector& h) {
    if (!isValidIndex(col)) {
        putError("vz_OrthoMatrix", "setCol", 2, "ID Error");
        return;
    }
    m[col] = h.x;
    m[4 + col] = h.y;
    m[8 + col] = h.z;
    m[12 + col] = h.w;
}

// The getters report with the class spelled "vz_OrthMatrix"; keep that
// spelling, readers of the error log rely on it.
vz_HVector vz_OrthoMatrix::getRow(int row) const {
    if (!isValidIndex(row)) {
        putError("vz_OrthMatrix", "getRow", 1, "ID Error");
        return vz_HVector();
    }
    const double* r = (*this)[row];
    return vz_HVector(r[0], r[1], r[2], r[3]);
}

vz_HVector vz_OrthoMatrix::getCol(int col) const {
    if (!isValidIndex(col)) {
        putError("vz_OrthMatrix", "getCol", 1, "ID Error");
        return vz_HVector();
    }
    return vz_HVector(m[col], m[4 + col], m[8 + col], m[12 + col]);
}

// Only the four elements of the turning plane change. A quarter turn about Z has c = 0, s = 1 and
// takes (1, 0, 0) to (0, 1, 0). For Y the minus sign sits in the lower row, because a positive
// turn there takes z towards x.
void vz_OrthoMatrix::buildRotation(double angle, vz_Axis axis) {
    setIdentity();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    vz_OrthoMatrix& a = *this;
    switch (axis) {
        case VZ_AXIS_X:
            a[1][1] = c;
            a[1][2] = -s;
            a[2][1] = s;
            a[2][2] = c;
            break;
        case VZ_AXIS_Y:
            a[0][0] = c;
            a[0][2] = s;
            a[2][0] = -s;
            a[2][2] = c;
            break;
        case VZ_AXIS_Z:
            a[0][0] = c;
            a[0][1] = -s;
            a[1][0] = s;
            a[1][1] = c;
            break;
        default:
            break;
    }
}

void vz_OrthoMatrix::buildTranslation(double x, double y, double z) {
    setIdentity();
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

void vz_OrthoMatrix::buildTranslation(const vz_Vector& v) { buildTranslation(v.x, v.y, v.z); }

// Applied to a column vector, bank acts first, then pitch, then heading. The negated heading makes
// a positive head turn (0, 0, -1) towards +x: a quarter turn gives (1, 0, 0).
void vz_OrthoMatrix::buildEuler(double head, double pitch, double bank) {
    vz_OrthoMatrix rotX;
    vz_OrthoMatrix rotZ;
    // Has to precede the products, since buildRotation() resets this matrix to the identity.
    buildRotation(-head, VZ_AXIS_Y);
    rotX.buildRotation(pitch, VZ_AXIS_X);
    rotZ.buildRotation(-bank, VZ_AXIS_Z);
    *this *= rotX;
    *this *= rotZ;
}

void vz_OrthoMatrix::buildEuler(const vz_Angle& angle) {
    buildEuler(angle.head, angle.pitch, angle.bank);
}

bool vz_OrthoMatrix::invertRigid() {
    vz_OrthoMatrix& a = *this;
    // Saved because the loop below overwrites column 3 while each new element needs all three old
    // values.
    const double t0 = a[0][3];
    const double t1 = a[1][3];
    const double t2 = a[2][3];
    // The inverse of [R | t] is [R^T | -R^T t] when R is orthonormal.
    for (int i = 0; i < 3; ++i) a[i][3] = -(a[0][i] * t0 + a[1][i] * t1 + a[2][i] * t2);
    // The transposition comes after the loop, which reads columns of the original block. For a
    // quarter turn about Z with translation (5, 0, 0), the loop gives the new translation (0, 5,
    // 0).
    std::swap(a[1][0], a[0][1]);
    std::swap(a[2][0], a[0][2]);
    std::swap(a[2][1], a[1][2]);
    return true;
}

vz_OrthoMatrix vz_OrthoMatrix::getRigidInverse() const {
    vz_OrthoMatrix inverse(*this);
    inverse.invertRigid();
    return inverse;
}

// Starting c at r + 1 swaps each pair once; visiting the full square would swap twice and restore
// the matrix. A translation ends up in the fourth row, so the result is in general no placement.
void vz_OrthoMatrix::transposeFull() {
    vz_OrthoMatrix& a = *this;
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap(a[r][c], a[c][r]);
}

vz_OrthoMatrix& vz_OrthoMatrix::operator*=(const vz_OrthoMatrix& other) {
    // m is operand and destination at once, which the local buffer of multiply() allows, even for
    // a matrix multiplied by itself.
    multiply(m, other.m, m);
    return *this;
}

void vz_OrthoMatrix::Print(std::string tag) const {
    putError(tag.empty() ? std::string("Matrix = ") : "Matrix[" + tag + "] = ");
    for (int r = 0; r < 4; ++r) {
        const double* row = (*this)[r];
        putFormattedError("\t| %10.6f %10.6f %10.6f %10.6f |", row[0], row[1], row[2], row[3]);
    }
}

bool operator==(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b) {
    for (int i = 0; i < 16; ++i) {
        const double d = a.m[i] - b.m[i];
        // Written as a negated range test so that a NaN difference counts as unequal.
        if (!(d > -kEqualityTolerance && d < kEqualityTolerance)) return false;
    }
    return true;
}

bool operator!=(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b) { return !(a == b); }

vz_OrthoMatrix operator*(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b) {
    vz_OrthoMatrix r;
    multiply(a.m, b.m, r.m);
    return r;
}
