// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <vz/base/vz_Export.h>

class vz_Font;

// Where one glyph lies in the atlas and how it sits against the pen.
struct vz_AtlasGlyph {
    // Column and row of the glyph's top-left texel in the atlas picture.
    int x = 0, y = 0;           // top-left texel in the atlas
    // Bitmap width and height in texels.
    int width = 0, height = 0;  // bitmap size (0 for blanks)
    // Bearings and advance in pixels, as in vz_GlyphBitmap (outline included).
    int bearingX = 0;  // from the pen position to the bitmap's left edge
    int bearingY = 0;  // from the baseline up to the bitmap's top edge
    int advance = 0;   // how far the pen moves on
    bool missing = false;       // drawn with the font's box glyph
};

// How a glyph's texels are made. Each texel holds a luminance and an alpha
// byte, shown with GL's modulate mode: colour = vertex colour x luminance,
// alpha = vertex alpha x texel alpha.
enum vz_GlyphStyle : int {
    // Plain glyphs.
    VZ_GLYPH_FILL = 0,      // luminance 255, alpha = the glyph's coverage
    VZ_GLYPH_HALO = 1,      // luminance 255, alpha = coverage grown by the outline width
    VZ_GLYPH_OUTLINED = 2,  // luminance = coverage, alpha = grown coverage: the glyph
                            // in the vertex colour inside a black outline, one quad
};

// Glyph bitmaps of every font, size and style a view draws, packed in rows
// ("shelves") into one luminance-alpha picture that a view shows as one GL
// texture. CPU side only: the view's text layer uploads the rows that
// changed. The picture grows in height (the glyphs keep their texels); when
// it is full at kMaxHeight it starts over empty and counts a new generation.
class VZ_EXPORT vz_GlyphAtlas {
public:
    // Picture width in texels; fixed.
    static constexpr int kWidth = 512;
    // Height of a new or restarted picture, and the most it grows to.
    static constexpr int kStartHeight = 128;
    static constexpr int kMaxHeight = 4096;
    // Texel layout of getPixels.
    static constexpr int kBytesPerTexel = 2;  // luminance, alpha

    // Empty, kStartHeight high, generation 0 (with a small solid block at the
    // top-left corner for getSolidU/V).
    vz_GlyphAtlas();

    // The glyph, rasterised and packed on first use. False when the font
    // cannot render it. Halo and outlined glyphs are grown by `outline`
    // pixels on every side, their bearings moved to match.
    bool find(vz_Font& font, std::uint32_t codePoint, int pixelSize, vz_AtlasGlyph* out,
              vz_GlyphStyle style = VZ_GLYPH_FILL, int outline = 0);

    // Packs a luminance-alpha picture of w x h texels (rows top first) made
    // by the caller, such as a whole text composed from its glyphs. It is
    // not looked up again: the caller keeps `out`. False when it cannot fit.
    bool addPicture(int w, int h, const std::vector<std::uint8_t>& texels, vz_AtlasGlyph* out);

    // Picture size in texels; the height grows as glyphs are added.
    int getWidth() const { return kWidth; }
    int getHeight() const { return height; }
    // kWidth * height luminance-alpha pairs, top row first.
    const std::vector<std::uint8_t>& getPixels() const { return pixels; }
    // Rows changed since the last takeDirtyRows (first, end); empty when first == end.
    void takeDirtyRows(int* first, int* end);
    // Counts restarts from empty; glyph positions from an older one are void.
    int getGeneration() const { return generation; }
    // Number of packed glyphs (pictures from addPicture not included).
    std::size_t getGlyphCount() const { return glyphs.size(); }
    // Empties the picture as a restart does: back to kStartHeight, a new
    // generation, every row dirty.
    void clear();
    // Centre of a block of opaque white texels, for filled boxes drawn with
    // the same texture as the glyphs.
    float getSolidU() const { return 1.5f; }
    float getSolidV() const { return 1.5f; }

private:
    struct Key {
        std::uint64_t font;
        std::uint32_t codePoint;
        int size;
        int style;
        int outline;
        bool operator==(const Key& o) const {
            return font == o.font && codePoint == o.codePoint && size == o.size && style == o.style &&
                   outline == o.outline;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()((k.font * 1000003u) ^ (std::uint64_t(k.codePoint) << 16) ^
                                              (std::uint64_t(k.size) << 4) ^ (std::uint64_t(k.style) << 2) ^
                                              std::uint64_t(k.outline));
        }
    };
    // Finds room for a w x h bitmap; grows or restarts as needed.
    bool place(int w, int h, int* x, int* y);
    void markDirty(int first, int end);
    void reserveSolidBlock();

    std::unordered_map<Key, vz_AtlasGlyph, KeyHash> glyphs;
    std::vector<std::uint8_t> pixels;
    int height = kStartHeight;
    int shelfY = 0;       // top of the shelf being filled
    int shelfHeight = 0;  // its height so far
    int penX = 0;         // next free column on it
    int dirtyFirst = 0, dirtyEnd = 0;
    int generation = 0;
};
