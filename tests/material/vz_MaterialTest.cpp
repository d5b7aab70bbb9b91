// SPDX-License-Identifier: MIT
#include <vz/material/vz_Material.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "support/ErrorCapture.h"

namespace {

using RGBA = std::array<float, 4>;

// Half of this must be accepted or count as equal, and twice this must count as different.
const float kSlack = static_cast<float>(kColorTolerance);

RGBA rgba(const vz_Color* c) { return {c->getR(), c->getG(), c->getB(), c->getA()}; }

// Alpha appears once for the material and again as the fourth component of each colour, so a
// colour that has drifted from the material's alpha fails the comparison.
struct MaterialValues {
    float alpha;
    RGBA ambient, diffuse, emission, specular;
    float shininess;
};

// Exact comparison of every field; the material's own equality would hide small differences.
void expectValues(const vz_Material& m, const MaterialValues& v) {
    EXPECT_EQ(m.getAlpha(), v.alpha);
    EXPECT_EQ(rgba(m.getAmbient()), v.ambient);
    EXPECT_EQ(rgba(m.getDiffuse()), v.diffuse);
    EXPECT_EQ(rgba(m.getEmission()), v.emission);
    EXPECT_EQ(rgba(m.getSpecular()), v.specular);
    EXPECT_EQ(m.getShininess(), v.shininess);
}

const MaterialValues kDefaults = {1.0f,
                                  {0.3f, 0.3f, 0.3f, 1.0f},
                                  {0.0f, 0.0f, 0.0f, 1.0f},
                                  {0.0f, 0.0f, 0.0f, 1.0f},
                                  {0.2f, 0.2f, 0.2f, 1.0f},
                                  17.0f};

// A material with every field away from the defaults.
vz_Material customMaterial() {
    vz_Material m;
    // The three-argument colour setters below carry no alpha, so the 0.5 set here has to survive
    // them in all four colours.
    m.setAlpha(0.5f);
    m.setAmbient(0.1f, 0.2f, 0.3f);
    m.setDiffuse(0.4f, 0.5f, 0.6f);
    m.setEmission(0.7f, 0.8f, 0.9f);
    m.setSpecular(1.0f, 0.0f, 0.25f);
    m.setShininess(90.0f);
    return m;
}
// Has to stay in step with customMaterial(). No value equals its default, so a field that was
// skipped in a copy or reset by a refused write is noticed.
const MaterialValues kCustom = {0.5f,
                                {0.1f, 0.2f, 0.3f, 0.5f},
                                {0.4f, 0.5f, 0.6f, 0.5f},
                                {0.7f, 0.8f, 0.9f, 0.5f},
                                {1.0f, 0.0f, 0.25f, 0.5f},
                                90.0f};

}  // namespace

TEST(Material, NewMaterialHoldsTheDefaults) {
    vz_Material m;
    EXPECT_EQ(m.getType(), VZ_MATERIAL);
    expectValues(m, kDefaults);
    EXPECT_EQ(m.getAmbient()->getType(), VZ_COLOR);
}

TEST(Material, InitRestoresTheDefaults) {
    vz_Material m = customMaterial();
    m.init();
    expectValues(m, kDefaults);
}

TEST(Material, CopyAndAssignmentCopyEveryField) {
    const vz_Material source = customMaterial();
    // Construction and assignment are tried separately: the second has to overwrite a material
    // that already holds the defaults.
    vz_Material copied(source);
    vz_Material assigned;
    assigned = source;
    EXPECT_EQ(copied.getType(), VZ_MATERIAL);
    expectValues(copied, kCustom);
    expectValues(assigned, kCustom);
    EXPECT_NE(copied.getDiffuse(), source.getDiffuse());  // own colours, not shared
}

TEST(Material, AlphaIsWrittenIntoAllFourColoursAndKeptBySetters) {
    vz_Material m;
    ErrorCapture cap;
    // The double overload; 0.5 is exact in both types.
    EXPECT_TRUE(m.setAlpha(0.5));
    EXPECT_EQ(m.getDiffuse()->getA(), 0.5f);

    vz_Color translucent(0.9f, 0.8f, 0.7f);
    // This 0.9 must never reach the material, whose own alpha is 0.5. Only red, green and blue are
    // taken from a colour passed to a setter.
    translucent.setA(0.9f);
    EXPECT_TRUE(m.setDiffuse(translucent));
    EXPECT_EQ(rgba(m.getDiffuse()), (RGBA{0.9f, 0.8f, 0.7f, 0.5f}));
    // The chain stops at the first setter that returns false, so the colours after it would then
    // fail in the loop below too.
    EXPECT_TRUE(m.setAmbient(translucent) && m.setEmission(translucent) &&
                m.setSpecular(translucent));
    for (const vz_Color* c : {m.getAmbient(), m.getEmission(), m.getSpecular()})
        EXPECT_EQ(rgba(c), (RGBA{0.9f, 0.8f, 0.7f, 0.5f}));

    // The double overloads repeat customMaterial()'s numbers and must store the same floats, so
    // kCustom fits without a tolerance.
    EXPECT_TRUE(m.setAmbient(0.1, 0.2, 0.3) && m.setDiffuse(0.4, 0.5, 0.6) &&
                m.setEmission(0.7, 0.8, 0.9) && m.setSpecular(1.0, 0.0, 0.25) &&
                m.setShininess(90.0));
    expectValues(m, kCustom);

    // Each of the three overloads gets different numbers, so a call that did nothing cannot pass
    // on the values left by the one before.
    EXPECT_TRUE(m.setAmbDiff(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(rgba(m.getAmbient()), (RGBA{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_EQ(rgba(m.getDiffuse()), (RGBA{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_TRUE(m.setAmbDiff(0.125, 0.25, 0.375));
    EXPECT_EQ(rgba(m.getAmbient()), (RGBA{0.125f, 0.25f, 0.375f, 0.5f}));
    EXPECT_EQ(rgba(m.getDiffuse()), (RGBA{0.125f, 0.25f, 0.375f, 0.5f}));
    EXPECT_TRUE(m.setAmbDiff(translucent));
    EXPECT_EQ(rgba(m.getAmbient()), (RGBA{0.9f, 0.8f, 0.7f, 0.5f}));
    EXPECT_EQ(rgba(m.getDiffuse()), (RGBA{0.9f, 0.8f, 0.7f, 0.5f}));
    EXPECT_EQ(cap.take(), "");
}

TEST(Material, GettersHandOutTheMaterialsOwnColours) {
    vz_Material m;
    // The pointer leads to the colour inside the material, so the write is seen by the next getter
    // call.
    m.getSpecular()->setR(0.75f);
    EXPECT_EQ(m.getSpecular()->getR(), 0.75f);
    // Writing through the pointer may break the alpha invariant; it is not repaired.
    m.getSpecular()->setA(0.25f);
    EXPECT_EQ(m.getSpecular()->getA(), 0.25f);
    // The material keeps its alpha apart from those in its colours: the specular one is now 0.25
    // while this one stays 1.
    EXPECT_EQ(m.getAlpha(), 1.0f);
}

TEST(Material, RangeBoundsAreInclusiveWithinTheSlack) {
    vz_Material m;
    ErrorCapture cap;
    EXPECT_TRUE(m.setShininess(128.0f));
    EXPECT_EQ(m.getShininess(), 128.0f);
    // Floats just above 128 are about 1.5e-5 apart, so the sum is rounded to that grid. The
    // expected value below is computed the same way and still matches exactly.
    EXPECT_TRUE(m.setShininess(128.0f + kSlack / 2));
    EXPECT_EQ(m.getShininess(), 128.0f + kSlack / 2);
    EXPECT_TRUE(m.setShininess(0.0));
    EXPECT_TRUE(m.setAlpha(1.0f + kSlack / 2));
    // The colours accept the same slack, so an alpha slightly above 1 reaches them unclamped.
    EXPECT_EQ(m.getDiffuse()->getA(), 1.0f + kSlack / 2);
    EXPECT_TRUE(m.setAlpha(-kSlack / 2));
    EXPECT_EQ(m.getAlpha(), -kSlack / 2);
    EXPECT_EQ(cap.take(), "");
}

TEST(Material, OutOfRangeWritesAreRefusedAndReported) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string alphaError =
        ErrorCapture::report("vz_Material", "setAlpha", 1, "Alpha Value Error.");
    const std::string shininessError =
        ErrorCapture::report("vz_Material", "setShininess", 1, "Shininess Value Error.");
    // A bad colour is reported by vz_Color's init, not under the name of the material's setter.
    const std::string colorError =
        ErrorCapture::report("vz_Color", "init", 1, "Color Value Error,");
    vz_Color outOfRange(0.5f, 0.5f, 0.5f);
    // The setters would refuse 1.5, so the bad colour can only be made by writing to col.
    outOfRange.col[0] = 1.5f;  // written past the validated setters
    struct Case {
        const char* what;
        std::function<bool(vz_Material&)> write;
        // A reference to one of the strings above, which outlive the table.
        const std::string& report;
    };
    const Case cases[] = {
        {"alpha 1.5", [](vz_Material& m) { return m.setAlpha(1.5f); }, alphaError},
        {"alpha double -0.5", [](vz_Material& m) { return m.setAlpha(-0.5); }, alphaError},
        {"alpha NaN", [nan](vz_Material& m) { return m.setAlpha(nan); }, alphaError},
        {"shininess 129", [](vz_Material& m) { return m.setShininess(129.0f); }, shininessError},
        {"shininess double 129", [](vz_Material& m) { return m.setShininess(129.0); }, shininessError},
        {"shininess negative", [](vz_Material& m) { return m.setShininess(-1.0f); }, shininessError},
        {"ambient floats", [](vz_Material& m) { return m.setAmbient(1.5f, 0.0f, 0.0f); }, colorError},
        {"diffuse doubles", [](vz_Material& m) { return m.setDiffuse(0.0, -1.0, 0.0); }, colorError},
        {"emission floats", [](vz_Material& m) { return m.setEmission(0.0f, 0.0f, 2.0f); }, colorError},
        {"specular doubles", [](vz_Material& m) { return m.setSpecular(0.0, 0.0, 2.0); }, colorError},
        {"specular colour", [&](vz_Material& m) { return m.setSpecular(outOfRange); }, colorError},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        vz_Material m = customMaterial();
        ErrorCapture cap;
        EXPECT_FALSE(k.write(m));
        EXPECT_EQ(cap.take(), k.report);
        // Checks every field, so a refused setAlpha must not have changed any of the four colours
        // before giving up.
        expectValues(m, kCustom);
    }
}

TEST(Material, SettingBothFromAnOutOfRangeColourReportsEachAndChangesNeither) {
    vz_Material m = customMaterial();
    ErrorCapture cap;
    EXPECT_FALSE(m.setAmbDiff(2.0f, 0.0f, 0.0f));
    const std::string colorError =
        ErrorCapture::report("vz_Color", "init", 1, "Color Value Error,");
    // Two identical reports show that ambient and diffuse are both attempted: a failure of one
    // does not skip the other.
    EXPECT_EQ(cap.take(), colorError + colorError);
    expectValues(m, kCustom);
}

TEST(Material, EqualityToleratesLessThanTheToleranceInAlphaAndShininess) {
    EXPECT_TRUE(vz_Material() == vz_Material());
    EXPECT_TRUE(customMaterial() == customMaterial());
    EXPECT_FALSE(customMaterial() == vz_Material());

    struct Case {
        const char* what;
        // Moves one field by the given amount, so each case can produce both a close and a distant
        // neighbour of the same base.
        std::function<void(vz_Material&, float)> shift;
    };
    // Alpha is shifted downwards because it starts at 1: adding twice the slack would leave the
    // range and be refused, and the material would then still equal the base. Shininess starts at
    // 17 and has room above.
    const Case cases[] = {
        {"alpha", [](vz_Material& m, float d) { m.setAlpha(m.getAlpha() - d); }},
        {"shininess", [](vz_Material& m, float d) { m.setShininess(m.getShininess() + d); }},
        {"diffuse", [](vz_Material& m, float d) { m.getDiffuse()->setG(0.5f + d); }},
        {"emission", [](vz_Material& m, float d) { m.getEmission()->setB(0.5f + d); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        vz_Material base;
        // Both colours start black; 0.5 puts the shifted components in the middle of the range,
        // where the lambdas' 0.5f + d is measured from.
        base.getDiffuse()->setG(0.5f);
        base.getEmission()->setB(0.5f);
        vz_Material half(base), twice(base);
        k.shift(half, kSlack / 2);
        k.shift(twice, 2 * kSlack);
        EXPECT_TRUE(base == half);
        EXPECT_FALSE(base == twice);
    }
}

TEST(Material, PrintWritesEightLinesSpecularBeforeEmission) {
    const vz_Material m;
    ErrorCapture cap;
    // An empty tag leaves out the brackets altogether. At indent 0 the fields still get one tab,
    // one more than the outer lines.
    m.Print(0, "");
    EXPECT_EQ(cap.take(),
              "Mat = {\n"
              "\talpha = 1;\n"
              "\tamb = (0.3, 0.3, 0.3, 1);\n"
              "\tdiff = (0, 0, 0, 1);\n"
              "\tspec = (0.2, 0.2, 0.2, 1);\n"
              "\temis = (0, 0, 0, 1);\n"
              "\tshini = 17;\n"
              "}\n");

    customMaterial().Print(2, "PAL3");
    // Only the second print is expected, since take() above emptied the capture. Indent 2 gives
    // two tabs outside and three for the fields, and each colour shows the material's alpha of
    // 0.5.
    EXPECT_EQ(cap.take(),
              "\t\tMat[PAL3] = {\n"
              "\t\t\talpha = 0.5;\n"
              "\t\t\tamb = (0.1, 0.2, 0.3, 0.5);\n"
              "\t\t\tdiff = (0.4, 0.5, 0.6, 0.5);\n"
              "\t\t\tspec = (1, 0, 0.25, 0.5);\n"
              "\t\t\temis = (0.7, 0.8, 0.9, 0.5);\n"
              "\t\t\tshini = 90;\n"
              "\t\t}\n");
}

TEST(Material, PrintWithNegativeIndentUsesNoTabsAndShowsTheTagLiterally) {
    const vz_Material m;
    ErrorCapture cap;
    // An indent of -3 prints like 0. The tag must come out as plain text: used as a format string,
    // its conversions would look for arguments that were not passed.
    m.Print(-3, "%s%n%d");
    EXPECT_EQ(cap.take(),
              "Mat[%s%n%d] = {\n"
              "\talpha = 1;\n"
              "\tamb = (0.3, 0.3, 0.3, 1);\n"
              "\tdiff = (0, 0, 0, 1);\n"
              "\tspec = (0.2, 0.2, 0.2, 1);\n"
              "\temis = (0, 0, 0, 1);\n"
              "\tshini = 17;\n"
              "}\n");
}
