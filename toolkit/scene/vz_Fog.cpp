// SPDX-License-Identifier: MIT
#include <vz/scene/vz_Fog.h>

// Each setter stores its values as given or checked and raises one shared flag, which
// takeFogChanged reads and lowers, so several changes reach the reader as one.
void vz_Fog::setFogMode(int m) {
    mode = m;
    changed = true;
}

void vz_Fog::setFogHint(int h) {
    hint = h;
    changed = true;
}

void vz_Fog::setFogRange(double s, double e) {
    start = s;
    end = e;
    changed = true;
}

void vz_Fog::setFogDensity(double d) {
    density = d;
    changed = true;
}

void vz_Fog::setFogColor(const vz_Color& c) {
    color = c;
    changed = true;
}

void vz_Fog::setFogColor(float r, float g, float b, float a) {
    color.init(r, g, b, a);  // an out-of-range colour is reported and kept out
    // Raised even after a refused colour: the flag tells that a setter ran, not that a value
    // differs.
    changed = true;
}

void vz_Fog::setFogColor(double r, double g, double b, double a) {
    color.init(r, g, b, a);
    changed = true;
}

bool vz_Fog::takeFogChanged() {
    bool was = changed;
    changed = false;
    return was;
}
