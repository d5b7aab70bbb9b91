// SPDX-License-Identifier: MIT
#pragma once

// Helpers shared by the face-set and generator tests.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_IndexFaceSet.h>

inline void PrintTo(const vz_Vector& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Positions are stored as floats: compare with a tolerance fit for them.
inline constexpr double kFloatTolerance = 1e-5;

inline ::testing::AssertionResult Near(const vz_Vector& actual, const vz_Vector& expected,
                                       double tolerance = kFloatTolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
           << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Edge list as pairs, for readable comparisons.
inline std::vector<std::pair<int, int>> edgesOf(const vz_IndexFaceSet& set) {
    const std::vector<int>& e = set.getEdgeIndices();
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i + 1 < e.size(); i += 2) {
        pairs.emplace_back(e[i], e[i + 1]);
    }
    return pairs;
}

inline std::vector<vz_Vector> positionsOf(const vz_IndexFaceSet& set) {
    return std::vector<vz_Vector>(set.getPositions().begin(), set.getPositions().end());
}

// Centroid of a face, from its stored positions.
inline vz_Vector centroidOf(const vz_IndexFaceSet& set, int face) {
    vz_Vector sum;
    const std::vector<int> corners = set.getFaceVertices(face);
    for (int v : corners) {
        sum += set.getVertexPosition(v);
    }
    return sum / static_cast<double>(corners.size());
}
