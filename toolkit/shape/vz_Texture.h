// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/image/vz_Image.h>
#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Shape.h>

// How a texture combines with the colour of the lit or unlit surface.
enum vz_TextureMode : int {
    VZ_TEXMODE_MODULATE = 0,  // texture times surface colour (any other value too)
    VZ_TEXMODE_REPLACE = 1,   // texture colours only
    VZ_TEXMODE_DECAL = 2,     // texture over the surface by its alpha
};

// How texels are sampled when the texture is magnified or minified.
enum vz_SamplingMode : int {
    // Nearest texel, or bilinear between the nearest four.
    VZ_SAMPLING_NEAREST = 0,
    VZ_SAMPLING_LINEAR = 1,
    // Left to OpenGL.
    VZ_SAMPLING_DEFAULT = 2,  // the GL defaults (any other value too)
};

// Common base of the textured shapes: the image they show and how it is
// applied. A texture shape starts in palette material mode with an empty
// palette, so the model's material colours it. Texture coordinates given as
// fractions of the image (0 ... 1 across the picture) are scaled to the
// picture's share of its power-of-two buffer by the renderer.
class VZ_EXPORT vz_Texture : public vz_Shape, private vz_ImageWatcher {
public:
    // A texture of no particular kind (VZ_TEXTURE): it carries the common
    // items but no geometry, so nothing draws it.
    vz_Texture() : vz_Texture(VZ_TEXTURE) {}
    // Stops watching its image.
    ~vz_Texture() override;

    // The image is not owned. Null draws nothing; an image destroyed while
    // shown leaves the texture without one.
    void setImage(vz_Image* newImage);
    vz_Image* getImage() const { return image; }

    // The image the renderer uploads: the shown image, except when the
    // kind's texture coordinates repeat (run outside 0 ... 1) over a picture
    // whose sides are not both powers of two. Then the padding of its buffer
    // would show between the repeats, so the renderer gets a copy of the
    // picture resampled (bilinear, wrapping round) to fill its whole buffer;
    // coordinates then repeat the picture itself. The copy is remade after
    // every change of the image. Null without an image.
    vz_Image* getDrawImage();
    // Whether the kind's texture coordinates run outside 0 ... 1.
    virtual bool repeatsTexture() const { return false; }

    // Any int is kept; see vz_TextureMode and vz_SamplingMode for the
    // meaning. The sampling mode applies when the image's texture is made.
    void setTextureMode(int mode) { textureMode = mode; }
    int getTextureMode() const { return textureMode; }
    void setSamplingMode(int mode) { samplingMode = mode; }
    int getSamplingMode() const { return samplingMode; }

protected:
    // For the kinds: VZ_RECTTEXTURE ... VZ_IFSTEXTURE.
    explicit vz_Texture(vz_ObjectType type);

private:
    // The shown image is being destroyed: forget it.
    void imageDestroyed(vz_Image* dying) override;

    vz_Palette ownPalette;  // owned; vz_Shape::palette points here
    // Not owned. The texture is registered with its image, which clears this
    // pointer when it is destroyed first.
    vz_Image* image = nullptr;
    // Owned: the resampled copy getDrawImage hands out for repeats, made on
    // first need; remade when `image` or its change count differs from
    // the two below.
    std::unique_ptr<vz_Image> repeatCopy;
    const vz_Image* repeatCopySource = nullptr;
    std::uint64_t repeatCopyChange = 0;
    int textureMode = VZ_TEXMODE_MODULATE;
    int samplingMode = VZ_SAMPLING_NEAREST;
};

// A width x height rectangle centred on the origin in the z = 0 plane,
// facing +z. It shows the region between start and end (fractions of the
// picture), or, with repeat on, the whole buffer repeated (u, v) times.
class VZ_EXPORT vz_RectTexture : public vz_Texture {
public:
    // A width x height rectangle (model units) showing the whole picture once.
    explicit vz_RectTexture(float width = 1.0f, float height = 1.0f);

    // Size in model units.
    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // The width and height in model units.
    float getWidth() const { return width; }
    float getHeight() const { return height; }

    // Repeat switch and repeat counts (u across, v up).
    void setRepeat(bool on) { repeat = on; }
    bool isRepeat() const { return repeat; }
    void setRepeatFactors(float u, float v) {
        repeatU = u;
        repeatV = v;
    }
    // The repeat counts across (u) and up (v).
    float getRepeatU() const { return repeatU; }
    float getRepeatV() const { return repeatV; }
    // Whether the rectangle repeats the texture (the repeat switch).
    bool repeatsTexture() const override { return repeat; }

    // Texture coordinate (0, 0) is the bottom-left corner of the picture.
    void setTextureRegion(const vz_TexCoord& start, const vz_TexCoord& end) {
        regionStart = start;
        regionEnd = end;
    }
    // The region shown, as set.
    const vz_TexCoord& getRegionStart() const { return regionStart; }
    const vz_TexCoord& getRegionEnd() const { return regionEnd; }

private:
    float width;
    float height;
    bool repeat = false;
    float repeatU = 1.0f;
    float repeatV = 1.0f;
    vz_TexCoord regionStart{0.0, 0.0};
    vz_TexCoord regionEnd{1.0, 1.0};
};

// One textured triangle; its normal follows the corner order
// (counter-clockwise seen from the front).
class VZ_EXPORT vz_TriTexture : public vz_Texture {
public:
    // A triangle with every corner at the origin and texture coordinate
    // (0, 0) until set.
    vz_TriTexture();

    // False, and nothing changes, for a corner outside 0 ... 2.
    bool setCorner(int corner, const vz_Vector& position, const vz_TexCoord& coord);
    // Sets all three corners and their texture coordinates.
    void setTriangle(const vz_Vector& p0, const vz_Vector& p1, const vz_Vector& p2,
                     const vz_TexCoord& t0, const vz_TexCoord& t1, const vz_TexCoord& t2);
    // (0, 0, 0) and (0, 0) outside 0 ... 2.
    vz_Vector getPosition(int corner) const;
    vz_TexCoord getTexCoord(int corner) const;
    // Whether a texture coordinate lies outside 0 ... 1.
    bool repeatsTexture() const override;

private:
    vz_Vector positions[3];
    vz_TexCoord texCoords[3];
};

// Independent textured triangles: three positions and three texture
// coordinates per triangle, each triangle with its own flat normal.
class VZ_EXPORT vz_MeshTexture : public vz_Texture {
public:
    // An empty mesh.
    vz_MeshTexture();

    // Replaces the mesh. Refused (false, mesh unchanged) unless both lists
    // have the same length, a multiple of three.
    bool setMesh(const std::vector<vz_Vector>& positions, const std::vector<vz_TexCoord>& texCoords);
    // Removes every triangle.
    void clearMesh();

    // The number of triangles.
    int getTriangleCount() const { return static_cast<int>(positions.size() / 3); }
    // Corner c of triangle t at 3 * t + c.
    const std::vector<vz_Vector>& getPositions() const { return positions; }
    const std::vector<vz_TexCoord>& getTexCoords() const { return texCoords; }
    // Whether a texture coordinate lies outside 0 ... 1.
    bool repeatsTexture() const override { return repeating; }

private:
    std::vector<vz_Vector> positions;
    std::vector<vz_TexCoord> texCoords;
    bool repeating = false;  // a coordinate lies outside 0 ... 1; set with the mesh
};

// A face set drawn smooth shaded with one texture coordinate per vertex.
// The coordinates are used as they are, not scaled to the picture's share of
// the buffer. The face set is drawn textured only while there is one
// coordinate per vertex.
class VZ_EXPORT vz_IFSTexture : public vz_Texture {
public:
    // An empty face set without texture coordinates.
    vz_IFSTexture();

    // The face set to fill (owned by the texture shape; build it as any face
    // set).
    vz_IndexFaceSet& getFaceSet() { return faceSet; }
    const vz_IndexFaceSet& getFaceSet() const { return faceSet; }

    // Contiguous (two floats each), handed to OpenGL as they are. While
    // every coordinate lies in 0 ... 1 they are fractions of the buffer;
    // coordinates outside repeat the picture (see getDrawImage), so they are
    // fractions of the picture.
    void setTexCoords(const std::vector<vz_TexCoord>& coords);
    const std::vector<vz_TexCoord>& getTexCoords() const { return texCoords; }
    // Whether a coordinate lies outside 0 ... 1 (the picture then repeats).
    bool repeatsTexture() const override { return repeating; }
    // Whether there is one coordinate per vertex of the face set, which the
    // face set needs to be drawn textured.
    bool hasCoordPerVertex() const {
        return texCoords.size() == static_cast<std::size_t>(faceSet.getVertexCount());
    }

private:
    vz_IndexFaceSet faceSet;  // owned
    std::vector<vz_TexCoord> texCoords;
    bool repeating = false;  // a coordinate lies outside 0 ... 1; set with them
};
