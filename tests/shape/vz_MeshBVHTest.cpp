// SPDX-License-Identifier: MIT
// The face set's bounding-volume hierarchy: built on demand, rebuilt after
// every change of the mesh, and complete (every face, side edge and unused
// vertex reachable).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_MeshBVH.h>

namespace {

// Planes keeping the box lo ... hi: x >= lo.x, x <= hi.x, and so on.
std::vector<std::array<double, 4>> boxPlanes(const vz_Vector& lo, const vz_Vector& hi) {
    // A row (a, b, c, d) keeps the points with a*x + b*y + c*z + d >= 0. With hi.y = 60 the fourth
    // row reads 60 - y >= 0.
    return {{{1, 0, 0, -lo.x}}, {{-1, 0, 0, hi.x}}, {{0, 1, 0, -lo.y}},
            {{0, -1, 0, hi.y}}, {{0, 0, 1, -lo.z}}, {{0, 0, -1, hi.z}}};
}

// Copies the planes into the plain array collectFaces takes, at most six because raw has six rows.
// The result is sorted so that callers do not depend on the order in which the tree is walked.
std::vector<int> facesIn(const vz_MeshBVH& bvh, const std::vector<std::array<double, 4>>& planes) {
    double raw[6][4];
    const std::size_t count = std::min<std::size_t>(planes.size(), 6);
    for (std::size_t i = 0; i < count; ++i) std::copy(planes[i].begin(), planes[i].end(), raw[i]);
    std::vector<int> out;
    bvh.collectFaces(raw, static_cast<int>(count), out);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MeshBVH, IsBuiltOnceAndRebuiltAfterEveryChangeOfTheMesh) {
    vz_IndexFaceSet set;
    ASSERT_TRUE(set.buildSphere(8, 2.0));
    const vz_MeshBVH* first = &set.getBVH();
    EXPECT_EQ(first, &set.getBVH());
    EXPECT_EQ(first->getFaceCount(), set.getFaceCount());
    // The expected radius reaches to the corner of a box with half side 2, so it is 2 * sqrt(3),
    // about 3.46, and not the sphere's own radius of 2.
    EXPECT_NEAR(first->getBoundRadius(), 2.0 * std::sqrt(3.0), 1e-4);

    // A vertex moved far out: the rebuilt tree finds its faces there.
    ASSERT_TRUE(set.moveVertex(0, vz_Vector(0.0, 50.0, 0.0)));
    // Fetched anew, because first was obtained before the mesh changed.
    const vz_MeshBVH& moved = set.getBVH();
    const std::vector<int> far = facesIn(moved, boxPlanes({-1, 40, -1}, {1, 60, 1}));
    EXPECT_FALSE(far.empty());
    // One vertex is now at y = 50 and the rest stay within about 2 of the origin, so even half the
    // height of the bounds is above 20.
    EXPECT_GT(moved.getBoundRadius(), 20.0);

    // A new build replaces the tree too.
    ASSERT_TRUE(set.buildBox(2.0, 2.0, 2.0));
    EXPECT_EQ(set.getBVH().getFaceCount(), 6);
    EXPECT_TRUE(facesIn(set.getBVH(), boxPlanes({-1, 40, -1}, {1, 60, 1})).empty());
}

TEST(MeshBVH, ReachesEveryFaceAndOnlyFacesNearTheRegion) {
    vz_IndexFaceSet set;
    ASSERT_TRUE(set.buildSphere(16, 5.0));
    const vz_MeshBVH& bvh = set.getBVH();
    std::vector<int> all;
    // With no planes nothing is excluded, so the call has to return the whole face set.
    bvh.collectFaces(nullptr, 0, all);
    std::sort(all.begin(), all.end());
    // Comparing the sorted result with 0, 1, ... count - 1 catches a face reported twice as well
    // as a missing one.
    std::vector<int> expected(static_cast<std::size_t>(set.getFaceCount()));
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);

    // A small box at the north pole: a few faces, every one touching it.
    const std::vector<int> near = facesIn(bvh, boxPlanes({-0.5, 4.5, -0.5}, {0.5, 5.5, 0.5}));
    EXPECT_FALSE(near.empty());
    // Without this upper bound, a search that ignored the planes and returned too many faces could
    // go unnoticed.
    EXPECT_LT(near.size(), all.size() / 4);
    for (int f : near) {
        bool above = false;
        // One vertex above y = 4 is enough. That is half a unit below the region's floor at 4.5,
        // so a face that is merely close to the region is accepted as well.
        for (int v : set.getFaceVertices(f)) above = above || set.getVertexPosition(v).y > 4.0;
        EXPECT_TRUE(above) << "face " << f;
    }
}

TEST(MeshBVH, NamesTheEdgeOfEveryFaceSideAndTheVerticesNoFaceUses) {
    const std::vector<vz_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
    // Faces name their points counting from 1, while the ids read back count from 0: {1, 2, 3}
    // uses points 0, 1 and 2. The fifth point, id 4, belongs to no face.
    const std::vector<std::vector<int>> faces = {{1, 2, 3}, {1, 3, 4}};
    vz_IndexFaceSet set;
    ASSERT_TRUE(set.buildFromLists(&points, &faces, nullptr, false));
    const vz_MeshBVH& bvh = set.getBVH();
    const std::vector<int>& edges = set.getEdgeIndices();
    for (int f = 0; f < 2; ++f) {
        const std::vector<int> corners = set.getFaceVertices(f);
        const std::int32_t* faceEdges = bvh.getFaceEdges(f);
        for (int k = 0; k < 3; ++k) {
            const int e = faceEdges[k];
            ASSERT_GE(e, 0);
            const int a = corners[static_cast<std::size_t>(k)];
            // Side k runs from corner k to the next one, and the remainder closes the loop: side 2
            // of the first face joins vertices 2 and 0.
            const int b = corners[static_cast<std::size_t>((k + 1) % 3)];
            // Edge e takes the entries 2 * e and 2 * e + 1, lower vertex first. The side from 2 to
            // 0 is therefore listed as 0, 2, whichever way the face runs round.
            EXPECT_EQ(std::min(a, b), edges[2 * static_cast<std::size_t>(e)]);
            EXPECT_EQ(std::max(a, b), edges[2 * static_cast<std::size_t>(e) + 1]);
        }
    }
    EXPECT_EQ(bvh.getLooseVertices(), std::vector<std::int32_t>{4});
    // The bounds take the loose vertex in.
    EXPECT_GT(bvh.getBoundRadius(), 4.0);
}

TEST(MeshBVH, KeepsWithinSixtyFourBytesPerTriangle) {
    vz_IndexFaceSet set;
    ASSERT_TRUE(set.buildSphere(64, 1.0));
    const vz_MeshBVH& bvh = set.getBVH();
    EXPECT_LE(bvh.getByteCount(), 64u * static_cast<std::size_t>(set.getFaceCount()));
}

TEST(MeshBVH, RayFindsTheNearestFaceFromTheSidesTheFilterLets) {
    vz_IndexFaceSet set;
    ASSERT_TRUE(set.buildBox(2.0, 2.0, 2.0));
    const vz_MeshBVH& bvh = set.getBVH();
    struct Case {
        const char* what;
        double origin[3];
        double direction[3];
        // 1 lets only front sides be hit, 2 only back sides, and 0 both.
        int filter;
        bool hit;
        // The directions have length 1, so t is a distance: from z = 5 it is 4 to the near side at
        // z = 1 and 6 to the far side at z = -1. It is compared only when a hit was both expected
        // and found.
        double t;
    } cases[] = {
        {"from outside, front sides", {0.2, 0.1, 5}, {0, 0, -1}, 1, true, 4.0},
        {"from outside, back sides only: the far face", {0.2, 0.1, 5}, {0, 0, -1}, 2, true, 6.0},
        {"from inside, front sides see nothing", {0.2, 0.1, 0}, {0, 0, -1}, 1, false, 0.0},
        {"from inside, both sides", {0.2, 0.1, 0}, {0, 0, -1}, 0, true, 1.0},
        {"passing by", {3, 0, 5}, {0, 0, -1}, 0, false, 0.0},
        {"pointing away", {0.2, 0.1, 5}, {0, 0, 1}, 0, false, 0.0},
    };
    for (const Case& c : cases) {
        int face = -1;
        double t = 0.0;
        const bool hit = bvh.intersectRay(set, c.origin, c.direction, 0.0, 1e30, c.filter, face, t);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit && c.hit) {
            EXPECT_NEAR(t, c.t, 1e-9) << c.what;
        }
    }
}

}  // namespace
