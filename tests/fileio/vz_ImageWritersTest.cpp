// SPDX-License-Identifier: MIT
// The BMP, PNG and JPEG writers: a known picture read back by independent
// readers (size, orientation, pixel values), and every way a write can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ImageFileTestSupport.h"
#include <vz/fileio/vz_ImageWriters.h>
#include <vz/image/vz_Image.h>
#include "support/TempFile.h"

using imagefiletest::Picture;

namespace {

// An odd width, so bitmap rows need padding; the height differs from the
// width, so swapped sides would show. The four quadrants (16 pixels, aligned
// to JPEG's blocks) have distinct colours, so a picture turned upside down or
// mirrored would show; a small per-pixel ripple makes every pixel distinct
// for the lossless formats. The right half is half transparent.
constexpr int kWidth = 33;
constexpr int kHeight = 24;
constexpr int kQuadrant = 16;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kTopLeft = {200, 30, 30};
constexpr Rgb kTopRight = {30, 200, 30};
constexpr Rgb kBottomLeft = {30, 30, 200};
constexpr Rgb kBottomRight = {220, 220, 40};
constexpr int kRightAlpha = 128;

vz_Image makeTestImage() {
    vz_Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool right = x >= kQuadrant;
            const Rgb& c = y < kQuadrant ? (right ? kTopRight : kTopLeft)
                                                     : (right ? kBottomRight : kBottomLeft);
            const int ripple = (x * 7 + y * 3) % 16;
            image.setRGBA(x, y, c.r + ripple, c.g + ripple, c.b + ripple, right ? kRightAlpha : 255);
        }
    }
    return image;
}

// JPEG blocks are 8 pixels; away from the colour edges the picture comes
// back within this many steps per channel at quality 80.
constexpr int kJpegTolerance = 16;
constexpr int kJpegEdgeMargin = 3;

struct Format {
    const char* name;
    std::function<bool(const std::string&, const vz_Image&)> write;
    std::function<Picture(const std::string&)> read;
    bool lossless;
    bool keepsAlpha;
};

const Format kFormats[] = {
    {"BMP", writeImageBMP, imagefiletest::readBmp, true, false},
    {"PNG", writeImagePNG, imagefiletest::readPng, true, true},
    {"JPEG", [](const std::string& p, const vz_Image& i) { return writeImageJPEG(p, i, 80); },
     imagefiletest::readJpeg, false, false},
};

}  // namespace

TEST(ImageWriters, KnownPictureReadsBackTopRowFirstWithItsPixels) {
    const vz_Image image = makeTestImage();
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        TempFile file;
        ASSERT_TRUE(f.write(file.path(), image));
        const Picture pic = f.read(file.path());
        ASSERT_TRUE(pic.ok);
        EXPECT_EQ(pic.width, kWidth);
        EXPECT_EQ(pic.height, kHeight);
        if (f.lossless) {
            EXPECT_EQ(imagefiletest::maxDifference(pic, image, 0, 0, kWidth, kHeight, f.keepsAlpha),
                      0);
        } else {
            // The interiors of the four colour areas, edges left out.
            const int xs[][2] = {{0, kQuadrant}, {kQuadrant, kWidth - 1}};
            const int ys[][2] = {{0, kQuadrant}, {kQuadrant, kHeight}};
            for (const auto& xr : xs) {
                for (const auto& yr : ys) {
                    EXPECT_LE(imagefiletest::maxDifference(
                                  pic, image, xr[0] + kJpegEdgeMargin, yr[0] + kJpegEdgeMargin,
                                  xr[1] - kJpegEdgeMargin, yr[1] - kJpegEdgeMargin, false),
                              kJpegTolerance)
                        << "area at " << xr[0] << ", " << yr[0];
                }
            }
        }
    }
}

TEST(ImageWriters, BitmapStoresRowsBottomFirstAndPngKeepsAlpha) {
    const vz_Image image = makeTestImage();
    TempFile bmp;
    ASSERT_TRUE(writeImageBMP(bmp.path(), image));
    const Picture b = imagefiletest::readBmp(bmp.path());
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.bottomUp);
    // The first stored pixel is the bottom-left one, in blue, green, red order.
    const std::vector<std::uint8_t> bytes = imagefiletest::readBytes(bmp.path());
    ASSERT_GE(bytes.size(), 57u);
    EXPECT_EQ(bytes[54], image.getB(0, kHeight - 1));
    EXPECT_EQ(bytes[55], image.getG(0, kHeight - 1));
    EXPECT_EQ(bytes[56], image.getR(0, kHeight - 1));

    TempFile png;
    ASSERT_TRUE(writeImagePNG(png.path(), image));
    const Picture p = imagefiletest::readPng(png.path());
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.hasAlpha);
    EXPECT_EQ(p.at(kWidth - 1, 0, 3), kRightAlpha);
    EXPECT_EQ(p.at(0, 0, 3), 255);
}

TEST(ImageWriters, JpegQualitySetsTheQuantisers) {
    // libjpeg scales its standard tables by 200 - 2 * quality percent for
    // qualities of 50 and above: the first luminance quantiser, 16 at
    // quality 50, becomes 6 at quality 80 and 1 at quality 100.
    const struct {
        int quality;
        int quantizer;
    } cases[] = {{50, 16}, {80, 6}, {100, 1}, {250, 1}};
    const vz_Image image = makeTestImage();
    for (const auto& c : cases) {
        TempFile file;
        ASSERT_TRUE(writeImageJPEG(file.path(), image, c.quality));
        EXPECT_EQ(imagefiletest::readJpeg(file.path()).lumaQuantizer, c.quantizer)
            << "quality " << c.quality;
    }
}

TEST(ImageWriters, EveryWriterReportsAFileThatCannotBeOpenedOrWritten) {
    const vz_Image image = makeTestImage();
    const vz_Image empty;
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        const std::string missing = "/tmp/vz-no-such-directory/picture";
        EXPECT_FALSE(f.write(missing, image));
        EXPECT_FALSE(imagefiletest::fileExists(missing));
        // The device takes the open but refuses every byte.
        EXPECT_FALSE(f.write("/dev/full", image));

        // An empty picture creates no file.
        TempFile file;
        std::remove(file.path().c_str());
        EXPECT_FALSE(f.write(file.path(), empty));
        EXPECT_FALSE(imagefiletest::fileExists(file.path()));
    }
}

TEST(ImageWriters, OnePixelPictureIsWritten) {
    vz_Image image(1, 1);
    image.setRGBA(0, 0, 10, 20, 30, 255);
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        TempFile file;
        ASSERT_TRUE(f.write(file.path(), image));
        const Picture pic = f.read(file.path());
        ASSERT_TRUE(pic.ok);
        EXPECT_EQ(pic.width, 1);
        EXPECT_EQ(pic.height, 1);
        EXPECT_LE(imagefiletest::maxDifference(pic, image, 0, 0, 1, 1, false), f.lossless ? 0 : 4);
    }
}
