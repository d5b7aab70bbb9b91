// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include <vz/base/vz_PointerIndex.h>

// An ordered list of distinct pointers (not owned) with appending, removing,
// testing and finding a position in O(1) expected time: a position index is
// kept beside the list. A removed entry leaves a hole that the next reading
// of the list (items, indexOf) squeezes out in one pass, so removing N
// entries one by one costs O(N), not O(N^2). The list never holds an entry
// twice and never hands out a hole. Display links keep their model lists in
// it, the model tree its nodes.
template <class T>
class vz_IndexedList {
public:
    // indexOf's answer for an item that is not listed.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Appends item unless listed; a listed item stays where it is.
    void append(T* item) {
        if (!item || contains(item)) return;
        positions.set(item, slots.size());
        slots.push_back(item);
    }
    // Moves item to the end, appending it when it was not listed.
    void moveToEnd(T* item) {
        if (!item) return;
        if (std::size_t* found = positions.find(item)) {
            if (*found + 1 == slots.size()) return;  // already last
            slots[*found] = nullptr;
            *found = slots.size();
        } else {
            positions.set(item, slots.size());
        }
        slots.push_back(item);
        squeezeWhenSparse();
    }
    // False when item was not listed.
    bool remove(const T* item) {
        const std::size_t* found = positions.find(item);
        if (!found) return false;
        if (*found + 1 == slots.size()) {
            slots.pop_back();
        } else {
            slots[*found] = nullptr;
        }
        positions.erase(item);
        squeezeWhenSparse();
        return true;
    }
    // Whether item is listed, in O(1) expected time.
    bool contains(const T* item) const { return positions.contains(item); }
    // The position of item in items(), or npos when it is not listed.
    std::size_t indexOf(const T* item) const {
        squeeze();
        const std::size_t* found = positions.find(item);
        return found ? *found : npos;
    }
    // The number of listed items (holes not counted), and whether there is
    // none.
    std::size_t size() const { return positions.size(); }
    bool empty() const { return positions.empty(); }
    // Hands the listed items to the caller in order and empties the list.
    std::vector<T*> take() {
        squeeze();
        std::vector<T*> taken;
        taken.swap(slots);
        positions.clear();
        return taken;
    }
    // The items in order. Squeezes out the holes left by removals first
    // (the list is logically unchanged, hence const).
    const std::vector<T*>& items() const {
        squeeze();
        return slots;
    }

private:
    // Holes beyond the number of entries are squeezed out at once, so the
    // slots never grow past about twice the entries between two readings.
    void squeezeWhenSparse() {
        if (slots.size() - positions.size() > positions.size() + 16) squeeze();
    }
    void squeeze() const {
        if (slots.size() == positions.size()) return;
        std::size_t kept = 0;
        for (T* item : slots) {
            if (!item) continue;
            *positions.find(item) = kept;
            slots[kept++] = item;
        }
        slots.resize(kept);
    }

    // Null marks a removed entry until the next squeeze; positions holds
    // the slot of every listed entry.
    mutable std::vector<T*> slots;
    mutable vz_PointerIndex<T> positions;
};
