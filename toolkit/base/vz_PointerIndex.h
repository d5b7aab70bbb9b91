// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A map from pointers to positions, for the indexes kept beside the
// toolkit's long lists (vz_IndexedList, vz_WatcherList). Open addressing
// with linear probing in one flat table (no allocation per entry), at most
// half full, so finding, adding and erasing cost O(1) expected; erasing
// shifts the following run back, so no tombstones pile up.
template <class T>
class vz_PointerIndex {
public:
    // The position stored for key, or null.
    std::size_t* find(const T* key) {
        if (count == 0) return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
            if (table[i].key == key) return &table[i].value;
            if (!table[i].key) return nullptr;
        }
    }
    // The position stored for key, or null.
    const std::size_t* find(const T* key) const { return const_cast<vz_PointerIndex*>(this)->find(key); }
    // Whether key is stored.
    bool contains(const T* key) const { return find(key) != nullptr; }
    // Stores value for key (key not null), replacing a stored one.
    void set(const T* key, std::size_t value) {
        if (std::size_t* found = find(key)) {
            *found = value;
            return;
        }
        if (2 * (count + 1) > table.size()) grow();
        std::size_t i = slotOf(key);
        while (table[i].key) i = (i + 1) & mask;
        table[i] = {key, value};
        ++count;
    }
    // False when key was not stored.
    bool erase(const T* key) {
        if (count == 0) return false;
        std::size_t i = slotOf(key);
        while (table[i].key != key) {
            if (!table[i].key) return false;
            i = (i + 1) & mask;
        }
        // Pull back every later entry of the run that may sit in the hole.
        for (std::size_t j = (i + 1) & mask; table[j].key; j = (j + 1) & mask) {
            const std::size_t home = slotOf(table[j].key);
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (between) continue;
            table[i] = table[j];
            i = j;
        }
        table[i] = {nullptr, 0};
        --count;
        return true;
    }
    // Forgets every key and frees the table.
    void clear() {
        table.clear();
        mask = 0;
        shift = 64;
        count = 0;
    }
    // The number of keys stored.
    std::size_t size() const { return count; }

private:
    struct Slot {
        const T* key;  // not owned; null marks an empty slot
        std::size_t value;
    };

    std::size_t slotOf(const T* key) const {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        // Fibonacci hashing: the top bits of the product select the slot.
        return static_cast<std::size_t>(((bits >> 4) * 0x9E3779B97F4A7C15ull) >> shift);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(table);
        table.assign(old.empty() ? 16 : 2 * old.size(), Slot{nullptr, 0});
        mask = table.size() - 1;
        shift = 64;
        for (std::size_t n = table.size(); n > 1; n >>= 1) --shift;
        count = 0;
        for (const Slot& s : old) {
            if (!s.key) continue;
            std::size_t i = slotOf(s.key);
            while (table[i].key) i = (i + 1) & mask;
            table[i] = s;
            ++count;
        }
    }

    std::vector<Slot> table;  // a power of two in size, or empty
    std::size_t mask = 0;
    int shift = 64;  // 64 - log2 of the table size
    std::size_t count = 0;
};
