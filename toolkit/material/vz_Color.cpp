// SPDX-License-Identifier: MIT
#include <vz/material/vz_Color.h>

#include <cmath>

#include <vz/base/vz_Error.h>

// Gives the colour class its single report for refused writes, and an equality test that covers
// alpha as well.
void vz_Color::reportValueError() {
    putError("vz_Color", "init", 1, "Color Value Error,");
}

bool operator==(vz_Color a, vz_Color b) {
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(a.col[i] - b.col[i]) < kColorTolerance)) return false;
    }
    return true;
}
