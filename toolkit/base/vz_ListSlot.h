// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// A position an object keeps for one of the lists that hold it, so that this
// list finds, moves and removes the object by reading the object itself
// instead of a lookup in an index: on teardown each object is touched once,
// wherever its entry of the index would have been. The first list to take
// the object claims the slot; any other list keeps the object's position in
// its own index. A list gives its claim up when the object leaves it and
// when the list is emptied or destroyed. `list` identifies the claiming list
// and is never dereferenced.
struct vz_ListSlot {
    const void* list = nullptr;  // not owned: the claiming list, or null
    std::size_t position = 0;    // the object's position in that list
};

// The slot policy of lists whose items keep no slot (vz_IndexedList,
// vz_WatcherList): every item's position lives in the list's index.
struct vz_NoListSlot {
    // Null: the item has no slot.
    template <class T>
    static vz_ListSlot* of(const T*) {
        return nullptr;
    }
};
