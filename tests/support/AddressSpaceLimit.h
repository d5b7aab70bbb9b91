// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>

#include <cstddef>

// Limits the address space to what the process maps now plus `slack` bytes
// for the lifetime of the object, so that larger allocations fail: the way
// tests see the toolkit refuse memory it cannot have on any machine, whatever
// its overcommit policy.
//
// A program that links this also runs AddressSanitizer with
// allocator_may_return_null=1, so a refused allocation comes back as null
// there too, as it does without it.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t slack);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool isActive() const { return active; }

private:
    rlimit saved{};
    bool active = false;
};
