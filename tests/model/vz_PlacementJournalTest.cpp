// SPDX-License-Identifier: MIT
#include <vz/model/vz_PlacementJournal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <vz/model/vz_Model.h>

namespace {

using Moved = std::vector<const vz_MatrixAdmin*>;

// Compares addresses only, so it never looks into the models listed.
bool holds(const Moved& moved, const vz_MatrixAdmin* m) {
    return std::find(moved.begin(), moved.end(), m) != moved.end();
}

}  // namespace

TEST(PlacementJournal, NamesWhatMovedSinceAStampAndNothingElse) {
    vz_Model a, b, c;
    // The newer of the two stamps, so that neither model's state so far counts as a later move.
    const std::uint64_t since = a.getPlacementRevision() > c.getPlacementRevision()
                                    ? a.getPlacementRevision()
                                    : c.getPlacementRevision();
    b.glPlace(1, 2, 3);
    b.glSetAngle(0.1, 0, 0);  // the same object again
    vz_Model parent;
    c.setParentModel(&parent, false);  // a new parent moves c in world terms
    Moved moved;
    ASSERT_TRUE(vz_PlacementJournal::movedSince(since, moved));
    EXPECT_TRUE(holds(moved, &b));
    EXPECT_TRUE(holds(moved, &c));
    EXPECT_FALSE(holds(moved, &a));
    // Two changes to b in a row give one entry, not two.
    EXPECT_EQ(std::count(moved.begin(), moved.end(), &b), 1);

    Moved later;
    ASSERT_TRUE(vz_PlacementJournal::movedSince(b.getPlacementRevision() > c.getPlacementRevision()
                                                    ? b.getPlacementRevision()
                                                    : c.getPlacementRevision(),
                                                later));
    // A stamp equal to a model's latest change excludes that change, so asking from the newest
    // stamp finds nothing.
    EXPECT_TRUE(later.empty());
}

TEST(PlacementJournal, AQuestionReachingBeyondWhatItKeptIsUnknown) {
    vz_Model first;
    first.glPlace(1, 0, 0);
    // One below the model's stamp, so a full answer would have to include this very change, which
    // the loop then pushes out.
    const std::uint64_t old = first.getPlacementRevision() - 1;
    // Two models in turn, so no change folds into the one before it.
    vz_Model x, y;
    for (std::size_t i = 0; i < vz_PlacementJournal::kCapacity; ++i) {
        (i % 2 ? x : y).glShift(1, 0, 0);
    }
    // Starts with one entry so that clearing or appending on failure would show in the size.
    Moved moved{&first};
    EXPECT_FALSE(vz_PlacementJournal::movedSince(old, moved));
    EXPECT_EQ(moved.size(), 1u);  // untouched
    // A recent stamp is still answered.
    Moved recent;
    const std::uint64_t now = x.getPlacementRevision();
    y.glShift(0, 1, 0);
    ASSERT_TRUE(vz_PlacementJournal::movedSince(now, recent));
    // Whichever of x and y the loop moved last, only y has changed since x's stamp.
    EXPECT_EQ(recent, Moved{&y});
}
