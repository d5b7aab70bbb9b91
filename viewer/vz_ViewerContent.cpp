// SPDX-License-Identifier: MIT
#include "vz_ViewerContent.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ModelImport.h>
#include <vz/math/vz_Matrix.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_IndexFaceSet.h>

namespace {

// The text after the last dot, in lower case and without the dot. A last dot that stands before
// the last slash belongs to a directory, so "a/B.STL" gives "stl" while "set.1/model" gives an
// empty string, as a name without a dot does.
std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // tolower is only defined for values an unsigned char can hold (and EOF), hence the parameter
    // type: a plain char from a non-ASCII name may be negative.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The world positions of what a model shows: a face set's vertices, a
// rectangle's corners.
template <class Visit>
void visitWorldPoints(const vz_Model& model, Visit&& visit) {
    // Nodes that only group others carry no shape and contribute no points.
    const vz_Shape* shape = model.getAttachedShape();
    if (shape == nullptr) return;
    const vz_Matrix toWorld = model.getGlobalTransform();
    if (const vz_IndexFaceSet* faceSet = faceSetOf(shape)) {
        for (int i = 0; i < faceSet->getVertexCount(); ++i) {
            vz_Vector p = faceSet->getVertexPosition(i);
            p *= toWorld;
            visit(p);
        }
    } else if (shape->getType() == VZ_RECTTEXTURE) {
        const auto* rect = static_cast<const vz_RectTexture*>(shape);
        // Half sizes, since the corners lie either side of the model's origin in its plane z = 0:
        // a 4 by 2 rectangle has them at (-2, -1), (-2, 1), (2, -1) and (2, 1) before the
        // transform.
        const double w = rect->getWidth() / 2.0;
        const double h = rect->getHeight() / 2.0;
        for (const double sx : {-1.0, 1.0})
            for (const double sy : {-1.0, 1.0}) {
                vz_Vector p(sx * w, sy * h, 0.0);
                p *= toWorld;
                visit(p);
            }
    }
}

}  // namespace

// A null shape fails both casts and gives null, so callers may pass getAttachedShape() unchecked.
const vz_IndexFaceSet* faceSetOf(const vz_Shape* shape) {
    if (const auto* faceSet = dynamic_cast<const vz_IndexFaceSet*>(shape)) return faceSet;
    if (const auto* textured = dynamic_cast<const vz_IFSTexture*>(shape)) return &textured->getFaceSet();
    return nullptr;
}

// Goes by the name alone, in upper or lower case; the file is not opened.
bool isPictureFile(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp";
}

vz_ViewerContent::vz_ViewerContent() {
    plainMaterial.setAmbient(0.25f, 0.25f, 0.27f);
    plainMaterial.setDiffuse(0.72f, 0.72f, 0.75f);
    plainMaterial.setSpecular(0.3f, 0.3f, 0.3f);
    plainMaterial.setShininess(24.0f);
}

// Defined here because the header only declares vz_ImportedScene, and unique_ptr needs the
// complete type to delete it.
vz_ViewerContent::~vz_ViewerContent() = default;

// False when nothing is loaded at all; an STL mesh counts against it just as a model file does.
bool vz_ViewerContent::hasOnlyPictures() const {
    return !pictures.empty() && scenes.empty() && meshes.empty();
}

// The extension picks the reader, and whatever is neither a picture nor STL goes to the model
// import. Only files that loaded enter the list of files.
bool vz_ViewerContent::load(const std::string& path) {
    const bool loaded = isPictureFile(path)                ? loadPicture(path)
                        : lowerExtension(path) == "stl" ? loadSTL(path)
                                                        : loadModelFile(path);
    if (loaded) files.push_back(path);
    return loaded;
}

bool vz_ViewerContent::loadPicture(const std::string& path) {
    auto picture = std::make_unique<Picture>();
    // Leaves before any list is touched, so a failed file leaves no trace; the other loaders do
    // the same.
    if (!loadTexture(path, picture->rectangle, picture->image)) return false;
    // A rectangle two units high, as wide as the picture's aspect asks.
    const float aspect = static_cast<float>(picture->image.getWidth()) /
                         static_cast<float>(std::max(picture->image.getHeight(), 1));
    // An 800 by 400 picture has aspect 2 and becomes 4 by 2 units.
    picture->rectangle.setSize(2.0f * aspect, 2.0f);
    picture->rectangle.setTextureMode(VZ_TEXMODE_REPLACE);
    picture->model.setDrawFlags(VZ_DRAW_TEXTURE);
    picture->model.setPickable(true);
    // Pictures loaded together stand side by side.
    double x = 0.0;
    // Adds up the widths so far with a gap of 0.2 after each, which gives the new left edge; half
    // the own width then leads to the centre. A first picture 4 wide sits at x = 2, a second one 2
    // wide at 4.2 + 1 = 5.2.
    for (const auto& other : pictures) x += other->rectangle.getWidth() + 0.2;
    picture->model.glPlace(x + picture->rectangle.getWidth() / 2.0, 0.0, 0.0);
    // The raw pointer stays good after the move below: the Picture lives on the heap and only its
    // owner changes. Models and names must grow together, as getModelName pairs them by index.
    models.push_back(&picture->model);
    modelNames.push_back(path);
    pictures.push_back(std::move(picture));
    return true;
}

bool vz_ViewerContent::loadSTL(const std::string& path) {
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->faceSet.importSTL(path)) return false;
    mesh->model.assignMaterial(plainMaterial);
    mesh->model.setDrawFlags(VZ_DRAW_BOTH_FACES);
    mesh->model.setPickable(true);
    models.push_back(&mesh->model);
    modelNames.push_back(path);
    meshes.push_back(std::move(mesh));
    return true;
}

bool vz_ViewerContent::loadModelFile(const std::string& path) {
    auto scene = std::make_unique<vz_ImportedScene>();
    // The materials' textures show on their faces.
    scene->setTextureImport(true);
    if (!scene->load(path)) return false;
    // Textured faces sit in models of their own, so a file with nothing but those must not be
    // mistaken for a skeleton.
    bool anyShape = scene->getTexturedModelCount() > 0;
    for (int i = 0; i < scene->getModelCount(); ++i)
        anyShape = anyShape || scene->getModel(i)->getAttachedShape() != nullptr;
    if (!anyShape && scene->getModelCount() > 0) {
        // A skeleton: a ball on every joint, sized by how far the joints spread.
        double spread = 0.0;
        // The spread is the largest distance of any joint from the first one. A spread of 10 gives
        // a ball size of 0.6; joints all in one place give a spread of 0 and take 0.5, as a ball
        // of size 0 would not show.
        const vz_Vector root = scene->getModel(0)->getGlobalPos();
        for (int i = 0; i < scene->getModelCount(); ++i)
            spread = std::max(spread, (scene->getModel(i)->getGlobalPos() - root).length());
        auto ball = std::make_unique<vz_Sphere>(12, spread > 0.0 ? spread * 0.06 : 0.5);
        scene->setJointShape(ball.get());
        // Kept here because the scene was handed a raw pointer only.
        jointShapes.push_back(std::move(ball));
    }
    for (int i = 0; i < scene->getModelCount(); ++i) {
        vz_Model* model = scene->getModel(i);
        const vz_Shape* shape = model->getAttachedShape();
        if (const auto* faceSet = dynamic_cast<const vz_IndexFaceSet*>(shape)) {
            // Face sets without a palette of their own show the plain grey.
            if (faceSet->getFaceCount() > 0 && faceSet->getFaceMaterialID(0) < 0)
                model->assignMaterial(plainMaterial);
        }
        // Both sides: files disagree about which way their faces wind, and an
        // open surface seen from behind must not vanish.
        if (shape != nullptr) model->setDrawFlags(VZ_DRAW_BOTH_FACES);
        model->setPickable(true);
        // Nodes without a shape are listed too, so users of getModels() must check the attached
        // shape.
        models.push_back(model);
        const std::string name = scene->getModelName(i);
        modelNames.push_back(name.empty() ? path : name);
    }
    for (int i = 0; i < scene->getTexturedModelCount(); ++i) {
        vz_Model* model = scene->getTexturedModel(i);
        model->setPickable(true);
        models.push_back(model);
        // Named after the node whose textured faces it shows.
        std::string name;
        // Stops at the first match with a name; if the parent has none, the file's path is used
        // instead.
        for (int j = 0; j < scene->getModelCount() && name.empty(); ++j)
            if (scene->getModel(j) == model->getParentModel()) name = scene->getModelName(j);
        modelNames.push_back(name.empty() ? path : name);
    }
    scenes.push_back(std::move(scene));
    return true;
}

std::string vz_ViewerContent::getModelName(const vz_Model* model) const {
    for (std::size_t i = 0; i < models.size(); ++i)
        if (models[i] == model) return modelNames[i];
    return std::string();
}

bool vz_ViewerContent::hasAnimation() const {
    for (const auto& scene : scenes)
        if (scene->hasAnimation()) return true;
    return false;
}

// 0 when no file is animated.
double vz_ViewerContent::getAnimationDuration() const {
    double longest = 0.0;
    for (const auto& scene : scenes)
        if (scene->hasAnimation()) longest = std::max(longest, scene->getDuration());
    return longest;
}

void vz_ViewerContent::applyAnimation(double seconds) {
    for (const auto& scene : scenes) {
        if (!scene->hasAnimation()) continue;
        // Each file wraps round its own duration: at 5 seconds an animation of 2 seconds stands at
        // 1 and one of 3 seconds at 2. Without a duration the time is 0, because fmod by zero
        // gives NaN.
        const double duration = scene->getDuration();
        scene->applyAnimation(duration > 0.0 ? std::fmod(seconds, duration) : 0.0);
    }
}

void vz_ViewerContent::addTo(vz_Scene& scene) {
    for (vz_Model* model : models) scene.addModel(model);
}

void vz_ViewerContent::removeFrom(vz_Scene& scene) {
    for (vz_Model* model : models) scene.removeModel(model);
}

long long vz_ViewerContent::getTriangleCount() const {
    long long count = 0;
    for (const vz_Model* model : models) {
        const vz_IndexFaceSet* faceSet = faceSetOf(model->getAttachedShape());
        if (faceSet == nullptr) continue;
        // A face set with four corners per face counts two triangles for each, so 100 faces make
        // 200. The cast comes first so that the product is formed in long long.
        count += static_cast<long long>(faceSet->getFaceCount()) * (faceSet->getCornerCount() == 4 ? 2 : 1);
    }
    return count;
}

long long vz_ViewerContent::getVertexCount() const {
    long long count = 0;
    // Counts per model: a face set attached to two models is counted twice.
    for (const vz_Model* model : models) {
        if (const vz_IndexFaceSet* faceSet = faceSetOf(model->getAttachedShape()))
            count += faceSet->getVertexCount();
    }
    return count;
}

// Both pointers must be valid; they are written only on success. For the points (0, 0, 0), (4, 0,
// 0) and (2, 1, 0) the centre is (2, 0.5, 0) and the radius about 2.06.
bool vz_ViewerContent::getBounds(vz_Vector* centre, double* radius) const {
    // The box around every point gives the centre; the farthest point from
    // it the radius (never more than half the box's diagonal, so close).
    bool any = false;
    vz_Vector low;
    vz_Vector high;
    for (const vz_Model* model : models) {
        visitWorldPoints(*model, [&](const vz_Vector& p) {
            // One infinite coordinate would carry the middle of the box off to infinity. The
            // second pass has to leave out the same points, or the radius would become infinite.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
            // The first point sets both corners; growing from the initial vectors instead would
            // pull a place into the box where no point lies.
            if (!any) {
                low = high = p;
                any = true;
                return;
            }
            low = vz_Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = vz_Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        });
    }
    if (!any) return false;
    const vz_Vector middle = (low + high) * 0.5;
    double farthest = 0.0;
    // A pass of its own, since the middle is known only once every point has been seen.
    for (const vz_Model* model : models) {
        visitWorldPoints(*model, [&](const vz_Vector& p) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
            farthest = std::max(farthest, (p - middle).length());
        });
    }
    *centre = middle;
    *radius = farthest;
    return true;
}
