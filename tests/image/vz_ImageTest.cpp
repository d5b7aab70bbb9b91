// SPDX-License-Identifier: MIT
#include <vz/image/vz_Image.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/AddressSpaceLimit.h"

namespace {

// Sizes the whole buffer rather than the picture, at four bytes a pixel. A 100 x 50 image has a
// 128 x 64 buffer and gives 32768. The cast comes first, so the product is formed in size_t and
// not in int.
std::size_t bufferBytes(const vz_Image& image) {
    return static_cast<std::size_t>(image.getBufferWidth()) * image.getBufferHeight() * 4;
}

// Takes a snapshot of the whole buffer, padding beyond the picture included, so later comparisons
// also catch stray writes there. An image without storage gives an empty vector instead of a read
// through null.
std::vector<std::uint8_t> bytesOf(const vz_Image& image) {
    const std::uint8_t* p = image.getPixelData();
    return p ? std::vector<std::uint8_t>(p, p + bufferBytes(image)) : std::vector<std::uint8_t>();
}

// Every picture pixel gets a value made from its position, so misplaced
// copies show.
void paintPattern(vz_Image& image) {
    // Colour values above 255 would be clamped and stop telling pixels apart. For the 100 x 50
    // images used here the largest is x + y = 99 + 49 = 148, and alpha goes no lower than 156.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) image.setRGBA(x, y, x, y, x + y, 255 - x);
}

struct Region {
    int x, y, w, h;
};

Region regionOf(const vz_Image& image) {
    Region r{};
    image.getChangedRegion(r.x, r.y, r.w, r.h);
    return r;
}

// A change of the whole picture is reported as the flag set together with -1 in all four region
// fields. A region marked by explicit numbers therefore does not pass, even when the flag is set.
bool isWholeChange(const vz_Image& image) {
    const Region r = regionOf(image);
    return image.isChanged() && r.x == -1 && r.y == -1 && r.w == -1 && r.h == -1;
}

constexpr std::size_t kLimitSlack = 32u << 20;  // well below the 64 MiB asked for

// Records the calls of the texture release hook.
struct HookLog {
    // Kept for comparing addresses only. An image may already be destroyed when a test looks at
    // its entry, so these pointers must not be dereferenced.
    std::vector<const vz_Image*> images;
    std::vector<int> bufferWidths;  // as seen during the call
};
// Global because the hook is a plain function that gets nothing but the image. The fixture empties
// it before each of its tests.
HookLog hookLog;

// Reads the buffer width during the call, which lets tests prove that the hook runs before the
// size is changed or reset. It then sets the name to 0, so the image holds no texture once the
// hook returns.
void recordRelease(vz_Image* image) {
    hookLog.images.push_back(image);
    hookLog.bufferWidths.push_back(image->getBufferWidth());
    image->setTextureName(0);
}

// Installs the recording hook for one test at a time. The hook is set on the class, not on an
// image, so TearDown must remove it or images of later tests would be logged too. Images local to
// a test body are destroyed before TearDown and still reach the hook.
class ImageHook : public ::testing::Test {
protected:
    void SetUp() override {
        hookLog = HookLog{};
        vz_Image::setTextureReleaseHook(&recordRelease);
    }
    void TearDown() override { vz_Image::setTextureReleaseHook(nullptr); }
};

}  // namespace

TEST(Image, NewImageLiesInAZeroedPowerOfTwoBuffer) {
    const vz_Image image(100, 50);
    EXPECT_EQ(image.getType(), VZ_IMAGE);
    EXPECT_EQ(image.getWidth(), 100);
    EXPECT_EQ(image.getHeight(), 50);
    EXPECT_EQ(image.getBufferWidth(), 128);
    EXPECT_EQ(image.getBufferHeight(), 64);
    ASSERT_NE(image.getPixelData(), nullptr);
    EXPECT_EQ(bytesOf(image), std::vector<std::uint8_t>(128 * 64 * 4, 0));
    EXPECT_EQ(image.getR(99, 49), 0);
    // Column 100 exists in the 128 wide buffer but not in the picture, so reading it gives -1
    // rather than the stored 0.
    EXPECT_EQ(image.getR(100, 0), -1);
    EXPECT_EQ(image.getTextureName(), 0u);
    EXPECT_TRUE(isWholeChange(image));
}

TEST(Image, DefaultImageIsEmpty) {
    const vz_Image image;
    EXPECT_EQ(image.getType(), VZ_IMAGE);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getBufferWidth(), 0);
    EXPECT_EQ(image.getBufferHeight(), 0);
    EXPECT_EQ(image.getPixelData(), nullptr);
    EXPECT_EQ(image.getR(0, 0), -1);
    EXPECT_TRUE(isWholeChange(image));
}

TEST(Image, BufferSizeRule) {
    struct Case {
        int mode, n, expected;
    };
    // Mode 0 rounds n up to a power of two and mode 1 rounds it down, both held within 64 and
    // 131072: 1000 becomes 1024 or 512. Modes 2 to 12 ignore n and name a size directly, 64
    // doubled mode - 2 times, so mode 3 gives 128 and mode 12 gives 65536. Modes outside 0 to 12
    // give 0.
    const Case cases[] = {
        {0, -5, 64},       {0, 1, 64},           {0, 64, 64},         {0, 65, 128},
        {0, 1000, 1024},   {0, 65536, 65536},    {0, 65537, 131072},  {0, INT_MAX, 131072},
        {1, 0, 64},        {1, 127, 64},         {1, 128, 128},       {1, 1000, 512},
        {1, 65536, 65536}, {1, 131072, 131072},  {1, INT_MAX, 131072}, {2, 0, 64},
        {3, 999, 128},     {12, 0, 65536},       {13, 0, 0},          {-1, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vz_Image::bufferSizeFor(c.mode, c.n), c.expected) << "mode " << c.mode << " n " << c.n;
    }
}

TEST(Image, PixelsAreStoredBottomRowFirst) {
    vz_Image image(100, 50);
    ASSERT_TRUE(image.setRGBA(0, 0, 1, 2, 3, 4));      // top-left
    ASSERT_TRUE(image.setRGBA(3, 49, 5, 6, 7, 8));     // bottom row
    ASSERT_TRUE(image.setRGBA(99, 10, 9, 10, 11, 12));
    const std::uint8_t* p = image.getPixelData();
    // Picture row y lies in buffer row height - 1 - y, counted with the picture's height of 50 and
    // not the buffer's 64. The top row is thus buffer row 49, and (99, 10) lies in row 39 at pixel
    // 99 + 39 * 128. Each row takes 128 pixels, the buffer's width.
    EXPECT_EQ(0, std::memcmp(p + 4 * 49 * 128, "\x01\x02\x03\x04", 4));
    EXPECT_EQ(0, std::memcmp(p + 4 * 3, "\x05\x06\x07\x08", 4));
    EXPECT_EQ(0, std::memcmp(p + 4 * (99 + 39 * 128), "\x09\x0a\x0b\x0c", 4));
    EXPECT_EQ(image.getR(99, 10), 9);
    EXPECT_EQ(image.getG(99, 10), 10);
    EXPECT_EQ(image.getB(99, 10), 11);
    EXPECT_EQ(image.getA(99, 10), 12);
    // Setting without an alpha value makes the pixel opaque; its alpha was 0 from the cleared
    // buffer.
    EXPECT_TRUE(image.setRGB(5, 5, 20, 30, 40));
    EXPECT_EQ(image.getA(5, 5), 255);
}

TEST(Image, SettersClampValuesAndMarkTheWholePictureChanged) {
    vz_Image image(100, 50);
    // A new image already counts as wholly changed, so the flag has to be cleared before a setter
    // can be shown to raise it.
    image.clearChanged();
    EXPECT_TRUE(image.setR(0, 0, 300));
    EXPECT_TRUE(isWholeChange(image));
    // With a small region marked first, the next setter must widen it to the whole picture, not
    // leave it or merge one pixel into it.
    image.markChanged(1, 1, 2, 2);
    EXPECT_TRUE(image.setG(0, 0, -5));
    EXPECT_TRUE(isWholeChange(image));
    EXPECT_TRUE(image.setB(0, 0, 256));
    EXPECT_TRUE(image.setA(0, 0, 77));
    EXPECT_EQ(image.getR(0, 0), 255);
    EXPECT_EQ(image.getG(0, 0), 0);
    EXPECT_EQ(image.getB(0, 0), 255);
    EXPECT_EQ(image.getA(0, 0), 77);
    EXPECT_TRUE(image.setRGBA(1, 0, -1, 1000, 128, INT_MIN));
    EXPECT_EQ(image.getR(1, 0), 0);
    EXPECT_EQ(image.getG(1, 0), 255);
    EXPECT_EQ(image.getB(1, 0), 128);
    EXPECT_EQ(image.getA(1, 0), 0);
}

TEST(Image, PositionsOutsideThePictureAreRefused) {
    vz_Image image(100, 50);
    // Fills the padding as well, so a getter that checked only the buffer's bounds would return 9
    // instead of -1, and a setter that did so would leave a 1 in the byte comparison below.
    image.fillColor(9, 9, 9, 9);
    image.clearChanged();
    const std::vector<std::uint8_t> before = bytesOf(image);
    // (100, 0) and (0, 50) lie inside the buffer but outside the picture.
    const int positions[][2] = {{-1, 0}, {0, -1}, {100, 0}, {0, 50}, {127, 63}, {INT_MIN, INT_MAX}};
    for (const auto& pos : positions) {
        const int x = pos[0], y = pos[1];
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        EXPECT_EQ(image.getR(x, y), -1);
        EXPECT_EQ(image.getG(x, y), -1);
        EXPECT_EQ(image.getB(x, y), -1);
        EXPECT_EQ(image.getA(x, y), -1);
        // A colour has no -1 to report a refused read, so the result is black, which a caller
        // cannot tell from a black pixel.
        EXPECT_EQ(image.getColor(x, y), vz_Color(0.0f, 0.0f, 0.0f));
        EXPECT_FALSE(image.setR(x, y, 1));
        EXPECT_FALSE(image.setG(x, y, 1));
        EXPECT_FALSE(image.setB(x, y, 1));
        EXPECT_FALSE(image.setA(x, y, 1));
        EXPECT_FALSE(image.setRGBA(x, y, 1, 1, 1, 1));
        EXPECT_FALSE(image.setRGB(x, y, 1, 1, 1));
        EXPECT_FALSE(image.setColor(x, y, vz_Color(1.0f, 1.0f, 1.0f)));
    }
    EXPECT_EQ(bytesOf(image), before);
    EXPECT_FALSE(image.isChanged());
}

TEST(Image, ColorsConvertToBytesAndBack) {
    vz_Image image(64, 64);
    vz_Color color(1.0f, 0.5f, 0.2f);
    ASSERT_TRUE(color.setA(0.6f));
    ASSERT_TRUE(image.setColor(2, 3, color));
    EXPECT_EQ(image.getR(2, 3), 255);
    // Conversion to bytes cuts off the fraction: 0.5 * 255 = 127.5 is stored as 127, not 128.
    // Reading it back gives 127 / 255, so a colour may come back slightly darker than it was set.
    EXPECT_EQ(image.getG(2, 3), 127);
    EXPECT_EQ(image.getB(2, 3), 51);
    EXPECT_EQ(image.getA(2, 3), 153);
    const vz_Color back = image.getColor(2, 3);
    EXPECT_FLOAT_EQ(back.getR(), 1.0f);
    EXPECT_FLOAT_EQ(back.getG(), 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(back.getB(), 51.0f / 255.0f);
    EXPECT_FLOAT_EQ(back.getA(), 153.0f / 255.0f);
}

TEST(Image, FillCoversTheWholeBufferAndIgnoresOutOfRangeValues) {
    vz_Image image(100, 50);
    image.clearChanged();
    image.fillColor(1, 2, 3, 4);
    EXPECT_TRUE(isWholeChange(image));
    const std::vector<std::uint8_t> filled = bytesOf(image);
    // Walks all 8192 pixels of the 128 x 64 buffer, not just the 5000 of the picture. The ASSERT
    // forms stop at the first wrong byte.
    for (std::size_t i = 0; i < filled.size(); i += 4) {
        ASSERT_EQ(filled[i], 1) << i;
        ASSERT_EQ(filled[i + 1], 2) << i;
        ASSERT_EQ(filled[i + 2], 3) << i;
        ASSERT_EQ(filled[i + 3], 4) << i;
    }

    image.clearChanged();
    // Unlike the setters, which clamp, a fill with even one value outside 0 to 255 is dropped as a
    // whole, and the changed flag stays clear.
    const int refused[][4] = {{0, 0, 0, 256}, {-1, 0, 0, 0}, {0, 300, 0, 0}, {0, 0, -7, 0}};
    for (const auto& v : refused) image.fillColor(v[0], v[1], v[2], v[3]);
    EXPECT_EQ(bytesOf(image), filled);
    EXPECT_FALSE(image.isChanged());

    image.fillColor(vz_Color(1.0f, 0.0f, 0.2f));
    EXPECT_EQ(image.getR(99, 49), 255);
    EXPECT_EQ(image.getB(99, 49), 51);
    EXPECT_EQ(image.getA(99, 49), 255);
    EXPECT_EQ(image.getPixelData()[bufferBytes(image) - 4], 255);  // beyond the picture
}

TEST(Image, ResizeWithinTheBufferKeepsStorageAndBytes) {
    vz_Image image(100, 50);
    paintPattern(image);
    const std::vector<std::uint8_t> before = bytesOf(image);
    const std::uint8_t* storage = image.getPixelData();
    image.clearChanged();

    // Both sizes need a 128 x 64 buffer, so neither storage nor bytes move. Since rows are stored
    // from the bottom, the taller picture shows the old contents lower down: the former top row,
    // buffer row 49, is now y = 10.
    EXPECT_TRUE(image.resizeImage(120, 60, false));
    EXPECT_EQ(image.getWidth(), 120);
    EXPECT_EQ(image.getHeight(), 60);
    EXPECT_EQ(image.getBufferWidth(), 128);
    EXPECT_EQ(image.getBufferHeight(), 64);
    EXPECT_EQ(image.getPixelData(), storage);
    EXPECT_EQ(bytesOf(image), before);
    EXPECT_TRUE(isWholeChange(image));

    // A width of 200 needs a 256 wide buffer, so the old pixels are given up for new storage.
    EXPECT_TRUE(image.resizeImage(200, 60, true));
    EXPECT_EQ(image.getBufferWidth(), 256);
    EXPECT_EQ(image.getBufferHeight(), 64);
    EXPECT_EQ(bytesOf(image), std::vector<std::uint8_t>(256 * 64 * 4, 0));

    EXPECT_TRUE(image.resizeImage(300, 70, false));  // new storage without clear
    EXPECT_EQ(bytesOf(image), std::vector<std::uint8_t>(512 * 128 * 4, 0));
}

TEST(Image, ResizeToNothingReleasesTheImage) {
    // A zero or negative side counts as a request for an empty image: the call succeeds and frees
    // the storage, even if the other side is valid.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-3, 5}, {5, INT_MIN}};
    for (const auto& s : sizes) {
        vz_Image image(10, 10);
        image.clearChanged();
        EXPECT_TRUE(image.resizeImage(s[0], s[1], false));
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
        EXPECT_EQ(image.getBufferWidth(), 0);
        EXPECT_EQ(image.getBufferHeight(), 0);
        EXPECT_EQ(image.getPixelData(), nullptr);
        EXPECT_TRUE(isWholeChange(image));
    }
}

TEST(Image, SidesBeyondTheLargestBufferAreRefusedAndLeaveTheImage) {
    vz_Image image(100, 50);
    paintPattern(image);
    // The partial region serves as a witness: a refused resize must leave it alone, so its width
    // must still read 3 afterwards.
    image.markChanged(1, 2, 3, 4);
    const std::vector<std::uint8_t> before = bytesOf(image);
    // 131072 is the largest buffer side, so 131073 is the first size refused. One side too long is
    // enough.
    const int sizes[][2] = {{131073, 1}, {1, 131073}, {INT_MAX, INT_MAX}, {INT_MAX, 10}};
    for (const auto& s : sizes) {
        EXPECT_FALSE(image.resizeImage(s[0], s[1], true)) << s[0] << " x " << s[1];
        EXPECT_EQ(image.getWidth(), 100);
        EXPECT_EQ(image.getHeight(), 50);
        EXPECT_EQ(image.getBufferWidth(), 128);
        EXPECT_EQ(image.getBufferHeight(), 64);
        EXPECT_EQ(bytesOf(image), before);
        EXPECT_EQ(regionOf(image).w, 3);
    }
}

TEST(Image, FailedAllocationLeavesTheImage) {
    vz_Image image(100, 50);
    paintPattern(image);
    image.markChanged(1, 2, 3, 4);
    const std::vector<std::uint8_t> before = bytesOf(image);
    // Built before the limit is set, since its own 4096 * 4096 * 4 bytes would not fit under it.
    const vz_Image big(4096, 4096);  // 64 MiB of storage
    // These start as true, so a false afterwards can only come from the calls. They are checked
    // after the block, where the limit no longer affects what the assertions allocate.
    bool resized = true;
    bool copied = true;
    bool cut = true;
    {
        // The slack is 32 MiB, while each of the three calls needs a 4096 x 4096 buffer of 64 MiB;
        // the 4000 x 4000 picture is rounded up to that size.
        AddressSpaceLimit limit(kLimitSlack);
        ASSERT_TRUE(limit.isActive());
        resized = image.resizeImage(4000, 4000, true);
        copied = image.copyImage(big);
        cut = image.cutImage(&big, 0, 0, 4096, 4096);
    }
    EXPECT_FALSE(resized);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(cut);
    EXPECT_EQ(image.getWidth(), 100);
    EXPECT_EQ(image.getBufferWidth(), 128);
    EXPECT_EQ(bytesOf(image), before);
    EXPECT_EQ(regionOf(image).w, 3);
    // Without the limit the same resize succeeds.
    EXPECT_TRUE(image.resizeImage(4000, 4000, true));
    EXPECT_EQ(image.getBufferWidth(), 4096);
}

TEST(Image, CopyTakesPictureAndBuffer) {
    vz_Image source(100, 50);
    paintPattern(source);
    // A nonzero name on the source shows that neither copying nor copy construction passes the
    // texture on: both results must report 0.
    source.setTextureName(7);

    vz_Image copy(3, 3);
    EXPECT_TRUE(copy.copyImage(source));
    EXPECT_EQ(copy.getWidth(), 100);
    EXPECT_EQ(copy.getHeight(), 50);
    EXPECT_EQ(bytesOf(copy), bytesOf(source));
    EXPECT_NE(copy.getPixelData(), source.getPixelData());
    EXPECT_EQ(copy.getTextureName(), 0u);
    EXPECT_TRUE(isWholeChange(copy));

    const vz_Image constructed(source);
    EXPECT_EQ(constructed.getType(), VZ_IMAGE);
    EXPECT_EQ(constructed.getWidth(), 100);
    EXPECT_EQ(bytesOf(constructed), bytesOf(source));
    EXPECT_EQ(constructed.getTextureName(), 0u);

    // A copy of itself changes nothing; a copy of an empty image empties.
    source.clearChanged();
    const std::vector<std::uint8_t> before = bytesOf(source);
    EXPECT_TRUE(source.copyImage(source));
    EXPECT_EQ(bytesOf(source), before);
    EXPECT_FALSE(source.isChanged());
    EXPECT_TRUE(copy.copyImage(vz_Image()));
    EXPECT_EQ(copy.getWidth(), 0);
    EXPECT_EQ(copy.getPixelData(), nullptr);
    // Drops the made-up name before the destructor runs, because destroying an image that has a
    // texture name calls the release hook if one is installed.
    source.setTextureName(0);
}

TEST(Image, PasteCopiesTheSourceWhereItFits) {
    vz_Image source(3, 2);
    paintPattern(source);
    vz_Image target(10, 8);
    target.fillColor(200, 200, 200, 200);
    target.clearChanged();
    // The tightest fit: 7 + 3 = 10 and 6 + 2 = 8 put the source exactly into the bottom right
    // corner.
    target.pasteImage(source, 7, 6);
    EXPECT_TRUE(isWholeChange(target));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(target.getR(7 + x, 6 + y), source.getR(x, y));
            EXPECT_EQ(target.getG(7 + x, 6 + y), source.getG(x, y));
            EXPECT_EQ(target.getB(7 + x, 6 + y), source.getB(x, y));
            EXPECT_EQ(target.getA(7 + x, 6 + y), source.getA(x, y));
        }
    EXPECT_EQ(target.getR(6, 6), 200);
    EXPECT_EQ(target.getR(7, 5), 200);

    target.clearChanged();
    const std::vector<std::uint8_t> before = bytesOf(target);
    // A source that would stick out is not clipped but refused whole: 8 + 3 exceeds the width of
    // 10 and 7 + 2 the height of 8, although the 64 x 64 buffer has room. With INT_MAX, adding the
    // source's size to the position in int would overflow.
    const int refused[][2] = {{8, 0}, {0, 7}, {-1, 0}, {0, -1}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, 0}};
    for (const auto& at : refused) target.pasteImage(source, at[0], at[1]);
    EXPECT_EQ(bytesOf(target), before);
    EXPECT_FALSE(target.isChanged());
}

TEST(Image, CutTakesARegionOfTheSourcePicture) {
    vz_Image source(100, 50);
    paintPattern(source);
    vz_Image part;
    // 95 + 10 passes the picture's width of 100, so this is refused even though column 104 lies
    // inside the source's buffer.
    EXPECT_FALSE(part.cutImage(&source, 95, 0, 10, 10));
    ASSERT_TRUE(part.cutImage(&source, 90, 40, 10, 10));
    EXPECT_EQ(part.getWidth(), 10);
    EXPECT_EQ(part.getHeight(), 10);
    EXPECT_EQ(part.getBufferWidth(), 64);
    EXPECT_EQ(part.getBufferHeight(), 64);
    EXPECT_TRUE(isWholeChange(part));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(part.getR(x, y), 90 + x);
            ASSERT_EQ(part.getG(x, y), 40 + y);
            ASSERT_EQ(part.getA(x, y), 255 - 90 - x);
        }
    // The rest of the buffer is cleared.
    EXPECT_EQ(part.getPixelData()[4 * 10], 0);

    const std::vector<std::uint8_t> before = bytesOf(part);
    struct Case {
        const vz_Image* source;
        int x, y, w, h;
    };
    // The second case asks for a valid region but names the image itself as the source, which is
    // refused. In the fourth row, 41 + 10 passes the height of 50 by one. The last two cases have
    // a position and size whose sum does not fit in an int.
    const Case refused[] = {
        {nullptr, 0, 0, 1, 1}, {&part, 0, 0, 1, 1},      {&source, -1, 0, 1, 1},
        {&source, 0, -1, 1, 1}, {&source, 0, 0, 0, 1},    {&source, 0, 0, 1, -1},
        {&source, 0, 41, 10, 10}, {&source, INT_MAX, 0, INT_MAX, 1}, {&source, 1, 1, INT_MAX, 1},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(part.cutImage(c.source, c.x, c.y, c.w, c.h)) << c.x << ", " << c.y;
    }
    EXPECT_EQ(part.getWidth(), 10);
    EXPECT_EQ(bytesOf(part), before);
}

TEST(Image, ChangedFlagAndRegion) {
    vz_Image image(10, 10);
    image.markChanged(1, 2, 3, 4);
    EXPECT_TRUE(image.isChanged());
    const Region r = regionOf(image);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(r.h, 4);
    image.clearChanged();
    EXPECT_FALSE(image.isChanged());
    // No change reads as four zeros, distinct from the four -1 that stand for the whole picture.
    const Region cleared = regionOf(image);
    EXPECT_EQ(cleared.x, 0);
    EXPECT_EQ(cleared.y, 0);
    EXPECT_EQ(cleared.w, 0);
    EXPECT_EQ(cleared.h, 0);
    image.markAllChanged();
    EXPECT_TRUE(isWholeChange(image));
}

TEST_F(ImageHook, ReleaseDropsTheTextureWhileTheBufferSizeIsKnown) {
    vz_Image image(100, 50);
    image.releaseImage();
    EXPECT_TRUE(hookLog.images.empty());  // no texture, no call

    vz_Image textured(100, 50);
    textured.setTextureName(3);
    textured.releaseImage();
    ASSERT_EQ(hookLog.images.size(), 1u);
    EXPECT_EQ(hookLog.images[0], &textured);
    // The hook still saw the width of 128, although the image reports 0 once the release is done.
    EXPECT_EQ(hookLog.bufferWidths[0], 128);
    EXPECT_EQ(textured.getBufferWidth(), 0);
}

TEST_F(ImageHook, ResizeDropsTheTextureOnlyWhenTheBufferSizeChanges) {
    vz_Image image(100, 50);
    image.setTextureName(3);
    // The picture grows, but its buffer stays 128 x 64, so the texture is kept even though the
    // pixels are cleared.
    EXPECT_TRUE(image.resizeImage(128, 64, true));
    EXPECT_TRUE(hookLog.images.empty());
    EXPECT_EQ(image.getTextureName(), 3u);

    EXPECT_FALSE(image.resizeImage(200000, 64, true));  // refused: the texture stays
    EXPECT_TRUE(hookLog.images.empty());

    // One column more needs a 256 wide buffer. The texture is dropped while the old width of 128
    // still stands.
    EXPECT_TRUE(image.resizeImage(129, 64, true));
    ASSERT_EQ(hookLog.images.size(), 1u);
    EXPECT_EQ(hookLog.bufferWidths[0], 128);
    EXPECT_EQ(image.getTextureName(), 0u);
}

TEST_F(ImageHook, DestroyingAnImageDropsItsTexture) {
    const vz_Image* address = nullptr;
    {
        // The inner block ends the image's life before the checks, so the destructor alone must
        // have called the hook. The saved address is only compared afterwards, never followed.
        vz_Image image(64, 64);
        image.setTextureName(9);
        address = &image;
    }
    ASSERT_EQ(hookLog.images.size(), 1u);
    EXPECT_EQ(hookLog.images[0], address);
    EXPECT_EQ(hookLog.bufferWidths[0], 64);
}
