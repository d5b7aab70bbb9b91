// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "support/TempFile.h"

// Everything the process writes to standard output (fd 1) or standard error
// (fd 2) while the object lives, C and C++ streams and child processes alike,
// redirected into a temporary file.
class StreamCapture {
public:
    explicit StreamCapture(int fd);
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Ends the capture and returns what was written.
    std::string take();

private:
    void restore();
    TempFile file;
    int fd;
    int saved = -1;
};
