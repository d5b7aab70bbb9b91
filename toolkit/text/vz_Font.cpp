// SPDX-License-Identifier: MIT
#include <vz/text/vz_Font.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include <vz/base/vz_Error.h>

namespace {

// Loads scalable font files through FreeType and turns code points into coverage bitmaps, pixel
// measures and kerning; fontconfig is asked only to map a family name to a file. A successful open
// swaps in the new face, takes the next number from this process-wide counter and forgets the
// selected size. The measuring and rasterising methods then go through selectSize, which sets the
// size on the one shared face and remembers it, so repeated calls at one size set it once. The
// counter is raised before use, which leaves 0 for a font that has opened nothing.
std::uint64_t nextSerial = 0;

FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face faceOf(void* p) { return static_cast<FT_Face>(p); }

// 26.6 fixed point to whole pixels, rounded.
int roundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

}  // namespace

vz_Font::vz_Font() = default;

// The face goes first: FT_Done_FreeType also destroys the faces of its library, so the face handle
// would be dangling afterwards.
vz_Font::~vz_Font() {
    if (face) FT_Done_Face(faceOf(face));
    if (library) FT_Done_FreeType(lib(library));
}

// The new face is loaded and checked before the old one is released, so a failure leaves face,
// path, serial and size as they were.
bool vz_Font::open(const std::string& file) {
    struct stat info {};
    if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        putError("vz_Font", "open", 1, "Font File Not Found.");
        return false;
    }
    // The library is created on the first open and reused by later ones, even when loading the
    // face then fails.
    if (!library) {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            putError("vz_Font", "open", 2, "Font File Unreadable.");
            return false;
        }
        library = l;
    }
    FT_Face f = nullptr;
    if (FT_New_Face(lib(library), file.c_str(), 0, &f) != 0 || !FT_IS_SCALABLE(f)) {
        // A face is held here when the file loaded but has no scalable outlines; nothing else
        // refers to it yet, so it must be released before returning.
        if (f) FT_Done_Face(f);
        putError("vz_Font", "open", 2, "Font File Unreadable.");
        return false;
    }
    if (face) FT_Done_Face(faceOf(face));
    face = f;
    path = file;
    // Reopening even the same file takes a new number, so glyphs cached under the old one no
    // longer match.
    serial = ++nextSerial;
    // The new face has no size set. If the old value stayed, selectSize could take the size as
    // already selected and skip setting it.
    currentSize = 0;
    return true;
}

bool vz_Font::openDefault() {
    const std::string file = findFontFile("sans-serif");
    if (file.empty()) {
        putError("vz_Font", "openDefault", 3, "No Font Installed.");
        return false;
    }
    return open(file);
}

// Each call loads a fontconfig configuration of its own and destroys it again. The path is copied
// into the result before the match is destroyed, because the string fontconfig returns belongs to
// that pattern.
std::string vz_Font::findFontFile(const std::string& family) {
    std::string result;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // FcFontMatch expects both substitutions to have been applied to the pattern first.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult found = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &found);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            result = reinterpret_cast<const char*>(file);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return result;
}

bool vz_Font::selectSize(int pixelSize) {
    if (!face || pixelSize < 1 || pixelSize > kMaxPixelSize) return false;
    if (pixelSize == currentSize) return true;
    if (FT_Set_Pixel_Sizes(faceOf(face), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    currentSize = pixelSize;
    return true;
}

bool vz_Font::getMetrics(int pixelSize, vz_FontMetrics* out) {
    if (!out || !selectSize(pixelSize)) return false;
    const FT_Size_Metrics& m = faceOf(face)->size->metrics;
    out->ascender = roundPixels(m.ascender);
    // FreeType measures the descender upwards, so it is negative below the baseline: -256 in 26.6
    // units is -4 pixels and is stored as 4.
    out->descender = -roundPixels(m.descender);
    out->lineHeight = roundPixels(m.height);
    return true;
}

bool vz_Font::renderGlyph(std::uint32_t codePoint, int pixelSize, vz_GlyphBitmap* out) {
    if (!out || !selectSize(pixelSize)) return false;
    FT_Face f = faceOf(face);
    const FT_UInt index = FT_Get_Char_Index(f, codePoint);
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out->width = static_cast<int>(bm.width);
    out->height = static_cast<int>(bm.rows);
    out->bearingX = slot->bitmap_left;
    out->bearingY = slot->bitmap_top;
    // The advance is in 26.6 units, so 600 (9.375 pixels) becomes (600 + 32) >> 6 = 9.
    out->advance = roundPixels(slot->advance.x);
    out->missing = index == 0;
    out->coverage.assign(static_cast<std::size_t>(out->width) * out->height, 0);
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;  // outline fonts render gray
    for (int row = 0; row < out->height; ++row) {
        // Rows in FreeType's buffer are pitch bytes apart, which may be more than the width, while
        // coverage is packed tightly; hence the copy row by row.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        std::memcpy(out->coverage.data() + static_cast<std::size_t>(row) * out->width, src,
                    static_cast<std::size_t>(out->width));
    }
    return true;
}

int vz_Font::getKerning(std::uint32_t left, std::uint32_t right, int pixelSize) {
    if (!selectSize(pixelSize)) return 0;
    FT_Face f = faceOf(face);
    if (!FT_HAS_KERNING(f)) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right),
                       FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return roundPixels(delta.x);
}
