// SPDX-License-Identifier: MIT
#include <vz/base/vz_Revision.h>

namespace {

// Constant-initialised, so objects built during static initialisation in
// any translation unit stamp from the same clock.
std::uint64_t stampClock = 0;
std::uint64_t latestOf[vz_Revision::kKinds] = {};

}  // namespace

std::uint64_t vz_Revision::advance(Kind kind) {
    latestOf[kind] = ++stampClock;
    return stampClock;
}

std::uint64_t vz_Revision::latest(Kind kind) { return latestOf[kind]; }

std::uint64_t vz_Revision::fresh() { return ++stampClock; }
