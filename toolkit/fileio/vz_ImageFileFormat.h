// SPDX-License-Identifier: MIT
#pragma once

// File format of a view's captureToFile; any other value writes a bitmap.
enum vz_ImageFileFormat : int {
    // uncompressed Windows bitmap, 24 bits per pixel
    VZ_IMAGE_BMP = 0,
    // PNG through libpng
    VZ_IMAGE_PNG = 1,
    // JPEG through libjpeg, at kCaptureJpegQuality
    VZ_IMAGE_JPEG = 2,
};

// Quality of the JPEG files captureToFile writes.
constexpr int kCaptureJpegQuality = 80;
