// SPDX-License-Identifier: MIT
#include "support/AddressSpaceLimit.h"

#include <fstream>
#include <string>

// Caps RLIMIT_AS at the current VmSize plus the slack and restores the saved limits on
// destruction; the cap counts as active only if VmSize was found and setrlimit succeeded.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

AddressSpaceLimit::AddressSpaceLimit(std::size_t slack) {
    getrlimit(RLIMIT_AS, &saved);
    std::ifstream status("/proc/self/status");
    std::string key;
    std::size_t kb = 0;
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kb;
            break;
        }
    }
    rlimit limited = saved;
    // VmSize is in kB; only the soft limit drops, so the destructor may raise it again.
    limited.rlim_cur = static_cast<rlim_t>(kb * 1024 + slack);
    active = kb > 0 && setrlimit(RLIMIT_AS, &limited) == 0;
}

AddressSpaceLimit::~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved); }
