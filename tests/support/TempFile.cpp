// SPDX-License-Identifier: MIT
#include "support/TempFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

// Creates the file at once, which reserves its name, and keeps only that name; reading opens the
// file afresh.
TempFile::TempFile(const std::string& suffix) {
    std::string pattern = "/tmp/vz_test_XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // The suffix length tells mkstemps where the X's end; it overwrites them in the buffer.
    int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd >= 0) close(fd);
    name = buffer.data();
}

TempFile::~TempFile() { std::remove(name.c_str()); }

std::string TempFile::read() const {
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
