// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Shape.h>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include <vz/shape/vz_Palette.h>
#include "support/ErrorCapture.h"

namespace {

// Attaches its palette the way every concrete shape does.
class PaletteShape : public vz_Shape {
public:
    // The member hides the inherited pointer of the same name, hence the qualified left side. The
    // address is stored in the body, once the base and the member both exist.
    PaletteShape() : vz_Shape(VZ_SHAPE) { vz_Shape::palette = &palette; }
    vz_Palette palette;
};

static_assert(!std::is_copy_constructible_v<vz_Shape> && !std::is_copy_assignable_v<vz_Shape>,
              "a copied shape would point at its source's palette");
// The ban has to hold for derived classes too: a memberwise copy would duplicate the palette but
// leave the base pointer on the source's.
static_assert(!std::is_copy_constructible_v<PaletteShape>);

vz_Material coloured(float red) {
    vz_Material m;
    m.setDiffuse(red, 0.5f, 0.25f);
    return m;
}

}  // namespace

TEST(Shape, NewShapeHasItsTypeNoModeAndAnEmptyPalette) {
    PaletteShape s;
    EXPECT_EQ(s.getType(), VZ_SHAPE);
    EXPECT_EQ(vz_Shape(VZ_LIGHT).getType(), VZ_LIGHT);
    EXPECT_EQ(s.getMaterialMode(), VZ_SHAPEMAT_NONE);
    EXPECT_EQ(s.getPalette(), &s.palette);
    EXPECT_EQ(s.getPaletteSize(), 0);
    EXPECT_EQ(s.getColorID(), -1);
    // Index 0 is already past the end of an empty palette, and the lookup answers with the shared
    // fallback's address instead of null.
    EXPECT_EQ(s.getMaterial(0), &MatFallback);
    EXPECT_EQ(s.getAttrData(), nullptr);
    EXPECT_FALSE(s.setAttrSI("weight", 3));  // a new key, not a replacement
    EXPECT_EQ(s.getAttrSI("weight"), 3);
}

TEST(Shape, PaletteOperationsSetTheMaterialMode) {
    struct Case {
        const char* name;
        std::function<void(vz_Shape&)> op;
        vz_ShapeMaterialMode mode;
        int size, colorID;
    };
    // Sizes count from the single entry pushed before each operation: a push gives 2, setting
    // index 3 grows the palette to 4, index -2 leaves 1, and clearing gives 0.
    const Case cases[] = {
        {"push", [](vz_Shape& s) { s.pushPalette(coloured(0.4f)); }, VZ_SHAPEMAT_PALETTE, 2, -1},
        {"set beyond", [](vz_Shape& s) { s.setPalette(coloured(0.4f), 3); }, VZ_SHAPEMAT_PALETTE,
         4, -1},
        {"set ignored", [](vz_Shape& s) { s.setPalette(coloured(0.4f), -2); },
         VZ_SHAPEMAT_PALETTE, 1, -1},
        {"color id", [](vz_Shape& s) { s.setColorID(7); }, VZ_SHAPEMAT_ID, 1, 7},
        {"clear", [](vz_Shape& s) { s.clearMaterial(); }, VZ_SHAPEMAT_NONE, 0, -1},
        {"mode", [](vz_Shape& s) { s.setMaterialMode(VZ_SHAPEMAT_ID); }, VZ_SHAPEMAT_ID, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteShape s;
        // Pushed on the member directly, which leaves the shape's mode at none, so the mode
        // checked below comes from the operation alone.
        s.palette.pushPalette(coloured(0.1f));
        ErrorCapture cap;
        c.op(s);
        EXPECT_EQ(s.getMaterialMode(), c.mode);
        EXPECT_EQ(s.getPaletteSize(), c.size);
        EXPECT_EQ(s.palette.getPaletteSize(), c.size);
        EXPECT_EQ(s.getColorID(), c.colorID);
        // Even the ignored index -2 and the colour ID 7 beyond a one-entry palette must raise no
        // message.
        EXPECT_EQ(cap.take(), "");
    }
}

TEST(Shape, ClearMaterialEmptiesThePaletteButKeepsTheMode) {
    PaletteShape s;
    s.pushPalette(coloured(0.1f));
    s.setColorID(0);
    // Setting the colour ID switched the mode to ID, so palette mode has to be chosen after it for
    // the last check to mean anything.
    s.setMaterialMode(VZ_SHAPEMAT_PALETTE);
    s.clearMaterial();
    EXPECT_EQ(s.getPaletteSize(), 0);
    EXPECT_EQ(s.getColorID(), -1);
    EXPECT_EQ(s.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
}

TEST(Shape, ColorIDOutsideThePaletteResolvesToTheFallback) {
    PaletteShape s;
    s.pushPalette(coloured(0.1f));
    s.pushPalette(coloured(0.2f));
    // Valid indices are 0 and 1; 7 is stored unclamped and falls back only when it is looked up.
    s.setColorID(7);
    EXPECT_EQ(s.getColorID(), 7);
    EXPECT_EQ(s.getMaterialMode(), VZ_SHAPEMAT_ID);
    EXPECT_EQ(s.getMaterial(s.getColorID()), &MatFallback);
    // The size, 2, is the first index past the end.
    EXPECT_EQ(s.getMaterial(s.getPaletteSize()), &MatFallback);
}

TEST(Shape, MaterialAccessReachesThePalettesEntries) {
    PaletteShape s;
    // Writing index 1 of an empty palette also creates entry 0, filled with a default material.
    s.setPalette(coloured(0.3f), 1);
    const vz_Shape& view = s;
    ASSERT_EQ(view.getMaterialVector(), s.palette.getMaterialVector());
    EXPECT_EQ(view.getMaterialVector()[0], vz_Material());
    EXPECT_EQ(view.getMaterialVector()[1], coloured(0.3f));
    EXPECT_EQ(view.getMaterial(1), &view.getMaterialVector()[1]);
    // Written through the shape and read back through the palette, which would fail if the lookup
    // returned a copy.
    s.getMaterial(1)->setShininess(3.0f);
    EXPECT_EQ(s.palette.getMaterial(1)->getShininess(), 3.0f);
}

// A shape built directly has no palette to point at; it must not fail.
TEST(Shape, BareShapeActsAsAnEmptyPaletteThatIgnoresWrites) {
    vz_Shape s(VZ_SHAPE);
    EXPECT_EQ(s.getPalette(), nullptr);
    // Nothing is stored, yet the mode still changes as it would with a palette.
    s.pushPalette(coloured(0.1f));
    EXPECT_EQ(s.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
    s.setPalette(coloured(0.1f), 2);
    s.setColorID(4);
    EXPECT_EQ(s.getMaterialMode(), VZ_SHAPEMAT_ID);
    s.clearMaterial();
    EXPECT_EQ(s.getPaletteSize(), 0);
    EXPECT_EQ(s.getColorID(), -1);
    EXPECT_EQ(s.getMaterial(0), &MatFallback);
    // Unlike the single lookup, the array has no fallback and is null here, so callers must check
    // the size before indexing.
    EXPECT_EQ(s.getMaterialVector(), nullptr);
}
