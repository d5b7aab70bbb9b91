#pragma once

#include <vector>

// Allocator of small integer identifiers starting at a base value. Released
// identifiers are handed out again before new ones, the most recently
// released first. Plain value type: copies are independent.
class vz_IDAdmin {
public:
    explicit vz_IDAdmin(int base);
    virtual ~vz_IDAdmin() = default;
    vz_IDAdmin(const vz_IDAdmin&) = default;
    vz_IDAdmin& operator=(const vz_IDAdmin&) = default;

    int takeID();
    // False when id is not issued.
    bool releaseID(int id);
    bool isInUse(int id) const;
    // Re-issues a released id; false outside baseID..maxID or when in use.
    bool claimID(int id);
    // What takeID() would return, without issuing it.
    int peekNextID() const;
    // base - 1 when nothing is in use.
    int getHighestInUse() const;
    int countInUse() const;
    // The next id in use after start. base - 1 marks the end of the walk;
    // a start beyond the highest id in use gives base.
    int nextInUse(int start) const;
    // Forgets every identifier and starts again from base.
    void resetIDs(int base);
    // Starts again from the current base with base .. base + n - 1 in use.
    void presetIDs(int n);

private:
    int baseID = 0;
    int maxID = -1;                    // highest id ever issued; baseID - 1 while none was
    std::vector<int> freeIDs;          // released ids waiting for reuse, last released at the back
    std::vector<unsigned char> inUse;  // entry i is 1 while baseID + i is issued
};

// The process-wide allocator (base 1) from which display links take their
// identifiers. Built on first use and before main; null once it has been
// destroyed at exit, so objects destroyed later in static destruction must
// test the result.
vz_IDAdmin* getGlobalIDAdmin();
