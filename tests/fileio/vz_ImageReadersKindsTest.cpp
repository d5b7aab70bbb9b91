// SPDX-License-Identifier: MIT
// The BMP kinds beyond 24 and 32 bits (palette, 16-bit, run-length, top-down)
// and CMYK/YCCK JPEG: files written here byte by byte (or through libjpeg)
// read back as the picture they encode, and as PIL reads them where
// python3-pil is installed.

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageFileTestSupport.h"
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/image/vz_Image.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// Image files are put together byte by byte, or through libjpeg, next to the RGBA picture they
// should decode to, and the reader's result is compared with that picture. One index formula and
// one colour formula feed both the encoders and the expected pictures, so a change to either keeps
// them in step. Where PIL is installed it decodes the same files as a second opinion. Damaged or
// contradictory BMP files must be refused with a given message, leaving the caller's image as it
// was.
constexpr int kW = 13;  // not a multiple of 8: every depth needs row padding
constexpr int kH = 5;

using Bytes = std::vector<std::uint8_t>;
using RGBA = std::vector<std::uint8_t>;  // top row first

// The low byte goes first, as BMP stores its numbers, and bits above the sixteenth are dropped.
// put32 builds on this: 0x12345678 becomes 78 56 34 12.
void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}

// File and info headers (40 bytes, or 40 + masks), a colour table, pixels.
Bytes bmpFile(int bits, std::uint32_t compression, int height, const Bytes& table, const Bytes& pixels,
              int coloursUsed) {
    Bytes b{'B', 'M'};
    // Pixels start after both headers and the table, so 16 colours give 54 + 64 = 118. Bit field
    // masks are passed as the table too, since they sit in the same place.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
    put32(b, offset + static_cast<std::uint32_t>(pixels.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, kW);
    // A negative height marks a file stored top row first; the cast keeps its two's complement
    // bits, so -5 is written as 0xFFFFFFFB.
    put32(b, static_cast<std::uint32_t>(height));
    put16(b, 1);
    put16(b, static_cast<unsigned>(bits));
    put32(b, compression);
    put32(b, static_cast<std::uint32_t>(pixels.size()));
    put32(b, 2835);
    put32(b, 2835);
    // Zero stands for the full table of the depth, 2 to the power of bits.
    put32(b, static_cast<std::uint32_t>(coloursUsed));
    put32(b, 0);
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves this function but not the test that called it, and it requires the
    // function to return void.
    ASSERT_NE(nullptr, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Each row starts 3 entries after the one above, so at 16 or 256 colours a picture read upside
// down differs from the expected one. The largest value is 12 + 3 * 4 = 24, so the 256-colour
// pictures use the first 25 entries.
int paletteIndex(int x, int y, int colours) { return (x + 3 * y) % colours; }

// Since 37 is odd, red alone already differs between any two of 256 entries, and a wrong index
// shows up as a wrong colour. Entry 3, for example, is (111, 17, 216).
void paletteColour(int i, std::uint8_t* rgba) {
    rgba[0] = static_cast<std::uint8_t>(i * 37 % 256);
    rgba[1] = static_cast<std::uint8_t>(i * 91 % 256);
    rgba[2] = static_cast<std::uint8_t>(255 - i * 13 % 256);
    rgba[3] = 255;
}

Bytes colourTable(int colours) {
    Bytes t;
    for (int i = 0; i < colours; ++i) {
        std::uint8_t c[4];
        paletteColour(i, c);
        // BMP stores an entry as blue, green, red and a zero byte.
        t.insert(t.end(), {c[2], c[1], c[0], 0});
    }
    return t;
}

RGBA palettePicture(int colours) {
    RGBA p(4 * kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) paletteColour(paletteIndex(x, y, colours), &p[4 * (y * kW + x)]);
    }
    return p;
}

// Rows bottom first unless topDown, packed at `bits` per index, padded to 4 bytes.
Bytes packedIndices(int bits, bool topDown) {
    const int colours = 1 << bits;
    // Rounds the row up to whole 32-bit words: 13 pixels take 4 bytes at 1 bit, 8 at 4 bits and 16
    // at 8 bits.
    const int rowBytes = (kW * bits + 31) / 32 * 4;
    Bytes out;
    for (int r = 0; r < kH; ++r) {
        const int y = topDown ? r : kH - 1 - r;
        Bytes row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < kW; ++x) {
            // The leftmost pixel takes the highest bits of its byte: at 4 bits, pixel 0 is shifted
            // by 4 and pixel 1 by 0. A pixel cannot straddle two bytes because the depths used, 1,
            // 4 and 8, divide 8.
            const int bit = x * bits;
            row[static_cast<std::size_t>(bit / 8)] |=
                static_cast<std::uint8_t>(paletteIndex(x, y, colours) << (8 - bits - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Each row: its first `absolute` pixels (3 or 4) in absolute mode, then runs of one.
Bytes runLength(bool four, int absolute = 3) {
    const int colours = four ? 16 : 256;
    Bytes out;
    for (int y = kH - 1; y >= 0; --y) {
        auto at = [&](int x) { return static_cast<std::uint8_t>(paletteIndex(x, y, colours)); };
        // A zero followed by a count opens absolute mode. The count must be at least 3, because 0,
        // 1 and 2 in that place mean end of line, end of bitmap and a jump.
        out.insert(out.end(), {0, static_cast<std::uint8_t>(absolute)});
        if (four) {
            // Three or four 4-bit indices both fill two bytes, so the even length that absolute
            // runs need is met without padding; a missing fourth index leaves its half zero.
            out.insert(out.end(), {static_cast<std::uint8_t>(at(0) << 4 | at(1)),
                                   static_cast<std::uint8_t>(at(2) << 4 | (absolute == 4 ? at(3) : 0))});
        } else {
            for (int x = 0; x < absolute; ++x) out.push_back(at(x));
            // At 8 bits an odd run needs a filler byte: 3 indices take 4 bytes.
            if (absolute % 2) out.push_back(0);
        }
        // A run of one pixel in RLE4 takes its colour from the high half of the byte.
        for (int x = absolute; x < kW; ++x) out.insert(out.end(), {1, static_cast<std::uint8_t>(four ? at(x) << 4 : at(x))});
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

// 16-bit pixels with the given masks; the picture widens each field with rounding.
struct Masks {
    std::uint32_t r, g, b;
};

// Adding half the maximum before dividing rounds to the nearest step: 16 of 31 gives (4080 + 15) /
// 31 = 132, and 31 gives 255.
int widen(unsigned v, unsigned max) { return static_cast<int>((v * 255u + max / 2) / max); }

void sixteenBit(const Masks& m, Bytes& pixels, RGBA& picture) {
    // Both helpers need a mask with at least one bit set, or their loops find no end. For 0x7E0
    // the largest field value is 63 and the shift is 5.
    auto fieldMax = [](std::uint32_t mask) {
        while ((mask & 1u) == 0) mask >>= 1;
        return mask;
    };
    auto shiftOf = [](std::uint32_t mask) {
        int s = 0;
        while (((mask >> s) & 1u) == 0) ++s;
        return s;
    };
    // Alpha gets its 255 here; the loops below write just the three colours.
    picture.assign(4 * kW * kH, 255);
    const int rowBytes = (kW * 16 + 31) / 32 * 4;
    for (int r = 0; r < kH; ++r) {
        const int y = kH - 1 - r;
        for (int x = 0; x < kW; ++x) {
            // The remainder keeps a value inside its field, so it cannot spill into the
            // neighbouring one when shifted.
            const unsigned rv = (x * 7 + y) % (fieldMax(m.r) + 1), gv = (x * 3 + y * 11) % (fieldMax(m.g) + 1),
                           bv = (x + y * 5) % (fieldMax(m.b) + 1);
            put16(pixels, rv << shiftOf(m.r) | gv << shiftOf(m.g) | bv << shiftOf(m.b));
            std::uint8_t* p = &picture[4 * (y * kW + x)];
            p[0] = static_cast<std::uint8_t>(widen(rv, fieldMax(m.r)));
            p[1] = static_cast<std::uint8_t>(widen(gv, fieldMax(m.g)));
            p[2] = static_cast<std::uint8_t>(widen(bv, fieldMax(m.b)));
        }
        // Thirteen pixels take 26 bytes and the row 28, which leaves two bytes of padding.
        pixels.resize(pixels.size() + static_cast<std::size_t>(rowBytes - 2 * kW), 0);
    }
}

// Row 0 comes first, so the comparisons hold only if the image counts its rows from the top.
RGBA pixelsOf(const vz_Image& image) {
    RGBA out;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            out.insert(out.end(), {static_cast<std::uint8_t>(image.getR(x, y)), static_cast<std::uint8_t>(image.getG(x, y)),
                                   static_cast<std::uint8_t>(image.getB(x, y)), static_cast<std::uint8_t>(image.getA(x, y))});
        }
    }
    return out;
}

int largestDifference(const RGBA& a, const RGBA& b) {
    // No two bytes differ by more than 255, so 1000 fails every check here. That also covers the
    // empty result of readWithPIL when PIL could not read the file.
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

const char* const kPython = "/usr/bin/python3";

bool havePIL() {
    return std::system((std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0;
}

// PIL's RGBA of the file, top row first; empty when PIL cannot read it.
RGBA readWithPIL(const std::string& path) {
    TempFile raw(".rgba");
    const std::string command = std::string(kPython) +
                                " -c 'import sys; from PIL import Image; "
                                "open(sys.argv[2], \"wb\").write(Image.open(sys.argv[1]).convert(\"RGBA\").tobytes())' '" +
                                path + "' '" + raw.path() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return imagefiletest::readBytes(raw.path());
}

struct Kind {
    const char* name;
    Bytes file;
    RGBA picture;
};

std::vector<Kind> bmpKinds() {
    std::vector<Kind> kinds;
    for (int bits : {1, 4, 8}) {
        const int colours = 1 << bits;
        kinds.push_back({bits == 1 ? "1-bit palette" : bits == 4 ? "4-bit palette" : "8-bit palette",
                         bmpFile(bits, 0, kH, colourTable(colours), packedIndices(bits, false), 0),
                         palettePicture(colours)});
    }
    // With the height negated and the rows written top first, the picture must equal the bottom-up
    // one.
    kinds.push_back({"8-bit palette, top-down", bmpFile(8, 0, -kH, colourTable(256), packedIndices(8, true), 0),
                     palettePicture(256)});
    // A table shorter than the depth allows, named by its colours-used field.
    {
        Bytes indices = packedIndices(4, false);
        // Each byte holds two indices, and both are brought below 5: 0x7E becomes 0x24. Padding is
        // zero and stays so.
        for (std::uint8_t& v : indices) v = static_cast<std::uint8_t>((v >> 4) % 5 << 4 | (v & 15) % 5);
        RGBA picture(4 * kW * kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) paletteColour(paletteIndex(x, y, 16) % 5, &picture[4 * (y * kW + x)]);
        }
        // Pixels now start at 54 + 20 = 74, so a reader expecting 16 entries would take pixel data
        // for colours.
        kinds.push_back({"4-bit palette of 5 colours", bmpFile(4, 0, kH, colourTable(5), indices, 5), picture});
    }
    kinds.push_back({"RLE8", bmpFile(8, 1, kH, colourTable(256), runLength(false), 0), palettePicture(256)});
    kinds.push_back({"RLE4", bmpFile(4, 2, kH, colourTable(16), runLength(true, 4), 0), palettePicture(16)});
    // Pillow 9.4 drops the last pixel of an odd RLE4 absolute run: not compared with it.
    kinds.push_back({"RLE4 odd absolute run", bmpFile(4, 2, kH, colourTable(16), runLength(true, 3), 0),
                     palettePicture(16)});
    {
        Bytes pixels;
        RGBA picture;
        // Compression 0 carries no masks, so the reader has to assume 5-5-5 by itself.
        sixteenBit({0x7C00u, 0x3E0u, 0x1Fu}, pixels, picture);
        kinds.push_back({"16-bit 5-5-5", bmpFile(16, 0, kH, {}, pixels, 0), picture});
    }
    {
        Bytes pixels, masks;
        RGBA picture;
        sixteenBit({0xF800u, 0x7E0u, 0x1Fu}, pixels, picture);
        // The masks go out in the order red, green, blue, 12 bytes that move the pixels to offset
        // 66.
        for (std::uint32_t m : {0xF800u, 0x7E0u, 0x1Fu}) put32(masks, m);
        kinds.push_back({"16-bit 5-6-5 bit fields", bmpFile(16, 3, kH, masks, pixels, 0), picture});
    }
    return kinds;
}

TEST(ImageReaderKinds, EachBmpKindReadsAsThePictureItEncodes) {
    const bool pil = havePIL();
    for (const Kind& kind : bmpKinds()) {
        SCOPED_TRACE(kind.name);
        TempFile file(".bmp");
        writeBytes(file.path(), kind.file);
        vz_Image image;
        ErrorCapture errors;
        ASSERT_TRUE(readImageBMP(file.path(), image)) << errors.take();
        ASSERT_EQ(kW, image.getWidth());
        ASSERT_EQ(kH, image.getHeight());
        EXPECT_EQ(0, largestDifference(kind.picture, pixelsOf(image)));
        // Kinds are picked out by their names here, so a name changed in bmpKinds() has to be
        // changed here as well.
        if (pil && std::string(kind.name) != "RLE4 odd absolute run") {
            // PIL widens 16-bit fields by its own lookup tables: within one step.
            const bool sixteen = std::string(kind.name).rfind("16-bit", 0) == 0;
            EXPECT_LE(largestDifference(readWithPIL(file.path()), pixelsOf(image)), sixteen ? 1 : 0);
        }
    }
}

TEST(ImageReaderKinds, BrokenPaletteAndRunLengthFilesAreRefused) {
    Bytes noEnd = runLength(false);
    // An encoded row takes 28 bytes: 6 for the absolute run, 20 for ten runs of one and 2 for its
    // end. Dropping 12 removes both end marks and four runs, so the last row stops after 9 of its
    // 13 pixels.
    noEnd.resize(noEnd.size() - 12);  // the last row cut short, no end-of-bitmap mark
    Bytes cutAbsolute = {0, 200, 1, 2};  // an absolute run longer than the data
    // Each file breaks one rule. In the last case the bytes 0, 0, 0xFF, 0xFF form the red mask
    // 0xFFFF0000, which lies outside a 16-bit pixel, while the pixel data has its full 5 rows of
    // 28 bytes, so nothing else can cause the refusal.
    const struct {
        const char* name;
        Bytes file;
        const char* what;
    } cases[] = {
        {"RLE8 without its end", bmpFile(8, 1, kH, colourTable(256), noEnd, 0), "File Is Truncated."},
        {"RLE8 absolute run cut short", bmpFile(8, 1, kH, colourTable(256), cutAbsolute, 0), "File Is Truncated."},
        {"top-down RLE8", bmpFile(8, 1, -kH, colourTable(256), runLength(false), 0), "Top-Down Run-Length BMP."},
        {"RLE4 at 8 bits", bmpFile(8, 2, kH, colourTable(256), runLength(true), 0),
         "Bad BMP Compression For The Depth."},
        {"bit fields at 8 bits", bmpFile(8, 3, kH, colourTable(256), packedIndices(8, false), 0),
         "Unsupported BMP Compression."},
        {"16-bit masks beyond 16 bits", bmpFile(16, 3, kH, Bytes{0, 0, 0xFF, 0xFF, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0}, Bytes(kH * 28), 0),
         "Bad BMP Colour Masks."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The image starts at 3 x 2 so that a refused file which had already resized it would be
        // noticed below.
        vz_Image image(3, 2);
        ErrorCapture errors;
        EXPECT_FALSE(decodeImageBMP(c.file.data(), c.file.size(), image, "k.bmp"));
        EXPECT_NE(std::string::npos, errors.take().find("k.bmp: " + std::string(c.what)));
        EXPECT_EQ(3, image.getWidth());
    }
}

// A flat CMYK (or YCCK) JPEG of 16 x 16 written through libjpeg, which
// stores the inks inverted under an Adobe marker as Photoshop does.
Bytes cmykJpeg(J_COLOR_SPACE stored, const std::uint8_t ink[4]) {
    jpeg_compress_struct c;
    jpeg_error_mgr error;
    // The error handler has to be in place before the compressor is created, since creation can
    // already report through it.
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer itself and may replace it as it grows, so out and size hold
    // their final values after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 4;
    // The input colour space must be set before jpeg_set_defaults, which derives its settings from
    // it; the stored space is then chosen over those defaults.
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, stored);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(16 * 4);
    for (int x = 0; x < 16; ++x) {
        for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<std::uint8_t>(255 - ink[k]);
    }
    // The same row is written 16 times; next_scanline advances with each call.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The bytes are copied before the buffer, which belongs to the caller, is freed.
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(ImageReaderKinds, CmykAndYcckJpegBecomeRgb) {
    const bool pil = havePIL();
    struct Case {
        const char* name;
        std::uint8_t ink[4];
        int rgb[3];
    };
    // An ink of 255 is full coverage. Each colour is (255 - ink) * (255 - black) / 255, so cyan
    // over grey gives 0 for red and 255 * 191 / 255 = 191 for green and blue.
    const Case cases[] = {
        {"red", {0, 255, 255, 0}, {255, 0, 0}},
        {"half black", {0, 0, 0, 128}, {127, 127, 127}},
        {"cyan over grey", {255, 0, 0, 64}, {0, 191, 191}},
    };
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stored == JCS_CMYK ? " CMYK" : " YCCK"));
            const Bytes file = cmykJpeg(stored, c.ink);
            vz_Image image;
            ErrorCapture errors;
            ASSERT_TRUE(decodeImageJPEG(file.data(), file.size(), image, "c.jpg")) << errors.take();
            // Pixel 40 is column 8 of row 2; the picture is flat, so one pixel will do. The
            // tolerance of 4 allows for JPEG's losses.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.rgb[k], pixelsOf(image)[4 * 40 + k], 4) << k;
            EXPECT_EQ(255, image.getA(3, 3));
            if (pil) {
                TempFile path(".jpg");
                writeBytes(path.path(), file);
                // Both decoders start from the same lossy data, so here they must agree exactly.
                EXPECT_EQ(0, largestDifference(readWithPIL(path.path()), pixelsOf(image)));
            }
        }
    }
}

}  // namespace
