// SPDX-License-Identifier: MIT
#include <vz/image/vz_Image.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Added to a colour component before it is scaled to a byte, so that
// components that are exact multiples of 1/255 in decimal but fall just short
// in binary do not truncate to the byte below.
constexpr double kByteRounding = 1e-8;

constexpr int kMinBufferSide = 64;
constexpr int kLargestDoubledSide = 65536;

// Constant-initialised, so it is usable from any static initialiser or
// destructor, whatever the order of translation units.
vz_ImageTextureRelease textureReleaseHook = nullptr;

int clampByte(int value) { return std::clamp(value, 0, 255); }

int colorToByte(float component) {
    return static_cast<int>((static_cast<double>(component) + kByteRounding) * 255.0);
}

// Storage for a bw x bh buffer, or null when it cannot be had. Both sides
// are at most kMaxBufferSide, so the byte count fits std::size_t.
std::unique_ptr<std::uint8_t[]> allocateBuffer(int bw, int bh) {
    const std::size_t bytes = static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 4u;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace

vz_Image::vz_Image(int width, int height) : vz_BaseObject(VZ_BASEOBJECT) {
    setType(VZ_IMAGE);
    resizeImage(width, height, true);
}

vz_Image::vz_Image(const vz_Image& source) : vz_BaseObject(VZ_BASEOBJECT) {
    setType(VZ_IMAGE);
    copyImage(source);
}

vz_Image::~vz_Image() {
    watchers.notifyAll([this](vz_ImageWatcher* watcher) { watcher->imageDestroyed(this); });
    releaseImage();
}

void vz_Image::setTextureReleaseHook(vz_ImageTextureRelease hook) { textureReleaseHook = hook; }

int vz_Image::bufferSizeFor(int mode, int n) {
    int size = kMinBufferSide;
    switch (mode) {
        case 0:
            while (size <= kLargestDoubledSide && size < n) size *= 2;
            return size;
        case 1:
            while (size <= kLargestDoubledSide && size <= n / 2) size *= 2;
            return size;
        default:
            if (mode >= 2 && mode <= 12) return kMinBufferSide << (mode - 2);
            return 0;
    }
}

bool vz_Image::resizeImage(int width, int height, bool clear) {
    if (width <= 0 || height <= 0) {
        releaseImage();
        return true;
    }
    const int bw = bufferSizeFor(0, width);
    const int bh = bufferSizeFor(0, height);
    // Above 65536 the rule stops doubling: a side it cannot hold is refused
    // rather than addressed past the end of the buffer.
    if (bw < width || bh < height) return false;

    if (pixels && bw == bufferWidth && bh == bufferHeight) {
        markAllChanged();
    } else {
        // Allocate before releasing, so a failure leaves the image intact.
        std::unique_ptr<std::uint8_t[]> fresh = allocateBuffer(bw, bh);
        if (!fresh) return false;
        releaseImage();
        pixels = std::move(fresh);
        pixelData = pixels.get();
        bufferWidth = bw;
        bufferHeight = bh;
        // Fresh storage is indeterminate; a resize without clear shows zeros.
        if (!clear) std::memset(pixelData, 0, bufferBytes());
    }
    imageWidth = width;
    imageHeight = height;
    if (clear) fillColor(0, 0, 0, 0);
    return true;
}

void vz_Image::releaseImage() {
    if (textureName != 0 && textureReleaseHook) textureReleaseHook(this);
    imageWidth = imageHeight = 0;
    bufferWidth = bufferHeight = 0;
    pixels.reset();
    pixelData = nullptr;
    markAllChanged();
}

std::size_t vz_Image::bufferBytes() const {
    return static_cast<std::size_t>(bufferWidth) * static_cast<std::size_t>(bufferHeight) * 4u;
}

bool vz_Image::isValid(int x, int y) const {
    return pixelData && x >= 0 && x < imageWidth && y >= 0 && y < imageHeight;
}

std::size_t vz_Image::pixelOffset(int x, int y) const {
    const std::size_t row = static_cast<std::size_t>(imageHeight - 1 - y);
    return 4u * (static_cast<std::size_t>(x) + row * static_cast<std::size_t>(bufferWidth));
}

int vz_Image::getByte(int x, int y, int channel) const {
    if (!isValid(x, y)) return -1;
    return pixelData[pixelOffset(x, y) + channel];
}

bool vz_Image::setByte(int x, int y, int channel, int value) {
    if (!isValid(x, y)) return false;
    pixelData[pixelOffset(x, y) + channel] = static_cast<std::uint8_t>(clampByte(value));
    markAllChanged();
    return true;
}

vz_Color vz_Image::getColor(int x, int y) const {
    vz_Color color;
    if (!isValid(x, y)) {
        color.init();
        return color;
    }
    const std::uint8_t* p = pixelData + pixelOffset(x, y);
    color.init(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    return color;
}

bool vz_Image::setRGBA(int x, int y, int r, int g, int b, int a) {
    if (!isValid(x, y)) return false;
    std::uint8_t* p = pixelData + pixelOffset(x, y);
    p[0] = static_cast<std::uint8_t>(clampByte(r));
    p[1] = static_cast<std::uint8_t>(clampByte(g));
    p[2] = static_cast<std::uint8_t>(clampByte(b));
    p[3] = static_cast<std::uint8_t>(clampByte(a));
    markAllChanged();
    return true;
}

bool vz_Image::setColor(int x, int y, const vz_Color& color) {
    return setRGBA(x, y, colorToByte(color.col[0]), colorToByte(color.col[1]),
                   colorToByte(color.col[2]), colorToByte(color.col[3]));
}

void vz_Image::fillColor(int r, int g, int b, int a) {
    const auto inByteRange = [](int v) { return v >= 0 && v <= 255; };
    if (!inByteRange(r) || !inByteRange(g) || !inByteRange(b) || !inByteRange(a)) return;
    if (pixelData) {
        const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                      static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
        const std::size_t bytes = bufferBytes();
        if (r == g && g == b && b == a) {
            std::memset(pixelData, r, bytes);
        } else {
            for (std::size_t i = 0; i < bytes; i += 4) std::memcpy(pixelData + i, rgba, 4);
        }
    }
    markAllChanged();
}

void vz_Image::fillColor(const vz_Color& color) {
    fillColor(colorToByte(color.col[0]), colorToByte(color.col[1]), colorToByte(color.col[2]),
              colorToByte(color.col[3]));
}

bool vz_Image::copyImage(const vz_Image& source) {
    if (&source == this) return true;
    if (!source.pixelData) {
        releaseImage();
        return true;
    }
    // The buffer size follows from the picture size, so both buffers match
    // and the bytes copy one to one. The storage is allocated before the
    // image is released, so a failure leaves it intact.
    std::unique_ptr<std::uint8_t[]> fresh = allocateBuffer(source.bufferWidth, source.bufferHeight);
    if (!fresh) return false;
    releaseImage();
    pixels = std::move(fresh);
    pixelData = pixels.get();
    imageWidth = source.imageWidth;
    imageHeight = source.imageHeight;
    bufferWidth = source.bufferWidth;
    bufferHeight = source.bufferHeight;
    std::memcpy(pixelData, source.pixelData, bufferBytes());
    markAllChanged();
    return true;
}

void vz_Image::pasteImage(const vz_Image& source, int x, int y) {
    // Compared as differences so that no sum can overflow.
    if (x < 0 || y < 0 || source.imageWidth > imageWidth - x ||
        source.imageHeight > imageHeight - y) {
        return;
    }
    const std::size_t rowBytes = 4u * static_cast<std::size_t>(source.imageWidth);
    for (int i = 0; i < source.imageHeight; ++i) {
        // memmove: pasting an image onto itself at (0, 0) copies rows onto
        // themselves.
        std::memmove(pixelData + pixelOffset(x, y + i), source.pixelData + source.pixelOffset(0, i),
                     rowBytes);
    }
    markAllChanged();
}

bool vz_Image::cutImage(const vz_Image* source, int x, int y, int width, int height) {
    if (!source || source == this || x < 0 || y < 0 || width <= 0 || height <= 0) return false;
    if (width > source->imageWidth - x || height > source->imageHeight - y) return false;
    if (!resizeImage(width, height, true)) return false;
    const std::size_t rowBytes = 4u * static_cast<std::size_t>(width);
    for (int i = 0; i < height; ++i) {
        std::memcpy(pixelData + pixelOffset(0, i), source->pixelData + source->pixelOffset(x, y + i),
                    rowBytes);
    }
    return true;
}

void vz_Image::markAllChanged() {
    changed = true;
    ++changeCount;
    changedRegion[0] = changedRegion[1] = changedRegion[2] = changedRegion[3] = -1;
}

void vz_Image::markChanged(int x, int y, int width, int height) {
    changed = true;
    ++changeCount;
    changedRegion[0] = x;
    changedRegion[1] = y;
    changedRegion[2] = width;
    changedRegion[3] = height;
}

void vz_Image::clearChanged() {
    changed = false;
    clearedChangeCount = changeCount;
    changedRegion[0] = changedRegion[1] = changedRegion[2] = changedRegion[3] = 0;
}

void vz_Image::getChangedRegion(int& x, int& y, int& width, int& height) const {
    x = changedRegion[0];
    y = changedRegion[1];
    width = changedRegion[2];
    height = changedRegion[3];
}
