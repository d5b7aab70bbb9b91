// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>

class vz_MatrixAdmin;

// The objects whose placement changed, in the order of their stamps
// (vz_Revision::PLACEMENT), so that a cache over many models (the pick's
// hierarchy) can ask what moved since it looked and touch only that,
// instead of reading the stamp of every model it holds.
//
// The journal is bounded: past kCapacity entries it forgets its older half,
// and a question reaching back beyond what it kept is answered "unknown"
// (false), upon which the asker checks everything as before. An object
// changed several times in a row is journalled once. Entries are plain
// pointers that may outlive their objects: compare them, never follow them
// (a cache that held a destroyed model learns of it otherwise, from its
// display link's list revision).
//
// Like the scene objects, the journal is for one thread.
class VZ_EXPORT vz_PlacementJournal {
public:
    // Entries kept before the older half is forgotten.
    static constexpr std::size_t kCapacity = std::size_t(1) << 16;

    // Records that object's placement changed at stamp (which only grows).
    static void record(const vz_MatrixAdmin* object, std::uint64_t stamp);
    // Appends to out every object whose placement changed after stamp since
    // (an object may come more than once). False, with out untouched, when
    // the journal no longer reaches back to since.
    static bool movedSince(std::uint64_t since, std::vector<const vz_MatrixAdmin*>& out);
};
