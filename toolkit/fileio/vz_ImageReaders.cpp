// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_ImageReaders.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_FileBytes.h>
#include <vz/image/vz_Image.h>
#include <vz/shape/vz_Texture.h>

namespace {

// Decodes BMP, PNG and JPEG data, from memory or from a file, into a vz_Image. The public
// functions choose a decoder and pass it to decodeWith, or to readWith, which loads the file first
// and then calls decodeWith. A decoder fills a separate Picture, and commit copies that into the
// image only once decoding has succeeded. Failing steps describe the problem in a Failure, which
// is reported once at the end. The PNG and JPEG parts also have to bring library errors back by a
// long jump, so each splits into an outer function that owns the objects and an inner one that
// calls the library.
const char* const kClassName = "vz_ImageReader";

// A decoded picture, top row first, four bytes per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// What went wrong, for the report.
struct Failure {
    vz_ImageReadError code = VZ_IMAGEREAD_CORRUPT;
    std::string what;  // ends in a full stop
};

// The method is the name of the public function called, and the name is the file or data the
// caller gave, so the text reads like "a.bmp: File Is Truncated."
void report(const char* method, const std::string& name, const Failure& failure) {
    putError(kClassName, method, failure.code, name + ": " + failure.what);
}

// Returns false so that a decoder can record the failure and leave in one statement.
bool fail(Failure& failure, vz_ImageReadError code, const std::string& what) {
    failure.code = code;
    failure.what = what;
    return false;
}

// Refuses a picture whose image buffer would exceed the limit, before
// anything of that size is allocated.
bool checkSize(std::int64_t width, std::int64_t height, Failure& failure) {
    if (width <= 0 || height <= 0) return fail(failure, VZ_IMAGEREAD_CORRUPT, "Zero Image Size.");
    // With both sides at most 65536, the casts to int below lose nothing and the later size
    // products stay far inside 64 bits.
    constexpr std::int64_t kSide = std::int64_t(1) << 16;
    if (width > kSide || height > kSide) {
        return fail(failure, VZ_IMAGEREAD_TOO_LARGE, "Image Too Large.");
    }
    const std::int64_t bw = vz_Image::bufferSizeFor(0, static_cast<int>(width));
    const std::int64_t bh = vz_Image::bufferSizeFor(0, static_cast<int>(height));
    if (bw * bh > kMaxImageBufferPixels) {
        return fail(failure, VZ_IMAGEREAD_TOO_LARGE, "Image Too Large.");
    }
    return true;
}

bool allocatePicture(Picture& picture, int width, int height, Failure& failure) {
    try {
        // Expects sides that have passed checkSize. The width and height are set only after the
        // storage exists, so they do not describe pixels that were never allocated.
        picture.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
    } catch (const std::bad_alloc&) {
        return fail(failure, VZ_IMAGEREAD_MEMORY, "Out Of Memory.");
    }
    picture.width = width;
    picture.height = height;
    return true;
}

// Replaces the image by the picture; on a refused allocation the image stays
// as it was.
bool commit(const Picture& picture, vz_Image& image, Failure& failure) {
    if (!image.resizeImage(picture.width, picture.height, false)) {
        return fail(failure, VZ_IMAGEREAD_MEMORY, "Out Of Memory.");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4u;
    // The buffer can be wider than the picture, so the destination steps by the buffer's row
    // length while only the picture's row is copied.
    const std::size_t bufferRowBytes = static_cast<std::size_t>(image.getBufferWidth()) * 4u;
    for (int y = 0; y < picture.height; ++y) {
        // The picture has its top row first and the image its bottom row first: with a height of
        // 4, picture row 0 goes to buffer row 3 and row 3 to buffer row 0.
        std::uint8_t* dst = image.getPixelData() +
                            static_cast<std::size_t>(picture.height - 1 - y) * bufferRowBytes;
        std::memcpy(dst, picture.rgba.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    // The pixels were written through the raw pointer, so the image has to be told that they
    // changed.
    image.markAllChanged();
    return true;
}

// --- BMP --------------------------------------------------------------------

constexpr std::size_t kBmpFileHeaderBytes = 14;
// Values of the header's compression field: plain pixels, then colour masks without and with an
// alpha mask.
constexpr std::uint32_t kBmpRgb = 0;
constexpr std::uint32_t kBmpBitFields = 3;
constexpr std::uint32_t kBmpAlphaBitFields = 6;

// Assembles the value byte by byte, so neither the alignment of the pointer nor the byte order of
// the machine matters. Reads four bytes; the caller checks that they exist.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// One channel of a bit-field pixel: where its bits lie and how to widen
// them to 0 ... 255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // largest value of the field; 0 = channel absent

    // False for a mask whose bits are not contiguous.
    bool set(std::uint32_t m) {
        mask = m;
        // An absent channel keeps max at 0. It must return here, because the search for the lowest
        // set bit would find none.
        if (m == 0) return true;
        shift = 0;
        while (((m >> shift) & 1u) == 0) ++shift;
        const std::uint32_t field = m >> shift;
        // A contiguous field is one less than a power of two, so it shares no bit with its
        // successor: 0x1F & 0x20 is 0, while 0x5 & 0x6 is 4 and is refused.
        if ((field & (field + 1)) != 0) return false;
        // Mask 0x7C00 gives shift 10 and max 31.
        max = field;
        return true;
    }
    int value(std::uint32_t pixel, int absent) const {
        // Also guards the division below; callers pass 0 for a missing colour and 255 for a
        // missing alpha.
        if (max == 0) return absent;
        const std::uint32_t v = (pixel & mask) >> shift;
        // Adding half of max rounds to the nearest value: with max 31, a field of 16 gives (4080 +
        // 15) / 31 = 132, and 31 gives 255. The 64-bit product leaves room for a field of up to 32
        // bits.
        return static_cast<int>((std::uint64_t(v) * 255u + max / 2) / max);
    }
};

// The run-length values of the same compression field, for 8 and 4 bits per pixel.
constexpr std::uint32_t kBmpRle8 = 1;
constexpr std::uint32_t kBmpRle4 = 2;

// The colour table of a palette bitmap: four bytes (blue, green, red,
// unused) per entry. Indices beyond the table read as opaque black.
struct BmpPalette {
    // Entries are held as red, green, blue, alpha, already in the picture's order; decodeBmp swaps
    // them while loading the table.
    std::uint8_t rgba[256][4] = {};
    int count = 0;

    // The count is checked for every pixel, as a file may use indices its table does not define.
    void put(std::uint8_t* dst, unsigned index) const {
        if (static_cast<int>(index) < count) {
            std::memcpy(dst, rgba[index], 4);
        } else {
            dst[0] = dst[1] = dst[2] = 0;
            dst[3] = 255;
        }
    }
};

// Run-length data (RLE8, or RLE4 with two pixels per byte) into palette
// indices, bottom row first as the file stores them. Pixels the runs skip
// keep index 0. False for data that ends before the end-of-bitmap mark.
bool decodeBmpRle(const std::uint8_t* at, const std::uint8_t* end, bool four, int width, int height,
                  std::vector<std::uint8_t>& indices) {
    // The write position in the bitmap; y counts upwards from the bottom row.
    int x = 0, y = 0;
    auto put = [&](unsigned index) {
        // Skips and literal runs can carry x past the row's end. Such pixels are dropped, but x
        // still advances, so they do not wrap into the next row.
        if (x < width && y < height) indices[std::size_t(y) * std::size_t(width) + std::size_t(x)] = static_cast<std::uint8_t>(index);
        ++x;
    };
    // Every code is at least a pair of bytes: a count and a value, or a zero followed by an
    // escape.
    while (end - at >= 2) {
        const unsigned count = at[0], value = at[1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < width; ++i) {
                // In RLE4 the two halves of the value alternate, high half first: count 5 with
                // value 0x12 gives 1, 2, 1, 2, 1.
                put(four ? (i % 2 == 0 ? value >> 4 : value & 15u) : value);
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // move right and up
            if (end - at < 2) return false;
            // The skipped pixels are not written and keep the 0 that the caller filled in.
            x += at[0];
            y += at[1];
            at += 2;
        } else {  // `value` pixels as they are, padded to a 16-bit boundary
            // Five literal pixels take 3 bytes in RLE4, padded to 4, and 5 bytes in RLE8, padded
            // to 6.
            const std::size_t bytes = four ? (value + 1u) / 2u : value;
            const std::size_t padded = bytes + (bytes & 1u);
            // Tests the pixel bytes without the padding, so data that stops just before a final
            // padding byte is still accepted.
            if (std::size_t(end - at) < bytes) return false;
            for (unsigned i = 0; i < value; ++i) {
                put(four ? (i % 2 == 0 ? at[i / 2] >> 4 : at[i / 2] & 15u) : at[i]);
            }
            // Limited to what is left, so that missing padding does not move the pointer past the
            // end.
            at += std::min(padded, std::size_t(end - at));
        }
        // Once the position is above the top row nothing more can be drawn, so the bitmap counts
        // as complete even without its end mark.
        if (y >= height) return true;
    }
    // The data ran out inside the bitmap; decodeBmp reports it as truncated.
    return false;
}

// Works from the headers to the pixels: it checks the sizes, sets up either a palette or the
// channel masks, proves that the pixel data lies inside the file and only then allocates the
// picture. Rows stored bottom first are turned round so that the picture starts with its top row.
bool decodeBmp(const std::uint8_t* data, std::size_t size, Picture& picture, Failure& failure) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        return fail(failure, VZ_IMAGEREAD_FORMAT, "Not A BMP File.");
    }
    // The four bytes after the file header hold the info header's length, which is needed to know
    // how much more must be present.
    if (size < kBmpFileHeaderBytes + 4) return fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
    const std::uint32_t pixelOffset = le32(data + 10);
    const std::uint32_t headerBytes = le32(data + 14);
    if (headerBytes == 12) {
        return fail(failure, VZ_IMAGEREAD_UNSUPPORTED, "Unsupported BMP Header (OS/2).");
    }
    // The upper bound also keeps the header offsets computed below small, so adding them cannot
    // overflow.
    if (headerBytes < 40 || headerBytes > 1024) {
        return fail(failure, VZ_IMAGEREAD_CORRUPT, "Bad BMP Header Size.");
    }
    if (size < kBmpFileHeaderBytes + headerBytes) {
        return fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
    }
    const std::uint8_t* info = data + kBmpFileHeaderBytes;
    // The sizes are signed in the file and widened to 64 bits here, so that even the most negative
    // height can be negated without overflow.
    const std::int64_t width = static_cast<std::int32_t>(le32(info + 4));
    const std::int64_t rawHeight = static_cast<std::int32_t>(le32(info + 8));
    const std::uint16_t planes = le16(info + 12);
    const std::uint16_t bits = le16(info + 14);
    const std::uint32_t compression = le32(info + 16);
    const std::uint32_t coloursUsed = le32(info + 32);
    // A negative height marks a file whose first stored row is the top one.
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (planes != 1) return fail(failure, VZ_IMAGEREAD_CORRUPT, "Bad BMP Plane Count.");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return fail(failure, VZ_IMAGEREAD_UNSUPPORTED,
                    formatText("Unsupported BMP Depth (%d Bits).", static_cast<int>(bits)));
    }
    const bool paletted = bits <= 8;
    const bool rle = compression == kBmpRle8 || compression == kBmpRle4;
    if ((compression == kBmpRle8 && bits != 8) || (compression == kBmpRle4 && bits != 4)) {
        return fail(failure, VZ_IMAGEREAD_CORRUPT, "Bad BMP Compression For The Depth.");
    }
    // Run-length data addresses rows from the bottom upwards, which decodeBmpRle and the flip
    // after it rely on.
    if (rle && topDown) return fail(failure, VZ_IMAGEREAD_CORRUPT, "Top-Down Run-Length BMP.");
    Channel red, green, blue, alpha;
    BmpPalette palette;
    if (paletted) {
        if (compression != kBmpRgb && !rle) {
            return fail(failure, VZ_IMAGEREAD_UNSUPPORTED, "Unsupported BMP Compression.");
        }
        const std::uint32_t most = 1u << bits;
        // Zero means a full table, and a larger count is cut to what the depth can index: at 4
        // bits, both 0 and 300 give 16. This also keeps the entries within the 256 of BmpPalette.
        const std::uint32_t count = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
        const std::size_t tableAt = kBmpFileHeaderBytes + headerBytes;
        // Some writers declare more entries than fit before the pixels; the
        // ones that fit are the table.
        const std::size_t room = pixelOffset > tableAt ? (pixelOffset - tableAt) / 4 : 0;
        // With a 40-byte header the table starts at 54; pixels at 1078 leave room for 256 entries,
        // pixels at 454 for only 100. A pixel offset before the table leaves none.
        const std::size_t entries = std::min<std::size_t>(count, room);
        if (tableAt + entries * 4 > size) return fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = data + tableAt + 4 * i;
            // The file stores blue first, the picture red first.
            palette.rgba[i][0] = e[2];
            palette.rgba[i][1] = e[1];
            palette.rgba[i][2] = e[0];
            palette.rgba[i][3] = 255;
        }
        palette.count = static_cast<int>(entries);
    } else if (compression == kBmpRgb) {
        // 16 bits: 5-5-5; the fourth byte of a plain 32-bit pixel is unused: opaque.
        red.set(bits == 16 ? 0x7C00u : 0xFF0000u);
        green.set(bits == 16 ? 0x3E0u : 0xFF00u);
        blue.set(bits == 16 ? 0x1Fu : 0xFFu);
    } else if ((compression == kBmpBitFields || compression == kBmpAlphaBitFields) && bits != 24) {
        // The masks follow a 40-byte header and lie inside the longer ones.
        const bool withAlpha = compression == kBmpAlphaBitFields || headerBytes >= 56;
        // The masks end at byte 66 without alpha and at byte 70 with it.
        const std::size_t masksEnd = kBmpFileHeaderBytes + 40 + (withAlpha ? 16 : 12);
        if (size < masksEnd) return fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
        const std::uint8_t* masks = info + 40;
        // A 16-bit pixel has no bits above 0xFFFF, so a mask that reaches there is refused.
        const std::uint32_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        const std::uint32_t m[4] = {le32(masks), le32(masks + 4), le32(masks + 8),
                                    withAlpha ? le32(masks + 12) : 0u};
        if ((m[0] | m[1] | m[2] | m[3]) & ~limit || !red.set(m[0]) || !green.set(m[1]) ||
            !blue.set(m[2]) || !alpha.set(m[3])) {
            return fail(failure, VZ_IMAGEREAD_CORRUPT, "Bad BMP Colour Masks.");
        }
    } else {
        return fail(failure, VZ_IMAGEREAD_UNSUPPORTED, "Unsupported BMP Compression.");
    }
    // Must come before the row size is computed: it rules out zero and negative widths, which
    // would turn into huge unsigned numbers.
    if (!checkSize(width, height, failure)) return false;

    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes and take 16,
    // 10 pixels of 1 bit take 4.
    const std::uint64_t rowBytes = ((std::uint64_t(width) * bits + 31u) / 32u) * 4u;
    // The offset is compared with the size before it is subtracted, since the unsigned difference
    // would wrap. Run-length data has no fixed length, so decodeBmpRle checks its bounds as it
    // goes.
    if (pixelOffset < kBmpFileHeaderBytes + headerBytes || pixelOffset > size ||
        (!rle && rowBytes * std::uint64_t(height) > size - pixelOffset)) {
        return fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
    }
    if (!allocatePicture(picture, static_cast<int>(width), static_cast<int>(height), failure)) {
        return false;
    }
    if (rle) {
        // The runs are expanded into indices first, because they may skip about in the bitmap;
        // colours are looked up afterwards in one pass.
        std::vector<std::uint8_t> indices;
        try {
            indices.assign(std::size_t(width) * std::size_t(height), 0);
        } catch (const std::bad_alloc&) {
            return fail(failure, VZ_IMAGEREAD_MEMORY, "Out Of Memory.");
        }
        if (!decodeBmpRle(data + pixelOffset, data + size, compression == kBmpRle4,
                          static_cast<int>(width), static_cast<int>(height), indices)) {
            return fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
        }
        for (std::int64_t y = 0; y < height; ++y) {
            // The indices start with the bottom row, so picture row 0 comes from the last one.
            const std::uint8_t* src = indices.data() + std::size_t(height - 1 - y) * std::size_t(width);
            std::uint8_t* dst = picture.rgba.data() + std::uint64_t(y) * std::uint64_t(width) * 4u;
            for (std::int64_t x = 0; x < width; ++x, dst += 4) palette.put(dst, src[x]);
        }
        return true;
    }
    const int bytesPerPixel = bits / 8;
    for (std::int64_t y = 0; y < height; ++y) {
        // Picks the stored row for picture row y: in a bottom-up file of height 4, row 0 is stored
        // row 3.
        const std::int64_t fileRow = topDown ? y : height - 1 - y;
        const std::uint8_t* src = data + pixelOffset + std::uint64_t(fileRow) * rowBytes;
        std::uint8_t* dst = picture.rgba.data() + std::uint64_t(y) * std::uint64_t(width) * 4u;
        if (paletted) {
            const unsigned mask = (1u << bits) - 1u;
            const int perByte = 8 / bits;
            for (std::int64_t x = 0; x < width; ++x, dst += 4) {
                // The leftmost pixel lies in the highest bits. At 4 bits, x = 3 takes the low half
                // of byte 1 (shift 0); at 1 bit, x = 10 takes byte 1 with shift 5.
                const int shift = (perByte - 1 - static_cast<int>(x % perByte)) * bits;
                palette.put(dst, (src[x / perByte] >> shift) & mask);
            }
            continue;
        }
        for (std::int64_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
            // Builds the pixel from two to four bytes, lowest first. The depth tests keep the
            // reads inside the pixel, so a 16-bit row is not read beyond its end.
            std::uint32_t pixel = std::uint32_t(src[0]) | std::uint32_t(src[1]) << 8;
            if (bytesPerPixel >= 3) pixel |= std::uint32_t(src[2]) << 16;
            if (bytesPerPixel == 4) pixel |= std::uint32_t(src[3]) << 24;
            dst[0] = static_cast<std::uint8_t>(red.value(pixel, 0));
            dst[1] = static_cast<std::uint8_t>(green.value(pixel, 0));
            dst[2] = static_cast<std::uint8_t>(blue.value(pixel, 0));
            dst[3] = static_cast<std::uint8_t>(alpha.value(pixel, 255));
        }
    }
    return true;
}

// --- PNG --------------------------------------------------------------------

// A deflate stream expands at most about 1032 : 1, so a picture needing more
// raw bytes than that many times the file's size cannot be in the file.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
// Ancillary chunks (text, ICC profiles) larger than this are refused.
constexpr png_alloc_size_t kPngChunkLimit = 8u << 20;

// The state shared with the libpng callbacks: the data with the current read position, and the
// text of the error that ended decoding.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
    char message[256];
};

// Supplies libpng from memory. The offset never passes the size, so the subtraction cannot wrap; a
// request for more than is left ends in png_error, which does not return.
void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset) {
        png_error(png, "File Is Truncated.");
    }
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// libpng's error callback must not return: it keeps the message and jumps
// back to the setjmp of decodePngRows.
void pngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    // Copied into a fixed array, because the text must outlive the jump and no string object may
    // be left behind by it.
    std::snprintf(source->message, sizeof source->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Drops warnings, which libpng would otherwise print to the standard error stream; decoding goes
// on after them.
void pngWarning(png_structp, png_const_charp) {}

// For LibError the message is in PngSource and decodePng still has to turn it into a Failure. For
// TooLarge and Memory the Failure is already filled.
enum class PngStep { Ok, LibError, TooLarge, Memory };

// Every libpng call that can fail runs in this frame, which holds no object
// with a destructor: the jump back from a libpng error skips nothing that
// needs cleaning up. The picture's storage is allocated in allocateRows,
// called between the header and the pixels.
PngStep decodePngRows(png_structp png, png_infop info, PngSource& source, Picture& picture,
                      Failure& failure, std::vector<png_bytep>& rows) {
    // Has to come before the other libpng calls here, since an error in one of them jumps to this
    // point and needs a valid buffer.
    if (setjmp(png_jmpbuf(png))) return PngStep::LibError;
    png_set_user_limits(png, 1u << 16, 1u << 16);
    png_set_chunk_malloc_max(png, kPngChunkLimit);
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    // Checked right after the header, before pixel storage is allocated.
    if (!checkSize(width, height, failure)) return PngStep::TooLarge;
    // Uses the row length as the file stores it, before the conversions below change it, plus one
    // filter byte per row. For 10000 x 10000 RGB pixels that is 300010000 bytes, so a file shorter
    // than 290708 bytes is refused.
    const std::uint64_t rawBytes = std::uint64_t(height) * (1u + png_get_rowbytes(png, info));
    if (rawBytes > kDeflateMaxRatio * std::uint64_t(source.size)) {
        fail(failure, VZ_IMAGEREAD_TOO_LARGE, "Declared Size Exceeds The Data (Decompression Bomb).");
        return PngStep::TooLarge;
    }

    // Everything becomes 8-bit RGBA.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Turns transparency given as a palette table or a single transparent colour into a real alpha
    // channel.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Adds an opaque fourth byte only to pixels that have no alpha by then.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // The row length reported by libpng includes the conversions only after this call, so it must
    // follow the settings above and precede the check below.
    png_read_update_info(png, info);
    // The row pointers set up below are exactly this far apart; longer rows would write over the
    // next row and past the end of the picture.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4u) {
        png_error(png, "Unexpected Row Layout.");
    }
    if (!allocatePicture(picture, static_cast<int>(width), static_cast<int>(height), failure)) {
        return PngStep::Memory;
    }
    try {
        // An interlaced file visits the rows in several passes, so pointers to all rows are needed
        // at once and not a single row buffer.
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        fail(failure, VZ_IMAGEREAD_MEMORY, "Out Of Memory.");
        return PngStep::Memory;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = picture.rgba.data() + std::size_t(y) * width * 4u;
    }
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels up to the end mark, so a file cut off behind its pixel
    // data still fails.
    png_read_end(png, nullptr);
    return PngStep::Ok;
}

// True unless a chunk declares more bytes than the file has after its
// header. libpng allocates a text chunk's declared length before reading its
// data, so a file of a few bytes could otherwise have it ask for gigabytes.
// A file that simply stops (no IEND) is left to libpng, which reports it.
bool pngChunksFit(const std::uint8_t* data, std::size_t size) {
    // Starts behind the signature; the caller has made sure that these 8 bytes exist, or the
    // subtraction below would wrap.
    std::size_t at = 8;
    while (size - at >= 8) {
        const std::uint32_t length = (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
                                     (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
        const std::size_t rest = size - at - 8;
        // Once this holds, the subtraction from rest further down cannot wrap.
        if (length > rest) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        if (rest - length < 4) return true;  // the CRC is cut off: libpng reports it
        // Eight bytes of length and type, the data and four bytes of CRC: a header chunk of 13
        // bytes at 8 leads to 33. The tests above keep the new position within the size.
        at += 12 + std::size_t(length);
    }
    return true;
}

bool decodePng(const std::uint8_t* data, std::size_t size, Picture& picture, Failure& failure) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return fail(failure, VZ_IMAGEREAD_FORMAT, "Not A PNG File.");
    }
    if (!pngChunksFit(data, size)) return fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
    // The offset starts at 0 although the signature was compared already, because libpng reads the
    // signature again itself.
    PngSource source{data, size, 0, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);
    if (!png) return fail(failure, VZ_IMAGEREAD_MEMORY, "Out Of Memory.");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail(failure, VZ_IMAGEREAD_MEMORY, "Out Of Memory.");
    }
    // Owned by this frame and not by decodePngRows, so it is destroyed normally after a jump out
    // of libpng.
    std::vector<png_bytep> rows;
    const PngStep step = decodePngRows(png, info, source, picture, failure, rows);
    // One release for success and failure, as a jump also returns through decodePngRows.
    png_destroy_read_struct(&png, &info, nullptr);
    if (step == PngStep::LibError) {
        std::string what = source.message;
        if (what.empty()) what = "Corrupt PNG Data.";
        // Failure texts end in a full stop, which messages from libpng may lack.
        if (what.back() != '.') what += '.';
        if (what.find("Image width exceeds") != std::string::npos ||
            what.find("Image height exceeds") != std::string::npos) {
            return fail(failure, VZ_IMAGEREAD_TOO_LARGE, "Image Too Large.");
        }
        return fail(failure, VZ_IMAGEREAD_CORRUPT, what);
    }
    // For the other failed steps decodePngRows has already filled the Failure.
    return step == PngStep::Ok;
}

// --- JPEG -------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: jpegErrorExit receives a pointer to the manager and casts it to
    // the whole JpegError.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's own handler, which would end the process. The text is formatted before the
// jump, while the error's parameters are still at hand.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (level -1) mark corrupt or cut-short data, which libjpeg would
// otherwise fill with grey: the reader stops at the first one. Trace
// messages (levels above 0) are dropped.
void jpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) jpegErrorExit(cinfo);
}

// LibError leaves its text in JpegError; with Refused the Failure is already filled.
enum class JpegStep { Ok, LibError, Refused };

// a * b / 255, rounded.
inline int mulDiv255(int a, int b) {
    // Replaces the division by shifts: for 200 and 100, t is 20128, and (78 + 20128) >> 8 gives
    // 78, as 20000 / 255 = 78.4 does when rounded.
    const int t = a * b + 128;
    return ((t >> 8) + t) >> 8;
}

// CMYK pixels to opaque RGB: each colour is the white left by the ink and
// the black, (255 - K) (255 - C) / 255. Files with an Adobe marker (as
// Photoshop and libjpeg write them) store the inks inverted.
void cmykToRgba(const std::uint8_t* src, std::uint8_t* dst, int width, bool inverted) {
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        int ink[4] = {src[0], src[1], src[2], src[3]};
        if (inverted) {
            for (int& v : ink) v = 255 - v;
        }
        const int white = 255 - ink[3];
        // White minus the share taken by the ink equals the product in the comment above: with C =
        // 100 and K = 55, white is 200 and the result is 200 - 78 = 122.
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>(white - mulDiv255(ink[c], white));
        dst[3] = 255;
    }
}

// As for PNG: libjpeg's errors jump back here, to a frame without
// destructors; the picture and the row pointer are set up by the caller's
// objects.
JpegStep decodeJpegRows(jpeg_decompress_struct& cinfo, JpegError& error, const std::uint8_t* data,
                        std::size_t size, Picture& picture, Failure& failure,
                        std::vector<std::uint8_t>& scanline) {
    // Set before the decompressor is created, because creating it can already raise an error.
    if (setjmp(error.jump)) return JpegStep::LibError;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const int components = cinfo.num_components;
    // Limits the output to one, three or four channels, the layouts that the row loop below can
    // handle. It must be set between reading the header and starting decompression.
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo.out_color_space = JCS_RGB;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            // libjpeg turns YCCK into CMYK; the reader turns CMYK into RGB.
            cinfo.out_color_space = JCS_CMYK;
            break;
        default:
            fail(failure, VZ_IMAGEREAD_UNSUPPORTED,
                 formatText("Unsupported JPEG Colour Space (%d Components).", components));
            return JpegStep::Refused;
    }
    // Comes before jpeg_start_decompress, which allocates working memory according to the image
    // size.
    if (!checkSize(cinfo.image_width, cinfo.image_height, failure)) return JpegStep::Refused;
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    const int channels = cinfo.output_components;
    if (!allocatePicture(picture, width, height, failure)) return JpegStep::Refused;
    try {
        // One row is enough, as the pixels are converted to RGBA row by row. The vector belongs to
        // decodeJpeg, so a jump does not skip its destructor.
        scanline.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels));
    } catch (const std::bad_alloc&) {
        fail(failure, VZ_IMAGEREAD_MEMORY, "Out Of Memory.");
        return JpegStep::Refused;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW row = scanline.data();
        // Without this exit, a call that delivers no row would leave output_scanline unchanged and
        // the loop would not end.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            fail(failure, VZ_IMAGEREAD_CORRUPT, "File Is Truncated.");
            return JpegStep::Refused;
        }
        std::uint8_t* dst = picture.rgba.data() + static_cast<std::size_t>(y) * width * 4u;
        const std::uint8_t* src = scanline.data();
        // Four channels come only from the CMYK output chosen above.
        if (channels == 4) {
            cmykToRgba(src, dst, width, cinfo.saw_Adobe_marker != 0);
            continue;
        }
        for (int x = 0; x < width; ++x, dst += 4, src += channels) {
            dst[0] = src[0];
            // A grey pixel has one channel, which is repeated for green and blue.
            dst[1] = channels >= 3 ? src[1] : src[0];
            dst[2] = channels >= 3 ? src[2] : src[0];
            dst[3] = 255;
        }
    }
    // Still runs under the jump set above: a problem found while reading on to the end of the
    // image makes the decoding fail, although all rows are there.
    jpeg_finish_decompress(&cinfo);
    return JpegStep::Ok;
}

bool decodeJpeg(const std::uint8_t* data, std::size_t size, Picture& picture, Failure& failure) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
        return fail(failure, VZ_IMAGEREAD_FORMAT, "Not A JPEG File.");
    }
    jpeg_decompress_struct cinfo;
    JpegError error;
    // Zeroed before the error manager is attached, so that jpeg_destroy_decompress below finds
    // null pointers and not garbage if creating the decompressor fails early.
    std::memset(&cinfo, 0, sizeof cinfo);
    error.message[0] = '\0';
    cinfo.err = jpeg_std_error(&error.manager);
    // These must follow jpeg_std_error, which fills every handler with the library's default.
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegMessage;
    std::vector<std::uint8_t> scanline;
    const JpegStep step = decodeJpegRows(cinfo, error, data, size, picture, failure, scanline);
    // Runs after each outcome, since errors return through decodeJpegRows as well.
    jpeg_destroy_decompress(&cinfo);
    if (step == JpegStep::LibError) {
        std::string what = error.message;
        // Has no full stop, as the return below adds one.
        if (what.empty()) what = "Corrupt JPEG Data";
        return fail(failure, VZ_IMAGEREAD_CORRUPT, what + ".");
    }
    return step == JpegStep::Ok;
}

// --- common entry -----------------------------------------------------------

using Decoder = bool (*)(const std::uint8_t*, std::size_t, Picture&, Failure&);

// Common path of the decoding functions. The decoder works on a local picture, so the image is
// touched only by commit, and a failure leads to exactly one report.
bool decodeWith(Decoder decoder, const char* method, const std::uint8_t* data, std::size_t size,
                vz_Image& image, const std::string& name) {
    Failure failure;
    Picture picture;
    bool ok;
    if (size == 0 || data == nullptr) {
        ok = fail(failure, VZ_IMAGEREAD_EMPTY, "Empty File.");
    } else {
        // If decoding fails, commit is not run and the failure of the decoder is the one reported.
        ok = decoder(data, size, picture, failure) && commit(picture, image, failure);
    }
    if (!ok) report(method, name, failure);
    return ok;
}

// Chooses by the first bytes and not by a file name. The tests match the ones at the start of the
// decoders, and null means that none of the three formats was recognised.
Decoder decoderFor(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return decodeBmp;
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return decodePng;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJpeg;
    return nullptr;
}

// Has the signature of a Decoder itself, so decodeWith and readWith can use it like the decoder of
// a single format.
bool decodeAny(const std::uint8_t* data, std::size_t size, Picture& picture, Failure& failure) {
    const Decoder decoder = decoderFor(data, size);
    if (!decoder) return fail(failure, VZ_IMAGEREAD_FORMAT, "Unknown Image Format.");
    return decoder(data, size, picture, failure);
}

// Loads the file and passes its bytes to decodeWith with the path as the name. Problems of reading
// are reported here and those of decoding there, so a failure is not reported twice.
bool readWith(Decoder decoder, const char* method, const std::string& path, vz_Image& image) {
    std::vector<std::uint8_t> bytes;
    vz_FileFailure problem;
    if (!readFileBytes(path, kMaxImageFileBytes, bytes, problem)) {
        Failure failure;
        // Only the size limit and lack of memory have codes of their own; a missing file, a
        // directory or a failed read all become VZ_IMAGEREAD_OPEN and differ in the text.
        failure.code = problem.problem == vz_FileProblem::TOO_LARGE       ? VZ_IMAGEREAD_TOO_LARGE
                       : problem.problem == vz_FileProblem::OUT_OF_MEMORY ? VZ_IMAGEREAD_MEMORY
                                                                          : VZ_IMAGEREAD_OPEN;
        failure.what = describeFileProblem(problem.problem);
        report(method, path, failure);
        return false;
    }
    return decodeWith(decoder, method, bytes.data(), bytes.size(), image, path);
}

}  // namespace

// Accepts BMP data only; data in another format fails with VZ_IMAGEREAD_FORMAT, whatever the name
// says.
bool decodeImageBMP(const std::uint8_t* data, std::size_t size, vz_Image& image,
                    const std::string& name) {
    return decodeWith(decodeBmp, "decodeImageBMP", data, size, image, name);
}

bool decodeImagePNG(const std::uint8_t* data, std::size_t size, vz_Image& image,
                    const std::string& name) {
    return decodeWith(decodePng, "decodeImagePNG", data, size, image, name);
}

bool decodeImageJPEG(const std::uint8_t* data, std::size_t size, vz_Image& image,
                     const std::string& name) {
    return decodeWith(decodeJpeg, "decodeImageJPEG", data, size, image, name);
}

// Takes whichever of the three formats the data begins with; the name serves only for the report.
bool decodeImage(const std::uint8_t* data, std::size_t size, vz_Image& image,
                 const std::string& name) {
    return decodeWith(decodeAny, "decodeImage", data, size, image, name);
}

bool readImageBMP(const std::string& path, vz_Image& image) {
    return readWith(decodeBmp, "readImageBMP", path, image);
}

bool readImagePNG(const std::string& path, vz_Image& image) {
    return readWith(decodePng, "readImagePNG", path, image);
}

bool readImageJPEG(const std::string& path, vz_Image& image) {
    return readWith(decodeJpeg, "readImageJPEG", path, image);
}

// The format is found from the content, so a wrong file extension does not matter.
bool readImageFile(const std::string& path, vz_Image& image) {
    return readWith(decodeAny, "readImageFile", path, image);
}

bool loadTexture(const std::string& path, vz_Texture& texture, vz_Image& image) {
    // Returns before the texture is touched, so a failed load leaves it with the image it had. The
    // report names loadTexture and not the reader behind it.
    if (!readWith(decodeAny, "loadTexture", path, image)) return false;
    texture.setImage(&image);
    return true;
}
