// SPDX-License-Identifier: MIT
#pragma once

// Readers for the image files the toolkit writes, independent of the
// writers: PNG through libpng's simplified reader, JPEG through libjpeg, and
// BMP parsed by hand. Each gives the picture top row first as RGBA bytes.

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <vz/image/vz_Image.h>

namespace imagefiletest {

// Check ok before using the rest: a reader that fails late can leave sizes and pixels already
// filled in.
struct Picture {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
    // BMP: whether the rows were stored bottom row first (positive height).
    bool bottomUp = false;
    // PNG: whether the file holds RGBA; JPEG: the first luminance quantiser.
    bool hasAlpha = false;
    // Stays 0 for BMP and PNG, and for a JPEG without a table in slot 0. A smaller value means
    // finer quantisation, so it shows the effect of the quality setting.
    int lumaQuantizer = 0;

    // No range check. With width 4, the alpha of pixel (1, 2) is at 4 * (2 * 4 + 1) + 3 = 39.
    int at(int x, int y, int channel) const {
        return rgba[4 * (static_cast<std::size_t>(y) * width + x) + channel];
    }
};

// A file that cannot be opened gives an empty vector, which readBmp turns away by its size check.
inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Tests by opening for reading, so a file that exists but may not be read counts as absent.
inline bool fileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Least significant byte first: 28 00 00 00 (hex) gives 40. The top byte is cast before its shift
// because it would otherwise be promoted to a signed int, where a value of 128 or more does not
// fit after shifting by 24.
inline std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline int le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }

// Uncompressed 24-bit bitmaps with a 40-byte info header only.
inline Picture readBmp(const std::string& path) {
    Picture pic;
    const std::vector<std::uint8_t> b = readBytes(path);
    // 14 bytes of file header plus 40 of info header. This test comes first so that the fixed
    // offsets read below lie inside the buffer.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return pic;
    if (le32(&b[2]) != b.size() || le32(&b[14]) != 40 || le16(&b[26]) != 1 ||
        le16(&b[28]) != 24 || le32(&b[30]) != 0) {
        return pic;
    }
    const std::uint32_t offset = le32(&b[10]);
    const int width = static_cast<int>(le32(&b[18]));
    // The conversion to int brings out the sign: a negative height marks rows stored from the top.
    const int storedHeight = static_cast<int>(le32(&b[22]));
    if (width <= 0 || storedHeight == 0) return pic;
    const int height = storedHeight < 0 ? -storedHeight : storedHeight;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, and (15 + 3) with the
    // two low bits cleared is 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    // The pixel rows must end exactly at the end of the file, which also keeps the row pointers
    // below within the buffer.
    if (offset + rowBytes * height != b.size() || le32(&b[34]) != rowBytes * height) return pic;
    pic.width = width;
    pic.height = height;
    pic.bottomUp = storedHeight > 0;
    pic.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = &b[offset + rowBytes * r];
        // For a bottom-up file of height 3, stored row 0 becomes y = 2.
        const int y = pic.bottomUp ? height - 1 - r : r;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pic.rgba[4 * (static_cast<std::size_t>(y) * width + x)];
            // The file stores blue, green, red; the bytes are swapped into RGB order here.
            p[0] = row[3 * x + 2];
            p[1] = row[3 * x + 1];
            p[2] = row[3 * x];
            p[3] = 255;
        }
    }
    pic.ok = true;
    return pic;
}

inline Picture readPng(const std::string& path) {
    Picture pic;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    // Must be read before the next line replaces the file's format with the one requested for
    // output.
    pic.hasAlpha = image.format == PNG_FORMAT_RGBA;
    image.format = PNG_FORMAT_RGBA;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
    pic.ok = png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return pic;
}

// The libjpeg part has to stay the first member: the error handler gets a pointer to it and casts
// that to the whole structure.
struct JpegReadErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return. The jump lands in decodeJpeg, which then
// returns false.
inline void jpegReadErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegReadErrors*>(cinfo->err)->jump, 1);
}
// Keeps libjpeg's messages off standard error; a fatal error still shows as a false ok.
inline void jpegReadMessage(j_common_ptr) {}

// libjpeg calls run only in this frame, which holds no object with a
// destructor; the picture belongs to the caller.
inline bool decodeJpeg(std::FILE* file, jpeg_decompress_struct* cinfo, JpegReadErrors* errors,
                       Picture* pic) {
    // Set before the first libjpeg call, since any of them may jump back here. The direct call
    // gives 0, a jump gives 1.
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->quant_tbl_ptrs[0]) pic->lumaQuantizer = cinfo->quant_tbl_ptrs[0]->quantval[0];
    // Belongs between reading the header, which sets the default output format, and starting the
    // decompression, which uses it.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    pic->width = static_cast<int>(cinfo->output_width);
    pic->height = static_cast<int>(cinfo->output_height);
    // Filling with 255 sets the alpha bytes, which the copy loop leaves alone.
    pic->rgba.assign(static_cast<std::size_t>(pic->width) * pic->height * 4, 255);
    pic->hasAlpha = false;
    // The row buffer comes from libjpeg's own pool, so jpeg_destroy_decompress frees it even after
    // an error jump. A std::vector here would break the rule stated above this function.
    std::uint8_t* rgb = static_cast<std::uint8_t*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                   static_cast<std::size_t>(pic->width) * 3));
    while (cinfo->output_scanline < cinfo->output_height) {
        // Taken before the read, which advances output_scanline.
        const int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW row = rgb;
        jpeg_read_scanlines(cinfo, &row, 1);
        for (int x = 0; x < pic->width; ++x) {
            std::uint8_t* p = &pic->rgba[4 * (static_cast<std::size_t>(y) * pic->width + x)];
            p[0] = rgb[3 * x];
            p[1] = rgb[3 * x + 1];
            p[2] = rgb[3 * x + 2];
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

inline Picture readJpeg(const std::string& path) {
    Picture pic;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return pic;
    jpeg_decompress_struct cinfo;
    // If creation fails early, the destroy call below still finds a null memory manager and not
    // garbage.
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegReadErrors errors;
    // jpeg_std_error fills in every handler, so the two replacements have to follow it.
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegReadErrorExit;
    errors.base.output_message = jpegReadMessage;
    pic.ok = decodeJpeg(file, &cinfo, &errors, &pic);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return pic;
}

// The largest difference of one channel between the file's picture and the
// image over the given rectangle; 256 when the sizes differ.
inline int maxDifference(const Picture& pic, const vz_Image& image, int x0, int y0, int x1, int y1,
                         bool withAlpha) {
    // Real differences end at 255, so 256 fails whatever tolerance a caller allows. The right and
    // lower bounds x1 and y1 are exclusive.
    if (!pic.ok || pic.width != image.getWidth() || pic.height != image.getHeight()) return 256;
    int worst = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int expected[4] = {image.getR(x, y), image.getG(x, y), image.getB(x, y),
                                     withAlpha ? image.getA(x, y) : 255};
            for (int c = 0; c < 4; ++c) {
                const int d = pic.at(x, y, c) - expected[c];
                worst = d < 0 ? (-d > worst ? -d : worst) : (d > worst ? d : worst);
            }
        }
    }
    return worst;
}

}  // namespace imagefiletest
