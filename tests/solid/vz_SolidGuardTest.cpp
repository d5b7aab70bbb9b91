// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "solid/SolidTestSupport.h"
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include "support/ErrorCapture.h"

// Requests the solid cannot hold or cannot make sense of: each is refused
// with a report before anything is allocated, and the solid stays as it was.
namespace {

// Checks that solid-building requests which cannot be met return false, leave exactly one report
// and change nothing. A refusal case starts from a valid block, keeps its dumpSolid text, opens an
// ErrorCapture, makes the bad call and then compares both the report and the dump. Two of the
// tests end with a close neighbour of the bad input that must still succeed, so a check that
// refuses too much fails too.
std::vector<vz_Vector> triangleProfile() { return {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}}; }

TEST(SolidGuard, EditsBeyondTheSizeASolidHoldsAreRefusedBeforeAllocating) {
    struct Case {
        const char* method;
        // Held as a double because the expected counts run far past int: the first sphere alone
        // needs 39,999,800,000 half-edges.
        double halfEdges;
        std::function<bool(vz_Solid*)> edit;
    };
    // The counts are twice the edges. A sphere of n by n has n * (2n - 1) edges, a prism of n
    // sides 3n, and the triangle profile turned in n steps makes 2n triangles of 3 half-edges.
    // With INT_MAX the sphere's count lands just under 2^64, too large even for a signed 64-bit
    // integer.
    const Case cases[] = {
        {"makeSphere", 2.0 * 1e5 * (2.0 * 1e5 - 1), [](vz_Solid* s) { return vz_SolidEdit::makeSphere(s, 1, 100000, 100000); }},
        {"makeSphere", 2.0 * INT_MAX * (2.0 * INT_MAX - 1),
         [](vz_Solid* s) { return vz_SolidEdit::makeSphere(s, 1, INT_MAX, INT_MAX); }},
        {"makePrism", 6.0 * (1 << 30), [](vz_Solid* s) { return vz_SolidEdit::makePrism(s, 1 << 30, 1, 1); }},
        {"makeRevolution", 2.0 * (1 << 30) * 3,
         [](vz_Solid* s) { return vz_SolidEdit::makeRevolution(s, triangleProfile(), 1 << 30); }},
    };
    for (const Case& c : cases) {
        vz_Solid s;
        vz_SolidHistory history(&s);
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
        const std::string before = dumpSolid(s);
        ErrorCapture errors;
        EXPECT_FALSE(c.edit(&s)) << c.method;
        EXPECT_EQ(errors.take(),
                  ErrorCapture::report("vz_SolidEdit", c.method, 1,
                                       formatText("Size Error: the edit needs %.0f half-edges; a solid holds at most %d.",
                                                  c.halfEdges, vz_Solid::kMaxHalfEdges)))
            << c.method;
        EXPECT_EQ(dumpSolid(s), before) << c.method;
        // The history was attached before the block was made, so the one entry is the block; a
        // refused edit must not add another.
        EXPECT_EQ(history.getUndoCount(), 1) << c.method;
    }
}

TEST(SolidGuard, SweepingAFaceWithinItsPlaneIsRefused) {
    // An offset inside the face's plane folds the side faces onto it; the
    // mass properties of such a solid used to refuse afterwards.
    vz_Solid s;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 2, 2, 2));
    int top = -1;
    for (const vz_Face* f : s.getFaces()) {
        std::vector<vz_Vector> p;
        f->getOuterLoop()->getPositions(p);
        // Three corners are enough: any three corners of an upright side face include a lower one,
        // so only the top passes.
        if (p[0].z > 0.5 && p[1].z > 0.5 && p[2].z > 0.5) top = f->getId();
    }
    ASSERT_GE(top, 0);
    const std::string before = dumpSolid(s);
    // The last offset does rise, but by only about 7e-16 of its length, so a plain comparison of
    // the height with zero would let it through.
    for (const vz_Vector& offset : {vz_Vector(1, 0, 0), vz_Vector(3, -4, 0), vz_Vector(1e6, 1e6, 1e-9)}) {
        ErrorCapture errors;
        EXPECT_FALSE(vz_SolidEdit::sweepFace(&s, top, offset));
        EXPECT_EQ(errors.take(), ErrorCapture::report("vz_SolidEdit", "sweepFace", 1,
                                                      "Degenerate Error: the offset does not leave the face's plane."));
        EXPECT_EQ(dumpSolid(s), before);
    }
    // Out of the plane it still sweeps, and the mass properties hold.
    ASSERT_TRUE(vz_SolidEdit::sweepFace(&s, top, {0.5, 0, 1}));
    vz_MassProperties mass;
    ASSERT_TRUE(mass.compute(s));
    // The block holds 8. The 2 by 2 top raised by 1 adds 4, and the sideways 0.5 only shears that
    // part without changing its volume.
    EXPECT_NEAR(mass.getVolume(), 8.0 + 4.0, 1e-12);
}

TEST(SolidGuard, ArrayBuildRefusesPositionsThatAreNotFinite) {
    // Four outward triangles in which every edge is run once in each direction, as a closed
    // surface needs.
    const int tetra[] = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    for (const vz_Vector& bad : {vz_Vector(kNaN, 0, 0), vz_Vector(0, kInf, 0), vz_Vector(0, 0, -kInf)}) {
        std::vector<vz_Vector> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Vertex 2 is a corner of three of the triangles, so the bad position cannot be passed
        // over as unused.
        p[2] = bad;
        vz_Solid s;
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
        const std::string before = dumpSolid(s);
        ErrorCapture errors;
        EXPECT_FALSE(s.buildFromArrays(4, 3, tetra, 4, p.data(), 0));
        EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Solid", "buildFromArrays", 4,
                                                      "Position Error: vertex 2 is not finite."));
        EXPECT_EQ(dumpSolid(s), before);
    }
    // A position no face uses makes no vertex, so it may be anything.
    std::vector<vz_Vector> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {kNaN, kNaN, kNaN}};
    vz_Solid s;
    EXPECT_TRUE(s.buildFromArrays(4, 3, tetra, 5, p.data(), 0));
    EXPECT_EQ(s.getVertexCount(), 4);
}

}  // namespace
