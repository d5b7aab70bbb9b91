// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_FVector.h>

class vz_IFSTexture;
class vz_Image;
class vz_IndexFaceSet;
class vz_Model;
class vz_NodeMotion;
class vz_Shape;

// Loading 3-D model files of any common format.
//
// Formats and who reads them:
//   OBJ (+ MTL), PLY, glTF 2.0 (.gltf, .glb), 3DS, Collada (.dae), DirectX
//   (.x), BVH, STL, DXF, LightWave, FBX and the rest assimp knows: assimp
//   (libassimp), a well-kept library that reads them well.
//   MQO, SMF, VRML 2.0 (.wrl), HRC and RDS, which assimp does not read: the
//   face set's own reader slots (importMQO, importSMF, importVRML, ...),
//   chosen by the file's extension; each reports its own failures.
//
// Failures are reported through the error channel: class "vz_ModelImport",
// the operation as the method, a code (vz_ModelImportError) and a message
// naming the file and what was wrong. The face set or scene loaded into is
// then left exactly as it was.
//
// Limits: files (and files in memory) are checked before assimp sees them
// for what is known to crash, hang or exhaust it (vz_ImportGuard.h: PLY and
// OFF counts beyond the file's size, headers that never end, node trees
// nested deeper than 1000 levels, material libraries with a texture
// statement before newmtl), and are refused as VZ_MODELIMPORT_PARSE; files
// larger than 2 GiB are refused as VZ_MODELIMPORT_OPEN. A file is read whole
// once and assimp reads it from memory. Node transforms, bone offsets and
// animation keys that are not finite are refused as VZ_MODELIMPORT_INVALID.
// Beyond that a large valid file takes the time and memory it needs, and
// the library's processing steps run only on what passed its own check.

enum vz_ModelImportError : int {
    VZ_MODELIMPORT_OPEN = 1,      // missing, unreadable or not a regular file
    VZ_MODELIMPORT_EMPTY = 2,     // a file of no bytes
    VZ_MODELIMPORT_PARSE = 3,     // the library could not read the file (its message follows)
    VZ_MODELIMPORT_NO_FACES = 4,  // read, but holds no triangles or polygons
    VZ_MODELIMPORT_INVALID = 5,   // coordinates that are not finite numbers, counts beyond int
    VZ_MODELIMPORT_NO_ANIMATION = 6,  // the animation asked for is not in the file
    VZ_MODELIMPORT_TEXTURE = 7,   // a texture was not read or not shown; the rest of the model is kept
};

// Textures of model files. Every material's diffuse texture (an OBJ's
// map_Kd, a glTF base colour texture, the diffuse texture of FBX, 3DS and
// Collada files) is read with the toolkit's image readers: from an image
// embedded in the file (GLB and glTF buffers, data URIs, FBX) or from an
// image file named relative to the model's folder. A reference that would
// leave the folder (an absolute path, "..", a symbolic link pointing out) is
// not followed unless allowOutsideFolder is set; a reference that cannot
// be used falls back on its file name in the model's folder. A texture that
// cannot be read is reported by name (VZ_MODELIMPORT_TEXTURE) and its faces
// are kept untextured. Files in memory use their embedded images only.
//
// Texture coordinates are the file's first UV set, (0, 0) at the bottom
// left of the picture. Within 0 ... 1 they are scaled to the picture's share
// of its power-of-two buffer; coordinates beyond repeat the picture (see
// vz_Texture::getDrawImage). Textured faces show the texture modulated by
// their material's colours.
struct vz_TextureImport {
    // Follow references that leave the model's folder (absolute paths, "..",
    // links pointing out); only for files from a trusted source.
    bool allowOutsideFolder = false;
};

// Loads the file as importModelFile does, into the texture's face set with
// its texture coordinates, and the diffuse texture of its textured faces
// into `image`, which the texture then shows (the texture does not own the
// image). A file whose faces use several textures shows the first;
// the others are reported (VZ_MODELIMPORT_TEXTURE, vz_ImportedScene shows
// each). A file without a readable texture loads with no image shown. On a
// failure to read the model, reports and leaves both as they were.
VZ_EXPORT bool importTexturedModelFile(const std::string& path, vz_IFSTexture& texture, vz_Image& image,
                             const vz_TextureImport& options = vz_TextureImport());

// Which of a file's animations to take: by its number in the file (0, the
// first, by default) or by its name. Files may carry several: the
// AnimationSets of a DirectX file, the animations of a glTF or Collada file.
struct vz_AnimationChoice {
    // Not explicit, so a number or a name can stand where a choice is asked
    // for (importModelFile(path, set, nullptr, "Walk")); a null name counts as
    // the empty name.
    vz_AnimationChoice(int number = 0) : index(number) {}
    vz_AnimationChoice(const char* animationName) : name(animationName ? animationName : ""), byName(true) {}
    vz_AnimationChoice(const std::string& animationName) : name(animationName), byName(true) {}

    // The number taken unless byName; the name (matched exactly) when byName.
    int index = 0;
    std::string name;
    bool byName = false;
};

// An animation as the file lists it.
struct vz_AnimationInfo {
    std::string name;       // empty for an unnamed one (BVH motion)
    double duration = 0.0;  // seconds from the first key to the last
};

// Loads every mesh of the file into one face set: polygons are split into
// triangles, each mesh placed by the transforms of the nodes above it, the
// materials the faces use put into the face set's palette (in order of
// first use) with each face's palette entry as its material ID. When the
// file carries an animation (a DirectX AnimationSet, for one), it becomes
// the face set's animation record: applyAnimation(seconds) then moves every
// vertex with its node (or, for skinned meshes, with its weighted bones).
// A file without one removes the previous record.
//
// texCoords, when given, receives one texture coordinate per vertex (the
// first UV set; (0, 0) for meshes without one), ready for a vz_IFSTexture.
//
// `animation` chooses which of the file's animations becomes the record
// (see listModelAnimations); a number or name the file does not have is
// refused with VZ_MODELIMPORT_NO_ANIMATION, except the default (the first)
// for a file without animations.
VZ_EXPORT bool importModelFile(const std::string& path, vz_IndexFaceSet& faceSet,
                     std::vector<vz_TexCoord>* texCoords = nullptr,
                     const vz_AnimationChoice& animation = vz_AnimationChoice());

// The same on a file already in memory. `formatHint` is the extension the
// file would have ("obj", "glb", "x", "bvh", ...): the hand-written readers
// take mqo, smf, wrl and vrml, assimp the rest. Reports call the input
// "memory.<hint>". A file in memory stands alone: references to other files
// (an OBJ's material library, a glTF's external buffers) are not followed.
VZ_EXPORT bool importModelMemory(const void* data, std::size_t size, const std::string& formatHint,
                       vz_IndexFaceSet& faceSet, std::vector<vz_TexCoord>* texCoords = nullptr,
                       const vz_AnimationChoice& animation = vz_AnimationChoice());

// Lists the file's animations in file order (none for a file without, and
// for the formats the face set's own readers read). On failure reports as
// importModelFile does and leaves the list as it was.
VZ_EXPORT bool listModelAnimations(const std::string& path, std::vector<vz_AnimationInfo>& animations);

// A file loaded as a tree of models: one vz_Model per node of the file,
// hung under its parent's model and placed by the node's transform
// (position, orientation, scale), each node's meshes merged into one face set
// with its materials in the palette. The models and face sets belong to the
// scene object. Files with a skeleton and motion (BVH, animated DirectX,
// glTF or Collada files) are posed at a time with applyAnimation, in the
// first of the file's animations until selectAnimation chooses another.
//
// Skinned meshes follow their bones. A node's face set holds its meshes in
// the node's own frame; when an animation is applied at time t, every
// vertex of a mesh with bones is recomputed from its rest position v as
//     sum over its bones b of  w_b * inverse(N(t)) * B_b(t) * O_b * v
// where N(t) is the mesh node's transform in the file's root frame, B_b(t)
// the bone node's, O_b the bone's offset matrix (from the mesh's frame to
// the bone's at rest) and w_b the vertex's weights, scaled to sum to 1.
// Vertices of the mesh that no bone weighs stay where they are in the
// node's frame (they move with the node's model). The face set recomputes
// its normals from the moved positions. Where the bones' rest transforms
// are the bind pose (B_b * O_b = N at rest), a pose at rest gives the mesh
// as the file stores it. The skinned face set carries this as its
// animation record, so shape->applyAnimation(t) gives the same positions.
class VZ_EXPORT vz_ImportedScene {
public:
    // Empty until load. Destroying the scene (or clear()) destroys every model,
    // face set, texture shape and image it made, children before parents.
    // Not copyable: it owns them.
    vz_ImportedScene();
    ~vz_ImportedScene();
    vz_ImportedScene(const vz_ImportedScene&) = delete;
    vz_ImportedScene& operator=(const vz_ImportedScene&) = delete;

    // Replaces the scene's content by the file's; on failure reports and
    // keeps the previous content.
    bool load(const std::string& path);
    // The same on a file in memory (see importModelMemory).
    bool loadMemory(const void* data, std::size_t size, const std::string& formatHint);
    // Destroys everything loaded; the scene is then as new, apart from the
    // joint shape and the texture settings.
    void clear();

    // The model of the file's root node; null while nothing is loaded.
    vz_Model* getRoot() const;
    // Models made from the file's nodes, one per node (the models of textured
    // faces are counted apart).
    int getModelCount() const { return static_cast<int>(models.size()); }
    // Null outside 0 ... getModelCount() - 1. Parents come before children.
    vz_Model* getModel(int index) const;
    // The node's name in the file; empty outside the models.
    std::string getModelName(int index) const;
    // The first model whose node has the name, or null.
    vz_Model* findModel(const std::string& name) const;
    // -1 for the root and outside the models.
    int getParentIndex(int index) const;

    // The face sets made from the nodes' meshes (owned by the scene); getShape
    // gives null outside 0 ... getShapeCount() - 1.
    int getShapeCount() const { return static_cast<int>(shapes.size()); }
    vz_IndexFaceSet* getShape(int index) const;

    // The file's animations, in file order.
    int getAnimationCount() const;
    // Empty outside 0 ... getAnimationCount() - 1 and for unnamed ones.
    std::string getAnimationName(int index) const;
    // Seconds from the first key to the last; 0 outside the animations.
    double getAnimationDuration(int index) const;
    // Chooses the animation applyAnimation plays, by number or name;
    // false, with a report (VZ_MODELIMPORT_NO_ANIMATION) and the choice
    // kept, for one the file does not have. load chooses the first.
    bool selectAnimation(const vz_AnimationChoice& animation);
    // -1 without animations.
    int getSelectedAnimation() const;

    // True when the chosen animation moves some node.
    bool hasAnimation() const;
    // The chosen animation's duration; 0 without an animation.
    double getDuration() const;
    // Places every node's model as its channels give it at the time (the
    // first pose before the start, the last after the end) and moves the
    // skinned meshes' vertices with their bones. False, with nothing moved,
    // without an animation.
    bool applyAnimation(double seconds);

    // Shows this shape (not owned) on every model that has none of its own,
    // such as the joints of a skeleton; null takes it off again.
    void setJointShape(vz_Shape* shape);

    // Off by default. With textures on, the next load reads the materials'
    // textures (see vz_TextureImport): the faces of each textured material
    // of a node become one more model, a child of the node's model placed
    // where it is, showing a vz_IFSTexture with that material; the node's
    // face set keeps the untextured faces (and is absent when none are
    // left). Skinned meshes stay untextured. These models are listed apart
    // from the models of the nodes; add both to a scene to show the file.
    void setTextureImport(bool on, const vz_TextureImport& options = vz_TextureImport());
    // Models of textured faces the last load made (none with textures off).
    int getTexturedModelCount() const { return static_cast<int>(textureModels.size()); }
    // Null outside 0 ... getTexturedModelCount() - 1.
    vz_Model* getTexturedModel(int index) const;
    // The texture shape model index shows; null outside the models.
    vz_IFSTexture* getTexturedShape(int index) const;
    // The images the textures show, each read once.
    // getImage gives null outside 0 ... getImageCount() - 1; the scene owns the
    // images.
    int getImageCount() const { return static_cast<int>(images.size()); }
    vz_Image* getImage(int index) const;

private:
    // Declared before the models, so the models (which point at the face
    // sets) go first when the scene is destroyed.
    std::vector<std::unique_ptr<vz_IndexFaceSet>> shapes;
    std::vector<std::unique_ptr<vz_Model>> models;
    std::vector<std::string> names;
    std::vector<int> parents;
    std::vector<bool> ownShape;  // per model: it shows a face set of the file
    // Shared with the animation records of the skinned face sets. Null for
    // files read by the face set's own readers and files without animations.
    std::shared_ptr<vz_NodeMotion> motion;
    std::vector<vz_IndexFaceSet*> skinned;  // not owned: face sets of `shapes` with bones
    // The textured groups: images, the texture shapes showing them and
    // their models, released models first.
    std::vector<std::unique_ptr<vz_Image>> images;
    std::vector<std::unique_ptr<vz_IFSTexture>> textureShapes;
    std::vector<std::unique_ptr<vz_Model>> textureModels;
    bool texturesOn = false;
    vz_TextureImport textureOptions;

    bool loadFrom(const char* method, const std::string& name, const void* data, std::size_t size,
                  const std::string& formatHint);
};
