// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Palette.h>

#include <cstddef>

#include <vz/base/vz_Allocation.h>
#include <vz/base/vz_Error.h>

// Compilers that can check it refuse to build the fallback unless it is
// constant-initialised: a dynamic initialiser would leave it zeroed for
// static-time readers in translation units initialised before this one.
#if defined(__clang__)
#define VZ_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
#define VZ_CONSTINIT __constinit
#else
#define VZ_CONSTINIT
#endif

VZ_CONSTINIT vz_Material MatFallback;

void vz_Palette::clear() {
    materials.clear();
    thisColorID = -1;
}

namespace {

void reportNoMemory(const char* method) {
    putError("vz_Palette", method, 1, "Memory Allocation Error.");
}

}  // namespace

bool vz_Palette::pushPalette(const vz_Material& material) {
    const vz_Material entry(material);  // the argument may be one of our entries
    if (!vz_tryResize(materials, materials.size() + 1)) {
        reportNoMemory("pushPalette");
        return false;
    }
    materials.back() = entry;
    return true;
}

bool vz_Palette::setPalette(const vz_Material& material, int id) {
    if (id < 0) {
        return true;
    }
    const auto index = static_cast<std::size_t>(id);
    if (index < materials.size()) {
        materials[index] = material;
        return true;
    }
    // The argument may be one of our own entries, which padding can move:
    // take the copy before the list grows.
    const vz_Material entry(material);
    if (!vz_tryResize(materials, index + 1)) {
        reportNoMemory("setPalette");
        return false;
    }
    materials[index] = entry;
    return true;
}

vz_Material* vz_Palette::getMaterial(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= materials.size()) {
        return &MatFallback;
    }
    return &materials[static_cast<std::size_t>(id)];
}

const vz_Material* vz_Palette::getMaterial(int id) const {
    return const_cast<vz_Palette*>(this)->getMaterial(id);
}

bool vz_Palette::resizePalette(int n) {
    if (!vz_tryResize(materials, n > 0 ? static_cast<std::size_t>(n) : 0)) {
        reportNoMemory("resizePalette");
        return false;
    }
    return true;
}

void vz_Palette::Print(int indent, const std::string& tag) const {
    // The tag is caller text: it is concatenated, never used as a format.
    const int depth = indent > 0 ? indent : 0;
    const std::string p(static_cast<std::size_t>(depth), '\t');
    putError(tag.empty() ? p + "MatAdmin {" : p + "MatAdmin[" + tag + "] = {");
    putError(p + formatText("\tthisColorID = %d;", thisColorID));
    for (std::size_t i = 0; i < materials.size(); ++i) {
        materials[i].Print(depth + 1, formatText("PAL%d", static_cast<int>(i)));
    }
    putError(p + "\tColID = {");
    putError(p + "\t}");
    putError(p + "}");
}
