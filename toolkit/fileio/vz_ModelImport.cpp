// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_ModelImport.h>

#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_FaceSetImport.h>
#include <vz/fileio/vz_FileBytes.h>
#include <vz/fileio/vz_ImportGuard.h>
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/fileio/vz_ModelTextures.h>
#include <vz/fileio/vz_NodeMotion.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_MeshAnimation.h>
#include <vz/shape/vz_Texture.h>

namespace {

const char* const kClassName = "vz_ModelImport";

void report(const char* method, const std::string& path, vz_ModelImportError code,
            const std::string& what) {
    putError(kClassName, method, code, path + ": " + what);
}

// --- formats assimp does not read -------------------------------------------
// The face set's own readers, by extension (lower case). Each reports its
// own failures. A new hand-written reader is one more line here.

using MemoryReader = bool (*)(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                               const std::string& name);

struct HandReader {
    const char* extension;
    bool (*read)(vz_IndexFaceSet& faceSet, const std::string& path);
    MemoryReader readMemory;  // null where the reader only reports (HRC, RDS)
};

// The readers are called directly, not through the face set's table, so the
// import works whether or not the table has been installed.
const HandReader kHandReaders[] = {
    {".mqo", [](vz_IndexFaceSet& s, const std::string& p) { return vz_readFaceSetMQO(s, p, 0); },
     [](vz_IndexFaceSet& s, const char* d, std::size_t n, const std::string& name) {
         return vz_readMQOFromMemory(s, d, n, name, 0);
     }},
    {".smf", vz_readFaceSetSMF, vz_readSMFFromMemory},
    {".wrl", vz_readFaceSetVRML, vz_readVRMLFromMemory},
    {".vrml", vz_readFaceSetVRML, vz_readVRMLFromMemory},
    {".hrc", vz_readFaceSetHRC, nullptr},
    {".rds", vz_readFaceSetRDS, nullptr},
};

const HandReader* handReaderFor(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const HandReader& reader : kHandReaders) {
        if (extension == reader.extension) return &reader;
    }
    return nullptr;
}

// The name reports give a file in memory.
std::string memoryName(const std::string& formatHint) { return "memory." + formatHint; }

// --- files ------------------------------------------------------------------

// Missing, unreadable, directory or empty files are reported here, before
// the library sees them, so every reader gives the same messages.
bool checkFile(const char* method, const std::string& path) {
    vz_FileFailure failure;
    if (!checkReadableFile(path, failure)) {
        report(method, path, VZ_MODELIMPORT_OPEN, describeFileProblem(failure.problem));
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const bool empty = !file || std::fgetc(file) == EOF;
    if (file) std::fclose(file);
    if (empty) {
        report(method, path, VZ_MODELIMPORT_EMPTY, "Empty File.");
        return false;
    }
    return true;
}

// Owns the importer whose scene the gatherers read.
struct Loaded {
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
};

bool hasExtension(const std::string& path, const char* extension) {
    const std::size_t length = std::strlen(extension);
    if (path.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(path[path.size() - length + i])) != extension[i]) {
            return false;
        }
    }
    return true;
}

// Files larger than this are refused before they are read.
constexpr std::size_t kMaxImportBytes = std::size_t{1} << 31;

// The name assimp is given for a file in memory: a line end in it means no
// file can name it (an OBJ's mtllib, a buffer's uri), so the file alone is
// answered under it.
std::string assimpMemoryName(const std::string& formatHint) { return "vz memory\n." + formatHint; }

// Reads the file `path`, or, with data, the file in memory that reports
// call `path`. Either way the bytes are checked (vz_importguard) before
// assimp sees them, and assimp reads them from memory.
bool loadScene(const char* method, const std::string& path, Loaded& loaded, bool meshesNeeded,
               const void* data = nullptr, std::size_t size = 0, const std::string& formatHint = "") {
    const bool inMemory = data != nullptr || !formatHint.empty();
    vz_WholeFile file;
    if (!inMemory) {
        if (!checkFile(method, path)) return false;
        vz_FileFailure failure;
        if (!readWholeFile(path, kMaxImportBytes, file, failure)) {
            report(method, path, VZ_MODELIMPORT_OPEN, describeFileProblem(failure.problem));
            return false;
        }
        data = file.data.get();
        size = file.size;
    } else if (data == nullptr || size == 0) {
        report(method, path, VZ_MODELIMPORT_EMPTY, "Empty File.");
        return false;
    }
    std::string problem;
    const bool offByName = hasExtension(inMemory ? "." + formatHint : path, ".off");
    if (!vz_importguard::checkInput(static_cast<const char*>(data), size, offByName, problem)) {
        report(method, path, VZ_MODELIMPORT_PARSE, problem);
        return false;
    }
    const std::string assimpName = inMemory ? assimpMemoryName(formatHint) : path;
    auto* files = new vz_importguard::InputFiles(assimpName, static_cast<const char*>(data), size, inMemory,
                                                 kMaxImportBytes);
    loaded.importer.SetIOHandler(files);  // the importer owns it
    // Points and lines are dropped: a face set holds polygons only.
    loaded.importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                       aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // No stand-in meshes for skeletons (BVH): the joints are models.
    loaded.importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;
    try {
        // The file is read without steps; the steps follow only on what
        // passed the library's own check of indices and counts (its
        // triangulation aborts the process on the half-filled faces of a
        // truncated OFF file, for one).
        loaded.scene = loaded.importer.ReadFile(assimpName, 0);
        if (files->refusedLibrary()) {
            report(method, path, VZ_MODELIMPORT_PARSE, "Material Library With A Texture Statement Before newmtl.");
            return false;
        }
        // The check refuses files without meshes, which a skeleton alone
        // is: those have no indices to check and need no steps.
        const auto hasMeshes = [&loaded] {
            return loaded.scene && loaded.scene->mRootNode && loaded.scene->mNumMeshes > 0;
        };
        if (hasMeshes()) {
            loaded.scene = loaded.importer.ApplyPostProcessing(aiProcess_ValidateDataStructure);
            if (loaded.scene) loaded.scene = loaded.importer.ApplyPostProcessing(flags);
            // Checked again after the steps, unless they left no meshes
            // (a file of points and lines).
            if (hasMeshes()) loaded.scene = loaded.importer.ApplyPostProcessing(aiProcess_ValidateDataStructure);
        }
        if (loaded.scene && loaded.scene->mRootNode && loaded.scene->mNumMeshes == 0 && meshesNeeded) {
            report(method, path, VZ_MODELIMPORT_NO_FACES, "No Faces.");
            return false;
        }
    } catch (const std::exception& e) {
        report(method, path, VZ_MODELIMPORT_PARSE, std::string(e.what()) + ".");
        return false;
    }
    if (!loaded.scene || !loaded.scene->mRootNode) {
        std::string what = loaded.importer.GetErrorString();
        if (what.empty()) what = "Unreadable File";
        // The library's message names the file as it was given it.
        for (std::size_t at = what.find(assimpName); at != std::string::npos;
             at = what.find(assimpName, at + path.size())) {
            what.replace(at, assimpName.size(), path);
        }
        if (what.back() != '.') what += '.';
        report(method, path, VZ_MODELIMPORT_PARSE, what);
        return false;
    }
    if (!vz_importguard::sceneValuesFinite(*loaded.scene, problem)) {
        report(method, path, VZ_MODELIMPORT_INVALID, problem);
        return false;
    }
    return true;
}

// --- materials ----------------------------------------------------------------

float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The material's colours clamped to the ranges vz_Material accepts, so
// odd values in a file do not raise range reports.
vz_Material toMaterial(const aiMaterial& source) {
    vz_Material material;
    aiColor4D c;
    if (aiGetMaterialColor(&source, AI_MATKEY_COLOR_DIFFUSE, &c) == AI_SUCCESS) {
        material.setDiffuse(unit(c.r), unit(c.g), unit(c.b));
    }
    if (aiGetMaterialColor(&source, AI_MATKEY_COLOR_AMBIENT, &c) == AI_SUCCESS) {
        material.setAmbient(unit(c.r), unit(c.g), unit(c.b));
    }
    if (aiGetMaterialColor(&source, AI_MATKEY_COLOR_SPECULAR, &c) == AI_SUCCESS) {
        material.setSpecular(unit(c.r), unit(c.g), unit(c.b));
    }
    if (aiGetMaterialColor(&source, AI_MATKEY_COLOR_EMISSIVE, &c) == AI_SUCCESS) {
        material.setEmission(unit(c.r), unit(c.g), unit(c.b));
    }
    float value = 0.0f;
    if (aiGetMaterialFloat(&source, AI_MATKEY_SHININESS, &value) == AI_SUCCESS &&
        std::isfinite(value)) {
        material.setShininess(std::clamp(value, 0.0f, 128.0f));
    }
    if (aiGetMaterialFloat(&source, AI_MATKEY_OPACITY, &value) == AI_SUCCESS) {
        material.setAlpha(unit(value));
    }
    return material;
}

// --- gathering meshes ---------------------------------------------------------

// One bone (or the mesh's own node) moving a vertex: weight times the
// node's current transform times `bind`, which takes the vertex from where
// the face set holds it at rest into the node's frame.
struct Influence {
    int bind;  // index into Gathered::binds
    float weight;
};

struct Gathered {
    std::vector<vz_Vector> positions;
    std::vector<std::vector<int>> faces;  // 1-based corners
    std::vector<int> materialIDs;         // palette entries
    std::vector<vz_Material> palette;
    std::vector<int> paletteOf;  // file material -> palette entry, -1 while unused
    std::vector<vz_TexCoord> texCoords;
    // Animation: per vertex the influences from influenceStart[v] to
    // influenceStart[v + 1]; each bind with its node.
    std::vector<int> influenceStart{0};
    std::vector<Influence> influences;
    std::vector<aiMatrix4x4> binds;
    std::vector<int> bindNodes;
    bool skinned = false;  // some vertex has a bone's weight
};

int addBind(Gathered& out, const aiMatrix4x4& bind, int node) {
    out.binds.push_back(bind);
    out.bindNodes.push_back(node);
    return static_cast<int>(out.binds.size()) - 1;
}

// Appends the mesh's vertices (moved by toOutput) and triangles. With a
// motion, also what moves each vertex: its bones, or else the mesh's node.
bool addMesh(Gathered& out, const aiScene& scene, const aiMesh& mesh, const aiMatrix4x4& toOutput,
             const vz_NodeMotion* motion, int meshNode, std::string& problem) {
    if ((mesh.mNumVertices > 0 && !mesh.mVertices) || (mesh.mNumFaces > 0 && !mesh.mFaces)) {
        problem = "Incomplete Mesh.";
        return false;
    }
    const std::size_t base = out.positions.size();
    if (base + mesh.mNumVertices > static_cast<std::size_t>(INT_MAX) - 1) {
        problem = "Too Many Vertices.";
        return false;
    }
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D p = toOutput * mesh.mVertices[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            problem = "Coordinates Are Not Finite Numbers.";
            return false;
        }
        out.positions.emplace_back(p.x, p.y, p.z);
        if (mesh.HasTextureCoords(0)) {
            const aiVector3D& t = mesh.mTextureCoords[0][v];
            out.texCoords.emplace_back(std::isfinite(t.x) ? t.x : 0.0, std::isfinite(t.y) ? t.y : 0.0);
        } else {
            out.texCoords.emplace_back(0.0, 0.0);
        }
    }

    int material = -1;
    if (mesh.mMaterialIndex < scene.mNumMaterials && scene.mMaterials[mesh.mMaterialIndex]) {
        int& entry = out.paletteOf[mesh.mMaterialIndex];
        if (entry < 0) {
            entry = static_cast<int>(out.palette.size());
            out.palette.push_back(toMaterial(*scene.mMaterials[mesh.mMaterialIndex]));
        }
        material = entry;
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3 || !face.mIndices) continue;  // points and lines
        std::vector<int> corners(3);
        for (int k = 0; k < 3; ++k) {
            if (face.mIndices[k] >= mesh.mNumVertices) {
                problem = "Corner Number Out Of Range.";
                return false;
            }
            corners[static_cast<std::size_t>(k)] = static_cast<int>(base + face.mIndices[k]) + 1;
        }
        out.faces.push_back(std::move(corners));
        out.materialIDs.push_back(material);
    }

    if (!motion) return true;
    // Bones: weight lists per vertex of this mesh.
    std::vector<std::vector<Influence>> perVertex(mesh.mNumVertices);
    if (mesh.HasBones()) {
        aiMatrix4x4 meshRestInverse = toOutput;
        meshRestInverse.Inverse();
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            const aiBone* bone = mesh.mBones[b];
            if (!bone || (bone->mNumWeights > 0 && !bone->mWeights)) continue;
            const int node = motion->findNodeNamed(bone->mName.C_Str());
            if (node < 0) continue;
            const int bind = addBind(out, bone->mOffsetMatrix * meshRestInverse, node);
            for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                const aiVertexWeight& weight = bone->mWeights[w];
                // Weights that are not finite positive numbers would make
                // the sum meaningless; such pairs weigh nothing.
                if (weight.mVertexId < mesh.mNumVertices && weight.mWeight > 0.0f &&
                    std::isfinite(weight.mWeight)) {
                    perVertex[weight.mVertexId].push_back({bind, weight.mWeight});
                    out.skinned = true;
                }
            }
        }
    }
    int rigid = -1;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        std::vector<Influence>& list = perVertex[v];
        float sum = 0.0f;
        for (const Influence& i : list) sum += i.weight;
        if (list.empty() || !(sum > 0.0f) || !std::isfinite(sum)) {
            // Not skinned: the vertex moves with the mesh's node.
            if (rigid < 0) {
                aiMatrix4x4 inverse = toOutput;
                inverse.Inverse();
                rigid = addBind(out, inverse, meshNode);
            }
            list.assign(1, {rigid, 1.0f});
            sum = 1.0f;
        }
        for (Influence& i : list) out.influences.push_back({i.bind, i.weight / sum});
        out.influenceStart.push_back(static_cast<int>(out.influences.size()));
    }
    return true;
}

// Every mesh below node, in the frame of `frame` (its transform relative
// to the output frame); with `recurse` the nodes below too.
bool gatherNode(Gathered& out, const aiScene& scene, const aiNode& node, const aiMatrix4x4& frame,
                bool recurse, const vz_NodeMotion* motion, std::string& problem) {
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{&node, frame}};
    while (!pending.empty()) {
        const auto [current, transform] = pending.back();
        pending.pop_back();
        const int nodeIndex = motion ? motion->findNode(current) : -1;
        for (unsigned m = 0; m < current->mNumMeshes; ++m) {
            const unsigned index = current->mMeshes[m];
            if (index >= scene.mNumMeshes || !scene.mMeshes[index]) continue;
            if (!addMesh(out, scene, *scene.mMeshes[index], transform, motion, nodeIndex, problem)) {
                return false;
            }
        }
        if (!recurse) continue;
        for (unsigned c = current->mNumChildren; c-- > 0;) {
            if (current->mChildren[c]) {
                pending.emplace_back(current->mChildren[c], transform * current->mChildren[c]->mTransformation);
            }
        }
    }
    return true;
}

// The face set takes the gathered mesh through its build interface; the
// palette follows only when the build succeeded.
bool buildFaceSet(vz_IndexFaceSet& faceSet, const Gathered& in, std::string& problem) {
    if (in.faces.empty()) {
        problem = "No Faces.";
        return false;
    }
    if (in.faces.size() > static_cast<std::size_t>(INT_MAX)) {
        problem = "Too Many Faces.";
        return false;
    }
    faceSet.prepareBuild();
    if (!faceSet.buildFromLists(&in.positions, &in.faces, nullptr, false)) {
        problem = "The Mesh Was Refused.";
        return false;
    }
    faceSet.clearMaterial();
    for (const vz_Material& m : in.palette) faceSet.pushPalette(m);
    if (!in.palette.empty()) {
        for (std::size_t f = 0; f < in.materialIDs.size(); ++f) {
            if (in.materialIDs[f] >= 0) faceSet.setFaceMaterialID(static_cast<int>(f), in.materialIDs[f]);
        }
    }
    return true;
}

// --- the face set's animation record ------------------------------------------

// Moves every vertex with its nodes: at time t, the sum over its influences
// of weight * node transform at t * bind, applied to the rest position. With
// a frame node the result is taken into that node's frame at t (the skinned
// face sets of a model tree, whose model carries the node's transform).
class vz_NodeMeshAnimation : public vz_MeshAnimation {
public:
    vz_NodeMeshAnimation(std::shared_ptr<vz_NodeMotion> motion, const Gathered& in, int frameNode = -1)
        : motion(std::move(motion)),
          frameNode(frameNode),
          influenceStart(in.influenceStart),
          influences(in.influences),
          binds(in.binds),
          bindNodes(in.bindNodes) {}

    vz_Vector transform(int vertex, const vz_Vector& rest, double time) const override {
        if (vertex < 0 || static_cast<std::size_t>(vertex) + 1 >= influenceStart.size()) return rest;
        // The face set asks once per vertex with the same time: the node
        // transforms are computed once per time and animation.
        if (!(time == cachedTime) || motion->getSelectedAnimation() != cachedAnimation) {
            motion->globalsAt(time, globals);
            aiMatrix4x4 toFrame;
            if (frameNode >= 0) {
                toFrame = globals[static_cast<std::size_t>(frameNode)];
                toFrame.Inverse();
            }
            current.resize(binds.size());
            for (std::size_t b = 0; b < binds.size(); ++b) {
                current[b] = toFrame * globals[static_cast<std::size_t>(bindNodes[b])] * binds[b];
            }
            cachedTime = time;
            cachedAnimation = motion->getSelectedAnimation();
        }
        const aiVector3D p(static_cast<ai_real>(rest.x), static_cast<ai_real>(rest.y),
                           static_cast<ai_real>(rest.z));
        aiVector3D sum(0, 0, 0);
        for (int i = influenceStart[static_cast<std::size_t>(vertex)];
             i < influenceStart[static_cast<std::size_t>(vertex) + 1]; ++i) {
            const Influence& influence = influences[static_cast<std::size_t>(i)];
            sum += (current[static_cast<std::size_t>(influence.bind)] * p) * influence.weight;
        }
        return vz_Vector(sum.x, sum.y, sum.z);
    }

private:
    std::shared_ptr<vz_NodeMotion> motion;
    int frameNode;
    std::vector<int> influenceStart;
    std::vector<Influence> influences;
    std::vector<aiMatrix4x4> binds;
    std::vector<int> bindNodes;
    // Valid for cachedTime in cachedAnimation; NaN never compares equal, so
    // the first call fills them.
    mutable double cachedTime = std::numeric_limits<double>::quiet_NaN();
    mutable int cachedAnimation = -1;
    mutable std::vector<aiMatrix4x4> globals;
    mutable std::vector<aiMatrix4x4> current;
};

// The animation the choice names, or -1 with the problem told; -2 for the
// default choice on a file without animations (no record, no failure).
int chosenAnimation(const vz_NodeMotion& motion, const vz_AnimationChoice& choice, std::string& problem) {
    if (choice.byName) {
        const int found = motion.findAnimation(choice.name);
        if (found < 0) problem = "No Animation Named \"" + choice.name + "\".";
        return found;
    }
    if (choice.index == 0 && motion.getAnimationCount() == 0) return -2;
    if (choice.index < 0 || choice.index >= motion.getAnimationCount()) {
        problem = "No Animation Number " + std::to_string(choice.index) + " (the file has " +
                  std::to_string(motion.getAnimationCount()) + ").";
        return -1;
    }
    return choice.index;
}

// --- placing models -------------------------------------------------------------

// Position, orientation and scale of a node's transform (T * R * S, as the
// model's own transform is built).
void placeModel(vz_Model& model, const aiMatrix4x4& local) {
    aiVector3D scaling, position;
    aiQuaternion rotation;
    local.Decompose(scaling, rotation, position);
    model.glPlace(position.x, position.y, position.z);
    const aiMatrix3x3 r = rotation.GetMatrix();
    // The model looks along its -z axis with +y up.
    const vz_Vector dir(-r.a3, -r.b3, -r.c3);
    const vz_Vector up(r.a2, r.b2, r.c2);
    vz_Angle angle;
    vz_MatrixAdmin::vectorsToAngle(angle, dir, up);
    model.glSetAngle(angle);
    auto near1 = [](float s) { return std::fabs(s - 1.0f) < 1e-6f; };
    if (!(near1(scaling.x) && near1(scaling.y) && near1(scaling.z))) {
        const auto usable = [](float s) { return std::isfinite(s) && std::fabs(s) > 1e-8f; };
        if (usable(scaling.x) && usable(scaling.y) && usable(scaling.z)) {
            model.setScale(scaling.x, scaling.y, scaling.z);
        }
    }
}

}  // namespace

// --- entry points ---------------------------------------------------------------

namespace {

// The face set's own readers carry no animations: only the default choice
// (the first, of none) is taken.
bool refuseChoice(const char* method, const std::string& name, const vz_AnimationChoice& animation) {
    if (!animation.byName && animation.index == 0) return false;
    report(method, name, VZ_MODELIMPORT_NO_ANIMATION,
           animation.byName ? "No Animation Named \"" + animation.name + "\"."
                            : "No Animation Number " + std::to_string(animation.index) + " (the file has 0).");
    return true;
}

// The face set from a scene the importer has read (name: what reports call
// the file).
bool faceSetFromScene(const char* method, const std::string& name, const aiScene& scene,
                      vz_IndexFaceSet& faceSet, std::vector<vz_TexCoord>* texCoords,
                      const vz_AnimationChoice& animation) {
    std::shared_ptr<vz_NodeMotion> motion = std::make_shared<vz_NodeMotion>(scene);
    std::string problem;
    const int chosen = chosenAnimation(*motion, animation, problem);
    if (chosen == -1) {
        report(method, name, VZ_MODELIMPORT_NO_ANIMATION, problem);
        return false;
    }
    if (chosen >= 0) motion->selectAnimation(chosen);
    if (!motion->hasAnimation()) motion.reset();
    Gathered gathered;
    gathered.paletteOf.assign(scene.mNumMaterials, -1);
    if (!gatherNode(gathered, scene, *scene.mRootNode, scene.mRootNode->mTransformation, true,
                    motion.get(), problem)) {
        report(method, name, VZ_MODELIMPORT_INVALID, problem);
        return false;
    }
    if (gathered.faces.empty()) {
        report(method, name, VZ_MODELIMPORT_NO_FACES, "No Faces.");
        return false;
    }
    if (!buildFaceSet(faceSet, gathered, problem)) {
        report(method, name, VZ_MODELIMPORT_INVALID, problem);
        return false;
    }
    if (motion) {
        faceSet.setAnimation(std::make_unique<vz_NodeMeshAnimation>(std::move(motion), gathered));
    } else {
        faceSet.setAnimation(nullptr);
    }
    if (texCoords) texCoords->swap(gathered.texCoords);
    return true;
}

// --- textured groups ------------------------------------------------------------

// The folder a model file's external textures are resolved against.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

vz_modeltextures::Origin originOf(const char* method, const std::string& name, bool inMemory,
                                  const vz_TextureImport& options) {
    return vz_modeltextures::Origin{method, name, inMemory ? std::string() : folderOf(name),
                                    options.allowOutsideFolder};
}

// Texture coordinates for a face-set texture: fractions of the picture
// scaled to its share of the buffer while they stay within it; coordinates
// that repeat are left as fractions of the picture, which is then drawn
// resampled to fill its buffer.
std::vector<vz_TexCoord> coordinatesFor(const vz_Image& image, std::vector<vz_TexCoord> coords) {
    for (const vz_TexCoord& t : coords) {
        if (t.x < 0 || t.x > 1 || t.y < 0 || t.y > 1) return coords;
    }
    const float sx = static_cast<float>(static_cast<double>(image.getWidth()) / image.getBufferWidth());
    const float sy = static_cast<float>(static_cast<double>(image.getHeight()) / image.getBufferHeight());
    for (vz_TexCoord& t : coords) {
        t.x *= sx;
        t.y *= sy;
    }
    return coords;
}

// One material's faces with their own vertices and coordinates.
struct TexturedGroup {
    int paletteEntry = -1;
    vz_Image* image = nullptr;  // not owned: the cache's
    std::vector<vz_Vector> positions;
    std::vector<vz_TexCoord> texCoords;
    std::vector<std::vector<int>> faces;  // 1-based corners
};

// Moves the faces of every textured material out of `gathered` into groups,
// one per palette entry, and compacts what is left. Skinned gatherings stay
// whole: their vertices' influences are listed by index.
std::vector<TexturedGroup> splitTextured(Gathered& gathered, vz_modeltextures::TextureCache& cache) {
    std::vector<TexturedGroup> groups;
    if (gathered.skinned || gathered.faces.empty()) return groups;
    std::vector<int> groupOf(gathered.palette.size(), -1);
    for (std::size_t m = 0; m < gathered.paletteOf.size(); ++m) {
        const int entry = gathered.paletteOf[m];
        if (entry < 0) continue;
        vz_Image* image = cache.imageOf(static_cast<unsigned>(m));
        if (!image) continue;
        groupOf[static_cast<std::size_t>(entry)] = static_cast<int>(groups.size());
        groups.push_back(TexturedGroup{entry, image, {}, {}, {}});
    }
    if (groups.empty()) return groups;
    // Every face to its group (or to the rest), with vertices renumbered there.
    std::vector<std::vector<int>> renumber(groups.size() + 1,
                                           std::vector<int>(gathered.positions.size(), 0));
    Gathered rest;
    std::vector<std::vector<int>> restFaces;
    std::vector<int> restMaterials;
    for (std::size_t f = 0; f < gathered.faces.size(); ++f) {
        const int entry = gathered.materialIDs[f];
        const int g = entry >= 0 ? groupOf[static_cast<std::size_t>(entry)] : -1;
        std::vector<int>& map = renumber[g >= 0 ? static_cast<std::size_t>(g) : groups.size()];
        std::vector<vz_Vector>& positions = g >= 0 ? groups[static_cast<std::size_t>(g)].positions : rest.positions;
        std::vector<vz_TexCoord>& coords = g >= 0 ? groups[static_cast<std::size_t>(g)].texCoords : rest.texCoords;
        std::vector<int> face;
        for (const int corner : gathered.faces[f]) {
            int& to = map[static_cast<std::size_t>(corner - 1)];
            if (to == 0) {
                positions.push_back(gathered.positions[static_cast<std::size_t>(corner - 1)]);
                coords.push_back(gathered.texCoords[static_cast<std::size_t>(corner - 1)]);
                to = static_cast<int>(positions.size());
            }
            face.push_back(to);
        }
        if (g >= 0) {
            groups[static_cast<std::size_t>(g)].faces.push_back(std::move(face));
        } else {
            restFaces.push_back(std::move(face));
            restMaterials.push_back(entry);
        }
    }
    gathered.positions.swap(rest.positions);
    gathered.texCoords.swap(rest.texCoords);
    gathered.faces.swap(restFaces);
    gathered.materialIDs.swap(restMaterials);
    return groups;
}

// A face-set texture showing the group; null when the face set refuses it.
std::unique_ptr<vz_IFSTexture> textureFor(const TexturedGroup& group) {
    auto texture = std::make_unique<vz_IFSTexture>();
    if (!texture->getFaceSet().buildFromLists(&group.positions, &group.faces, nullptr, false)) return nullptr;
    texture->setTexCoords(coordinatesFor(*group.image, group.texCoords));
    texture->setImage(group.image);
    texture->setSamplingMode(VZ_SAMPLING_LINEAR);
    return texture;
}

}  // namespace

bool importModelFile(const std::string& path, vz_IndexFaceSet& faceSet,
                     std::vector<vz_TexCoord>* texCoords, const vz_AnimationChoice& animation) {
    const char* method = "importModelFile";
    if (const HandReader* reader = handReaderFor(path)) {
        if (!checkFile(method, path) || refuseChoice(method, path, animation)) return false;
        if (!reader->read(faceSet, path)) return false;
        if (texCoords) texCoords->assign(static_cast<std::size_t>(faceSet.getVertexCount()), vz_TexCoord());
        return true;
    }
    Loaded loaded;
    if (!loadScene(method, path, loaded, true)) return false;
    try {
        return faceSetFromScene(method, path, *loaded.scene, faceSet, texCoords, animation);
    } catch (const std::bad_alloc&) {
        report(method, path, VZ_MODELIMPORT_INVALID, "Out Of Memory.");
        return false;
    }
}

bool importModelMemory(const void* data, std::size_t size, const std::string& formatHint,
                       vz_IndexFaceSet& faceSet, std::vector<vz_TexCoord>* texCoords,
                       const vz_AnimationChoice& animation) {
    const char* method = "importModelMemory";
    const std::string name = memoryName(formatHint);
    const HandReader* reader = handReaderFor(name);
    if (reader && reader->readMemory) {
        if (!data || size == 0) {
            report(method, name, VZ_MODELIMPORT_EMPTY, "Empty File.");
            return false;
        }
        if (refuseChoice(method, name, animation)) return false;
        if (!reader->readMemory(faceSet, static_cast<const char*>(data), size, name)) return false;
        if (texCoords) texCoords->assign(static_cast<std::size_t>(faceSet.getVertexCount()), vz_TexCoord());
        return true;
    }
    Loaded loaded;
    if (!loadScene(method, name, loaded, true, data, size, formatHint)) return false;
    try {
        return faceSetFromScene(method, name, *loaded.scene, faceSet, texCoords, animation);
    } catch (const std::bad_alloc&) {
        report(method, name, VZ_MODELIMPORT_INVALID, "Out Of Memory.");
        return false;
    }
}

bool listModelAnimations(const std::string& path, std::vector<vz_AnimationInfo>& animations) {
    const char* method = "listModelAnimations";
    if (handReaderFor(path)) {
        if (!checkFile(method, path)) return false;
        animations.clear();
        return true;
    }
    Loaded loaded;
    if (!loadScene(method, path, loaded, false)) return false;
    try {
        const vz_NodeMotion motion(*loaded.scene);
        std::vector<vz_AnimationInfo> list(static_cast<std::size_t>(motion.getAnimationCount()));
        for (int a = 0; a < motion.getAnimationCount(); ++a) {
            list[static_cast<std::size_t>(a)].name = motion.getAnimationName(a);
            list[static_cast<std::size_t>(a)].duration = motion.getAnimationDuration(a);
        }
        animations.swap(list);
    } catch (const std::bad_alloc&) {
        report(method, path, VZ_MODELIMPORT_INVALID, "Out Of Memory.");
        return false;
    }
    return true;
}

vz_ImportedScene::vz_ImportedScene() = default;

vz_ImportedScene::~vz_ImportedScene() { clear(); }

void vz_ImportedScene::clear() {
    // Children first, so no model outlives the face set it shows or is left
    // to release children that are already gone; the textured models hang
    // under the nodes' models.
    for (auto m = textureModels.rbegin(); m != textureModels.rend(); ++m) m->reset();
    textureModels.clear();
    textureShapes.clear();
    images.clear();
    for (auto m = models.rbegin(); m != models.rend(); ++m) m->reset();
    models.clear();
    skinned.clear();
    shapes.clear();
    names.clear();
    parents.clear();
    ownShape.clear();
    motion.reset();
}

bool vz_ImportedScene::load(const std::string& path) { return loadFrom("load", path, nullptr, 0, ""); }

bool vz_ImportedScene::loadMemory(const void* data, std::size_t size, const std::string& formatHint) {
    return loadFrom("loadMemory", memoryName(formatHint), data, size, formatHint);
}

bool vz_ImportedScene::loadFrom(const char* method, const std::string& name, const void* data,
                                std::size_t size, const std::string& formatHint) {
    const bool inMemory = !formatHint.empty();
    std::vector<std::unique_ptr<vz_IndexFaceSet>> newShapes;
    std::vector<std::unique_ptr<vz_Model>> newModels;
    std::vector<std::string> newNames;
    std::vector<int> newParents;
    std::vector<bool> newOwnShape;
    std::vector<vz_IndexFaceSet*> newSkinned;
    std::shared_ptr<vz_NodeMotion> newMotion;
    std::unique_ptr<vz_modeltextures::TextureCache> textureCache;
    std::vector<std::unique_ptr<vz_Image>> newImages;
    std::vector<std::unique_ptr<vz_IFSTexture>> newTextureShapes;
    // Models go before their face sets whichever way this function leaves.
    struct ModelsFirst {
        std::vector<std::unique_ptr<vz_Model>>& models;
        ~ModelsFirst() {
            for (auto m = models.rbegin(); m != models.rend(); ++m) m->reset();
        }
    };
    std::vector<std::unique_ptr<vz_Model>> newTextureModels;
    ModelsFirst modelsFirst{newModels};
    ModelsFirst textureModelsFirst{newTextureModels};

    try {
        const HandReader* reader = handReaderFor(name);
        if (reader && (!inMemory || reader->readMemory)) {
            auto shape = std::make_unique<vz_IndexFaceSet>();
            if (inMemory) {
                if (!data || size == 0) {
                    report(method, name, VZ_MODELIMPORT_EMPTY, "Empty File.");
                    return false;
                }
                if (!reader->readMemory(*shape, static_cast<const char*>(data), size, name)) return false;
            } else {
                if (!checkFile(method, name)) return false;
                if (!reader->read(*shape, name)) return false;
            }
            newModels.push_back(std::make_unique<vz_Model>(shape.get()));
            newShapes.push_back(std::move(shape));
            newNames.emplace_back();
            newParents.push_back(-1);
            newOwnShape.push_back(true);
        } else {
            Loaded loaded;
            if (!loadScene(method, name, loaded, false, data, size, formatHint)) return false;
            const aiScene& scene = *loaded.scene;
            newMotion = std::make_shared<vz_NodeMotion>(scene);
            if (texturesOn) {
                textureCache = std::make_unique<vz_modeltextures::TextureCache>(
                    scene, originOf(method, name, inMemory, textureOptions));
            }
            // Bones matter only when something can move them.
            const vz_NodeMotion* skinMotion = newMotion->getAnimationCount() > 0 ? newMotion.get() : nullptr;
            std::vector<int> paletteOf(scene.mNumMaterials, -1);
            for (int n = 0; n < newMotion->getNodeCount(); ++n) {
                // The node's own meshes, in its own frame: the model carries
                // the transform.
                Gathered gathered;
                gathered.paletteOf = paletteOf;
                std::string problem;
                const aiNode* source = newMotion->getSource(n);
                auto model = std::make_unique<vz_Model>(nullptr);
                const int parent = newMotion->getParent(n);
                if (parent >= 0) model->setParentModel(newModels[static_cast<std::size_t>(parent)].get(), false);
                placeModel(*model, newMotion->getRestLocal(n));
                bool hasShape = false;
                if (source && !gatherNode(gathered, scene, *source, aiMatrix4x4(), false, skinMotion, problem)) {
                    report(method, name, VZ_MODELIMPORT_INVALID, problem);
                    return false;
                }
                std::vector<TexturedGroup> groups;
                if (texturesOn) groups = splitTextured(gathered, *textureCache);
                for (const TexturedGroup& group : groups) {
                    std::unique_ptr<vz_IFSTexture> texture = textureFor(group);
                    if (!texture) continue;
                    auto textured = std::make_unique<vz_Model>(texture.get());
                    textured->setParentModel(model.get(), false);
                    textured->setDrawFlags(VZ_DRAW_TEXTURE);
                    textured->assignMaterial(gathered.palette[static_cast<std::size_t>(group.paletteEntry)]);
                    newTextureShapes.push_back(std::move(texture));
                    newTextureModels.push_back(std::move(textured));
                }
                if (!gathered.faces.empty()) {
                    auto shape = std::make_unique<vz_IndexFaceSet>();
                    if (!buildFaceSet(*shape, gathered, problem)) {
                        report(method, name, VZ_MODELIMPORT_INVALID, problem);
                        return false;
                    }
                    if (gathered.skinned) {
                        shape->setAnimation(std::make_unique<vz_NodeMeshAnimation>(newMotion, gathered, n));
                        newSkinned.push_back(shape.get());
                    }
                    model->attachShape(shape.get());
                    if (!gathered.palette.empty()) {
                        model->assignMaterial(gathered.palette.front());
                        if (gathered.palette.size() > 1) model->setMaterialSource(VZ_MATSRC_SHAPE);
                    }
                    newShapes.push_back(std::move(shape));
                    hasShape = true;
                }
                newModels.push_back(std::move(model));
                newNames.push_back(newMotion->getName(n));
                newParents.push_back(parent);
                // A node whose faces all went to textured models has its shapes too.
                newOwnShape.push_back(hasShape || !groups.empty());
            }
            if (newMotion->getAnimationCount() == 0) newMotion.reset();
            if (textureCache) newImages = textureCache->takeImages();
        }
    } catch (const std::bad_alloc&) {
        report(method, name, VZ_MODELIMPORT_INVALID, "Out Of Memory.");
        return false;
    }
    clear();
    shapes.swap(newShapes);
    models.swap(newModels);
    names.swap(newNames);
    parents.swap(newParents);
    ownShape.swap(newOwnShape);
    skinned.swap(newSkinned);
    motion = std::move(newMotion);
    images.swap(newImages);
    textureShapes.swap(newTextureShapes);
    textureModels.swap(newTextureModels);
    return true;
}

vz_Model* vz_ImportedScene::getRoot() const { return models.empty() ? nullptr : models.front().get(); }

vz_Model* vz_ImportedScene::getModel(int index) const {
    if (index < 0 || index >= getModelCount()) return nullptr;
    return models[static_cast<std::size_t>(index)].get();
}

std::string vz_ImportedScene::getModelName(int index) const {
    if (index < 0 || index >= getModelCount()) return std::string();
    return names[static_cast<std::size_t>(index)];
}

vz_Model* vz_ImportedScene::findModel(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return models[i].get();
    }
    return nullptr;
}

int vz_ImportedScene::getParentIndex(int index) const {
    if (index < 0 || index >= getModelCount()) return -1;
    return parents[static_cast<std::size_t>(index)];
}

vz_IndexFaceSet* vz_ImportedScene::getShape(int index) const {
    if (index < 0 || index >= getShapeCount()) return nullptr;
    return shapes[static_cast<std::size_t>(index)].get();
}

int vz_ImportedScene::getAnimationCount() const { return motion ? motion->getAnimationCount() : 0; }

std::string vz_ImportedScene::getAnimationName(int index) const {
    return motion ? motion->getAnimationName(index) : std::string();
}

double vz_ImportedScene::getAnimationDuration(int index) const {
    return motion ? motion->getAnimationDuration(index) : 0.0;
}

bool vz_ImportedScene::selectAnimation(const vz_AnimationChoice& animation) {
    std::string problem;
    const int chosen = motion ? chosenAnimation(*motion, animation, problem) : -1;
    if (chosen < 0) {
        if (problem.empty()) {
            problem = animation.byName ? "No Animation Named \"" + animation.name + "\"."
                                       : "No Animation Number " + std::to_string(animation.index) +
                                             " (the file has 0).";
        }
        putError(kClassName, "selectAnimation", VZ_MODELIMPORT_NO_ANIMATION, problem);
        return false;
    }
    motion->selectAnimation(chosen);
    return true;
}

int vz_ImportedScene::getSelectedAnimation() const { return motion ? motion->getSelectedAnimation() : -1; }

bool vz_ImportedScene::hasAnimation() const { return motion && motion->hasAnimation(); }

double vz_ImportedScene::getDuration() const { return motion ? motion->getDuration() : 0.0; }

bool vz_ImportedScene::applyAnimation(double seconds) {
    if (!hasAnimation()) return false;
    for (int n = 0; n < getModelCount(); ++n) {
        placeModel(*models[static_cast<std::size_t>(n)], motion->localAt(n, seconds));
    }
    for (vz_IndexFaceSet* shape : skinned) shape->applyAnimation(seconds);
    return true;
}

void vz_ImportedScene::setJointShape(vz_Shape* shape) {
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (!ownShape[i]) models[i]->attachShape(shape);
    }
}

void vz_ImportedScene::setTextureImport(bool on, const vz_TextureImport& options) {
    texturesOn = on;
    textureOptions = options;
}

vz_Model* vz_ImportedScene::getTexturedModel(int index) const {
    if (index < 0 || index >= getTexturedModelCount()) return nullptr;
    return textureModels[static_cast<std::size_t>(index)].get();
}

vz_IFSTexture* vz_ImportedScene::getTexturedShape(int index) const {
    if (index < 0 || index >= getTexturedModelCount()) return nullptr;
    return textureShapes[static_cast<std::size_t>(index)].get();
}

vz_Image* vz_ImportedScene::getImage(int index) const {
    if (index < 0 || index >= getImageCount()) return nullptr;
    return images[static_cast<std::size_t>(index)].get();
}

bool importTexturedModelFile(const std::string& path, vz_IFSTexture& texture, vz_Image& image,
                             const vz_TextureImport& options) {
    const char* method = "importTexturedModelFile";
    if (handReaderFor(path)) {
        // The hand-written formats carry no textures.
        std::vector<vz_TexCoord> coords;
        if (!importModelFile(path, texture.getFaceSet(), &coords)) return false;
        texture.setTexCoords(coords);
        return true;
    }
    Loaded loaded;
    if (!loadScene(method, path, loaded, true)) return false;
    try {
        std::vector<vz_TexCoord> coords;
        if (!faceSetFromScene(method, path, *loaded.scene, texture.getFaceSet(), &coords, vz_AnimationChoice())) {
            return false;
        }
        // The textures of the materials the faces use, in the order of first use.
        const aiScene& scene = *loaded.scene;
        vz_modeltextures::TextureCache cache(scene, originOf(method, path, false, options));
        std::vector<vz_Image*> used;
        std::vector<bool> seen(scene.mNumMaterials, false);
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            const aiMesh* mesh = scene.mMeshes[m];
            if (!mesh || mesh->mMaterialIndex >= scene.mNumMaterials || seen[mesh->mMaterialIndex]) continue;
            seen[mesh->mMaterialIndex] = true;
            vz_Image* found = cache.imageOf(mesh->mMaterialIndex);
            if (found && std::find(used.begin(), used.end(), found) == used.end()) used.push_back(found);
        }
        if (used.size() > 1) {
            report(method, path, VZ_MODELIMPORT_TEXTURE,
                   formatText("%d Textures: Only The First Is Shown (vz_ImportedScene Shows Each).",
                              static_cast<int>(used.size())));
        }
        if (!used.empty() && !image.copyImage(*used.front())) {
            report(method, path, VZ_MODELIMPORT_INVALID, "Out Of Memory.");
            return false;
        }
        texture.setTexCoords(used.empty() ? coords : coordinatesFor(image, coords));
        if (!used.empty()) {
            texture.setImage(&image);
            texture.setSamplingMode(VZ_SAMPLING_LINEAR);
        }
        return true;
    } catch (const std::bad_alloc&) {
        report(method, path, VZ_MODELIMPORT_INVALID, "Out Of Memory.");
        return false;
    }
}
