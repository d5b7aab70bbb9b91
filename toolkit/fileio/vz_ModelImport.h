#pragma once

#include <memory>
#include <string>
#include <vector>

#include "math/vz_FVector.h"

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

enum vz_ModelImportError : int {
    VZ_MODELIMPORT_OPEN = 1,      // missing, unreadable or not a regular file
    VZ_MODELIMPORT_EMPTY = 2,     // a file of no bytes
    VZ_MODELIMPORT_PARSE = 3,     // the library could not read the file (its message follows)
    VZ_MODELIMPORT_NO_FACES = 4,  // read, but holds no triangles or polygons
    VZ_MODELIMPORT_INVALID = 5,   // coordinates that are not finite numbers, counts beyond int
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
bool importModelFile(const std::string& path, vz_IndexFaceSet& faceSet,
                     std::vector<vz_TexCoord>* texCoords = nullptr);

// A file loaded as a tree of models: one vz_Model per node of the file,
// hung under its parent's model and placed by the node's transform
// (position, orientation, scale), each node's meshes merged into one face set
// with its materials in the palette. The models and face sets belong to the
// scene object. Files with a skeleton and motion (BVH, animated DirectX,
// glTF or Collada files) are posed at a time with applyAnimation.
class vz_ImportedScene {
public:
    vz_ImportedScene();
    ~vz_ImportedScene();
    vz_ImportedScene(const vz_ImportedScene&) = delete;
    vz_ImportedScene& operator=(const vz_ImportedScene&) = delete;

    // Replaces the scene's content by the file's; on failure reports and
    // keeps the previous content.
    bool load(const std::string& path);
    void clear();

    // The model of the file's root node; null while nothing is loaded.
    vz_Model* getRoot() const;
    int getModelCount() const { return static_cast<int>(models.size()); }
    // Null outside 0 ... getModelCount() - 1. Parents come before children.
    vz_Model* getModel(int index) const;
    // The node's name in the file; empty outside the models.
    std::string getModelName(int index) const;
    // The first model whose node has the name, or null.
    vz_Model* findModel(const std::string& name) const;
    // -1 for the root and outside the models.
    int getParentIndex(int index) const;

    int getShapeCount() const { return static_cast<int>(shapes.size()); }
    vz_IndexFaceSet* getShape(int index) const;

    bool hasAnimation() const;
    // Seconds from the first key to the last; 0 without an animation.
    double getDuration() const;
    // Places every node's model as its channels give it at the time (the
    // first pose before the start, the last after the end). False, with
    // nothing moved, without an animation.
    bool applyAnimation(double seconds);

    // Shows this shape (not owned) on every model that has none of its own,
    // such as the joints of a skeleton; null takes it off again.
    void setJointShape(vz_Shape* shape);

private:
    // Declared before the models, so the models (which point at the face
    // sets) go first when the scene is destroyed.
    std::vector<std::unique_ptr<vz_IndexFaceSet>> shapes;
    std::vector<std::unique_ptr<vz_Model>> models;
    std::vector<std::string> names;
    std::vector<int> parents;
    std::vector<bool> ownShape;  // per model: it shows a face set of the file
    std::unique_ptr<vz_NodeMotion> motion;  // null for files read by the face set's own readers
};
