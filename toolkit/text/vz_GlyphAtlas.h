#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class vz_Font;

// Where one glyph lies in the atlas and how it sits against the pen.
struct vz_AtlasGlyph {
    int x = 0, y = 0;           // top-left texel in the atlas
    int width = 0, height = 0;  // bitmap size (0 for blanks)
    int bearingX = 0, bearingY = 0, advance = 0;
    bool missing = false;       // drawn with the font's box glyph
};

// Glyph coverage bitmaps of every font and size a view draws, packed in rows
// ("shelves") into one single-channel picture that a view shows as one GL
// texture. CPU side only: the view's text layer uploads the rows that
// changed. The picture grows in height (the glyphs keep their texels); when
// it is full at kMaxHeight it starts over empty and counts a new generation.
class vz_GlyphAtlas {
public:
    static constexpr int kWidth = 512;
    static constexpr int kStartHeight = 128;
    static constexpr int kMaxHeight = 4096;

    vz_GlyphAtlas();

    // The glyph, rasterised and packed on first use. False when the font
    // cannot render it. A non-zero outline gives the glyph's coverage grown
    // by that many pixels in every direction (the halo an outline draws in
    // one quad), its bitmap and bearings enlarged to match.
    bool find(vz_Font& font, std::uint32_t codePoint, int pixelSize, vz_AtlasGlyph* out,
              int outline = 0);

    int getWidth() const { return kWidth; }
    int getHeight() const { return height; }
    // kWidth * height coverage bytes, top row first.
    const std::vector<std::uint8_t>& getPixels() const { return pixels; }
    // Rows changed since the last takeDirtyRows (first, end); empty when first == end.
    void takeDirtyRows(int* first, int* end);
    // Counts restarts from empty; glyph positions from an older one are void.
    int getGeneration() const { return generation; }
    std::size_t getGlyphCount() const { return glyphs.size(); }
    void clear();
    // Centre of a block of fully covered texels, for filled boxes drawn
    // with the same texture as the glyphs.
    float getSolidU() const { return 1.5f; }
    float getSolidV() const { return 1.5f; }

private:
    struct Key {
        std::uint64_t font;
        std::uint32_t codePoint;
        int size;
        int outline;
        bool operator==(const Key& o) const {
            return font == o.font && codePoint == o.codePoint && size == o.size && outline == o.outline;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.font * 1000003u ^ (std::uint64_t(k.codePoint) << 12) ^
                                              std::uint64_t(k.size) ^ (std::uint64_t(k.outline) << 9));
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
