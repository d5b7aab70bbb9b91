// SPDX-License-Identifier: MIT
#include <vz/model/vz_PlacementJournal.h>

#include <algorithm>

namespace {

struct Entry {
    std::uint64_t stamp;
    const vz_MatrixAdmin* object;  // not owned; only compared
};

struct Journal {
    std::vector<Entry> entries;  // ascending stamps
    // Every change after this stamp is in entries.
    std::uint64_t completeAfter = 0;
};

Journal& journal() {
    // Built on first use, so objects placed during static initialisation in
    // any translation unit find it; never destroyed, so objects placed
    // during static destruction do too.
    static Journal* j = new Journal();
    return *j;
}

}  // namespace

void vz_PlacementJournal::record(const vz_MatrixAdmin* object, std::uint64_t stamp) {
    Journal& j = journal();
    if (!j.entries.empty() && j.entries.back().object == object) {
        j.entries.back().stamp = stamp;  // the same object again: one entry
        return;
    }
    if (j.entries.size() >= kCapacity) {
        // Forget the older half: O(1) per record, amortised.
        const std::size_t drop = j.entries.size() / 2;
        j.completeAfter = j.entries[drop - 1].stamp;
        j.entries.erase(j.entries.begin(), j.entries.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    j.entries.push_back({stamp, object});
}

bool vz_PlacementJournal::movedSince(std::uint64_t since,
                                     std::vector<const vz_MatrixAdmin*>& out) {
    const Journal& j = journal();
    if (since < j.completeAfter) return false;
    auto first = std::upper_bound(j.entries.begin(), j.entries.end(), since,
                                  [](std::uint64_t s, const Entry& e) { return s < e.stamp; });
    for (auto it = first; it != j.entries.end(); ++it) out.push_back(it->object);
    return true;
}
