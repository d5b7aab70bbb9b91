// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <vz/base/vz_Export.h>

// Process-wide change counters for caches that span many objects, such as
// the CPU pick's hierarchy over the models of a display link. One clock
// hands out stamps that only grow; each kind of change records the stamp of
// its latest occurrence. A cache notes the stamps it was built at and,
// before use, compares them with the latest: an equal stamp means no change
// of that kind anywhere in the process since. A change somewhere else (in a
// scene the cache does not show) only costs the cache a check it did not
// need; it never lets a stale cache through.
//
// Like the scene objects themselves, the counters are for one thread.
class VZ_EXPORT vz_Revision {
public:
    // The kinds of change counted.
    enum Kind : int {
        // A model attached or lost a shape.
        ATTACHMENT = 0,
        // The mesh of some face set changed (its bounds may have).
        BOUNDS = 1,
        // Some placement changed: position, orientation or scale of an
        // object, or the parent of a model. The object also keeps the stamp
        // (vz_MatrixAdmin::getPlacementRevision), so a cache can find which.
        PLACEMENT = 2,
        // A model's draw flags or pickable switch changed.
        DRAWING = 3,
    };
    // The number of kinds.
    static constexpr int kKinds = 4;

    // A fresh stamp, greater than every stamp handed out before, recorded
    // as the latest change of the kind.
    static std::uint64_t advance(Kind kind);
    // The stamp of the latest change of the kind (0: none yet).
    static std::uint64_t latest(Kind kind);
    // A fresh stamp that no kind records, for objects that keep their own
    // revision (a display link's lists).
    static std::uint64_t fresh();
};
