// SPDX-License-Identifier: MIT
// The CPU side of text: UTF-8 decoding, fonts, the glyph atlas, the
// statistics readout and the lists texts leave when they die.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/ErrorCapture.h"
#include "support/TempFile.h"
#include <vz/text/vz_Font.h>
#include <vz/text/vz_GlyphAtlas.h>
#include <vz/text/vz_StatisticsOverlay.h>
#include <vz/text/vz_Text.h>
#include <vz/text/vz_TextLayer.h>
#include <vz/text/vz_Utf8.h>

// Calls the text classes directly, without a view, and compares returned values, texels and error
// reports. Where errors are expected, an ErrorCapture is made before the failing calls and its
// whole text is compared, so a missing, extra or reordered report fails the test as well. The
// default font and atlas tests need a font that fontconfig can find, while the last test hides
// them all through the environment and then restores it. In the table here, R stands for one
// replacement per malformed sequence, not per byte.
TEST(Utf8, DecodesWellFormedAndReplacesMalformedSequences) {
    constexpr std::uint32_t R = kReplacementCharacter;
    struct Case {
        const char* bytes;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9\xC3\x9F", {0xE9, 0xDF}},
        {"\xE2\x86\x92!", {0x2192, '!'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\x80x", {R, 'x'}},            // stray continuation byte
        {"\xE2\x86", {R}},              // truncated at the end
        {"\xE2x", {R, 'x'}},            // truncated by an ASCII byte
        {"\xC0\x80", {R}},              // overlong NUL
        {"\xED\xA0\x80", {R}},          // surrogate
        {"\xF4\x90\x80\x80", {R}},      // above U+10FFFF
        {"\xFF", {R}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(Font, OpensTheDefaultFontAndRefusesMissingFilesKeepingThePrevious) {
    ErrorCapture errors;
    vz_Font font;
    ASSERT_TRUE(font.openDefault()) << "fontconfig found no font (fonts-dejavu-core)";
    // Path and serial are noted here to show that the two failed opens below leave the open font
    // in place.
    const std::string path = font.getPath();
    const auto serial = font.getSerial();
    EXPECT_FALSE(font.open("/nonexistent/font.ttf"));
    // A folder exists but holds no font data; it is expected to give the same report as a missing
    // path.
    EXPECT_FALSE(font.open("/tmp"));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Font", "open", 1, "Font File Not Found.") +
                                 ErrorCapture::report("vz_Font", "open", 1, "Font File Not Found."));
    EXPECT_EQ(font.getPath(), path);
    EXPECT_EQ(font.getSerial(), serial);
    vz_FontMetrics m;
    ASSERT_TRUE(font.getMetrics(20, &m));
    EXPECT_GT(m.ascender, 10);
    EXPECT_GT(m.descender, 0);
    // One pixel of slack for rounding: an ascender of 19 and a descender of 5 accept a line height
    // from 23 up.
    EXPECT_GE(m.lineHeight, m.ascender + m.descender - 1);
    EXPECT_FALSE(font.getMetrics(0, &m));
    vz_GlyphBitmap g;
    ASSERT_TRUE(font.renderGlyph('H', 20, &g));
    EXPECT_GT(g.width, 5);
    EXPECT_GT(g.advance, g.width);
    EXPECT_EQ(g.bearingY, g.height);  // H stands on the baseline
}

TEST(Font, AFileThatIsNotAFontIsUnreadable) {
    ErrorCapture errors;
    vz_Font font;
    // The test's own source serves as a file that exists but is no font. The path must resolve
    // from the working directory, or the report would be code 1 instead of 2.
    const std::string self = __FILE__;
    EXPECT_FALSE(font.open(self));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Font", "open", 2, "Font File Unreadable."));
    EXPECT_FALSE(font.isOpen());
}

// Glyphs keep their texels while the atlas grows; each texel block holds
// the glyph's bitmap; a full atlas starts over as a new generation.
TEST(GlyphAtlas, GrowsKeepingGlyphsAndRestartsWhenFull) {
    vz_Font font;
    ASSERT_TRUE(font.openDefault());
    vz_GlyphAtlas atlas;
    vz_AtlasGlyph first;
    ASSERT_TRUE(atlas.find(font, 'W', 60, &first));
    int height = atlas.getHeight();
    // 'A' to 'z' is 58 code points, enough at 60 pixels to make the atlas taller without filling
    // it.
    for (std::uint32_t cp = 'A'; cp <= 'z'; ++cp) {
        vz_AtlasGlyph g;
        ASSERT_TRUE(atlas.find(font, cp, 60, &g));
    }
    EXPECT_GT(atlas.getHeight(), height);
    vz_AtlasGlyph again;
    ASSERT_TRUE(atlas.find(font, 'W', 60, &again));
    // Growth must not move a glyph already placed, since its position may be in use.
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
    vz_GlyphBitmap bitmap;
    ASSERT_TRUE(font.renderGlyph('W', 60, &bitmap));
    ASSERT_GT(bitmap.height, 30);
    // Luminance 255, alpha the coverage.
    const std::uint8_t* texels = atlas.getPixels().data();  // valid until the next find
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col) {
            // Two bytes per texel, luminance then alpha: in an atlas 256 wide, column 3 of row 2
            // starts at (2 * 256 + 3) * 2 = 1030.
            const std::size_t at = ((again.y + row) * atlas.getWidth() + again.x + col) * 2;
            ASSERT_EQ(texels[at], 255);
            ASSERT_EQ(texels[at + 1], bitmap.coverage[row * bitmap.width + col]);
        }
    // An outlined glyph keeps the coverage as luminance inside a halo grown
    // by the outline width.
    vz_AtlasGlyph outlined;
    // An outline of 2 adds two pixels on every side, so the width grows by 4, the left bearing
    // drops by 2 and the top bearing rises by 2.
    ASSERT_TRUE(atlas.find(font, 'W', 60, &outlined, VZ_GLYPH_OUTLINED, 2));
    EXPECT_EQ(outlined.width, bitmap.width + 4);
    EXPECT_EQ(outlined.bearingX, bitmap.bearingX - 2);
    EXPECT_EQ(outlined.bearingY, bitmap.bearingY + 2);
    texels = atlas.getPixels().data();  // find may have grown the atlas
    int haloOnly = 0;
    for (int row = 0; row < outlined.height; ++row)
        for (int col = 0; col < outlined.width; ++col) {
            const std::size_t at = ((outlined.y + row) * atlas.getWidth() + outlined.x + col) * 2;
            // Alpha covers glyph and halo together, so it cannot be below the luminance, which
            // covers the glyph alone. Luminance 0 with alpha 255 is solid outline.
            ASSERT_GE(texels[at + 1], texels[at]);
            if (texels[at] == 0 && texels[at + 1] == 255) ++haloOnly;
        }
    EXPECT_GT(haloOnly, 2 * bitmap.height);
    // Still the first generation, so the positions compared above were kept by growth and not
    // handed out again after a restart.
    EXPECT_EQ(atlas.getGeneration(), 0);
    // Large glyphs of many code points overflow the largest atlas.
    for (std::uint32_t cp = 0x41; cp < 0x41 + 200 && atlas.getGeneration() == 0; ++cp) {
        vz_AtlasGlyph g;
        // The call that overflows the atlas must succeed too. The loop stops right after it, which
        // is why the generation is exactly 1 below.
        ASSERT_TRUE(atlas.find(font, cp, 250, &g));
    }
    EXPECT_EQ(atlas.getGeneration(), 1);
    EXPECT_LE(atlas.getHeight(), vz_GlyphAtlas::kMaxHeight);
}

// Frames per second and frame times cover only the last second.
TEST(StatisticsOverlay, RatesFollowTheSlidingWindow) {
    vz_StatisticsOverlay overlay;
    vz_FrameStatistics frame;
    frame.drawnModels = 12;
    frame.triangles = 3456;
    double t = 100.0;
    // 120 frames at 1/60 s take two seconds, so the window is full and its older half has already
    // dropped out.
    for (int i = 0; i < 120; ++i, t += 1.0 / 60.0) overlay.recordFrame(t, frame, 0);
    EXPECT_NEAR(overlay.getFramesPerSecond(), 60.0, 0.5);
    // 60 frames at 0.05 s take three seconds, which pushes every fast frame out of the window: 1 /
    // 0.05 = 20 per second, 50 ms each.
    for (int i = 0; i < 60; ++i, t += 0.05) overlay.recordFrame(t, frame, 7);
    EXPECT_NEAR(overlay.getFramesPerSecond(), 20.0, 0.5);
    EXPECT_NEAR(overlay.getMeanFrameMilliseconds(), 50.0, 0.5);
    // The loop left t 0.05 s past the last recorded frame, so this one comes 0.05 + 0.2 = 0.25 s
    // after it, a frame of 250 ms.
    overlay.recordFrame(t + 0.2, frame, 7);
    EXPECT_NEAR(overlay.getMaxFrameMilliseconds(), 250.0, 0.5);
    const std::string lines = overlay.getLines();
    for (const char* part : {"fps", "frame", "12 drawn", "triangles 3456", "dropped 7"})
        EXPECT_NE(lines.find(part), std::string::npos) << part << " in " << lines;
}

TEST(Text, SettersRefuseOutOfRangeValuesAndKeepThePrevious) {
    ErrorCapture errors;
    vz_Text text;
    EXPECT_FALSE(text.setPixelSize(0));
    EXPECT_FALSE(text.setPixelSize(vz_Text::kMaxTextSize + 1));
    EXPECT_EQ(text.getPixelSize(), vz_Text::kDefaultSize);
    EXPECT_FALSE(text.setColor(1.0f, 1.5f, 0.0f));
    EXPECT_FALSE(text.setColor(0.0f, 0.0f, 0.0f, -0.1f));
    // The refused calls passed 1.5 and 0 for green, so a value of 1 shows that neither was stored.
    EXPECT_EQ(text.getColor().g, 1.0f);
    EXPECT_FALSE(text.setOutline(vz_Text::kMaxOutline + 1));
    EXPECT_EQ(text.getOutlineWidth(), 0);
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Text", "setPixelSize", 1, "Text Size Error.") +
                                 ErrorCapture::report("vz_Text", "setPixelSize", 1, "Text Size Error.") +
                                 ErrorCapture::report("vz_Text", "setColor", 1, "Color Range Error.") +
                                 ErrorCapture::report("vz_Text", "setColor", 1, "Color Range Error.") +
                                 ErrorCapture::report("vz_Text", "setOutline", 1, "Outline Error."));
}

// A destroyed text leaves the layers listing it; a destroyed model leaves
// its labels, which then stop being drawn.
TEST(Text, DestroyedTextsAndModelsLeaveTheirHolders) {
    vz_TextLayer a, b;
    auto text = std::make_unique<vz_Text>("x");
    a.addText(text.get());
    // Adding the same text twice lists it once, hence the count of 1 below.
    a.addText(text.get());
    b.addText(text.get());
    EXPECT_EQ(a.getTextCount(), 1u);
    text.reset();
    EXPECT_EQ(a.getTextCount(), 0u);
    EXPECT_EQ(b.getTextCount(), 0u);

    vz_Text label("y");
    auto model = std::make_unique<vz_Model>();
    model->glPlace(1.0, 2.0, 3.0);
    label.setAnchorModel(model.get(), vz_Vector(0.0, 1.0, 0.0));
    // The model's place (1, 2, 3) plus the offset (0, 1, 0).
    EXPECT_EQ(label.getAnchorPoint(), vz_Vector(1.0, 3.0, 3.0));
    model.reset();
    EXPECT_EQ(label.getAnchorModel(), nullptr);
    EXPECT_FALSE(label.isVisible());
    // The label keeps the last anchor point it had with its model, although it is no longer
    // visible.
    EXPECT_EQ(label.getAnchorPoint(), vz_Vector(1.0, 3.0, 3.0));
}

// With fontconfig knowing no font at all, the default font is reported
// missing instead of being opened.
TEST(Font, NoInstalledFontIsReported) {
    const char* previous = std::getenv("FONTCONFIG_FILE");
    // Copied because setenv may invalidate the pointer from getenv; after that, previous only
    // tells whether the variable was set.
    const std::string saved = previous ? previous : "";
    TempFile config(".conf");
    {
        std::FILE* f = std::fopen(config.path().c_str(), "w");
        ASSERT_NE(f, nullptr);
        // A valid configuration that lists no font folders.
        std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
        std::fclose(f);
    }
    setenv("FONTCONFIG_FILE", config.path().c_str(), 1);
    ErrorCapture errors;
    vz_Font font;
    // Both lookups run while the variable names the empty configuration; their results are checked
    // after it is restored.
    const bool opened = font.openDefault();
    const std::string found = vz_Font::findFontFile("sans-serif");
    // A variable that was not set before is removed, not left behind as an empty string.
    if (previous) setenv("FONTCONFIG_FILE", saved.c_str(), 1); else unsetenv("FONTCONFIG_FILE");
    EXPECT_FALSE(opened);
    EXPECT_EQ(found, "");
    // One report for two lookups: findFontFile signals failure by its empty result alone.
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Font", "openDefault", 3, "No Font Installed."));
}
