// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <vz/base/vz_ListSlot.h>
#include <vz/base/vz_PointerIndex.h>

// The objects that hold a plain pointer to the owner of this list and must
// hear of its end. Display links list models, models show shapes, views show
// display links and textures show images; none of them owns what it points
// to, so the pointed-to object tells each holder when it is destroyed and
// the holder drops its pointer. A holder that goes first removes itself.
//
// Adding, removing and testing a holder cost O(1) expected time however many
// there are (a shape shown by 100,000 models): short lists are searched, and
// past kIndexFrom entries a position index is kept beside the list. Holders
// are told in the order they were added.
//
// SlotOf::of(holder) gives the holder's own vz_ListSlot, or null
// (vz_NoListSlot, the default). A holder whose slot is free keeps its
// position there instead of in the index (a model shows one shape at a
// time, so its slot serves the list of the shape it shows).
template <class Watcher, class SlotOf = vz_NoListSlot>
class vz_WatcherList {
public:
    // An empty list.
    vz_WatcherList() = default;
    // Claims in the holders' slots name this list: a copy would share them.
    vz_WatcherList(const vz_WatcherList&) = delete;
    vz_WatcherList& operator=(const vz_WatcherList&) = delete;
    // Gives up the slots the list still claims in its holders.
    ~vz_WatcherList() { releaseClaims(); }

    // A holder is listed once however many pointers it keeps.
    void add(Watcher* watcher) {
        if (!watcher || contains(watcher)) return;
        list.push_back(watcher);
        ++count;
        vz_ListSlot* own = SlotOf::of(watcher);
        if (own && (!own->list || own->list == this)) {  // free, or a stale claim of this list
            own->list = this;
            own->position = list.size() - 1 + offset;
        } else if (index) {
            index->set(watcher, list.size() - 1 + offset);
        }
        if (!index && list.size() > kIndexFrom) buildIndex();
    }
    // Removes a holder; nothing happens for one that is not listed or null.
    void remove(Watcher* watcher) {
        if (!watcher) return;
        std::size_t position = 0;
        vz_ListSlot* own = SlotOf::of(watcher);
        if (claimedHere(watcher)) {
            position = own->position - offset;
            own->list = nullptr;
        } else if (own && own->list == this) {
            own->list = nullptr;  // a stale claim: not listed
            return;
        } else if (index) {
            const std::size_t* found = index->find(watcher);
            if (!found) return;
            position = *found - offset;
            index->erase(watcher);
        } else {
            position = list.size();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i] == watcher) {
                    position = i;
                    break;
                }
            }
            if (position == list.size()) return;
        }
        // A hole keeps the others' positions; holes are squeezed out once
        // they are as many as the holders, so the list stays within twice
        // the holders.
        --count;
        if (position + 1 == list.size()) {
            list.pop_back();
        } else {
            list[position] = nullptr;
        }
        if (list.size() - count > count) compact();
    }
    // Whether the holder is listed.
    bool contains(const Watcher* watcher) const {
        if (!watcher) return false;
        const vz_ListSlot* own = SlotOf::of(watcher);
        if (own && own->list == this) return claimedHere(watcher);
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
    // Each holder's claim is given up as it is told, so every holder is
    // touched once; the claims of holders not told yet are stale meanwhile
    // (they no longer match the list) and count as not listed.
    template <class Notify>
    void notifyAll(Notify notify) {
        std::vector<Watcher*> holders;
        holders.swap(list);
        index.reset();
        count = 0;
        offset = 0;
        for (Watcher* watcher : holders) {
            if (!watcher) continue;
            vz_ListSlot* own = SlotOf::of(watcher);
            if (own && own->list == this && !claimedHere(watcher)) own->list = nullptr;
            notify(watcher);
        }
    }

private:
    // Past this many entries a linear search costs more than the index.
    static constexpr std::size_t kIndexFrom = 16;

    // Whether the holder's slot holds its position in this list. A claim
    // counts only where the list has the holder at the claimed position.
    bool claimedHere(const Watcher* watcher) const {
        const vz_ListSlot* own = SlotOf::of(watcher);
        return own && own->list == this && own->position - offset < list.size() &&
               list[own->position - offset] == watcher;
    }
    // Indexes every holder that keeps no position in its slot.
    void buildIndex() {
        index.reset(new vz_PointerIndex<Watcher>());
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] && !claimedHere(list[i])) index->set(list[i], i + offset);
        }
    }
    void compact() {
        const std::size_t holes = list.size() - count;
        std::size_t first = 0;
        while (first < list.size() && !list[first]) ++first;
        if (first == holes) {
            // Holes only before the first holder (holders leaving in the
            // order they came): the holders move down together and the
            // offset absorbs the shift, so no stored position is touched.
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(first));
            offset += first;
            if (list.size() > kIndexFrom / 2) return;
        }
        std::size_t kept = 0;
        for (Watcher* w : list) {
            if (w) list[kept++] = w;
        }
        list.resize(kept);
        if (list.size() <= kIndexFrom / 2) {
            index.reset();  // short again: back to searching
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            vz_ListSlot* own = SlotOf::of(list[i]);
            if (own && own->list == this) {  // listed, so the claim is its own
                own->position = i + offset;
            } else if (index) {
                index->set(list[i], i + offset);
            }
        }
    }
    void releaseClaims() {
        for (Watcher* w : list) {
            if (w && claimedHere(w)) SlotOf::of(w)->list = nullptr;
        }
    }

    std::vector<Watcher*> list;  // not owned; null marks a removed holder
    std::size_t count = 0;       // holders listed (list.size() less the holes)
    // Stored positions (slots and index) are indexes into list plus this:
    // squeezing out holes that all lie before the first holder raises it.
    std::size_t offset = 0;
    // Position of every holder in list that keeps none in its own slot;
    // present only while the list is long.
    std::unique_ptr<vz_PointerIndex<Watcher>> index;
};
