// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>

// Allocator of small integer identifiers starting at a base value. Released
// identifiers are handed out again before new ones, the most recently
// released first. Plain value type: copies are independent.
//
// Any int is a valid base. Bounds are kept in 64 bits, so no base overflows
// them; "base - 1", the end marker of walks and the answer of an empty
// admin, is INT_MAX for the base INT_MIN, whose predecessor is not an int
// (such an admin never issues INT_MAX). When every identifier from the base
// to the largest one is issued, takeID reports "ID Overflow." and returns
// that end marker without issuing anything.
class VZ_EXPORT vz_IDAdmin {
public:
    // An admin issuing base, base + 1, ... (nothing in use yet).
    explicit vz_IDAdmin(int base);
    // Virtual for derived admins; nothing to release.
    virtual ~vz_IDAdmin() = default;
    // Copies are independent admins with the same identifiers in use.
    vz_IDAdmin(const vz_IDAdmin&) = default;
    vz_IDAdmin& operator=(const vz_IDAdmin&) = default;

    // Issues an identifier: the most recently released one, else the next
    // unused one; "ID Overflow." and base - 1 when all are in use.
    int takeID();
    // False when id is not issued.
    bool releaseID(int id);
    // Whether id is issued now.
    bool isInUse(int id) const;
    // Re-issues a released id; false outside baseID..maxID or when in use.
    bool claimID(int id);
    // What takeID() would return, without issuing it.
    int peekNextID() const;
    // base - 1 when nothing is in use.
    int getHighestInUse() const;
    // How many identifiers are issued now.
    int countInUse() const;
    // The next id in use after start. base - 1 marks the end of the walk;
    // a start beyond the highest id in use gives base.
    int nextInUse(int start) const;
    // Forgets every identifier and starts again from base.
    void resetIDs(int base);
    // Starts again from the current base with base .. base + n - 1 in use;
    // n is cut to the identifiers that exist above the base, and a count
    // whose flags cannot be allocated is refused with a report (false, the
    // admin reset and empty).
    bool presetIDs(int n);

private:
    long long endMarker() const;       // baseID - 1, or INT_MAX for the base INT_MIN
    long long lastIssuable() const;    // the largest id takeID may issue

    int baseID = 0;
    long long maxID = -1;              // highest id ever issued; baseID - 1 while none was
    std::vector<int> freeIDs;          // released ids waiting for reuse, last released at the back
    std::vector<unsigned char> inUse;  // entry i is 1 while baseID + i is issued
};

// The process-wide allocator (base 1) from which display links take their
// identifiers. Built on first use and before main; null once it has been
// destroyed at exit, so objects destroyed later in static destruction must
// test the result.
VZ_EXPORT vz_IDAdmin* getGlobalIDAdmin();
