// SPDX-License-Identifier: MIT
// Bad input for the model file readers: every case returns false, reports
// the file and the fault (with the line for text formats) and leaves the
// previous mesh and palette exactly as they were.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// Runs a table of malformed model files through the import methods of vz_IndexFaceSet and checks
// both the refusal and its report. A case names a reader, the file content, a piece of the
// expected report and a line number; the main test writes the content to a temporary file, imports
// it into a filled face set and compares that set with an untouched twin. Small builders above the
// table produce the repetitive documents, so the expected line numbers depend on the exact line
// breaks in those builders and in the shared heads. Three further tests cover paths that cannot be
// opened, the two formats that are refused outright, and MQO object numbers outside the document.
enum class Reader { STL, VRML, DXF, SMF, MQO, HRC, RDS };

// Ties a reader to the method name its reports must carry and to the suffix its temporary files
// get. The method is kept without the class, because the test puts "vz_IndexFaceSet::" in front
// when it searches the report.
struct ReaderInfo {
    const char* method;
    const char* suffix;
};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a reader is added. A new reader needs an entry both here and in readInto.
ReaderInfo infoOf(Reader r) {
    switch (r) {
        case Reader::STL: return {"importSTL", ".stl"};
        case Reader::VRML: return {"importVRML", ".wrl"};
        case Reader::DXF: return {"importDXF", ".dxf"};
        case Reader::SMF: return {"importSMF", ".smf"};
        case Reader::MQO: return {"importMQO", ".mqo"};
        case Reader::HRC: return {"importHRC", ".hrc"};
        case Reader::RDS: return {"importRDS", ".rds"};
    }
    // Reached only by a value outside the enumerators. The empty strings keep the later string
    // building valid, since a null pointer could not be turned into a std::string.
    return {"", ""};
}

// Gives the import methods one signature, so that the tests can loop over readers. The object
// number goes to importMQO alone; the callers here leave it at 0, the first object, and the test
// of other object numbers calls importMQO directly.
bool readInto(vz_IndexFaceSet& s, Reader r, const std::string& path, int object = 0) {
    switch (r) {
        case Reader::STL: return s.importSTL(path);
        case Reader::VRML: return s.importVRML(path);
        case Reader::DXF: return s.importDXF(path);
        case Reader::SMF: return s.importSMF(path);
        case Reader::MQO: return s.importMQO(path, object);
        case Reader::HRC: return s.importHRC(path);
        case Reader::RDS: return s.importRDS(path);
    }
    return false;
}

// A face set with a mesh and a palette that a failed read must leave alone.
void buildPrevious(vz_IndexFaceSet& s) {
    // A tetrahedron with four points and four faces. The face lists count from 1, so 4 is the last
    // point, whereas the material IDs below count from 0.
    const std::vector<vz_Vector> points{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const std::vector<std::vector<int>> faces{{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
    const std::vector<int> materials{0, 1, 1, 0};
    // An ASSERT in a helper returns from the helper, not from the test that called it. If the
    // build fails, the palette stays unfilled and the test still goes on, already marked as
    // failed.
    ASSERT_TRUE(s.buildFromLists(&points, &faces, &materials, false));
    vz_Material red;
    red.setDiffuse(0.8, 0.1, 0.1);
    // Two entries are pushed so that both IDs used by the faces, 0 and 1, have a material. They
    // differ, so a palette that was swapped or overwritten would show in the comparison.
    s.pushPalette(red);
    s.pushPalette(vz_Material());
}

// Compares two face sets that were built alike, one of which has been through a failed read.
// Sizes, positions, index lists, material IDs, face kind, palette and material mode are checked
// separately, so a failure names the part that changed.
void expectUnchanged(const vz_IndexFaceSet& before, const vz_IndexFaceSet& after) {
    EXPECT_EQ(before.getPositions().size(), after.getPositions().size());
    for (int v = 0; v < before.getVertexCount(); ++v) {
        EXPECT_EQ(before.getVertexPosition(v), after.getVertexPosition(v));
    }
    EXPECT_EQ(before.getFaceIndices(), after.getFaceIndices());
    EXPECT_EQ(before.getEdgeIndices(), after.getEdgeIndices());
    EXPECT_EQ(before.getFaceMaterialIDs(), after.getFaceMaterialIDs());
    EXPECT_EQ(before.getFaceKind(), after.getFaceKind());
    // This has to be an ASSERT: the loop below runs to the size of the first palette and would
    // otherwise index past the end of a shorter second one.
    ASSERT_EQ(before.getPaletteSize(), after.getPaletteSize());
    for (int i = 0; i < before.getPaletteSize(); ++i) {
        // The pointers are dereferenced so that the materials are compared by value. The two sets
        // were filled by separate calls, so equal addresses are not what is asked for.
        EXPECT_TRUE(*before.getMaterial(i) == *after.getMaterial(i));
    }
    EXPECT_EQ(before.getMaterialMode(), after.getMaterialMode());
}

// Builds a binary STL whose declared count and real number of facets are independent, which is how
// the truncated cases are made. The size is 80 + 4 + 50 per facet: binarySTL(10, 1) has 134 bytes,
// while ten facets would need 584, the two numbers its report must quote. The value ends up as the
// x of the second corner, so passing a NaN spoils exactly one coordinate of each facet.
std::string binarySTL(std::uint32_t declared, int facets, float value = 1.0f) {
    // The 80-byte header is blank on purpose: it does not begin with "solid", the word that opens
    // an ASCII STL.
    std::string s(80, ' ');
    // Writes the count low byte first, as binary STL stores it, whatever the byte order of the
    // host. For 10 the bytes are 0a 00 00 00, for 0x7fffffff they are ff ff ff 7f.
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((declared >> (8 * k)) & 0xff));
    for (int f = 0; f < facets; ++f) {
        // The normal comes first, then the three corners (0, 0, 0), (value, 0, 0) and (0, 1, 0).
        // These floats are copied as they lie in memory, so unlike the count above they match the
        // format only on a little-endian host.
        float v[12] = {0, 0, 1, 0, 0, 0, value, 0, 0, 0, 1, 0};
        s.append(reinterpret_cast<const char*>(v), sizeof v);
        // The two attribute bytes that end a facet record bring it from 48 to 50 bytes. Without
        // them the size arithmetic of the cases would not hold.
        s.append(2, '\0');
    }
    return s;
}

// A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kMQOHead = "Metasequoia Document\nFormat Text Ver 1.0\n\n";
const std::string kDXFHead = "0\nSECTION\n2\nENTITIES\n";
const std::string kVRMLHead = "#VRML V2.0 utf8\n";
// The index list leaves out the closing -1, which VRML allows for the last face.
const std::string kTriangleVRML =
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] } "
    "coordIndex [0 1 2] } }\n";

// A DEF chain in which every level instances the one below ten times.
std::string instancingBomb() {
    // A0 is a single triangle, and each level multiplies the one below by ten: A1 stands for 10
    // triangles, A9 for 1,000,000,000. The text stays at a few hundred bytes plus the names, so
    // the size of the file gives no hint of the size of the mesh; the reader has to stop during
    // expansion.
    std::string s = kVRMLHead + "DEF A0 " + kTriangleVRML;
    for (int level = 1; level <= 9; ++level) {
        s += "DEF A" + std::to_string(level) + " Group { children [" +
             repeat(" USE A" + std::to_string(level - 1), 10) + " ] }\n";
    }
    return s;
}

// An MQO document with one object of three vertices and one face whose
// corners are given.
std::string mqoTriangle(const std::string& corners) {
    return kMQOHead + "Object \"o\" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(" + corners +
           ")\n}\n}\nEof\n";
}

// A DXF polyface mesh of three vertices and one face record with the given
// 1-based vertex numbers (negative: hidden edge).
std::string dxfPolyface(int a, int b, int c) {
    return kDXFHead + "0\nPOLYLINE\n70\n64\n" + repeat("0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n192\n", 3) +
           "0\nVERTEX\n70\n128\n71\n" + std::to_string(a) + "\n72\n" + std::to_string(b) + "\n73\n" +
           std::to_string(c) + "\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
}

// A DXF MESH of three vertices and one triangle of the given 0-based indices.
std::string dxfMesh(int a, int b, int c) {
    return kDXFHead + "0\nMESH\n92\n3\n10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n0\n10\n0\n20\n1\n30\n0\n" +
           "93\n4\n90\n3\n90\n" + std::to_string(a) + "\n90\n" + std::to_string(b) + "\n90\n" +
           std::to_string(c) + "\n0\nENDSEC\n0\nEOF\n";
}

// A VRML IndexedFaceSet of three points and the given coordIndex list.
std::string vrmlTriangle(const std::string& coordIndex) {
    return kVRMLHead + "Shape { geometry IndexedFaceSet {\ncoord Coordinate { point [0 0 0, 1 0 0, 0 1 0] }\n"
                       "coordIndex [" + coordIndex + "] } }\n";
}

// One row of the table. The fault is searched for as a substring, so it may be any distinctive
// part of the message.
struct Case {
    const char* name;
    Reader reader;
    // A std::string rather than a char pointer, because the binary STL, gzip and garbage rows
    // contain zero bytes. Such literals are constructed with an explicit length, since a plain
    // conversion would stop at the first zero.
    std::string content;
    const char* fault;  // part of the report
    int line;           // 0: the report names no line
};

const std::vector<Case>& cases() {
    // Built on the first call and then kept, so the rows can use the builders and heads above. A
    // line of 0 switches off the line check and suits faults that belong to the whole file. Rows
    // for index limits come in pairs, one step past either end: with three vertices, 0-based
    // formats are tried with 3 and -1, or -2 in VRML where -1 is a separator.
    static const std::vector<Case> all = {
        {"STL empty", Reader::STL, "", "empty file", 0},
        {"STL garbage", Reader::STL, "hello", "neither ASCII STL", 0},
        {"STL truncated ASCII", Reader::STL,
         "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n",
         "'vertex' or 'endloop' expected", 6},
        {"STL NaN coordinate", Reader::STL,
         "solid t\nfacet normal 0 0 1\nouter loop\nvertex nan 0 0\n", "three finite coordinates", 4},
        {"STL coordinate beyond float range", Reader::STL,
         "solid t\nfacet normal 0 0 1\nouter loop\nvertex 1e300 0 0\n", "three finite coordinates", 4},
        {"STL infinite coordinate", Reader::STL,
         "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 1e999 0\n", "three finite coordinates", 4},
        {"STL normal not a number", Reader::STL,
         "solid t\nfacet normal 0 x 0\nouter loop\nvertex 0 0 0\n", "a normal component expected", 2},
        {"STL two-corner facet", Reader::STL,
         "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\nendsolid\n",
         "fewer than three vertices", 6},
        {"STL binary count beyond the file", Reader::STL, binarySTL(10, 1),
         "declares 10 facets, which need 584 bytes, but the file has 134", 0},
        {"STL binary count near 2^31", Reader::STL, binarySTL(0x7fffffffu, 0),
         "declares 2147483647 facets", 0},
        {"STL binary count 2^32 - 1", Reader::STL, binarySTL(0xffffffffu, 2), "declares 4294967295 facets", 0},
        {"STL binary NaN", Reader::STL, binarySTL(1, 1, std::nanf("")), "facet 1 has a NaN", 0},
        {"STL binary without facets", Reader::STL, binarySTL(0, 0), "no facets", 0},

        {"SMF empty", Reader::SMF, "", "no faces", 0},
        {"SMF corner out of range", Reader::SMF, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",
         "vertex number 4 out of range", 4},
        {"SMF corner zero", Reader::SMF, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",
         "vertex number 0 out of range", 4},
        // Boundaries of the vertex numbers: one past the last, and a relative
        // number one before the first.
        {"SMF corner count + 1", Reader::SMF, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 4\n",
         "vertex number 4 out of range (3 vertices)", 5},
        {"SMF relative corner before the first", Reader::SMF, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n",
         "vertex number -4 out of range", 4},
        {"SMF two corners", Reader::SMF, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n",
         "fewer than three corners", 4},
        {"SMF NaN", Reader::SMF, "v nan 0 0\n", "three finite coordinates", 1},
        {"SMF beyond float range", Reader::SMF, "v 0 -1e300 0\n", "three finite coordinates", 1},
        {"SMF garbage", Reader::SMF, std::string("\x01\xff\x7f\x00 zz\n\x80", 9), "no faces", 0},

        {"MQO empty", Reader::MQO, "", "not a Metasequoia document", 1},
        {"MQO compressed", Reader::MQO, "Metasequoia Document\nFormat Compress Ver 1.0\n",
         "only text documents", 2},
        {"MQO truncated vertex chunk", Reader::MQO,
         kMQOHead + "Object \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n",
         "vertex chunk not closed", 8},
        {"MQO huge declared count", Reader::MQO,
         kMQOHead + "Object \"o\" {\nvertex 2000000000 {\n0 0 0\n1 0 0\n0 1 0\n}\n",
         "declares 2000000000 vertices but holds 3", 0},
        {"MQO corner out of range", Reader::MQO,
         kMQOHead + "Object \"o\" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(0 1 5)\n}\n}\nEof\n",
         "vertex index 5 out of range", 11},
        // Boundaries of the 0-based indices: the vertex count and -1.
        {"MQO corner index == count", Reader::MQO, mqoTriangle("0 1 3"), "vertex index 3 out of range", 11},
        {"MQO corner index -1", Reader::MQO, mqoTriangle("-1 1 2"), "vertex index -1 out of range", 11},
        {"MQO one-corner face", Reader::MQO,
         kMQOHead + "Object \"o\" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n1 V(0)\n}\n}\nEof\n",
         "fewer than three corners", 11},
        {"MQO NaN", Reader::MQO, kMQOHead + "Object \"o\" {\nvertex 1 {\nnan 0 0\n}\n",
         "three finite coordinates", 6},
        {"MQO beyond float range", Reader::MQO, kMQOHead + "Object \"o\" {\nvertex 1 {\n0 1e300 0\n}\n",
         "three finite coordinates", 6},
        {"MQO no such object", Reader::MQO, kMQOHead + "Eof\n", "no object number 0", 0},

        {"DXF empty", Reader::DXF, "", "empty file", 0},
        {"DXF garbage", Reader::DXF, "abc\nSECTION\n", "a numeric group code expected", 1},
        {"DXF truncated in an entity", Reader::DXF, kDXFHead + "0\n3DFACE\n10\n0\n",
         "ENTITIES section not closed", 0},
        {"DXF truncated in a pair", Reader::DXF, kDXFHead + "0\n3DFACE\n10\n", "has no value line", 7},
        {"DXF without EOF", Reader::DXF,
         kDXFHead + "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n0\nENDSEC\n",
         "without 'EOF'", 0},
        {"DXF NaN", Reader::DXF, kDXFHead + "0\n3DFACE\n10\nnan\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n",
         "a finite number expected", 8},
        {"DXF beyond float range", Reader::DXF,
         kDXFHead + "0\n3DFACE\n10\n0\n20\n1e300\n30\n0\n0\nENDSEC\n0\nEOF\n", "a finite number expected", 10},
        {"DXF two-corner 3DFACE", Reader::DXF,
         kDXFHead + "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n",
         "3DFACE with fewer than three corners", 5},
        {"DXF polyface corner out of range", Reader::DXF,
         kDXFHead + "0\nPOLYLINE\n70\n64\n" + repeat("0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n192\n", 3) +
             "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n9\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n",
         "polyface vertex number 9 out of range", 0},
        // Boundaries: polyface numbers are 1-based (negative for a hidden
        // edge), MESH indices 0-based.
        {"DXF polyface corner count + 1", Reader::DXF, dxfPolyface(1, 2, 4),
         "polyface vertex number 4 out of range", 47},
        {"DXF polyface hidden corner count + 1", Reader::DXF, dxfPolyface(1, -4, 2),
         "polyface vertex number -4 out of range", 47},
        {"DXF MESH corner index == count", Reader::DXF, dxfMesh(0, 1, 3), "MESH vertex index 3 out of range", 5},
        {"DXF MESH corner index -1", Reader::DXF, dxfMesh(0, -1, 2), "MESH vertex index -1 out of range", 5},
        {"DXF MESH huge declared count", Reader::DXF,
         kDXFHead + "0\nMESH\n92\n2000000000\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n",
         "MESH declares 2000000000 vertices", 5},

        {"VRML empty", Reader::VRML, "", "empty file", 0},
        {"VRML no header", Reader::VRML, "Shape {}\n", "not a VRML 2.0 file", 1},
        {"VRML 1.0", Reader::VRML, "#VRML V1.0 ascii\nSeparator {}\n", "VRML 1.0 is not supported", 1},
        {"VRML very deep nesting", Reader::VRML, kVRMLHead + repeat("Group { children [\n", 100000),
         "nested deeper than 128 levels", 0},
        {"VRML corner out of range", Reader::VRML,
         kVRMLHead + "Shape { geometry IndexedFaceSet {\ncoord Coordinate { point [0 0 0, 1 0 0, 0 1 0] }\n"
                     "coordIndex [0 1 3] } }\n",
         "coordIndex 3 out of range", 2},
        // Boundaries of the 0-based indices: the point count, and -2 (-1 ends a face).
        {"VRML corner index == count", Reader::VRML, vrmlTriangle("0 1 3"), "coordIndex 3 out of range (3 points)", 2},
        {"VRML corner index -2", Reader::VRML, vrmlTriangle("0 -2 1"), "coordIndex -2 out of range", 2},
        {"VRML two-corner face", Reader::VRML,
         kVRMLHead + "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] }\n"
                     "coordIndex [0 1 2 -1 0 1] } }\n",
         "face 2 of an IndexedFaceSet has fewer than three corners", 0},
        {"VRML NaN", Reader::VRML,
         kVRMLHead + "Shape { geometry IndexedFaceSet {\ncoord Coordinate { point [0 0 0, 1 nan 0, 0 1 0] }\n"
                     "coordIndex [0 1 2] } }\n",
         "a finite number expected", 3},
        {"VRML beyond float range", Reader::VRML,
         kVRMLHead + "Shape { geometry IndexedFaceSet {\ncoord Coordinate { point [0 0 0, 1 0 1e300, 0 1 0] }\n"
                     "coordIndex [0 1 2] } }\n",
         "a finite number expected", 3},
        {"VRML DEF without a name in a skipped field", Reader::VRML, kVRMLHead + "Transform { x DEF",
         "a name expected after DEF", 2},
        {"VRML DEF without a node type in a skipped field", Reader::VRML, kVRMLHead + "Transform { x DEF A",
         "a node type expected after DEF", 2},
        {"VRML truncated", Reader::VRML,
         kVRMLHead + "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0",
         "a finite number expected, found the end of the file", 0},
        {"VRML unclosed node", Reader::VRML, kVRMLHead + "Group {\n", "not closed before the end of the file", 0},
        {"VRML USE undefined", Reader::VRML, kVRMLHead + "Group { children [\nUSE Nothing ] }\n",
         "USE of a name never DEFined: 'Nothing'", 3},
        {"VRML USE undefined material", Reader::VRML,
         kVRMLHead + "Shape { appearance Appearance {\nmaterial USE Nothing } }\n",
         "USE of a name never DEFined", 3},
        {"VRML other node as coordinates", Reader::VRML,
         kVRMLHead + "Shape { geometry IndexedFaceSet {\ncoord Color { color [0 0 0] } } }\n",
         "a Coordinate node expected", 3},
        {"VRML USE of coordinates as colours", Reader::VRML,
         kVRMLHead + "Shape { geometry IndexedFaceSet { coord DEF P Coordinate { point [0 0 0, 1 0 0, 0 1 0] }\n"
                     "color USE P coordIndex [0 1 2] } }\n",
         "a Color node expected", 2},
        {"VRML material not a Material", Reader::VRML,
         kVRMLHead + "Shape { appearance Appearance { material DEF M\nAppearance { } } }\n",
         "a Material node expected", 3},
        {"VRML instancing bomb", Reader::VRML, instancingBomb(), "too much instancing", 0},
        {"VRML ROUTE without TO", Reader::VRML, kVRMLHead + "Group { children [] }\nROUTE A.b C.d\n",
         "a ROUTE needs 'node.event TO node.event'", 3},
        {"VRML gzip cut short", Reader::VRML, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x53\x56", 12),
         "gzip-compressed file: the gzip data is cut short", 0},
        {"VRML gzip damaged", Reader::VRML, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff\xff", 14),
         "gzip-compressed file: damaged gzip data", 0},
        {"VRML ElevationGrid field of the wrong kind", Reader::VRML,
         kVRMLHead + "Shape { geometry ElevationGrid {\nxDimension 2.5 } }\n", "an integer expected", 3},
        {"VRML ElevationGrid dimension of no integers", Reader::VRML,
         kVRMLHead + "Shape { geometry ElevationGrid {\nxDimension [ ] } }\n", "one integer expected", 3},
        {"VRML Switch choice not closed", Reader::VRML, kVRMLHead + "Switch { choice [ Group { } ",
         "choices not closed before the end of the file", 0},
        {"VRML string not closed", Reader::VRML, kVRMLHead + "WorldInfo { title \"abc\n", "string not closed before the end of the file", 0},

        {"HRC", Reader::HRC, "anything\n", "HRC files cannot be read", 0},
        {"RDS", Reader::RDS, "anything\n", "RDS files cannot be read", 0},
    };
    return all;
}

TEST(ModelReadersBadInput, EachCaseFailsWithAReportAndLeavesTheFaceSetAsItWas) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Only s is given to the reader; before is the reference for the comparison. Building both
        // in each round keeps a case from inheriting damage done by an earlier one.
        vz_IndexFaceSet before, s;
        buildPrevious(before);
        buildPrevious(s);
        TempFile file(infoOf(c.reader).suffix);
        writeFile(file.path(), c.content);
        // Created after the meshes and the file, so that the capture spans the import and not the
        // preparation.
        ErrorCapture errors;
        EXPECT_FALSE(readInto(s, c.reader, file.path()));
        // Taken once into a variable, because several checks search the same text and print it
        // when they fail.
        const std::string report = errors.take();
        EXPECT_NE(std::string::npos,
                  report.find(std::string("vz_IndexFaceSet::") + infoOf(c.reader).method)) << report;
        EXPECT_NE(std::string::npos, report.find(file.path())) << report;
        EXPECT_NE(std::string::npos, report.find(c.fault)) << report;
        if (c.line > 0) {
            EXPECT_NE(std::string::npos, report.find(", line " + std::to_string(c.line) + ":")) << report;
        }
        expectUnchanged(before, s);
    }
}

TEST(ModelReadersBadInput, MissingFilesAndDirectoriesAreReportedByEveryReader) {
    // HRC and RDS are left out because they refuse the format itself; the next test covers them.
    const Reader readers[] = {Reader::STL, Reader::VRML, Reader::DXF, Reader::SMF, Reader::MQO};
    TempFile base;
    // The temporary file lends its unique path, and the added suffix turns it into a name for a
    // directory beside it.
    const std::string dirPath = base.path() + ".d";
    // Without the directory the second half of each round would meet a missing path and a
    // different message, so the test ends here if it cannot be made.
    ASSERT_EQ(0, ::mkdir(dirPath.c_str(), 0700));
    for (Reader r : readers) {
        SCOPED_TRACE(infoOf(r).method);
        vz_IndexFaceSet before, s;
        buildPrevious(before);
        buildPrevious(s);
        ErrorCapture errors;
        const std::string missing = "/nonexistent-dir/model" + std::string(infoOf(r).suffix);
        EXPECT_FALSE(readInto(s, r, missing));
        std::string report = errors.take();
        EXPECT_NE(std::string::npos, report.find(missing + ": cannot open the file")) << report;
        EXPECT_NE(std::string::npos, report.find("ErrorCode 1")) << report;
        // Uses the same face set as the failed read before it, so the single comparison at the end
        // of the round covers both failures.
        EXPECT_FALSE(readInto(s, r, dirPath));
        report = errors.take();
        EXPECT_NE(std::string::npos, report.find(dirPath + ": not a regular file")) << report;
        // The helper's ASSERT leaves only the helper, so the directory is still removed after the
        // loop. An ASSERT placed directly in the loop would skip that removal.
        expectUnchanged(before, s);
    }
    ::rmdir(dirPath.c_str());
}

TEST(ModelReadersBadInput, HRCAndRDSReportAnUnsupportedFormat) {
    for (Reader r : {Reader::HRC, Reader::RDS}) {
        vz_IndexFaceSet s;
        ErrorCapture errors;
        // No file of this name is created here. The expected code is 3, not the 1 of a file that
        // cannot be opened, so the format is refused whether or not the file exists.
        EXPECT_FALSE(readInto(s, r, "model.x"));
        EXPECT_NE(std::string::npos, errors.take().find("ErrorCode 3"));
    }
}

TEST(ModelReadersBadInput, MQOObjectNumberBeyondTheDocumentIsReported) {
    vz_IndexFaceSet s;
    TempFile file(".mqo");
    writeFile(file.path(), kMQOHead + "Object \"o\" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(0 1 2)\n}\n}\nEof\n");
    ErrorCapture errors;
    // The document is valid and its one object has number 0. Reading it first gives the face set a
    // mesh that the two refusals below could damage.
    EXPECT_TRUE(s.importMQO(file.path(), 0));
    // Number 1 is the first one past the end, as objects are counted from 0 while the report gives
    // the count, 1.
    EXPECT_FALSE(s.importMQO(file.path(), 1));
    EXPECT_NE(std::string::npos, errors.take().find("no object number 1 (the document has 1)"));
    EXPECT_FALSE(s.importMQO(file.path(), -1));
    EXPECT_NE(std::string::npos, errors.take().find("object number -1 is negative"));
    // The single face from the successful read must survive both failed ones.
    EXPECT_EQ(1, s.getFaceCount());
}

}  // namespace
