// SPDX-License-Identifier: MIT
#include <vz/math/vz_Vector.h>

#include <cmath>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Tolerance.h>

// Implements the arithmetic, length tests, projections and tolerant comparisons of the
// double-precision vector, and its conversion to and from single precision. The in-place operators
// change the object and return it, while the free operators build a new plain vector. Null tests,
// unitizing and projection all start from lengthSq(), so their thresholds apply to squared
// lengths. Equality measures one squared distance, but ordering compares component by component
// through compareLexicographic().
vz_FVector::vz_FVector(const vz_Vector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

vz_FVector& vz_FVector::operator=(const vz_Vector& v) {
    x = static_cast<float>(v.x);
    y = static_cast<float>(v.y);
    z = static_cast<float>(v.z);
    return *this;
}

// Widening float to double is exact; the narrowing assignment above rounds, so a round trip may
// not restore the original doubles.
vz_Vector& vz_Vector::operator=(const vz_FVector& f) {
    x = f.x;
    y = f.y;
    z = f.z;
    return *this;
}

void vz_Vector::set(double nx, double ny, double nz) {
    x = nx;
    y = ny;
    z = nz;
}

void vz_Vector::clear() {
    x = 0.0;
    y = 0.0;
    z = 0.0;
}

vz_Vector& vz_Vector::operator+=(const vz_Vector& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

vz_Vector& vz_Vector::operator-=(const vz_Vector& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

vz_Vector& vz_Vector::operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

// The divisor is a by-value copy, so v /= v.x divides all three components by the original x.
vz_Vector& vz_Vector::operator/=(double s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

vz_Vector vz_Vector::operator-() const { return vz_Vector(-x, -y, -z); }

double vz_Vector::lengthSq() const { return x * x + y * y + z * z; }

double vz_Vector::length() const { return std::sqrt(lengthSq()); }

bool vz_Vector::isNull() const { return lengthSq() < kEqualityTolerance; }

bool vz_Vector::unitize() {
    const double l2 = lengthSq();
    // Tested before dividing, since a zero length would turn the components into NaN.
    if (l2 < kEqualityTolerance) return false;
    const double l = std::sqrt(l2);
    x /= l;
    y /= l;
    z /= l;
    return true;
}

vz_Vector vz_Vector::projectOnto(const vz_Vector& v) const {
    const double l2 = v.lengthSq();
    // The limit applies to the squared length, so a v shorter than 1e-4 yields the zero vector.
    if (l2 < kScaleTolerance) return vz_Vector();
    // Dividing by the squared length means v need not be unit: (3, 4, 0) onto (2, 0, 0) gives 6 /
    // 4 = 1.5, hence (3, 0, 0).
    return (dot(*this, v) / l2) * v;
}

vz_Vector vz_Vector::rejectFrom(const vz_Vector& v) const {
    // Copy x, y, z only, so a derived vector's extra components stay out.
    return vz_Vector(x, y, z) - projectOnto(v);
}

void vz_Vector::Print(std::string tag) const {
    putFormattedError("Vector[%s] = (%g, %g, %g)", tag.c_str(), x, y, z);
}

void vz_Vector::Print() const { putFormattedError("Vector = (%g, %g, %g)", x, y, z); }

bool operator==(const vz_Vector& a, const vz_Vector& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    // Not transitive: points at x = 0, 0.8e-6 and 1.6e-6 equal their neighbours, but the outer two
    // differ.
    return dx * dx + dy * dy + dz * dz < kEqualityTolerance;
}

bool operator!=(const vz_Vector& a, const vz_Vector& b) { return !(a == b); }

namespace {

// -1, 0 or +1: p below, within tolerance of, or above q.
int compareComponent(double p, double q) {
    // Applied to the plain difference, so this is finer than operator==: an x gap of 1e-9 still
    // orders two vectors that compare equal there.
    if (std::fabs(p - q) < kEqualityTolerance) return 0;
    return p > q ? 1 : -1;
}

// The first component comparison that is not 0, or 0 when all three are.
int compareLexicographic(const vz_Vector& a, const vz_Vector& b) {
    int c = compareComponent(a.x, b.x);
    if (c == 0) c = compareComponent(a.y, b.y);
    if (c == 0) c = compareComponent(a.z, b.z);
    return c;
}

}  // namespace

bool operator<(const vz_Vector& a, const vz_Vector& b) { return compareLexicographic(a, b) < 0; }
bool operator>(const vz_Vector& a, const vz_Vector& b) { return compareLexicographic(a, b) > 0; }
bool operator<=(const vz_Vector& a, const vz_Vector& b) { return compareLexicographic(a, b) <= 0; }
bool operator>=(const vz_Vector& a, const vz_Vector& b) { return compareLexicographic(a, b) >= 0; }

vz_Vector operator+(const vz_Vector& a, const vz_Vector& b) {
    return vz_Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}

vz_Vector operator-(const vz_Vector& a, const vz_Vector& b) {
    return vz_Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

vz_Vector operator*(const vz_Vector& v, double s) { return vz_Vector(v.x * s, v.y * s, v.z * s); }

vz_Vector operator*(double s, const vz_Vector& v) { return vz_Vector(v.x * s, v.y * s, v.z * s); }

vz_Vector operator/(const vz_Vector& v, double s) { return vz_Vector(v.x / s, v.y / s, v.z / s); }

double dot(const vz_Vector& a, const vz_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vz_Vector cross(const vz_Vector& a, const vz_Vector& b) {
    // Swapping a and b flips the sign; x axis cross y axis gives (0, 0, 1).
    return vz_Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
