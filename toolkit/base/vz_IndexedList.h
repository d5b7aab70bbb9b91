// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include <vz/base/vz_ListSlot.h>
#include <vz/base/vz_PointerIndex.h>

// An ordered list of distinct pointers (not owned) with appending, removing,
// testing and finding a position in O(1) expected time: a position index is
// kept beside the list. A removed entry leaves a hole that the next reading
// of the list (items, indexOf) squeezes out in one pass, so removing N
// entries one by one costs O(N), not O(N^2). The list never holds an entry
// twice and never hands out a hole. Display links keep their model lists in
// it, the model tree its nodes.
//
// SlotOf::of(item) gives the item's own vz_ListSlot, or null (vz_NoListSlot,
// the default). An item whose slot is free keeps its position there instead
// of in the index, which spares the index lookups of the item's entry.
// Items must outlive their entries (they leave the list before they die).
template <class T, class SlotOf = vz_NoListSlot>
class vz_IndexedList {
public:
    // indexOf's answer for an item that is not listed.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // An empty list.
    vz_IndexedList() = default;
    // Claims in the items' slots name this list: a copy would share them.
    vz_IndexedList(const vz_IndexedList&) = delete;
    vz_IndexedList& operator=(const vz_IndexedList&) = delete;
    // Gives up the slots the list still claims in its items.
    ~vz_IndexedList() { releaseClaims(); }

    // Appends item unless listed; a listed item stays where it is.
    void append(T* item) {
        if (!item || contains(item)) return;
        enter(item);
        slots.push_back(item);
    }
    // Moves item to the end, appending it when it was not listed.
    void moveToEnd(T* item) {
        if (!item) return;
        if (std::size_t* found = positionOf(item)) {
            if (*found - offset + 1 == slots.size()) return;  // already last
            slots[*found - offset] = nullptr;
            *found = slots.size() + offset;
        } else {
            enter(item);
        }
        slots.push_back(item);
        squeezeWhenSparse();
    }
    // False when item was not listed.
    bool remove(const T* item) {
        if (!item) return false;
        const std::size_t* found = positionOf(item);
        if (!found) return false;
        if (*found - offset + 1 == slots.size()) {
            slots.pop_back();
        } else {
            slots[*found - offset] = nullptr;
        }
        vz_ListSlot* own = SlotOf::of(item);
        if (own && own->list == this) {
            own->list = nullptr;
        } else {
            positions.erase(item);
        }
        --count;
        squeezeWhenSparse();
        return true;
    }
    // Whether item is listed, in O(1) expected time.
    bool contains(const T* item) const { return item && positionOf(item) != nullptr; }
    // The position of item in items(), or npos when it is not listed.
    std::size_t indexOf(const T* item) const {
        if (!item) return npos;
        squeeze();
        const std::size_t* found = positionOf(item);
        return found ? *found - offset : npos;
    }
    // The number of listed items (holes not counted).
    std::size_t size() const { return count; }
    // Whether no item is listed.
    bool empty() const { return count == 0; }
    // Hands the listed items to the caller in order and empties the list.
    std::vector<T*> take() {
        squeeze();
        releaseClaims();
        std::vector<T*> taken;
        taken.swap(slots);
        positions.clear();
        count = 0;
        offset = 0;
        return taken;
    }
    // The items in order. Squeezes out the holes left by removals first
    // (the list is logically unchanged, hence const).
    const std::vector<T*>& items() const {
        squeeze();
        return slots;
    }

private:
    // Records the position of an item about to be appended: in its slot
    // when free.
    void enter(const T* item) {
        const std::size_t position = slots.size() + offset;
        vz_ListSlot* own = SlotOf::of(item);
        if (own && !own->list) {
            own->list = this;
            own->position = position;
        } else {
            positions.set(item, position);
        }
        ++count;
    }
    // Where the position of item is kept (plus offset), or null when it is
    // not listed.
    std::size_t* positionOf(const T* item) const {
        vz_ListSlot* own = SlotOf::of(item);
        if (own && own->list == this) return &own->position;
        return positions.find(item);
    }
    void releaseClaims() {
        if (positions.size() == count) return;  // nothing claimed
        for (T* item : slots) {
            if (!item) continue;
            vz_ListSlot* own = SlotOf::of(item);
            if (own && own->list == this) own->list = nullptr;
        }
    }
    // Holes beyond the number of entries are squeezed out at once, so the
    // slots never grow past about twice the entries between two readings.
    void squeezeWhenSparse() {
        if (slots.size() - count > count + 16) squeeze();
    }
    void squeeze() const {
        if (slots.size() == count) return;
        const std::size_t holes = slots.size() - count;
        std::size_t first = 0;
        while (first < slots.size() && !slots[first]) ++first;
        if (first == holes) {
            // Holes only before the first entry (models removed in the order
            // they were listed): the entries move down together and the
            // offset absorbs the shift, so no entry's position is touched.
            slots.erase(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(first));
            offset += first;
            return;
        }
        std::size_t kept = 0;
        for (T* item : slots) {
            if (!item) continue;
            *positionOf(item) = kept + offset;
            slots[kept++] = item;
        }
        slots.resize(kept);
    }

    // Null marks a removed entry until the next squeeze; every listed entry
    // has its slot in its own vz_ListSlot (claimed by this list) or in
    // positions.
    mutable std::vector<T*> slots;
    mutable vz_PointerIndex<T> positions;
    std::size_t count = 0;  // listed entries
    // Stored positions are slot indexes plus this: squeezing out holes that
    // all lie before the first entry only raises it.
    mutable std::size_t offset = 0;
};
