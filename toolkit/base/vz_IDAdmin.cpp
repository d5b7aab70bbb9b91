#include "base/vz_IDAdmin.h"

#include <algorithm>

vz_IDAdmin::vz_IDAdmin(int base) { resetIDs(base); }

int vz_IDAdmin::takeID() {
    if (freeIDs.empty()) {
        ++maxID;
        inUse.push_back(1);
        return maxID;
    }
    const int id = freeIDs.back();
    freeIDs.pop_back();
    inUse[id - baseID] = 1;
    return id;
}

bool vz_IDAdmin::releaseID(int id) {
    if (!isInUse(id)) return false;
    freeIDs.push_back(id);
    inUse[id - baseID] = 0;
    return true;
}

bool vz_IDAdmin::isInUse(int id) const {
    return id >= baseID && id <= maxID && inUse[id - baseID] == 1;
}

bool vz_IDAdmin::claimID(int id) {
    if (id < baseID || id > maxID || inUse[id - baseID] != 0) return false;
    inUse[id - baseID] = 1;
    freeIDs.erase(std::find(freeIDs.begin(), freeIDs.end(), id));
    return true;
}

int vz_IDAdmin::peekNextID() const { return freeIDs.empty() ? maxID + 1 : freeIDs.back(); }

int vz_IDAdmin::getHighestInUse() const {
    if (countInUse() == 0) return baseID - 1;
    for (int id = maxID; id >= baseID; --id) {
        if (isInUse(id)) return id;
    }
    return baseID - 1;
}

int vz_IDAdmin::countInUse() const { return maxID - static_cast<int>(freeIDs.size()) - baseID + 1; }

int vz_IDAdmin::nextInUse(int start) const {
    const int end = getHighestInUse();
    if (end < start) return baseID;
    if (start == end) return baseID - 1;
    for (int id = std::max(baseID, start + 1); id <= end; ++id) {
        if (isInUse(id)) return id;
    }
    return baseID - 1;
}

void vz_IDAdmin::resetIDs(int base) {
    baseID = base;
    maxID = base - 1;
    freeIDs.clear();
    inUse.clear();
}

void vz_IDAdmin::presetIDs(int n) {
    resetIDs(baseID);
    if (n <= 0) return;
    maxID = baseID + n - 1;
    inUse.assign(static_cast<std::size_t>(n), 1);
}

namespace {

// Constant-initialised, so it is valid before any dynamic initialiser runs.
bool globalIDAdminGone = false;

struct GlobalIDAdminHolder {
    vz_IDAdmin admin{1};
    ~GlobalIDAdminHolder() { globalIDAdminGone = true; }
};

}  // namespace

vz_IDAdmin* getGlobalIDAdmin() {
    // A function-local static is built on first use, whichever translation
    // unit asks first; after its destruction the flag keeps late callers away.
    if (globalIDAdminGone) return nullptr;
    static GlobalIDAdminHolder holder;
    return &holder.admin;
}

namespace {
// Exists before main like the other process-wide objects.
[[maybe_unused]] vz_IDAdmin* const globalIDAdminAtStartup = getGlobalIDAdmin();
}  // namespace
