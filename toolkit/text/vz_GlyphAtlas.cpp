// SPDX-License-Identifier: MIT
#include <vz/text/vz_GlyphAtlas.h>

#include <algorithm>
#include <cstring>

#include <vz/text/vz_Font.h>

namespace {
// Empty texels between glyphs, so no glyph's quad samples its neighbour.
constexpr int kGap = 1;
}  // namespace

// The buffer is sized from kStartHeight and not from height, because pixels is declared before
// height and so is initialised first. Zero texels are fully transparent.
vz_GlyphAtlas::vz_GlyphAtlas() : pixels(static_cast<std::size_t>(kWidth) * kStartHeight * kBytesPerTexel, 0) {
    reserveSolidBlock();
}

// Must run before anything else is placed on an empty picture: getSolidU and getSolidV return a
// fixed 1.5, the centre of the middle texel of a 3 x 3 block at (0, 0). The white texels around it
// keep filtered samples there white too.
void vz_GlyphAtlas::reserveSolidBlock() {
    int x = 0, y = 0;
    place(3, 3, &x, &y);  // the first place on an empty atlas: (0, 0)
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3 * kBytesPerTexel; ++col)
            pixels[static_cast<std::size_t>(row) * kWidth * kBytesPerTexel + col] = 255;
    markDirty(0, 3);
}

// The shelf state has to be reset before the solid block is reserved, or the block would not land
// at (0, 0). Raising the generation tells holders of older positions that these are void.
void vz_GlyphAtlas::clear() {
    glyphs.clear();
    height = kStartHeight;
    pixels.assign(static_cast<std::size_t>(kWidth) * height * kBytesPerTexel, 0);
    shelfY = shelfHeight = penX = 0;
    ++generation;
    dirtyFirst = 0;
    dirtyEnd = height;
    reserveSolidBlock();
}

// Keeps one range that spans all changes: rows 0 to 3 and then 40 to 60 give 0 to 60. An empty
// range is replaced, not merged, since its zeros would stretch every later range up to the top
// row.
void vz_GlyphAtlas::markDirty(int first, int end) {
    if (dirtyFirst == dirtyEnd) {
        dirtyFirst = first;
        dirtyEnd = end;
    } else {
        dirtyFirst = std::min(dirtyFirst, first);
        dirtyEnd = std::max(dirtyEnd, end);
    }
}

void vz_GlyphAtlas::takeDirtyRows(int* first, int* end) {
    *first = dirtyFirst;
    *end = dirtyEnd;
    dirtyFirst = dirtyEnd = 0;
}

// Fills shelves from left to right, each as tall as its tallest entry plus the gap. After the
// solid block the pen is at column 4 on a shelf 4 high; a 10 x 12 glyph then goes to (4, 0),
// moving the pen to 15 and raising the shelf to 13.
bool vz_GlyphAtlas::place(int w, int h, int* x, int* y) {
    if (w + kGap > kWidth || h + kGap > kMaxHeight) return false;
    if (penX + w + kGap > kWidth) {  // next shelf
        shelfY += shelfHeight;
        shelfHeight = 0;
        penX = 0;
    }
    // The larger of the two heights counts, because a tall entry raises the shelf it joins.
    while (shelfY + std::max(shelfHeight, h + kGap) > height) {
        if (height >= kMaxHeight) {
            // This voids every position handed out so far. Callers notice it by comparing the
            // generation from before and after place.
            clear();
            return place(w, h, x, y);
        }
        height *= 2;  // rows below stay where they are, only the texture grows
        pixels.resize(static_cast<std::size_t>(kWidth) * height * kBytesPerTexel, 0);
        markDirty(0, height);
    }
    *x = penX;
    *y = shelfY;
    penX += w + kGap;
    shelfHeight = std::max(shelfHeight, h + kGap);
    return true;
}

namespace {
// The coverage grown by r pixels: each texel takes the largest coverage
// within distance r (a disc), so the halo is round at the corners.
std::vector<std::uint8_t> grow(const vz_GlyphBitmap& b, int r) {
    // The result has r more texels on each side, so its texel (x, y) lies over source texel (x -
    // r, y - r).
    const int w = b.width + 2 * r, h = b.height + 2 * r;
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int best = 0;
            for (int dy = -r; dy <= r && best < 255; ++dy) {
                const int sy = y - r + dy;
                if (sy < 0 || sy >= b.height) continue;
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x - r + dx;
                    // The extra 1 rounds the disc outwards: for r = 1 the limit is 2, which lets
                    // in the diagonal neighbours, and for r = 2 it is 5, which lets in (2, 1) but
                    // not (2, 2).
                    if (sx < 0 || sx >= b.width || dx * dx + dy * dy > r * r + 1) continue;
                    best = std::max<int>(best, b.coverage[static_cast<std::size_t>(sy) * b.width + sx]);
                }
            }
            grown[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(best);
        }
    return grown;
}
}  // namespace

bool vz_GlyphAtlas::find(vz_Font& font, std::uint32_t codePoint, int pixelSize, vz_AtlasGlyph* out,
                         vz_GlyphStyle style, int outline) {
    // Plain glyphs ignore the outline, so requests that differ only in its width share one entry.
    if (style == VZ_GLYPH_FILL) outline = 0;
    const Key key{font.getSerial(), codePoint, pixelSize, style, outline};
    const auto it = glyphs.find(key);
    if (it != glyphs.end()) {
        *out = it->second;
        return true;
    }
    vz_GlyphBitmap bitmap;
    if (!font.renderGlyph(codePoint, pixelSize, &bitmap)) return false;
    // Blanks are not grown: a space stays 0 x 0, takes no room in the picture and is still cached
    // for its advance.
    const int r = bitmap.width > 0 && bitmap.height > 0 ? outline : 0;
    vz_AtlasGlyph g;
    g.width = bitmap.width + 2 * r;
    g.height = bitmap.height + 2 * r;
    // The box grows around a fixed glyph: with an outline of 2, a glyph 8 wide with bearings 1 and
    // 10 becomes 12 wide with bearings -1 and 12.
    g.bearingX = bitmap.bearingX - r;
    g.bearingY = bitmap.bearingY + r;
    g.advance = bitmap.advance;
    g.missing = bitmap.missing;
    if (bitmap.width > 0 && bitmap.height > 0) {
        const int before = generation;
        if (!place(g.width, g.height, &g.x, &g.y)) return false;
        // If place restarted the picture, no entry of the older generation may remain in the map
        // when this glyph is added.
        if (generation != before) glyphs.clear();
        const std::vector<std::uint8_t> alpha = r > 0 ? grow(bitmap, r) : bitmap.coverage;
        for (int row = 0; row < g.height; ++row) {
            std::uint8_t* dst = pixels.data() + (static_cast<std::size_t>(g.y + row) * kWidth + g.x) * kBytesPerTexel;
            for (int col = 0; col < g.width; ++col, dst += kBytesPerTexel) {
                std::uint8_t luminance = 255;
                if (style == VZ_GLYPH_OUTLINED) {
                    // Maps the grown box back to the original bitmap. Texels outside it get
                    // luminance 0, which makes the outline black, while the grown alpha keeps them
                    // visible.
                    const int sx = col - r, sy = row - r;
                    luminance = sx >= 0 && sx < bitmap.width && sy >= 0 && sy < bitmap.height
                                    ? bitmap.coverage[static_cast<std::size_t>(sy) * bitmap.width + sx]
                                    : 0;
                }
                dst[0] = luminance;
                dst[1] = alpha[static_cast<std::size_t>(row) * g.width + col];
            }
        }
        markDirty(g.y, g.y + g.height);
    }
    glyphs.emplace(key, g);
    *out = g;
    return true;
}

// The exact size check keeps the row copies inside texels: a 2 x 3 picture needs 12 bytes. A
// restart caused here voids cached glyphs and earlier pictures alike.
bool vz_GlyphAtlas::addPicture(int w, int h, const std::vector<std::uint8_t>& texels, vz_AtlasGlyph* out) {
    if (w <= 0 || h <= 0 || texels.size() != static_cast<std::size_t>(w) * h * kBytesPerTexel) return false;
    vz_AtlasGlyph g;
    const int before = generation;
    if (!place(w, h, &g.x, &g.y)) return false;
    if (generation != before) glyphs.clear();
    g.width = w;
    g.height = h;
    for (int row = 0; row < h; ++row)
        std::memcpy(pixels.data() + (static_cast<std::size_t>(g.y + row) * kWidth + g.x) * kBytesPerTexel,
                    texels.data() + static_cast<std::size_t>(row) * w * kBytesPerTexel,
                    static_cast<std::size_t>(w) * kBytesPerTexel);
    markDirty(g.y, g.y + h);
    *out = g;
    return true;
}
