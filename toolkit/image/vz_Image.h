// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/base/vz_WatcherList.h>
#include <vz/material/vz_Color.h>

class vz_Image;

// Something that keeps a plain pointer to an image (a texture shape showing
// it). The image calls imageDestroyed while it is being destroyed; the holder
// must then drop its pointer.
class VZ_EXPORT vz_ImageWatcher {
public:
    // Called once, from the image's destructor: the holder must drop every
    // pointer to the image.
    virtual void imageDestroyed(vz_Image* image) = 0;

protected:
    // Holders are not destroyed through this interface.
    ~vz_ImageWatcher() = default;
};

// Deletes the GL texture made from an image. The texture renderer lives
// above the image module, so the image cannot call it directly: the renderer
// installs its release function here before it makes its first texture.
using vz_ImageTextureRelease = void (*)(vz_Image* image);

// An RGBA picture in the layout OpenGL textures need: the picture of
// width x height pixels lies in the first columns and rows of a buffer
// whose sides are powers of two (at least 64), stored bottom row first.
// Pixel (x, y) counts rows from the top of the picture and starts at byte
// 4 * (x + (height - 1 - y) * bufferWidth).
//
// Every change of pixels or size sets the changed flag; the texture
// renderer re-uploads the changed region and clears it.
class VZ_EXPORT vz_Image : public vz_BaseObject {
public:
    // The largest buffer side; pictures wider or taller than it are refused.
    static constexpr int kMaxBufferSide = 131072;

    // A width x height picture with every byte 0 (transparent black); a side
    // <= 0, or one beyond kMaxBufferSide, gives an empty image without storage.
    explicit vz_Image(int width = 0, int height = 0);
    // An empty image that then copies the source's picture; the copy has no
    // texture of its own yet.
    vz_Image(const vz_Image& source);
    // Images are not assigned; copyImage() copies a picture into an image.
    vz_Image& operator=(const vz_Image&) = delete;
    // Every texture still showing the image is left without one.
    virtual ~vz_Image();

    // For holders of plain pointers to the image (vz_Texture::setImage
    // registers the texture); see vz_ImageWatcher. A copy starts with none.
    void addWatcher(vz_ImageWatcher* watcher) { watchers.add(watcher); }
    void removeWatcher(vz_ImageWatcher* watcher) { watchers.remove(watcher); }

    // Power-of-two buffer side for n pixels. Mode 0: the smallest power of
    // two >= n (at least 64; kMaxBufferSide above 65536); mode 1: the
    // largest power of two <= n (at least 64); modes 2 ... 12: the fixed
    // sides 64 ... 65536; other modes: 0.
    static int bufferSizeFor(int mode, int n);

    // A size <= 0 releases the image. A resize that keeps the buffer size
    // keeps the storage, its bytes (unless clear) and its texture; any other
    // allocates new storage and drops the texture. False, with the image
    // left as it was, for a side beyond kMaxBufferSide or when the storage
    // cannot be allocated.
    bool resizeImage(int width, int height, bool clear);
    // Drops the texture (while the buffer size is still known, so the
    // texture byte count falls by it), then the storage; all sizes become 0.
    void releaseImage();

    // The picture's size in pixels, and the buffer's (powers of two >= 64; 0
    // while there is no storage).
    int getWidth() const { return imageWidth; }
    int getHeight() const { return imageHeight; }
    int getBufferWidth() const { return bufferWidth; }
    int getBufferHeight() const { return bufferHeight; }
    // bufferWidth * bufferHeight * 4 bytes, or null while there is no storage.
    std::uint8_t* getPixelData() { return pixelData; }
    const std::uint8_t* getPixelData() const { return pixelData; }

    // A byte 0 ... 255, or -1 outside the picture.
    int getR(int x, int y) const { return getByte(x, y, 0); }
    int getG(int x, int y) const { return getByte(x, y, 1); }
    int getB(int x, int y) const { return getByte(x, y, 2); }
    int getA(int x, int y) const { return getByte(x, y, 3); }
    // Each byte / 255; opaque black outside the picture.
    vz_Color getColor(int x, int y) const;

    // False outside the picture. Values are clamped to 0 ... 255 and mark
    // the whole picture changed.
    bool setR(int x, int y, int value) { return setByte(x, y, 0, value); }
    bool setG(int x, int y, int value) { return setByte(x, y, 1, value); }
    bool setB(int x, int y, int value) { return setByte(x, y, 2, value); }
    bool setA(int x, int y, int value) { return setByte(x, y, 3, value); }
    bool setRGBA(int x, int y, int r, int g, int b, int a);
    bool setRGB(int x, int y, int r, int g, int b) { return setRGBA(x, y, r, g, b, 255); }
    bool setColor(int x, int y, const vz_Color& color);

    // Fills the whole buffer, not only the picture. Ignored unless every
    // value lies in 0 ... 255.
    void fillColor(int r, int g, int b, int a);
    void fillColor(const vz_Color& color);

    // Becomes a copy of the source's picture and buffer (a copy of itself
    // changes nothing). False, with the image left as it was, when the
    // storage cannot be allocated.
    bool copyImage(const vz_Image& source);
    // Copies the whole source picture to (x, y); nothing when it does not fit.
    void pasteImage(const vz_Image& source, int x, int y);
    // Becomes the width x height part of the source at (x, y). False for a
    // null source, the image itself, an empty rectangle or one reaching
    // beyond the source's picture.
    bool cutImage(const vz_Image* source, int x, int y, int width, int height);

    // Marking the whole picture, or a region of it in picture pixels (a width
    // or height below 1: the whole picture), as changed; clearChanged() after
    // an upload, isChanged() whether anything changed since. The texture
    // renderer clips the region to the picture.
    void markAllChanged();
    void markChanged(int x, int y, int width, int height);
    void clearChanged();
    bool isChanged() const { return changed; }
    // Counts every marking of a change (never cleared), so that each GL
    // context holding a texture of the image can tell whether its copy is
    // current; clearChanged leaves it alone.
    std::uint64_t getChangeCount() const { return changeCount; }
    // The change count when the changed flag was last cleared: the changed
    // region describes what changed since then.
    std::uint64_t getClearedChangeCount() const { return clearedChangeCount; }
    // The region last marked, in picture pixels: (-1, -1, -1, -1) when the
    // whole picture was.
    void getChangedRegion(int& x, int& y, int& width, int& height) const;

    // The GL texture made from this image; 0 = none. Written by the texture
    // renderers: with several GL contexts each holds its own texture of the
    // image, and this is the one of the context that drew it last (non-zero
    // while any context holds one).
    unsigned int getTextureName() const { return textureName; }
    void setTextureName(unsigned int name) { textureName = name; }

    // Installs the function releaseImage calls for an image with a texture
    // (null removes it). Process-wide.
    static void setTextureReleaseHook(vz_ImageTextureRelease hook);

private:
    bool isValid(int x, int y) const;
    // Byte offset of pixel (x, y); the position must be valid.
    std::size_t pixelOffset(int x, int y) const;
    int getByte(int x, int y, int channel) const;
    bool setByte(int x, int y, int channel, int value);
    std::size_t bufferBytes() const;

    int imageWidth = 0;
    int imageHeight = 0;
    int bufferWidth = 0;
    int bufferHeight = 0;
    // Owned. Allocated once per buffer size without throwing; a refused
    // allocation leaves the image as it was.
    std::unique_ptr<std::uint8_t[]> pixels;
    std::uint8_t* pixelData = nullptr;  // pixels.get(), or null
    std::uint32_t textureName = 0;
    bool changed = true;
    std::uint64_t changeCount = 1;
    std::uint64_t clearedChangeCount = 0;
    int changedRegion[4] = {-1, -1, -1, -1};
    // Textures showing the image; each is told when the image is destroyed.
    vz_WatcherList<vz_ImageWatcher> watchers;
};
