// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

class vz_Image;

// Writers that save the picture of an image (its width x height pixels, top
// row first, red, green, blue and alpha bytes) as an image file.
//
// A write succeeds only when every byte reached the file. An empty image
// (nothing is created then) or a picture the format cannot hold returns
// false without a report. The file is written through vz_AtomicFile: a file
// that cannot be created (a missing directory), a failed write, flush, close
// or rename (a full disk, a file-size limit) returns false with a report
// (class "vz_ImageWriters", the function's name, a vz_FileWriteError code,
// the path and the system's reason) and leaves an existing file as it was.

// Windows bitmap: 24 bits per pixel, uncompressed, rows stored bottom row
// first as the format requires. Alpha is not kept.
VZ_EXPORT bool writeImageBMP(const std::string& path, const vz_Image& image);

// PNG: 8 bits per channel, red, green, blue and alpha.
VZ_EXPORT bool writeImagePNG(const std::string& path, const vz_Image& image);

// Baseline JPEG of the red, green and blue channels at the given quality
// (0 ... 100; the encoder treats values below 1 as 1 and above 100 as 100).
// Alpha is not kept.
VZ_EXPORT bool writeImageJPEG(const std::string& path, const vz_Image& image, int quality);
