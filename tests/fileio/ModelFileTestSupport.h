// SPDX-License-Identifier: MIT
#pragma once

// Face sets and helpers shared by the model file tests.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_IndexFaceSet.h>

// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0).
inline void buildTriangle(vz_IndexFaceSet& s) {
    const std::vector<vz_Vector> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<std::vector<int>> faces{{1, 2, 3}};
    ASSERT_TRUE(s.buildFromLists(&points, &faces, nullptr, false));
}

// The unit square in the XY plane split into the triangles 0 1 2 and 0 2 3.
inline void buildSquare(vz_IndexFaceSet& s) {
    const std::vector<vz_Vector> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<std::vector<int>> faces{{1, 2, 3}, {1, 3, 4}};
    ASSERT_TRUE(s.buildFromLists(&points, &faces, nullptr, false));
}

// One quadrilateral with coordinates that show every digit printf keeps.
inline void buildQuad(vz_IndexFaceSet& s) {
    const std::vector<vz_Vector> points{
        {0, 0, 0}, {2.5, 0, 0}, {2.5, 1.25, -0.5}, {0, 1.25, -0.5}};
    const std::vector<std::vector<int>> faces{{1, 2, 3, 4}};
    ASSERT_TRUE(s.buildFromLists(&points, &faces, nullptr, false));
}

inline bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
