// SPDX-License-Identifier: MIT
#include <vz/base/vz_IDAdmin.h>

#include <algorithm>
#include <climits>
#include <new>

#include <vz/base/vz_Allocation.h>
#include <vz/base/vz_Error.h>

// Hands out integers upwards from a base and reuses released ones from a stack before raising
// maxID. The flags in inUse cover baseID..maxID, and an id in that range is either flagged or
// listed in freeIDs, never both; the counting and claiming code relies on this. Ids are widened to
// 64 bits before the base is subtracted, so no base overflows the index. The process-wide instance
// at the end is guarded by a flag that outlives it.
vz_IDAdmin::vz_IDAdmin(int base) { resetIDs(base); }

long long vz_IDAdmin::endMarker() const {
    return baseID == INT_MIN ? INT_MAX : static_cast<long long>(baseID) - 1;
}

long long vz_IDAdmin::lastIssuable() const { return baseID == INT_MIN ? INT_MAX - 1LL : INT_MAX; }

int vz_IDAdmin::takeID() {
    if (freeIDs.empty()) {
        if (maxID >= lastIssuable()) {
            putError("vz_IDAdmin", "takeID", 1, "ID Overflow.");
            return static_cast<int>(endMarker());
        }
        try {
            // The flag is added before maxID moves, so a failed allocation leaves the admin as it
            // was.
            inUse.push_back(1);
        } catch (const std::bad_alloc&) {
            putError("vz_IDAdmin", "takeID", 2, "Memory Allocation Error.");
            return static_cast<int>(endMarker());
        }
        ++maxID;
        return static_cast<int>(maxID);
    }
    const int id = freeIDs.back();
    freeIDs.pop_back();
    inUse[static_cast<std::size_t>(static_cast<long long>(id) - baseID)] = 1;
    return id;
}

bool vz_IDAdmin::releaseID(int id) {
    if (!isInUse(id)) return false;
    // Pushed before the flag is cleared: if the push throws, the id still counts as issued.
    freeIDs.push_back(id);
    inUse[static_cast<std::size_t>(static_cast<long long>(id) - baseID)] = 0;
    return true;
}

bool vz_IDAdmin::isInUse(int id) const {
    return id >= baseID && id <= maxID &&
           inUse[static_cast<std::size_t>(static_cast<long long>(id) - baseID)] == 1;
}

bool vz_IDAdmin::claimID(int id) {
    if (id < baseID || id > maxID) return false;
    const auto slot = static_cast<std::size_t>(static_cast<long long>(id) - baseID);
    if (inUse[slot] != 0) return false;
    inUse[slot] = 1;
    // The find always succeeds, since a cleared flag within the range means the id is in freeIDs.
    // The search is linear in the number of released ids.
    freeIDs.erase(std::find(freeIDs.begin(), freeIDs.end(), id));
    return true;
}

int vz_IDAdmin::peekNextID() const {
    if (!freeIDs.empty()) return freeIDs.back();
    return maxID >= lastIssuable() ? static_cast<int>(endMarker()) : static_cast<int>(maxID + 1);
}

int vz_IDAdmin::getHighestInUse() const {
    if (countInUse() == 0) return static_cast<int>(endMarker());
    // Walks down past released ids at the top. The 64-bit counter can step below a base of
    // INT_MIN, where an int would overflow.
    for (long long id = maxID; id >= baseID; --id) {
        if (isInUse(static_cast<int>(id))) return static_cast<int>(id);
    }
    return static_cast<int>(endMarker());
}

int vz_IDAdmin::countInUse() const {
    // With base 1, ids 1 to 5 issued and 2 released, this is 5 - 1 - 1 + 1 = 4.
    return static_cast<int>(maxID - static_cast<long long>(freeIDs.size()) - baseID + 1);
}

int vz_IDAdmin::nextInUse(int start) const {
    // Empty: answered without a walk, which from the base INT_MIN would run
    // up to the end marker INT_MAX.
    if (countInUse() == 0) return start > endMarker() ? baseID : static_cast<int>(endMarker());
    const int end = getHighestInUse();
    if (end < start) return baseID;
    if (start == end) return static_cast<int>(endMarker());
    // Starting from base - 1 visits the base first; the maximum also lifts any lower start to the
    // base.
    for (long long id = std::max<long long>(baseID, static_cast<long long>(start) + 1); id <= end; ++id) {
        if (isInUse(static_cast<int>(id))) return static_cast<int>(id);
    }
    return static_cast<int>(endMarker());
}

void vz_IDAdmin::resetIDs(int base) {
    baseID = base;
    maxID = static_cast<long long>(base) - 1;
    freeIDs.clear();
    inUse.clear();
}

bool vz_IDAdmin::presetIDs(int n) {
    resetIDs(baseID);
    if (n <= 0) return true;
    // For base INT_MAX - 1 and n = 5 only two ids exist, so count is 2 and maxID ends at INT_MAX.
    const long long count = std::min<long long>(n, lastIssuable() - baseID + 1);
    if (!vz_tryResize(inUse, static_cast<std::size_t>(count))) {
        putError("vz_IDAdmin", "presetIDs", 1, "Memory Allocation Error.");
        return false;
    }
    std::fill(inUse.begin(), inUse.end(), 1);
    // Moved only after the flags exist, so a refused preset leaves the admin empty.
    maxID = baseID + count - 1;
    return true;
}
namespace {

// Constant-initialised, so it is valid before any dynamic initialiser runs.
bool globalIDAdminGone = false;

struct GlobalIDAdminHolder {
    vz_IDAdmin admin{1};
    // Set while the holder is being destroyed, before its admin member goes, so later callers get
    // null.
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
