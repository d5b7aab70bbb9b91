// SPDX-License-Identifier: MIT
// The BMP, PNG and JPEG readers: what the toolkit's writers, libpng and
// ImageMagick write reads back with its pixels; bad files are refused with a
// report naming the file, and leave the image as it was.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ImageFileTestSupport.h"
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ImageWriters.h>
#include <vz/image/vz_Image.h>
#include <vz/shape/vz_Texture.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// Checks the image readers by round trips and by damaged input. Pictures are made in memory or
// from per-pixel formulas, saved to temporary files by the writers, by libpng, by ImageMagick or
// byte by byte, then read into a vz_Image and compared channel by channel. The formulas state the
// expected RGBA apart from the reader, so the reader is not measured against itself. The refusal
// tests hand the reader a small image with a known size and look at it again after the failed
// read, next to the captured report.
constexpr int kWidth = 33;  // odd: bitmap rows need padding
constexpr int kHeight = 24;

// Distinct pixels everywhere, smooth enough for JPEG, half transparent on
// the right.
vz_Image makePicture() {
    vz_Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The factors keep each channel inside 0..255 without clamping: at x = 32, y = 23 red
            // is 200, green 191 and blue 113. Larger dimensions or factors need this range worked
            // out again.
            image.setRGBA(x, y, 40 + x * 5, 30 + y * 7, 200 - x * 2 - y, x >= 16 ? 128 : 255);
        }
    }
    return image;
}

// The largest difference of any channel over the picture (alpha only when
// asked); -1 when the sizes differ.
int maxDifference(const vz_Image& a, const vz_Image& b, bool alpha) {
    // The sizes must agree before the loops run, because they take their bounds from a and use the
    // same coordinates on b.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return -1;
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            // The running worst is part of the list, so one pass keeps the maximum over pixels and
            // channels. An ignored alpha counts as 0 and cannot raise it.
            worst = std::max({worst, std::abs(a.getR(x, y) - b.getR(x, y)),
                              std::abs(a.getG(x, y) - b.getG(x, y)),
                              std::abs(a.getB(x, y) - b.getB(x, y)),
                              alpha ? std::abs(a.getA(x, y) - b.getA(x, y)) : 0});
        }
    }
    return worst;
}

// Stops at the first pixel whose alpha is not 255. An image without pixels passes, as the loops
// never run.
bool allOpaque(const vz_Image& image) {
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            if (image.getA(x, y) != 255) return false;
        }
    }
    return true;
}

// Returns void because a fatal gtest assertion leaves the function with a plain return. A failed
// open therefore ends only this helper, and the calling test goes on.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector may have a null data pointer, so the write is skipped; the open has already
    // created or emptied the file, which is what the empty-file cases need.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// ImageMagick's convert; tests that need it skip without it.
std::string convertProgram() {
    // The fixed path is tried first, then the shell's search path. An empty result means that
    // neither has the program, and callers test for that.
    if (imagefiletest::fileExists("/usr/bin/convert")) return "/usr/bin/convert";
    return std::system("command -v convert >/dev/null 2>&1") == 0 ? "convert" : "";
}

bool runConvert(const std::string& arguments) {
    const std::string program = convertProgram();
    // An empty program name short-circuits, so no shell is started. The arguments reach the shell
    // as they stand, which splits them at spaces; error output is dropped and only exit status 0
    // counts as success.
    return !program.empty() && std::system((program + " " + arguments + " 2>/dev/null").c_str()) == 0;
}

// --- files written with libpng ----------------------------------------------

struct PngCase {
    const char* name;
    int colorType;
    int depth;
    int interlace;
    // The sample values written for pixel (x, y) (one per channel of the
    // colour type; palette: the index) and the RGBA expected back.
    std::function<std::vector<int>(int, int)> samples;
    // Must return four values, R, G, B and A in that order, since the test indexes e[0] to e[3]
    // whatever the colour type.
    std::function<std::vector<int>(int, int)> expected;
};

// 13 is not a multiple of 8 or 4, so rows of 1-bit and 2-bit samples end in a partly filled byte:
// 13 bits take 2 bytes, 26 bits take 4. The sample formulas below rely on x <= 12 and y <= 6 to
// stay within their depth.
constexpr int kPngWidth = 13;
constexpr int kPngHeight = 7;
const int kPalette[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

// Rounds to the nearest 8-bit value; half the divisor is added before dividing. For 1234: 314670 +
// 32767 = 347437, divided by 65535 gives 5, while keeping just the high byte would give 4. The
// largest product, 65535 * 255, fits an int.
int scale16(int v) { return (v * 255 + 32767) / 65535; }

const PngCase kPngCases[] = {
    {"grey 8", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE,
     [](int x, int y) { return std::vector<int>{(x * 37 + y * 11) & 255}; },
     [](int x, int y) {
         // The mask repeats the one in the sample formula, since the sum can pass 255: x = 12, y =
         // 6 gives 510, stored as 254.
         const int g = (x * 37 + y * 11) & 255;
         return std::vector<int>{g, g, g, 255};
     }},
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE,
     [](int x, int y) { return std::vector<int>{(x + y) & 1}; },
     [](int x, int y) {
         // A 1-bit sample has to be stretched to the full range, so 1 is expected as 255 and not
         // as 1.
         const int g = (x + y) & 1 ? 255 : 0;
         return std::vector<int>{g, g, g, 255};
     }},
    {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE,
     [](int x, int y) { return std::vector<int>{x * 19, y * 30}; },
     [](int x, int y) { return std::vector<int>{x * 19, x * 19, x * 19, y * 30}; }},
    {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE,
     [](int x, int y) { return std::vector<int>{(x + y) % 4}; },
     [](int x, int y) {
         // Index 0 is the transparent entry because writePngCase stores a single alpha byte of 0;
         // the PNG format makes palette entries without a stored alpha opaque.
         const int i = (x + y) % 4;
         return std::vector<int>{kPalette[i][0], kPalette[i][1], kPalette[i][2], i == 0 ? 0 : 255};
     }},
    {"palette of 2 bits", PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_NONE,
     [](int x, int y) { return std::vector<int>{(x * 3 + y) % 4}; },
     [](int x, int y) {
         // Along the first row the indices run 0, 3, 2, 1, so neighbouring samples in a packed
         // byte differ and a wrong bit order would show.
         const int i = (x * 3 + y) % 4;
         return std::vector<int>{kPalette[i][0], kPalette[i][1], kPalette[i][2], i == 0 ? 0 : 255};
     }},
    {"RGB 16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE,
     [](int x, int y) { return std::vector<int>{x * 5000 + y, y * 9000 + 77, 65535 - x * 300}; },
     [](int x, int y) {
         // The largest samples, 60006, 54077 and 65535, fit 16 bits, so no mask is needed before
         // scaling.
         return std::vector<int>{scale16(x * 5000 + y), scale16(y * 9000 + 77),
                                 scale16(65535 - x * 300), 255};
     }},
    {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE,
     [](int x, int y) { return std::vector<int>{x * 4000, y * 8000, 1234, x * y * 600}; },
     [](int x, int y) {
         // Alpha is 16 bits deep too and scales like the colours; it peaks at 12 * 6 * 600 =
         // 43200.
         return std::vector<int>{scale16(x * 4000), scale16(y * 8000), scale16(1234),
                                 scale16(x * y * 600)};
     }},
    {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7,
     [](int x, int y) { return std::vector<int>{x * 19, y * 35, 100, 255 - x * 7}; },
     [](int x, int y) { return std::vector<int>{x * 19, y * 35, 100, 255 - x * 7}; }},
    {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7,
     [](int x, int y) { return std::vector<int>{x * 11, y * 3, x + y}; },
     [](int x, int y) { return std::vector<int>{x * 11, y * 3, x + y, 255}; }},
};

// Packs the samples of one row as libpng expects them (big-endian 16-bit,
// low depths packed from the high bits).
std::vector<png_byte> packRow(const PngCase& c, int y, int channels) {
    std::vector<png_byte> row;
    // Counts the bits already used in the last byte. It starts at 0 for each row, so a row begins
    // on a fresh byte, as PNG requires.
    int bitPos = 0;
    for (int x = 0; x < kPngWidth; ++x) {
        for (int v : c.samples(x, y)) {
            if (c.depth == 16) {
                // High byte first: 5000 is 0x1388 and becomes 0x13, 0x88.
                row.push_back(static_cast<png_byte>(v >> 8));
                row.push_back(static_cast<png_byte>(v & 255));
            } else if (c.depth == 8) {
                row.push_back(static_cast<png_byte>(v));
            } else {
                // A new zero byte is added only when the previous one is full; it must be zero
                // because the samples are merged in with OR.
                if (bitPos == 0) row.push_back(0);
                // With depth 2, the samples 0, 3, 2, 1 are shifted by 6, 4, 2 and 0 and give 0x39.
                // This works for depths that divide 8, where a sample does not straddle two bytes.
                row.back() |= static_cast<png_byte>(v << (8 - c.depth - bitPos));
                bitPos = (bitPos + c.depth) % 8;
            }
        }
    }
    (void)channels;
    return row;
}

bool writePngCase(const PngCase& c, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::vector<png_byte>> rows;
    // The pixel data is complete before libpng starts writing, so the sample functions run outside
    // the region that an error jump can leave.
    for (int y = 0; y < kPngHeight; ++y) rows.push_back(packRow(c, y, 0));
    std::vector<png_bytep> pointers;
    // These pointers refer to the buffers in rows, which must stay alive and unresized until
    // png_write_image has returned.
    for (auto& r : rows) pointers.push_back(r.data());
    // Libpng reports an error by jumping back to this point without running C++ destructors. The
    // vectors are built above it, so the jump skips none of them and the return below frees them
    // as usual.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // The header fields must be set before the palette and transparency, and all of them before
    // png_write_info, which writes them out.
    png_set_IHDR(png, info, kPngWidth, kPngHeight, c.depth, c.colorType, c.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4];
        for (int i = 0; i < 4; ++i) {
            palette[i] = {static_cast<png_byte>(kPalette[i][0]), static_cast<png_byte>(kPalette[i][1]),
                          static_cast<png_byte>(kPalette[i][2])};
        }
        png_set_PLTE(png, info, palette, 4);
        // One alpha value covers palette entry 0 only; entries 1 to 3 stay opaque.
        png_byte alpha[1] = {0};
        png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    // Passing the whole picture at once lets libpng split the rows into the Adam7 passes by
    // itself, so interlaced and plain cases share this call.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

// --- hand-made files --------------------------------------------------------

void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // 0x01020304 is appended as 01, 02, 03, 04. The shift must be signed: the loop ends when it
    // reaches -8.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void pngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, without the type or the checksum.
    putBE32(out, static_cast<std::uint32_t>(data.size()));
    // Marks where the type begins, because the checksum covers type and data but not the length in
    // front of them.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum is worked out as an argument, before putBE32 appends to the same vector, so it
    // does not cover its own bytes.
    putBE32(out, static_cast<std::uint32_t>(
                     crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A valid PNG header declaring a huge RGBA picture, then a few bytes of
// compressed data and the end chunk: libpng would allocate the rows first.
std::vector<std::uint8_t> pngBomb(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    putBE32(ihdr, width);
    putBE32(ihdr, height);
    // Bit depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    pngChunk(out, "IHDR", ihdr);
    // 4096 zero bytes are far short of what the header promises: 8000 by 8000 RGBA pixels need
    // 256,000,000 bytes. The stream itself is well formed, so only the declared size gives the
    // mismatch away.
    std::vector<std::uint8_t> raw(4096, 0);
    std::vector<std::uint8_t> packed(compressBound(raw.size()));
    // Holds the capacity going in and the compressed length coming out, which is why packed is cut
    // to it before it becomes chunk data.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, raw.data(), raw.size());
    packed.resize(packedSize);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

// The writer's bottom-up 24-bit bitmap turned into a top-down one: rows in
// reverse order and a negative height.
std::vector<std::uint8_t> topDownBitmap(const std::vector<std::uint8_t>& bottomUp) {
    std::vector<std::uint8_t> out = bottomUp;
    // Bytes 10 to 13 of a bitmap hold the offset of the pixel data, and bytes 22 to 25 the height,
    // both little-endian.
    const std::uint32_t offset = imagefiletest::le32(&out[10]);
    const std::int32_t height = static_cast<std::int32_t>(imagefiletest::le32(&out[22]));
    // Takes the row size, padding included, from the file size. It needs a positive height and
    // nothing stored after the rows. At 33 pixels a row has 99 bytes padded to 100, so 2400 bytes
    // over 24 rows give 100.
    const std::size_t rowBytes = (out.size() - offset) / static_cast<std::size_t>(height);
    for (std::int32_t r = 0; r < height; ++r) {
        // Reads from the input and writes to the copy, so no row is overwritten before it has been
        // moved. Row 0 receives the old row 23.
        std::copy_n(bottomUp.begin() + offset + rowBytes * (height - 1 - r), rowBytes,
                    out.begin() + offset + rowBytes * r);
    }
    // Two's complement turns 24 into 0xFFFFFFE8, stored as E8 FF FF FF.
    const std::uint32_t negative = static_cast<std::uint32_t>(-height);
    for (int i = 0; i < 4; ++i) out[22 + i] = static_cast<std::uint8_t>(negative >> (8 * i));
    return out;
}

using Reader = bool (*)(const std::string&, vz_Image&);

}  // namespace

// --- what the toolkit writes --------------------------------------------------

TEST(ImageReaders, WhatTheWritersWriteReadsBack) {
    const vz_Image source = makePicture();
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        Reader read;
        int tolerance;
        // When false, the comparison ignores alpha and the test instead demands that the picture
        // comes back opaque.
        bool keepsAlpha;
    } cases[] = {
        {"BMP", [&](const std::string& p) { return writeImageBMP(p, source); }, readImageBMP, 0, false},
        {"PNG", [&](const std::string& p) { return writeImagePNG(p, source); }, readImagePNG, 0, true},
        {"JPEG", [&](const std::string& p) { return writeImageJPEG(p, source, 90); }, readImageJPEG,
         12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file;
        ASSERT_TRUE(c.write(file.path()));
        vz_Image image;
        ASSERT_TRUE(c.read(file.path(), image));
        EXPECT_EQ(image.getWidth(), kWidth);
        EXPECT_EQ(image.getHeight(), kHeight);
        // 64 is the smallest power of two that holds the 33 pixels, so the buffer is wider than
        // the picture and the two widths must not be mixed up.
        EXPECT_EQ(image.getBufferWidth(), 64);
        EXPECT_LE(maxDifference(image, source, c.keepsAlpha), c.tolerance);
        if (!c.keepsAlpha) {
            EXPECT_TRUE(allOpaque(image));
        }
        // The format is told by content, whatever the name says.
        vz_Image any;
        ASSERT_TRUE(readImageFile(file.path(), any));
        // Both images decode the same file, so even the JPEG case must match exactly, alpha
        // included.
        EXPECT_EQ(maxDifference(any, image, true), 0);
    }
}

TEST(ImageReaders, TopDownBitmapReadsLikeBottomUp) {
    const vz_Image source = makePicture();
    TempFile bottomUp, topDown;
    ASSERT_TRUE(writeImageBMP(bottomUp.path(), source));
    writeBytes(topDown.path(), topDownBitmap(imagefiletest::readBytes(bottomUp.path())));
    vz_Image a, b;
    ASSERT_TRUE(readImageBMP(bottomUp.path(), a));
    ASSERT_TRUE(readImageBMP(topDown.path(), b));
    EXPECT_EQ(maxDifference(a, b, true), 0);
    // Comparing with the source as well catches both files being read upside down in the same way.
    // Alpha is left out because the bitmap does not carry the source's.
    EXPECT_EQ(maxDifference(b, source, false), 0);
}

TEST(ImageReaders, EveryPngLayoutComesOutAsRgba) {
    for (const PngCase& c : kPngCases) {
        SCOPED_TRACE(c.name);
        TempFile file;
        ASSERT_TRUE(writePngCase(c, file.path()));
        vz_Image image;
        ASSERT_TRUE(readImagePNG(file.path(), image));
        // Fatal, because the loops below run over the expected size and not over the size that was
        // read.
        ASSERT_EQ(image.getWidth(), kPngWidth);
        ASSERT_EQ(image.getHeight(), kPngHeight);
        int worst = 0;
        for (int y = 0; y < kPngHeight; ++y) {
            for (int x = 0; x < kPngWidth; ++x) {
                const std::vector<int> e = c.expected(x, y);
                worst = std::max({worst, std::abs(image.getR(x, y) - e[0]),
                                  std::abs(image.getG(x, y) - e[1]),
                                  std::abs(image.getB(x, y) - e[2]),
                                  std::abs(image.getA(x, y) - e[3])});
            }
        }
        EXPECT_EQ(worst, 0);
    }
}

TEST(ImageReaders, ImageMagickFilesReadWithTheirPixels) {
    if (convertProgram().empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const vz_Image source = makePicture();
    TempFile png(".png");
    ASSERT_TRUE(writeImagePNG(png.path(), source));
    const struct {
        const char* name;
        const char* suffix;
        // Ends in a format prefix that is joined directly to the output path, as in "PNG32:" plus
        // the path, so it must not end in a space.
        const char* options;  // before the output name
        int tolerance;
        bool keepsAlpha;
    } cases[] = {
        {"24-bit BMP", ".bmp", "-alpha off -type TrueColor BMP3:", 0, false},
        {"32-bit BMP with alpha", ".bmp", "-type TrueColorAlpha BMP:", 0, true},
        {"PNG", ".png", "PNG32:", 0, true},
        {"JPEG", ".jpg", "-quality 95 JPG:", 10, false},
        {"progressive JPEG", ".jpg", "-interlace JPEG -quality 95 JPG:", 10, false},
        {"interlaced PNG", ".png", "-interlace PNG PNG32:", 0, true},
        {"16-bit PNG", ".png", "-depth 16 PNG64:", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile out(c.suffix);
        // The source is always the PNG written above, so a fault in writeImagePNG would show up in
        // these cases too.
        ASSERT_TRUE(runConvert(png.path() + " " + c.options + out.path()));
        vz_Image image;
        ASSERT_TRUE(readImageFile(out.path(), image));
        EXPECT_LE(maxDifference(image, source, c.keepsAlpha), c.tolerance);
    }

    // Grey JPEG: three equal channels. CMYK JPEG: turned into RGB.
    TempFile grey(".jpg"), cmyk(".jpg");
    ASSERT_TRUE(runConvert(png.path() + " -colorspace Gray " + grey.path()));
    ASSERT_TRUE(runConvert(png.path() + " -colorspace CMYK " + cmyk.path()));
    vz_Image image;
    ASSERT_TRUE(readImageJPEG(grey.path(), image));
    EXPECT_EQ(image.getR(5, 5), image.getG(5, 5));
    EXPECT_EQ(image.getR(5, 5), image.getB(5, 5));
    // Reuses the image that held the grey picture, so a successful read also has to replace
    // earlier pixels.
    ASSERT_TRUE(readImageJPEG(cmyk.path(), image));
    EXPECT_LE(maxDifference(image, source, false), 12);
}

TEST(ImageReaders, LoadTextureShowsTheFileOnTheTexture) {
    TempFile file(".png");
    ASSERT_TRUE(writeImagePNG(file.path(), makePicture()));
    vz_RectTexture texture;
    vz_Image image;
    ASSERT_TRUE(loadTexture(file.path(), texture, image));
    // The texture refers to the caller's own image object, so that image has to outlive the
    // texture's use of it.
    EXPECT_EQ(texture.getImage(), &image);
    EXPECT_EQ(image.getWidth(), kWidth);

    vz_RectTexture untouched;
    vz_Image other;
    EXPECT_FALSE(loadTexture(file.path() + ".missing", untouched, other));
    EXPECT_EQ(untouched.getImage(), nullptr);
}

// --- bad input ------------------------------------------------------------------

TEST(ImageReaders, BadFilesAreRefusedWithAReportAndLeaveTheImageAsItWas) {
    // Valid files to cut short.
    const vz_Image source = makePicture();
    TempFile bmp, png, jpg;
    ASSERT_TRUE(writeImageBMP(bmp.path(), source));
    ASSERT_TRUE(writeImagePNG(png.path(), source));
    ASSERT_TRUE(writeImageJPEG(jpg.path(), source, 80));
    // Keeps the leading half, so the signature survives and the reader gets past the format check
    // to the missing data.
    auto half = [](const TempFile& f) {
        std::vector<std::uint8_t> b = imagefiletest::readBytes(f.path());
        b.resize(b.size() / 2);
        return b;
    };
    std::vector<std::uint8_t> bigBmp = imagefiletest::readBytes(bmp.path());
    // The file is far too short for this size as well, yet the expected code is the size limit's:
    // that check has to come before the one for truncation.
    bigBmp[18] = 0xFF, bigBmp[19] = 0xFF, bigBmp[20] = 0, bigBmp[21] = 0;  // width 65535
    bigBmp[22] = 0xFF, bigBmp[23] = 0x1F, bigBmp[24] = 0, bigBmp[25] = 0;  // height 8191
    std::vector<std::uint8_t> wideBmp = imagefiletest::readBytes(bmp.path());
    // 4096 pixels of 3 bytes over 24 rows need 294,912 bytes, while the file holds 2400 bytes of
    // pixels.
    wideBmp[18] = 0x00, wideBmp[19] = 0x10, wideBmp[20] = 0, wideBmp[21] = 0;  // width 4096
    std::vector<std::uint8_t> twoBitBmp = imagefiletest::readBytes(bmp.path());
    // Byte 28 is the low byte of the bits per pixel, changed here from 24 to 2.
    twoBitBmp[28] = 2;
    std::vector<std::uint8_t> badCrc = imagefiletest::readBytes(png.path());
    // The 8-byte signature, length, type and 13 data bytes end at byte 28, so byte 30 lies in the
    // stored checksum. The header values stay valid and only the checksum is wrong.
    badCrc[30] ^= 0x55;  // inside the IHDR chunk
    // A text chunk after the header that declares about 2 GB: refused before
    // libpng would allocate that much for it.
    std::vector<std::uint8_t> hugeText = imagefiletest::readBytes(png.path());
    const std::uint8_t textHeader[] = {0x75, 0, 0, 0, 't', 'E', 'X', 't', 'd', 'a', 't', 'e'};
    // 33 is 8 + 4 + 4 + 13 + 4, the first byte after the header chunk. The declared length,
    // 0x75000000, is still within PNG's limit of 2^31 - 1, so it can only be refused by comparing
    // it with the file size.
    hugeText.insert(hugeText.begin() + 33, std::begin(textHeader), std::end(textHeader));

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Reader read;
        vz_ImageReadError code;
        const char* what;  // the start of the message after the file name
    } cases[] = {
        {"empty BMP", {}, readImageBMP, VZ_IMAGEREAD_EMPTY, "Empty File."},
        {"empty PNG", {}, readImagePNG, VZ_IMAGEREAD_EMPTY, "Empty File."},
        {"empty JPEG", {}, readImageJPEG, VZ_IMAGEREAD_EMPTY, "Empty File."},
        {"garbage", {'h', 'e', 'l', 'l', 'o'}, readImageFile, VZ_IMAGEREAD_FORMAT, "Unknown Image Format."},
        {"garbage as BMP", {'h', 'e', 'l', 'l', 'o'}, readImageBMP, VZ_IMAGEREAD_FORMAT, "Not A BMP File."},
        {"garbage as PNG", {'h', 'e', 'l', 'l', 'o'}, readImagePNG, VZ_IMAGEREAD_FORMAT, "Not A PNG File."},
        {"garbage as JPEG", {'h', 'e', 'l', 'l', 'o'}, readImageJPEG, VZ_IMAGEREAD_FORMAT, "Not A JPEG File."},
        {"PNG read as BMP", imagefiletest::readBytes(png.path()), readImageBMP, VZ_IMAGEREAD_FORMAT, "Not A BMP File."},
        {"truncated BMP", half(bmp), readImageBMP, VZ_IMAGEREAD_CORRUPT, "File Is Truncated."},
        {"truncated PNG", half(png), readImagePNG, VZ_IMAGEREAD_CORRUPT, ""},
        {"truncated JPEG", half(jpg), readImageJPEG, VZ_IMAGEREAD_CORRUPT, ""},
        {"BMP header only", {'B', 'M', 0, 0}, readImageBMP, VZ_IMAGEREAD_CORRUPT, "File Is Truncated."},
        {"BMP declaring more than it holds", wideBmp, readImageBMP, VZ_IMAGEREAD_CORRUPT, "File Is Truncated."},
        {"BMP beyond the size limit", bigBmp, readImageBMP, VZ_IMAGEREAD_TOO_LARGE, "Image Too Large."},
        {"2-bit BMP", twoBitBmp, readImageBMP, VZ_IMAGEREAD_UNSUPPORTED, "Unsupported BMP Depth (2 Bits)."},
        {"PNG with a bad checksum", badCrc, readImagePNG, VZ_IMAGEREAD_CORRUPT, ""},
        {"PNG chunk longer than the file", hugeText, readImagePNG, VZ_IMAGEREAD_CORRUPT, "File Is Truncated."},
        {"PNG bomb beyond the size limit", pngBomb(60000, 60000), readImagePNG, VZ_IMAGEREAD_TOO_LARGE,
         "Image Too Large."},
        {"PNG bomb within the size limit", pngBomb(8000, 8000), readImagePNG, VZ_IMAGEREAD_TOO_LARGE,
         "Declared Size Exceeds The Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file;
        writeBytes(file.path(), c.bytes);
        vz_Image image(3, 2);
        // Four different values mark the pixels, so a refused read that touched the last one, at
        // (2, 1), would change its alpha from 4.
        image.fillColor(1, 2, 3, 4);
        // Created just before the read, so the text taken afterwards belongs to this case.
        ErrorCapture errors;
        EXPECT_FALSE(c.read(file.path(), image));
        const std::string report = errors.take();
        EXPECT_NE(report.find("vz_ImageReader::"), std::string::npos) << report;
        // Code, line break, path and message are searched as one string, so they must stand
        // together in this order.
        EXPECT_NE(report.find("ErrorCode " + std::to_string(c.code) + "\n" + file.path() + ": " + c.what),
                  std::string::npos)
            << report;
        EXPECT_EQ(image.getWidth(), 3);
        EXPECT_EQ(image.getHeight(), 2);
        EXPECT_EQ(image.getA(2, 1), 4);
    }
}

TEST(ImageReaders, MissingFilesAndDirectoriesAreRefusedWithAReport) {
    TempFile missing;
    // The temporary file's path serves as a base for names next to it; ".none" is not created,
    // while ".dir" becomes a real directory.
    const std::string dir = missing.path() + ".dir";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const struct {
        const char* name;
        std::string path;
        const char* what;
    } cases[] = {
        {"missing", missing.path() + ".none", "No Such File."},
        {"in a missing directory", missing.path() + ".none/x.png", "No Such File."},
        {"directory", dir, "Is A Directory."},
    };
    for (Reader read : {readImageBMP, readImagePNG, readImageJPEG, readImageFile}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            vz_Image image(3, 2);
            ErrorCapture errors;
            // Non-fatal checks let the loops run to the end after a failure, so the directory is
            // still removed below.
            EXPECT_FALSE(read(c.path, image));
            EXPECT_NE(errors.take().find("ErrorCode 1\n" + c.path + ": " + c.what), std::string::npos);
            EXPECT_EQ(image.getWidth(), 3);
        }
    }
    ::rmdir(dir.c_str());
}
