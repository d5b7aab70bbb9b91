// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Palette.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <vz/shape/vz_IndexFaceSet.h>
#include "support/AddressSpaceLimit.h"
#include "support/ErrorCapture.h"

namespace {

// Read during dynamic initialisation of this translation unit, which may run
// before that of the palette's: the fallback must already hold its defaults.
const vz_Material kFallbackSeenAtStaticTime = *vz_Palette().getMaterial(0);

// Green, blue and shininess are fixed, so two results differ by red alone. The shininess of 64
// also sets them apart from a default material, which has 17, so padding cannot be mistaken for a
// stored entry.
vz_Material coloured(float red) {
    vz_Material m;
    m.setDiffuse(red, 0.5f, 0.25f);
    m.setShininess(64.0f);
    return m;
}

// A palette whose entry i is coloured(0.1 * (i + 1)).
vz_Palette paletteOf(int n) {
    vz_Palette p;
    for (int i = 0; i < n; ++i) {
        p.pushPalette(coloured(0.1f * static_cast<float>(i + 1)));
    }
    return p;
}

}  // namespace

TEST(Palette, NewPaletteIsEmptyWithoutColorID) {
    const vz_Palette p;
    EXPECT_EQ(p.getType(), VZ_PALETTE);
    EXPECT_EQ(p.getPaletteSize(), 0);
    EXPECT_EQ(p.getColorID(), -1);
}

TEST(Palette, FallbackHoldsTheMaterialDefaultsFromBeforeMain) {
    EXPECT_EQ(MatFallback, vz_Material());
    // Static storage is zeroed before any constructor runs, so a copy taken from a fallback that
    // was not yet set up would show a shininess of 0 here.
    EXPECT_EQ(kFallbackSeenAtStaticTime.getShininess(), 17.0f);
    EXPECT_EQ(kFallbackSeenAtStaticTime, vz_Material());
}

TEST(Palette, IDsOutsideTheListResolveToTheFallback) {
    ErrorCapture cap;
    const vz_Palette empty;
    // Addresses are compared, not contents, because a default entry inside a list would be equal
    // to the fallback as well.
    EXPECT_EQ(empty.getMaterial(0), &MatFallback);
    EXPECT_EQ(empty.getMaterial(-1), &MatFallback);

    vz_Palette two = paletteOf(2);
    for (int id : {-1, 2, INT_MAX, INT_MIN}) {
        EXPECT_EQ(two.getMaterial(id), &MatFallback) << id;
    }
    EXPECT_EQ(two.getMaterial(0), two.getMaterialVector());
    EXPECT_EQ(two.getMaterial(1), two.getMaterialVector() + 1);
    EXPECT_EQ(*two.getMaterial(1), coloured(0.2f));
    EXPECT_EQ(cap.take(), "");
}

TEST(Palette, SetPaletteBeyondTheEndFillsWithDefaults) {
    vz_Palette p;
    // Id 3 on an empty palette makes four entries: defaults at 0 to 2 and the given material at 3.
    p.setPalette(coloured(0.9f), 3);
    ASSERT_EQ(p.getPaletteSize(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(*p.getMaterial(i), vz_Material()) << i;
    }
    EXPECT_EQ(*p.getMaterial(3), coloured(0.9f));
}

TEST(Palette, SetPaletteWithinTheListReplacesOnlyThatEntry) {
    vz_Palette p = paletteOf(3);
    p.setPalette(coloured(0.9f), 1);
    ASSERT_EQ(p.getPaletteSize(), 3);
    EXPECT_EQ(*p.getMaterial(0), coloured(0.1f));
    EXPECT_EQ(*p.getMaterial(1), coloured(0.9f));
    EXPECT_EQ(*p.getMaterial(2), coloured(0.3f));
}

TEST(Palette, SetPaletteWithNegativeIDChangesNothing) {
    vz_Palette p = paletteOf(2);
    // A negative id does not count back from the end; if it did, -2 would replace entry 0 of these
    // two.
    p.setPalette(coloured(0.9f), -2);
    ASSERT_EQ(p.getPaletteSize(), 2);
    EXPECT_EQ(*p.getMaterial(0), coloured(0.1f));
    EXPECT_EQ(*p.getMaterial(1), coloured(0.2f));
}

// Padding the list may move the entry passed in; the copy is taken first.
TEST(Palette, SetPaletteBeyondTheEndWithItsOwnEntryCopiesIt) {
    vz_Palette p = paletteOf(1);
    p.setPalette(*p.getMaterial(0), 40);
    ASSERT_EQ(p.getPaletteSize(), 41);
    EXPECT_EQ(*p.getMaterial(40), coloured(0.1f));
    // The same holds for an append: the argument refers to entry 0 of the list that is about to
    // grow.
    p.pushPalette(*p.getMaterial(0));
    EXPECT_EQ(*p.getMaterial(41), coloured(0.1f));
}

TEST(Palette, EntriesAreCopiesOfWhatWasPassedIn) {
    vz_Palette p;
    vz_Material source = coloured(0.1f);
    p.pushPalette(source);
    // Only entry 0 exists at this point, so storing at 2 pads id 1. The later change to source is
    // then checked against both ways of adding an entry.
    p.setPalette(source, 2);
    source.setDiffuse(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(*p.getMaterial(0), coloured(0.1f));
    EXPECT_EQ(*p.getMaterial(2), coloured(0.1f));
}

TEST(Palette, CopiesDoNotShareEntries) {
    static_assert(std::is_copy_constructible_v<vz_Palette>);
    const vz_Palette original = paletteOf(2);
    vz_Palette copy = original;
    // getMaterial gives access to the entry itself, so this writes into the copy's list. It would
    // show in original if the two shared storage.
    copy.getMaterial(0)->setDiffuse(1.0f, 1.0f, 1.0f);
    copy.pushPalette(coloured(0.9f));
    EXPECT_EQ(original.getPaletteSize(), 2);
    EXPECT_EQ(*original.getMaterial(0), coloured(0.1f));
    EXPECT_NE(original.getMaterialVector(), copy.getMaterialVector());
}

TEST(Palette, ResizeCutsOrPadsWithDefaultsAndKeepsColorID) {
    struct Case {
        // before is the size the palette starts with, n the size asked for and after the size
        // expected. A negative n acts as 0, so {2, -4, 0} empties the list.
        int before, n, after;
    };
    const Case cases[] = {
        {3, 1, 1}, {1, 3, 3}, {2, 2, 2}, {2, 0, 0}, {2, -4, 0}, {0, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.n);
        vz_Palette p = paletteOf(c.before);
        // 5 lies beyond the end of all these lists, so finding it unchanged also shows that
        // resizing does not clamp the color ID.
        p.setColorID(5);
        p.resizePalette(c.n);
        ASSERT_EQ(p.getPaletteSize(), c.after);
        for (int i = 0; i < c.after; ++i) {
            // In the case {1, 3, 3} entry 0 keeps coloured(0.1) and entries 1 and 2 are defaults.
            const vz_Material expected =
                i < c.before ? coloured(0.1f * static_cast<float>(i + 1)) : vz_Material();
            EXPECT_EQ(*p.getMaterial(i), expected) << i;
        }
        EXPECT_EQ(p.getColorID(), 5);
    }
}

TEST(Palette, ClearRemovesEntriesAndForgetsColorID) {
    vz_Palette p = paletteOf(3);
    p.setColorID(1);
    // Unlike resizePalette(0), which empties the list but keeps the color ID, clear() also sets
    // that ID back to -1.
    p.clear();
    EXPECT_EQ(p.getPaletteSize(), 0);
    EXPECT_EQ(p.getColorID(), -1);
    EXPECT_EQ(p.getMaterial(0), &MatFallback);
}

TEST(Palette, ColorIDIsStoredWithoutRangeTest) {
    vz_Palette p = paletteOf(2);
    // 7 has no entry in a palette of two and is kept all the same, and -5 is not folded into -1.
    for (int id : {7, 1, -5, INT_MIN, INT_MAX}) {
        p.setColorID(id);
        EXPECT_EQ(p.getColorID(), id);
    }
}

namespace {

// The text vz_Material::Print writes for one entry.
std::string materialText(const vz_Material& m, int indent, const std::string& tag) {
    // Taking the text from the material itself keeps its layout out of the palette test, which
    // then checks only what the palette adds around it.
    ErrorCapture cap;
    m.Print(indent, tag);
    return cap.take();
}

}  // namespace

TEST(Palette, PrintWritesHeaderColorIDEntriesAndFooter) {
    struct Case {
        int indent;
        std::string tag;
        std::string header;  // first line, without its line break
        std::string p;       // lead of every palette line
    };
    // An empty tag drops the brackets and the equals sign, and a negative indent gives no tabs.
    // The tag "%s%n" has to appear literally, so it must never be used as a format string.
    const Case cases[] = {
        {0, "", "MatAdmin {", ""},
        {2, "wall", "\t\tMatAdmin[wall] = {", "\t\t"},
        {-3, "%s%n", "MatAdmin[%s%n] = {", ""},
    };
    vz_Palette p;
    p.pushPalette(vz_Material());
    p.pushPalette(coloured(0.5f));
    p.setColorID(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indent);
        // c.p holds one tab per level actually printed, so its length is the indent with negative
        // values already raised to 0. Entries sit one level deeper: indent 2 gives 3, and -3 gives
        // 1.
        const int entryIndent = static_cast<int>(c.p.size()) + 1;
        const std::string expected = c.header + "\n" + c.p + "\tthisColorID = 1;\n" +
                                     materialText(vz_Material(), entryIndent, "PAL0") +
                                     materialText(coloured(0.5f), entryIndent, "PAL1") +
                                     c.p + "\tColID = {\n" + c.p + "\t}\n" + c.p + "}\n";
        // Created only after the expected text is complete, because materialText opens a capture
        // of its own and the two would otherwise overlap.
        ErrorCapture cap;
        p.Print(c.indent, c.tag);
        EXPECT_EQ(cap.take(), expected);
    }
}

TEST(Palette, PrintOfOneDefaultEntryLeadsTheEntryByOneTab) {
    vz_Palette p;
    p.resizePalette(1);
    ErrorCapture cap;
    p.Print(0, "");
    std::vector<std::string> lines;
    std::istringstream text(cap.take());
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    // Two opening lines, eight for the entry, two for ColID and the footer make 13. The assertion
    // ends the test on any other count, which keeps the fixed indices below within the vector.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "MatAdmin {");
    EXPECT_EQ(lines[1], "\tthisColorID = -1;");
    EXPECT_EQ(lines[2], "\tMat[PAL0] = {");
    for (int i = 3; i < 9; ++i) {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a leading pair of tabs.
        EXPECT_EQ(lines[i].rfind("\t\t", 0), 0u) << lines[i];
    }
    EXPECT_EQ(lines[9], "\t}");
    EXPECT_EQ(lines[10], "\tColID = {");
    EXPECT_EQ(lines[11], "\t}");
    EXPECT_EQ(lines[12], "}");
}

// Growth the process cannot hold is refused with a report and leaves the
// list as it was, instead of escaping as std::bad_alloc. The address space is
// limited so the sizes are refused on any machine, overcommit or not.
TEST(Palette, GrowthThatCannotBeAllocatedIsRefusedWithAReport) {
    struct Case {
        const char* method;
        std::function<bool(vz_Palette&)> grow;
    };
    // 4 << 20 is 4,194,304 entries. At 16 bytes each they would already fill the 64 << 20 bytes
    // given to the limit, and a material holds more than one float.
    const Case cases[] = {
        {"resizePalette", [](vz_Palette& p) { return p.resizePalette(INT_MAX); }},
        {"resizePalette", [](vz_Palette& p) { return p.resizePalette(4 << 20); }},
        {"setPalette", [](vz_Palette& p) { return p.setPalette(coloured(0.9f), INT_MAX); }},
        {"setPalette", [](vz_Palette& p) { return p.setPalette(coloured(0.9f), 4 << 20); }},
    };
    ErrorCapture errors;
    for (const Case& c : cases) {
        vz_Palette p = paletteOf(2);
        p.setColorID(1);
        // Starts as the opposite of the expected result, so the false checked below must come from
        // the call.
        bool grown = true;
        {
            // The limit lasts only to the end of this block, so the comparisons and report strings
            // below are built without it.
            AddressSpaceLimit limit(64u << 20);
            // Without a working limit the smaller request could succeed and fail the test for an
            // unrelated reason, so the test stops here.
            ASSERT_TRUE(limit.isActive());
            grown = c.grow(p);
        }
        EXPECT_FALSE(grown) << c.method;
        ASSERT_EQ(p.getPaletteSize(), 2) << c.method;
        EXPECT_EQ(*p.getMaterial(1), coloured(0.2f)) << c.method;
        EXPECT_EQ(p.getColorID(), 1);
        // One capture serves all the rows, so take() must return the report of this row alone,
        // without text left from the row before.
        EXPECT_EQ(errors.take(),
                  ErrorCapture::report("vz_Palette", c.method, 1, "Memory Allocation Error."));
    }
    // The same palette still grows by what it can hold.
    vz_Palette p = paletteOf(2);
    EXPECT_TRUE(p.setPalette(coloured(0.9f), 9));
    EXPECT_TRUE(p.resizePalette(12));
    EXPECT_EQ(p.getPaletteSize(), 12);
    EXPECT_EQ(errors.take(), "");
}

TEST(Palette, ShapeForwardsARefusedGrowthAndStillTakesThePaletteMode) {
    ErrorCapture errors;
    vz_IndexFaceSet shape;
    bool stored = true;
    {
        AddressSpaceLimit limit(64u << 20);
        ASSERT_TRUE(limit.isActive());
        stored = shape.setPalette(coloured(0.5f), INT_MAX);
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(shape.getPaletteSize(), 0);
    // The mode changes although nothing was stored, so palette mode does not imply that the
    // palette has entries.
    EXPECT_EQ(shape.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
    EXPECT_EQ(errors.take(),
              ErrorCapture::report("vz_Palette", "setPalette", 1, "Memory Allocation Error."));
    // With the limit gone the same call succeeds: id 0 is padded and id 1 stored, which gives two
    // entries.
    EXPECT_TRUE(shape.setPalette(coloured(0.5f), 1));
    EXPECT_EQ(shape.getPaletteSize(), 2);
}
