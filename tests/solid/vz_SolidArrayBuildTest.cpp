// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vz/shape/vz_IndexFaceSet.h>
#include "solid/SolidTestSupport.h"
#include <vz/solid/vz_Solid.h>
#include "support/ErrorCapture.h"

namespace {

// A mesh in the form buildFromArrays reads: corners holds the number of corners of each face,
// indices lists the corners of all faces one after another, and positions is shared. The corner
// counts must add up to the length of indices.
struct FaceList {
    std::vector<int> corners;
    std::vector<int> indices;
    std::vector<vz_Vector> positions;
};

// Unit cube, faces counter-clockwise seen from outside.
FaceList cube() {
    // Neighbouring faces run along their common edge in opposite directions: the first face goes
    // from 1 to 0 and the third from 0 to 1. The build depends on this to pair half-edges.
    return {{4, 4, 4, 4, 4, 4},
            {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7},
            {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
}

FaceList tetrahedron() {
    return {{3, 3, 3, 3},
            {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3},
            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// n x n open grid of quadrilaterals in the z = 0 plane, facing +z.
FaceList grid(int n) {
    FaceList g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) g.positions.push_back({double(i), double(j), 0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Vertices are stored row by row with n + 1 in each row, so a is the lower left corner
            // of the cell. For n = 3 and i = j = 1 the cell is 5, 6, 10, 9, counter-clockwise seen
            // from +z.
            const int a = j * (n + 1) + i;
            g.corners.push_back(4);
            g.indices.insert(g.indices.end(), {a, a + 1, a + n + 2, a + n + 1});
        }
    return g;
}

// Passes the number of faces and of positions but not the length of indices, so the lists in f
// must fit together for the read to stay in bounds.
bool build(vz_Solid& s, const FaceList& f) {
    return s.buildFromArrays(static_cast<int>(f.corners.size()), f.corners.data(), f.indices.data(),
                             static_cast<int>(f.positions.size()), f.positions.data());
}

struct BuildCase {
    const char* name;
    FaceList faces;
    // The expected counts include filler elements. The 3 x 3 grid has 16 vertices, 24 edges and 9
    // + 1 faces, and 16 - 24 + 10 = 2, as for a closed surface without holes.
    SolidCounts counts;
    bool closed;
};

TEST(SolidArrayBuild, BuildsClosedAndOpenSurfacesWithConsistentLinks) {
    const BuildCase cases[] = {
        {"cube", cube(), {8, 12, 6, 6, 1, 0}, true},
        {"tetrahedron", tetrahedron(), {4, 6, 4, 4, 1, 0}, true},
        // 9 real faces and one filler face along the 12-edge boundary.
        {"open grid", grid(3), {16, 24, 10, 10, 1, 0}, false},
    };
    for (const BuildCase& c : cases) {
        vz_Solid s;
        ASSERT_TRUE(build(s, c.faces)) << c.name;
        expectSolid(s, c.counts, c.name);
        EXPECT_EQ(s.isClosed(), c.closed) << c.name;
    }
}

// Fixes the numbering callers may rely on: faces, loops, vertices and half-edges take their ids
// from their places in the input arrays.
TEST(SolidArrayBuild, IdsFollowTheInputOrder) {
    vz_Solid s;
    const FaceList c = cube();
    ASSERT_TRUE(build(s, c));
    std::vector<vz_Vector> loop;
    for (int f = 0; f < 6; ++f) {
        const vz_Face* face = s.findFace(f);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getOuterLoop()->getId(), f);
        EXPECT_EQ(face->getOuterLoop()->getLength(), 4);
        // Half-edge ids follow the index array. With four corners per face, face f starts at 4f,
        // so face 2 starts at 8.
        EXPECT_EQ(face->getOuterLoop()->getHalfEdge()->getId(), 4 * f);
        face->getOuterLoop()->getPositions(loop);
        ASSERT_EQ(loop.size(), 4u);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(loop[k], c.positions[c.indices[4 * f + k]]);
    }
    for (int v = 0; v < 8; ++v) EXPECT_EQ(s.findVertex(v)->getPosition(), c.positions[v]);
    // Ids outside the range give a null pointer: 6 is one past the last face and -1 lies below the
    // first vertex.
    EXPECT_EQ(s.findFace(6), nullptr);
    EXPECT_EQ(s.findVertex(-1), nullptr);
    int last = -1;
    for (const vz_Edge* e : s.getEdges()) {
        // Strictly rising ids also rule out an edge listed twice.
        EXPECT_GT(e->getId(), last);
        last = e->getId();
        EXPECT_EQ(e->getHalfEdge(0)->getMate(), e->getHalfEdge(1));
        // The two halves run in opposite directions, so the start of one is the end of the other,
        // found as the vertex of the next half-edge.
        EXPECT_EQ(e->getHalfEdge(0)->getVertex(), e->getHalfEdge(1)->getNext()->getVertex());
    }
}

TEST(SolidArrayBuild, OpenGridBoundaryIsOneFillerFace) {
    vz_Solid s;
    ASSERT_TRUE(build(s, grid(2)));
    int fillers = 0;
    for (const vz_Face* f : s.getFaces()) {
        if (!f->isFiller()) continue;
        ++fillers;
        // The four real faces take ids 0 to 3 and the filler follows. Its loop has 4 * 2 = 8
        // half-edges, one for each boundary edge of the 2 x 2 grid.
        EXPECT_EQ(f->getId(), 4);
        EXPECT_EQ(f->getOuterLoop()->getLength(), 8);
    }
    EXPECT_EQ(fillers, 1);
}

struct RefusalCase {
    const char* name;
    FaceList faces;
    int code;
};

TEST(SolidArrayBuild, RefusesBadInputAndLeavesTheSolidUnchanged) {
    FaceList outOfRange = tetrahedron();
    // The tetrahedron has vertices 0 to 3, so 4 is the first index out of range.
    outOfRange.indices[4] = 4;
    FaceList negative = tetrahedron();
    negative.indices[0] = -1;
    FaceList twoCorners = tetrahedron();
    // The counts still add up to 12, so the index array is used up exactly and the short faces are
    // the fault.
    twoCorners.corners = {3, 3, 3, 2, 1};
    FaceList repeated = tetrahedron();
    // The first face becomes 0, 2, 0.
    repeated.indices[2] = 0;
    FaceList flipped = tetrahedron();  // one face turned the other way
    // The second face changes from 0, 1, 3 to 0, 3, 1, so it runs along its shared edges in the
    // same direction as its neighbours.
    std::swap(flipped.indices[4], flipped.indices[5]);
    FaceList threeOnAnEdge = tetrahedron();
    threeOnAnEdge.positions.push_back({1, 1, 1});
    threeOnAnEdge.corners.push_back(3);
    // The edge from 0 to 1 already has its two faces, and this triangle would be the third.
    threeOnAnEdge.indices.insert(threeOnAnEdge.indices.end(), {0, 1, 4});
    // Two tetrahedra sharing only vertex 0: two fans around one vertex.
    FaceList bowtie = tetrahedron();
    bowtie.positions.insert(bowtie.positions.end(), {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}});
    bowtie.corners.insert(bowtie.corners.end(), {3, 3, 3, 3});
    // Within each tetrahedron every edge still has its two opposite sides, so the edge check finds
    // nothing and only the check around vertices can refuse the mesh.
    bowtie.indices.insert(bowtie.indices.end(), {0, 5, 4, 0, 4, 6, 4, 5, 6, 5, 0, 6});
    // Two open triangles touching at a corner: the boundary passes it twice.
    FaceList touching = {{3, 3}, {0, 1, 2, 0, 3, 4}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}};
    const RefusalCase cases[] = {
        {"index out of range", outOfRange, 4},
        {"negative index", negative, 4},
        {"face of two corners", twoCorners, 3},
        {"vertex twice in a face", repeated, 5},
        {"neighbours of opposite orientation", flipped, 6},
        {"three faces on an edge", threeOnAnEdge, 6},
        {"two fans around a vertex", bowtie, 7},
        {"boundary through a vertex twice", touching, 7},
    };
    for (const RefusalCase& c : cases) {
        vz_Solid s;
        // Starts from a filled solid, so the dumps taken before and after can reveal a partial
        // change; on an empty solid much of that would not show.
        ASSERT_TRUE(build(s, cube()));
        const std::string before = dumpSolid(s);
        ErrorCapture cap;
        EXPECT_FALSE(build(s, c.faces)) << c.name;
        const std::string report = cap.take();
        // rfind with position 0 finds the text only at the very start, so this is a prefix check.
        // It fixes the class, method and code but leaves the message open.
        EXPECT_EQ(report.rfind("vz_Solid::buildFromArrays -- ErrorCode " + std::to_string(c.code) + "\n", 0), 0u)
            << c.name << ": " << report;
        EXPECT_EQ(dumpSolid(s), before) << c.name;
    }
}

TEST(SolidArrayBuild, RefusesNullArraysAndEmptyFaceLists) {
    vz_Solid s;
    const FaceList c = cube();
    ErrorCapture cap;
    EXPECT_FALSE(s.buildFromArrays(6, nullptr, c.indices.data(), 8, c.positions.data()));
    EXPECT_FALSE(s.buildFromArrays(6, c.corners.data(), nullptr, 8, c.positions.data()));
    EXPECT_FALSE(s.buildFromArrays(6, c.corners.data(), c.indices.data(), 8, nullptr));
    // All arrays are valid here, so the count of zero alone causes the refusal, with code 1
    // instead of 2.
    EXPECT_FALSE(s.buildFromArrays(0, c.corners.data(), c.indices.data(), 8, c.positions.data()));
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Solid", "buildFromArrays", 2, "Null Array Error.") +
                              ErrorCapture::report("vz_Solid", "buildFromArrays", 2, "Null Array Error.") +
                              ErrorCapture::report("vz_Solid", "buildFromArrays", 2, "Null Array Error.") +
                              ErrorCapture::report("vz_Solid", "buildFromArrays", 1, "Face Count Error."));
    EXPECT_TRUE(s.isEmpty());
}

TEST(SolidArrayBuild, FaceSetTransfersItsMeshWithBaseZero) {
    vz_IndexFaceSet box;
    ASSERT_TRUE(box.buildBox(2, 4, 6));
    vz_Solid s;
    EXPECT_TRUE(box.transferToSolid(&s));
    expectSolid(s, {8, 12, 6, 6, 1, 0}, "box");
    EXPECT_TRUE(s.isClosed());
    // The vertices must keep both their order and their exact coordinates through the transfer.
    for (int v = 0; v < 8; ++v) EXPECT_EQ(s.findVertex(v)->getPosition(), vz_Vector(box.getVertexPosition(v)));
    EXPECT_FALSE(box.transferToSolid(nullptr));
    vz_IndexFaceSet empty;
    vz_Solid untouched;
    // A face set without a mesh is refused, and the target stays empty.
    EXPECT_FALSE(empty.transferToSolid(&untouched));
    EXPECT_TRUE(untouched.isEmpty());
}

}  // namespace
