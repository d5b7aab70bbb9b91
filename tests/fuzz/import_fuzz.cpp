// SPDX-License-Identifier: MIT
// libFuzzer target: the any-format model import on arbitrary bytes, through
// assimp's reading from memory. The first byte chooses the format hint
// ('0' obj, '1' ply, '2' gltf, '3' glb, '4' x, '5' bvh, '6' 3ds, '7' dae,
// '8' off, '9' stl; other bytes by their value modulo 10), the rest is the
// file. Each input is loaded as a model tree, every animation of it applied
// at its start, middle and end (nodes, skinned meshes), and as one face set
// with its last animation as the record. A load must either fail (with its
// report: a refusal without one traps) or leave meshes whose every corner names one of
// their vertices; sanitizers catch the rest.
//
// The seeds in corpus/import start with their format's digit: OBJ, PLY, OFF,
// STL, DirectX (materials, a skin, two animation sets), BVH and glTF (a
// skinned bending bar with two animations) written by hand, GLB packed from
// that glTF, a glTF square whose two materials show images embedded as data
// URIs, 3DS and Collada written by assimp's command line from the OBJ,
// and the inputs that found faults (a PLY header without its end, on which
// assimp 5.2.5 never returned; a truncated OFF file whose unfilled faces
// made its triangulation abort the process; an OFF face of thirty corners
// followed by more lines, on which its OFF reader read outside its arrays;
// OBJ bytes naming a material library, which its memory layer answered with
// the OBJ itself; a PLY header ending the file at end_header; glTF, Collada
// and BVH trees nested past the limit; glTF nodes in a cycle; PLY and OFF
// counts beyond the file's size; BVH offsets and turns that are not finite).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzReports.h"
#include <vz/fileio/vz_ModelImport.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Texture.h>

namespace {

const char* const kHints[] = {"obj", "ply", "gltf", "glb", "x", "bvh", "3ds", "dae", "off", "stl"};

void checkMesh(const vz_IndexFaceSet& s) {
    const int vertices = s.getVertexCount();
    if (vertices < 3 || s.getFaceCount() < 1) __builtin_trap();
    for (int index : s.getFaceIndices()) {
        if (index < 0 || index >= vertices) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const char* hint = kHints[static_cast<std::uint8_t>(data[0] - '0') % 10];
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;

    vz_ImportedScene scene;
    int animations = 0;
    fuzzreports::begin();
    const bool loaded = scene.loadMemory(file, fileSize, hint);
    fuzzreports::requireReport(loaded);
    if (loaded) {
        for (int i = 0; i < scene.getShapeCount(); ++i) checkMesh(*scene.getShape(i));
        animations = scene.getAnimationCount();
        for (int a = 0; a < animations; ++a) {
            if (!scene.selectAnimation(a)) __builtin_trap();
            const double duration = scene.getDuration();
            for (double t : {0.0, duration / 2, duration}) scene.applyAnimation(t);
        }
    }

    // Again with the materials' textures read (embedded ones only: a file in
    // memory names no other files): every textured group is a whole mesh
    // with a coordinate per vertex.
    vz_ImportedScene textured;
    textured.setTextureImport(true);
    if (textured.loadMemory(file, fileSize, hint)) {
        for (int i = 0; i < textured.getTexturedModelCount(); ++i) {
            const vz_IFSTexture& t = *textured.getTexturedShape(i);
            checkMesh(t.getFaceSet());
            if (!t.hasCoordPerVertex()) __builtin_trap();
        }
    }

    vz_IndexFaceSet s;
    std::vector<vz_TexCoord> uv;
    fuzzreports::begin();
    const bool imported = importModelMemory(file, fileSize, hint, s, &uv, animations > 0 ? animations - 1 : 0);
    fuzzreports::requireReport(imported);
    if (imported) {
        checkMesh(s);
        if (uv.size() != static_cast<std::size_t>(s.getVertexCount())) __builtin_trap();
        s.applyAnimation(0.5);
    }
    return 0;
}
