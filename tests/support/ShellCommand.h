// SPDX-License-Identifier: MIT
#pragma once

// Small shell helpers of the tests that drive programs from outside.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shellcommand {

// Whether the shell finds the command on the PATH.
inline bool commandAvailable(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What the command writes to standard output ("" when it cannot run).
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

}  // namespace shellcommand
