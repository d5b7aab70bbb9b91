// SPDX-License-Identifier: MIT
#pragma once

// Every refusal reports: the fuzz targets of the model readers keep the
// error channel in a mode that stores reports without showing them, and trap
// when a read fails with none stored.

#include <vz/base/vz_Error.h>

namespace fuzzreports {

// An output mode with no destination: reports are stored, and each
// emitPendingError() drops one.
constexpr int kStoreOnly = 12;

// Call before the read: drops anything left from earlier inputs.
inline void begin() {
    setErrorOutput(kStoreOnly);
    while (emitPendingError()) {
    }
}

// True when the read since begin() reported something; drops it.
inline bool reported() {
    bool any = false;
    while (emitPendingError()) any = true;
    return any;
}

// Traps on a failed read that said nothing.
inline void requireReport(bool readSucceeded) {
    if (!reported() && !readSucceeded) __builtin_trap();
}

}  // namespace fuzzreports
