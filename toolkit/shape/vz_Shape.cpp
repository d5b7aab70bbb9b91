// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Shape.h>

#include <vz/shape/vz_Palette.h>

// Forwards a shape's material calls to the palette that a concrete shape plugs in, and answers
// with fallbacks while there is none. Setting a colour ID or an entry also switches the material
// mode, even when the palette is missing or refuses the entry. Destruction tells the registered
// watchers to drop their pointers.
vz_Shape::vz_Shape(vz_ObjectType type) : vz_Attribute(), vz_BaseObject(VZ_BASEOBJECT) {
    setType(type);
}

vz_Shape::~vz_Shape() {
    // The concrete shape's own members are already destroyed here, so a watcher may compare the
    // pointer but not read geometry through it.
    watchers.notifyAll([this](vz_ShapeWatcher* watcher) { watcher->shapeDestroyed(this); });
}

void vz_Shape::clearMaterial() {
    if (palette) {
        palette->clear();
    }
}

void vz_Shape::setColorID(int id) {
    if (palette) {
        palette->setColorID(id);
    }
    materialMode = VZ_SHAPEMAT_ID;
}

bool vz_Shape::pushPalette(const vz_Material& material) {
    const bool stored = palette && palette->pushPalette(material);
    materialMode = VZ_SHAPEMAT_PALETTE;
    return stored;
}

bool vz_Shape::setPalette(const vz_Material& material, int id) {
    const bool stored = palette && palette->setPalette(material, id);
    materialMode = VZ_SHAPEMAT_PALETTE;
    return stored;
}

int vz_Shape::getColorID() const { return palette ? palette->getColorID() : -1; }

int vz_Shape::getPaletteSize() const { return palette ? palette->getPaletteSize() : 0; }

vz_Material* vz_Shape::getMaterial(int id) {
    return palette ? palette->getMaterial(id) : &MatFallback;
}

const vz_Material* vz_Shape::getMaterial(int id) const {
    return palette ? palette->getMaterial(id) : &MatFallback;
}

vz_Material* vz_Shape::getMaterialVector() {
    return palette ? palette->getMaterialVector() : nullptr;
}

const vz_Material* vz_Shape::getMaterialVector() const {
    return palette ? static_cast<const vz_Palette*>(palette)->getMaterialVector() : nullptr;
}
