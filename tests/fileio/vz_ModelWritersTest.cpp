// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelWriters.h>
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Sphere.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// --- VRML pieces shared by the expected files ----------------------------------

const std::string kVrmlHead =
    "#VRML V2.0 utf8\n\n"
    "Transform {\n"
    "\tchildren [\n"
    "\t\tDirectionalLight {\n"
    "\t\t\tambientIntensity 1.0\n"
    "\t\t\tdirection -1.0 -1.0 1.0\n"
    "\t\t}\n\n"
    "\t\tNavigationInfo {\n"
    "\t\t\tspeed 5.0\n"
    "\t\t\ttype \"EXAMINE\"\n"
    "\t\t}\n\n";

// The square of buildSquare: no comma after the last point and the last face.
const std::string kVrmlSquareGeometry =
    "\t\t\tgeometry IndexedFaceSet {\n"
    "\t\t\t\tcoord DEF C Coordinate {\n"
    "\t\t\t\t\tpoint [\n"
    "\t\t\t\t\t\t0.000000 0.000000 0.000000,\n"
    "\t\t\t\t\t\t1.000000 0.000000 0.000000,\n"
    "\t\t\t\t\t\t1.000000 1.000000 0.000000,\n"
    "\t\t\t\t\t\t0.000000 1.000000 0.000000\n"
    "\t\t\t\t\t]\n"
    "\t\t\t\t}\n"
    "\t\t\t\tcoordIndex [\n"
    "\t\t\t\t\t\t0, 1, 2, -1,\n"
    "\t\t\t\t\t\t0, 2, 3, -1\n"
    "\t\t\t\t]\n"
    "\t\t\t\tcolorPerVertex TRUE\n"
    "\t\t\t\tconvex TRUE\n"
    "\t\t\t}\n"
    "\t\t}\n";

// Closes the children list and the Transform that kVrmlHead opens. ROUTE statements come after
// this piece, since they stand at the top level of the file.
const std::string kVrmlTail =
    "\t]\n"
    "}\n";

// Ambient mean 0.3, shininess 64 of 128.
vz_Material vrmlMaterial() {
    vz_Material m;
    // Unequal channels tell the two formats apart: VRML expects their mean, (0.1 + 0.2 + 0.6) / 3
    // = 0.3, while the MQO test expects the largest one, amb(0.600).
    m.setAmbient(0.1, 0.2, 0.6);
    // VRML prints these as they are. MQO divides them by the largest channel, 0.5, which gives col
    // 1.000 0.500 0.000 beside dif(0.500).
    m.setDiffuse(0.5, 0.25, 0.0);
    m.setSpecular(0.9, 0.9, 0.9);
    m.setEmission(0.0, 0.0, 0.05);
    // Becomes 64 / 128 = 0.5 in VRML, but stays power(64.00) in MQO.
    m.setShininess(64.0);
    return m;
}

// Writes to a temporary file and returns its whole text, so that tests can compare it byte for
// byte. The check inside is EXPECT because gtest's ASSERT macros need a function returning void;
// after a failed write the caller's comparison still runs.
std::string writeVRML(const vz_IndexFaceSet& s, const vz_Material* material, bool triangles) {
    TempFile file(".wrl");
    EXPECT_TRUE(vz_VRMLOut(&s).write(file.path(), material, triangles));
    return file.read();
}

TEST(VRMLOut, PlainFaceSetHasNoAppearanceAndNoAnimation) {
    vz_IndexFaceSet s;
    buildSquare(s);
    // Without a material the Shape line is followed directly by the geometry, and without keys
    // there is no interpolator, sensor or route.
    const std::string expected =
        kVrmlHead + "\t\tShape {\n" + kVrmlSquareGeometry + kVrmlTail;
    EXPECT_EQ(writeVRML(s, nullptr, false), expected);
    EXPECT_EQ(writeVRML(s, nullptr, true), expected);  // the flag is for solids only
}

// The appearance goes between the Shape line and an unchanged geometry block. Numbers are printed
// with six decimals, and a tab separates each field name from its value.
TEST(VRMLOut, MaterialBecomesTheShapeAppearance) {
    vz_IndexFaceSet s;
    buildSquare(s);
    const vz_Material m = vrmlMaterial();
    EXPECT_EQ(writeVRML(s, &m, false),
              kVrmlHead +
                  "\t\tShape {\n"
                  "\t\t\tappearance Appearance {\n"
                  "\t\t\t\tmaterial Material {\n"
                  "\t\t\t\t\tambientIntensity\t0.300000\n"
                  "\t\t\t\t\tdiffuseColor\t0.500000 0.250000 0.000000\n"
                  "\t\t\t\t\tspecularColor\t0.900000 0.900000 0.900000\n"
                  "\t\t\t\t\temissiveColor\t0.000000 0.000000 0.050000\n"
                  "\t\t\t\t\tshininess\t0.500000\n"
                  "\t\t\t\t}\n"
                  "\t\t\t}\n" +
                  kVrmlSquareGeometry + kVrmlTail);
}

TEST(VRMLOut, KeyListsAddAnInterpolatorATimeSensorAndRoutes) {
    vz_IndexFaceSet s;
    buildSquare(s);
    // The positions are written as given: their count is not matched against
    // the keys and vertices.
    const std::vector<double> times{0.0, 0.5, 1.0};
    // Three keys for a square of four vertices would call for 3 x 4 = 12 positions; two are enough
    // here because the writer copies the list through.
    const std::vector<vz_Vector> positions{{1, 2, 3}, {-4, 0.5, 0}};
    TempFile file(".wrl");
    ASSERT_TRUE(vz_VRMLOut(&s).write(file.path(), times, positions, nullptr, false));
    // The order matters to the text comparison: interpolator before the shape, sensor after it,
    // routes after the closing brace. The routes name CI, TS and C, and C is DEFined on the
    // Coordinate inside kVrmlSquareGeometry, so renaming it there means changing the route too.
    EXPECT_EQ(file.read(),
              kVrmlHead +
                  "\t\tDEF CI CoordinateInterpolator {\n"
                  "\t\t\tkey [\n"
                  "\t\t\t\t0.000000,\n"
                  "\t\t\t\t0.500000,\n"
                  "\t\t\t\t1.000000\n"
                  "\t\t\t]\n"
                  "\t\t\tkeyValue [\n"
                  "\t\t\t\t1.000000 2.000000 3.000000,\n"
                  "\t\t\t\t-4.000000 0.500000 0.000000\n"
                  "\t\t\t]\n"
                  "\t\t}\n"
                  "\t\tShape {\n" +
                  kVrmlSquareGeometry +
                  "\t\tDEF TS TimeSensor {\n"
                  "\t\t\tcycleInterval 5.0\n"
                  "\t\t\tloop TRUE\n"
                  "\t\t}\n" +
                  kVrmlTail +
                  "ROUTE CI.value_changed TO C.point\n"
                  "ROUTE TS.fraction_changed TO CI.set_fraction\n");
}

TEST(VRMLOut, QuadrilateralsListFourIndicesPerFace) {
    vz_IndexFaceSet s;
    buildQuad(s);
    const std::string text = writeVRML(s, nullptr, false);
    // The last two points of the quadrilateral, checked together with the closing bracket: the
    // separating comma is absent after the final point.
    EXPECT_NE(text.find("\t\t\t\t\t\t2.500000 1.250000 -0.500000,\n"
                        "\t\t\t\t\t\t0.000000 1.250000 -0.500000\n"
                        "\t\t\t\t\t]\n"),
              std::string::npos);
    // The face stays whole, with four indices before the -1 that ends it; a split would give two
    // lines of three. Being the last face as well, it has no comma.
    EXPECT_NE(text.find("\t\t\t\tcoordIndex [\n"
                        "\t\t\t\t\t\t0, 1, 2, 3, -1\n"
                        "\t\t\t\t]\n"),
              std::string::npos);
}

// --- STL ------------------------------------------------------------------------

std::string writeSTL(const vz_IndexFaceSet& s) {
    TempFile file(".stl");
    EXPECT_TRUE(vz_STLOut(&s).write(file.path()));
    return file.read();
}

// The normal is computed from the corners and printed in %e form, so the expected text fixes the
// order of the operands too: swapping them in the cross product would flip the signs.
TEST(STLOut, TriangleIsOneFacetWithItsUnitNormal) {
    vz_IndexFaceSet s;
    buildTriangle(s);
    // (b - a) x (c - b) = (1, 0, 0) x (-1, 1, 0): the y term is 0 * -1 - 1 * 0,
    // a negative zero, and printf keeps its sign.
    EXPECT_EQ(writeSTL(s),
              "solid design\n"
              " facet normal 0.000000e+00 -0.000000e+00 1.000000e+00\n"
              "  outer loop\n"
              "   vertex 0.000000e+00 0.000000e+00 0.000000e+00\n"
              "   vertex 1.000000e+00 0.000000e+00 0.000000e+00\n"
              "   vertex 0.000000e+00 1.000000e+00 0.000000e+00\n"
              "  endloop\n"
              " endfacet\n"
              "endsolid design\n");
}

// The length of (0, 1.25, 3.125) is sqrt(1.5625 + 9.765625) = 3.36573, so the printed terms are
// 1.25 / 3.36573 = 0.3713907 and 3.125 / 3.36573 = 0.9284767. The two facets differ in the sign of
// the zero in x.
TEST(STLOut, QuadrilateralIsSplitIntoTwoTriangularFacets) {
    vz_IndexFaceSet s;
    buildQuad(s);
    // Facets 0 1 2 and 0 2 3, each with the normal of its own corners:
    // (-0, 1.25, 3.125) and (0, 1.25, 3.125), normalised.
    EXPECT_EQ(writeSTL(s),
              "solid design\n"
              " facet normal -0.000000e+00 3.713907e-01 9.284767e-01\n"
              "  outer loop\n"
              "   vertex 0.000000e+00 0.000000e+00 0.000000e+00\n"
              "   vertex 2.500000e+00 0.000000e+00 0.000000e+00\n"
              "   vertex 2.500000e+00 1.250000e+00 -5.000000e-01\n"
              "  endloop\n"
              " endfacet\n"
              " facet normal 0.000000e+00 3.713907e-01 9.284767e-01\n"
              "  outer loop\n"
              "   vertex 0.000000e+00 0.000000e+00 0.000000e+00\n"
              "   vertex 2.500000e+00 1.250000e+00 -5.000000e-01\n"
              "   vertex 0.000000e+00 1.250000e+00 -5.000000e-01\n"
              "  endloop\n"
              " endfacet\n"
              "endsolid design\n");
}

TEST(STLOut, DegenerateFaceKeepsItsUnnormalisedNormal) {
    vz_IndexFaceSet s;
    const std::vector<vz_Vector> points{{0, 0, 0}, {1e-7, 0, 0}, {0, 1e-7, 0}};
    // Face lists given to buildFromLists count vertices from 1, while getVertexPosition counts
    // from 0.
    const std::vector<std::vector<int>> faces{{1, 2, 3}};
    ASSERT_TRUE(s.buildFromLists(&points, &faces, nullptr, false));
    // The corners are read back from the face set, not taken from the list above, so the expected
    // normal starts from the same stored values as the writer.
    const vz_Vector a = s.getVertexPosition(0), b = s.getVertexPosition(1),
                    c = s.getVertexPosition(2);
    // Same operand order as the writer uses, because the text comparison also sees the sign of a
    // zero.
    const vz_Vector n = cross(b - a, c - b);  // length 1e-14, too short to unitize
    char line[128];
    // Formatting with %e gives the same rounding and exponent form as the file. Three such numbers
    // and the prefix stay well below 128 characters.
    std::snprintf(line, sizeof line, " facet normal %e %e %e\n", n.x, n.y, n.z);
    EXPECT_NE(writeSTL(s).find(line), std::string::npos);
}

// --- DXF ------------------------------------------------------------------------

const std::string kDxfHead =
    " 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Vezarin ToolKit\n";
// Ends the section opened in kDxfHead and then the file. DXF is a sequence of line pairs, a group
// code followed by its value, so each piece here must hold an even number of lines to keep the
// pairs aligned.
const std::string kDxfTail = " 0\nENDSEC\n 0\nEOF\n";

// The triangles flag decides whether a three-corner face is written with three corners or with
// four, the last one repeated.
std::string writeDXF(const vz_IndexFaceSet& s, bool triangles) {
    TempFile file(".dxf");
    EXPECT_TRUE(vz_DXFOut(&s).write(file.path(), triangles));
    return file.read();
}

TEST(DXFOut, TriangleRepeatsItsThirdCornerUnlessTrianglesAreAsked) {
    vz_IndexFaceSet s;
    buildTriangle(s);
    // Groups 10, 20 and 30 are x, y and z of the first corner; 11, 21, 31 and 12, 22, 32 are those
    // of the second and third.
    const std::string corners =
        " 0\n3DFACE\n 8\nlayer1\n"
        " 10\n0.000000\n 20\n0.000000\n 30\n0.000000\n"
        " 11\n1.000000\n 21\n0.000000\n 31\n0.000000\n"
        " 12\n0.000000\n 22\n1.000000\n 32\n0.000000\n";
    // The fourth corner, groups 13, 23 and 33, equals the third one, (0, 1, 0).
    const std::string repeated = " 13\n0.000000\n 23\n1.000000\n 33\n0.000000\n";
    EXPECT_EQ(writeDXF(s, false), kDxfHead + corners + repeated + kDxfTail);
    EXPECT_EQ(writeDXF(s, true), kDxfHead + corners + kDxfTail);
}

TEST(DXFOut, QuadrilateralHasFourCornersWhateverTheFlag) {
    vz_IndexFaceSet s;
    buildQuad(s);
    // The flag must not shorten a quadrilateral: with three corners the face would lose (0, 1.25,
    // -0.5).
    const std::string expected = kDxfHead +
                                 " 0\n3DFACE\n 8\nlayer1\n"
                                 " 10\n0.000000\n 20\n0.000000\n 30\n0.000000\n"
                                 " 11\n2.500000\n 21\n0.000000\n 31\n0.000000\n"
                                 " 12\n2.500000\n 22\n1.250000\n 32\n-0.500000\n"
                                 " 13\n0.000000\n 23\n1.250000\n 33\n-0.500000\n" +
                                 kDxfTail;
    EXPECT_EQ(writeDXF(s, false), expected);
    EXPECT_EQ(writeDXF(s, true), expected);
}

TEST(DXFOut, FacesFollowInOrder) {
    vz_IndexFaceSet s;
    buildSquare(s);
    const std::string text = writeDXF(s, true);
    const std::size_t first = text.find("3DFACE");
    const std::size_t second = text.find("3DFACE", first + 1);
    // Must stop the test here, since substr below throws when it is given npos.
    ASSERT_NE(second, std::string::npos);
    // No third match, so the two triangles of the square give exactly two entities.
    EXPECT_EQ(text.find("3DFACE", second + 1), std::string::npos);
    // Second face 0 2 3: its middle corner is (1, 1, 0), its last (0, 1, 0).
    EXPECT_EQ(text.substr(second),
              "3DFACE\n 8\nlayer1\n"
              " 10\n0.000000\n 20\n0.000000\n 30\n0.000000\n"
              " 11\n1.000000\n 21\n1.000000\n 31\n0.000000\n"
              " 12\n0.000000\n 22\n1.000000\n 32\n0.000000\n" +
                  kDxfTail);
}

// --- MQO ------------------------------------------------------------------------

std::string writeMQO(const vz_IndexFaceSet& s) {
    // As in the other helpers, the file is temporary and its text is returned whole.
    TempFile file(".mqo");
    EXPECT_TRUE(vz_MQOOut(&s).write(file.path()));
    return file.read();
}

TEST(MQOOut, EmptyPaletteGivesNoMaterialsAndNoFaceMaterial) {
    vz_IndexFaceSet s;
    buildSquare(s);
    // Corners are listed in reverse, so face 0 1 2 becomes V(2 1 0). With an empty palette the
    // Material block is left out entirely, and M(-1) marks a face that has no material.
    EXPECT_EQ(writeMQO(s),
              "Metasequoia Document\n"
              "Format Text Ver 1.0\n\n"
              "Object \"obj1\" {\n"
              "\tvertex 4 {\n"
              "\t\t0.0000 0.0000 0.0000\n"
              "\t\t1.0000 0.0000 0.0000\n"
              "\t\t1.0000 1.0000 0.0000\n"
              "\t\t0.0000 1.0000 0.0000\n"
              "\t}\n"
              "\tface 2 {\n"
              "\t\t3 V(2 1 0) M(-1)\n"
              "\t\t3 V(3 2 0) M(-1)\n"
              "\t}\n"
              "}\n"
              "Eof\n");
}

TEST(MQOOut, PaletteBecomesMaterialsAndFacesCarryTheirIDs) {
    vz_IndexFaceSet s;
    buildQuad(s);
    // The colour is scaled by the largest diffuse channel, which is zero here, so this entry
    // covers the case where that division is impossible. The remaining numbers on the mate0 line
    // come from a default-constructed material and change with its defaults.
    s.pushPalette(vz_Material());  // black diffuse: white colour, dif 0
    vz_Material tinted = vrmlMaterial();
    // Alpha ends up as the fourth number of col, (1.000 0.500 0.000 0.500).
    tinted.setAlpha(0.5);
    s.pushPalette(tinted);
    // Palette IDs count from 0 in the order of pushPalette, so 1 selects the tinted material,
    // written as mate1 and M(1).
    ASSERT_TRUE(s.setFaceMaterialID(0, 1));
    EXPECT_EQ(writeMQO(s),
              "Metasequoia Document\n"
              "Format Text Ver 1.0\n\n"
              "Material 2 {\n"
              "\t\"mate0\" col(1.000 1.000 1.000 1.000) dif(0.000) amb(0.300) emi(0.000) "
              "spc(0.200) power(17.00)\n"
              "\t\"mate1\" col(1.000 0.500 0.000 0.500) dif(0.500) amb(0.600) emi(0.050) "
              "spc(0.900) power(64.00)\n"
              "}\n"
              "Object \"obj1\" {\n"
              "\tvertex 4 {\n"
              "\t\t0.0000 0.0000 0.0000\n"
              "\t\t2.5000 0.0000 0.0000\n"
              "\t\t2.5000 1.2500 -0.5000\n"
              "\t\t0.0000 1.2500 -0.5000\n"
              "\t}\n"
              "\tface 1 {\n"
              "\t\t4 V(3 2 1 0) M(1)\n"
              "\t}\n"
              "}\n"
              "Eof\n");
}

TEST(MQOOut, FaceWithoutAnIDKeepsMinusOneBesideAPalette) {
    vz_IndexFaceSet s;
    buildSquare(s);
    s.pushPalette(vz_Material());
    // Only the second face gets an ID, and it is 0 on purpose: an unset face must stay
    // distinguishable from one that uses the first material.
    ASSERT_TRUE(s.setFaceMaterialID(1, 0));
    const std::string text = writeMQO(s);
    EXPECT_NE(text.find("\t\t3 V(2 1 0) M(-1)\n\t\t3 V(3 2 0) M(0)\n"), std::string::npos);
}

// --- failures -------------------------------------------------------------------

struct WriterCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. A null
    // faceSet is a legal argument and must make the call return false.
    bool (*write)(const vz_IndexFaceSet* faceSet, const std::string& fileName);
};

const WriterCase kWriters[] = {
    {"VRML",
     [](const vz_IndexFaceSet* s, const std::string& f) {
         return vz_VRMLOut(s).write(f, nullptr, false);
     }},
    {"animated VRML",
     [](const vz_IndexFaceSet* s, const std::string& f) {
         // Two keys with two positions select the animated overload, which must fail in the same
         // ways as the plain one.
         return vz_VRMLOut(s).write(f, {0.0, 1.0}, {{0, 0, 0}, {1, 1, 1}}, nullptr, false);
     }},
    {"STL", [](const vz_IndexFaceSet* s, const std::string& f) { return vz_STLOut(s).write(f); }},
    {"DXF",
     [](const vz_IndexFaceSet* s, const std::string& f) { return vz_DXFOut(s).write(f, false); }},
    {"MQO", [](const vz_IndexFaceSet* s, const std::string& f) { return vz_MQOOut(s).write(f); }},
};

// The check for a missing face set has to come before the file is opened, because opening for
// writing would already truncate an existing file or create a new one.
TEST(ModelWriters, WithoutAFaceSetNothingIsCreatedOrTruncated) {
    ErrorCapture cap;
    for (const WriterCase& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempFile existing;
        writeFile(existing.path(), "keep me\n");
        EXPECT_FALSE(w.write(nullptr, existing.path()));
        EXPECT_EQ(existing.read(), "keep me\n");

        // A path beside the temporary file that does not exist yet, to show that the failed call
        // leaves no empty file behind.
        const std::string absent = existing.path() + ".absent";
        EXPECT_FALSE(w.write(nullptr, absent));
        EXPECT_FALSE(fileExists(absent));
    }
    // A missing face set is answered by the return value alone; no writer may report an error for
    // it.
    EXPECT_EQ(cap.take(), "");
}

TEST(ModelWriters, FileThatCannotBeOpenedFails) {
    vz_IndexFaceSet s;
    buildSquare(s);
    ErrorCapture cap;
    for (const WriterCase& w : kWriters) {
        SCOPED_TRACE(w.name);
        // Fails because the parent directory is missing. The reason in the report is the system's
        // text for that error.
        EXPECT_FALSE(w.write(&s, "/nonexistent/vz/model.out"));
        EXPECT_NE(cap.take().find(" -- ErrorCode 1\n/nonexistent/vz/model.out: Cannot Create File "
                                  "(No such file or directory).\n"),
                  std::string::npos);
        // This path exists but cannot be opened for writing, so the report carries a different
        // reason under the same error code.
        EXPECT_FALSE(w.write(&s, "/tmp"));  // a directory
        EXPECT_NE(cap.take().find(" -- ErrorCode 1\n/tmp: Cannot Create File (Is a directory).\n"),
                  std::string::npos);
    }
}

// A small file fails only when the buffer is flushed at close; a large one
// fails while it is being written. Both must come back as failures.
TEST(ModelWriters, FullDiskFails) {
    // On Linux /dev/full opens normally and fails each write with "no space left", which gives a
    // full disk without filling one.
    if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    vz_IndexFaceSet small;
    // One triangle, so that the text stays in the buffer until the file is closed.
    buildTriangle(small);
    vz_Sphere large(16, 1.0);  // over 1000 vertices: far more than one stdio buffer
    ErrorCapture cap;
    for (const WriterCase& w : kWriters) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(w.write(&small, "/dev/full"));
        EXPECT_FALSE(w.write(&large, "/dev/full"));
        // Each failure reported once, with the system's reason.
        const std::string reports = cap.take();
        // Code 2 stands for a failed write, code 1 in the test above for a file that could not be
        // created.
        const std::string once = " -- ErrorCode 2\n/dev/full: Write Failed (No space left on device).\n";
        const std::size_t first = reports.find(once);
        // Stops before the next search, because npos + 1 wraps to 0 and would start it again at
        // the beginning.
        ASSERT_NE(first, std::string::npos) << reports;
        const std::size_t second = reports.find(once, first + 1);
        ASSERT_NE(second, std::string::npos) << reports;
        // Two failed writes must give exactly two reports. A third would mean that one failure was
        // reported both while writing and again at close.
        EXPECT_EQ(reports.find(once, second + 1), std::string::npos) << reports;
    }
}

TEST(ModelWriters, RewritingReplacesTheWholeFile) {
    vz_IndexFaceSet s;
    buildTriangle(s);
    for (const WriterCase& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempFile file;
        ASSERT_TRUE(w.write(&s, file.path()));
        const std::string once = file.read();
        // Makes the old file longer than the new text. If the writer opened it without truncating,
        // the x characters would remain behind the new content and the comparison would fail.
        writeFile(file.path(), once + std::string(5000, 'x'));
        ASSERT_TRUE(w.write(&s, file.path()));
        EXPECT_EQ(file.read(), once);
    }
}

}  // namespace
