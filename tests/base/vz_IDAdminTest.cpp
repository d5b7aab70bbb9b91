// SPDX-License-Identifier: MIT
#include <vz/base/vz_IDAdmin.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/ErrorCapture.h"

namespace {

// Exercises an allocator of integer ids through its public calls, at ordinary bases and at both
// ends of int. Each test is an ordered script: what a call should answer follows from the takes,
// releases, claims and presets before it. All but the test of the process-wide instance build
// their own admin, so they share no ids. The helper probes a closed range id by id, which lets a
// whole set in use be compared as one ascending vector; its counter steps past `to`, so `to` must
// stay below INT_MAX.
std::vector<int> idsInUse(const vz_IDAdmin& ids, int from, int to) {
    std::vector<int> result;
    for (int id = from; id <= to; ++id) {
        if (ids.isInUse(id)) result.push_back(id);
    }
    return result;
}

}  // namespace

TEST(IDAdmin, ReusesReleasedIdsLastReleasedFirst) {
    vz_IDAdmin ids(1);
    EXPECT_EQ(ids.takeID(), 1);
    EXPECT_EQ(ids.takeID(), 2);
    EXPECT_EQ(ids.takeID(), 3);
    // The order matters: releasing 2 and then 1 makes the next takes give 1, then 2, and only then
    // the fresh 4.
    EXPECT_TRUE(ids.releaseID(2));
    EXPECT_TRUE(ids.releaseID(1));
    EXPECT_FALSE(ids.releaseID(1));  // already released
    EXPECT_FALSE(ids.releaseID(7));  // never issued
    EXPECT_FALSE(ids.releaseID(0));  // below the base
    EXPECT_EQ(ids.peekNextID(), 1);
    EXPECT_EQ(ids.takeID(), 1);
    EXPECT_EQ(ids.takeID(), 2);
    EXPECT_EQ(ids.peekNextID(), 4);
    EXPECT_EQ(ids.takeID(), 4);
}

TEST(IDAdmin, CountsAndHighestIgnoreReleasedIds) {
    vz_IDAdmin ids(1);
    EXPECT_EQ(ids.countInUse(), 0);
    EXPECT_EQ(ids.getHighestInUse(), 0);
    for (int i = 0; i < 5; ++i) ids.takeID();
    // Releasing 5 lowers the highest to 4, while releasing 2 only leaves a gap, so the count is 5
    // - 2 = 3.
    ids.releaseID(5);
    ids.releaseID(2);
    EXPECT_EQ(ids.countInUse(), 3);
    EXPECT_EQ(ids.getHighestInUse(), 4);
    EXPECT_EQ(idsInUse(ids, -1, 8), (std::vector<int>{1, 3, 4}));
    ids.releaseID(1);
    ids.releaseID(3);
    // With 1 to 3 already released, the highest must drop from 4 past all the gaps to base - 1 =
    // 0.
    ids.releaseID(4);
    EXPECT_EQ(ids.countInUse(), 0);
    EXPECT_EQ(ids.getHighestInUse(), 0);
}

TEST(IDAdmin, ClaimReissuesOnlyReleasedIds) {
    vz_IDAdmin ids(1);
    for (int i = 0; i < 4; ++i) ids.takeID();
    ids.releaseID(2);
    ids.releaseID(3);
    EXPECT_FALSE(ids.claimID(1));  // in use
    EXPECT_FALSE(ids.claimID(0));  // below the base
    EXPECT_FALSE(ids.claimID(5));  // never issued
    // 3 was released last and is next in turn, so this claim takes 2 from behind it. If 2 still
    // waited, the final take would give 2 instead of 5.
    EXPECT_TRUE(ids.claimID(2));
    EXPECT_FALSE(ids.claimID(2));
    EXPECT_EQ(ids.countInUse(), 3);
    EXPECT_EQ(ids.takeID(), 3);  // 2 left the waiting list
    EXPECT_EQ(ids.takeID(), 5);
}

TEST(IDAdmin, NextInUseWalksTheIdsInUseAndMarksTheEnd) {
    vz_IDAdmin ids(1);
    for (int i = 0; i < 5; ++i) ids.takeID();
    ids.releaseID(2);
    ids.releaseID(5);  // in use: 1, 3, 4
    struct Case {
        int start;
        int next;
    };
    // The start need not be in use: the released 2 still leads on to 3.
    const Case cases[] = {
        {-3, 1}, {0, 1}, {1, 3}, {2, 3}, {3, 4},
        // the highest in use ends the walk (base - 1); beyond it the walk starts over at the base
        {4, 0}, {5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(ids.nextInUse(c.start), c.next);
    }
    std::vector<int> walked;
    // With base 1, 0 serves both as a start before the first id and as the end marker, so the loop
    // must test for 0 before passing it back, or the walk would begin again at 1.
    for (int id = ids.nextInUse(0); id != 0; id = ids.nextInUse(id)) walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<int>{1, 3, 4}));

    vz_IDAdmin empty(1);
    EXPECT_EQ(empty.nextInUse(0), 0);
}

TEST(IDAdmin, PresetAndResetStartAfresh) {
    vz_IDAdmin ids(0);
    ids.takeID();
    ids.takeID();
    // Leaves 0 waiting for reuse, so the peek after the preset would show 0 rather than 3 if the
    // preset kept it.
    ids.releaseID(0);
    ids.presetIDs(3);
    EXPECT_EQ(idsInUse(ids, -2, 5), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ids.peekNextID(), 3);  // the released 0 is forgotten
    EXPECT_EQ(ids.countInUse(), 3);
    // A negative count acts like zero: nothing is in use and the base is next.
    ids.presetIDs(-1);
    EXPECT_EQ(ids.countInUse(), 0);
    EXPECT_EQ(ids.peekNextID(), 0);
    ids.resetIDs(10);
    EXPECT_EQ(ids.getHighestInUse(), 9);
    EXPECT_FALSE(ids.isInUse(0));
    EXPECT_EQ(ids.takeID(), 10);
}

TEST(IDAdmin, TheProcessWideInstanceIssuesFromOne) {
    vz_IDAdmin* global = getGlobalIDAdmin();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(getGlobalIDAdmin(), global);
    // Holds only while no other code in the process keeps an id from the shared instance; the
    // release below lets a repeated run get 1 again.
    const int id = global->takeID();
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(global->releaseID(id));
}

// Bases at the ends of int: every answer stays inside int and the flags are
// never read outside their array (these overflowed before bounds were kept in
// 64 bits).
struct ExtremeBase {
    int base;
    int endMarker;  // what an empty admin answers for "base - 1"
};

class IDAdminExtremeBase : public ::testing::TestWithParam<ExtremeBase> {};

TEST_P(IDAdminExtremeBase, IssuesWalksAndReleasesWithoutOverflow) {
    const ExtremeBase c = GetParam();
    vz_IDAdmin ids(c.base);
    EXPECT_EQ(ids.getHighestInUse(), c.endMarker);
    EXPECT_EQ(ids.countInUse(), 0);
    EXPECT_FALSE(ids.isInUse(c.base));
    EXPECT_FALSE(ids.isInUse(INT_MAX));
    EXPECT_FALSE(ids.isInUse(INT_MIN));
    EXPECT_EQ(ids.peekNextID(), c.base);
    EXPECT_EQ(ids.takeID(), c.base);
    EXPECT_TRUE(ids.isInUse(c.base));
    EXPECT_EQ(ids.countInUse(), 1);
    EXPECT_EQ(ids.getHighestInUse(), c.base);
    EXPECT_EQ(ids.nextInUse(c.base), c.endMarker);
    // Probes an end of int that is not the id just issued, which for base INT_MAX has to be
    // INT_MIN.
    EXPECT_FALSE(ids.isInUse(INT_MAX == c.base ? INT_MIN : INT_MAX));
    EXPECT_FALSE(ids.claimID(INT_MAX == c.base ? INT_MIN : INT_MAX));
    EXPECT_TRUE(ids.releaseID(c.base));
    EXPECT_EQ(ids.getHighestInUse(), c.endMarker);
    EXPECT_EQ(ids.takeID(), c.base);

    // Near INT_MAX the count is cut to the ids that exist above the base.
    EXPECT_TRUE(ids.presetIDs(c.base > 0 ? INT_MAX : 3));
    // Base INT_MAX - 1 leaves 2 ids and INT_MAX leaves 1. The subtraction is evaluated only for
    // positive bases, since it would overflow int for the negative ones.
    EXPECT_EQ(ids.countInUse(), c.base > 0 ? INT_MAX - c.base + 1 : 3);
    EXPECT_EQ(ids.getHighestInUse(), c.base > 0 ? INT_MAX : c.base + 2);
    ids.resetIDs(c.base);
    EXPECT_EQ(ids.countInUse(), 0);
    EXPECT_EQ(ids.nextInUse(INT_MIN), c.endMarker);
}

// INT_MIN has no int below it, so its end marker is INT_MAX; the other markers are plainly base -
// 1.
INSTANTIATE_TEST_SUITE_P(Bases, IDAdminExtremeBase,
                         ::testing::Values(ExtremeBase{INT_MIN, INT_MAX},
                                           ExtremeBase{INT_MIN + 1, INT_MIN},
                                           ExtremeBase{INT_MAX, INT_MAX - 1},
                                           ExtremeBase{INT_MAX - 1, INT_MAX - 2}));

TEST(IDAdmin, TakingBeyondTheLargestIntIsRefusedWithAReport) {
    ErrorCapture errors;
    vz_IDAdmin ids(INT_MAX - 1);
    EXPECT_EQ(ids.takeID(), INT_MAX - 1);
    EXPECT_EQ(ids.takeID(), INT_MAX);
    // With no id left to issue, the peek answers base - 1, the same marker the refused take
    // returns.
    EXPECT_EQ(ids.peekNextID(), INT_MAX - 2);
    EXPECT_EQ(ids.takeID(), INT_MAX - 2);  // the end marker: nothing issued
    EXPECT_EQ(ids.countInUse(), 2);
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_IDAdmin", "takeID", 1, "ID Overflow."));
    EXPECT_TRUE(ids.releaseID(INT_MAX));
    EXPECT_EQ(ids.takeID(), INT_MAX);  // a released id is still handed out again
}
