// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_ImageWriters.h>

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <vz/fileio/vz_AtomicFile.h>
#include <vz/image/vz_Image.h>

namespace {

// --- common -----------------------------------------------------------------

bool isEmpty(const vz_Image& image) {
    return image.getWidth() <= 0 || image.getHeight() <= 0 || image.getPixelData() == nullptr;
}

// Start of picture row y (0 = top): the buffer holds the bottom row first,
// and the picture's pixels are the first ones of each buffer row.
const std::uint8_t* pictureRow(const vz_Image& image, int y) {
    const std::size_t bufferRow = static_cast<std::size_t>(image.getHeight() - 1 - y);
    return image.getPixelData() + bufferRow * static_cast<std::size_t>(image.getBufferWidth()) * 4u;
}

// The class and operation names image writers report under.
const char* const kClassName = "vz_ImageWriters";

// Finishes a file an encoder has written: an encoder failure keeps the old
// file (its errno, when a write caused it, goes into the report); otherwise
// the flush, close and rename decide.
bool finish(vz_AtomicFile& file, bool encoded, int encodeErrno) {
    if (!encoded) file.markFailed(encodeErrno);
    return file.commit();
}

// --- BMP --------------------------------------------------------------------

constexpr std::size_t kBmpFileHeaderBytes = 14;
constexpr std::size_t kBmpInfoHeaderBytes = 40;
constexpr std::uint16_t kBmpBitsPerPixel = 24;
constexpr std::uint32_t kBmpUncompressed = 0;
// 72 dots per inch, which is what viewers assume when no resolution is given.
constexpr std::int32_t kBmpPixelsPerMetre = 2835;
constexpr std::uint64_t kBmpMaxFileBytes = 0xFFFFFFFFu;

void putLE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void putLE32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// --- PNG --------------------------------------------------------------------

// libpng's error callback must not return; it jumps back to the setjmp of
// encodePng. The message is dropped: the failure is the writer's result.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void pngWarning(png_structp, png_const_charp) {}

// Every libpng call that can fail runs in this frame. It holds no object
// with a destructor, so the jump back from a libpng error skips nothing that
// needs cleaning up; the caller releases the libpng structures and the file.
bool encodePng(png_structp png, png_infop info, std::FILE* file, png_bytepp rows,
               png_uint_32 width, png_uint_32 height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// --- JPEG -------------------------------------------------------------------

// libjpeg's own error handler ends the process; this one jumps back to the
// setjmp of encodeJpeg instead. The libjpeg part comes first, so the pointer
// libjpeg holds to it also points to the whole.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(errors->jump, 1);
}

void jpegOutputMessage(j_common_ptr) {}

// As for PNG: every libjpeg call that can fail runs in this frame, which
// holds no object with a destructor. rowBuffer has room for one RGB row.
bool encodeJpeg(jpeg_compress_struct* cinfo, JpegErrorManager* errors, std::FILE* file,
                const vz_Image& image, JSAMPLE* rowBuffer, int quality) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(cinfo);
    jpeg_stdio_dest(cinfo, file);
    cinfo->image_width = static_cast<JDIMENSION>(image.getWidth());
    cinfo->image_height = static_cast<JDIMENSION>(image.getHeight());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    const int width = image.getWidth();
    while (cinfo->next_scanline < cinfo->image_height) {
        const std::uint8_t* rgba = pictureRow(image, static_cast<int>(cinfo->next_scanline));
        for (int x = 0; x < width; ++x) {
            rowBuffer[3 * x] = rgba[4 * x];
            rowBuffer[3 * x + 1] = rgba[4 * x + 1];
            rowBuffer[3 * x + 2] = rgba[4 * x + 2];
        }
        JSAMPROW row = rowBuffer;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    // Writes the rest and flushes the file; a write error lands at the setjmp.
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

bool writeImageBMP(const std::string& path, const vz_Image& image) {
    if (isEmpty(image)) return false;
    const int width = image.getWidth();
    const int height = image.getHeight();
    // Rows are padded to whole 32-bit words.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3u + 3u) & ~std::size_t{3};
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(rowBytes) * height;
    const std::uint64_t fileBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + pixelBytes;
    // The header counts the file's bytes in 32 bits.
    if (fileBytes > kBmpMaxFileBytes) return false;

    std::uint8_t header[kBmpFileHeaderBytes + kBmpInfoHeaderBytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    putLE32(header + 2, static_cast<std::uint32_t>(fileBytes));
    putLE32(header + 10, static_cast<std::uint32_t>(kBmpFileHeaderBytes + kBmpInfoHeaderBytes));
    std::uint8_t* info = header + kBmpFileHeaderBytes;
    putLE32(info, static_cast<std::uint32_t>(kBmpInfoHeaderBytes));
    putLE32(info + 4, static_cast<std::uint32_t>(width));
    // A positive height means the rows are stored bottom row first.
    putLE32(info + 8, static_cast<std::uint32_t>(height));
    putLE16(info + 12, 1);  // planes
    putLE16(info + 14, kBmpBitsPerPixel);
    putLE32(info + 16, kBmpUncompressed);
    putLE32(info + 20, static_cast<std::uint32_t>(pixelBytes));
    putLE32(info + 24, static_cast<std::uint32_t>(kBmpPixelsPerMetre));
    putLE32(info + 28, static_cast<std::uint32_t>(kBmpPixelsPerMetre));

    std::vector<std::uint8_t> row(rowBytes, 0);
    vz_AtomicFile file(path, kClassName, "writeImageBMP");
    if (!file.isOpen()) return false;
    bool written = file.write(header, sizeof header);
    for (int y = height - 1; written && y >= 0; --y) {
        const std::uint8_t* rgba = pictureRow(image, y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = rgba[4 * x + 2];
            row[3 * x + 1] = rgba[4 * x + 1];
            row[3 * x + 2] = rgba[4 * x];
        }
        written = file.write(row.data(), rowBytes);
    }
    return file.commit() && written;
}

bool writeImagePNG(const std::string& path, const vz_Image& image) {
    if (isEmpty(image)) return false;
    // libpng takes non-const rows but only reads them when no
    // transformation is set.
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.getHeight()));
    for (int y = 0; y < image.getHeight(); ++y) {
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pictureRow(image, y));
    }
    vz_AtomicFile file(path, kClassName, "writeImagePNG");
    if (!file.isOpen()) return false;
    errno = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool encoded =
        info != nullptr && encodePng(png, info, file.file(), rows.data(),
                                     static_cast<png_uint_32>(image.getWidth()),
                                     static_cast<png_uint_32>(image.getHeight()));
    const int encodeErrno = errno;
    png_destroy_write_struct(&png, &info);
    return finish(file, encoded, encodeErrno);
}

bool writeImageJPEG(const std::string& path, const vz_Image& image, int quality) {
    if (isEmpty(image)) return false;
    std::vector<JSAMPLE> rowBuffer(static_cast<std::size_t>(image.getWidth()) * 3u);
    vz_AtomicFile file(path, kClassName, "writeImageJPEG");
    if (!file.isOpen()) return false;
    errno = 0;
    // Zeroed, so destroying it is safe even when creation itself failed.
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.output_message = jpegOutputMessage;
    const bool encoded = encodeJpeg(&cinfo, &errors, file.file(), image, rowBuffer.data(), quality);
    const int encodeErrno = errno;
    jpeg_destroy_compress(&cinfo);
    return finish(file, encoded, encodeErrno);
}
