// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Light.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "support/ErrorCapture.h"

namespace {

// Checks how a light stores its kind, attenuation terms, spot concentration and cone angle, and
// which palette and material mode it starts with. The numeric setter tests walk a table of inputs
// and expected stored values, pass the input to the setter and compare what the getter returns.
// The attenuation and concentration tests share one table, while the cone angle has its own
// because it also has an upper limit. These tests capture error output too and expect it to stay
// empty, so a value is replaced silently.
constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Stored value for a value passed to a setter.
struct Replacement {
    // The tests compare stored without tolerance: 1e-8 must come back as exactly 1e-8, while 5e-9
    // must come back as 0.0.
    double in, stored;
};

// Values the attenuation and spot-exponent setters share.
const Replacement kFloorCases[] = {
    {0.5, 0.5}, {1e-8, 1e-8}, {12.0, 12.0}, {5e-9, 0.0},
    {0.0, 0.0}, {-1.0, 0.0},  {kNaN, 0.0},  {-kInf, 0.0},
};

}  // namespace

TEST(Light, NewLightHasItsKindAndDefaults) {
    for (vz_LightKind kind : {VZ_LIGHTKIND_PARALLEL, VZ_LIGHTKIND_POINT, VZ_LIGHTKIND_SPOT}) {
        SCOPED_TRACE(kind);
        const vz_Light light(kind);
        EXPECT_EQ(light.getType(), VZ_LIGHT);
        EXPECT_EQ(light.getLightKind(), kind);
        EXPECT_EQ(light.getAttenuationTerm(0), 0.0);
        EXPECT_EQ(light.getAttenuationTerm(1), 0.0);
        EXPECT_EQ(light.getAttenuationTerm(2), 1.0);
        EXPECT_EQ(light.getSpotConcentration(), 0.0);
        // Compared in degrees with a tolerance of a few units in the last place, because the
        // conversion from radians rounds. 11.25 degrees is pi / 16.
        EXPECT_DOUBLE_EQ(light.getSpotConeAngle() * 180.0 / kPi, 11.25);
        EXPECT_EQ(light.getMaterialMode(), VZ_SHAPEMAT_NONE);
        ASSERT_NE(light.getPalette(), nullptr);
        EXPECT_EQ(light.getPaletteSize(), 0);
    }
}

TEST(Light, PaletteOperationsUseTheLightsOwnPalette) {
    vz_Light light(VZ_LIGHTKIND_POINT);
    // Storing at id 1 of an empty palette also creates entry 0, hence the size of 2 below.
    light.setPalette(vz_Material(), 1);
    EXPECT_EQ(light.getPalette()->getPaletteSize(), 2);
    EXPECT_EQ(light.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
}

TEST(Light, KindIsStoredWithoutRangeTest) {
    vz_Light light(VZ_LIGHTKIND_PARALLEL);
    for (vz_LightKind kind : {VZ_LIGHTKIND_SPOT, static_cast<vz_LightKind>(7),
                              static_cast<vz_LightKind>(-1), VZ_LIGHTKIND_POINT}) {
        light.setLightKind(kind);
        EXPECT_EQ(light.getLightKind(), kind);
    }
}

TEST(Light, AttenuationTermsKeepTheirOrderAndReplaceSmallValues) {
    ErrorCapture cap;
    vz_Light light(VZ_LIGHTKIND_POINT);
    light.setAttenuationTerms(0.5, -1.0, 5e-9);
    EXPECT_EQ(light.getAttenuationTerm(0), 0.5);
    EXPECT_EQ(light.getAttenuationTerm(1), 0.0);
    EXPECT_EQ(light.getAttenuationTerm(2), 0.0);
    // Three distinct values show up any swap of terms. The call before could not tell terms 1 and
    // 2 apart, as both were stored as 0.0.
    light.setAttenuationTerms(1.0, 2.0, 3.0);
    EXPECT_EQ(light.getAttenuationTerm(0), 1.0);
    EXPECT_EQ(light.getAttenuationTerm(1), 2.0);
    EXPECT_EQ(light.getAttenuationTerm(2), 3.0);
    for (const Replacement& c : kFloorCases) {
        SCOPED_TRACE(c.in);
        light.setAttenuationTerms(c.in, c.in, c.in);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(light.getAttenuationTerm(i), c.stored) << i;
        }
    }
    EXPECT_EQ(cap.take(), "");
}

TEST(Light, AttenuationTermOutsideTheThreeIsZero) {
    vz_Light light(VZ_LIGHTKIND_POINT);
    // None of the stored terms is zero, so a 0.0 read back below cannot come from a valid index.
    light.setAttenuationTerms(1.0, 2.0, 3.0);
    for (int index : {-1, 3, INT_MAX, INT_MIN}) {
        EXPECT_EQ(light.getAttenuationTerm(index), 0.0) << index;
    }
}

TEST(Light, SpotConcentrationReplacesSmallValues) {
    ErrorCapture cap;
    vz_Light light(VZ_LIGHTKIND_SPOT);
    for (const Replacement& c : kFloorCases) {
        light.setSpotConcentration(c.in);
        EXPECT_EQ(light.getSpotConcentration(), c.stored) << c.in;
    }
    EXPECT_EQ(cap.take(), "");
}

TEST(Light, SpotConeAngleAboveARightAngleCollapsesAndSmallValuesBecomeZero) {
    // The upper limit is inclusive: pi / 2 is kept, while nextafter yields the next double above
    // it, which already becomes 1e-8. Too large an angle thus ends as a tiny positive one, not as
    // 0.0.
    const Replacement cases[] = {
        {0.5, 0.5},
        {kPi / 2.0, kPi / 2.0},
        {std::nextafter(kPi / 2.0, 4.0), 1e-8},
        {2.0, 1e-8},
        {kInf, 1e-8},
        {1e-8, 1e-8},
        {5e-9, 0.0},
        {0.0, 0.0},
        {-0.3, 0.0},
        {kNaN, 0.0},
    };
    ErrorCapture cap;
    vz_Light light(VZ_LIGHTKIND_SPOT);
    for (const Replacement& c : cases) {
        light.setSpotConeAngle(c.in);
        EXPECT_EQ(light.getSpotConeAngle(), c.stored) << c.in;
    }
    EXPECT_EQ(cap.take(), "");
}
