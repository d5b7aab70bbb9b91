// SPDX-License-Identifier: MIT
// The flat-shaded copy of a face set that the renderers draw as arrays: one
// vertex per face corner with its face's normal, rebuilt after a change.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_IndexFaceSet.h>

namespace {

// Every corner of the copy matches the position of its vertex and the normal
// of its face.
void expectFlatCopyMatches(const vz_IndexFaceSet& set) {
    // The face indices form one flat list with this many entries per face, 3 for triangles and 4
    // for quads.
    const int corners = set.getCornerCount();
    const std::vector<int>& idx = set.getFaceIndices();
    const std::vector<vz_FVector>& pos = set.getFlatPositions();
    const std::vector<vz_FVector>& nor = set.getFlatNormals();
    // The loop indexes all three arrays with one counter, so a size mismatch must end the helper
    // here.
    ASSERT_EQ(pos.size(), idx.size());
    ASSERT_EQ(nor.size(), idx.size());
    for (std::size_t i = 0; i < idx.size(); ++i) {
        const vz_Vector p = set.getVertexPosition(idx[i]);
        // Integer division turns a corner into its face: with quads, corner 6 belongs to face 1.
        const vz_Vector n = set.getFaceNormal(static_cast<int>(i) / corners);
        EXPECT_FLOAT_EQ(pos[i].x, static_cast<float>(p.x)) << "corner " << i;
        EXPECT_FLOAT_EQ(pos[i].y, static_cast<float>(p.y)) << "corner " << i;
        EXPECT_FLOAT_EQ(pos[i].z, static_cast<float>(p.z)) << "corner " << i;
        EXPECT_FLOAT_EQ(nor[i].x, static_cast<float>(n.x)) << "corner " << i;
        EXPECT_FLOAT_EQ(nor[i].y, static_cast<float>(n.y)) << "corner " << i;
        EXPECT_FLOAT_EQ(nor[i].z, static_cast<float>(n.z)) << "corner " << i;
    }
}

}  // namespace

TEST(IndexFaceSetFlat, CopyRepeatsEveryCornerWithItsFaceNormal) {
    struct Case {
        const char* what;
        bool box;
    } const cases[] = {{"box of quads", true}, {"sphere of triangles", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vz_IndexFaceSet set;
        ASSERT_TRUE(c.box ? set.buildBox(2, 3, 4) : set.buildSphere(3, 2.0));
        // The flat copy takes its normals from the face normals, so those are brought up to date
        // first.
        set.updateFaceNormals();
        set.updateFlatArrays();
        expectFlatCopyMatches(set);
    }
}

TEST(IndexFaceSetFlat, CopyFollowsMovedVerticesSetNormalsAndRebuilds) {
    vz_IndexFaceSet set;
    ASSERT_TRUE(set.buildBox(2, 2, 2));
    EXPECT_TRUE(set.getFlatPositions().empty());  // nothing until asked for
    set.updateFaceNormals();
    set.updateFlatArrays();
    expectFlatCopyMatches(set);

    ASSERT_TRUE(set.moveVertex(0, vz_Vector(3, 3, 3)));
    set.updateFaceNormals();
    set.updateFlatArrays();
    expectFlatCopyMatches(set);

    // There is no updateFaceNormals here: a normal set by hand must by itself make the next
    // updateFlatArrays refresh the copy.
    ASSERT_TRUE(set.setFaceNormal(2, vz_Vector(0, 0, 1)));
    set.updateFlatArrays();
    expectFlatCopyMatches(set);

    // The sphere has triangles where the box had quads, so the copy has to change its size as well
    // as its values.
    ASSERT_TRUE(set.buildSphere(2, 1.0));
    set.updateFaceNormals();
    set.updateFlatArrays();
    expectFlatCopyMatches(set);

    vz_IndexFaceSet clone;
    // The clone gets a finished flat copy of its own first, so that cloneFrom has an outdated one
    // to replace.
    ASSERT_TRUE(clone.buildBox(1, 1, 1));
    clone.updateFaceNormals();
    clone.updateFlatArrays();
    ASSERT_TRUE(clone.cloneFrom(&set));
    clone.updateFaceNormals();
    clone.updateFlatArrays();
    expectFlatCopyMatches(clone);
}
