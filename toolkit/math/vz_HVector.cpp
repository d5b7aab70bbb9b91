// SPDX-License-Identifier: MIT
#include <vz/math/vz_HVector.h>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Tolerance.h>

// Assigns, resets, prints, compares and multiplies homogeneous vectors; assignment from a plain
// vector and the setters that take no weight write w = 1, so a direction overwritten that way
// turns into a point.
vz_HVector& vz_HVector::operator=(const vz_Vector& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    w = 1.0;
    return *this;
}

void vz_HVector::set(double nx, double ny, double nz) {
    x = nx;
    y = ny;
    z = nz;
    w = 1.0;
}

void vz_HVector::set(double nx, double ny, double nz, double nw) {
    x = nx;
    y = ny;
    z = nz;
    w = nw;
}

void vz_HVector::set(const vz_Vector& v, double nw) { set(v.x, v.y, v.z, nw); }

void vz_HVector::set(const vz_Vector& v) { set(v.x, v.y, v.z, 1.0); }

void vz_HVector::clear() { set(0.0, 0.0, 0.0, 1.0); }

void vz_HVector::Print(std::string tag) const {
    putFormattedError("HVector(%s) = (%g, %g, %g, %g)", tag.c_str(), x, y, z, w);
}

void vz_HVector::Print() const { putFormattedError("HVector = (%g, %g, %g, %g)", x, y, z, w); }

bool operator==(const vz_HVector& a, const vz_HVector& b) {
    const double dw = b.w - a.w;
    // The casts select the vz_Vector comparison for x, y, z; without them this operator would call
    // itself without end.
    return static_cast<const vz_Vector&>(a) == static_cast<const vz_Vector&>(b) &&
           dw > -kEqualityTolerance && dw < kEqualityTolerance;
}

bool operator!=(const vz_HVector& a, const vz_HVector& b) { return !(a == b); }

// The weights count too: (1, 0, 0, 1) and (0, 1, 0, 1) give 1, not 0.
double dot(const vz_HVector& a, const vz_HVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
