// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/material/vz_Color.h>

// How fog thickens with the eye distance: linearly between start and end, or
// exponentially with the density (EXP2 squares the exponent).
enum vz_FogMode : int {
    VZ_FOG_LINEAR = 0,  // uses start and end
    VZ_FOG_EXP = 1,     // uses density
    VZ_FOG_EXP2 = 2,    // uses density
    // No fog: the default.
    VZ_FOG_OFF = 3,
};

// Quality hint handed to GL (glHint) for the fog computation; a driver
// may treat all three alike.
enum vz_FogHint : int {
    // The fastest fog the driver has (often computed per vertex).
    VZ_FOG_FASTEST = 0,
    // The best-looking fog the driver has (often computed per pixel).
    VZ_FOG_NICEST = 1,
    // Leave the choice to the driver: the default.
    VZ_FOG_DONT_CARE = 2,
};

// Fog settings of a scene. Values are stored as given; the graphics engine
// applies them when the changed flag says they are new.
class VZ_EXPORT vz_Fog {
public:
    // Fog off, hint don't-care, range 1 to 5, density 0.35, mid-grey colour.
    vz_Fog() = default;
    virtual ~vz_Fog() = default;

    // A vz_FogMode value. Any int is stored; one that is none of the four
    // turns fog on with the GL context's previous fog mode.
    void setFogMode(int m);
    int getFogMode() const { return mode; }
    // A vz_FogHint value; an unknown one is stored and ignored by the engine.
    void setFogHint(int h);
    int getFogHint() const { return hint; }
    // Eye distances (in world units) where linear fog starts and where it is
    // complete. Stored as given, not checked or ordered.
    void setFogRange(double start, double end);
    double getFogStart() const { return start; }
    double getFogEnd() const { return end; }
    // Density of the exponential modes; stored as given (GL refuses negative
    // values when it applies them).
    void setFogDensity(double d);
    double getFogDensity() const { return density; }
    // Fog colour. The float and double forms are all-or-nothing: a component
    // outside 0..1 is reported and the colour stays as it was.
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
