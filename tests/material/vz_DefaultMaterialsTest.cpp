// SPDX-License-Identifier: MIT
#include <vz/material/vz_DefaultMaterials.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/ErrorCapture.h"

namespace {

using RGB = std::array<float, 3>;

// Holds the address of each global material rather than a copy, so the same table serves the
// startup snapshot and the checks made after each fill. Colours have three components because
// alpha is the same for every entry.
struct Entry {
    const char* name;
    vz_Material* material;
    RGB ambient, diffuse, specular;
    float shininess;
};

// Every default material, in fill order, with the values it must hold after
// initDefaultMaterials(). Alpha is 1 and emission black for all of them.
const Entry kTable[] = {
    {"MatGlossyTeal", &MatGlossyTeal, {0.1f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, 60.0f},
    {"MatMatteGrey", &MatMatteGrey, {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, {0.01f, 0.01f, 0.01f}, 10.0f},
    {"MatCopper", &MatCopper, {0.1f, 0.07f, 0.07f}, {0.44f, 0.17f, 0.1f}, {0.6f, 0.39f, 0.1f}, 16.0f},
    {"MatMetalGreen", &MatMetalGreen, {0.04f, 0.11f, 0.07f}, {0.09f, 0.39f, 0.18f}, {0.08f, 0.67f, 0.1f}, 14.0f},
    {"MatMetalBlue", &MatMetalBlue, {0.01f, 0.03f, 0.21f}, {0.07f, 0.12f, 0.49f}, {0.53f, 0.52f, 0.91f}, 11.0f},
    {"MatBrass", &MatBrass, {0.36f, 0.28f, 0.18f}, {0.56f, 0.52f, 0.29f}, {0.72f, 0.45f, 0.4f}, 33.0f},
    {"MatSage", &MatSage, {0.15f, 0.28f, 0.23f}, {0.23f, 0.47f, 0.19f}, {0.37f, 0.68f, 0.28f}, 20.0f},
    {"MatSand", &MatSand, {0.32f, 0.29f, 0.18f}, {0.64f, 0.61f, 0.5f}, {0.4f, 0.29f, 0.17f}, 15.0f},
    {"MatMauve", &MatMauve, {0.21f, 0.09f, 0.23f}, {0.64f, 0.54f, 0.6f}, {0.4f, 0.26f, 0.37f}, 15.0f},
    {"MatSkyBlue", &MatSkyBlue, {0.01f, 0.22f, 0.4f}, {0.2f, 0.66f, 0.92f}, {0.47f, 0.74f, 0.74f}, 17.0f},
    {"MatLemon", &MatLemon, {0.18f, 0.14f, 0.0f}, {0.84f, 0.86f, 0.07f}, {0.92f, 0.82f, 0.49f}, 17.0f},
    {"MatGlossyRed", &MatGlossyRed, {0.14f, 0.0f, 0.0f}, {0.62f, 0.0f, 0.0f}, {1.0f, 0.46f, 0.46f}, 18.0f},
    {"MatGlossyGreen", &MatGlossyGreen, {0.0f, 0.1f, 0.0f}, {0.0f, 0.7f, 0.0f}, {0.47f, 0.98f, 0.49f}, 17.0f},
    {"MatRed", &MatRed, {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatSalmon", &MatSalmon, {0.6f, 0.2f, 0.3f}, {0.9f, 0.55f, 0.55f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatMaroon", &MatMaroon, {0.2f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatOrange", &MatOrange, {0.3f, 0.3f, 0.3f}, {0.8f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatTan", &MatTan, {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.4f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatBrown", &MatBrown, {0.2f, 0.1f, 0.0f}, {0.35f, 0.15f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatAmber", &MatAmber, {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatCream", &MatCream, {0.3f, 0.3f, 0.3f}, {0.8f, 0.7f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatOchre", &MatOchre, {0.3f, 0.3f, 0.3f}, {0.4f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatGreen", &MatGreen, {0.3f, 0.3f, 0.3f}, {0.0f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatYellowGreen", &MatYellowGreen, {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatTeal", &MatTeal, {0.3f, 0.3f, 0.3f}, {0.0f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatPaleCyan", &MatPaleCyan, {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatBlue", &MatBlue, {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatPeriwinkle", &MatPeriwinkle, {0.3f, 0.3f, 0.3f}, {0.4f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatDeepGreen", &MatDeepGreen, {0.1f, 0.4f, 0.1f}, {0.0f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatNavy", &MatNavy, {0.1f, 0.1f, 0.4f}, {0.0f, 0.0f, 0.25f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatPlum", &MatPlum, {0.3f, 0.1f, 0.3f}, {0.3f, 0.0f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatViolet", &MatViolet, {0.3f, 0.3f, 0.3f}, {0.4f, 0.0f, 0.8f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatMagenta", &MatMagenta, {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatLilac", &MatLilac, {0.3f, 0.3f, 0.3f}, {0.5f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatRose", &MatRose, {0.5f, 0.3f, 0.4f}, {0.9f, 0.5f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatLightGrey", &MatLightGrey, {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}, 17.0f},
    {"MatGrey", &MatGrey, {0.3f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.1f}, 17.0f},
    {"MatDarkGrey", &MatDarkGrey, {0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}, 17.0f},
    {"MatCharcoal", &MatCharcoal, {0.3f, 0.3f, 0.3f}, {0.04f, 0.04f, 0.04f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {"MatBlack", &MatBlack, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 17.0f},
};

// Copies taken by this file's own dynamic initialisation, before main: the
// default materials must already hold their constructor defaults then,
// whichever translation unit the runtime happens to initialise first.
std::vector<vz_Material> snapshotAtStartup() {
    // Copies by value, since the tests below refill and change the globals; pointers would show
    // their later state instead of the one before main.
    std::vector<vz_Material> copies;
    for (const Entry& e : kTable) copies.push_back(*e.material);
    return copies;
}
// Must stay below kTable: within one translation unit, dynamic initialisation follows the order of
// definition, and the snapshot walks that table.
const std::vector<vz_Material> gAtStartup = snapshotAtStartup();

// Takes a pointer because the material's getters return pointers to its colours.
std::array<float, 4> rgba(const vz_Color* c) { return {c->getR(), c->getG(), c->getB(), c->getA()}; }
// Adds the alpha of 1 that the table leaves out.
std::array<float, 4> opaque(const RGB& c) { return {c[0], c[1], c[2], 1.0f}; }

// Compares exactly, without the tolerance of the material's equality. Alpha and emission are fixed
// here because they are the same for every entry, and each colour's own alpha is checked along
// with its three components.
void expectFilled(const vz_Material& m, const Entry& e) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(m.getAlpha(), 1.0f);
    EXPECT_EQ(rgba(m.getAmbient()), opaque(e.ambient));
    EXPECT_EQ(rgba(m.getDiffuse()), opaque(e.diffuse));
    EXPECT_EQ(rgba(m.getEmission()), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(rgba(m.getSpecular()), opaque(e.specular));
    EXPECT_EQ(m.getShininess(), e.shininess);
}

}  // namespace

TEST(DefaultMaterials, HoldConstructorDefaultsDuringStaticInitialisation) {
    // ASSERT stops the test on a wrong count, because the loop below uses the snapshot's index to
    // look up names in kTable. An entry added to the table has to be counted here too.
    ASSERT_EQ(gAtStartup.size(), 40u);
    // The values a material holds before any fill, notably a black diffuse. The null material
    // pointer is fine because expectFilled reads only the name and the values.
    const Entry defaults = {"defaults", nullptr, {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.0f},
                            {0.2f, 0.2f, 0.2f}, 17.0f};
    for (size_t i = 0; i < gAtStartup.size(); ++i) {
        // expectFilled adds only the name "defaults" to a failure message, so this trace tells
        // which material it was.
        SCOPED_TRACE(kTable[i].name);
        EXPECT_EQ(gAtStartup[i].getType(), VZ_MATERIAL);
        expectFilled(gAtStartup[i], defaults);
    }
}

TEST(DefaultMaterials, FillSetsEveryEntryToItsTableValuesSilently) {
    ErrorCapture cap;
    initDefaultMaterials();
    // Taken before the values are compared, so a table value refused by a setter is reported here
    // as well as by the mismatch below.
    EXPECT_EQ(cap.take(), "");
    for (const Entry& e : kTable) expectFilled(*e.material, e);
}

TEST(DefaultMaterials, RefillDiscardsChangesMadeByTheApplication) {
    initDefaultMaterials();
    // The four changes touch different fields: a diffuse colour, an alpha, an emission and a
    // shininess. A fill that set only the ambient, diffuse and specular colours would leave some
    // of them behind.
    MatRed.setDiffuse(0.1f, 0.2f, 0.3f);
    MatRed.setAlpha(0.5f);
    MatBlack.setEmission(1.0f, 1.0f, 1.0f);
    MatGlossyTeal.setShininess(1.0f);
    initDefaultMaterials();
    // Goes through the whole table, so the untouched materials must come out right as well.
    for (const Entry& e : kTable) expectFilled(*e.material, e);
}

TEST(DefaultMaterials, CopiesDoNotFollowLaterChangesToTheTable) {
    initDefaultMaterials();
    const vz_Material amber = MatAmber;
    MatAmber.setDiffuse(0.0f, 0.0f, 1.0f);
    // The copy keeps the table's diffuse (0.8, 0.6, 0.0). Had it shared its colours with MatAmber,
    // blue would now read 1 and red 0.
    EXPECT_EQ(amber.getDiffuse()->getB(), 0.0f);
    EXPECT_EQ(amber.getDiffuse()->getR(), 0.8f);
    // The materials are globals shared by all tests in the program, so the change to MatAmber is
    // undone here. The refill also gives the comparison below something to match: the copy from
    // the first fill must equal the second.
    initDefaultMaterials();
    EXPECT_TRUE(MatAmber == amber);
}
