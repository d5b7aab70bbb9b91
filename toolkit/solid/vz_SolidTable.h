// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

// Read-only view of a list of element pointers (the loops of a face): the
// iteration yields const pointers, so a traversal cannot change a solid.
template <class T>
class vz_ConstPtrRange {
public:
    using Base = typename std::vector<T*>::const_iterator;
    class Iterator {
    public:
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
// elements through this table.
template <class T>
class vz_SolidTable {
public:
    class Iterator {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        using iterator_category = std::forward_iterator_tag;
        using value_type = const T*;
        using difference_type = std::ptrdiff_t;
        using pointer = const T* const*;
        using reference = const T*;
        Iterator(Base first, Base last) : at(first), end(last) { skip(); }
        const T* operator*() const { return at->get(); }
        Iterator& operator++() { ++at; skip(); return *this; }
        bool operator==(const Iterator& o) const { return at == o.at; }
        bool operator!=(const Iterator& o) const { return at != o.at; }
    private:
        void skip() { while (at != end && !*at) ++at; }
        Base at, end;
    };

    vz_SolidTable() = default;
    vz_SolidTable(const vz_SolidTable&) = delete;
    vz_SolidTable& operator=(const vz_SolidTable&) = delete;
    vz_SolidTable(vz_SolidTable&&) = default;
    vz_SolidTable& operator=(vz_SolidTable&&) = default;

    Iterator begin() const { return Iterator(slots.begin(), slots.end()); }
    Iterator end() const { return Iterator(slots.end(), slots.end()); }
    int size() const { return count; }
    bool empty() const { return count == 0; }
    // Null for an id no live element has.
    T* find(int id) const {
        return id >= 0 && static_cast<std::size_t>(id) < slots.size() ? slots[static_cast<std::size_t>(id)].get()
                                                                       : nullptr;
    }
    // One above the highest id ever handed out (or restored by an undo).
    int getNextId() const { return nextId; }

    // --- changes (the solid's own) ---------------------------------------

    // Stores an element under its id, which must be free.
    T* put(std::unique_ptr<T> item, int id) {
        if (static_cast<std::size_t>(id) >= slots.size()) slots.resize(static_cast<std::size_t>(id) + 1);
        slots[static_cast<std::size_t>(id)] = std::move(item);
        ++count;
        if (id >= nextId) nextId = id + 1;
        return slots[static_cast<std::size_t>(id)].get();
    }
    // Destroys the element with the id (which must be live).
    void erase(int id) {
        slots[static_cast<std::size_t>(id)].reset();
        --count;
        while (!slots.empty() && !slots.back()) slots.pop_back();
    }
    void setNextId(int id) { nextId = id; }
    void clear() {
        slots.clear();
        count = 0;
        nextId = 0;
    }

private:
    std::vector<std::unique_ptr<T>> slots;  // owns the elements; empty where no element lives
    int count = 0;
    int nextId = 0;
};
