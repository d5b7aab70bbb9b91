// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/material/vz_Color.h>

enum vz_FogMode : int {
    VZ_FOG_LINEAR = 0,  // uses start and end
    VZ_FOG_EXP = 1,     // uses density
    VZ_FOG_EXP2 = 2,    // uses density
    VZ_FOG_OFF = 3,
};

enum vz_FogHint : int {
    VZ_FOG_FASTEST = 0,
    VZ_FOG_NICEST = 1,
    VZ_FOG_DONT_CARE = 2,
};

// Fog settings of a scene. Values are stored as given; the graphics engine
// applies them when the changed flag says they are new.
class VZ_EXPORT vz_Fog {
public:
    vz_Fog() = default;
    virtual ~vz_Fog() = default;

    void setFogMode(int m);
    int getFogMode() const { return mode; }
    void setFogHint(int h);
    int getFogHint() const { return hint; }
    void setFogRange(double start, double end);
    double getFogStart() const { return start; }
    double getFogEnd() const { return end; }
    void setFogDensity(double d);
    double getFogDensity() const { return density; }
    void setFogColor(const vz_Color& c);
    void setFogColor(float r, float g, float b, float a);
    void setFogColor(double r, double g, double b, double a);
    vz_Color getFogColor() const { return color; }

    // Whether a setter ran (or the fog is new) since the last call; clears it.
    bool takeFogChanged();

private:
    int mode = VZ_FOG_OFF;
    int hint = VZ_FOG_DONT_CARE;
    double start = 1.0;
    double end = 5.0;
    double density = 0.35;
    bool changed = true;  // a new scene's fog is applied on its first frame
    vz_Color color{0.5f, 0.5f, 0.5f};  // alpha 1
};
