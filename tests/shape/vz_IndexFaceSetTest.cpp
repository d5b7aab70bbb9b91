// SPDX-License-Identifier: MIT
#include <vz/shape/vz_IndexFaceSet.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "shape/MeshTestSupport.h"
#include <vz/shape/vz_MeshAnimation.h>
#include "support/ErrorCapture.h"

namespace {

using Faces = std::vector<std::vector<int>>;
using Edges = std::vector<std::pair<int, int>>;

// Sources and clones refer to each other by raw pointer, and a copy-constructed set would stand
// outside those links. A mesh is duplicated through cloneFrom, which records them.
static_assert(!std::is_copy_constructible_v<vz_IndexFaceSet>);

// Everything a build may change, to show that a refused one changed nothing.
struct MeshState {
    int vertices, faces;
    vz_FaceKind kind;
    std::vector<vz_Vector> positions, faceNormals, vertexNormals;
    std::vector<int> faceIndices, edgeIndices, materialIDs;
    int materialMode;

    // The vectors are copied out of the set, so the snapshot keeps its values when the set changes
    // later.
    explicit MeshState(const vz_IndexFaceSet& s)
        : vertices(s.getVertexCount()),
          faces(s.getFaceCount()),
          kind(s.getFaceKind()),
          positions(positionsOf(s)),
          faceNormals(s.getFaceNormals().begin(), s.getFaceNormals().end()),
          vertexNormals(s.getVertexNormals().begin(), s.getVertexNormals().end()),
          faceIndices(s.getFaceIndices()),
          edgeIndices(s.getEdgeIndices()),
          materialIDs(s.getFaceMaterialIDs()),
          materialMode(s.getFaceMaterialMode()) {}

    // The moved-vertex list, the stale flag, the palette, the animation and the clone links take
    // no part in the comparison; tests that depend on those check them separately.
    bool operator==(const MeshState& o) const {
        return vertices == o.vertices && faces == o.faces && kind == o.kind &&
               positions == o.positions && faceNormals == o.faceNormals &&
               vertexNormals == o.vertexNormals && faceIndices == o.faceIndices &&
               edgeIndices == o.edgeIndices && materialIDs == o.materialIDs &&
               materialMode == o.materialMode;
    }
};

// The unit square in the XY plane as two triangles.
const std::vector<vz_Vector> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Corner numbers in face lists count from 1, so {1, 3, 4} is stored as the vertex indices 0, 2, 3.
// Both triangles share the diagonal 0-2.
const Faces kSquareFaces = {{1, 2, 3}, {1, 3, 4}};

// A 3 x 2 grid of vertices in the XY plane, four triangles:
//   3 - 4 - 5
//   | / | / |
//   0 - 1 - 2
// Vertex 0 lies only in faces 0 and 1; vertices 2 and 5 only in faces 2 and 3.
const std::vector<vz_Vector> kGrid = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                      {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
// Counted from 0, the faces are 0-1-4, 0-4-3, 1-2-5 and 1-5-4. Vertices 1 and 4 lie in faces of
// both halves, so their normals depend on vertex 0 although vertices 2 and 5 do not.
const Faces kGridFaces = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5}};

// A build from lists also computes the normals, so tests start from a mesh that is not stale. A
// failed ASSERT returns from this helper only; the calling test carries on.
void buildSquare(vz_IndexFaceSet& s) {
    ASSERT_TRUE(s.buildFromLists(&kSquare, &kSquareFaces, nullptr, false));
}

// Shifts every rest position by (time, 0, 0) and counts its releases.
class Shift : public vz_MeshAnimation {
public:
    explicit Shift(int* released) : released(released) {}
    ~Shift() override { ++*released; }
    // The result depends on the rest position and the time, not on where the vertex is now, so
    // repeated calls do not add up.
    vz_Vector transform(int, const vz_Vector& rest, double time) const override {
        return rest + vz_Vector(time, 0, 0);
    }

private:
    // The counter is written in the destructor, so it must outlive the animation. The tests
    // declare it before the face sets, because locals are destroyed in reverse order.
    int* released;
};

}  // namespace

TEST(IndexFaceSet, NewFaceSetIsEmptyAndDrawsNothing) {
    vz_IndexFaceSet s;
    EXPECT_EQ(s.getType(), VZ_INDEXFACESET);
    EXPECT_EQ(s.getVertexCount(), 0);
    EXPECT_EQ(s.getFaceCount(), 0);
    EXPECT_EQ(s.getFaceKind(), VZ_FACE_NONE);
    EXPECT_EQ(s.getCornerCount(), 0);
    // An empty set already counts as stale, although there is nothing to compute yet.
    EXPECT_TRUE(s.isNormalsStale());
    EXPECT_EQ(s.getFaceMaterialMode(), 0);
    EXPECT_EQ(s.getAnimation(), nullptr);
    EXPECT_EQ(s.getCloneSource(), nullptr);
    EXPECT_TRUE(s.getClones().empty());

    // The own palette is attached before anything can use it.
    ASSERT_NE(s.getPalette(), nullptr);
    s.pushPalette(vz_Material());
    EXPECT_EQ(s.getPaletteSize(), 1);

    // With no mesh at all, queries answer with an empty list or -1, and setters refuse with false.
    EXPECT_TRUE(s.getFaceVertices(0).empty());
    EXPECT_EQ(s.getFaceVertex(0, 0), -1);
    EXPECT_FALSE(s.moveVertex(0, 1, 2, 3));
    EXPECT_FALSE(s.setFaceMaterialID(0, 1));
    // Updating an empty mesh must be harmless and leave both normal arrays empty.
    s.updateNormals();
    s.updateVertexNormals();
    EXPECT_TRUE(s.getFaceNormals().empty());
    EXPECT_TRUE(s.getVertexNormals().empty());
}

TEST(IndexFaceSet, BuildFromListsMakesIndicesEdgesAndEveryNormal) {
    vz_IndexFaceSet s;
    buildSquare(s);
    EXPECT_EQ(s.getFaceKind(), VZ_FACE_TRIANGLES);
    EXPECT_EQ(s.getFaceCount(), 2);
    EXPECT_EQ(s.getVertexCount(), 4);
    EXPECT_EQ(s.getFaceIndices(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // Two triangles have six sides, but the diagonal 0-2 occurs in both and is listed once, which
    // leaves five edges.
    EXPECT_EQ(edgesOf(s), (Edges{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}}));
    EXPECT_FALSE(s.isNormalsStale());
    ASSERT_EQ(s.getFaceNormals().size(), 2u);
    ASSERT_EQ(s.getVertexNormals().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(s.getVertexNormal(i), {0, 0, 1})) << i;
    }
    EXPECT_TRUE(Near(s.getFaceNormal(1), {0, 0, 1}));
    // Without a material list every face gets the placeholder -1 and the mode stays 0.
    EXPECT_EQ(s.getFaceMaterialIDs(), (std::vector<int>{-1, -1}));
    EXPECT_EQ(s.getFaceMaterialMode(), 0);
}

// In the triangle case the sides arrive as 0-3, 3-1, 1-0, then 1-3, 3-2, 2-1. Grouped by the
// smaller end this gives 0: 3, 1; then 1: 3, 2; then 2: 3. The repeated 1-3 is dropped.
TEST(IndexFaceSet, EdgeListIsOrderedBySmallerEndThenFirstSeen) {
    struct Case {
        const char* name;
        int corners;
        std::vector<int> indices;  // 0-based
        int vertices;
        Edges edges;
    };
    const Case cases[] = {
        // Within the smaller end 0, 3 is seen before 1 and stays first.
        {"triangles", 3, {0, 3, 1, 1, 3, 2}, 4, {{0, 3}, {0, 1}, {1, 3}, {1, 2}, {2, 3}}},
        // The shared edge 1-4 is listed once.
        {"quads", 4, {0, 1, 4, 3, 1, 2, 5, 4}, 6,
         {{0, 1}, {0, 3}, {1, 4}, {1, 2}, {2, 5}, {3, 4}, {4, 5}}},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet s;
        // The edges follow from the indices alone, so default positions will do; there only have
        // to be enough of them to cover the largest index.
        const std::vector<vz_Vector> points(static_cast<std::size_t>(c.vertices));
        // The face count follows from the list length: 6 indices at 3 corners, or 8 at 4, both
        // make 2 faces.
        ASSERT_TRUE(s.buildFromArrays(static_cast<int>(c.indices.size()) / c.corners, c.corners,
                                      c.indices.data(), c.vertices, points.data(), 0))
            << c.name;
        EXPECT_EQ(edgesOf(s), c.edges) << c.name;
    }
}

TEST(IndexFaceSet, MaterialListIsUsedOnlyWithOneEntryPerFace) {
    struct Case {
        const char* name;
        std::vector<int> ids;
        // When false, a null pointer is passed in place of the list, which is a different input
        // from an empty or short list.
        bool given;
        int mode;
        std::vector<int> stored;
    };
    const Case cases[] = {
        {"one per face", {4, 7}, true, 1, {4, 7}},
        {"one short", {4}, true, 0, {-1, -1}},
        {"one too many", {4, 7, 9}, true, 0, {-1, -1}},
        {"none", {}, false, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet s;
        // A list of the wrong length is no error: the build succeeds and ends up as if no list had
        // been given.
        ASSERT_TRUE(s.buildFromLists(&kSquare, &kSquareFaces, c.given ? &c.ids : nullptr, true))
            << c.name;
        EXPECT_EQ(s.getFaceMaterialMode(), c.mode) << c.name;
        EXPECT_EQ(s.getFaceMaterialIDs(), c.stored) << c.name;
    }
}

TEST(IndexFaceSet, RefusedBuildsLeaveThePreviousMesh) {
    // The faces used with too few positions have corner numbers that are in range, such as {1, 2,
    // 2}, so it is the count below three that causes the refusal.
    const std::vector<vz_Vector> two = {{0, 0, 0}, {1, 0, 0}};
    const int tri[] = {0, 1, 2};
    const vz_Vector pts[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    using Build = std::function<bool(vz_IndexFaceSet&)>;
    auto lists = [](std::vector<vz_Vector> points, Faces faces) -> Build {
        // The captures are copies, because the returned build runs after this lambda and its
        // parameters are gone.
        return [points, faces](vz_IndexFaceSet& s) {
            return s.buildFromLists(&points, &faces, nullptr, false);
        };
    };
    auto arrays = [](int faces, int corners, std::vector<int> indices, int vertices,
                     const vz_Vector* points, int base) -> Build {
        // The index list is copied into the build, but the positions are captured as a bare
        // pointer, so the array behind it must live as long as the case table does.
        return [=](vz_IndexFaceSet& s) {
            // An empty index list stands for a null array in the table.
            return s.buildFromArrays(faces, corners, indices.empty() ? nullptr : indices.data(),
                                     vertices, points, base);
        };
    };
    // The rows with INT_MIN cover the change of base: neither INT_MIN - 1 nor 0 - INT_MIN fits in
    // an int, so the range check must refuse them without relying on that difference.
    const std::pair<const char*, Build> cases[] = {
        {"null positions", [](vz_IndexFaceSet& s) {
             return s.buildFromLists(nullptr, &kSquareFaces, nullptr, false); }},
        {"null faces", [](vz_IndexFaceSet& s) {
             return s.buildFromLists(&kSquare, nullptr, nullptr, false); }},
        {"mixed sizes", lists(kSquare, {{1, 2, 3}, {1, 2, 3, 4}})},
        {"five corners", lists(kSquare, {{1, 2, 3, 4, 1}})},
        {"two corners", lists(kSquare, {{1, 2}})},
        {"two positions", lists(two, {{1, 2, 2}})},
        {"corner number 0", lists(kSquare, {{1, 2, 3}, {0, 3, 4}})},
        {"corner beyond the positions", lists(kSquare, {{1, 2, 5}})},
        {"corner INT_MIN", lists(kSquare, {{1, 2, INT_MIN}})},
        {"null index array", arrays(1, 3, {}, 3, pts, 0)},
        {"null position array", arrays(1, 3, {0, 1, 2}, 3, nullptr, 0)},
        {"no faces", arrays(0, 3, {0, 1, 2}, 3, pts, 0)},
        {"five per face", arrays(1, 5, {0, 1, 2, 3, 0}, 4, pts, 0)},
        {"too few vertices", arrays(1, 3, {0, 1, 1}, 2, pts, 0)},
        {"index -1", arrays(1, 3, {0, -1, 2}, 3, pts, 0)},
        {"index equal to count", arrays(1, 3, {0, 1, 3}, 3, pts, 0)},
        {"index 0 with base 1", arrays(1, 3, {0, 1, 2}, 3, pts, 1)},
        {"base overflow", arrays(1, 3, {0, 1, 2}, 3, pts, INT_MIN)},
        {"corner list too long for an int", [&](vz_IndexFaceSet& s) {
             // INT_MAX / 3 + 1 is 715827883, and three corners for each face make 2147483649, two
             // more than an int holds. The array has just three entries, so the refusal must come
             // before the indices are read through.
             return s.buildFromArrays(INT_MAX / 3 + 1, 3, tri, 3, pts, 0); }},
    };
    for (const auto& [name, build] : cases) {
        vz_IndexFaceSet s;
        buildSquare(s);
        // A material ID switches the mode to 1 and replaces one -1, so a refused build that reset
        // the materials would show up in the comparison.
        ASSERT_TRUE(s.setFaceMaterialID(1, 5));
        const MeshState before(s);
        EXPECT_FALSE(build(s)) << name;
        EXPECT_TRUE(MeshState(s) == before) << name;
    }
}

TEST(IndexFaceSet, EmptyFaceListIsAcceptedWithoutEffect) {
    vz_IndexFaceSet s;
    buildSquare(s);
    const MeshState before(s);
    const Faces none;
    const std::vector<vz_Vector> nothing;
    // True does not mean that the mesh was replaced: with no faces the call returns before it
    // changes anything, and the empty position list is not held against it. buildFromArrays, in
    // contrast, refuses a face count of 0.
    EXPECT_TRUE(s.buildFromLists(&nothing, &none, nullptr, false));
    EXPECT_TRUE(MeshState(s) == before);
}

TEST(IndexFaceSet, BuildFromArraysHonoursTheBaseAndLeavesNormalsToTheFirstUpdate) {
    const int zeroBased[] = {0, 1, 2, 0, 2, 3};
    const int oneBased[] = {1, 2, 3, 1, 3, 4};
    // std::pair stores the arrays as pointers, which gives both rows the same type; the arrays
    // themselves stay alive outside the loop.
    for (const auto& [base, indices] : {std::pair{0, zeroBased}, std::pair{1, oneBased}}) {
        vz_IndexFaceSet s;
        ASSERT_TRUE(s.buildFromArrays(2, 3, indices, 4, kSquare.data(), base));
        EXPECT_EQ(s.getFaceIndices(), (std::vector<int>{0, 1, 2, 0, 2, 3})) << base;
        EXPECT_EQ(edgesOf(s).size(), 5u);
        // Nothing has been computed yet, so the getter falls back to the zero vector while the
        // array behind it is empty.
        EXPECT_EQ(s.getFaceNormal(0), vz_Vector(0, 0, 0));
        EXPECT_TRUE(s.getFaceNormals().empty());

        // The two updates are separate steps: this one fills the face normals and leaves the
        // vertex normals empty until they are asked for.
        s.updateFaceNormals();
        EXPECT_TRUE(Near(s.getFaceNormal(0), {0, 0, 1}));
        EXPECT_TRUE(s.getVertexNormals().empty());
        s.updateVertexNormals();
        EXPECT_TRUE(Near(s.getVertexNormal(3), {0, 0, 1}));
    }
}

TEST(IndexFaceSet, UpdateNormalsComputesFaceNormalsBeforeVertexNormals) {
    vz_IndexFaceSet s;
    // The temporary index vector is gone after this statement, so the updates below depend on the
    // set having its own copy of the indices.
    ASSERT_TRUE(s.buildFromArrays(2, 3, std::vector<int>{0, 1, 2, 0, 2, 3}.data(), 4,
                                  kSquare.data(), 0));
    // Each of these calls performs one stage: the first computes the face normals, and the second,
    // finding those current, goes on to the vertex normals.
    s.updateNormals();
    EXPECT_EQ(s.getFaceNormals().size(), 2u);
    EXPECT_TRUE(s.getVertexNormals().empty());
    s.updateNormals();
    EXPECT_EQ(s.getVertexNormals().size(), 4u);
}

TEST(IndexFaceSet, FaceNormalFollowsTheRightHandRuleOverTheCorners) {
    // For the non-planar case, the diagonals (1, 1, 1) and (-1, 1, 0) have the cross product (-1,
    // -1, 2). Its length is sqrt(6), so each component is scaled by this factor.
    const double r6 = 1.0 / std::sqrt(6.0);
    struct Case {
        const char* name;
        std::vector<vz_Vector> corners;
        vz_Vector normal;
    };
    // The concave case turns the other way at its last corner, so a normal taken from that corner
    // alone would point to -Z. The collinear case has a cross product of length zero, and the
    // result must stay zero instead of being divided by it. The large triangle's cross product is
    // (2500, 0, 0), which must be scaled to length 1.
    const Case cases[] = {
        {"counter-clockwise triangle", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 1}},
        {"clockwise triangle", {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}},
        {"large triangle is still unit", {{0, 0, 0}, {0, 50, 50}, {0, 0, 50}}, {1, 0, 0}},
        {"collinear triangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}},
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"reversed square", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}},
        {"concave quadrilateral", {{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}}, {0, 0, 1}},
        {"non-planar quadrilateral", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}},
         {-r6, -r6, 2 * r6}},
    };
    for (const Case& c : cases) {
        Faces faces(1);
        // Corner numbers start at 1, so the single face is {1, 2, 3} or {1, 2, 3, 4}.
        for (std::size_t k = 1; k <= c.corners.size(); ++k) {
            faces[0].push_back(static_cast<int>(k));
        }
        vz_IndexFaceSet s;
        ASSERT_TRUE(s.buildFromLists(&c.corners, &faces, nullptr, false)) << c.name;
        EXPECT_TRUE(Near(s.getFaceNormal(0), c.normal)) << c.name;
    }
}

TEST(IndexFaceSet, VertexNormalIsTheUnweightedSumOfTheAdjacentFaceNormals) {
    // A large triangle facing +Z and a small one facing +Y share the edge 0-1;
    // vertex 4 belongs to no face.
    const std::vector<vz_Vector> points = {{0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {0, 0, 1}, {9, 9, 9}};
    const Faces faces = {{1, 2, 3}, {1, 4, 2}};
    vz_IndexFaceSet s;
    ASSERT_TRUE(s.buildFromLists(&points, &faces, nullptr, false));
    // At the shared vertices the sum (0, 0, 1) + (0, 1, 0) is (0, 1, 1), and scaling it to unit
    // length gives sqrt(0.5) twice. The areas are 2.5 and 0.5, so weighting by area would tilt the
    // result towards +Z.
    const double h = std::sqrt(0.5);
    // Vertices 2 and 3 each lie in one face and take over its normal; vertex 4 has nothing to sum
    // and keeps the zero vector.
    const vz_Vector expected[] = {{0, h, h}, {0, h, h}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}};
    for (int v = 0; v < 5; ++v) {
        EXPECT_TRUE(Near(s.getVertexNormal(v), expected[v])) << v;
    }
}

TEST(IndexFaceSet, MoveVertexTakesEveryFormAndBase) {
    const double xyz[] = {7, 8, 9};
    struct Case {
        const char* name;
        std::function<bool(vz_IndexFaceSet&)> move;
        bool moved;
        // The vertex expected to move, counted from 0; -1 matches none in the loop below, so all
        // four must keep their places.
        int vertex;
    };
    // The vertex is the ID minus the base: ID 4 with base 1 is vertex 3, the last one, while ID 4
    // with base 0 is out of range. INT_MAX minus -2 does not fit in an int and must be refused,
    // not wrapped into range.
    const Case cases[] = {
        {"vector, base 0", [](vz_IndexFaceSet& s) { return s.moveVertex(2, vz_Vector(7, 8, 9), 0); },
         true, 2},
        {"doubles, base 1 at the count", [](vz_IndexFaceSet& s) { return s.moveVertex(4, 7, 8, 9, 1); },
         true, 3},
        {"pointer", [&](vz_IndexFaceSet& s) { return s.moveVertex(0, xyz, 0); }, true, 0},
        {"null pointer", [](vz_IndexFaceSet& s) { return s.moveVertex(0, nullptr, 0); }, false, -1},
        {"base 1, ID 0", [](vz_IndexFaceSet& s) { return s.moveVertex(0, 7, 8, 9, 1); }, false, -1},
        {"ID at the count", [](vz_IndexFaceSet& s) { return s.moveVertex(4, 7, 8, 9); }, false, -1},
        {"negative ID", [](vz_IndexFaceSet& s) { return s.moveVertex(-1, 7, 8, 9); }, false, -1},
        {"overflowing base", [](vz_IndexFaceSet& s) { return s.moveVertex(INT_MAX, 7, 8, 9, -2); },
         false, -1},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet s;
        buildSquare(s);
        EXPECT_EQ(c.move(s), c.moved) << c.name;
        for (int v = 0; v < 4; ++v) {
            const vz_Vector expected = v == c.vertex ? vz_Vector(7, 8, 9) : kSquare[static_cast<std::size_t>(v)];
            EXPECT_TRUE(Near(s.getVertexPosition(v), expected)) << c.name << " vertex " << v;
        }
        // buildSquare leaves the normals current, so a refused move must neither mark them stale
        // nor list a vertex.
        EXPECT_EQ(s.isNormalsStale(), c.moved) << c.name;
        EXPECT_EQ(s.getMovedVertices(), c.moved ? std::vector<int>{c.vertex} : std::vector<int>{})
            << c.name;
    }
}

TEST(IndexFaceSet, VertexMovedTwiceIsListedOnceUntilTheUpdate) {
    vz_IndexFaceSet s;
    buildSquare(s);
    s.moveVertex(2, 1, 1, 1);
    s.moveVertex(0, 0, 0, 1);
    s.moveVertex(2, 1, 1, 2);
    // The list keeps the order of the first moves: 2, 0, 2 gives {2, 0}.
    EXPECT_EQ(s.getMovedVertices(), (std::vector<int>{2, 0}));
    s.updateVertexNormals();
    EXPECT_TRUE(s.getMovedVertices().empty());
    EXPECT_FALSE(s.isNormalsStale());
    // Vertex 2 was listed before the update and must be accepted again afterwards, or its later
    // moves would be missed.
    s.moveVertex(2, 1, 1, 3);
    EXPECT_EQ(s.getMovedVertices(), (std::vector<int>{2}));
}

// After one vertex moves, only the faces around it and their corners change,
// and the incremental result equals a fresh build of the moved mesh, whether
// the face normals were brought up to date on their own first (flat drawing)
// or not.
TEST(IndexFaceSet, IncrementalUpdateChangesOnlyNormalsAroundTheMovedVertex) {
    std::vector<vz_Vector> moved = kGrid;
    moved[0].set(0, 0, 1);
    vz_IndexFaceSet fresh;
    ASSERT_TRUE(fresh.buildFromLists(&moved, &kGridFaces, nullptr, false));

    // With faces first, the separate face update must not use up the record of what moved, because
    // updateVertexNormals still needs it to find the vertices around vertex 0.
    for (bool facesFirst : {true, false}) {
        vz_IndexFaceSet s;
        ASSERT_TRUE(s.buildFromLists(&kGrid, &kGridFaces, nullptr, false));
        const MeshState before(s);
        ASSERT_TRUE(s.moveVertex(0, moved[0]));
        if (facesFirst) {
            s.updateFaceNormals();
            for (int f = 0; f < 4; ++f) {
                // Faces 0 and 1 contain vertex 0 and must change; faces 2 and 3 must still equal
                // their earlier normals.
                EXPECT_EQ(s.getFaceNormal(f) == before.faceNormals[static_cast<std::size_t>(f)], f >= 2)
                    << "face " << f;
            }
            // Updating the face normals alone leaves the vertex normals as they were before the
            // move.
            EXPECT_TRUE(std::vector<vz_Vector>(s.getVertexNormals().begin(),
                                               s.getVertexNormals().end()) == before.vertexNormals);
        }
        s.updateVertexNormals();
        for (int v = 0; v < 6; ++v) {
            // Vertices 1, 3 and 4 did not move but share a face with vertex 0, so their normals
            // change too. Vertices 2 and 5 do not.
            const bool untouched = v == 2 || v == 5;
            EXPECT_EQ(s.getVertexNormal(v) == before.vertexNormals[static_cast<std::size_t>(v)], untouched)
                << facesFirst << " vertex " << v;
            EXPECT_TRUE(Near(s.getVertexNormal(v), fresh.getVertexNormal(v))) << facesFirst << " vertex " << v;
        }
        for (int f = 0; f < 4; ++f) {
            EXPECT_TRUE(Near(s.getFaceNormal(f), fresh.getFaceNormal(f))) << facesFirst << " face " << f;
        }
    }
}

// Face normals computed before a move must not feed the first vertex-normal
// computation unchanged.
TEST(IndexFaceSet, FirstVertexNormalsAfterAMoveUseCurrentFaceNormals) {
    std::vector<vz_Vector> moved = kGrid;
    moved[0].set(0, 0, 1);
    vz_IndexFaceSet fresh;
    ASSERT_TRUE(fresh.buildFromLists(&moved, &kGridFaces, nullptr, false));

    // These are the faces of kGridFaces counted from 0. A build from arrays leaves the normals
    // uncomputed, so the vertex normals requested below are the first for this mesh.
    const std::vector<int> indices = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    vz_IndexFaceSet s;
    ASSERT_TRUE(s.buildFromArrays(4, 3, indices.data(), 6, kGrid.data(), 0));
    s.updateFaceNormals();
    s.moveVertex(0, moved[0]);
    // No face update is requested after the move, so this call has to refresh the normals of faces
    // 0 and 1 itself before it sums them.
    s.updateVertexNormals();
    EXPECT_FALSE(s.isNormalsStale());
    for (int v = 0; v < 6; ++v) {
        EXPECT_TRUE(Near(s.getVertexNormal(v), fresh.getVertexNormal(v))) << v;
    }
}

TEST(IndexFaceSet, NormalAccessorsHonourTheBaseAndTheStoredRange) {
    vz_IndexFaceSet s;
    buildSquare(s);
    // With base 1, ID 2 means face 1, as the two reads below confirm from both bases.
    EXPECT_TRUE(s.setFaceNormal(2, {1, 0, 0}, 1));
    EXPECT_EQ(s.getFaceNormal(1), vz_Vector(1, 0, 0));
    EXPECT_EQ(s.getFaceNormal(2, 1), vz_Vector(1, 0, 0));
    EXPECT_TRUE(s.setVertexNormal(3, {0, 1, 0}, 0));
    EXPECT_EQ(s.getVertexNormal(4, 1), vz_Vector(0, 1, 0));

    // The mesh has two faces and four vertices, so these IDs fall just past the end, or just
    // before the start once the base is taken off.
    EXPECT_FALSE(s.setFaceNormal(2, {1, 1, 1}, 0));
    EXPECT_FALSE(s.setFaceNormal(0, {1, 1, 1}, 1));
    EXPECT_FALSE(s.setVertexNormal(4, {1, 1, 1}, 0));
    // Reads outside the stored range return the zero vector, including the ID whose difference to
    // the base would overflow.
    EXPECT_EQ(s.getFaceNormal(-1), vz_Vector(0, 0, 0));
    EXPECT_EQ(s.getVertexNormal(0, 1), vz_Vector(0, 0, 0));
    EXPECT_EQ(s.getVertexNormal(INT_MIN, 1), vz_Vector(0, 0, 0));
}

TEST(IndexFaceSet, FaceQueriesAndMaterialIDsStayInsideTheMesh) {
    vz_IndexFaceSet s;
    buildSquare(s);
    EXPECT_EQ(s.getFaceVertices(1), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(s.getFaceVertices(2).empty());
    EXPECT_TRUE(s.getFaceVertices(-1).empty());
    EXPECT_EQ(s.getFaceVertex(1, 2), 3);
    // Corner 3 does not exist in a triangle; without a check on the corner, the read would run
    // past this face's entries.
    EXPECT_EQ(s.getFaceVertex(1, 3), -1);
    EXPECT_EQ(s.getFaceVertex(2, 0), -1);
    EXPECT_EQ(s.getVertexPosition(2), vz_Vector(1, 1, 0));
    EXPECT_EQ(s.getVertexPosition(4), vz_Vector(0, 0, 0));

    // Setting a single ID switches the whole mesh to mode 1, and faces that were given none keep
    // -1.
    EXPECT_TRUE(s.setFaceMaterialID(0, 2));
    EXPECT_EQ(s.getFaceMaterialMode(), 1);
    EXPECT_EQ(s.getFaceMaterialID(0), 2);
    EXPECT_EQ(s.getFaceMaterialID(1), -1);
    EXPECT_FALSE(s.setFaceMaterialID(2, 2));
    EXPECT_EQ(s.getFaceMaterialID(2), -1);
    EXPECT_EQ(s.getFaceMaterialID(-1), -1);
}

TEST(IndexFaceSet, CloneCopiesMeshAndPaletteAndSharesTheAnimation) {
    int released = 0;
    vz_IndexFaceSet source;
    buildSquare(source);
    source.setFaceMaterialID(1, 3);
    source.pushPalette(vz_Material());
    // The move leaves the source with a pending normal update, which the clone has to take over
    // along with the mesh.
    source.moveVertex(2, 1, 1, 1);
    source.setAnimation(std::make_unique<Shift>(&released));
    {
        vz_IndexFaceSet clone;
        ASSERT_TRUE(clone.cloneFrom(&source));
        EXPECT_TRUE(MeshState(clone) == MeshState(source));
        EXPECT_EQ(clone.getMovedVertices(), (std::vector<int>{2}));
        EXPECT_TRUE(clone.isNormalsStale());
        EXPECT_EQ(clone.getPaletteSize(), 1);
        EXPECT_EQ(clone.getAnimation(), source.getAnimation());
        EXPECT_TRUE(clone.isSharingAnimation());
        EXPECT_EQ(clone.getCloneSource(), &source);
        EXPECT_EQ(source.getClones(), std::vector<vz_IndexFaceSet*>{&clone});

        // The copy is independent of its source.
        clone.moveVertex(0, 5, 5, 5);
        EXPECT_EQ(source.getVertexPosition(0), vz_Vector(0, 0, 0));
        // The clone's update must settle its own pending move and leave that of the source open.
        clone.updateVertexNormals();
        EXPECT_TRUE(source.isNormalsStale());
    }
    // A destroyed clone takes itself off its source's list, which would otherwise hold a dangling
    // pointer.
    EXPECT_TRUE(source.getClones().empty());
    // The clone was merely sharing the animation, so its end must not release it.
    EXPECT_EQ(released, 0);
}

TEST(IndexFaceSet, CloneFromRefusesNullItselfAndItsOwnClones) {
    vz_IndexFaceSet a, b, c;
    buildSquare(a);
    ASSERT_TRUE(b.cloneFrom(&a));
    // The sets now form a chain in which a is the source of b, and b that of c.
    ASSERT_TRUE(c.cloneFrom(&b));
    const MeshState before(a);
    EXPECT_FALSE(a.cloneFrom(nullptr));
    EXPECT_FALSE(a.cloneFrom(&a));
    // Accepting b or c as the source of a would close a ring of clone links. The case of c shows
    // that the check must follow the chain and not stop at direct clones.
    EXPECT_FALSE(a.cloneFrom(&b));
    EXPECT_FALSE(a.cloneFrom(&c));
    EXPECT_TRUE(MeshState(a) == before);
    EXPECT_EQ(a.getCloneSource(), nullptr);
}

TEST(IndexFaceSet, RecloningLeavesTheOldSourceAndReleasesAnOwnedAnimation) {
    int released = 0;
    vz_IndexFaceSet other;
    // Held by pointer so that the first source can be destroyed while s still exists.
    auto first = std::make_unique<vz_IndexFaceSet>();
    buildSquare(*first);
    ASSERT_TRUE(other.buildFromLists(&kGrid, &kGridFaces, nullptr, false));

    vz_IndexFaceSet s;
    s.setAnimation(std::make_unique<Shift>(&released));
    ASSERT_TRUE(s.cloneFrom(first.get()));
    // Cloning replaces the animation that s owned with that of its source, here none, so the owned
    // one is released at once.
    EXPECT_EQ(released, 1);
    ASSERT_TRUE(s.cloneFrom(&other));
    // Choosing a new source has to remove s from the old one's list, so that each clone is listed
    // by one source.
    EXPECT_TRUE(first->getClones().empty());
    EXPECT_EQ(other.getClones(), std::vector<vz_IndexFaceSet*>{&s});
    EXPECT_EQ(s.getVertexCount(), 6);

    first.reset();  // must not reach s any more
    EXPECT_EQ(s.getCloneSource(), &other);
}

TEST(IndexFaceSet, DestroyingASourceCutsEveryCloneLinkDepthFirst) {
    int released = 0;
    // The clones are declared outside the block so that they outlive their source.
    vz_IndexFaceSet b, c, d;
    {
        vz_IndexFaceSet a;
        buildSquare(a);
        a.setAnimation(std::make_unique<Shift>(&released));
        // The links form a tree: a has the clones b and d, and b has the clone c, which got the
        // animation of a by way of b.
        ASSERT_TRUE(b.cloneFrom(&a));
        ASSERT_TRUE(c.cloneFrom(&b));
        ASSERT_TRUE(d.cloneFrom(&a));
        EXPECT_EQ(c.getAnimation(), a.getAnimation());
    }
    // Four sets pointed to the animation, but a alone owned it, so it is released exactly once.
    EXPECT_EQ(released, 1);
    for (const vz_IndexFaceSet* s : {&b, &c, &d}) {
        // Every link is cut, also that between b and c, although both of those are still alive. No
        // pointer to the released animation may remain at any depth.
        EXPECT_EQ(s->getAnimation(), nullptr);
        EXPECT_FALSE(s->isSharingAnimation());
        EXPECT_EQ(s->getCloneSource(), nullptr);
        EXPECT_TRUE(s->getClones().empty());
        // The mesh was copied when cloning, so it survives the source.
        EXPECT_EQ(s->getVertexCount(), 4);
    }
}

TEST(IndexFaceSet, AnimationChangesReachTheClonesSharingIt) {
    int releasedFirst = 0, releasedSecond = 0, releasedOwn = 0;
    vz_IndexFaceSet a, b, c;
    a.setAnimation(std::make_unique<Shift>(&releasedFirst));
    ASSERT_TRUE(b.cloneFrom(&a));
    ASSERT_TRUE(c.cloneFrom(&b));
    // Replacing the animation releases the old one and passes the new one down the chain, to b and
    // through it to c.
    a.setAnimation(std::make_unique<Shift>(&releasedSecond));
    EXPECT_EQ(releasedFirst, 1);
    EXPECT_EQ(b.getAnimation(), a.getAnimation());
    EXPECT_EQ(c.getAnimation(), a.getAnimation());

    // A clone with an animation of its own passes that one on instead, keeps
    // it when its source goes and releases it itself.
    {
        vz_IndexFaceSet own;
        ASSERT_TRUE(own.cloneFrom(&a));
        own.setAnimation(std::make_unique<Shift>(&releasedOwn));
        // The set remains listed as a clone of a; it just stops sharing the animation.
        EXPECT_FALSE(own.isSharingAnimation());
        EXPECT_EQ(a.getClones().size(), 2u);
    }
    EXPECT_EQ(releasedOwn, 1);
    EXPECT_EQ(a.getClones(), std::vector<vz_IndexFaceSet*>{&b});
    // The end of the clone released its own animation and must not have touched the one that
    // belongs to a.
    EXPECT_EQ(releasedSecond, 0);
}

TEST(IndexFaceSet, ApplyAnimationMovesVerticesFromTheirRestPositions) {
    int released = 0;
    vz_IndexFaceSet s;
    buildSquare(s);
    // Without an animation the call reports false.
    EXPECT_FALSE(s.applyAnimation(1.0));
    s.setAnimation(std::make_unique<Shift>(&released));
    ASSERT_TRUE(s.applyAnimation(1.0));
    // The second call starts from the rest positions again, so the shift is 2 and not 1 + 2 = 3.
    ASSERT_TRUE(s.applyAnimation(2.0));
    for (int v = 0; v < 4; ++v) {
        EXPECT_TRUE(Near(s.getVertexPosition(v), kSquare[static_cast<std::size_t>(v)] + vz_Vector(2, 0, 0)));
        EXPECT_TRUE(Near(vz_Vector(s.getRestPositions()[static_cast<std::size_t>(v)]),
                         kSquare[static_cast<std::size_t>(v)]));
    }
    // Every vertex was moved by both calls and is still listed once.
    EXPECT_EQ(s.getMovedVertices(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(IndexFaceSet, ANewAnimationTakesItsRestPositionsFromTheMeshAsItIsThen) {
    // A reader loads another mesh of the same vertex count into an animated
    // face set and attaches that file's animation: the rest positions of the
    // old mesh must not come back.
    int released = 0;
    vz_IndexFaceSet s;
    buildSquare(s);
    s.setAnimation(std::make_unique<Shift>(&released));
    // This call makes the set record rest positions of the first mesh, at z = 0.
    ASSERT_TRUE(s.applyAnimation(1.0));
    std::vector<vz_Vector> moved;
    for (const vz_Vector& p : kSquare) moved.push_back(p + vz_Vector(0, 0, 7));
    ASSERT_TRUE(s.buildFromLists(&moved, &kSquareFaces, nullptr, false));
    // Both meshes have four vertices, so the count cannot reveal that the recorded rest positions
    // are outdated; attaching the new animation has to discard them.
    s.setAnimation(std::make_unique<Shift>(&released));
    ASSERT_TRUE(s.applyAnimation(1.0));
    for (int v = 0; v < 4; ++v) {
        // The result must lie at z = 7, shifted by 1 in x. Old rest positions would put the
        // vertices back at z = 0.
        EXPECT_TRUE(Near(s.getVertexPosition(v), moved[static_cast<std::size_t>(v)] + vz_Vector(1, 0, 0)));
    }
}

TEST(IndexFaceSet, PrintPositionsReportsOneLinePerVertex) {
    const std::vector<vz_Vector> points = {{0, 0, 0}, {1.5, -2, 0.25}, {0, 1, 0}};
    const Faces faces = {{1, 2, 3}};
    vz_IndexFaceSet s;
    ASSERT_TRUE(s.buildFromLists(&points, &faces, nullptr, false));
    ErrorCapture cap;
    // The label contains percent signs on purpose: it must be printed as it is and not interpreted
    // as a format.
    s.printPositions("%s%n");
    EXPECT_EQ(cap.take(),
              "%s%n[0] = (0.000000, 0.000000, 0.000000)\n"
              "%s%n[1] = (1.500000, -2.000000, 0.250000)\n"
              "%s%n[2] = (0.000000, 1.000000, 0.000000)\n");
}

TEST(IndexFaceSet, ReaderSlotsWithoutTheFileModuleReportAndLeaveTheMesh) {
    // This program links the shapes without the file module (the readers are
    // tested with it in tests/fileio): every slot reports that the file
    // operations are not installed.
    vz_IndexFaceSet s;
    buildSquare(s);
    const MeshState before(s);
    ErrorCapture cap;
    // The readers are called through the vz_ParserData interface, and the reports must still name
    // vz_IndexFaceSet as the class.
    vz_ParserData& p = s;
    EXPECT_FALSE(p.importSMF("x.smf"));
    EXPECT_FALSE(p.importVRML("x.wrl"));
    EXPECT_FALSE(p.importSTL("x.stl"));
    EXPECT_FALSE(p.importHRC("x.hrc"));
    EXPECT_FALSE(p.importRDS("x.rds"));
    EXPECT_FALSE(p.importDXF("x.dxf"));
    EXPECT_FALSE(p.importMQO("x.mqo", 0));
    EXPECT_TRUE(MeshState(s) == before);
    std::string expected;
    // The names follow the order of the calls above, because the captured text is compared as one
    // string with one report for each call.
    for (const char* method : {"importSMF", "importVRML", "importSTL", "importHRC", "importRDS",
                               "importDXF", "importMQO"}) {
        expected += ErrorCapture::report("vz_IndexFaceSet", method, 1,
                                         "Model File Operations Not Installed.");
    }
    EXPECT_EQ(cap.take(), expected);
}
