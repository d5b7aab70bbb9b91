// SPDX-License-Identifier: MIT
#include <vz/window/vz_ScreenCapture.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include <vz/image/vz_Image.h>

namespace {

// One colour channel of a pixel value: where its bits sit and the largest
// value they hold.
struct Channel {
    int shift = 0;
    std::uint64_t maximum = 0;

    // The mask must not be 0.
    void fromMask(unsigned long mask) {
        shift = 0;
        while (((mask >> shift) & 1u) == 0) ++shift;
        maximum = mask >> shift;
    }
    // Scaled to a byte, rounded to the nearest.
    int byteOf(std::uint64_t pixel, unsigned long mask) const {
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<int>((value * 255u + maximum / 2u) / maximum);
    }
};

std::uint64_t readPixel(const std::uint8_t* p, int bytes, bool msbFirst) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const std::uint64_t byte = p[i];
        value |= msbFirst ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
    }
    return value;
}

// Whether decodeScreenPixels can read the pixels.
bool isDecodable(const vz_ScreenPixels& pixels) {
    if (pixels.width < 0 || pixels.height < 0) return false;
    const int bpp = pixels.bitsPerPixel;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (static_cast<long long>(pixels.bytesPerLine) <
        static_cast<long long>(pixels.width) * (bpp / 8)) {
        return false;
    }
    if (pixels.data == nullptr && pixels.width > 0 && pixels.height > 0) return false;
    // Each mask must pick some bits of the pixel value and none beyond it.
    const unsigned long valueBits = bpp == 32 ? 0xFFFFFFFFul : (1ul << bpp) - 1u;
    for (unsigned long mask : {pixels.redMask, pixels.greenMask, pixels.blueMask}) {
        if (mask == 0 || (mask & ~valueBits) != 0) return false;
    }
    return true;
}

// Set by the temporary X error handler while a copy runs. There is one GUI
// thread, so a plain flag serves.
bool xErrorSeen = false;

int recordXError(Display*, XErrorEvent*) {
    xErrorSeen = true;
    return 0;
}

// Catches the X errors of the requests made while it lives instead of
// letting the application's handler see them (FLTK's would print a warning,
// Xlib's own would end the process).
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display(display) {
        // Errors of earlier requests still belong to the previous handler.
        XSync(display, False);
        xErrorSeen = false;
        previous = XSetErrorHandler(recordXError);
    }
    ~XErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether any request so far has failed.
    bool failed() {
        XSync(display, False);
        return xErrorSeen;
    }

private:
    Display* display;
    XErrorHandler previous = nullptr;
};

// Owns an XImage.
class GrabbedImage {
public:
    explicit GrabbedImage(XImage* image) : image(image) {}
    ~GrabbedImage() {
        if (image) XDestroyImage(image);
    }
    GrabbedImage(const GrabbedImage&) = delete;
    GrabbedImage& operator=(const GrabbedImage&) = delete;

    XImage* image;
};

}  // namespace

bool decodeScreenPixels(const vz_ScreenPixels& pixels, vz_Image* image, int x, int y) {
    if (image == nullptr || !isDecodable(pixels)) return false;
    const int bytesPerPixel = pixels.bitsPerPixel / 8;
    Channel red;
    Channel green;
    Channel blue;
    red.fromMask(pixels.redMask);
    green.fromMask(pixels.greenMask);
    blue.fromMask(pixels.blueMask);

    // Only the part that lands inside the picture is read.
    const int firstRow = static_cast<int>(std::max<long long>(0, -static_cast<long long>(y)));
    const int endRow = static_cast<int>(std::min<long long>(
        pixels.height, static_cast<long long>(image->getHeight()) - y));
    const int firstColumn = static_cast<int>(std::max<long long>(0, -static_cast<long long>(x)));
    const int endColumn = static_cast<int>(std::min<long long>(
        pixels.width, static_cast<long long>(image->getWidth()) - x));
    for (int row = firstRow; row < endRow; ++row) {
        const std::uint8_t* line =
            pixels.data + static_cast<std::size_t>(row) * static_cast<std::size_t>(pixels.bytesPerLine);
        for (int column = firstColumn; column < endColumn; ++column) {
            const std::uint64_t value =
                readPixel(line + static_cast<std::size_t>(column) * bytesPerPixel, bytesPerPixel,
                          pixels.mostSignificantByteFirst);
            image->setRGBA(x + column, y + row, red.byteOf(value, pixels.redMask),
                           green.byteOf(value, pixels.greenMask),
                           blue.byteOf(value, pixels.blueMask), 255);
        }
    }
    return true;
}

namespace {

bool captureArea(unsigned long nativeWindow, int width, int height, vz_Image* image,
                 bool windowOnly) {
    if (image == nullptr || width < 1 || height < 1 || nativeWindow == 0) return false;
    fl_open_display();
    Display* display = fl_display;
    if (display == nullptr) return false;
    const Window window = static_cast<Window>(nativeWindow);

    XErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || trap.failed()) return false;
    if (attributes.map_state != IsViewable) return false;
    // The window's real place on the screen: its FLTK position is relative to
    // its parent, and the server may have placed a top-level window elsewhere
    // than asked.
    int screenX = 0;
    int screenY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &screenX, &screenY,
                               &child) ||
        trap.failed()) {
        return false;
    }
    XWindowAttributes screen;
    if (!XGetWindowAttributes(display, attributes.root, &screen) || trap.failed()) return false;
    if (screen.visual == nullptr ||
        (screen.visual->c_class != TrueColor && screen.visual->c_class != DirectColor)) {
        return false;
    }

    // Only the part on the screen can be read; the server refuses a
    // rectangle reaching beyond it (and, read from the window itself, beyond
    // the window).
    long long left = std::max<long long>(screenX, 0);
    long long top = std::max<long long>(screenY, 0);
    long long right = std::min<long long>(static_cast<long long>(screenX) + width, screen.width);
    long long bottom = std::min<long long>(static_cast<long long>(screenY) + height, screen.height);
    if (windowOnly) {
        right = std::min<long long>(right, static_cast<long long>(screenX) + attributes.width);
        bottom = std::min<long long>(bottom, static_cast<long long>(screenY) + attributes.height);
    }
    GrabbedImage grabbed(nullptr);
    if (left < right && top < bottom) {
        const Window source = windowOnly ? window : attributes.root;
        const long long offsetX = windowOnly ? screenX : 0;
        const long long offsetY = windowOnly ? screenY : 0;
        grabbed.image = XGetImage(display, source, static_cast<int>(left - offsetX),
                                  static_cast<int>(top - offsetY), static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
        if (grabbed.image == nullptr || trap.failed()) return false;
    }

    vz_ScreenPixels pixels;
    if (grabbed.image != nullptr) {
        const XImage* g = grabbed.image;
        pixels.data = reinterpret_cast<const std::uint8_t*>(g->data);
        pixels.width = g->width;
        pixels.height = g->height;
        pixels.bytesPerLine = g->bytes_per_line;
        pixels.bitsPerPixel = g->bits_per_pixel;
        pixels.mostSignificantByteFirst = g->byte_order == MSBFirst;
        // The image carries the masks of the screen's visual; fall back to
        // the visual itself should the server not have named it.
        const bool hasMasks = g->red_mask != 0 && g->green_mask != 0 && g->blue_mask != 0;
        pixels.redMask = hasMasks ? g->red_mask : screen.visual->red_mask;
        pixels.greenMask = hasMasks ? g->green_mask : screen.visual->green_mask;
        pixels.blueMask = hasMasks ? g->blue_mask : screen.visual->blue_mask;
        // Checked before the image is touched, so a failure leaves it as it was.
        if (!isDecodable(pixels)) return false;
    }

    if (!image->resizeImage(width, height, false)) return false;
    image->fillColor(0, 0, 0, 255);
    if (grabbed.image != nullptr) {
        decodeScreenPixels(pixels, image, static_cast<int>(left - screenX),
                           static_cast<int>(top - screenY));
    }
    return true;
}

}  // namespace

bool captureScreenArea(unsigned long nativeWindow, int width, int height, vz_Image* image) {
    return captureArea(nativeWindow, width, height, image, false);
}

bool captureWindowPixels(unsigned long nativeWindow, int width, int height, vz_Image* image) {
    return captureArea(nativeWindow, width, height, image, true);
}

unsigned long nativeWindowOf(const Fl_Window* window) {
    // fl_xid is 0 for a window that is not shown.
    if (window == nullptr) return 0;
    return static_cast<unsigned long>(fl_xid(window));
}
