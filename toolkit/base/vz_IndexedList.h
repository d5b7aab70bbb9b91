#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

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
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Appends item unless listed; a listed item stays where it is.
    void append(T* item) {
        if (!item || contains(item)) return;
        positions.emplace(item, slots.size());
        slots.push_back(item);
    }
    // Moves item to the end, appending it when it was not listed.
    void moveToEnd(T* item) {
        if (!item) return;
        auto found = positions.find(item);
        if (found != positions.end()) {
            if (found->second + 1 == slots.size()) return;  // already last
            slots[found->second] = nullptr;
            found->second = slots.size();
        } else {
            positions.emplace(item, slots.size());
        }
        slots.push_back(item);
        squeezeWhenSparse();
    }
    // False when item was not listed.
    bool remove(const T* item) {
        auto found = positions.find(const_cast<T*>(item));
        if (found == positions.end()) return false;
        if (found->second + 1 == slots.size()) {
            slots.pop_back();
        } else {
            slots[found->second] = nullptr;
        }
        positions.erase(found);
        squeezeWhenSparse();
        return true;
    }
    bool contains(const T* item) const { return positions.count(const_cast<T*>(item)) != 0; }
    // The position of item in items(), or npos when it is not listed.
    std::size_t indexOf(const T* item) const {
        squeeze();
        auto found = positions.find(const_cast<T*>(item));
        return found == positions.end() ? npos : found->second;
    }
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
            positions[item] = kept;
            slots[kept++] = item;
        }
        slots.resize(kept);
    }

    // Null marks a removed entry until the next squeeze; positions holds
    // the slot of every listed entry.
    mutable std::vector<T*> slots;
    mutable std::unordered_map<T*, std::size_t> positions;
};
