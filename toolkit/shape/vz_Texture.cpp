// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Texture.h>

#include <cmath>
#include <cstring>

namespace {

// Keeps the image and texture coordinates of the textured shapes and picks the image to upload.
// Each kind reports through repeatsTexture whether its coordinates repeat; getDrawImage combines
// that with the picture and buffer sizes and returns either the shown image or a cached, resampled
// copy. The texture registers as a watcher of its image, so whichever of the two is destroyed
// first, the link between them is undone.
bool outsideUnit(const vz_TexCoord& t) { return t.x < 0 || t.x > 1 || t.y < 0 || t.y > 1; }

// Stops at the first coordinate outside; an empty list gives false. The setters store the result,
// so drawing need not scan the list again.
bool anyOutsideUnit(const std::vector<vz_TexCoord>& coords) {
    for (const vz_TexCoord& t : coords) {
        if (outsideUnit(t)) return true;
    }
    return false;
}

// A power of two has a single bit set: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass the bit test,
// hence n > 0.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The picture of `source` stretched over the whole buffer of `copy`, which
// becomes a buffer-sized picture: each target pixel centre maps to the
// source picture, sampled bilinearly with the picture wrapping round, as
// repeats of it would sample. False when the copy cannot be allocated.
bool resampleToBuffer(const vz_Image& source, vz_Image& copy) {
    const int w = source.getWidth(), h = source.getHeight();
    const int bw = source.getBufferWidth(), bh = source.getBufferHeight();
    // The loops below write bw x bh pixels and use one row stride for both buffers, so the copy's
    // buffer must match exactly.
    if (!copy.resizeImage(bw, bh, false) || copy.getBufferWidth() != bw || copy.getBufferHeight() != bh) {
        return false;
    }
    const std::uint8_t* src = source.getPixelData();
    std::uint8_t* dst = copy.getPixelData();
    const std::size_t srcRow = static_cast<std::size_t>(bw) * 4u;
    // Rows are counted from the bottom in both buffers.
    std::vector<int> x0(static_cast<std::size_t>(bw)), x1(static_cast<std::size_t>(bw));
    std::vector<float> fx(static_cast<std::size_t>(bw));
    for (int x = 0; x < bw; ++x) {
        // Maps pixel centres, not edges. With w = 3 and bw = 4, x = 0 gives u = -0.125: floor -1,
        // fraction 0.875, so x0 wraps to column 2 and x1 is column 0, which gets 7/8 of the
        // weight.
        const double u = (x + 0.5) * w / bw - 0.5;
        const double fl = std::floor(u);
        fx[static_cast<std::size_t>(x)] = static_cast<float>(u - fl);
        // The remainder of a negative number is negative or zero in C++, so w is added before the
        // second remainder.
        x0[static_cast<std::size_t>(x)] = ((static_cast<int>(fl) % w) + w) % w;
        x1[static_cast<std::size_t>(x)] = (x0[static_cast<std::size_t>(x)] + 1) % w;
    }
    for (int y = 0; y < bh; ++y) {
        const double v = (y + 0.5) * h / bh - 0.5;
        const double fl = std::floor(v);
        const float fy = static_cast<float>(v - fl);
        const int y0 = ((static_cast<int>(fl) % h) + h) % h, y1 = (y0 + 1) % h;
        const std::uint8_t* r0 = src + static_cast<std::size_t>(y0) * srcRow;
        const std::uint8_t* r1 = src + static_cast<std::size_t>(y1) * srcRow;
        std::uint8_t* out = dst + static_cast<std::size_t>(y) * srcRow;
        for (int x = 0; x < bw; ++x, out += 4) {
            const std::size_t a = static_cast<std::size_t>(x0[static_cast<std::size_t>(x)]) * 4u;
            const std::size_t b = static_cast<std::size_t>(x1[static_cast<std::size_t>(x)]) * 4u;
            const float f = fx[static_cast<std::size_t>(x)];
            for (int c = 0; c < 4; ++c) {
                const float top = r1[a + c] + (r1[b + c] - r1[a + c]) * f;
                const float bottom = r0[a + c] + (r0[b + c] - r0[a + c]) * f;
                // Each blend stays between its input bytes, so the rounded value fits 0 ... 255.
                out[c] = static_cast<std::uint8_t>(std::lround(bottom + (top - bottom) * fy));
            }
        }
    }
    copy.markAllChanged();
    return true;
}

}  // namespace

vz_Texture::vz_Texture(vz_ObjectType type) : vz_Shape(type) {
    // The base constructor leaves the pointer null; from here on the inherited material calls
    // reach this texture's own palette.
    palette = &ownPalette;
    // The palette is empty, so the renderer colours the texture with the
    // model's material until the application gives the shape its own.
    setMaterialMode(VZ_SHAPEMAT_PALETTE);
}

vz_Texture::~vz_Texture() {
    // Otherwise the image would later call imageDestroyed on a texture that no longer exists.
    if (image) image->removeWatcher(this);
}

void vz_Texture::setImage(vz_Image* newImage) {
    // Setting the same image again must not register the texture twice.
    if (newImage == image) return;
    if (image) image->removeWatcher(this);
    image = newImage;
    if (image) image->addWatcher(this);
}

void vz_Texture::imageDestroyed(vz_Image* dying) {
    if (image == dying) image = nullptr;
}

vz_Image* vz_Texture::getDrawImage() {
    // Returned as is: no image, no repeats, an empty picture (the resampling divides by its
    // sides), or a power-of-two picture that fills its buffer, such as 256 x 128 in 256 x 128.
    if (!image || !repeatsTexture() || image->getWidth() < 1 || image->getHeight() < 1 ||
        (isPowerOfTwo(image->getWidth()) && isPowerOfTwo(image->getHeight()) &&
         image->getWidth() == image->getBufferWidth() && image->getHeight() == image->getBufferHeight())) {
        return image;
    }
    // The copy is reused until another image is shown or the change count moves on.
    if (!repeatCopy || repeatCopySource != image || repeatCopyChange != image->getChangeCount()) {
        if (!repeatCopy) repeatCopy = std::make_unique<vz_Image>();
        // On failure the source and count stay unrecorded, so the next call for this image tries
        // again; meanwhile the unresampled image is drawn.
        if (!resampleToBuffer(*image, *repeatCopy)) return image;
        repeatCopySource = image;
        repeatCopyChange = image->getChangeCount();
    }
    return repeatCopy.get();
}

vz_RectTexture::vz_RectTexture(float width, float height)
    : vz_Texture(VZ_RECTTEXTURE), width(width), height(height) {}

vz_TriTexture::vz_TriTexture() : vz_Texture(VZ_TRITEXTURE) {}

bool vz_TriTexture::setCorner(int corner, const vz_Vector& position, const vz_TexCoord& coord) {
    if (corner < 0 || corner > 2) return false;
    positions[corner] = position;
    texCoords[corner] = coord;
    return true;
}

void vz_TriTexture::setTriangle(const vz_Vector& p0, const vz_Vector& p1, const vz_Vector& p2,
                                const vz_TexCoord& t0, const vz_TexCoord& t1,
                                const vz_TexCoord& t2) {
    setCorner(0, p0, t0);
    setCorner(1, p1, t1);
    setCorner(2, p2, t2);
}

// Computed on each call, as there are only three coordinates to test.
bool vz_TriTexture::repeatsTexture() const {
    return outsideUnit(texCoords[0]) || outsideUnit(texCoords[1]) || outsideUnit(texCoords[2]);
}

vz_Vector vz_TriTexture::getPosition(int corner) const {
    return corner >= 0 && corner <= 2 ? positions[corner] : vz_Vector();
}

vz_TexCoord vz_TriTexture::getTexCoord(int corner) const {
    return corner >= 0 && corner <= 2 ? texCoords[corner] : vz_TexCoord();
}

vz_MeshTexture::vz_MeshTexture() : vz_Texture(VZ_MESHTEXTURE) {}

bool vz_MeshTexture::setMesh(const std::vector<vz_Vector>& newPositions,
                             const std::vector<vz_TexCoord>& newTexCoords) {
    // Checked before anything is assigned, so a refusal keeps the old mesh. Four positions with
    // four coordinates are refused; two empty lists pass and leave no triangles.
    if (newPositions.size() != newTexCoords.size() || newPositions.size() % 3 != 0) return false;
    positions = newPositions;
    texCoords = newTexCoords;
    repeating = anyOutsideUnit(texCoords);
    return true;
}

void vz_MeshTexture::clearMesh() {
    positions.clear();
    texCoords.clear();
    // Without coordinates nothing repeats, so the flag is reset with the lists.
    repeating = false;
}

vz_IFSTexture::vz_IFSTexture() : vz_Texture(VZ_IFSTEXTURE) {}

// The count is not compared with the face set here, so coordinates may be set before the vertices
// exist; hasCoordPerVertex makes that comparison.
void vz_IFSTexture::setTexCoords(const std::vector<vz_TexCoord>& coords) {
    texCoords = coords;
    repeating = anyOutsideUnit(texCoords);
}
