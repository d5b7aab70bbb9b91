#pragma once

#include <algorithm>
#include <vector>

// The objects that hold a plain pointer to the owner of this list and must
// hear of its end. Display links list models, models show shapes, views show
// display links and textures show images; none of them owns what it points
// to, so the pointed-to object tells each holder when it is destroyed and
// the holder drops its pointer. A holder that goes first removes itself.
template <class Watcher>
class vz_WatcherList {
public:
    // A holder is listed once however many pointers it keeps.
    void add(Watcher* watcher) {
        if (watcher && std::find(list.begin(), list.end(), watcher) == list.end()) {
            list.push_back(watcher);
        }
    }
    void remove(Watcher* watcher) {
        list.erase(std::remove(list.begin(), list.end(), watcher), list.end());
    }
    bool contains(const Watcher* watcher) const {
        return std::find(list.begin(), list.end(), watcher) != list.end();
    }
    std::size_t size() const { return list.size(); }

    // Empties the list, then calls notify(watcher) for each holder it held,
    // so a holder may call remove() from inside without disturbing the walk.
    template <class Notify>
    void notifyAll(Notify notify) {
        std::vector<Watcher*> holders;
        holders.swap(list);
        for (Watcher* watcher : holders) notify(watcher);
    }

private:
    std::vector<Watcher*> list;  // not owned
};
