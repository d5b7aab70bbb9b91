// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Growth of the toolkit's arrays that refuses, rather than throws, when the
// memory cannot be had. A request is first tried as one block with the
// non-throwing new (freed again at once), so a size the process cannot hold
// is answered with false before any container is touched, and a bad_alloc
// that still happens is caught. Growth is geometric (the capacity at least
// doubles when it must grow, falling back to exactly what is needed when the
// double cannot be had), so growing one element at a time costs O(1)
// amortised per element, as push_back does.

// True when `bytes` can be allocated now as one block. Negative, infinite
// and NaN counts, and counts beyond half the address space, are refused
// without asking the allocator.
inline bool vz_canAllocate(double bytes) {
    if (!(bytes >= 0.0) || !std::isfinite(bytes)) return false;
    if (bytes > static_cast<double>(PTRDIFF_MAX / 2)) return false;
    void* probe = ::operator new(static_cast<std::size_t>(bytes) + 1u, std::nothrow);
    if (!probe) return false;
    ::operator delete(probe);
    return true;
}

// Resizes `v` to n elements (new ones value-initialised); false, with `v`
// unchanged, when the storage cannot be had.
template <class T>
bool vz_tryResize(std::vector<T>& v, std::size_t n) {
    if (n > v.max_size()) return false;
    std::size_t room = v.capacity();
    if (n > room) {
        const std::size_t doubled = room <= v.max_size() / 2 ? 2 * room : v.max_size();
        if (doubled > n && vz_canAllocate(static_cast<double>(doubled) * sizeof(T))) {
            room = doubled;
        } else if (vz_canAllocate(static_cast<double>(n) * sizeof(T))) {
            room = n;
        } else {
            return false;
        }
    }
    try {
        v.reserve(room);
        v.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
