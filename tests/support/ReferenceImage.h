// SPDX-License-Identifier: MIT
#pragma once

// Whole-picture comparison against stored reference images (PNG).
//
//     const ReferenceImage::Picture shot = ReferenceImage::fromView(view);
//     EXPECT_TRUE(ReferenceImage::matches(shot, "fog-linear"));
//
// A picture matches when at most `maxShare` of its pixels differ from the
// reference by more than `tolerance` in any of red, green or blue, and both
// have the same size. On a mismatch the actual picture and a diff image
// (differing pixels red on a darkened copy of the reference) are written
// next to each other under $VZ_TEST_OUTPUT (default /tmp/vz-reference-diffs),
// and the failure message names them.
//
// References live in tests/render/reference/<name>.png. Setting
// VZ_UPDATE_REFERENCES=1 in the environment writes the actual pictures there
// instead of comparing (the checks then pass): review the new files before
// committing them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ReferenceImage {

// An RGB picture, rows top first, 3 bytes per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Per-channel difference a pixel may have and still count as equal:
// software GL is exact, but lit and fogged colours go through float rounding.
constexpr int kDefaultTolerance = 3;
// Share of pixels that may differ by more than the tolerance: anti-aliased or
// rasterisation-edge pixels on another GL.
constexpr double kDefaultMaxShare = 0.002;

// The last picture a test view read back (GlTestView, OffscreenTestView:
// anything with pictureWidth, pictureHeight and pixel(x, y) from the top).
template <class View>
Picture fromView(const View& view) {
    Picture p;
    p.width = view.pictureWidth();
    p.height = view.pictureHeight();
    p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    std::size_t i = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto c = view.pixel(x, y);
            p.rgb[i++] = static_cast<std::uint8_t>(c.r);
            p.rgb[i++] = static_cast<std::uint8_t>(c.g);
            p.rgb[i++] = static_cast<std::uint8_t>(c.b);
        }
    return p;
}

// Directory of the stored references (compiled in).
std::string referenceDirectory();

// Reads or writes a PNG as 8-bit RGB; false on failure.
bool readPng(const std::string& path, Picture& out);
bool writePng(const std::string& path, const Picture& picture);

// Counts pixels differing by more than `tolerance` in some channel; -1 when
// the sizes differ.
long countDiffering(const Picture& a, const Picture& b, int tolerance);

::testing::AssertionResult matches(const Picture& actual, const std::string& name,
                                   int tolerance = kDefaultTolerance,
                                   double maxShare = kDefaultMaxShare);

}  // namespace ReferenceImage
