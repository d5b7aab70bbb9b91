// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_IDAdmin.h>

// Growable array whose elements keep their ids while others come and go; a
// removed element's id is handed out again. The elements are one contiguous
// buffer indexed by id, so when the ids in use have no gaps the buffer can go
// to OpenGL as a vertex array as it is. The buffer only grows, doubling when
// full; removing or resetting ids keeps it for reuse. Copies are deep.
template <class T>
class vz_Array {
public:
    // An empty array, or a deep copy of one (elements and ids).
    vz_Array() = default;
    vz_Array(const vz_Array&) = default;
    vz_Array& operator=(const vz_Array&) = default;
    // Frees the buffer.
    virtual ~vz_Array() = default;

    // Releases the buffer and forgets every id.
    void clear() {
        std::vector<T>().swap(data);
        ids.resetIDs(0);
    }

    // Forgets every id but keeps the buffer.
    void resetIds() { ids.resetIDs(0); }

    // Stores value under a new id and returns the id.
    int append(const T& value) {
        const int id = ids.takeID();
        // Reused ids always lie below the capacity, so only a new highest id
        // can need room; doubling until it fits keeps every id in the buffer
        // whatever the history of the ids.
        if (id >= getCapacity()) {
            int capacity = getCapacity() == 0 ? 1 : getCapacity();
            while (capacity <= id) capacity *= 2;
            data.resize(static_cast<std::size_t>(capacity));
        }
        data[static_cast<std::size_t>(id)] = value;
        return id;
    }

    // False when id is not in use.
    bool remove(int id) { return ids.releaseID(id); }
    bool isInUse(int id) const { return ids.isInUse(id); }

    // Unchecked: callers test isInUse first. The element of an id not in use
    // is stale.
    T* at(int id) { return &data[static_cast<std::size_t>(id)]; }
    const T* at(int id) const { return &data[static_cast<std::size_t>(id)]; }

    // The smallest id in use above id; walks start with -1 and end at -1.
    // A start beyond the highest id also ends the walk, so a caller never
    // lands on a slot that is not in use.
    int nextInUse(int id) const {
        return id > ids.getHighestInUse() ? -1 : ids.nextInUse(id);
    }
    // The number of ids in use.
    int getCount() const { return ids.countInUse(); }
    // The ids in use are exactly 0 .. getCount() - 1.
    bool isGapFree() const { return ids.countInUse() == ids.getHighestInUse() + 1; }

    // The buffer, one slot per id below getCapacity(); null while there is
    // none. Moves when an append grows the buffer.
    T* getData() { return data.empty() ? nullptr : data.data(); }
    const T* getData() const { return data.empty() ? nullptr : data.data(); }
    // Slots in the buffer: every id below it has storage.
    int getCapacity() const { return static_cast<int>(data.size()); }

private:
    std::vector<T> data;  // the capacity is its size
    vz_IDAdmin ids{0};  // slot ids counted from 0; walks start and end at -1
};
