// SPDX-License-Identifier: MIT
#include <vz/math/vz_Matrix.h>

#include <cmath>
#include <utility>

#include <vz/math/vz_Tolerance.h>

namespace {

// Pivots smaller than the equality tolerance are replaced by this, so the
// elimination below them stays finite; the diagonal check then rejects them.
constexpr double kTinyPivot = 1e-16;

bool isNearZero(double v) { return v > -kEqualityTolerance && v < kEqualityTolerance; }

}  // namespace

// The qualified call picks the base assignment; a plain *this = o would come back here and
// recurse.
vz_Matrix& vz_Matrix::operator=(const vz_OrthoMatrix& o) {
    vz_OrthoMatrix::operator=(o);
    return *this;
}

void vz_Matrix::buildScale(double x, double y, double z) {
    setIdentity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

void vz_Matrix::buildScale(const vz_Vector& v) { buildScale(v.x, v.y, v.z); }

void vz_Matrix::buildAxisRotation(const vz_Vector& axis, double angle) {
    // Supplies the fourth row and column, and is the whole result when the axis is too short to
    // normalize.
    setIdentity();
    const double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (len < 1e-12) return;
    const double x = axis.x / len, y = axis.y / len, z = axis.z / len;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Rodrigues' formula for the unit axis. Axis (0, 0, 2) with a quarter turn gives z = 1, c = 0,
    // s = 1, t = 1, hence m[1] = -1 and m[4] = 1: the x axis turns onto the y axis.
    m[0] = t * x * x + c;
    m[1] = t * x * y - s * z;
    m[2] = t * x * z + s * y;
    m[4] = t * x * y + s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z - s * x;
    m[8] = t * x * z - s * y;
    m[9] = t * y * z + s * x;
    m[10] = t * z * z + c;
}

// Expands along the first row and ignores translation and fourth row; scaling(-1, 2, 3) gives -6.
double vz_Matrix::linearDeterminant() const {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

vz_Matrix vz_Matrix::translation(double x, double y, double z) {
    vz_Matrix r;
    r.buildTranslation(x, y, z);
    return r;
}

vz_Matrix vz_Matrix::scaling(double x, double y, double z) {
    vz_Matrix r;
    r.buildScale(x, y, z);
    return r;
}

vz_Matrix vz_Matrix::axisRotation(const vz_Vector& axis, double angle) {
    vz_Matrix r;
    r.buildAxisRotation(axis, angle);
    return r;
}

// Works column by column in lu. On success U stands on and above the diagonal, and below it the
// multipliers of L, whose own diagonal of ones is not stored.
bool vz_Matrix::decompose(double lu[16], int index[4]) const {
    double scale[4];
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int k = 0; k < 4; ++k) big = std::fmax(big, std::fabs(m[4 * i + k]));
        // Rejecting an all but zero row here also keeps the reciprocal below finite.
        if (isNearZero(big)) return false;
        scale[i] = 1.0 / big;
    }
    for (int i = 0; i < 16; ++i) lu[i] = m[i];

    auto a = [lu](int r, int c) -> double& { return lu[4 * r + c]; };
    for (int j = 0; j < 4; ++j) {
        // Elements above the diagonal need only multipliers from earlier columns, which are final
        // by now.
        for (int i = 0; i < j; ++i) {
            double sum = a(i, j);
            for (int k = 0; k < i; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i < 4; ++i) {
            double sum = a(i, j);
            for (int k = 0; k < j; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
            // Candidates are weighed relative to the largest element of their row: a 10 in a row
            // that reaches 1000 weighs 0.01 and loses to a 1 in a row that reaches 1.
            const double weight = scale[i] * std::fabs(sum);
            if (weight >= big) {  // a later row wins a tie
                big = weight;
                imax = i;
            }
        }
        if (imax != j) {
            // Whole rows are swapped, finished multipliers included, so that L stays in step with
            // the new row order.
            for (int k = 0; k < 4; ++k) std::swap(a(imax, k), a(j, k));
            // The old row j now sits at imax and needs its scale there; the scale of the new row j
            // is not read again, so it is not stored.
            scale[imax] = scale[j];
        }
        // Records the swap made at step j, not a finished permutation; invert() has to replay the
        // swaps in the same order.
        index[j] = imax;
        if (std::fabs(a(j, j)) < kEqualityTolerance) a(j, j) = kTinyPivot;
        if (j < 3) {
            for (int i = j + 1; i < 4; ++i) a(i, j) /= a(j, j);
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (isNearZero(a(i, i))) return false;
    }
    return true;
}

bool vz_Matrix::invert() {
    // The decomposition works on a copy, so a matrix without inverse is left
    // untouched whichever check rejects it.
    double lu[16];
    int index[4];
    if (!decompose(lu, index)) return false;

    double inverse[16];
    // Solves M * b = (unit vector j) for each j; the solution is column j of the inverse.
    for (int j = 0; j < 4; ++j) {
        double b[4] = {0.0, 0.0, 0.0, 0.0};
        b[j] = 1.0;
        for (int i = 0; i < 4; ++i) {
            // Forward substitution through L, replaying the row swaps on the way. With index[0] =
            // 2 and b = (0, 0, 1, 0), step 0 takes the 1 from b[2], moves b[0] = 0 there and
            // stores 1 in b[0].
            const int ip = index[i];
            double sum = b[ip];
            b[ip] = b[i];
            for (int k = 0; k < i; ++k) sum -= lu[4 * i + k] * b[k];
            b[i] = sum;
        }
        // Back substitution through U, from the last row up because each row needs the unknowns
        // after it. The divisors have passed the pivot check in decompose().
        for (int i = 3; i >= 0; --i) {
            double sum = b[i];
            for (int k = i + 1; k < 4; ++k) sum -= lu[4 * i + k] * b[k];
            b[i] = sum / lu[4 * i + i];
        }
        for (int r = 0; r < 4; ++r) inverse[4 * r + j] = b[r];
    }
    for (int i = 0; i < 16; ++i) m[i] = inverse[i];
    return true;
}

// The result alone does not tell whether the inversion succeeded; ask hasInverse() or use invert()
// where that matters.
vz_Matrix vz_Matrix::inverted() const {
    vz_Matrix copy(*this);
    copy.invert();
    return copy;
}

// Costs a full decomposition, so calling it just before invert() does that work twice; the return
// value of invert() gives the same answer.
bool vz_Matrix::isDegenerate() const {
    double lu[16];
    int index[4];
    return !decompose(lu, index);
}

// The fourth row is added as well: the sum of two placements has 2 in m[15] and is no longer a
// placement.
vz_Matrix& vz_Matrix::operator+=(const vz_OrthoMatrix& o) {
    for (int i = 0; i < 16; ++i) m[i] += o.m[i];
    return *this;
}

vz_Matrix& vz_Matrix::operator-=(const vz_OrthoMatrix& o) {
    for (int i = 0; i < 16; ++i) m[i] -= o.m[i];
    return *this;
}

vz_Matrix& vz_Matrix::operator*=(const vz_OrthoMatrix& o) {
    vz_OrthoMatrix::operator*=(o);
    return *this;
}

// In this group the left operand is copied into a temporary vz_Matrix, which the compound operator
// changes, so neither argument is modified.
vz_Matrix operator*(const vz_Matrix& a, const vz_Matrix& b) { return vz_Matrix(a) *= b; }
vz_Matrix operator*(const vz_Matrix& a, const vz_OrthoMatrix& b) { return vz_Matrix(a) *= b; }
vz_Matrix operator*(const vz_OrthoMatrix& a, const vz_Matrix& b) { return vz_Matrix(a) *= b; }
vz_Matrix operator+(const vz_Matrix& a, const vz_Matrix& b) { return vz_Matrix(a) += b; }
vz_Matrix operator+(const vz_Matrix& a, const vz_OrthoMatrix& b) { return vz_Matrix(a) += b; }
vz_Matrix operator+(const vz_OrthoMatrix& a, const vz_Matrix& b) { return vz_Matrix(a) += b; }
vz_Matrix operator-(const vz_Matrix& a, const vz_Matrix& b) { return vz_Matrix(a) -= b; }
vz_Matrix operator-(const vz_Matrix& a, const vz_OrthoMatrix& b) { return vz_Matrix(a) -= b; }
vz_Matrix operator-(const vz_OrthoMatrix& a, const vz_Matrix& b) { return vz_Matrix(a) -= b; }

vz_HVector operator*(const vz_OrthoMatrix& M, const vz_HVector& h) {
    const double in[4] = {h.x, h.y, h.z, h.w};
    double out[4];
    for (int r = 0; r < 4; ++r) {
        double sum = 0.0;
        // The translation column is multiplied by h.w: a translation by (5, 0, 0) takes (1, 0, 0,
        // 1) to (6, 0, 0, 1) but leaves (1, 0, 0, 0) as it is.
        for (int k = 0; k < 4; ++k) sum += M[r][k] * in[k];
        out[r] = sum;
    }
    return vz_HVector(out[0], out[1], out[2], out[3]);
}

vz_HVector& operator*=(vz_HVector& h, const vz_OrthoMatrix& M) {
    h = M * h;
    return h;
}

vz_Vector& operator*=(vz_Vector& v, const vz_OrthoMatrix& M) {
    const vz_HVector p = M * vz_HVector(v, 1.0);
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return v;
}

vz_Vector coordsInBasis(const vz_Vector& v, const vz_Vector& a, const vz_Vector& b,
                        const vz_Vector& c) {
    // With a, b, c as columns the matrix maps coordinates to v, so its inverse maps v to
    // coordinates. The rest stays identity, hence no translation creeps in. For a = (2, 0, 0), b =
    // (0, 1, 0), c = (0, 0, 1), the vector (4, 3, 0) gives (2, 3, 0).
    vz_Matrix basis;
    basis.setCol(0, a);
    basis.setCol(1, b);
    basis.setCol(2, c);
    if (!basis.invert()) return vz_Vector(0.0, 0.0, 0.0);
    vz_Vector coords(v.x, v.y, v.z);
    coords *= basis;
    return coords;
}
