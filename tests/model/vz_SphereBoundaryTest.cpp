// SPDX-License-Identifier: MIT
#include <vz/model/vz_SphereBoundary.h>

#include <gtest/gtest.h>

#include <cmath>

TEST(SphereBoundary, OnlyClearlyNegativeRadiiBecomeZero) {
    struct Case {
        double set;
        double stored;
    };
    // The limit lies between the second and third rows: -2e-8 becomes zero, while -5e-9 is close
    // enough to zero to be stored as it is.
    const Case cases[] = {{-1.0, 0.0}, {-2e-8, 0.0}, {-5e-9, -5e-9}, {0.0, 0.0}, {2.5, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        vz_SphereBoundary s;
        // Gives the radius another value first, so a result of zero must come from the second
        // call.
        s.setRadius(7.0);
        s.setRadius(c.set);
        EXPECT_EQ(s.getRadius(), c.stored);
    }
}

TEST(SphereBoundary, StartIsTheSnapshotAndEndIsNow) {
    vz_SphereBoundary mover, still;
    mover.setRadius(1.0);
    still.setRadius(1.0);
    mover.setStartCenter(vz_Vector(0.0, 0.0, 0.0));
    mover.setEndCenter(vz_Vector(10.0, 0.0, 0.0));
    still.setStartCenter(vz_Vector(5.0, 1.5, 0.0));
    still.setEndCenter(vz_Vector(5.0, 1.5, 0.0));
    EXPECT_FALSE(mover.overlaps(still));
    EXPECT_TRUE(mover.sweptOverlaps(still));
    // The centres pass 1.5 apart in y and the radii add up to 2, so contact comes at an x distance
    // of sqrt(4 - 2.25) = sqrt(1.75), about 1.32. The mover is then at x = 3.68 of 10, a time of
    // about 0.368.
    EXPECT_NEAR(mover.sweptContactTime(still), (5.0 - std::sqrt(1.75)) / 10.0, 1e-12);
    // overlaps looks at the start centres only
    mover.setStartCenter(vz_Vector(5.0, 0.0, 0.0));
    EXPECT_TRUE(mover.overlaps(still));
}
