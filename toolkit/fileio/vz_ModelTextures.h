// SPDX-License-Identifier: MIT
#pragma once

// The diffuse textures of a model file's materials, as assimp describes
// them: external image files next to the model, images embedded in the file
// (glTF/GLB buffers, FBX) and data URIs. Images are read with the toolkit's
// own readers. Internal to the file module.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/image/vz_Image.h>

struct aiScene;

namespace vz_modeltextures {

// Where a model's textures may come from.
struct Origin {
    const char* method;       // the import operation, for reports
    std::string modelName;    // the file (or "memory.<hint>") reports name
    std::string folder;       // the model file's folder; empty for a file in memory
    bool allowOutside = false;  // external paths may leave the folder
};

// The image file an external reference names, resolved against the
// model's folder: backslashes become slashes, %XX escapes and a file://
// prefix are undone, and the path is normalised. Unless outside paths are
// allowed, an absolute path or one that leaves the folder (through "..",
// or through a symbolic link, checked on the resolved path) is refused.
// A reference that cannot be used so falls back on its last component in
// the folder. False, with `problem` saying why, when no file is found.
VZ_EXPORT bool resolveTexturePath(const std::string& folder, const std::string& reference, bool allowOutside,
                        std::string& resolved, std::string& problem);

// The images of the scene's materials' diffuse textures, each read once.
class VZ_EXPORT TextureCache {
public:
    // For the scene, which must outlive the cache; nothing is read before
    // imageOf asks.
    TextureCache(const aiScene& model, Origin from) : scene(model), origin(std::move(from)) {}

    // The image of the material's diffuse (or glTF base colour) texture;
    // null when it has none, or when its image could not be read: that is
    // reported once per texture, naming it, with VZ_MODELIMPORT_TEXTURE.
    vz_Image* imageOf(unsigned material);
    // Hands the images read so far to the caller.
    std::vector<std::unique_ptr<vz_Image>> takeImages() { return std::move(images); }

private:
    bool load(const std::string& reference, vz_Image& image);

    const aiScene& scene;
    Origin origin;
    std::vector<std::unique_ptr<vz_Image>> images;  // owned until taken
    std::map<std::string, vz_Image*> byReference;   // null: failed before, reported
};

}  // namespace vz_modeltextures
