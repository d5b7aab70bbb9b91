// SPDX-License-Identifier: MIT
#include <vz/base/vz_WatcherList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <vz/base/vz_Allocation.h>

namespace {

struct Holder {
    int id;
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
