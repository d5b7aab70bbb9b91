// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vz/base/vz_Export.h>

class vz_Image;
class vz_Texture;

// Readers that load an image file into a vz_Image (the picture's width x
// height pixels, red, green, blue and alpha).
//
//   BMP   read here: 1-, 4- and 8-bit palette files (plain or run-length
//         coded, RLE4 and RLE8), 16 bits per pixel (5-5-5, or 5-6-5 and
//         other bit-field masks), 24 bits, and 32 bits plain or with
//         bit-field masks (alpha kept when a mask names it), bottom-up and
//         top-down rows. OS/2 headers are refused.
//   PNG   read through libpng: every colour type and depth (palette, grey,
//         grey with alpha, 16 bits, transparency chunks, interlaced) comes out
//         as 8-bit RGBA; 16-bit samples are rounded to 8 bits.
//   JPEG  read through libjpeg: grey and colour (YCbCr, RGB) files, and
//         CMYK and YCCK files turned into RGB. A file libjpeg calls corrupt
//         or cut short is refused rather than shown half grey.
//
// Every reader succeeds (true) only with a whole picture. Otherwise it
// returns false, leaves the image exactly as it was and reports through the
// error channel: class "vz_ImageReader", the reader's name as the method, a
// code for the kind of problem (vz_ImageReadError) and a message naming the
// file and what was wrong, such as "pic.png: File Is Truncated.".
//
// Pictures are refused before anything is allocated when their buffer would
// exceed kMaxImageBufferPixels, or when a PNG declares more pixels than its
// compressed data could possibly hold (a "decompression bomb").

enum vz_ImageReadError : int {
    VZ_IMAGEREAD_OPEN = 1,         // missing, unreadable or not a regular file
    VZ_IMAGEREAD_EMPTY = 2,        // a file of no bytes
    VZ_IMAGEREAD_FORMAT = 3,       // not a file of the format (or of any format known here)
    VZ_IMAGEREAD_CORRUPT = 4,      // truncated or inconsistent data
    VZ_IMAGEREAD_UNSUPPORTED = 5,  // a valid file of a variant not read here
    VZ_IMAGEREAD_TOO_LARGE = 6,    // declared size beyond the limits
    VZ_IMAGEREAD_MEMORY = 7,       // the storage could not be allocated
};

// 8192 x 8192 buffer pixels (256 MB of RGBA).
constexpr std::int64_t kMaxImageBufferPixels = std::int64_t(1) << 26;
// Files larger than this are not read into memory.
constexpr std::size_t kMaxImageFileBytes = std::size_t(1) << 30;

// Each reads the file as its one format; a file of another format is
// refused with VZ_IMAGEREAD_FORMAT.
VZ_EXPORT bool readImageBMP(const std::string& path, vz_Image& image);
VZ_EXPORT bool readImagePNG(const std::string& path, vz_Image& image);
VZ_EXPORT bool readImageJPEG(const std::string& path, vz_Image& image);
// Tells the format by the file's first bytes, not by its name.
VZ_EXPORT bool readImageFile(const std::string& path, vz_Image& image);

// The same decoders on bytes in memory; `name` stands for the file in the
// reports. The file readers above read the whole file and call these.
VZ_EXPORT bool decodeImageBMP(const std::uint8_t* data, std::size_t size, vz_Image& image,
                    const std::string& name);
VZ_EXPORT bool decodeImagePNG(const std::uint8_t* data, std::size_t size, vz_Image& image,
                    const std::string& name);
VZ_EXPORT bool decodeImageJPEG(const std::uint8_t* data, std::size_t size, vz_Image& image,
                     const std::string& name);
// Tells the format by the first bytes, as readImageFile does.
VZ_EXPORT bool decodeImage(const std::uint8_t* data, std::size_t size, vz_Image& image,
                 const std::string& name);

// Reads the file into image (readImageFile) and, when that succeeded, shows
// it on the texture. The texture does not own the image: the caller keeps
// the image alive while the texture is drawn. On failure neither changes.
VZ_EXPORT bool loadTexture(const std::string& path, vz_Texture& texture, vz_Image& image);
