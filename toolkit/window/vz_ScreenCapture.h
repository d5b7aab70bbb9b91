// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <vz/base/vz_Export.h>

class Fl_Window;
class vz_Image;

// Pixels of a screen area as the display delivers them: rows top first,
// bytesPerLine apart; each pixel a bitsPerPixel-bit value (stored most
// significant byte first or last) whose red, green and blue parts are picked
// out by the three masks.
struct vz_ScreenPixels {
    const std::uint8_t* data = nullptr;  // not owned
    // Area size in pixels.
    int width = 0;
    int height = 0;
    // Distance between the starts of two rows, in bytes.
    int bytesPerLine = 0;
    int bitsPerPixel = 0;  // 8, 16, 24 or 32
    // Byte order of a pixel value in memory.
    bool mostSignificantByteFirst = false;
    // Bits of the pixel value that hold red, green and blue.
    unsigned long redMask = 0;
    unsigned long greenMask = 0;
    unsigned long blueMask = 0;
};

// Stores the pixels into the image with their top-left corner at picture
// position (x, y), each channel scaled from its mask's width to 0 ... 255 and
// alpha 255; pixels falling outside the picture are left out. False, with
// the image unchanged, for a null image or data, an unsupported pixel size,
// an empty mask or rows shorter than width pixels.
VZ_EXPORT bool decodeScreenPixels(const vz_ScreenPixels& pixels, vz_Image* image, int x, int y);

// Copies what the screen shows under a native window (an X window id): the
// width x height pixels from the window's top-left corner at its real screen
// position, whatever window lies on top there, into the image, top row first
// with alpha 255. The image is resized to width x height; parts of the area
// beyond the screen's edges come out black.
//
// False, with the image as it was, for a null image, a width or height
// below 1, a window that is not viewable (not shown, or inside a hidden
// one), a screen format other than true colour, or an X error (a window that
// no longer exists). X errors are caught while the copy runs and do not reach
// the application's error handler.
VZ_EXPORT bool captureScreenArea(unsigned long nativeWindow, int width, int height, vz_Image* image);

// As captureScreenArea, but reads the window's own pixels: what it shows,
// not a window lying on top of it (where the server keeps no copy of covered
// parts, those are undefined). Parts beyond the window or the screen come
// out black.
VZ_EXPORT bool captureWindowPixels(unsigned long nativeWindow, int width, int height, vz_Image* image);

// The X window id of a shown FLTK window, or 0 while it is not shown.
VZ_EXPORT unsigned long nativeWindowOf(const Fl_Window* window);
