// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "solid/SolidGeometryTestShapes.h"
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidTessellation.h>
#include "support/ErrorCapture.h"

namespace {

// The face's area (outer loop less rings) and unit normal from its loops.
struct FaceMeasure {
    double area = 0;
    vz_Vector normal;
};

// Takes each face's measures from its loops alone, independently of the tessellation under test.
// The Newell vector of a loop is twice its area long, so a 4 by 4 square with a 2 by 2 ring gives
// 0.5 * 32 - 0.5 * 8 = 12. The first loop is taken as the outer one; it must have some area, since
// its vector is divided by its length.
std::map<int, FaceMeasure> faceMeasures(const vz_Solid& solid) {
    std::map<int, FaceMeasure> out;
    std::vector<vz_Vector> points;
    for (const vz_Face* face : solid.getFaces()) {
        // Fillers get no entry because the tessellation leaves them out too.
        if (face->isFiller()) continue;
        FaceMeasure m;
        bool outer = true;
        for (const vz_Loop* loop : face->getLoops()) {
            loop->getPositions(points);
            const vz_Vector n = newellOf(points);
            if (outer) m.normal = n / n.length();
            m.area += (outer ? 0.5 : -0.5) * n.length();
            outer = false;
        }
        out[face->getId()] = m;
    }
    return out;
}

}  // namespace

// Two checks work together: each triangle must turn the same way as its face, and the triangles of
// a face must add up to its area. A missing or doubled triangle breaks the sum, a flipped one the
// direction.
TEST(SolidTessellation, TrianglesCoverEveryFaceAndFaceOutward) {
    const struct {
        const char* name;
        std::vector<LoopList> faces;
    } cases[] = {
        {"cube", boxFaces({0, 0, 0}, {2, 2, 2})},
        {"cube with a through-hole", holedCubeQuadFaces(4.0, 2.0)},
        {"hexagonal prism", prismFaces(6, 1.0, 2.0)},
        {"cube with a through-hole, ringed faces", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Solid solid;
        // An empty face list marks the case whose faces carry rings; it needs the separate
        // builder.
        if (c.faces.empty()) {
            buildRingHoledCube(4.0, 2.0, solid);
        } else {
            buildSolid(c.faces, solid);
        }
        vz_SolidTessellation mesh;
        ASSERT_TRUE(mesh.build(solid));
        EXPECT_EQ(mesh.getFaceCount(), solid.getFaceCount());
        ASSERT_EQ(mesh.getPositions().size(), static_cast<std::size_t>(solid.getVertexCount()));
        for (std::size_t i = 0; i < mesh.getPositions().size(); ++i) {
            // Positions are copied, not recomputed, so they must match exactly. The vertex ids
            // lead from a mesh index back to the solid's vertex.
            EXPECT_EQ(mesh.getPositions()[i],
                      solid.findVertex(mesh.getVertexIds()[i])->getPosition());
        }
        const std::map<int, FaceMeasure> want = faceMeasures(solid);
        std::map<int, double> area;
        const std::vector<int>& t = mesh.getTriangles();
        ASSERT_EQ(mesh.getTriangleFaces().size(), t.size() / 3);
        for (std::size_t i = 0; i < t.size(); i += 3) {
            // Three indices make one triangle, so the triangle that starts at index i has its face
            // at i / 3.
            const int face = mesh.getTriangleFaces()[i / 3];
            const vz_Vector& a = mesh.getPositions()[t[i]];
            const vz_Vector n = cross(mesh.getPositions()[t[i + 1]] - a, mesh.getPositions()[t[i + 2]] - a);
            EXPECT_GT(dot(n, want.at(face).normal), 0.0) << "face " << face;
            area[face] += 0.5 * n.length();
        }
        // A face that received no triangle reads as 0 from the map here and so fails against its
        // true area.
        for (const auto& [face, m] : want) EXPECT_NEAR(area[face], m.area, 1e-12) << "face " << face;
    }
}

TEST(SolidTessellation, FaceSetKeepsConvexQuadsAndOtherwiseTakesTriangles) {
    vz_Solid cube;
    buildSolid(boxFaces({0, 0, 0}, {1, 1, 1}), cube);
    vz_IndexFaceSet quads;
    std::vector<int> ids;
    ASSERT_TRUE(vz_solidToFaceSet(cube, quads, &ids));
    EXPECT_EQ(quads.getFaceKind(), VZ_FACE_QUADS);
    EXPECT_EQ(quads.getFaceCount(), 6);
    EXPECT_EQ(quads.getVertexCount(), 8);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    vz_Solid prism;
    buildSolid(prismFaces(5, 1.0, 1.0), prism);
    vz_IndexFaceSet triangles;
    ASSERT_TRUE(vz_solidToFaceSet(prism, triangles, &ids));
    EXPECT_EQ(triangles.getFaceKind(), VZ_FACE_TRIANGLES);
    // Each pentagon is cut into 5 - 2 = 3 triangles and each of the five side quads into 2, which
    // makes 6 + 10 = 16.
    EXPECT_EQ(triangles.getFaceCount(), 2 * 3 + 5 * 2);
    EXPECT_EQ(triangles.getVertexCount(), 10);
    // The vector still held the cube's six ids, so this also shows that the call replaces old
    // contents and does not append to them.
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids[0], 0);  // the top's three triangles first
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[3], 1);
    // The last of the 16 triangles belongs to the seventh face, after two caps and four other
    // sides.
    EXPECT_EQ(ids[15], 6);
}

TEST(SolidTessellation, FillerFacesAreLeftOut) {
    std::vector<LoopList> open = boxFaces({0, 0, 0}, {1, 1, 1});
    open.pop_back();  // no bottom
    vz_Solid solid;
    buildSolid(open, solid);
    ASSERT_EQ(solid.getFaceCount(), 6);  // five and the filler
    vz_IndexFaceSet faceSet;
    ASSERT_TRUE(vz_solidToFaceSet(solid, faceSet));
    // The filler closes the solid where the bottom is missing, but it is no part of the shape, so
    // only the five given faces come out.
    EXPECT_EQ(faceSet.getFaceCount(), 5);
}

TEST(SolidTessellation, UntessellableSolidsAreRefusedAndLeaveTheFaceSetAsItWas) {
    std::vector<LoopList> bent = boxFaces({0, 0, 0}, {1, 1, 1});
    for (LoopList& face : bent) {
        for (vz_Vector& p : face[0]) {
            // The corner has to move in all three faces that share it, or the solid would no
            // longer join up there. Each of those faces then has one corner off the plane of its
            // other three.
            if (p == vz_Vector(0, 0, 0)) p = vz_Vector(-0.1, 0.2, -0.3);
        }
    }
    vz_Solid bentCube;
    buildSolid(bent, bentCube);
    vz_Solid empty;
    vz_IndexFaceSet faceSet;
    // The solid starts as a cube only to give the face set six faces that the refused calls could
    // spoil; it is cleared afterwards.
    buildSolid(boxFaces({0, 0, 0}, {1, 1, 1}), empty);
    ASSERT_TRUE(vz_solidToFaceSet(empty, faceSet));
    empty.clear();

    ErrorCapture errors;
    EXPECT_FALSE(vz_solidToFaceSet(bentCube, faceSet));
    // One pair of reports although three faces are bent: the build stops at the first face that
    // fails, and the tessellator's report comes before its own.
    EXPECT_EQ(errors.take(),
              ErrorCapture::report("vz_PolygonTessellator", "tessellate", 3, "Non-Planar Face.") +
                  ErrorCapture::report("vz_SolidTessellation", "build", 2, "Tessellation Error."));
    EXPECT_FALSE(vz_solidToFaceSet(empty, faceSet));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_SolidTessellation", "build", 1, "Empty Solid."));
    // Still the six faces filled in before the two refused calls.
    EXPECT_EQ(faceSet.getFaceCount(), 6);

    vz_SolidTessellation mesh;
    EXPECT_FALSE(mesh.fillFaceSet(faceSet));  // nothing built
    EXPECT_FALSE(mesh.build(empty));
    errors.take();
    // After a refused build the mesh holds no triangles.
    EXPECT_TRUE(mesh.getTriangles().empty());
}
