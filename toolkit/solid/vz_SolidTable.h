// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

// Read-only view of a list of element pointers (the loops of a face): the
// iteration yields const pointers, so a traversal cannot change a solid.
template <class T>
class vz_ConstPtrRange {
public:
    // The iterator of the list viewed.
    using Base = typename std::vector<T*>::const_iterator;
    // Forward iterator over the list that yields const pointers.
    class Iterator {
    public:
        // The standard iterator traits and operations: a forward iterator whose
        // operator* yields a const pointer.
        using iterator_category = std::forward_iterator_tag;
        using value_type = const T*;
        using difference_type = std::ptrdiff_t;
        using pointer = const T* const*;
        using reference = const T*;
        explicit Iterator(Base first) : at(first) {}
        const T* operator*() const { return *at; }
        Iterator& operator++() { ++at; return *this; }
        bool operator==(const Iterator& o) const { return at == o.at; }
        bool operator!=(const Iterator& o) const { return at != o.at; }
    private:
        Base at;
    };

    // A view of items, which must outlive it. begin, end, size, empty and
    // operator[] (i below size(), unchecked) work as on the list.
    explicit vz_ConstPtrRange(const std::vector<T*>& list) : items(&list) {}
    Iterator begin() const { return Iterator(items->begin()); }
    Iterator end() const { return Iterator(items->end()); }
    std::size_t size() const { return items->size(); }
    bool empty() const { return items->empty(); }
    const T* operator[](std::size_t i) const { return (*items)[i]; }

private:
    const std::vector<T*>* items;  // not owned: the element's own list
};

// The elements of one kind in a solid, indexed by id. Iteration visits the
// live elements in ascending id order and yields const pointers; finding an
// element by id is one array access. Ids of killed elements stay empty slots
// until an undo brings the element back with its old id. The solid owns the
// elements through this table, which keeps them in pooled storage: blocks of
// growing size that never move (pointers stay valid while an element
// lives), with the places of killed elements reused first, so making and
// killing elements costs no allocation of its own.
template <class T>
class vz_SolidTable {
public:
    // Forward iterator over the live elements in ascending id order, skipping
    // the empty slots of killed elements; yields const pointers.
    class Iterator {
    public:
        // The standard iterator traits and operations: a forward iterator whose
        // operator* yields a const pointer; Base is the slot iterator it walks.
        using Base = typename std::vector<T*>::const_iterator;
        using iterator_category = std::forward_iterator_tag;
        using value_type = const T*;
        using difference_type = std::ptrdiff_t;
        using pointer = const T* const*;
        using reference = const T*;
        // Starts at the first live slot from at on (end when there is none).
        Iterator(Base first, Base last) : at(first), end(last) { skip(); }
        // Standard forward-iterator operations; operator* yields a const
        // pointer to a live element.
        const T* operator*() const { return *at; }
        Iterator& operator++() { ++at; skip(); return *this; }
        bool operator==(const Iterator& o) const { return at == o.at; }
        bool operator!=(const Iterator& o) const { return at != o.at; }
    private:
        void skip() { while (at != end && !*at) ++at; }
        Base at, end;
    };

    // Empty. Movable, not copyable: the table owns its elements.
    vz_SolidTable() = default;
    ~vz_SolidTable() { clear(); }  // destroys the live elements and frees the blocks
    vz_SolidTable(const vz_SolidTable&) = delete;
    vz_SolidTable& operator=(const vz_SolidTable&) = delete;
    // A moved-from table is empty.
    vz_SolidTable(vz_SolidTable&& o) noexcept { steal(o); }
    vz_SolidTable& operator=(vz_SolidTable&& o) noexcept {
        if (this != &o) {
            clear();
            steal(o);
        }
        return *this;
    }

    // The live elements in ascending id order; size() and empty() count live
    // elements only.
    Iterator begin() const { return Iterator(slots.begin(), slots.end()); }
    Iterator end() const { return Iterator(slots.end(), slots.end()); }
    int size() const { return count; }
    bool empty() const { return count == 0; }
    // Null for an id no live element has.
    T* find(int id) const {
        return id >= 0 && static_cast<std::size_t>(id) < slots.size() ? slots[static_cast<std::size_t>(id)] : nullptr;
    }
    // One above the highest id ever handed out (or restored by an undo).
    int getNextId() const { return nextId; }

    // --- changes (the solid's own) ---------------------------------------

    // Room for one element, to be constructed in place and handed to put().
    void* storage() {
        if (!released.empty()) {
            void* p = released.back();
            released.pop_back();
            return p;
        }
        if (blocks.empty() || used == blockSize) {
            blockSize = blocks.empty() ? kFirstBlock : std::min(blockSize * 2, kLargestBlock);
            blocks.emplace_back(new Raw[blockSize]);
            used = 0;
        }
        return &blocks.back()[used++];
    }
    // Stores an element constructed in storage() under its id, which must be free.
    T* put(T* item, int id) {
        if (static_cast<std::size_t>(id) >= slots.size()) slots.resize(static_cast<std::size_t>(id) + 1, nullptr);
        slots[static_cast<std::size_t>(id)] = item;
        ++count;
        if (id >= nextId) nextId = id + 1;
        return item;
    }
    // Destroys the element with the id (which must be live); its place is reused.
    void erase(int id) {
        T* item = slots[static_cast<std::size_t>(id)];
        item->~T();
        released.push_back(item);
        slots[static_cast<std::size_t>(id)] = nullptr;
        --count;
        while (!slots.empty() && !slots.back()) slots.pop_back();
    }
    // Sets the counter getNextId() returns (an undo restores it).
    void setNextId(int id) { nextId = id; }
    // Room for elements up to the id, so a known number of new elements
    // grows the id index once.
    void reserve(int ids) { slots.reserve(static_cast<std::size_t>(ids)); }
    // Destroys every element, frees the blocks and resets the id counter to 0.
    void clear() {
        for (T* item : slots)
            if (item) item->~T();
        slots.clear();
        released.clear();
        blocks.clear();
        used = blockSize = 0;
        count = 0;
        nextId = 0;
    }

private:
    struct alignas(T) Raw {
        unsigned char bytes[sizeof(T)];
    };
    static constexpr std::size_t kFirstBlock = 16;
    static constexpr std::size_t kLargestBlock = 4096;

    void steal(vz_SolidTable& o) {
        slots = std::move(o.slots);
        released = std::move(o.released);
        blocks = std::move(o.blocks);
        used = o.used;
        blockSize = o.blockSize;
        count = o.count;
        nextId = o.nextId;
        o.slots.clear();
        o.released.clear();
        o.blocks.clear();
        o.used = o.blockSize = 0;
        o.count = 0;
        o.nextId = 0;
    }

    std::vector<T*> slots;                      // the live elements by id (in blocks); null where none lives
    std::vector<void*> released;                // places of killed elements, in blocks, free for reuse
    std::vector<std::unique_ptr<Raw[]>> blocks;  // owns the storage of every element
    std::size_t used = 0;                       // places taken in the newest block
    std::size_t blockSize = 0;                  // places in the newest block
    int count = 0;
    int nextId = 0;
};
