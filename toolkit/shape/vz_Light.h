// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <vz/base/vz_Export.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Shape.h>

// How the engine places a light. Other stored values are kept; such a light
// is coloured and enabled but gets no placement.
enum vz_LightKind : std::int32_t {
    VZ_LIGHTKIND_PARALLEL = 0,  // along the model's direction vector
    VZ_LIGHTKIND_POINT = 1,     // at the model's position, in all directions
    VZ_LIGHTKIND_SPOT = 2,      // at the model's position, along its direction, in a cone
};

// Attenuation terms, spot exponent and cone angle below this are stored as
// 0.0; a cone cut-off above a right angle collapses to it.
inline constexpr double kLightValueFloor = 1e-8;

// What is particular to a light. Placement and colours come from the model
// that carries it, so one light may serve several models. Setters replace
// out-of-range values instead of refusing them, and report nothing.
class VZ_EXPORT vz_Light : public vz_Shape {
public:
    // A light of the kind, with attenuation terms (linear 0, quadratic 0,
    // constant 1), spot exponent 0 and cone angle pi/16.
    explicit vz_Light(vz_LightKind kind);
    // Virtual through vz_Shape.
    ~vz_Light() override = default;

    // How the engine places the light.
    void setLightKind(vz_LightKind kind) { lightKind = kind; }
    vz_LightKind getLightKind() const { return lightKind; }

    // OpenGL's attenuation 1 / (constant + linear d + quadratic d^2) over the
    // distance d in world units; terms below kLightValueFloor are stored as 0.
    void setAttenuationTerms(double linear, double quadratic, double constant);
    // 0 linear, 1 quadratic, 2 constant; 0.0 for any other index.
    double getAttenuationTerm(int index) const;

    // The spot exponent: 0 lights the cone evenly, larger values concentrate
    // the light towards its axis. Below kLightValueFloor it is stored as 0.
    void setSpotConcentration(double exponent);
    double getSpotConcentration() const { return spotConcentration; }

    // Radians. Above pi/2 the angle becomes kLightValueFloor, below that
    // floor 0.0.
    void setSpotConeAngle(double angle);
    double getSpotConeAngle() const { return spotConeAngle; }

private:
    vz_Palette ownPalette;  // owned; vz_Shape::palette points here
    vz_LightKind lightKind;
    double attenuation[3] = {0.0, 0.0, 1.0};  // linear, quadratic, constant
    double spotConcentration = 0.0;
    double spotConeAngle;  // pi/16 to start with
};
