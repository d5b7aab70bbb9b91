// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_Attribute.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/base/vz_ListSlot.h>
#include <vz/base/vz_WatcherList.h>

class vz_Material;
class vz_Palette;
class vz_Shape;

// Something that keeps a plain pointer to a shape (a model showing it). The
// shape calls shapeDestroyed while it is being destroyed; the holder must
// then drop its pointer.
class VZ_EXPORT vz_ShapeWatcher {
public:
    // Called once, from the shape's destructor: the holder must drop every
    // pointer to the shape.
    virtual void shapeDestroyed(vz_Shape* shape) = 0;

protected:
    // Holders are not destroyed through this interface.
    ~vz_ShapeWatcher() = default;

private:
    friend struct vz_ShapeWatcherSlot;
    // The holder's position in the list of the one shape whose list claimed
    // it (see vz_ListSlot); bookkeeping of that list, hence mutable.
    mutable vz_ListSlot watcherSlot;
};

// The slot policy of a shape's holder list: each holder's own slot.
struct VZ_EXPORT vz_ShapeWatcherSlot {
    // The holder's slot.
    static vz_ListSlot* of(const vz_ShapeWatcher* watcher) { return &watcher->watcherSlot; }
};

// Which materials of its own a shape asked the renderers to use.
enum vz_ShapeMaterialMode : std::uint8_t {
    VZ_SHAPEMAT_NONE = 0,     // none: the model's material colours the shape
    VZ_SHAPEMAT_ID = 1,       // one material for the whole shape
    VZ_SHAPEMAT_PALETTE = 2,  // one material per element
};

// Common base of everything a model can carry as geometry: an object type,
// the application's attributes and access to the shape's own palette.
class VZ_EXPORT vz_Shape : public vz_Attribute, public vz_BaseObject {
public:
    // A shape of the given kind without a palette (a concrete shape points
    // palette at its own) and in material mode VZ_SHAPEMAT_NONE.
    explicit vz_Shape(vz_ObjectType type);
    // A copy would point at the source's palette, a member of the source:
    // shapes are not copied.
    vz_Shape(const vz_Shape&) = delete;
    vz_Shape& operator=(const vz_Shape&) = delete;
    // Every model still showing the shape is left without one.
    ~vz_Shape() override;

    // For holders of plain pointers to the shape (vz_Model::attachShape
    // registers the model); see vz_ShapeWatcher.
    void addWatcher(vz_ShapeWatcher* watcher) { watchers.add(watcher); }
    void removeWatcher(vz_ShapeWatcher* watcher) { watchers.remove(watcher); }

    // The shape's own palette; null for a bare vz_Shape.
    vz_Palette* getPalette() { return palette; }
    const vz_Palette* getPalette() const { return palette; }

    // Empties the palette; the material mode stays as it is.
    void clearMaterial();
    // These set the material mode too, whether or not the palette changed;
    // the palette operations return false when it refused the growth.
    void setColorID(int id);
    bool pushPalette(const vz_Material& material);
    bool setPalette(const vz_Material& material, int id);

    // The palette's colour ID; -1 without a palette.
    int getColorID() const;
    // The material mode the renderers follow; setColorID, pushPalette and
    // setPalette set it too.
    void setMaterialMode(vz_ShapeMaterialMode mode) { materialMode = mode; }
    vz_ShapeMaterialMode getMaterialMode() const { return materialMode; }

    // The number of palette entries; 0 without a palette.
    int getPaletteSize() const;
    // Palette entry id, or MatFallback outside the palette (and without one).
    vz_Material* getMaterial(int id);
    const vz_Material* getMaterial(int id) const;
    // The palette's contiguous entries (see vz_Palette::getMaterialVector);
    // null without a palette.
    vz_Material* getMaterialVector();
    const vz_Material* getMaterialVector() const;

protected:
    // Not owned: every concrete shape holds its vz_Palette as a member and
    // points this at it in its constructor. A bare vz_Shape has none and
    // behaves as if it had an empty palette that ignores writes.
    vz_Palette* palette = nullptr;

private:
    vz_ShapeMaterialMode materialMode = VZ_SHAPEMAT_NONE;
    // Models attached to the shape: each is told when the shape goes, so no
    // model is left pointing at a destroyed shape.
    vz_WatcherList<vz_ShapeWatcher, vz_ShapeWatcherSlot> watchers;
};
