// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Sphere.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shape/MeshTestSupport.h"
#include "support/AddressSpaceLimit.h"
#include "support/ErrorCapture.h"

namespace {

// Checks the mesh generators of the face set: box, sphere, disc, prism and cone. A test builds a
// shape, compares counts, corner positions, indices and normals with values worked out by hand,
// then reshapes or rebuilds it and compares again. Reshaping moves the existing vertices, while
// rebuilding makes a new mesh from the size it reads back out of the old one. Refused calls must
// return false and leave the old mesh whole; some of them also report an error, which ErrorCapture
// collects.
constexpr double kPi = 3.14159265358979323846;

using Edges = std::vector<std::pair<int, int>>;

// Corner factors of the box, 0-based vertex order.
const vz_Vector kBoxFactors[8] = {
    {0.5, 0.5, 0.5},  {-0.5, 0.5, 0.5},  {0.5, -0.5, 0.5},  {-0.5, -0.5, 0.5},
    {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}, {0.5, -0.5, -0.5}, {-0.5, -0.5, -0.5},
};

// The sizes are full edge lengths and the factors are halves, so a 1 by 2 by 3 box has vertex 1 at
// (-0.5, 1, 1.5).
void expectBox(const vz_IndexFaceSet& s, double sx, double sy, double sz, const std::string& what) {
    for (int v = 0; v < 8; ++v) {
        const vz_Vector& f = kBoxFactors[v];
        EXPECT_TRUE(Near(s.getVertexPosition(v), {f.x * sx, f.y * sy, f.z * sz}))
            << what << " vertex " << v;
    }
}

// Every face normal points away from a point inside the (convex) shape.
void expectOutwardFaces(const vz_IndexFaceSet& s, const vz_Vector& inside, const std::string& what) {
    // Normals may not have been computed yet, so the count is asserted before they are indexed. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(s.getFaceNormals().size(), static_cast<std::size_t>(s.getFaceCount())) << what;
    for (int f = 0; f < s.getFaceCount(); ++f) {
        const vz_Vector n = s.getFaceNormal(f);
        EXPECT_NEAR(n.length(), 1.0, kFloatTolerance) << what << " face " << f;
        // In a convex shape the way from an inner point to a face's centroid leads outwards, so a
        // positive dot product means the normal does too. A normal flipped by reversed corner
        // order gives a negative one.
        EXPECT_GT(dot(n, centroidOf(s, f) - inside), 0.0) << what << " face " << f;
    }
}

}  // namespace

TEST(Block, UnitBlockFollowsTheCornerAndFaceTables) {
    vz_Block b(1, 1, 1);
    EXPECT_EQ(b.getType(), VZ_BLOCK);
    EXPECT_EQ(b.getVertexCount(), 8);
    EXPECT_EQ(b.getFaceCount(), 6);
    EXPECT_EQ(b.getFaceKind(), VZ_FACE_QUADS);
    expectBox(b, 1, 1, 1, "unit");
    // Four indices make one quad, in the order +z, -z, +x, -x, +y, -y. Seen from outside, corners
    // run counterclockwise: 0, 1, 3, 2 gives the +z face.
    EXPECT_EQ(b.getFaceIndices(), (std::vector<int>{0, 1, 3, 2, 4, 6, 7, 5, 2, 6, 4, 0,
                                                     1, 5, 7, 3, 0, 4, 5, 1, 2, 3, 7, 6}));
    // Six quads have 24 sides, and each edge is shared by two of them, which leaves 12 entries.
    // The comparison depends on order: {4, 6} precedes {4, 5}.
    EXPECT_EQ(edgesOf(b), (Edges{{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                 {2, 6}, {3, 7}, {4, 6}, {4, 5}, {5, 7}, {6, 7}}));

    // Normals wait for the first update.
    EXPECT_TRUE(b.getFaceNormals().empty());
    // One call fills in both the face normals and the vertex normals.
    b.updateVertexNormals();
    const vz_Vector outward[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0},
                                  {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_TRUE(Near(b.getFaceNormal(f), outward[f])) << f;
    }
    // Corner 0 touches the +x, +y and +z faces. Their normals add up to (1, 1, 1), which has
    // length sqrt(3), so each component becomes about 0.577.
    const double c = 1.0 / std::sqrt(3.0);
    EXPECT_TRUE(Near(b.getVertexNormal(0), {c, c, c}));
    EXPECT_TRUE(Near(b.getVertexNormal(7), {-c, -c, -c}));
}

TEST(Block, BuildBoxRebuildsTheMeshAndKeepsTheType) {
    vz_Block b(1, 1, 1);
    // Computing the normals first gives the rebuild something to discard; afterwards the face
    // normals must be empty again.
    b.updateVertexNormals();
    ASSERT_TRUE(b.buildBox(10, 10, 10));
    EXPECT_EQ(b.getType(), VZ_BLOCK);
    expectBox(b, 10, 10, 10, "rebuilt");
    EXPECT_EQ(b.getVertexPosition(0), vz_Vector(5, 5, 5));
    EXPECT_TRUE(b.getFaceNormals().empty());
    // Still 12: the edges of the old box are replaced, not added to.
    EXPECT_EQ(edgesOf(b).size(), 12u);
}

TEST(Block, ReshapingMovesTheEightCornersAndKeepsTheMesh) {
    // The reshape is a callable on the base class, and sx, sy, sz are the edge lengths expected
    // afterwards, starting from a 1 by 2 by 3 block.
    struct Case {
        const char* name;
        std::function<bool(vz_IndexFaceSet&)> reshape;
        double sx, sy, sz;
    };
    // Resizing sets a length and scaling multiplies it: for y, resizing to 4 gives 4, and scaling
    // by 3 gives 2 * 3 = 6. An axis value outside the three known ones still returns true and
    // keeps the size.
    const Case cases[] = {
        {"resize all", [](vz_IndexFaceSet& s) { return s.resizeBox(4, 5, 6); }, 4, 5, 6},
        {"resize x", [](vz_IndexFaceSet& s) { return s.resizeBox(4, VZ_AXIS_X); }, 4, 2, 3},
        {"resize y", [](vz_IndexFaceSet& s) { return s.resizeBox(4, VZ_AXIS_Y); }, 1, 4, 3},
        {"resize z", [](vz_IndexFaceSet& s) { return s.resizeBox(4, VZ_AXIS_Z); }, 1, 2, 4},
        {"resize no axis", [](vz_IndexFaceSet& s) { return s.resizeBox(4, static_cast<vz_Axis>(7)); },
         1, 2, 3},
        {"scale each", [](vz_IndexFaceSet& s) { return s.scaleBox(2, 3, 4); }, 2, 6, 12},
        {"scale y", [](vz_IndexFaceSet& s) { return s.scaleBox(3, VZ_AXIS_Y); }, 1, 6, 3},
        {"scale no axis", [](vz_IndexFaceSet& s) { return s.scaleBox(3, static_cast<vz_Axis>(-1)); },
         1, 2, 3},
        {"scale all", [](vz_IndexFaceSet& s) { return s.scaleBox(2); }, 2, 4, 6},
        {"resize y then scale", [](vz_IndexFaceSet& s) {
             // The second step works on the current size: 1, 2, 3 becomes 1, 4, 3 and then 2, 8,
             // 6.
             return s.resizeBox(4, VZ_AXIS_Y) && s.scaleBox(2); }, 2, 8, 6},
    };
    for (const Case& c : cases) {
        vz_Block b(1, 2, 3);
        // The normals are computed before the reshape, so there is something for it to make stale.
        b.updateVertexNormals();
        const std::vector<int> faces = b.getFaceIndices();
        const std::vector<int> edges = b.getEdgeIndices();
        EXPECT_TRUE(c.reshape(b)) << c.name;
        expectBox(b, c.sx, c.sy, c.sz, c.name);
        EXPECT_EQ(b.getFaceIndices(), faces) << c.name;
        EXPECT_EQ(b.getEdgeIndices(), edges) << c.name;
        EXPECT_TRUE(b.isNormalsStale()) << c.name;
        // The list holds each corner once, even in the row that reshapes twice, and is full even
        // in the rows where an unknown axis changes no length.
        EXPECT_EQ(b.getMovedVertices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << c.name;
    }
}

TEST(Block, ReshapingLeavesAFaceSetThatIsNotABoxAlone) {
    vz_Block b(1, 1, 1);
    // The object is still a vz_Block but now holds a sphere mesh with 6 vertices. The box calls
    // must go by the mesh, not by the class.
    ASSERT_TRUE(b.buildSphere(1, 1.0));
    vz_IndexFaceSet empty;
    for (vz_IndexFaceSet* s : {static_cast<vz_IndexFaceSet*>(&b), &empty}) {
        const std::vector<vz_Vector> before = positionsOf(*s);
        EXPECT_FALSE(s->resizeBox(2, 2, 2));
        EXPECT_FALSE(s->resizeBox(2, VZ_AXIS_X));
        EXPECT_FALSE(s->scaleBox(2, 2, 2));
        EXPECT_FALSE(s->scaleBox(2, VZ_AXIS_X));
        EXPECT_FALSE(s->scaleBox(2));
        // Exact comparison is intended: a refused call may not touch a single coordinate.
        EXPECT_TRUE(positionsOf(*s) == before);
        EXPECT_TRUE(s->getMovedVertices().empty());
    }
}

TEST(Sphere, CountsPolesAndNormalsForEachDivision) {
    struct Case {
        int division;
        double radius;
        int vertices, faces;
    };
    // A division d gives 2d - 1 rings of 4d points plus two poles: 4d(2d - 1) + 2 vertices and
    // 8d(2d - 1) triangles. For d = 3 that is 12 * 5 + 2 = 62 and 24 * 5 = 120.
    const Case cases[] = {{1, 2.0, 6, 8}, {2, 1.0, 26, 48}, {3, 2.5, 62, 120}, {4, 5.0, 114, 224}};
    for (const Case& c : cases) {
        const vz_Sphere s(c.division, c.radius);
        const std::string what = "division " + std::to_string(c.division);
        EXPECT_EQ(s.getType(), VZ_SPHERE);
        EXPECT_EQ(s.getVertexCount(), c.vertices) << what;
        EXPECT_EQ(s.getFaceCount(), c.faces) << what;
        EXPECT_EQ(s.getFaceKind(), VZ_FACE_TRIANGLES) << what;
        // The poles are the first and the last vertex. They can be compared exactly because these
        // radii are representable as floats.
        EXPECT_EQ(s.getVertexPosition(0), vz_Vector(0, c.radius, 0)) << what;
        EXPECT_EQ(s.getVertexPosition(c.vertices - 1), vz_Vector(0, -c.radius, 0)) << what;
        // Built through the list build: every normal is there at once.
        EXPECT_FALSE(s.isNormalsStale()) << what;
        expectOutwardFaces(s, {0, 0, 0}, what);
        for (int v = 0; v < c.vertices; ++v) {
            const vz_Vector p = s.getVertexPosition(v);
            // Float rounding grows with the coordinate, so the tolerance grows with the radius:
            // 5e-5 for radius 5.
            EXPECT_NEAR(p.length(), c.radius, kFloatTolerance * c.radius) << what << " vertex " << v;
            // The bands' diagonals tilt vertex normals a little off the radius.
            const vz_Vector n = s.getVertexNormal(v);
            EXPECT_NEAR(n.length(), 1.0, kFloatTolerance) << what << " vertex " << v;
            // Both vectors have length 1, so the dot product is the cosine of the angle between
            // them; 0.98 allows about 11 degrees.
            EXPECT_GT(dot(n, p / c.radius), 0.98) << what << " vertex " << v;
        }
    }
}

TEST(Sphere, DivisionOnePutsFourPointsOnTheEquator) {
    const vz_Sphere s(1, 2.0);
    const vz_Vector equator[4] = {{2, 0, 0}, {0, 0, 2}, {-2, 0, 0}, {0, 0, -2}};
    // Vertex 0 is the north pole, so the ring starts at index 1 and the south pole is 5.
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(Near(s.getVertexPosition(j + 1), equator[j])) << j;
    }
    // The cap triangles list the ring in opposite directions, {0, 2, 1} in the north and {5, 1, 2}
    // in the south, so that both face outwards. The last one of each cap wraps back to vertex 1.
    EXPECT_EQ(s.getFaceIndices(), (std::vector<int>{0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4,
                                                     5, 1, 2, 5, 2, 3, 5, 3, 4, 5, 4, 1}));
}

TEST(Sphere, FacesRunNorthCapSouthCapThenBands) {
    const vz_Sphere s(2, 1.0);
    // Division 2 has rings 1 to 8, 9 to 16 and 17 to 24, with poles 0 and 25. Faces 0 to 7 and 8
    // to 15 are the caps, then each of the two bands takes 16. The square 1, 2, 10, 9 is split
    // along the diagonal from 1 to 10.
    const std::pair<int, std::vector<int>> faces[] = {
        {0, {0, 2, 1}},    {7, {0, 1, 8}},      // north cap, first and wrapping
        {8, {25, 17, 18}}, {15, {25, 24, 17}},  // south cap
        {16, {1, 2, 10}},  {17, {1, 10, 9}},    // first band, first point
        {46, {16, 9, 17}}, {47, {16, 17, 24}},  // last band, wrapping point
    };
    for (const auto& [face, corners] : faces) {
        EXPECT_EQ(s.getFaceVertices(face), corners) << face;
    }
}

TEST(Sphere, RingsRunNorthToSouthAndTurnFromXTowardsZ) {
    vz_IndexFaceSet s;
    ASSERT_TRUE(s.buildSphere(4, 5.0));
    // With division 4 the step from ring to ring is pi / 8, and so is the step between the 16
    // points of a ring, so the same angle serves for both.
    const double a = kPi / 8;
    const double rho = 5 * std::sin(a);
    EXPECT_TRUE(Near(s.getVertexPosition(1), {rho, 5 * std::cos(a), 0}));
    EXPECT_TRUE(Near(s.getVertexPosition(2), {rho * std::cos(a), 5 * std::cos(a), rho * std::sin(a)}));
    // Six full rings of 16 points come before the last one, so its first vertex is 1 + 96 = 97.
    EXPECT_TRUE(Near(s.getVertexPosition(1 + 16 * 6), {rho, -5 * std::cos(a), 0}));
}

TEST(Sphere, ReshapingReadsTheRadiusFromTheNorthPole) {
    vz_Sphere s(4, 5.0);
    const std::vector<vz_Vector> original = positionsOf(s);
    // The pole stands at y = 5, so a new radius of 2.5 means multiplying the positions by 0.5.
    ASSERT_TRUE(s.resizeSphere(2.5));
    for (std::size_t v = 0; v < original.size(); ++v) {
        EXPECT_TRUE(Near(s.getVertexPosition(static_cast<int>(v)), original[v] * 0.5)) << v;
    }
    ASSERT_TRUE(s.scaleSphere(2.0));
    EXPECT_TRUE(Near(s.getVertexPosition(113), {0, -5, 0}));

    // Resizing first shows that the rebuild takes its radius from the present mesh: 2.5, not the 5
    // given to the constructor.
    ASSERT_TRUE(s.resizeSphere(2.5));
    ASSERT_TRUE(s.rebuildSphere(3));
    EXPECT_EQ(s.getType(), VZ_SPHERE);
    EXPECT_EQ(s.getVertexCount(), 62);
    EXPECT_EQ(s.getFaceCount(), 120);
    EXPECT_TRUE(Near(s.getVertexPosition(0), {0, 2.5, 0}));
    EXPECT_TRUE(Near(s.getVertexPosition(61), {0, -2.5, 0}));
}

TEST(Generators, DivisionCountsBelowOneAreRefusedWithAReport) {
    struct Case {
        // The name expected in the report. For a count below one, a rebuild reports under its own
        // name.
        const char* method;
        std::function<bool(vz_IndexFaceSet&)> build;
    };
    // For 20000, the vertex count would be 80000 * 39999 + 2, about 3.2 billion, beyond the
    // 2147483647 of a 32-bit int. It is refused in the same way as a count below one.
    const Case cases[] = {
        {"buildSphere", [](vz_IndexFaceSet& s) { return s.buildSphere(0, 1.0); }},
        {"buildSphere", [](vz_IndexFaceSet& s) { return s.buildSphere(-3, 1.0); }},
        {"buildSphere", [](vz_IndexFaceSet& s) { return s.buildSphere(20000, 1.0); }},  // counts overflow an int
        {"rebuildSphere", [](vz_IndexFaceSet& s) { return s.rebuildSphere(0); }},
        {"buildDisc", [](vz_IndexFaceSet& s) { return s.buildDisc(0, 1.0); }},
        {"rebuildDisc", [](vz_IndexFaceSet& s) { return s.rebuildDisc(-1); }},
        {"buildPrism", [](vz_IndexFaceSet& s) { return s.buildPrism(0, 1.0, 1.0, 1.0); }},
        {"rebuildPrism", [](vz_IndexFaceSet& s) { return s.rebuildPrism(0); }},
        {"buildCone", [](vz_IndexFaceSet& s) { return s.buildCone(0, 1.0, 1.0); }},
        {"rebuildCone", [](vz_IndexFaceSet& s) { return s.rebuildCone(0); }},
    };
    ErrorCapture cap;
    for (const Case& c : cases) {
        // A valid sphere with 48 faces stands ready in each row, so a refusal that had already
        // cleared or changed the mesh would show.
        vz_Sphere s(2, 1.0);
        const std::vector<vz_Vector> before = positionsOf(s);
        EXPECT_FALSE(c.build(s)) << c.method;
        EXPECT_EQ(s.getFaceCount(), 48) << c.method;
        EXPECT_TRUE(positionsOf(s) == before) << c.method;
        EXPECT_EQ(cap.take(), ErrorCapture::report("vz_IndexFaceSet", c.method, 1,
                                                   "Division Count Error."));
    }

    // A constructor cannot return false; a refused division shows as an empty set without a face
    // kind, along with the usual report.
    const vz_Sphere none(0, 1.0);
    EXPECT_EQ(none.getVertexCount(), 0);
    EXPECT_EQ(none.getFaceKind(), VZ_FACE_NONE);
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_IndexFaceSet", "buildSphere", 1,
                                               "Division Count Error."));
}

// Counts that fit an int but whose meshes the process cannot hold are refused
// with a report before anything is built (they used to escape as
// std::bad_alloc). The address space is limited so the refusal does not depend
// on the machine's memory or overcommit policy.
TEST(Generators, DivisionCountsWhoseMeshCannotBeAllocatedAreRefusedWithAReport) {
    struct Case {
        const char* method;
        std::function<bool(vz_IndexFaceSet&)> build;
    };
    // 11585 is the largest sphere division whose face count, 92680 * 23169 = 2147302920, still
    // fits a 32-bit int. Division 1000 is far smaller, yet its 15992000 triangles need about 192
    // MB for indices alone with four-byte ints.
    const Case cases[] = {
        {"buildSphere", [](vz_IndexFaceSet& s) { return s.buildSphere(11585, 1.0); }},
        {"buildSphere", [](vz_IndexFaceSet& s) { return s.buildSphere(1000, 1.0); }},
        {"buildCone", [](vz_IndexFaceSet& s) { return s.buildCone(600000000, 1.0, 2.0); }},
        {"buildDisc", [](vz_IndexFaceSet& s) { return s.buildDisc(500000000, 1.0); }},
        {"buildPrism", [](vz_IndexFaceSet& s) { return s.buildPrism(500000000, 1.0, 1.0, 1.0); }},
        {"rebuildSphere", [](vz_IndexFaceSet& s) { return s.rebuildSphere(11585); }},
    };
    ErrorCapture cap;
    for (const Case& c : cases) {
        vz_Sphere s(2, 1.0);
        const std::vector<vz_Vector> before = positionsOf(s);
        // Declared outside the block because the result is checked after the limit has ended. It
        // starts as true, so only an actual refusal satisfies the check.
        bool built = true;
        {
            // The limit is 256 MB and covers little more than the build call, so the comparisons
            // and string work below run without it. The old mesh is copied beforehand for the same
            // reason.
            AddressSpaceLimit limit(256u << 20);
            ASSERT_TRUE(limit.isActive());
            built = c.build(s);
        }
        EXPECT_FALSE(built) << c.method;
        EXPECT_EQ(s.getFaceCount(), 48) << c.method;
        EXPECT_TRUE(positionsOf(s) == before) << c.method;
        // A rebuild with a usable count hands over to the build function, and an allocation
        // failure is reported under that name. The code is 2 here, against 1 for a bad count.
        const std::string method = c.method == std::string("rebuildSphere") ? "buildSphere" : c.method;
        EXPECT_EQ(cap.take(), ErrorCapture::report("vz_IndexFaceSet", method, 2,
                                                   "Memory Allocation Error."));
    }
}

TEST(Generators, ResizingAShapeOfZeroRadiusIsRefusedWithAReport) {
    ErrorCapture cap;
    vz_Sphere point(2, 0.0);
    // Resizing multiplies by new radius over old radius, and with an old radius of 0 that would be
    // 3 / 0.
    EXPECT_FALSE(point.resizeSphere(3.0));
    vz_IndexFaceSet disc;
    ASSERT_TRUE(disc.buildDisc(2, 0.0));
    EXPECT_FALSE(disc.resizeDisc(3.0));
    for (const vz_IndexFaceSet* s : {static_cast<const vz_IndexFaceSet*>(&point), static_cast<const vz_IndexFaceSet*>(&disc)}) {
        for (const vz_Vector& p : positionsOf(*s)) {
            EXPECT_EQ(p, vz_Vector(0, 0, 0));  // no NaN or infinity stored
        }
        EXPECT_TRUE(s->getMovedVertices().empty());
    }
    // take() joins the reports in call order, sphere before disc, and the loop in between must not
    // have added any.
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_IndexFaceSet", "resizeSphere", 1, "Zero Radius Error.") +
                  ErrorCapture::report("vz_IndexFaceSet", "resizeDisc", 1, "Zero Radius Error."));

    // Nothing to resize on an empty face set, and nothing to report.
    vz_IndexFaceSet empty;
    EXPECT_FALSE(empty.resizeSphere(1.0));
    EXPECT_FALSE(empty.scaleSphere(2.0));
    EXPECT_FALSE(empty.resizeDisc(1.0));
    EXPECT_EQ(cap.take(), "");
}

TEST(Generators, DiscPrismAndConeHaveTheirCountsCornersAndOutwardFaces) {
    struct Case {
        const char* name;
        std::function<bool(vz_IndexFaceSet&)> build;
        int vertices, faces;
        std::vector<std::pair<int, vz_Vector>> corners;
        // A point behind the faces for the outward check. The disc is flat in z = 0, so it uses a
        // point below the plane instead of one within the shape.
        vz_Vector inside;
    };
    // A disc of division d has 4d rim points and a centre. A prism of n sides has two centres and
    // two rims, 2n + 2 vertices and 4n faces; a cone has n + 2 and 2n. The prism takes its far
    // radius first: 3 applies at z = -6 and 2 at z = 0.
    const Case cases[] = {
        {"disc", [](vz_IndexFaceSet& s) { return s.buildDisc(2, 3.0); }, 9, 8,
         {{0, {0, 0, 0}}, {1, {3, 0, 0}}, {3, {0, 3, 0}}, {8, {3 * std::cos(kPi / 4), -3 * std::sin(kPi / 4), 0}}},
         {0, 0, -1}},
        {"prism", [](vz_IndexFaceSet& s) { return s.buildPrism(4, 3.0, 2.0, 6.0); }, 10, 16,
         {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {2, {0, 2, 0}}, {5, {0, 0, -6}}, {6, {3, 0, -6}}, {9, {0, -3, -6}}},
         {0, 0, -3}},
        {"cone", [](vz_IndexFaceSet& s) { return s.buildCone(4, 2.0, 5.0); }, 6, 8,
         {{0, {0, 0, 0}}, {1, {0, 0, -5}}, {2, {2, 0, 0}}, {3, {0, 2, 0}}, {5, {0, -2, 0}}},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet s;
        ASSERT_TRUE(c.build(s)) << c.name;
        EXPECT_EQ(s.getVertexCount(), c.vertices) << c.name;
        EXPECT_EQ(s.getFaceCount(), c.faces) << c.name;
        for (const auto& [vertex, position] : c.corners) {
            EXPECT_TRUE(Near(s.getVertexPosition(vertex), position)) << c.name << " vertex " << vertex;
        }
        expectOutwardFaces(s, c.inside, c.name);
    }
    vz_IndexFaceSet disc;
    ASSERT_TRUE(disc.buildDisc(1, 1.0));
    // The last triangle closes the fan by going from rim point 4 back to 1.
    EXPECT_EQ(disc.getFaceVertices(3), (std::vector<int>{0, 4, 1}));
    for (int f = 0; f < 4; ++f) {
        EXPECT_TRUE(Near(disc.getFaceNormal(f), {0, 0, 1})) << f;
    }
}

TEST(Generators, DiscPrismAndConeCompanionsReadAndMoveTheirVertices) {
    vz_IndexFaceSet disc;
    ASSERT_TRUE(disc.buildDisc(2, 2.0));
    ASSERT_TRUE(disc.resizeDisc(4.0));
    EXPECT_TRUE(Near(disc.getVertexPosition(3), {0, 4, 0}));
    ASSERT_TRUE(disc.scaleDisc(0.5));
    EXPECT_TRUE(Near(disc.getVertexPosition(1), {2, 0, 0}));
    // The radius 2 is read back from the scaled disc. Division 3 puts 12 points on the rim, so
    // vertex 4 lies three steps of 30 degrees along, on the y axis.
    ASSERT_TRUE(disc.rebuildDisc(3));
    EXPECT_EQ(disc.getVertexCount(), 13);
    EXPECT_TRUE(Near(disc.getVertexPosition(4), {0, 2, 0}));

    vz_IndexFaceSet prism;
    ASSERT_TRUE(prism.buildPrism(4, 3.0, 2.0, 6.0));
    // The three setters act on separate parts: far rim radius 1, near rim radius 4, far end at z =
    // -2. The checks below show that none of them undoes another.
    ASSERT_TRUE(prism.setPrismFarRadius(1.0));
    ASSERT_TRUE(prism.setPrismNearRadius(4.0));
    ASSERT_TRUE(prism.setPrismHeight(2.0));
    EXPECT_TRUE(Near(prism.getVertexPosition(5), {0, 0, -2}));
    EXPECT_TRUE(Near(prism.getVertexPosition(7), {0, 1, -2}));
    EXPECT_TRUE(Near(prism.getVertexPosition(2), {0, 4, 0}));
    // With five sides the near rim takes indices 1 to 5, so the far centre moves from 5 to 6 and
    // the far rim starts at 7.
    ASSERT_TRUE(prism.rebuildPrism(5));
    EXPECT_EQ(prism.getVertexCount(), 12);
    EXPECT_TRUE(Near(prism.getVertexPosition(1), {4, 0, 0}));
    EXPECT_TRUE(Near(prism.getVertexPosition(6), {0, 0, -2}));
    EXPECT_TRUE(Near(prism.getVertexPosition(7), {1, 0, -2}));

    vz_IndexFaceSet thin;  // a current division below 3 cannot be read back
    ASSERT_TRUE(thin.buildPrism(2, 1.0, 1.0, 1.0));
    EXPECT_FALSE(thin.rebuildPrism(5));
    EXPECT_EQ(thin.getVertexCount(), 6);

    vz_IndexFaceSet cone;
    ASSERT_TRUE(cone.buildCone(4, 2.0, 5.0));
    ASSERT_TRUE(cone.resizeCone(3.0));
    ASSERT_TRUE(cone.setConeHeight(7.0));
    EXPECT_TRUE(Near(cone.getVertexPosition(3), {0, 3, 0}));
    // Base centre and tip keep indices 0 and 1 whatever the division, with the rim from 2 on.
    // Radius 3 and height 7 must both carry over into the new mesh.
    ASSERT_TRUE(cone.rebuildCone(6));
    EXPECT_EQ(cone.getVertexCount(), 8);
    EXPECT_TRUE(Near(cone.getVertexPosition(1), {0, 0, -7}));
    EXPECT_TRUE(Near(cone.getVertexPosition(2), {3, 0, 0}));
}
