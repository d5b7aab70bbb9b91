// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/shape/vz_Texture.h>

class vz_ImportedScene;
class vz_Shape;
class vz_Scene;

// What the viewer shows: every file named on its command line loaded into
// models of one scene. Model files of every format the import route reads
// come in as trees of models (one per node of the file); pictures (BMP, PNG,
// JPEG) as a rectangle of their aspect showing them. Files that cannot be
// read are reported (by their reader, through the error channel) and left
// out; the rest stays.
class vz_ViewerContent {
public:
    vz_ViewerContent();
    ~vz_ViewerContent();
    vz_ViewerContent(const vz_ViewerContent&) = delete;
    vz_ViewerContent& operator=(const vz_ViewerContent&) = delete;

    // Loads one file; false (reported) when it could not be read.
    bool load(const std::string& path);

    // Adds every model loaded so far to the scene (and takes them out again).
    void addTo(vz_Scene& scene);
    void removeFrom(vz_Scene& scene);

    // The models loaded, parents before children (a file's textured models
    // after its nodes' models).
    const std::vector<vz_Model*>& getModels() const { return models; }
    // The name of a loaded model: its node's name in the file, else the
    // file's name; empty for models not loaded here.
    std::string getModelName(const vz_Model* model) const;

    // Whether some file loaded carries an animation that moves its nodes.
    bool hasAnimation() const;
    // The longest duration among the files' animations (seconds).
    double getAnimationDuration() const;
    // Poses every animated file at the time (wrapped round its duration).
    void applyAnimation(double seconds);
    // The names of the files loaded, in order.
    const std::vector<std::string>& getFiles() const { return files; }
    // True when pictures and no model files were loaded.
    bool hasOnlyPictures() const;
    // Triangles and vertices over all face sets loaded.
    long long getTriangleCount() const;
    long long getVertexCount() const;

    // The sphere around every vertex of every model where the models now
    // are (world coordinates); false when nothing with vertices is loaded.
    bool getBounds(vz_Vector* centre, double* radius) const;

private:
    bool loadPicture(const std::string& path);
    bool loadModelFile(const std::string& path);
    bool loadSTL(const std::string& path);

    struct Picture {
        vz_Image image;
        vz_RectTexture rectangle;
        vz_Model model;
        Picture() : model(&rectangle) {}
    };

    // An STL file: one face set, read by the face set's own reader (the
    // fastest route for the format, which carries neither nodes nor colours).
    struct Mesh {
        vz_IndexFaceSet faceSet;
        vz_Model model;
        Mesh() : model(&faceSet) {}
    };

    // Models shown without a material of their own from the file get this.
    vz_Material plainMaterial;
    std::vector<std::unique_ptr<vz_ImportedScene>> scenes;  // owned: files' model trees
    std::vector<std::unique_ptr<Picture>> pictures;         // owned
    std::vector<std::unique_ptr<Mesh>> meshes;              // owned
    // Shown on the joints of skeletons (files with nodes but no faces).
    std::vector<std::unique_ptr<vz_Sphere>> jointShapes;    // owned
    std::vector<vz_Model*> models;                          // not owned: of scenes and pictures
    std::vector<std::string> modelNames;                    // per model
    std::vector<std::string> files;
};

// The faces a shape shows: a face set's own, a textured face set's inner
// one; null for other shapes.
const vz_IndexFaceSet* faceSetOf(const vz_Shape* shape);

// Whether the name ends in an extension the picture readers take.
bool isPictureFile(const std::string& path);
