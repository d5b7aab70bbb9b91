// SPDX-License-Identifier: MIT
// The model file readers: round trips through the four writers, files from
// independent tools (admesh for STL, ezdxf for DXF), and what each reader
// makes of the features of its format.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Sphere.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// Printed precision of the writers: %e and %f keep six digits, MQO four
// decimals; positions are stored as floats.
constexpr double kSixDigits = 1e-5;
// Rounding to four decimals moves a coordinate by at most 0.00005, so this bound leaves ample room
// while still catching a wrong vertex.
constexpr double kFourDecimals = 1e-3;
// Rounding to three decimals costs at most 0.0005, a quarter of this bound.
constexpr double kColourDecimals = 2e-3;  // MQO colours carry three decimals

using Face = std::vector<vz_Vector>;

// The faces as corner positions, in the face set's order.
std::vector<Face> facesOf(const vz_IndexFaceSet& s) {
    // Comparing positions instead of indices makes the result independent of how a reader numbers
    // its vertices, which matters for formats that repeat corners and have them merged again.
    std::vector<Face> faces;
    for (int f = 0; f < s.getFaceCount(); ++f) {
        Face face;
        for (int v : s.getFaceVertices(f)) face.push_back(s.getVertexPosition(v));
        faces.push_back(face);
    }
    return faces;
}

// Quadrilaterals split into the triangles 0 1 2 and 0 2 3, as STL holds them.
std::vector<Face> asTriangles(const std::vector<Face>& faces) {
    std::vector<Face> out;
    for (const Face& f : faces) {
        // A fan around corner 0: a quadrilateral gives 0 1 2 for k = 2 and 0 2 3 for k = 3, a
        // triangle passes through unchanged, and a face with fewer than three corners gives
        // nothing.
        for (std::size_t k = 2; k < f.size(); ++k) out.push_back({f[0], f[k - 1], f[k]});
    }
    return out;
}

// Faces must agree in order, in corner count and in starting corner: 0 1 2 does not match 1 2 0,
// even though both describe the same triangle. That strictness also catches a reversed
// orientation.
void expectSameFaces(const std::vector<Face>& expected, const std::vector<Face>& actual,
                     double tolerance) {
    // The counts are settled with ASSERT here and for the corners below, because the loops index
    // both lists by the size of the expected one.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t f = 0; f < expected.size(); ++f) {
        ASSERT_EQ(expected[f].size(), actual[f].size()) << "face " << f;
        for (std::size_t k = 0; k < expected[f].size(); ++k) {
            EXPECT_NEAR(expected[f][k].x, actual[f][k].x, tolerance) << "face " << f << " corner " << k;
            EXPECT_NEAR(expected[f][k].y, actual[f][k].y, tolerance) << "face " << f << " corner " << k;
            EXPECT_NEAR(expected[f][k].z, actual[f][k].z, tolerance) << "face " << f << " corner " << k;
        }
    }
}

// Faces compared as sets: readers of files another tool wrote may order them
// differently.
std::vector<std::array<double, 9>> sortedTriangles(const std::vector<Face>& faces) {
    std::vector<std::array<double, 9>> out;
    for (const Face& f : faces) {
        // Flattening a triangle into nine numbers gives it the lexicographic order of std::array,
        // which the sort uses. Only the first three corners are read, so callers must pass faces
        // with at least three, and quadrilaterals have to be split beforehand.
        std::array<double, 9> t{};
        for (int k = 0; k < 3; ++k) {
            // Corner k fills places 3k to 3k + 2, so the second corner takes 3, 4 and 5. The
            // corners keep their order, so a triangle that starts at another corner still counts
            // as different.
            t[3 * k] = f[k].x;
            t[3 * k + 1] = f[k].y;
            t[3 * k + 2] = f[k].z;
        }
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<vz_IndexFaceSet> makeTetrahedron() {
    auto s = std::make_unique<vz_IndexFaceSet>();
    const std::vector<vz_Vector> points{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const std::vector<std::vector<int>> faces{{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
    // IDs count from 0 in the order of the pushes below: the first and last faces are red, the two
    // between are grey. The face lists above count from 1.
    const std::vector<int> materials{0, 1, 1, 0};
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(s->buildFromLists(&points, &faces, &materials, false));
    vz_Material red;
    red.setDiffuse(0.8, 0.1, 0.1);
    // Shininess and alpha are set to chosen values so that the MQO round trip has something other
    // than untouched settings to carry.
    red.setShininess(40.0);
    red.setAlpha(0.5);
    s->pushPalette(red);
    vz_Material grey;
    grey.setDiffuse(0.5, 0.5, 0.5);
    s->pushPalette(grey);
    return s;
}

// Holds a factory instead of a finished mesh, so each pairing of format and sample starts from a
// fresh face set. The writers are called on a non-const face set, and a shared mesh could carry
// state from one format into the next.
struct Sample {
    const char* name;
    std::function<std::unique_ptr<vz_IndexFaceSet>()> make;
};

// The samples cover quadrilaterals, triangles, a palette with material IDs, and coordinates with
// fractions. The STL rows depend on the quadrilaterals to exercise the split into triangles.
const Sample kSamples[] = {
    {"box of quadrilaterals", [] { return std::make_unique<vz_Block>(2.0, 3.0, 4.0); }},
    {"sphere of triangles", [] { return std::make_unique<vz_Sphere>(3, 5.0); }},
    {"tetrahedron with a palette", makeTetrahedron},
    {"quadrilateral with fractions",
     [] {
         // buildQuad fills an existing face set, so the lambda wraps it to fit the factory
         // signature.
         auto s = std::make_unique<vz_IndexFaceSet>();
         buildQuad(*s);
         return s;
     }},
};

// Describes one writer and reader pair and how exact its round trip may be expected to be. The
// test has no branches for named formats; a new one is described by its tolerance and the two
// flags.
struct Format {
    const char* name;
    const char* suffix;
    // Reader and writer are reduced to a face set and a path. Further arguments, such as the
    // object number of MQO or the corner style of DXF, are fixed in the lambdas of the table.
    std::function<bool(vz_IndexFaceSet&, const std::string&)> write;
    std::function<bool(vz_IndexFaceSet&, const std::string&)> read;
    double tolerance;
    bool sameIndices;    // the reader gives back the vertex list as written
    bool triangleOnly;   // the format holds triangles only
};

// DXF appears twice because its writer has two ways to store a triangle, and the same reader has
// to bring both back as three-corner faces.
const Format kFormats[] = {
    {"STL", ".stl", [](vz_IndexFaceSet& s, const std::string& f) { return s.exportSTL(f); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importSTL(f); }, kSixDigits, false,
     true},
    {"VRML", ".wrl",
     [](vz_IndexFaceSet& s, const std::string& f) { return s.exportVRML(f, nullptr, false); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importVRML(f); }, kSixDigits, true,
     false},
    {"DXF with repeated third corners", ".dxf",
     [](vz_IndexFaceSet& s, const std::string& f) { return s.exportDXF(f, false); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importDXF(f); }, kSixDigits, false,
     false},
    {"DXF with three-corner faces", ".dxf",
     [](vz_IndexFaceSet& s, const std::string& f) { return s.exportDXF(f, true); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importDXF(f); }, kSixDigits, false,
     false},
    {"MQO", ".mqo", [](vz_IndexFaceSet& s, const std::string& f) { return s.exportMQO(f); },
     [](vz_IndexFaceSet& s, const std::string& f) { return s.importMQO(f, 0); }, kFourDecimals,
     true, false},
};

// Runs five formats over four samples, twenty round trips in all. The trace carries both names,
// since a failing line alone would not say which pairing broke.
TEST(ModelReaders, EachWriterThenItsReaderGivesBackTheMesh) {
    // One capture spans all the rounds, and each round requires it to be empty after reading, so a
    // warning from a writer or a reader counts as a failure too.
    ErrorCapture errors;
    for (const Format& format : kFormats) {
        for (const Sample& sample : kSamples) {
            SCOPED_TRACE(std::string(format.name) + ", " + sample.name);
            const std::unique_ptr<vz_IndexFaceSet> original = sample.make();
            TempFile file(format.suffix);
            ASSERT_TRUE(format.write(*original, file.path()));
            vz_IndexFaceSet read;
            // The streamed part is evaluated only when the assertion fails, so taking the report
            // there does not rob the check on the next line of its text.
            ASSERT_TRUE(format.read(read, file.path())) << errors.take();
            EXPECT_EQ("", errors.take());
            // STL cannot hold quadrilaterals, so its expectation is split the same way the file
            // is: a box of six quadrilaterals has to come back as twelve triangles.
            const std::vector<Face> expected =
                format.triangleOnly ? asTriangles(facesOf(*original)) : facesOf(*original);
            expectSameFaces(expected, facesOf(read), format.tolerance);
            // Equal corners become one vertex again where the format repeats them.
            EXPECT_EQ(original->getVertexCount(), read.getVertexCount());
            // Formats that write the corners of each face out in full may number the merged
            // vertices differently, so index lists are compared only where the file holds a vertex
            // list.
            if (format.sameIndices) {
                EXPECT_EQ(original->getFaceIndices(), read.getFaceIndices());
            }
            // A reader must leave the normals up to date, so that the caller can use the mesh
            // without a further update.
            EXPECT_FALSE(read.isNormalsStale());
        }
    }
}

// Compares palette entries one by one with the tetrahedron's, whose two materials differ in
// diffuse colour, alpha and shininess. A swapped palette or shifted face IDs would therefore show.
TEST(ModelReaders, MQORoundTripKeepsThePaletteAndTheFaceMaterials) {
    const std::unique_ptr<vz_IndexFaceSet> original = makeTetrahedron();
    TempFile file(".mqo");
    ASSERT_TRUE(original->exportMQO(file.path()));
    vz_IndexFaceSet read;
    ASSERT_TRUE(read.importMQO(file.path(), 0));
    // Stops the test when the sizes differ, as the loop below indexes both palettes by the size of
    // the original.
    ASSERT_EQ(original->getPaletteSize(), read.getPaletteSize());
    // The palette alone is not enough: the face set must also be switched to using it, with
    // materials assigned face by face.
    EXPECT_EQ(VZ_SHAPEMAT_PALETTE, read.getMaterialMode());
    EXPECT_EQ(1, read.getFaceMaterialMode());
    EXPECT_EQ(original->getFaceMaterialIDs(), read.getFaceMaterialIDs());
    for (int i = 0; i < original->getPaletteSize(); ++i) {
        SCOPED_TRACE(i);
        const vz_Material& a = *original->getMaterial(i);
        const vz_Material& b = *read.getMaterial(i);
        EXPECT_NEAR(a.getDiffuse()->getR(), b.getDiffuse()->getR(), kColourDecimals);
        EXPECT_NEAR(a.getDiffuse()->getG(), b.getDiffuse()->getG(), kColourDecimals);
        EXPECT_NEAR(a.getDiffuse()->getB(), b.getDiffuse()->getB(), kColourDecimals);
        EXPECT_NEAR(a.getAlpha(), b.getAlpha(), kColourDecimals);
        EXPECT_NEAR(a.getShininess(), b.getShininess(), 0.01);
        // The file keeps the strongest component of the other colours; the
        // default grey ones come back whole.
        EXPECT_NEAR(a.getAmbient()->getR(), b.getAmbient()->getR(), kColourDecimals);
        // One channel is enough for each of these colours, because they were left at their grey
        // defaults, whose three channels are equal.
        EXPECT_NEAR(a.getSpecular()->getG(), b.getSpecular()->getG(), kColourDecimals);
        EXPECT_NEAR(a.getEmission()->getB(), b.getEmission()->getB(), kColourDecimals);
    }
}

// Here the material travels as an argument of the writer, not in the face set's palette, and must
// come back as a palette of one entry used by both triangles of the square.
TEST(ModelReaders, VRMLRoundTripKeepsTheMaterialForEveryFace) {
    vz_IndexFaceSet original;
    buildSquare(original);
    vz_Material m;
    m.setDiffuse(0.25, 0.5, 0.75);
    m.setSpecular(0.5, 0.5, 0.5);
    m.setEmission(0.1, 0.0, 0.2);
    // VRML holds shininess as a number from 0 to 1, so 64 comes back only if the writer and the
    // reader scale it by the same factor. The check below allows a wider error than for the
    // colours, as scaling back also enlarges the rounding.
    m.setShininess(64.0);
    TempFile file(".wrl");
    ASSERT_TRUE(original.exportVRML(file.path(), &m, false));
    vz_IndexFaceSet read;
    ASSERT_TRUE(read.importVRML(file.path()));
    ASSERT_EQ(1, read.getPaletteSize());
    // The extra parentheses keep the macro from taking the comma inside the braces as a separator
    // between its arguments.
    EXPECT_EQ((std::vector<int>{0, 0}), read.getFaceMaterialIDs());
    const vz_Material& b = *read.getMaterial(0);
    EXPECT_NEAR(0.25, b.getDiffuse()->getR(), kSixDigits);
    EXPECT_NEAR(0.75, b.getDiffuse()->getB(), kSixDigits);
    EXPECT_NEAR(0.5, b.getSpecular()->getG(), kSixDigits);
    EXPECT_NEAR(0.2, b.getEmission()->getB(), kSixDigits);
    EXPECT_NEAR(64.0, b.getShininess(), 1e-3);
}

TEST(ModelReaders, AnimatedVRMLReadsTheRestMesh) {
    vz_IndexFaceSet original;
    buildTriangle(original);
    TempFile file(".wrl");
    const std::vector<double> keys{0.0, 1.0};
    std::vector<vz_Vector> keyPositions;
    for (int k = 0; k < 2; ++k) {
        // The positions are stored key after key, three vertices for each, six in all. The first
        // key equals the rest mesh (factor 1) and the second doubles it (factor 2), so a reader
        // that picked up the last key would return a triangle twice as large.
        for (int v = 0; v < 3; ++v) keyPositions.push_back(original.getVertexPosition(v) * (k + 1.0));
    }
    ASSERT_TRUE(original.exportVRML(file.path(), keys, keyPositions, nullptr, false));
    vz_IndexFaceSet read;
    ErrorCapture errors;
    ASSERT_TRUE(read.importVRML(file.path())) << errors.take();
    // Only the geometry of the rest position is expected back; the face set has no place for the
    // animation in this comparison.
    expectSameFaces(facesOf(original), facesOf(read), kSixDigits);
}

// --- what each reader makes of its format -----------------------------------------

bool readText(vz_IndexFaceSet& s, const char* suffix, const std::string& text,
              std::function<bool(vz_IndexFaceSet&, const std::string&)> read) {
    // The file lasts until this function returns, so the reader passed in must have finished with
    // it by then. That holds here because the import methods are called directly and return their
    // result.
    TempFile file(suffix);
    writeFile(file.path(), text);
    return read(s, file.path());
}

TEST(ModelReaders, VRMLAppliesNestedTransformsAndInstancesWithUSE) {
    // The inner Transform lists its children before scale and rotation, which checks that fields
    // take effect by their meaning and not by their order in the text. The instance also refers to
    // a shape defined inside an enclosing Transform, so the outer translation has to apply to it
    // as well.
    const std::string text = R"(#VRML V2.0 utf8
# a triangle, moved by 10 along X and then, as a second instance, scaled
Transform {
  translation 10 0 0
  children [
    DEF T Shape {
      geometry IndexedFaceSet {
        coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }
        coordIndex [ 0 1 2 -1 ]
      }
      appearance Appearance { material Material { diffuseColor 1 0 0 } }
    }
    Transform { children USE T scale 2 2 2 rotation 0 0 1 1.5707963267948966 }
  ]
}
)";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readText(s, ".wrl", text, [](vz_IndexFaceSet& f, const std::string& n) {
        return f.importVRML(n);
    })) << errors.take();
    // For the second instance, (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to
    // (10, 2, 0); (0, 1, 0) goes through (0, 2, 0) and (-2, 0, 0) to (8, 0, 0). Rotating after the
    // translation would put both somewhere else.
    const std::vector<Face> expected{
        {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}},
        // scaled by 2, turned a quarter about Z, then moved by 10
        {{10, 0, 0}, {10, 2, 0}, {8, 0, 0}},
    };
    expectSameFaces(expected, facesOf(s), 1e-6);
    // The instance shares the material of the original, so the palette must not grow with each
    // USE.
    ASSERT_EQ(1, s.getPaletteSize());
    EXPECT_EQ((std::vector<int>{0, 0}), s.getFaceMaterialIDs());
}

TEST(ModelReaders, VRMLMaterialCoordinatesAndGeometryTakeDEFUSEAndNULL) {
    // The four shapes take turns at reuse: the first defines a material, a geometry and points,
    // the second reuses material and geometry, the third only the points, and the last has no
    // geometry and must add no face.
    const std::string text = R"(#VRML V2.0 utf8
Shape {
  appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } }
  geometry DEF Tri IndexedFaceSet {
    coord DEF Pts Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0 ] }
    coordIndex [ 0 1 2 ]
  }
}
Transform { translation 0 0 5 children Shape {
  appearance Appearance { material USE Red }
  geometry USE Tri
} }
Shape {
  appearance Appearance { material NULL }
  geometry IndexedFaceSet { coord USE Pts coordIndex [ 1 3 2 ] color NULL normal NULL }
}
Shape { geometry NULL }
)";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readText(s, ".wrl", text, [](vz_IndexFaceSet& f, const std::string& n) {
        return f.importVRML(n);
    })) << errors.take();
    const std::vector<Face> expected{
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}},  // the instance, moved
        {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}},  // the shared points, other corners
    };
    expectSameFaces(expected, facesOf(s), 1e-6);
    ASSERT_EQ(1, s.getPaletteSize());
    EXPECT_FLOAT_EQ(1.0f, s.getMaterial(0)->getDiffuse()->getR());
    // The third face has no material, since its shape gives NULL, and is marked -1 instead of
    // being given the red entry.
    EXPECT_EQ((std::vector<int>{0, 0, -1}), s.getFaceMaterialIDs());
}

TEST(ModelReaders, VRMLMirroringCcwFalseAndColoursPerFace) {
    // A negative scale turns a face over: the mirrored corners (0, 0), (-1, 0), (-1, 1) run
    // clockwise and need their order reversed to face +Z again. The third face is listed as 0 2 1,
    // also clockwise, and is put right by its ccw FALSE. The line set at the end holds no faces
    // and is there for the report.
    const std::string text = R"(#VRML V2.0 utf8
Transform { scale -1 1 1 children Shape { geometry IndexedFaceSet {
  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }
  coordIndex [ 0 1 2 -1 0 2 3 ]
  colorPerVertex FALSE
  color Color { color [ 0 1 0, 0 0 1 ] }
} } }
Shape { geometry IndexedFaceSet { ccw FALSE
  coord Coordinate { point [ 0 0 5, 1 0 5, 0 1 5 ] } coordIndex [ 0 2 1 ] } }
Shape { geometry IndexedLineSet { coord Coordinate { point [0 0 0, 1 0 0] } coordIndex [0 1] } }
)";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readText(s, ".wrl", text, [](vz_IndexFaceSet& f, const std::string& n) {
        return f.importVRML(n);
    }));
    EXPECT_NE(std::string::npos, errors.take().find("1 IndexedLineSet")) << "skipped geometry is reported";
    // Two faces come from the mirrored set and one from the other; the line set adds none. The
    // test ends here on a different count, before face normals are asked for by number.
    ASSERT_EQ(3, s.getFaceCount());
    // The mirror reverses the first two faces, ccw FALSE the third: every
    // normal keeps pointing to +Z.
    s.updateFaceNormals();
    for (int f = 0; f < 3; ++f) EXPECT_NEAR(1.0, s.getFaceNormal(f).z, 1e-9) << f;
    ASSERT_EQ(2, s.getPaletteSize());
    // With colours per face and no index list, the first colour goes to the first face and the
    // second to the next. The uncoloured face gets -1.
    EXPECT_EQ((std::vector<int>{0, 1, -1}), s.getFaceMaterialIDs());
    EXPECT_FLOAT_EQ(1.0f, s.getMaterial(0)->getDiffuse()->getG());
    EXPECT_FLOAT_EQ(1.0f, s.getMaterial(1)->getDiffuse()->getB());
}

TEST(ModelReaders, VRMLSkipsPrototypesAndRoutesWithAReport) {
    // The skipped parts are placed around the one real shape: prototypes with bracketed and braced
    // bodies, an instance of a prototype, and a ROUTE among the children. Losing count of a
    // bracket in one of them would swallow the shape or fail the read.
    const std::string text = R"(#VRML V2.0 utf8
PROTO Thing [ field SFFloat size 1 exposedField SFColor tint 1 0 0 ] { Group { children [] } }
EXTERNPROTO Far [ field SFFloat size ] [ "far.wrl#Far" "http://example.invalid/far.wrl#Far" ]
Group { children [
  DEF TS TimeSensor { loop TRUE }
  Thing { size 2 }
  ROUTE TS.fraction_changed TO TS.set_startTime
  Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] } coordIndex [0 1 2] } }
] }
)";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readText(s, ".wrl", text, [](vz_IndexFaceSet& f, const std::string& n) {
        return f.importVRML(n);
    })) << errors.take();
    const std::string report = errors.take();
    EXPECT_NE(std::string::npos, report.find("1 PROTO definitions")) << report;
    EXPECT_NE(std::string::npos, report.find("1 EXTERNPROTO definitions")) << report;
    // The shape that follows the skipped statements must still be found, which shows that reading
    // resumes at the right place.
    EXPECT_EQ(1, s.getFaceCount());
}

TEST(ModelReaders, DXFReadsPolyfaceAndMeshAndSkipsOtherEntitiesWithAReport) {
    // The polyface has four vertices and two face records numbered from 1. The third corner of the
    // first record is -3, which hides an edge but still means vertex 3, at (1, 1, 0). The MESH
    // after it numbers its vertices from 0, so the same file exercises both conventions.
    const std::string text =
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n1\n"
        "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n71\n4\n72\n2\n"
        "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n192\n"
        "0\nVERTEX\n10\n1\n20\n0\n30\n0\n70\n192\n"
        "0\nVERTEX\n10\n1\n20\n1\n30\n0\n70\n192\n"
        "0\nVERTEX\n10\n0\n20\n1\n30\n0\n70\n192\n"
        "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n-3\n"
        "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n3\n73\n4\n"
        "0\nSEQEND\n"
        "0\nMESH\n8\n0\n71\n2\n72\n0\n91\n0\n92\n3\n10\n5\n20\n0\n30\n0\n10\n6\n20\n0\n30\n0\n"
        "10\n5\n20\n1\n30\n0\n93\n4\n90\n3\n90\n0\n90\n1\n90\n2\n"
        "0\nENDSEC\n0\nEOF\n";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readText(s, ".dxf", text, [](vz_IndexFaceSet& f, const std::string& n) {
        return f.importDXF(n);
    })) << errors.take();
    EXPECT_NE(std::string::npos, errors.take().find("1 LINE"));
    const std::vector<Face> expected{
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
        {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
    };
    // The coordinates are small whole numbers, which both the text and a float hold exactly, so
    // the tolerance can be much tighter than in the round trips.
    expectSameFaces(expected, facesOf(s), 1e-9);
}

TEST(ModelReaders, SMFSkipsItsExtrasWithOneReportAndSplitsPolygons) {
    const std::string text =
        "# a pentagon\nbegin\nv 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\n"
        "n 0 0 1\nc 1 0 0\nbind c face\nf 1 2 3 4 5\nend\n";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readText(s, ".smf", text, [](vz_IndexFaceSet& f, const std::string& n) {
        return f.importSMF(n);
    }));
    const std::string report = errors.take();
    EXPECT_NE(std::string::npos, report.find("1 'n'")) << report;
    EXPECT_NE(std::string::npos, report.find("1 'begin'")) << report;
    EXPECT_EQ(3, s.getFaceCount());
    EXPECT_EQ(VZ_FACE_TRIANGLES, s.getFaceKind());
    // The pentagon 1 2 3 4 5 becomes a fan around its first corner, and its numbers drop by one
    // because the file counts from 1 and the face set from 0.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}), s.getFaceIndices());
}

TEST(ModelReaders, MQOReadsTheObjectWithTheGivenNumber) {
    // The lines end in CR LF, and Scene and vertexattr contain nested braces that the reader has
    // to step over before it reaches the vertices. The first object is there to be passed by:
    // number 1 selects the second, the only one with z = 7.
    const std::string text =
        "Metasequoia Document\r\nFormat Text Ver 1.1\r\n\r\n"
        "Scene {\r\n\tpos 0 0 1500\r\n\tdirlights 1 {\r\n\t\tlight {\r\n\t\t\tdir 0 0 1\r\n\t\t}\r\n\t}\r\n}\r\n"
        "Object \"first\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
        "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n"
        "Object \"second\" {\r\n\tdepth 0\r\n\tvertexattr {\r\n\t\tuid {\r\n\t\t\t1\r\n\t\t}\r\n\t}\r\n"
        "\tvertex 4 {\r\n\t\t0 0 7\r\n\t\t1 0 7\r\n\t\t1 1 7\r\n\t\t0 1 7\r\n\t}\r\n"
        "\tface 2 {\r\n\t\t4 V(3 2 1 0) UV(0 0 1 0 1 1 0 1)\r\n\t\t2 V(0 2)\r\n\t}\r\n}\r\nEof\r\n";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readText(s, ".mqo", text, [](vz_IndexFaceSet& f, const std::string& n) {
        return f.importMQO(n, 1);
    })) << errors.take();
    EXPECT_NE(std::string::npos, errors.take().find("1 two-corner faces (lines) skipped"));
    // The two-corner face is dropped before the kind is decided, so a single quadrilateral
    // remains.
    EXPECT_EQ(VZ_FACE_QUADS, s.getFaceKind());
    // The file lists the corners as 3 2 1 0, and the reader is expected to reverse them, because
    // MQO orders the corners of a face the other way round.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), s.getFaceIndices());
    EXPECT_FLOAT_EQ(7.0f, static_cast<float>(s.getVertexPosition(2).z));
    EXPECT_EQ(0, s.getPaletteSize()) << "a document without materials leaves the palette alone";
}

// --- files written by independent tools --------------------------------------------

struct CommandResult {
    // Stays -1 when the command could not be started or did not exit normally, which a real exit
    // status, 0 to 255, cannot be mistaken for.
    int status = -1;
    std::string output;
};

// Runs a shell command to its end and collects what it prints. Error output is folded into the
// same text, so a failed assertion can show why the tool gave up.
CommandResult run(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // Waits for the command to end and yields its wait status, so it has to come after the output
    // is read to the end. Closing earlier could break the command off while it is still writing.
    const int status = ::pclose(pipe);
    // The exit code sits packed inside the wait status and is valid only after a normal exit. A
    // command the shell cannot find ends with 127.
    if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

TEST(ModelReaders, ReadsBinaryAndAsciiSTLWrittenByAdmesh) {
    // A missing tool skips the test instead of failing it, so the suite also runs on machines
    // without admesh.
    if (run("command -v admesh").status != 0) GTEST_SKIP() << "admesh not installed (Debian package admesh)";
    vz_Sphere sphere(4, 3.0);
    TempFile ours(".stl");
    ASSERT_TRUE(sphere.exportSTL(ours.path()));
    for (const char* option : {"--write-binary-stl", "--write-ascii-stl"}) {
        SCOPED_TRACE(option);
        TempFile theirs(".stl");
        // The quotes around the paths keep the shell from splitting them at spaces.
        const CommandResult r =
            run(std::string("admesh --exact ") + option + "='" + theirs.path() + "' '" + ours.path() + "'");
        ASSERT_EQ(0, r.status) << r.output;
        vz_IndexFaceSet read;
        ErrorCapture errors;
        ASSERT_TRUE(read.importSTL(theirs.path())) << errors.take();
        // STL repeats the corners of each facet, so the counts agree only if the reader merges
        // equal corners.
        EXPECT_EQ(sphere.getVertexCount(), read.getVertexCount());
        const auto expected = sortedTriangles(facesOf(sphere));
        const auto actual = sortedTriangles(facesOf(read));
        ASSERT_EQ(expected.size(), actual.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // ASSERT stops at the first wrong coordinate, where EXPECT could print a failure for
            // each of the nine numbers of every triangle.
            for (int k = 0; k < 9; ++k) ASSERT_NEAR(expected[i][k], actual[i][k], kSixDigits) << i;
        }
    }
}

// The entities sit at different places, x = 0, 5 and 9 with one face raised to z = 1, so a missing
// triangle can be traced to the entity that should have produced it. The output path comes in as
// the first argument.
const char* const kEzdxfScript = R"(import sys, ezdxf
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
msp.add_3dface([(0, 0, 1), (1, 0, 1), (0, 1, 1)])
pf = msp.add_polyface()
pf.append_face([(5, 0, 0), (6, 0, 0), (6, 1, 0)])
pf.append_face([(5, 0, 0), (6, 1, 0), (5, 1, 0)])
pf.optimize()
mesh = msp.add_mesh()
with mesh.edit_data() as data:
    data.vertices = [(9, 0, 0), (10, 0, 0), (10, 1, 0)]
    data.faces = [(0, 1, 2)]
doc.saveas(sys.argv[1])
)";

TEST(ModelReaders, ReadsDXFWrittenByEzdxf) {
    // The full path picks the system interpreter, for which the Debian package installs ezdxf, and
    // not another python3 that comes earlier in the search path.
    const char* python = "/usr/bin/python3";
    if (run(std::string(python) + " -c 'import ezdxf'").status != 0) {
        GTEST_SKIP() << "ezdxf not installed (Debian package python3-ezdxf)";
    }
    TempFile script(".py");
    writeFile(script.path(), kEzdxfScript);
    TempFile dxf(".dxf");
    const CommandResult r = run(std::string(python) + " '" + script.path() + "' '" + dxf.path() + "'");
    ASSERT_EQ(0, r.status) << r.output;
    vz_IndexFaceSet read;
    ErrorCapture errors;
    ASSERT_TRUE(read.importDXF(dxf.path())) << errors.take();
    // Six triangles: two from the four-corner 3DFACE, which is split because the mesh also holds
    // triangles, one from the second 3DFACE, two from the polyface and one from the mesh.
    const std::vector<Face> expected{
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}},
        {{5, 0, 0}, {6, 1, 0}, {5, 1, 0}}, {{9, 0, 0}, {10, 0, 0}, {10, 1, 0}},
    };
    // Compared without a tolerance, which works because every coordinate is a small whole number.
    // Sorting removes any dependence on the order in which ezdxf writes the entities.
    EXPECT_EQ(sortedTriangles(expected), sortedTriangles(facesOf(read)));
}

}  // namespace
