#include "shape/vz_Texture.h"

vz_Texture::vz_Texture(vz_ObjectType type) : vz_Shape(type) {
    palette = &ownPalette;
    // The palette is empty, so the renderer colours the texture with the
    // model's material until the application gives the shape its own.
    setMaterialMode(VZ_SHAPEMAT_PALETTE);
}

vz_Texture::~vz_Texture() {
    if (image) image->removeWatcher(this);
}

void vz_Texture::setImage(vz_Image* newImage) {
    if (newImage == image) return;
    if (image) image->removeWatcher(this);
    image = newImage;
    if (image) image->addWatcher(this);
}

void vz_Texture::imageDestroyed(vz_Image* dying) {
    if (image == dying) image = nullptr;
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

vz_Vector vz_TriTexture::getPosition(int corner) const {
    return corner >= 0 && corner <= 2 ? positions[corner] : vz_Vector();
}

vz_TexCoord vz_TriTexture::getTexCoord(int corner) const {
    return corner >= 0 && corner <= 2 ? texCoords[corner] : vz_TexCoord();
}

vz_MeshTexture::vz_MeshTexture() : vz_Texture(VZ_MESHTEXTURE) {}

bool vz_MeshTexture::setMesh(const std::vector<vz_Vector>& newPositions,
                             const std::vector<vz_TexCoord>& newTexCoords) {
    if (newPositions.size() != newTexCoords.size() || newPositions.size() % 3 != 0) return false;
    positions = newPositions;
    texCoords = newTexCoords;
    return true;
}

void vz_MeshTexture::clearMesh() {
    positions.clear();
    texCoords.clear();
}

vz_IFSTexture::vz_IFSTexture() : vz_Texture(VZ_IFSTEXTURE) {}
