// SPDX-License-Identifier: MIT
#include "support/StreamCapture.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Points the descriptor at a temporary file and puts the original back once, on take() or
// destruction, whichever comes first.
void flushAll() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

StreamCapture::StreamCapture(int fd) : fd(fd) {
    flushAll();
    saved = dup(fd);
    if (std::FILE* f = std::fopen(file.path().c_str(), "w")) {
        dup2(fileno(f), fd);
        std::fclose(f);
    }
}

StreamCapture::~StreamCapture() { restore(); }

std::string StreamCapture::take() {
    restore();
    return file.read();
}

void StreamCapture::restore() {
    if (saved < 0) return;
    // Text still buffered must reach the file before the descriptor points back at the original.
    flushAll();
    dup2(saved, fd);
    close(saved);
    saved = -1;
}
