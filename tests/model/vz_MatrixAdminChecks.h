// SPDX-License-Identifier: MIT
#pragma once

// Shared checks for the placement tests: tolerant comparisons, a probe that
// exposes every field of a vz_MatrixAdmin, and the consistency of its three
// orientation forms with the cached rigid matrix.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vz/math/vz_Angle.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_MatrixAdmin.h>

namespace placement_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNear = 1e-12;
constexpr double kRounding = 1e-9;  // several chained products

inline ::testing::AssertionResult vecNear(const vz_Vector& v, double x, double y, double z,
                                          double tol = kRounding) {
    if (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z
                                         << ") instead of (" << x << ", " << y << ", " << z << ")";
}

inline ::testing::AssertionResult vecNear(const vz_Vector& v, const vz_Vector& e,
                                          double tol = kRounding) {
    return vecNear(v, e.x, e.y, e.z, tol);
}

inline ::testing::AssertionResult angleNear(const vz_Angle& a, double h, double p, double b,
                                            double tol = kRounding) {
    if (std::fabs(a.head - h) <= tol && std::fabs(a.pitch - p) <= tol &&
        std::fabs(a.bank - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.head << ", " << a.pitch << ", " << a.bank
                                         << ") instead of (" << h << ", " << p << ", " << b << ")";
}

inline ::testing::AssertionResult matrixNear(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b,
                                             double tol = kRounding) {
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
            return ::testing::AssertionFailure() << "element (" << i / 4 << ", " << i % 4 << ") is "
                                                 << a.m[i] << " instead of " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

inline vz_OrthoMatrix translation(double x, double y, double z) {
    vz_OrthoMatrix t;
    t.buildTranslation(x, y, z);
    return t;
}

inline vz_OrthoMatrix rotation(double theta, vz_Axis axis) {
    vz_OrthoMatrix r;
    r.buildRotation(theta, axis);
    return r;
}

inline vz_OrthoMatrix euler(double h, double p, double b) {
    vz_OrthoMatrix e;
    e.buildEuler(h, p, b);
    return e;
}

inline vz_Matrix scaleMatrix(double x, double y, double z) {
    vz_Matrix s;
    s.buildScale(x, y, z);
    return s;
}

// Every field of the placement, compared bit for bit: a refused call must
// leave the object exactly as it was, not merely close.
struct PlacementState {
    vz_OrthoMatrix rigid;
    vz_HVector position, dirVec, upVec;
    vz_Angle angle;
    double scaleAll, scaleX, scaleY, scaleZ;
    bool scaled;
};

inline bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameBits(const vz_HVector& a, const vz_HVector& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z) && sameBits(a.w, b.w);
}

inline ::testing::AssertionResult sameState(const PlacementState& a, const PlacementState& b) {
    for (int i = 0; i < 16; ++i)
        if (!sameBits(a.rigid.m[i], b.rigid.m[i]))
            return ::testing::AssertionFailure() << "rigid element " << i << " changed";
    if (!sameBits(a.position, b.position))
        return ::testing::AssertionFailure() << "position changed";
    if (!sameBits(a.dirVec, b.dirVec)) return ::testing::AssertionFailure() << "dirVec changed";
    if (!sameBits(a.upVec, b.upVec)) return ::testing::AssertionFailure() << "upVec changed";
    if (!sameBits(a.angle.head, b.angle.head) || !sameBits(a.angle.pitch, b.angle.pitch) ||
        !sameBits(a.angle.bank, b.angle.bank))
        return ::testing::AssertionFailure() << "angle changed";
    if (!sameBits(a.scaleAll, b.scaleAll) || !sameBits(a.scaleX, b.scaleX) ||
        !sameBits(a.scaleY, b.scaleY) || !sameBits(a.scaleZ, b.scaleZ) || a.scaled != b.scaled)
        return ::testing::AssertionFailure() << "scale changed";
    return ::testing::AssertionSuccess();
}

// Opens the protected fields and internal steps to the tests, as a derived
// model class sees them.
class Probe : public vz_MatrixAdmin {
   public:
    using vz_MatrixAdmin::dirVec;
    using vz_MatrixAdmin::position;
    using vz_MatrixAdmin::refreshTransform;
    using vz_MatrixAdmin::toGlobalDirection;
    using vz_MatrixAdmin::upVec;
    using vz_MatrixAdmin::vz_MatrixAdmin;

    PlacementState state() const {
        return {rigid, position, dirVec, upVec, angle, scaleAll, scaleX, scaleY, scaleZ, scaled};
    }

    // The invariants every successful call must leave: unit vectors, the
    // angle derived from them, and rigid = Trans(position) * Euler(angle).
    ::testing::AssertionResult consistent() const {
        if (std::fabs(dirVec.length() - 1.0) > kRounding ||
            std::fabs(upVec.length() - 1.0) > kRounding)
            return ::testing::AssertionFailure() << "direction or up vector not of unit length";
        vz_Angle derived = angle;
        vectorsToAngle(derived, dirVec.getXYZ(), upVec.getXYZ());
        if (!angleNear(derived, angle.head, angle.pitch, angle.bank))
            return ::testing::AssertionFailure()
                   << "angle (" << angle.head << ", " << angle.pitch << ", " << angle.bank
                   << ") disagrees with the vectors, which give (" << derived.head << ", "
                   << derived.pitch << ", " << derived.bank << ")";
        const vz_OrthoMatrix expected = translation(position.x, position.y, position.z) *
                                        euler(angle.head, angle.pitch, angle.bank);
        if (!matrixNear(rigid, expected, kNear))
            return ::testing::AssertionFailure() << "rigid is stale";
        return ::testing::AssertionSuccess();
    }
};

// A placement with every part away from its default, so that mistakes in
// frames, signs or factor bookkeeping cannot hide behind zeros and ones.
inline void placeAwayFromDefaults(vz_MatrixAdmin& m) {
    m.glPlace(1.0, 2.0, 3.0);
    m.glSetAngle(0.4, 0.2, 0.3);
    m.setScale(1.5);
    m.setScale(2.0, 0.5, 3.0);
}

}  // namespace placement_test
