// SPDX-License-Identifier: MIT
#include "support/TestDisplay.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace testdisplay {

// Reads $DISPLAY and serialises test programs through a file lock named after it, so programs on
// ":1" and ":2" do not wait for each other.
bool displayAvailable() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

DisplayLock::DisplayLock(std::string name) {
    if (const char* display = std::getenv("DISPLAY")) {
        // A slash would name a folder, so "host/x:0" is appended as "host_x:0".
        for (const char* c = display; *c; ++c) name += (*c == '/' ? '_' : *c);
    }
    fd = open(name.c_str(), O_CREAT | O_RDWR, 0666);
    if (fd >= 0) flock(fd, LOCK_EX);
}

DisplayLock::~DisplayLock() {
    if (fd >= 0) close(fd);  // closing releases the lock
}

}  // namespace testdisplay
