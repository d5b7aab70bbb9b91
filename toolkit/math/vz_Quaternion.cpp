// SPDX-License-Identifier: MIT
#include <vz/math/vz_Quaternion.h>

#include <algorithm>
#include <cmath>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Tolerance.h>

namespace {

// Does quaternion arithmetic and converts between quaternions, head/pitch/bank angles and
// matrices. Angles become a quaternion as a product of three axis rotations. The way back rotates
// the forward vector (0, 0, -1) and the up vector (0, 1, 0), then reads heading and pitch from the
// first and bank from the second; toMatrix() takes this route too. Rotating a vector with q * u
// also scales it by normSq(), so a pure rotation needs a unit quaternion, which toAngle() prepares
// in a copy.
constexpr double kHalfPi = 1.57079632679489661923;

vz_Quaternion axisRotation(double theta, const vz_Vector& axis) {
    vz_Quaternion q;
    q.setAxisRotation(theta, axis);
    return q;
}

// A quarter turn when only the sign of one component is known, 0 when both
// components are negligible.
double quarterTurnOrZero(double value, double tolerance) {
    if (std::fabs(value) < tolerance) return 0.0;
    return value > 0.0 ? kHalfPi : -kHalfPi;
}

}  // namespace

void vz_Quaternion::set(double s, double x, double y, double z) {
    scalar = s;
    vec.set(x, y, z);
}

void vz_Quaternion::set(double s, const vz_Vector& v) {
    scalar = s;
    vec = v;
}

void vz_Quaternion::setIdentity() {
    set(1.0, 0.0, 0.0, 0.0);
}

void vz_Quaternion::setAxisRotation(double theta, double x, double y, double z) {
    setAxisRotation(theta, vz_Vector(x, y, z));
}

void vz_Quaternion::setAxisRotation(double theta, const vz_Vector& axis) {
    double length = axis.length();
    // The quaternion keeps its previous value here; it is not reset to the identity.
    if (length < kEqualityTolerance) return;  // no axis, no rotation to build
    // Half angles, because q * u applies the quaternion twice, once from each side. A quarter turn
    // about (0, 0, 2) gives scalar 0.7071 and vec (0, 0, 0.7071); dividing by length makes the
    // length of the axis irrelevant.
    scalar = std::cos(theta / 2.0);
    vec = axis * (std::sin(theta / 2.0) / length);
}

void vz_Quaternion::buildEuler(double head, double pitch, double bank) {
    // Same order as the matrix: RotY(-head) * RotX(pitch) * RotZ(-bank).
    *this = axisRotation(-head, vz_Vector(0.0, 1.0, 0.0)) *
            axisRotation(pitch, vz_Vector(1.0, 0.0, 0.0)) *
            axisRotation(-bank, vz_Vector(0.0, 0.0, 1.0));
}

void vz_Quaternion::buildEuler(const vz_Angle& angle) {
    buildEuler(angle.head, angle.pitch, angle.bank);
}

vz_Angle vz_Quaternion::toAngle() const {
    vz_Quaternion unit(*this);
    unit.unitize();  // a zero quaternion stays zero
    vz_Vector dir = unit * vz_Vector(0.0, 0.0, -1.0);
    vz_Vector up = unit * vz_Vector(0.0, 1.0, 0.0);
    return vectorsToAngle(dir, up);
}

// Passing through the angles yields a pure rotation whatever the magnitude of the quaternion.
vz_Matrix vz_Quaternion::toMatrix() const {
    vz_Matrix m;
    m.buildEuler(toAngle());
    return m;
}

double vz_Quaternion::normSq() const {
    return scalar * scalar + vec.x * vec.x + vec.y * vec.y + vec.z * vec.z;
}

double vz_Quaternion::magnitude() const {
    return std::sqrt(normSq());
}

bool vz_Quaternion::unitize() {
    double n = normSq();
    // The tolerance is compared with the squared norm, so magnitudes below its square root are
    // refused and left unscaled.
    if (n < kEqualityTolerance) return false;
    *this /= std::sqrt(n);
    return true;
}

void vz_Quaternion::conjugate() {
    vec = -vec;
}

vz_Quaternion vz_Quaternion::conjugated() const {
    return vz_Quaternion(scalar, -vec);
}

// The inverse is the conjugate divided by the squared norm: scalar 2 with a zero vec has n = 4 and
// becomes 0.5. For a unit quaternion it equals the conjugate.
bool vz_Quaternion::invert() {
    double n = normSq();
    if (n < kEqualityTolerance) return false;
    conjugate();
    *this /= n;
    return true;
}

// A quaternion too small to invert comes back as an unchanged copy, with no sign of the failure.
vz_Quaternion vz_Quaternion::inverted() const {
    vz_Quaternion q(*this);
    q.invert();
    return q;
}

vz_Quaternion vz_Quaternion::operator-() const {
    return vz_Quaternion(-scalar, -vec);
}

vz_Quaternion& vz_Quaternion::operator+=(const vz_Quaternion& q) {
    scalar += q.scalar;
    vec += q.vec;
    return *this;
}

vz_Quaternion& vz_Quaternion::operator-=(const vz_Quaternion& q) {
    scalar -= q.scalar;
    vec -= q.vec;
    return *this;
}

vz_Quaternion& vz_Quaternion::operator*=(double s) {
    scalar *= s;
    vec *= s;
    return *this;
}

vz_Quaternion& vz_Quaternion::operator/=(double s) {
    scalar /= s;
    vec /= s;
    return *this;
}

// The product is complete before it is assigned, so q may be this very object. As a rotation, q
// acts first and the old value second.
vz_Quaternion& vz_Quaternion::operator*=(const vz_Quaternion& q) {
    *this = *this * q;
    return *this;
}

vz_Angle vz_Quaternion::VectorToHeadPitch(const vz_Vector& dir) {
    vz_Vector unit(dir);
    if (!unit.unitize()) {
        putError("vz_Quaternion", "VectorToHeadPitch", 1, "Zero Vector Error.");
        return vz_Angle(0.0, 0.0, 0.0);
    }
    // Rounding can leave the unit y a hair beyond 1 for a vertical direction.
    double pitch = std::asin(std::clamp(unit.y, -1.0, 1.0));
    // Heading runs from -z towards +x. Direction (1, 0, 0) has no usable z and gets a quarter
    // turn; a vertical one such as (0, 1, 0) has no heading at all and gets 0, with pitch carrying
    // the quarter turn.
    double head = std::fabs(unit.z) >= kScaleTolerance ? std::atan2(unit.x, -unit.z)
                                                        : quarterTurnOrZero(unit.x, kScaleTolerance);
    return vz_Angle(head, pitch, 0.0);
}

vz_Angle vz_Quaternion::vectorsToAngle(const vz_Vector& dir, const vz_Vector& up) {
    vz_Angle angle = VectorToHeadPitch(dir);
    // Undo heading, then pitch; what is left of the up vector is the bank
    // alone: (sin bank, cos bank, 0).
    vz_Quaternion undo = axisRotation(-angle.pitch, vz_Vector(1.0, 0.0, 0.0)) *
                         axisRotation(angle.head, vz_Vector(0.0, 1.0, 0.0));
    vz_Vector rolled = undo * up;
    // The z part of rolled lies along dir and is ignored, so up need not be exactly perpendicular
    // to dir. With dir (0, 0, -1) and up (1, 0, 0), rolled is (1, 0, 0) and the bank a quarter
    // turn.
    angle.bank = std::fabs(rolled.y) >= kEqualityTolerance
                     ? std::atan2(rolled.x, rolled.y)
                     : quarterTurnOrZero(rolled.x, kEqualityTolerance);
    return angle;
}

// Compares components, not rotations: q and -q turn vectors alike but are unequal here, which is
// why slerp() tests both signs.
bool operator==(const vz_Quaternion& a, const vz_Quaternion& b) {
    return std::fabs(a.scalar - b.scalar) < kEqualityTolerance && a.vec == b.vec;
}

bool operator!=(const vz_Quaternion& a, const vz_Quaternion& b) {
    return !(a == b);
}

vz_Quaternion operator+(const vz_Quaternion& a, const vz_Quaternion& b) {
    vz_Quaternion r(a);
    r += b;
    return r;
}

vz_Quaternion operator-(const vz_Quaternion& a, const vz_Quaternion& b) {
    vz_Quaternion r(a);
    r -= b;
    return r;
}

vz_Quaternion operator*(const vz_Quaternion& q, double s) {
    vz_Quaternion r(q);
    r *= s;
    return r;
}

vz_Quaternion operator*(double s, const vz_Quaternion& q) {
    return q * s;
}

vz_Quaternion operator/(const vz_Quaternion& q, double s) {
    vz_Quaternion r(q);
    r /= s;
    return r;
}

vz_Quaternion operator*(const vz_Quaternion& a, const vz_Quaternion& b) {
    // The cross product makes the order matter: with zero scalars, vec (1, 0, 0) times (0, 1, 0)
    // gives (0, 0, 1), and the reverse gives (0, 0, -1).
    return vz_Quaternion(a.scalar * b.scalar - dot(a.vec, b.vec),
                         a.scalar * b.vec + b.scalar * a.vec + cross(a.vec, b.vec));
}

vz_Vector operator*(const vz_Quaternion& q, const vz_Vector& u) {
    const double s = q.scalar;
    const vz_Vector& v = q.vec;
    // The product q * u * conjugate(q) written out. For a quarter turn about z and u = (1, 0, 0),
    // the first and last terms vanish and the cross term gives (0, 1, 0).
    return (s * s - v.lengthSq()) * u + (2.0 * s) * cross(v, u) + (2.0 * dot(v, u)) * v;
}

double dot(const vz_Quaternion& a, const vz_Quaternion& b) {
    return a.scalar * b.scalar + dot(a.vec, b.vec);
}

// Follows the straight chord and rescales to unit length, so equal steps in t are not equal steps
// in angle.
vz_Quaternion blendLinear(const vz_Quaternion& q1, const vz_Quaternion& q2, double t) {
    vz_Quaternion r = (1.0 - t) * q1 + t * q2;
    r.unitize();  // a blend through zero stays unscaled
    return r;
}

vz_Quaternion slerp(const vz_Quaternion& q1, const vz_Quaternion& q2, double t) {
    // Returns q1 as given for any t, without unitizing it.
    if (q1 == q2 || q1 == -q2) return q1;
    // q and -q are the same rotation: take the one on the shorter arc.
    vz_Quaternion a(q1);
    vz_Quaternion b = dot(q1, q2) >= 0.0 ? q2 : -q2;
    a.unitize();
    b.unitize();
    // Rounding can push the dot product past 1, where acos yields NaN. The sign chosen for b keeps
    // theta between 0 and a quarter turn.
    double theta = std::acos(std::clamp(dot(a, b), -1.0, 1.0));
    double sinTheta = std::sin(theta);
    if (std::fabs(sinTheta) < kEqualityTolerance) return blendLinear(q1, q2, t);
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. For theta of 60 degrees and t = 0.5
    // both are 0.5 / 0.866 = 0.577, and the result has unit length without rescaling.
    return (std::sin((1.0 - t) * theta) / sinTheta) * a + (std::sin(t * theta) / sinTheta) * b;
}
