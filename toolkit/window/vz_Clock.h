// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <vz/base/vz_Export.h>

// The frame clock of the 3-D views: a monotonic millisecond count held in an
// unsigned 32-bit value that wraps modulo 2^32 (about every 49.7 days). Only
// differences of two readings mean anything, so pacing code must subtract
// readings and never compare sums across the wrap.
//
// Both the clock and the event wait used while pacing are replaceable, so a
// test can drive frame pacing through a scripted clock without sleeping.

// A replacement clock: returns milliseconds, wrapping modulo 2^32.
using vz_ClockFunction = std::uint32_t (*)();
// A replacement event wait: handles events for at most `seconds`.
using vz_WaitFunction = void (*)(double seconds);

// Milliseconds of the installed clock.
VZ_EXPORT std::uint32_t readFrameClock();
// Installs a clock; null restores the monotonic system clock.
VZ_EXPORT void setFrameClock(vz_ClockFunction clock);

// Lets the GUI handle events for at most the given time; returns earlier when
// an event arrives.
VZ_EXPORT void waitForFrameEvents(double seconds);
// Installs a wait; null restores FLTK's event wait with a timeout.
VZ_EXPORT void setFrameWait(vz_WaitFunction wait);
