// SPDX-License-Identifier: MIT
// The pick volume's clipping tests as plain math: with the identity as the
// clip matrix, model coordinates are clip coordinates, the volume is the
// cube -1 ... 1 and a point's window depth is (z + 1) / 2.
#include <gtest/gtest.h>

#include <cmath>

#include <vz/math/vz_Matrix.h>
#include <vz/render/vz_PickVolume.h>

namespace {

constexpr int kView = 64;

vz_PickVolume cube(double margin = 0.0) {
    vz_PickVolume v;
    v.set(vz_Matrix(), margin, kView, kView);
    return v;
}

}  // namespace

TEST(PickVolume, PointsInsideOrOnThePlanesAreHitAtTheirDepth) {
    struct Case {
        double x, y, z;
        double margin;
        bool hit;
        double depth;
    } cases[] = {
        {0, 0, 0, 0, true, 0.5},
        {1, -1, -1, 0, true, 0},      // a corner of the volume
        {1.01, 0, 0.5, 0, false, 0},  // just right of it
        {0, 0, 1.5, 0, false, 0},     // beyond the far plane
        {1.05, 0, 0.5, 0.1, true, 0.75},  // a wider volume keeps it
        {0.95, 0, 0.5, -0.1, false, 0},   // a narrower one drops it
    };
    for (const Case& c : cases) {
        vz_PickVolume::DepthRange r;
        cube(c.margin).testPoint(c.x, c.y, c.z, r);
        EXPECT_EQ(r.hit, c.hit) << c.x << " " << c.y << " " << c.z;
        if (c.hit) {
            EXPECT_DOUBLE_EQ(r.nearDepth, c.depth);
        }
    }
}

TEST(PickVolume, SegmentsKeepTheirClippedPartOnlyWhenItHasLength) {
    struct Case {
        double a[3], b[3];
        bool hit;
        double nearDepth, farDepth;
    } cases[] = {
        {{0, 0, -2}, {0, 0, 0.5}, true, 0.0, 0.75},  // enters through the near plane
        {{-3, 0, 0}, {3, 0, 0}, true, 0.5, 0.5},     // crosses the volume
        {{1, 0, 0}, {2, 0, 0}, false, 0, 0},         // touches it in one point
        {{2, 2, 0}, {3, -2, 0}, false, 0, 0},        // passes by
    };
    for (const Case& c : cases) {
        vz_PickVolume::DepthRange r;
        cube().testSegment(c.a, c.b, r);
        EXPECT_EQ(r.hit, c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(r.nearDepth, c.nearDepth, 1e-12);
        EXPECT_NEAR(r.farDepth, c.farDepth, 1e-12);
    }
}

TEST(PickVolume, FacesAreCulledByTheirWindingAsTheDrawStateSays) {
    // Counter-clockwise seen from +z (the viewer): the front.
    const double front[3][3] = {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0, 0.5, 0}};
    const double back[3][3] = {{-0.5, -0.5, 0}, {0, 0.5, 0}, {0.5, -0.5, 0}};
    struct Case {
        bool cullEnabled, cullFront;
        bool frontHit, backHit;
    } cases[] = {
        {true, false, true, false},
        {true, true, false, true},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        vz_PickDrawState state;
        state.cullEnabled = c.cullEnabled;
        state.cullFront = c.cullFront;
        vz_PickVolume::DepthRange f, b;
        cube().testPolygon(state, front, 3, f);
        cube().testPolygon(state, back, 3, b);
        EXPECT_EQ(f.hit, c.frontHit);
        EXPECT_EQ(b.hit, c.backHit);
    }
}

TEST(PickVolume, FacesAreClippedToTheVolumeAndOffsetByTheirSlope) {
    // A quad sloping in depth, from z = -0.5 at x = -2 to z = 0.5 at x = 2,
    // of which only -1 <= x <= 1 lies inside: depths 0.375 ... 0.625.
    const double quad[4][3] = {{-2, -0.5, -0.5}, {2, -0.5, 0.5}, {2, 0.5, 0.5}, {-2, 0.5, -0.5}};
    vz_PickDrawState state;
    vz_PickVolume::DepthRange plain;
    cube().testPolygon(state, quad, 4, plain);
    ASSERT_TRUE(plain.hit);
    EXPECT_NEAR(plain.nearDepth, 0.375, 1e-12);
    EXPECT_NEAR(plain.farDepth, 0.625, 1e-12);

    // Window depth changes by 0.125 per clip unit of x, and a pixel of the
    // 64-pixel view is 1/32 of a unit: 1/256 per pixel, so factor 2 offsets
    // every depth by 2/256.
    state.offsetEnabled = true;
    state.offsetFactor = 2.0;
    vz_PickVolume::DepthRange offset;
    cube().testPolygon(state, quad, 4, offset);
    EXPECT_NEAR(offset.nearDepth, 0.375 + 2.0 / 256.0, 1e-12);
    EXPECT_NEAR(offset.farDepth, 0.625 + 2.0 / 256.0, 1e-12);

    // Wholly to one side: nothing.
    const double aside[3][3] = {{1.5, 0, 0}, {3, 0, 0}, {2, 1, 0}};
    vz_PickVolume::DepthRange none;
    cube().testPolygon(vz_PickDrawState(), aside, 3, none);
    EXPECT_FALSE(none.hit);
}

TEST(PickVolume, SpheresOutsideASearchPlaneAreRejected) {
    const double centre[3] = {3, 0, 0};
    EXPECT_TRUE(cube().sphereOutside(centre, 1.0));
    EXPECT_FALSE(cube().sphereOutside(centre, 2.5));
}
