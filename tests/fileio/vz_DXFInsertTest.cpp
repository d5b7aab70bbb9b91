// SPDX-License-Identifier: MIT
// Block references of the DXF reader: placement by base point, insertion
// point, scale, rotation, extrusion direction and MINSERT arrays, nesting,
// mirroring, and the references it refuses; checked against ezdxf's own
// expansion where python3-ezdxf is installed.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// DXF documents are assembled here as text and read from memory; the triangles that result are
// compared with corners worked out by hand, or the reader's messages are searched for a fault. The
// helpers nest: faces and references go into blocks, and blocks and model entities into a
// document, by plain pasting, so a piece that is not empty has to end with a newline. The last
// test goes another way: a Python script writes a DXF file and prints the faces it expands to, and
// the reader's vertices are matched against that list.
std::string face3D(const std::vector<vz_Vector>& corners) {
    std::ostringstream s;
    s.precision(17);
    s << "0\n3DFACE\n8\n0\n";
    for (std::size_t k = 0; k < 4; ++k) {
        // The index stops at the last corner, so a list of three repeats its third corner as the
        // fourth, which is how a 3DFACE holds a triangle. The list must not be empty, or size() -
        // 1 wraps round.
        const vz_Vector& p = corners[std::min(k, corners.size() - 1)];
        // Group codes step with the corner: corner 2 is written under 12, 22 and 32.
        s << 10 + k << "\n" << p.x << "\n" << 20 + k << "\n" << p.y << "\n" << 30 + k << "\n" << p.z << "\n";
    }
    return s.str();
}

// The base point is the point of the block that a reference puts at its insertion point. ENDBLK is
// pasted straight after the entities, so an unfinished last line there would swallow its group
// code.
std::string block(const std::string& name, const vz_Vector& base, const std::string& entities) {
    std::ostringstream s;
    s << "0\nBLOCK\n8\n0\n2\n" << name << "\n70\n0\n10\n" << base.x << "\n20\n" << base.y << "\n30\n" << base.z
      << "\n3\n" << name << "\n" << entities << "0\nENDBLK\n8\n0\n";
    return s.str();
}

// The pairs after the block name, e.g. "10\n1\n20\n2\n50\n90\n".
std::string insert(const std::string& name, const std::string& pairs) {
    // The pairs may be empty, which leaves placement to the reader's defaults.
    return "0\nINSERT\n8\n0\n2\n" + name + "\n" + pairs;
}

std::string document(const std::string& blocks, const std::string& entities) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

bool readDXFText(vz_IndexFaceSet& s, const std::string& text) {
    return vz_readDXFFromMemory(s, text.data(), text.size(), "i.dxf");
}

// Corners come in the face's own order, so comparing them by index checks the winding as well as
// the positions.
std::vector<vz_Vector> cornersOf(const vz_IndexFaceSet& s, int face) {
    std::vector<vz_Vector> out;
    for (int v : s.getFaceVertices(face)) out.push_back(s.getVertexPosition(v));
    return out;
}

void expectNear(const vz_Vector& expected, const vz_Vector& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
    EXPECT_NEAR(expected.z, actual.z, 1e-9);
}

// The base point is the triangle's first corner, so a reference that sets no field yields (0,0,0)
// (1,0,0) (0,1,0); the expected corners below start from that.
const std::string kTriangleBlock = block("T", {1, 0, 0}, face3D({{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}));

TEST(DXFInsert, OneReferencePlacesTheBlockByEachOfItsFields) {
    struct Case {
        const char* name;
        std::string pairs;
        std::vector<vz_Vector> corners;  // of the block's triangle (1,0,0) (2,0,0) (1,1,0), base (1,0,0)
    };
    // The combined case fixes the order of the steps. Corner (2,0,0) less the base is (1,0,0),
    // scaled by 2 in X (2,0,0), turned by 90 degrees (0,2,0), and moved by (1,1,0) it ends at
    // (1,3,0). In the extrusion case the insertion point is in object coordinates too: its Z of 3
    // comes out as world X.
    const Case cases[] = {
        {"insertion point", "10\n5\n20\n6\n30\n7\n", {{5, 6, 7}, {6, 6, 7}, {5, 7, 7}}},
        {"scale", "41\n2\n42\n3\n43\n4\n", {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}},
        {"rotation", "50\n90\n", {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}}},
        {"scale, then rotation, then insertion point", "10\n1\n20\n1\n41\n2\n50\n90\n",
         {{1, 1, 0}, {1, 3, 0}, {0, 1, 0}}},
        // Extrusion along +X: the object X axis is world Y, object Y is world Z.
        {"extrusion direction", "10\n0\n20\n0\n30\n3\n210\n1\n220\n0\n230\n0\n",
         {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vz_IndexFaceSet s;
        ErrorCapture errors;
        ASSERT_TRUE(readDXFText(s, document(kTriangleBlock, insert("T", c.pairs)))) << errors.take();
        // One face shows that the repeated fourth corner was recognised and not split off as a
        // second, flat triangle.
        ASSERT_EQ(1, s.getFaceCount());
        const std::vector<vz_Vector> got = cornersOf(s, 0);
        ASSERT_EQ(3u, got.size());
        for (int k = 0; k < 3; ++k) expectNear(c.corners[static_cast<std::size_t>(k)], got[static_cast<std::size_t>(k)]);
    }
}

TEST(DXFInsert, NestedReferencesMultiplyAndMirroringKeepsTheFacesOutward) {
    // B holds T turned a quarter; the model holds B moved by 10 and mirrored in X.
    const std::string blocks = kTriangleBlock + block("B", {0, 0, 0}, insert("T", "50\n90\n"));
    vz_IndexFaceSet s;
    ErrorCapture errors;
    // Mirroring takes (0,0,0) (0,1,0) (-1,0,0) to (0,0,0) (0,1,0) (1,0,0), and the move then adds
    // 10 to X. A negative scale turns the winding round, so the reader has to list the corners
    // backwards, starting with (11,0,0).
    ASSERT_TRUE(readDXFText(s, document(blocks, insert("B", "10\n10\n41\n-1\n")))) << errors.take();
    ASSERT_EQ(1, s.getFaceCount());
    const std::vector<vz_Vector> got = cornersOf(s, 0);
    // (0,0,0) (0,1,0) (-1,0,0) mirrored in X and moved: corners reversed.
    expectNear({11, 0, 0}, got[0]);
    expectNear({10, 1, 0}, got[1]);
    expectNear({10, 0, 0}, got[2]);
    s.updateFaceNormals();
    // With the corners left in their mirrored order this normal would be -1 in Z.
    EXPECT_NEAR(1.0, s.getFaceNormal(0, 0).z, 1e-9) << "the mirrored triangle still faces +Z";
}

TEST(DXFInsert, ArraysRepeatTheBlockAndUnknownBlocksAreReported) {
    vz_IndexFaceSet s;
    ErrorCapture errors;
    // Codes 70 and 71 count columns and rows, 44 and 45 give their spacing: 3 columns 10 apart and
    // 2 rows 20 apart.
    const std::string entities = insert("T", "70\n3\n71\n2\n44\n10\n45\n20\n") + insert("Missing", "");
    // An unknown block is reported but does not fail the read; the rest of the model still
    // arrives.
    ASSERT_TRUE(readDXFText(s, document(kTriangleBlock, entities)));
    EXPECT_NE(std::string::npos, errors.take().find("1 INSERT of a block not defined"));
    ASSERT_EQ(6, s.getFaceCount());
    // The last cell is column 2 of row 1, so its base point lands at (2 * 10, 1 * 20).
    expectNear({20, 20, 0}, cornersOf(s, 5)[0]);
}

TEST(DXFInsert, CyclesAndDeepNestingAreRefused) {
    std::string deep;
    // L0 refers to L1 and so on up to L40, which passes the limit of 32. Each block names one
    // defined after it, so references must be resolved once the blocks are known, or the wrong
    // fault would be reported.
    for (int i = 0; i < 40; ++i) {
        deep += block("L" + std::to_string(i), {0, 0, 0}, insert("L" + std::to_string(i + 1), ""));
    }
    deep += block("L40", {0, 0, 0}, face3D({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    // Eight levels of eight references each would bring in 8^8 triangles.
    std::string bomb = block("B0", {0, 0, 0}, face3D({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    // The text stays tiny, 64 references and one face, and the nesting is well below 32 levels, so
    // it is the count of entities that has to stop the expansion.
    for (int level = 1; level <= 8; ++level) {
        std::string inserts;
        for (int k = 0; k < 8; ++k) inserts += insert("B" + std::to_string(level - 1), "10\n" + std::to_string(k) + "\n");
        bomb += block("B" + std::to_string(level), {0, 0, 0}, inserts);
    }
    const struct {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        {"self", document(block("A", {0, 0, 0}, insert("A", "")), insert("A", "")), "block 'A' inserts itself"},
        {"through another", document(block("A", {0, 0, 0}, insert("B", "")) + block("B", {0, 0, 0}, insert("A", "")),
                                     insert("A", "")),
         "block 'A' inserts itself"},
        {"too deep", document(deep, insert("L0", "")), "block references nested deeper than 32 levels"},
        {"bad scale", document(kTriangleBlock, insert("T", "41\nx\n")), "a finite number expected for group code 41"},
        {"too many entities", document(bomb, insert("B8", "")), "block references bring in too many entities"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vz_IndexFaceSet s;
        ErrorCapture errors;
        EXPECT_FALSE(readDXFText(s, c.text));
        EXPECT_NE(std::string::npos, errors.take().find(c.fault));
        // A refused document must leave nothing behind, not even faces read before the fault was
        // met.
        EXPECT_EQ(0, s.getFaceCount());
    }
}

// The script nests TRI in PAIR under unequal scales, then places PAIR once turned and once
// mirrored along a slanted extrusion, so the transformations really have to be multiplied.
// explode() walks a reference cell by cell and recurses until 3DFACE entities remain, then each
// face is printed as twelve numbers on one line.
const char* const kEzdxfInserts = R"(import sys, ezdxf
doc = ezdxf.new('R2010')
tri = doc.blocks.new('TRI', base_point=(1, 0, 0))
tri.add_3dface([(1, 0, 0), (2, 0, 0), (1, 1, 0)])
pair = doc.blocks.new('PAIR', base_point=(0, 0, 0))
pair.add_blockref('TRI', (0, 0, 1), dxfattribs={'rotation': 90, 'xscale': 2, 'yscale': 1, 'zscale': 3})
pair.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
msp = doc.modelspace()
msp.add_blockref('PAIR', (10, 0, 0), dxfattribs={'rotation': 30, 'xscale': 1.5, 'yscale': 1.5, 'zscale': 1.5})
msp.add_blockref('PAIR', (0, 5, 0), dxfattribs={'extrusion': (0, 1, 1), 'xscale': -1})
msp.add_blockref('TRI', (0, 0, 0)).grid(size=(2, 3), spacing=(4, 5))
doc.saveas(sys.argv[1])
def explode(e, out):
    if e.dxftype() == 'INSERT':
        for cell in e.multi_insert():
            for v in cell.virtual_entities():
                explode(v, out)
    elif e.dxftype() == '3DFACE':
        out.append([tuple(e.dxf.get(n)) for n in ('vtx0', 'vtx1', 'vtx2', 'vtx3')])
faces = []
for e in msp:
    explode(e, faces)
for f in faces:
    print(' '.join('%.12g %.12g %.12g' % p for p in f))
)";

TEST(DXFInsert, NestedRotatedScaledAndExtrudedReferencesMatchEzdxf) {
    const char* python = "/usr/bin/python3";
    if (std::system((std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "ezdxf not installed (Debian package python3-ezdxf)";
    }
    TempFile script(".py"), dxf(".dxf");
    writeFile(script.path(), kEzdxfInserts);
    std::FILE* pipe = ::popen((std::string(python) + " '" + script.path() + "' '" + dxf.path() + "'").c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[4096];
    // The pipe is drained to its end before pclose, so the script cannot be cut off while it is
    // still printing; its exit status is then checked before the output is used.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ASSERT_EQ(0, ::pclose(pipe)) << output;
    std::vector<vz_Vector> theirs;
    int faces = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line); ++faces) {
        std::istringstream in(line);
        vz_Vector c[4];
        for (vz_Vector& p : c) in >> p.x >> p.y >> p.z;
        // ezdxf repeats the last corner of a three-cornered face, so equal third and fourth
        // corners mark a triangle.
        const bool triangle = (c[3] - c[2]).isNull();
        faces += triangle ? 0 : 1;  // a quadrilateral becomes two triangles beside the triangles
        for (int k = 0; k < (triangle ? 3 : 4); ++k) theirs.push_back(c[k]);
    }
    // Two references to PAIR (a triangle and a quadrilateral each) and a 2 x 3 array of TRI.
    ASSERT_EQ(2 * 3 + 6, faces) << output;
    vz_IndexFaceSet s;
    ErrorCapture errors;
    // This read goes through the face set's import by file name, unlike the tests above.
    ASSERT_TRUE(s.importDXF(dxf.path())) << errors.take();
    EXPECT_EQ(faces, s.getFaceCount());
    // The printed numbers have 12 significant digits, hence a wider tolerance than in expectNear.
    auto near = [](const vz_Vector& a, const vz_Vector& b) { return (a - b).length() < 1e-6; };
    // Corners are matched as sets, because neither the order of the faces nor the sharing of
    // vertices need agree. This pass finds corners the reader lost or misplaced.
    for (const vz_Vector& p : theirs) {
        bool found = false;
        for (int v = 0; v < s.getVertexCount() && !found; ++v) found = near(p, s.getVertexPosition(v));
        EXPECT_TRUE(found) << "ezdxf's corner " << p.x << " " << p.y << " " << p.z << " is missing";
    }
    // The opposite pass finds vertices that ezdxf does not have, which the first one would let
    // through.
    for (int v = 0; v < s.getVertexCount(); ++v) {
        bool found = false;
        for (const vz_Vector& p : theirs) found = found || near(p, s.getVertexPosition(v));
        EXPECT_TRUE(found) << "vertex " << v << " is no corner of ezdxf's";
    }
}

}  // namespace
