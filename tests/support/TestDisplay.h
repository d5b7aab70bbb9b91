// SPDX-License-Identifier: MIT
#pragma once

// The X display the tests run on (scripts/with-display.sh starts a private
// Xvfb when $DISPLAY is unset) and the locks that keep test programs running
// side by side from disturbing each other on it.

#include <string>

namespace testdisplay {

constexpr const char* kNoDisplayMessage =
    "no X display: run the tests under Xvfb (scripts/with-display.sh)";

// True when an X display is configured ($DISPLAY set and not empty). Without
// one, FLTK would end the process on the first show().
bool displayAvailable();

// An exclusive lock, per display, held while the object lives: test programs
// that read the screen, move the pointer or press keys take the lock of what
// they use in turn. `name` is a file path prefix such as "/tmp/vz-input-lock".
class DisplayLock {
public:
    explicit DisplayLock(std::string name);
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    int fd = -1;
};

// The lock of the pointer, the keyboard and window stacking.
constexpr const char* kInputLock = "/tmp/vz-input-lock";
// The lock of the screen corner the capture tests read.
constexpr const char* kCaptureLock = "/tmp/vz-capture-lock";

}  // namespace testdisplay
