// SPDX-License-Identifier: MIT
#pragma once

// Tolerant comparisons shared by the model and model-tree tests.

#include <gtest/gtest.h>

#include <cmath>

#include <vz/math/vz_Angle.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Vector.h>

namespace model_test {

// Vectors, angles and matrices are compared element by element within an absolute tolerance, and a
// mismatch returns an assertion failure that carries the offending values.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRounding = 1e-9;  // several chained products

inline ::testing::AssertionResult vecNear(const vz_Vector& v, const vz_Vector& e,
                                          double tol = kRounding) {
    // The bound is inclusive, so a tolerance of 0.0 demands equal values; a NaN component fails.
    if (std::fabs(v.x - e.x) <= tol && std::fabs(v.y - e.y) <= tol && std::fabs(v.z - e.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << v.x << ", " << v.y << ", " << v.z << ") instead of (" << e.x << ", " << e.y
           << ", " << e.z << ")";
}

// Angles are compared as plain numbers without wrapping, so headings of pi and -pi count as
// different.
inline ::testing::AssertionResult angleNear(const vz_Angle& a, const vz_Angle& e,
                                            double tol = kRounding) {
    if (std::fabs(a.head - e.head) <= tol && std::fabs(a.pitch - e.pitch) <= tol &&
        std::fabs(a.bank - e.bank) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.head << ", " << a.pitch << ", " << a.bank << ") instead of (" << e.head
           << ", " << e.pitch << ", " << e.bank << ")";
}

inline ::testing::AssertionResult isIdentity(const vz_OrthoMatrix& m, double tol = kRounding) {
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
        const double expected = i % 5 == 0 ? 1.0 : 0.0;
        // Written as a negated <= so that a NaN element is reported too; a plain > would let it
        // pass.
        if (!(std::fabs(m.m[i] - expected) <= tol))
            return ::testing::AssertionFailure() << "element " << i << " is " << m.m[i];
    }
    return ::testing::AssertionSuccess();
}

}  // namespace model_test
