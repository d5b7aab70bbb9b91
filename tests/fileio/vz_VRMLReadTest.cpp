// SPDX-License-Identifier: MIT
// What the VRML reader makes of primitives, Switch, routes, empty faces and
// gzip-compressed files; the primitives' extents are checked against Coin's
// VRML 97 reader where it is installed.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

#ifdef VZ_HAVE_COIN
#include <Inventor/SbBox.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoSeparator.h>
#endif

namespace {

const std::string kHead = "#VRML V2.0 utf8\n";

// Reads from memory, so no file is needed; the name passed along is not opened.
bool readVRMLText(vz_IndexFaceSet& s, const std::string& text) {
    return vz_readVRMLFromMemory(s, text.data(), text.size(), "test.wrl");
}

struct Box3 {
    // Starts inverted, so the first point added sets both corners. A box to which nothing was
    // added stays inverted and fails the extent checks.
    vz_Vector low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    void add(const vz_Vector& p) {
        low = vz_Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = vz_Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
};

// Runs over all vertices, whether or not a face uses them, so a stray point left by the reader
// would show up in the extents.
Box3 boundsOf(const vz_IndexFaceSet& s) {
    Box3 b;
    for (int v = 0; v < s.getVertexCount(); ++v) b.add(s.getVertexPosition(v));
    return b;
}

struct PrimitiveCase {
    const char* name;
    const char* geometry;
    // Once a disc is fanned, the side quadrilaterals are split too: a cylinder has 24 x 2 = 48
    // side triangles and 2 x 22 = 44 on its discs. A 3 x 2 grid has 2 x 1 = 2 cells, and the bent
    // extrusion has 4 walls on each of 2 segments, 8 in all.
    int faces;  // after the face set's build (polygons fanned unless all are quadrilaterals)
    vz_Vector low, high;
    // False for open or flat shapes and for the bend, where the centre of the box is no reference
    // point for telling outside from inside.
    bool convex;  // every face normal points away from the centre of the box
};

// 24 points around, 12 bands on the sphere: a disc is a 24-gon of 22
// triangles, the sphere 2 x 24 pole triangles and 10 x 24 quadrilaterals.
const PrimitiveCase kPrimitives[] = {
    {"Box", "Box { size 2 4 6 }", 6, {-1, -2, -3}, {1, 2, 3}, true},
    {"default Box", "Box { }", 6, {-1, -1, -1}, {1, 1, 1}, true},
    {"Sphere", "Sphere { radius 3 }", 48 + 480, {-3, -3, -3}, {3, 3, 3}, true},
    {"Cylinder", "Cylinder { radius 2 height 5 }", 48 + 44, {-2, -2.5, -2}, {2, 2.5, 2}, true},
    {"Cylinder without top", "Cylinder { top FALSE }", 48 + 22, {-1, -1, -1}, {1, 1, 1}, false},
    {"Cone", "Cone { bottomRadius 2 height 4 }", 24 + 22, {-2, -2, -2}, {2, 2, 2}, true},
    {"ElevationGrid", "ElevationGrid { xDimension 3 zDimension 2 xSpacing 2 zSpacing 3 height [0 1 0 0 2 0] }",
     2, {0, 0, 0}, {4, 2, 3}, false},
    {"default Extrusion", "Extrusion { }", 6, {-1, 0, -1}, {1, 1, 1}, true},
    {"Extrusion along X, scaled",
     "Extrusion { spine [0 0 0, 4 0 0] scale [0.5 2] crossSection [1 1, 1 -1, -1 -1, -1 1, 1 1] }",
     6, {0, -0.5, -2}, {4, 0.5, 2}, true},
    {"Extrusion with a bend",
     "Extrusion { spine [0 0 0, 0 2 0, 2 2 0] beginCap FALSE endCap FALSE }", 8, {-1, 0, -1}, {2, 3, 1},
     false},
};

TEST(VRMLRead, PrimitivesBecomeFacesWithTheirVRML97Dimensions) {
    for (const PrimitiveCase& c : kPrimitives) {
        SCOPED_TRACE(c.name);
        const std::string text = kHead + "Shape { geometry " + c.geometry + " }\n";
        vz_IndexFaceSet s;
        ErrorCapture errors;
        ASSERT_TRUE(readVRMLText(s, text)) << errors.take();
        EXPECT_EQ("", errors.take());
        EXPECT_EQ(c.faces, s.getFaceCount());
        const Box3 b = boundsOf(s);
        for (int k = 0; k < 3; ++k) {
            // Indexing from x reaches y and z because the three are stored one after the other in
            // vz_Vector.
            EXPECT_NEAR((&c.low.x)[k], (&b.low.x)[k], 1e-6) << "axis " << k;
            EXPECT_NEAR((&c.high.x)[k], (&b.high.x)[k], 1e-6) << "axis " << k;
        }
        if (!c.convex) continue;
        // For a convex body the centre of its box serves as an inner point, so a normal points
        // outwards exactly when it has a positive dot product with the vector from there to the
        // middle of its face.
        const vz_Vector centre = (b.low + b.high) * 0.5;
        s.updateFaceNormals();
        for (int f = 0; f < s.getFaceCount(); ++f) {
            vz_Vector middle;
            const std::vector<int> corners = s.getFaceVertices(f);
            for (int v : corners) middle += s.getVertexPosition(v);
            middle /= static_cast<double>(corners.size());
            ASSERT_GT(dot(s.getFaceNormal(f, 0), middle - centre), 0.0) << "face " << f << " faces inwards";
        }
    }
}

TEST(VRMLRead, ElevationGridHeightsAndCcwFalse) {
    vz_IndexFaceSet s;
    ASSERT_TRUE(readVRMLText(s, kHead + "Shape { geometry ElevationGrid { xDimension 2 zDimension 2 "
                                        "height [0 1 2 3] ccw FALSE } }\n"));
    ASSERT_EQ(1, s.getFaceCount());
    // Heights run along x first and then along z: 0 and 1 belong to the row z = 0, 2 and 3 to the
    // row z = 1. The numbers are small integers, so exact comparison works.
    const std::vector<vz_Vector> expected{{0, 0, 0}, {1, 1, 0}, {1, 3, 1}, {0, 2, 1}};
    const std::vector<int> corners = s.getFaceVertices(0);
    // ccw FALSE reverses the corner order, so the face looks down.
    std::vector<vz_Vector> got;
    for (int v : corners) got.push_back(s.getVertexPosition(v));
    ASSERT_EQ(4u, got.size());
    // Tests membership only, since the starting corner is not fixed. With the size check, four
    // distinct points found means that exactly these corners are present; the orientation is left
    // to the normal below.
    for (const vz_Vector& p : expected) {
        EXPECT_NE(got.end(), std::find(got.begin(), got.end(), p)) << p.x << " " << p.y << " " << p.z;
    }
    s.updateFaceNormals();
    EXPECT_LT(s.getFaceNormal(0, 0).y, 0.0);
}

// A printf pattern with three integers. The index list has no closing -1, so the reader must also
// end a face at the end of the list.
const char* const kTriangleAt = "Shape { geometry IndexedFaceSet { coord Coordinate { point [%d 0 0, %d 0 0, %d 1 0] } coordIndex [0 1 2] } }";

std::string triangleAt(int x) {
    char buffer[200];
    // The arguments are the x of the three corners: for x = 5 they are (5, 0, 0), (6, 0, 0) and
    // (5, 1, 0). The first corner therefore identifies the triangle.
    std::snprintf(buffer, sizeof buffer, kTriangleAt, x, x + 1, x);
    return buffer;
}

TEST(VRMLRead, SwitchKeepsOnlyItsChosenChoice) {
    struct Case {
        const char* which;
        std::vector<std::pair<double, double>> corners;  // x and z of every face's first corner
    };
    // Choice 1 sits at x = 10 and inherits z = 5 from the Transform. The triangle at 30 and the
    // final USE lie outside it, at z = 0. A choice of -1, one beyond the list and a missing field
    // all show nothing from the Switch.
    const Case cases[] = {{"whichChoice 1", {{10, 5}, {30, 0}, {0, 0}}},
                          {"whichChoice 0", {{0, 5}, {30, 0}, {0, 0}}},
                          {"whichChoice -1", {{30, 0}, {0, 0}}},
                          {"whichChoice 7", {{30, 0}, {0, 0}}},
                          {"", {{30, 0}, {0, 0}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        // A choice not shown still DEFines a name the rest of the file USEs.
        const std::string text = kHead + "Transform { translation 0 0 5 children [ Switch { " + c.which +
                                 " choice [ DEF First " + triangleAt(0) + " Group { children [" +
                                 triangleAt(10) + "] } ] } ] }\n" + triangleAt(30) + "\nUSE First\n";
        vz_IndexFaceSet s;
        ErrorCapture errors;
        ASSERT_TRUE(readVRMLText(s, text)) << errors.take();
        ASSERT_EQ(static_cast<int>(c.corners.size()), s.getFaceCount());
        for (std::size_t f = 0; f < c.corners.size(); ++f) {
            const vz_Vector p = s.getVertexPosition(s.getFaceVertex(static_cast<int>(f), 0));
            EXPECT_DOUBLE_EQ(c.corners[f].first, p.x) << f;
            EXPECT_DOUBLE_EQ(c.corners[f].second, p.z) << f;
        }
        // Each triangle brings three vertices of its own, so any surplus would be points of a
        // choice that is not shown.
        EXPECT_EQ(3 * s.getFaceCount(), s.getVertexCount()) << "the other choices' points are gone";
    }
}

TEST(VRMLRead, RoutesAndPrototypesInsideNodesAreSkippedWithOneReport) {
    const std::string text = kHead +
                             "DEF T Transform {\n"
                             "  children [ DEF S TimeSensor { } " + triangleAt(0) + " ]\n"
                             "  ROUTE S.fraction_changed TO T.set_rotation\n"
                             "  PROTO Inner [ ] { Group { } }\n"
                             "  translation 1 0 0\n"
                             "}\n"
                             "ROUTE S.fraction_changed TO T.set_scale\n";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readVRMLText(s, text)) << errors.take();
    const std::string report = errors.take();
    // One route stands inside the Transform and one at the top level; both go into the same count.
    EXPECT_NE(std::string::npos, report.find("2 ROUTE statements")) << report;
    EXPECT_NE(std::string::npos, report.find("1 PROTO definitions")) << report;
    std::size_t reports = 0;
    // The method name appears once in each report, so counting it counts the reports.
    for (std::size_t at = report.find("importVRML"); at != std::string::npos; at = report.find("importVRML", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(1u, reports) << report;
    ASSERT_EQ(1, s.getFaceCount());
    // The translation follows the ROUTE and PROTO inside the node. The corner moves from x = 0 to
    // 1 only if the reader resumes at the right place after skipping them.
    EXPECT_DOUBLE_EQ(1.0, s.getVertexPosition(s.getFaceVertex(0, 0)).x) << "fields after a route still read";
}

TEST(VRMLRead, EmptyFacesAreSkippedWithAReport) {
    const std::string text = kHead +
                             "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] }\n"
                             "  coordIndex [ -1, 0 1 2 -1, -1, 0 2 3 -1 -1 ] } }\n";
    vz_IndexFaceSet s;
    ErrorCapture errors;
    ASSERT_TRUE(readVRMLText(s, text));
    const std::string report = errors.take();
    // A -1 with no index before it is an empty face: the leading one, the one between the two
    // triangles and the second of the final pair make three.
    EXPECT_NE(std::string::npos, report.find("3 empty faces")) << report;
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2, 3}), s.getFaceIndices());
}

// Compresses the text as one gzip member, or cuts it into several that are simply joined, which
// the gzip format allows.
std::string gzipped(const std::string& text, int members = 1) {
    std::string out;
    for (int m = 0; m < members; ++m) {
        // The last piece takes the remainder: 101 bytes in two members become 50 and 51.
        const std::string part = members == 1 ? text : text.substr(m * text.size() / members,
                                                                   text.size() / members + (m + 1 == members ? text.size() % members : 0));
        z_stream z{};
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its
        // own; the reader looks for that header.
        EXPECT_EQ(Z_OK, deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
        // deflateBound gives the largest possible output, so a single deflate call with Z_FINISH
        // can complete the stream.
        std::string buffer(deflateBound(&z, part.size()) + 64, '\0');
        // The cast is needed because next_in is not a pointer to const; deflate only reads from
        // it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
        z.avail_in = static_cast<uInt>(part.size());
        z.next_out = reinterpret_cast<Bytef*>(&buffer[0]);
        z.avail_out = static_cast<uInt>(buffer.size());
        EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
        // Cuts the buffer to the bytes actually produced; the unused zeros would otherwise end up
        // between the members.
        buffer.resize(z.total_out);
        deflateEnd(&z);
        out += buffer;
    }
    return out;
}

TEST(VRMLRead, GzipInputIsToldByItsMagicBytesNotItsName) {
    const std::string text = kHead + triangleAt(0) + "\n" + triangleAt(5) + "\n";
    // With two members the cut falls inside the first triangle's text, so a reader that stops
    // after one member cannot find both faces.
    for (int members : {1, 2}) {
        SCOPED_TRACE(members);
        TempFile file(".dat");  // no .gz, no .wrz
        writeFile(file.path(), gzipped(text, members));
        vz_IndexFaceSet s;
        ErrorCapture errors;
        ASSERT_TRUE(s.importVRML(file.path())) << errors.take();
        EXPECT_EQ(2, s.getFaceCount());
        EXPECT_EQ("", errors.take());
    }
}

#ifdef VZ_HAVE_COIN

// Coin's process-wide state is released once by the environment of the
// read-back tests in this program.
TEST(VRMLRead, CoinFindsTheSameExtentsForPrimitivesAndSwitch) {
    // Coin has to be initialised before any of its other classes are used.
    SoDB::init();
    std::vector<std::string> geometries;
    for (const PrimitiveCase& c : kPrimitives) {
        // Coin's box of an ElevationGrid reaches xDimension x xSpacing, one
        // spacing beyond its last point: its points are compared above.
        if (std::string(c.geometry).rfind("ElevationGrid", 0) == 0) continue;
        geometries.push_back(kHead + "Shape { geometry " + c.geometry + " }\n");
    }
    // Choice 1 is a default cone, radius 1 and height 2, scaled by 2, 3 and 4, so both readers
    // should give extents of -2 to 2, -3 to 3 and -4 to 4.
    geometries.push_back(kHead + "Switch { whichChoice 1 choice [ " + triangleAt(0) +
                         " Transform { scale 2 3 4 children Shape { geometry Cone { } } } ] }\n");
    for (const std::string& text : geometries) {
        SCOPED_TRACE(text);
        SoInput in;
        in.setBuffer(text.data(), text.size());
        SoSeparator* root = SoDB::readAll(&in);
        ASSERT_NE(nullptr, root);
        // Coin nodes start with a reference count of zero. Without this reference, applying the
        // action could release the scene while it is still needed.
        root->ref();
        SoGetBoundingBoxAction box(SbViewportRegion(64, 64));
        box.apply(root);
        // Copied before unref, which deletes the scene.
        const SbBox3f theirs = box.getBoundingBox();
        root->unref();
        vz_IndexFaceSet s;
        ASSERT_TRUE(readVRMLText(s, text));
        const Box3 ours = boundsOf(s);
        for (int k = 0; k < 3; ++k) {
            // Coin works in float, hence the wider tolerance than the 1e-6 used against the table.
            EXPECT_NEAR(theirs.getMin()[k], (&ours.low.x)[k], 1e-5) << "axis " << k;
            EXPECT_NEAR(theirs.getMax()[k], (&ours.high.x)[k], 1e-5) << "axis " << k;
        }
    }
}

#endif

}  // namespace
