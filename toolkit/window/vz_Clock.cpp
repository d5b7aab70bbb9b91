// SPDX-License-Identifier: MIT
#include <vz/window/vz_Clock.h>

#include <FL/Fl.H>

#include <chrono>

namespace {

std::uint32_t systemClock() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping the low 32 bits of the count is exactly the modulo-2^32 wrap.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void flWait(double seconds) { Fl::wait(seconds); }

vz_ClockFunction g_clock = systemClock;
vz_WaitFunction g_wait = flWait;

}  // namespace

std::uint32_t readFrameClock() { return g_clock(); }

void setFrameClock(vz_ClockFunction clock) { g_clock = clock ? clock : systemClock; }

void waitForFrameEvents(double seconds) { g_wait(seconds); }

void setFrameWait(vz_WaitFunction wait) { g_wait = wait ? wait : flWait; }
