// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Light.h>

#include <vz/math/vz_Constants.h>

namespace {

// NaN fails the comparison and is stored as 0.0 with the other small values.
double floored(double value) { return value >= kLightValueFloor ? value : 0.0; }

}  // namespace

vz_Light::vz_Light(vz_LightKind kind)
    : vz_Shape(VZ_LIGHT), lightKind(kind), spotConeAngle(kPi / 16.0) {
    palette = &ownPalette;
}

void vz_Light::setAttenuationTerms(double linear, double quadratic, double constant) {
    attenuation[0] = floored(linear);
    attenuation[1] = floored(quadratic);
    attenuation[2] = floored(constant);
}

double vz_Light::getAttenuationTerm(int index) const {
    return index >= 0 && index < 3 ? attenuation[index] : 0.0;
}

void vz_Light::setSpotConcentration(double exponent) { spotConcentration = floored(exponent); }

void vz_Light::setSpotConeAngle(double angle) {
    // A cut-off beyond a right angle is not a cone OpenGL accepts (only 180
    // is); such a request degenerates to the narrowest cone, not the widest.
    spotConeAngle = angle > kPi / 2.0 ? kLightValueFloor : floored(angle);
}
