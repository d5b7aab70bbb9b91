// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/material/vz_Material.h>

// The material every palette hands out for an ID outside its list. It is
// constant-initialised to the material defaults, so shapes built by static
// initialisers of any translation unit already find it complete. The toolkit
// never changes it; a caller writing through a pointer returned by
// getMaterial for an out-of-range ID changes the fallback of every palette.
extern VZ_EXPORT vz_Material MatFallback;

// A shape's own list of materials, indexed by colour or element ID.
class VZ_EXPORT vz_Palette : public vz_BaseObject {
public:
    // An empty palette with colour ID -1.
    vz_Palette() : vz_BaseObject(VZ_PALETTE) {}
    // Copies are deep: the entries are values, so a copy never shares them.
    vz_Palette(const vz_Palette&) = default;
    vz_Palette& operator=(const vz_Palette&) = default;
    vz_Palette(vz_Palette&&) = default;
    vz_Palette& operator=(vz_Palette&&) = default;
    // Frees the entries.
    virtual ~vz_Palette() = default;

    // Removes every entry and forgets the colour ID.
    void clear();

    // Any value is kept; one outside the list resolves to MatFallback.
    void setColorID(int id) { thisColorID = id; }
    int getColorID() const { return thisColorID; }

    // Appends a copy; later changes to the argument do not reach the entry.
    // Growth that cannot be allocated is refused with a report ("Memory
    // Allocation Error.") and false, leaving the list as it was; the same
    // holds for setPalette and resizePalette.
    bool pushPalette(const vz_Material& material);
    // Stores a copy as entry id, first padding the list with default
    // materials when id lies beyond its end. A negative id is ignored.
    bool setPalette(const vz_Material& material, int id);

    // The number of entries.
    int getPaletteSize() const { return static_cast<int>(materials.size()); }

    // Entry id, or MatFallback when id is outside the list.
    vz_Material* getMaterial(int id);
    const vz_Material* getMaterial(int id) const;

    // The first of getPaletteSize() contiguous entries, for renderers that
    // walk them by index. Not valid across operations that add or remove
    // entries.
    vz_Material* getMaterialVector() { return materials.data(); }
    const vz_Material* getMaterialVector() const { return materials.data(); }

    // Cuts the list to n entries or pads it with default materials up to n;
    // a negative n counts as 0. The colour ID is left as it is.
    bool resizePalette(int n);

    // Writes the palette and its entries as text lines through the
    // message-only error channel, each led by `indent` tabs (none for a
    // negative indent) and the entries one tab deeper.
    void Print(int indent = 0, const std::string& tag = std::string()) const;

private:
    int thisColorID = -1;
    std::vector<vz_Material> materials;  // owned copies
};
