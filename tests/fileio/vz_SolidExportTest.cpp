// SPDX-License-Identifier: MIT
// The writers made for a half-edge solid: the file holds the solid's face
// set (vz_solidToFaceSet), which the format's reader gives back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelWriters.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "solid/SolidGeometryTestShapes.h"
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidTessellation.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// Pairs a writer with the reader of the same format, so that the tests can loop over formats
// without knowing their classes.
struct Format {
    const char* name;
    const char* suffix;
    std::function<bool(const vz_Solid*, const std::string&)> write;
    std::function<bool(vz_IndexFaceSet&, const std::string&)> read;
    // Used as a distance for corners, and scaled by the area for volume and area. MQO prints four
    // decimals and therefore gets 1e-3 instead of 1e-5.
    double tolerance;    // printed precision
    bool triangleOnly;   // STL: quadrilaterals come back as two triangles
};

const Format kFormats[] = {
    {"VRML", ".wrl",
     [](const vz_Solid* s, const std::string& f) { return vz_VRMLOut(s).write(f, nullptr, false); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importVRML(f); }, 1e-5, false},
    {"STL", ".stl", [](const vz_Solid* s, const std::string& f) { return vz_STLOut(s).write(f); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importSTL(f); }, 1e-5, true},
    {"DXF", ".dxf",
     [](const vz_Solid* s, const std::string& f) { return vz_DXFOut(s).write(f, false); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importDXF(f); }, 1e-5, false},
    {"DXF, three-corner faces", ".dxf",
     [](const vz_Solid* s, const std::string& f) { return vz_DXFOut(s).write(f, true); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importDXF(f); }, 1e-5, false},
    {"MQO", ".mqo", [](const vz_Solid* s, const std::string& f) { return vz_MQOOut(s).write(f); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importMQO(f, 0); }, 1e-3, false},
};

// Corner positions face by face; with split, quadrilaterals as the
// triangles 0 1 2 and 0 2 3.
std::vector<std::vector<vz_Vector>> cornersOf(const vz_IndexFaceSet& s, bool split) {
    // Positions are collected instead of indices, so two face sets compare equal even if their
    // vertices are numbered differently.
    std::vector<std::vector<vz_Vector>> faces;
    for (int f = 0; f < s.getFaceCount(); ++f) {
        std::vector<vz_Vector> face;
        for (int v : s.getFaceVertices(f)) face.push_back(s.getVertexPosition(v));
        // Splits along the diagonal from corner 0 to corner 2, as the STL writer does; another
        // diagonal would give triangles that do not match the file. Faces with other corner counts
        // pass through unchanged.
        if (split && face.size() == 4) {
            faces.push_back({face[0], face[1], face[2]});
            faces.push_back({face[0], face[2], face[3]});
        } else {
            faces.push_back(face);
        }
    }
    return faces;
}

// The face set's surface as triangles, for its mass properties.
vz_MassProperties measure(const vz_IndexFaceSet& s) {
    std::vector<vz_Vector> points;
    std::vector<int> triangles;
    for (int v = 0; v < s.getVertexCount(); ++v) points.push_back(s.getVertexPosition(v));
    for (int f = 0; f < s.getFaceCount(); ++f) {
        const std::vector<int> c = s.getFaceVertices(f);
        // Fans each face from its first corner: four corners give 0 1 2 and 0 2 3. A face of fewer
        // than three corners adds nothing.
        for (std::size_t k = 2; k < c.size(); ++k) triangles.insert(triangles.end(), {c[0], c[k - 1], c[k]});
    }
    vz_MassProperties mass;
    EXPECT_TRUE(mass.compute(points, triangles));
    return mass;
}

}  // namespace

TEST(SolidExport, EachWriterThenItsReaderGivesBackTheSolidsSurface) {
    const struct {
        const char* name;
        std::vector<LoopList> faces;
    } solids[] = {
        {"cube of quadrilaterals", boxFaces({-1, -2, 0.5}, {1.5, 2, 3})},
        {"cube with a through-hole", holedCubeQuadFaces(4.0, 2.0)},
        {"heptagonal prism", prismFaces(7, 1.25, 2.5)},
    };
    ErrorCapture errors;
    for (const auto& body : solids) {
        vz_Solid solid;
        buildSolid(body.faces, solid);
        vz_IndexFaceSet converted;
        // The corner comparison is made against this conversion, since it is what the writers are
        // expected to put into the file.
        ASSERT_TRUE(vz_solidToFaceSet(solid, converted));
        vz_MassProperties want;
        // Volume and area are taken from the solid itself, which keeps them independent of the
        // conversion being tested.
        ASSERT_TRUE(want.compute(solid));
        for (const Format& format : kFormats) {
            SCOPED_TRACE(std::string(body.name) + ", " + format.name);
            TempFile file(format.suffix);
            ASSERT_TRUE(format.write(&solid, file.path()));
            vz_IndexFaceSet read;
            ASSERT_TRUE(format.read(read, file.path())) << errors.take();

            // Only the expected side is split. What the STL reader returns is already triangles,
            // and the other formats must keep their quadrilaterals.
            const auto expected = cornersOf(converted, format.triangleOnly);
            const auto actual = cornersOf(read, false);
            ASSERT_EQ(expected.size(), actual.size());
            // Faces and corners are compared in order, including the corner each face starts with.
            // For MQO this means that the reader has to undo the reversed corner order of the
            // file.
            for (std::size_t f = 0; f < expected.size(); ++f) {
                ASSERT_EQ(expected[f].size(), actual[f].size()) << "face " << f;
                for (std::size_t k = 0; k < expected[f].size(); ++k) {
                    EXPECT_NEAR((expected[f][k] - actual[f][k]).length(), 0.0, format.tolerance)
                        << "face " << f << " corner " << k;
                }
            }
            // STL and DXF repeat the coordinates of a corner in every face that uses it, so an
            // equal count shows that the reader merges them into shared vertices again.
            EXPECT_EQ(read.getVertexCount(), solid.getVertexCount());
            const vz_MassProperties got = measure(read);
            // Moving a surface by a small distance changes the volume by about that distance times
            // the area, so the allowance grows with the area: for an area of 50 it is 0.005 at
            // 1e-5 and 0.5 at 1e-3.
            EXPECT_NEAR(got.getVolume(), want.getVolume(), 10 * format.tolerance * want.getArea());
            EXPECT_NEAR(got.getArea(), want.getArea(), 10 * format.tolerance * want.getArea());
        }
    }
    // Checked once for all bodies and formats: none of the round trips may leave a report.
    EXPECT_EQ(errors.take(), "");
}

TEST(SolidExport, WritingTheSolidEqualsWritingItsFaceSet) {
    vz_Solid solid;
    buildSolid(prismFaces(5, 1.0, 2.0), solid);
    vz_IndexFaceSet converted;
    ASSERT_TRUE(vz_solidToFaceSet(solid, converted));
    TempFile fromSolid(".stl"), fromFaceSet(".stl");
    ASSERT_TRUE(vz_STLOut(&solid).write(fromSolid.path()));
    ASSERT_TRUE(vz_STLOut(&converted).write(fromFaceSet.path()));
    // Compares the bytes, so the face order, the corner order and the signs of zeros must agree as
    // well.
    EXPECT_EQ(fromSolid.read(), fromFaceSet.read());
}

TEST(SolidExport, ASolidThatCannotBeConvertedWritesNothing) {
    std::vector<LoopList> bent = boxFaces({0, 0, 0}, {1, 1, 1});
    // Moves the corner (1, 0, 1) in each face that contains it. The solid stays closed, but its
    // three faces at that corner are no longer planar, which makes the tessellation fail.
    for (LoopList& face : bent) {
        for (vz_Vector& p : face[0]) {
            if (p == vz_Vector(1, 0, 1)) p = vz_Vector(1.5, -0.5, 1.5);
        }
    }
    vz_Solid bentCube;
    buildSolid(bent, bentCube);
    const vz_Solid* none = nullptr;
    ErrorCapture errors;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        TempFile existing(format.suffix);
        writeFile(existing.path(), "keep me\n");
        // The conversion must fail before the file is opened, otherwise the old content would be
        // gone.
        EXPECT_FALSE(format.write(&bentCube, existing.path()));
        EXPECT_EQ(existing.read(), "keep me\n");
        // The whole text is compared: the tessellator's report first, then that of its caller, and
        // nothing from the writer. Taking the reports on each pass keeps one format's text out of
        // the next comparison.
        EXPECT_EQ(errors.take(),
                  ErrorCapture::report("vz_PolygonTessellator", "tessellate", 3, "Non-Planar Face.") +
                      ErrorCapture::report("vz_SolidTessellation", "build", 2,
                                           "Tessellation Error."));
        const std::string absent = existing.path() + ".absent";
        EXPECT_FALSE(format.write(none, absent));
        EXPECT_FALSE(fileExists(absent));
        // Unlike the bent cube, a null solid fails without a report.
        EXPECT_EQ(errors.take(), "");
    }
}
