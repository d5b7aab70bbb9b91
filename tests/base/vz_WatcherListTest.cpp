// SPDX-License-Identifier: MIT
#include <vz/base/vz_WatcherList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <vz/base/vz_Allocation.h>
#include <vz/base/vz_ListSlot.h>

namespace {

struct Holder {
    int id;
};

struct SlotHolder {
    vz_ListSlot slot;
};

struct HolderSlot {
    static vz_ListSlot* of(const SlotHolder* h) { return const_cast<vz_ListSlot*>(&h->slot); }
};

}  // namespace

// Short and long lists (past the point where an index is kept) follow the
// same rules: a holder is listed once, removal of an absent one changes
// nothing, and notifyAll tells the holders in the order they were added.
TEST(WatcherList, HoldersAreListedOnceAndToldInOrderAtAnyLength) {
    for (int count : {1, 5, 16, 17, 40, 1000}) {
        SCOPED_TRACE(count);
        std::vector<Holder> holders(static_cast<std::size_t>(count));
        vz_WatcherList<Holder> list;
        std::vector<Holder*> expected;
        std::mt19937 rng(static_cast<unsigned>(count));
        for (int step = 0; step < 6 * count; ++step) {
            Holder* h = &holders[rng() % holders.size()];
            if (rng() % 3 != 0) {
                list.add(h);
                if (std::find(expected.begin(), expected.end(), h) == expected.end())
                    expected.push_back(h);
            } else {
                list.remove(h);
                expected.erase(std::remove(expected.begin(), expected.end(), h), expected.end());
            }
            ASSERT_EQ(list.size(), expected.size());
            ASSERT_EQ(list.contains(h), std::find(expected.begin(), expected.end(), h) != expected.end());
        }
        list.add(nullptr);
        std::vector<Holder*> told;
        list.notifyAll([&](Holder* h) {
            told.push_back(h);
            list.remove(h);  // a holder leaving while being told
        });
        EXPECT_EQ(told, expected);
        EXPECT_EQ(list.size(), 0u);
    }
}

// Holders that keep a slot, listed by two lists at once (each holder's slot
// serves the first list that took it, the other list indexes it), follow the
// same rules; while the holders are told, those not told yet count as no
// longer listed, and a holder added again meanwhile stays listed.
TEST(WatcherList, HoldersWithSlotsSharedByTwoListsFollowTheSameRules) {
    for (int count : {5, 17, 400}) {
        SCOPED_TRACE(count);
        std::vector<SlotHolder> holders(static_cast<std::size_t>(count));
        vz_WatcherList<SlotHolder, HolderSlot> lists[2];
        std::vector<SlotHolder*> expected[2];
        std::mt19937 rng(static_cast<unsigned>(count) + 7u);
        for (int step = 0; step < 12 * count; ++step) {
            const int k = static_cast<int>(rng() % 2);
            SlotHolder* h = &holders[rng() % holders.size()];
            std::vector<SlotHolder*>& e = expected[k];
            if (rng() % 3 != 0) {
                lists[k].add(h);
                if (std::find(e.begin(), e.end(), h) == e.end()) e.push_back(h);
            } else {
                lists[k].remove(h);
                e.erase(std::remove(e.begin(), e.end(), h), e.end());
            }
            ASSERT_EQ(lists[k].size(), e.size());
            ASSERT_EQ(lists[k].contains(h), std::find(e.begin(), e.end(), h) != e.end());
        }
        // List 0 tells its holders; the first told adds the last one again.
        SlotHolder* last = expected[0].empty() ? nullptr : expected[0].back();
        std::vector<SlotHolder*> told;
        lists[0].notifyAll([&](SlotHolder* h) {
            if (told.empty() && last != nullptr && last != h) {
                EXPECT_FALSE(lists[0].contains(last));
                lists[0].add(last);
            }
            told.push_back(h);
            EXPECT_FALSE(lists[0].contains(h) && h != last);
        });
        EXPECT_EQ(told, expected[0]);
        const bool readded = last != nullptr && expected[0].size() > 1;
        EXPECT_EQ(lists[0].size(), readded ? 1u : 0u);
        if (readded) {
            EXPECT_TRUE(lists[0].contains(last));
        }
        // The other list is untouched by it.
        for (SlotHolder& h : holders)
            EXPECT_EQ(lists[1].contains(&h),
                      std::find(expected[1].begin(), expected[1].end(), &h) != expected[1].end());
    }
}

// Holders leaving in the order they came, while others arrive, stay listed
// once and are told in order; short, indexed and slot-keeping lists alike.
TEST(WatcherList, HoldersLeavingFromTheFrontKeepTheRestInOrder) {
    std::vector<SlotHolder> slotted(400);
    std::vector<Holder> plain(400);
    vz_WatcherList<SlotHolder, HolderSlot> withSlots;
    vz_WatcherList<Holder> withoutSlots;
    std::vector<SlotHolder*> expectedSlots;
    std::vector<Holder*> expectedPlain;
    std::size_t next = 0;
    for (int round = 0; round < 60; ++round) {
        for (int k = 0; k < 9 && next < slotted.size(); ++k, ++next) {
            withSlots.add(&slotted[next]);
            expectedSlots.push_back(&slotted[next]);
            withoutSlots.add(&plain[next]);
            expectedPlain.push_back(&plain[next]);
        }
        for (int k = 0; k < 7 && !expectedSlots.empty(); ++k) {
            withSlots.remove(expectedSlots.front());
            expectedSlots.erase(expectedSlots.begin());
            withoutSlots.remove(expectedPlain.front());
            expectedPlain.erase(expectedPlain.begin());
        }
        ASSERT_EQ(withSlots.size(), expectedSlots.size());
        for (SlotHolder* h : expectedSlots) ASSERT_TRUE(withSlots.contains(h)) << round;
        for (Holder* h : expectedPlain) ASSERT_TRUE(withoutSlots.contains(h)) << round;
        ASSERT_FALSE(withSlots.contains(&slotted[0]));
    }
    std::vector<SlotHolder*> toldSlots;
    withSlots.notifyAll([&](SlotHolder* h) { toldSlots.push_back(h); });
    EXPECT_EQ(toldSlots, expectedSlots);
    std::vector<Holder*> toldPlain;
    withoutSlots.notifyAll([&](Holder* h) { toldPlain.push_back(h); });
    EXPECT_EQ(toldPlain, expectedPlain);
}

// Growing one element at a time reallocates only O(log n) times.
TEST(Allocation, GrowingOneElementAtATimeDoublesTheCapacity) {
    std::vector<int> v;
    int reallocations = 0;
    for (std::size_t n = 1; n <= 20000; ++n) {
        const std::size_t before = v.capacity();
        ASSERT_TRUE(vz_tryResize(v, n));
        if (v.capacity() != before) ++reallocations;
        ASSERT_EQ(v.size(), n);
    }
    EXPECT_LE(reallocations, 16);
    // A single large request still gets exactly what it asked for.
    std::vector<int> w;
    ASSERT_TRUE(vz_tryResize(w, 1000));
    EXPECT_EQ(w.capacity(), 1000u);
}
