// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>

// Runs a piece of the test in a forked child, so that a crash, a hang or a
// limit set for it ends only the child: what the call returned and what it
// reported through the error channel come back to the test.
struct ChildResult {
    bool finished = false;  // exited normally within the time (no signal, no alarm)
    int signal = 0;         // the signal that ended the child, if one did
    bool result = false;    // what the call returned
    std::string reports;    // what the error channel received in the child
};

struct ChildLimits {
    unsigned seconds = 120;  // an alarm ends a child that runs longer (a hang)
    rlim_t fileSizeBytes = RLIM_INFINITY;  // RLIMIT_FSIZE; SIGXFSZ is ignored, so writes fail with EFBIG
};

ChildResult runInChild(const std::function<bool()>& call, const ChildLimits& limits = ChildLimits());
