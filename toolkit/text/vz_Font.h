// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>

// One glyph rasterised at one pixel size: a coverage bitmap (0 empty ...
// 255 covered), rows top first, and where it sits against the pen.
struct vz_GlyphBitmap {
    // Bitmap size in pixels (0 x 0 for blanks such as the space).
    int width = 0;
    int height = 0;
    int bearingX = 0;   // pixels from the pen to the bitmap's left edge
    int bearingY = 0;   // pixels from the baseline up to the bitmap's top row
    int advance = 0;    // pixels the pen moves after the glyph
    bool missing = false;  // the font has no glyph for the code point (its box glyph was drawn)
    std::vector<std::uint8_t> coverage;  // width * height bytes
};

// Vertical measures of a font at one pixel size, in whole pixels.
struct vz_FontMetrics {
    int ascender = 0;    // baseline to the top of the tallest glyphs
    int descender = 0;   // baseline down to the bottom of the lowest (positive)
    int lineHeight = 0;  // baseline to baseline
};

// A font file opened with FreeType, rasterising glyphs at pixel sizes. CPU
// only: the glyph texture that shows the bitmaps belongs to a view.
class VZ_EXPORT vz_Font {
public:
    // Closed: nothing is loaded until open or openDefault. Destroying the font
    // closes its FreeType handles.
    vz_Font();
    ~vz_Font();
    // Owns FreeType handles.
    vz_Font(const vz_Font&) = delete;
    vz_Font& operator=(const vz_Font&) = delete;

    // Opens a font file (TrueType, OpenType, Type 1, ...). On failure the
    // font keeps what it had open before and reports "Font File Not Found."
    // (code 1) or "Font File Unreadable." (code 2).
    bool open(const std::string& path);
    // Opens the sans-serif font fontconfig chooses; reports "No Font
    // Installed." (code 3) when fontconfig knows none.
    bool openDefault();
    // Whether a file is open; the file's path as given to open ("" while closed).
    bool isOpen() const { return face != nullptr; }
    const std::string& getPath() const { return path; }
    // Process-unique number of the file opened last (0 while closed): glyph
    // caches key on it, so a font reopened with another file is not mixed up.
    std::uint64_t getSerial() const { return serial; }

    // The file fontconfig matches for a family name ("sans-serif" ...), or
    // empty when none is installed.
    static std::string findFontFile(const std::string& family);

    // The vertical measures at a pixel size. False while closed, for a null
    // out or a size outside 1 ... kMaxPixelSize.
    bool getMetrics(int pixelSize, vz_FontMetrics* out);
    // The glyph of a code point at a pixel size. False while closed, for a
    // size outside 1 ... kMaxPixelSize, a null out or a glyph FreeType cannot
    // load. A code point the font lacks gives its box glyph with missing set.
    bool renderGlyph(std::uint32_t codePoint, int pixelSize, vz_GlyphBitmap* out);
    // Kerning between two code points at a size, in pixels (0 without).
    int getKerning(std::uint32_t left, std::uint32_t right, int pixelSize);

    // Largest pixel size the font rasterises at.
    static constexpr int kMaxPixelSize = 512;

private:
    bool selectSize(int pixelSize);

    void* library = nullptr;  // owned FT_Library
    void* face = nullptr;     // owned FT_Face of `library`
    std::string path;
    std::uint64_t serial = 0;
    int currentSize = 0;  // pixel size set on the face, 0 before the first
};
