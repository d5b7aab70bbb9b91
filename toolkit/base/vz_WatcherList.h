// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <vz/base/vz_PointerIndex.h>

// The objects that hold a plain pointer to the owner of this list and must
// hear of its end. Display links list models, models show shapes, views show
// display links and textures show images; none of them owns what it points
// to, so the pointed-to object tells each holder when it is destroyed and
// the holder drops its pointer. A holder that goes first removes itself.
//
// Adding, removing and testing a holder cost O(1) expected time however many
// there are (a shape shown by 100,000 models): short lists are searched, and
// past kIndexFrom holders a position index is kept beside the list. Holders
// are told in the order they were added.
template <class Watcher>
class vz_WatcherList {
public:
    // A holder is listed once however many pointers it keeps.
    void add(Watcher* watcher) {
        if (!watcher || contains(watcher)) return;
        list.push_back(watcher);
        ++count;
        if (index) {
            index->set(watcher, list.size() - 1);
        } else if (count > kIndexFrom) {
            buildIndex();
        }
    }
    // Removes a holder; nothing happens for one that is not listed or null.
    void remove(Watcher* watcher) {
        if (!watcher) return;
        if (!index) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i] == watcher) {
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    --count;
                    return;
                }
            }
            return;
        }
        const std::size_t* found = index->find(watcher);
        if (!found) return;
        // A hole keeps the others' positions; holes are squeezed out once
        // they are as many as the holders, so the list stays within twice
        // the holders.
        list[*found] = nullptr;
        index->erase(watcher);
        --count;
        if (list.size() - count > count) compact();
    }
    // Whether the holder is listed.
    bool contains(const Watcher* watcher) const {
        if (!watcher) return false;
        if (index) return index->contains(watcher);
        for (const Watcher* w : list) {
            if (w == watcher) return true;
        }
        return false;
    }
    // The number of holders listed.
    std::size_t size() const { return count; }

    // Empties the list, then calls notify(watcher) for each holder it held,
    // so a holder may call remove() from inside without disturbing the walk.
    template <class Notify>
    void notifyAll(Notify notify) {
        std::vector<Watcher*> holders;
        holders.swap(list);
        index.reset();
        count = 0;
        for (Watcher* watcher : holders) {
            if (watcher) notify(watcher);
        }
    }

private:
    // Past this many holders a linear search costs more than the index.
    static constexpr std::size_t kIndexFrom = 16;

    void buildIndex() {
        index.reset(new vz_PointerIndex<Watcher>());
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]) index->set(list[i], i);
        }
    }
    void compact() {
        std::size_t kept = 0;
        for (Watcher* w : list) {
            if (w) list[kept++] = w;
        }
        list.resize(kept);
        if (count <= kIndexFrom / 2) {
            index.reset();  // short again: back to searching
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) index->set(list[i], i);
        }
    }

    std::vector<Watcher*> list;  // not owned; null marks a removed holder while indexed
    std::size_t count = 0;       // holders listed (list.size() less the holes)
    // Position of every holder in list; present only for long lists.
    std::unique_ptr<vz_PointerIndex<Watcher>> index;
};
