// SPDX-License-Identifier: MIT
// What the STL reader mends and reports: facet normals that cannot be
// normals, and facets of more than three vertices.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <vz/fileio/vz_ModelReaders.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/ErrorCapture.h"

namespace {

// The fixed end of the report; the tests put the file name and the facet count in front of it.
const char* const kMended = "with a NaN, infinite or zero normal: their normals are computed from the corners";

// The corners text must end with a newline, since endloop is appended directly. It may hold more
// than three vertex lines.
std::string asciiFacet(const std::string& normal, const char* corners) {
    return "facet normal " + normal + "\nouter loop\n" + corners + "endloop\nendfacet\n";
}

const char* const kTriangle = "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";

TEST(STLRead, FacetNormalsThatAreNoNormalsAreComputedFromTheCornersWithAReport) {
    struct Case {
        const char* normal;
        bool mended;
    };
    // Covers the spellings of NaN and infinity, a number that overflows to infinity (-1e999) and
    // the zero vector. The last two rows are valid normals; 0 0 -1 opposes the corners, yet is not
    // reported.
    const Case cases[] = {{"nan nan nan", true}, {"-nan 0 1", true},  {"0 inf 0", true},
                          {"NAN 0 0", true},     {"0 0 -1e999", true}, {"0 0 0", true},
                          {"0 0 1", false},      {"0 0 -1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normal);
        // The second facet has a valid normal, so a count of 1 shows that only the bad facet is
        // counted.
        const std::string text = "solid s\n" + asciiFacet(c.normal, kTriangle) +
                                 asciiFacet("0 0 1", "vertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\n") +
                                 "endsolid s\n";
        vz_IndexFaceSet s;
        ErrorCapture errors;
        ASSERT_TRUE(vz_readSTLFromMemory(s, text.data(), text.size(), "n.stl")) << errors.take();
        const std::string report = errors.take();
        if (c.mended) {
            EXPECT_NE(std::string::npos, report.find(std::string("n.stl: 1 facets ") + kMended)) << report;
            EXPECT_NE(std::string::npos, report.find("ErrorCode 4")) << report;
        } else {
            EXPECT_EQ("", report);
        }
        ASSERT_EQ(2, s.getFaceCount());
        // Whatever the file said, the normal follows the corners.
        EXPECT_NEAR(1.0, s.getFaceNormal(0, 0).z, 1e-12);
    }
}

TEST(STLRead, BinaryFacetsWithNaNOrZeroNormalsAreCountedInOneReport) {
    // Binary STL layout: an 80-byte header, a 4-byte count, then 50 bytes for each facet, here 80
    // + 4 + 3 x 50 = 234 bytes. Count and floats are copied from memory, so the test expects a
    // little-endian host.
    std::string bytes(80, ' ');
    const std::uint32_t count = 3;
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    // The first two of the three normals are unusable, hence "2 facets" in a single report.
    const float normals[3][3] = {{std::nanf(""), 0, 0}, {0, 0, 0}, {0, 0, 1}};
    for (const auto& n : normals) {
        const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        bytes.append(reinterpret_cast<const char*>(n), 12);
        bytes.append(reinterpret_cast<const char*>(corners), sizeof corners);
        // The two attribute bytes that complete the facet: 12 + 36 + 2 = 50.
        bytes.append(2, '\0');
    }
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(vz_readSTLFromMemory(s, bytes.data(), bytes.size(), "b.stl")) << errors.take();
    const std::string report = errors.take();
    EXPECT_NE(std::string::npos, report.find(std::string("b.stl: 2 facets ") + kMended)) << report;
    EXPECT_EQ(3, s.getFaceCount());
}

TEST(STLRead, FacetsOfMoreThanThreeVerticesAreReadAndReported) {
    // Four vertices in the first loop, three in the second: one facet is reported, and 2 + 1 = 3
    // faces result.
    const std::string text = "solid q\n" +
                             asciiFacet("0 0 1", "vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n") +
                             asciiFacet("0 0 1", kTriangle) + "endsolid q\n";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(vz_readSTLFromMemory(s, text.data(), text.size(), "q.stl"));
    const std::string report = errors.take();
    EXPECT_NE(std::string::npos, report.find("q.stl: 1 facets with more than three vertices")) << report;
    EXPECT_NE(std::string::npos, report.find("ErrorCode 4")) << report;
    EXPECT_EQ(3, s.getFaceCount());  // the quadrilateral as two triangles beside the triangle
}

}  // namespace
