#pragma once

#include <string>

#include "base/vz_Export.h"

class vz_Image;

// Writers that save the picture of an image (its width x height pixels, top
// row first, red, green, blue and alpha bytes) as an image file.
//
// A write succeeds only when every byte reached the file. An empty image
// (nothing is created then), a file that cannot be opened (a missing
// directory), a picture the format cannot hold, or a failed write or close (a
// full disk) returns false; the file may then be left incomplete. Nothing is
// reported through the error channel.

// Windows bitmap: 24 bits per pixel, uncompressed, rows stored bottom row
// first as the format requires. Alpha is not kept.
VZ_EXPORT bool writeImageBMP(const std::string& path, const vz_Image& image);

// PNG: 8 bits per channel, red, green, blue and alpha.
VZ_EXPORT bool writeImagePNG(const std::string& path, const vz_Image& image);

// Baseline JPEG of the red, green and blue channels at the given quality
// (0 ... 100; the encoder treats values below 1 as 1 and above 100 as 100).
// Alpha is not kept.
VZ_EXPORT bool writeImageJPEG(const std::string& path, const vz_Image& image, int quality);
