// SPDX-License-Identifier: MIT
#include <vz/base/vz_IndexedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <vz/base/vz_ListSlot.h>

namespace {

struct Item {
    int id = 0;
    vz_ListSlot slot;
};

struct ItemSlot {
    static vz_ListSlot* of(const Item* item) { return const_cast<vz_ListSlot*>(&item->slot); }
};

using SlotList = vz_IndexedList<Item, ItemSlot>;

// One list against the plain vector it must equal.
struct Checked {
    SlotList list;
    std::vector<Item*> expected;

    void moveToEnd(Item* item) {
        list.moveToEnd(item);
        expected.erase(std::remove(expected.begin(), expected.end(), item), expected.end());
        expected.push_back(item);
    }
    void append(Item* item) {
        list.append(item);
        if (std::find(expected.begin(), expected.end(), item) == expected.end()) expected.push_back(item);
    }
    void remove(Item* item) {
        const bool listed = std::find(expected.begin(), expected.end(), item) != expected.end();
        EXPECT_EQ(list.remove(item), listed);
        expected.erase(std::remove(expected.begin(), expected.end(), item), expected.end());
    }
};

}  // namespace

// Items that keep a slot are listed in several lists at once: the first list
// to take an item keeps its position in the item, the others in their index.
// Every list keeps the order, the once-only rule and the positions of a
// plain vector through appends, moves to the end, removals and readings.
TEST(IndexedList, ListsSharingItemsWithSlotsKeepTheOrderOfPlainVectors) {
    for (int count : {3, 20, 300}) {
        SCOPED_TRACE(count);
        std::vector<Item> items(static_cast<std::size_t>(count));
        Checked lists[3];
        std::mt19937 rng(static_cast<unsigned>(count));
        for (int step = 0; step < 40 * count; ++step) {
            Checked& c = lists[rng() % 3];
            Item* item = &items[rng() % items.size()];
            switch (rng() % 5) {
                case 0:
                case 1:
                    c.moveToEnd(item);
                    break;
                case 2:
                    c.append(item);
                    break;
                case 3:
                    c.remove(item);
                    break;
                default: {
                    ASSERT_EQ(c.list.items(), c.expected);
                    const auto at = std::find(c.expected.begin(), c.expected.end(), item);
                    const std::size_t want = at == c.expected.end()
                                                 ? SlotList::npos
                                                 : static_cast<std::size_t>(at - c.expected.begin());
                    ASSERT_EQ(c.list.indexOf(item), want);
                    break;
                }
            }
            ASSERT_EQ(c.list.size(), c.expected.size());
            ASSERT_EQ(c.list.contains(item),
                      std::find(c.expected.begin(), c.expected.end(), item) != c.expected.end());
        }
        for (Checked& c : lists) EXPECT_EQ(c.list.take(), c.expected);
        for (const Item& item : items) EXPECT_EQ(item.slot.list, nullptr);
    }
}

// A list that is destroyed or emptied gives its claims up: a list made in
// its place (at the same address, say) does not take the items for listed.
TEST(IndexedList, AnEndedListLeavesNoClaimBehind) {
    std::vector<Item> items(40);
    for (int ending = 0; ending < 2; ++ending) {
        auto storage = std::make_unique<SlotList>();
        for (Item& item : items) storage->append(&item);
        if (ending == 0) {
            storage.reset();
        } else {
            storage->take();
        }
        for (const Item& item : items) EXPECT_EQ(item.slot.list, nullptr) << ending;
        SlotList again;
        for (Item& item : items) EXPECT_FALSE(again.contains(&item)) << ending;
        again.append(&items[7]);
        EXPECT_EQ(again.indexOf(&items[7]), 0u);
        EXPECT_EQ(again.size(), 1u);
    }
}

// Removing entries in the order they were listed (a scene torn down from the
// front), with readings, appends and removals elsewhere in between, keeps
// every position: items with slots and items in the index alike.
TEST(IndexedList, RemovalsFromTheFrontKeepThePositionsOfTheRest) {
    std::vector<Item> items(300);
    SlotList other;  // claims every third item first
    for (std::size_t i = 0; i < items.size(); i += 3) other.append(&items[i]);
    Checked c;
    for (std::size_t i = 0; i < 200; ++i) c.append(&items[i]);
    std::size_t next = 200;
    for (int round = 0; round < 12; ++round) {
        for (int k = 0; k < 15 && !c.expected.empty(); ++k) c.remove(c.expected.front());
        if (round % 3 == 1) {
            ASSERT_EQ(c.list.items(), c.expected) << round;
        }
        for (int k = 0; k < 4 && next < items.size(); ++k) c.append(&items[next++]);
        if (round % 4 == 3 && c.expected.size() > 5) c.remove(c.expected[c.expected.size() / 2]);
        for (std::size_t j = 0; j < c.expected.size(); j += 7)
            ASSERT_EQ(c.list.indexOf(c.expected[j]), j) << round;
        ASSERT_EQ(c.list.size(), c.expected.size());
    }
    EXPECT_EQ(c.list.take(), c.expected);
}
