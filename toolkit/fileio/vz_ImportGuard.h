// SPDX-License-Identifier: MIT
#pragma once

// What the any-format import checks before and after assimp (5.2) reads a
// file, for the inputs known to crash it, hang it, overflow its stack or make
// it allocate far beyond the file's size. Internal to the file module.
//
// Before the read, on the file's bytes (each check names its limit):
// - PLY (starts with "ply"): the header must be printable text and end in an
//   end_header line with a line end after it; every element count times the least bytes one element
//   takes (binary: its scalar sizes; ASCII: two characters per property) must
//   fit in the bytes after the header.
// - OFF (starts with "off", or by name): the vertex and face counts must fit
//   the bytes (five per vertex, three per face); each face counted by the
//   header has one to nine corners.
// - Collada primitives: an element counting primitives (count > 0) must
//   have its index lists (<p>: one for triangles, lines and polylist, one
//   per primitive otherwise) and a polylist its <vcount>.
// - Node trees: JSON (glTF, and the JSON chunk of a GLB), XML (Collada) and
//   brace-nested text (BVH joints, DirectX text frames) nest at most
//   kMaxNestingDepth levels; a glTF node tree is at most kMaxNestingDepth
//   deep, and every node has at most one parent and lies below a root.
// - DirectX text: a MeshMaterialList that counts materials must hold some
//   (a {reference} or a Material).
// - Material libraries (an OBJ's MTL, and any file containing "mtllib"): no
//   texture statement (map_..., bump, disp, norm) before the first newmtl.
// After the read, on the scene: every node transform, bone offset matrix and
// animation key (times and values) is a finite number.

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>

struct aiScene;

namespace vz_importguard {

// Deepest nesting of a node tree (and of the JSON, XML or braces holding it)
// that is passed on; assimp walks node trees recursively.
constexpr int kMaxNestingDepth = 1000;

// False, with the problem as a report sentence, for bytes that must not
// reach assimp. offByName: the file is OFF by its name or hint.
VZ_EXPORT bool checkInput(const char* bytes, std::size_t size, bool offByName, std::string& problem);

// False for a material library with a texture statement before its first
// newmtl (assimp's MTL reader then writes through a null material).
VZ_EXPORT bool materialLibraryFits(const char* bytes, std::size_t size);

// False, with the problem, for a scene holding a node transform, bone
// offset or animation key that is not a finite number.
VZ_EXPORT bool sceneValuesFinite(const aiScene& scene, std::string& problem);

// The files assimp may open while it reads one file. The file itself is
// served from memory under `name`. Standalone (a file read from memory),
// every other name is missing; otherwise other names come from the disk,
// each read whole (at most maxBytes, taken as far as its size says) and
// checked as a material library: one that fails is answered as missing and
// remembered (refusedLibrary()), so the import can be refused with a report.
class VZ_EXPORT InputFiles : public Assimp::IOSystem {
public:
    InputFiles(std::string name, const char* bytes, std::size_t size, bool standalone,
               std::size_t maxBytes);
    ~InputFiles() override;

    bool Exists(const char* file) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* file, const char* mode) override;
    void Close(Assimp::IOStream* stream) override;

    bool refusedLibrary() const { return refused; }

private:
    std::string name;
    const char* bytes;  // not owned: the caller keeps them until the read is over
    std::size_t size;
    bool standalone;
    std::size_t maxBytes;
    bool refused = false;
    std::vector<std::unique_ptr<char[]>> others;  // the other files' bytes, kept for their streams
};

}  // namespace vz_importguard
