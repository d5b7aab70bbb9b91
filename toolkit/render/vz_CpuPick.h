#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/vz_Export.h"
#include "math/vz_Vector.h"
#include "render/vz_SceneBVH.h"

class vz_DisplayLink;
class vz_IndexFaceSet;
class vz_Model;
class vz_PickData;

// How a graphics engine answers pickElements.
enum vz_PickMethod : int {
    VZ_PICK_CPU = 0,        // geometric tests on the CPU (vz_CpuPick), the default
    VZ_PICK_GL_SELECT = 1,  // the scene drawn once more in GL selection mode
};

// The nearest face along a ray (vz_CpuPick::pickRay).
struct vz_RayHit {
    vz_Model* model = nullptr;  // not owned
    int face = -1;              // face index in the model's shape (0 for one-face textures)
    vz_Vector point;            // world coordinates
    double distance = 0.0;      // world units from the ray's origin
};

// Picking without drawing: the answer of the GL selection pass worked out
// on the CPU. The view's projection, the pick matrix around the window point,
// the camera and every model's transform are combined into six planes in the
// model's own coordinates; a model whose bounding sphere lies outside goes
// no further (a hierarchy over the models' world bounding spheres,
// vz_SceneBVH, finds the models that may be hit without visiting the
// others); inside, the face set's bounding-volume hierarchy (vz_MeshBVH)
// gives the candidate faces, and through them the edges and vertices; each
// candidate is then clipped exactly against the planes as GL's clipper does:
// a vertex inside or on the planes is hit, an edge whose clipped part has
// length, a face whose clipped polygon keeps three corners, after back-face
// culling as the face renderer sets it up. A hit's near and far depths are
// the least and greatest window depth of its clipped part.
//
// Entries come in the order GL reports them, which is the drawing order, not
// depth: models in list order (overlays last), per model its faces, then its
// vertices, then its edges, each by increasing index. Every element is
// drawn under its own name, so no two entries ever tie for a place.
//
// Differences from the selection pass: a model's draw hooks (beforeDraw,
// afterDraw) are not called, so whatever they draw is not picked; there is
// no selection buffer, so a pick of more than 512 elements still delivers
// them all; and a depth of exactly 1 (the far plane, or a face seen edge-on,
// whose polygon offset is unbounded) is reported as 1, where Mesa's
// selection records wrap it round to 0.
class VZ_EXPORT vz_CpuPick {
public:
    // The GL state a pick depends on, as GL has it when the pick starts.
    // The texture renderer does not set culling itself, so texture shapes
    // are culled the way the last face-drawing model before them left it.
    // GL's clipper hands faces on with the polygon offset applied, so face
    // depths include it.
    struct DrawState {
        bool cullEnabled = true;
        bool cullFront = false;  // false: back faces are culled
        bool offsetEnabled = false;
        double offsetFactor = 0.0;
        double offsetUnits = 0.0;
    };

    vz_CpuPick() = default;

    // The depth step GL's selection pass scales the polygon offset's units
    // by. It is its clipper's own, not the depth buffer's, and Mesa leaves it
    // at zero there: only the slope term moves the depths of picked faces.
    static constexpr double kOffsetUnitDepth = 0.0;

    // Replaces the entries of data by the elements the selection pass would
    // report for a pickSize x pickSize pixel area centred on window point
    // (x, y) (y downward) of a viewWidth x viewHeight view showing link.
    // A null link or a pick size below 1 leaves data empty; a null data is
    // ignored.
    void pick(const vz_DisplayLink* link, int viewWidth, int viewHeight, int pickSize, int x,
              int y, const DrawState& state, vz_PickData* data);

    // The nearest face of a pickable model crossed by the ray origin +
    // t * direction, t >= 0 (world coordinates), among the faces a pick
    // would find: faces of models drawing faces, seen from the side their
    // draw flags show (front, back or both), and texture shapes from either
    // side. Equal distances go to the model drawn first, then to the lower
    // face index. False (hit untouched) for a null link or hit, a null
    // direction, or no face on the ray. The hierarchy over the models
    // (see pick) leaves out the models the ray passes by.
    bool pickRay(const vz_DisplayLink* link, const vz_Vector& origin, const vz_Vector& direction,
                 vz_RayHit* hit);

    // Widens (positive) or narrows (negative) the pick volume by this
    // fraction of its half-size, in x and y and in depth, and then decides
    // faces seen within that fraction of edge-on as facing either way (wide)
    // or culled (narrow). 0, the default, is the exact test. The selection
    // pass computes in single precision; comparisons with it use a margin
    // either side to tell rounding from a real difference.
    void setMargin(double margin) { this->margin = margin; }
    double getMargin() const { return margin; }

    // Heap bytes of the hierarchy over the models of the last link picked
    // (0 before the first pick), and how often it was built from scratch and
    // refitted after some of its models moved: for benchmarks and tests.
    std::size_t getSceneByteCount() const;
    int getSceneBuildCount() const { return sceneBuilds; }
    int getSceneRefitCount() const { return sceneRefits; }

private:
    // Brings the hierarchy over link's models up to date (see the members).
    void updateScene(const vz_DisplayLink* link);
    void buildScene(const vz_DisplayLink* link);
    // The draw flags of the model that sets the face culling for the entry
    // at index (models, then overlays) as the drawing walks the lists, or -1
    // where none before it does.
    std::int64_t cullingFlagsBefore(const vz_DisplayLink* link, int index);

    double margin = 0.0;

    // The hierarchy over the world bounding spheres of the models of the
    // link picked last. Entries of the link's model list, then of its
    // overlay list, are numbered in that order (their index). A model whose
    // face set (its own or its texture's) has bounds is an item of the
    // hierarchy; one without bounds (point and line sets, texture shapes
    // without a face set) or with non-finite world bounds is tested on every
    // pick; an empty face set, a null model or shape never hit anything.
    //
    // What makes it stale; each pick first compares the stamps it was built
    // at with the latest (O(1)), and only on a difference looks further:
    // - another link, or a change of its lists (getListRevision): rebuilt;
    // - a model attaching or losing a shape (vz_Revision::ATTACHMENT):
    //   rebuilt;
    // - any placement change in the process (PLACEMENT, also a camera's) or
    //   change of a mesh (BOUNDS): each item whose model or an ancestor has
    //   a newer placement stamp, or whose face set a newer mesh stamp, gets
    //   its sphere recomputed and the boxes above it refitted (all boxes at
    //   once when more than a quarter of the items changed); when a mesh
    //   became empty or bounds non-finite, an empty one got faces, or the
    //   refitted spheres since the build reach four times the items (the
    //   boxes of wandering models grow loose), the hierarchy is rebuilt.
    // Draw flags and pickable switches are read on every pick, so they do
    // not touch the hierarchy; the culling that texture shapes inherit from
    // the models drawn before them is worked out once per DRAWING revision
    // and build (cullingBefore), when a texture shape is first a candidate.
    struct SceneItem {
        vz_Model* model;               // not owned; listed in sceneLink
        const vz_IndexFaceSet* bounds;  // not owned; shown by the model
        int index;                     // entry number in the lists
        bool parented;                 // the model had a parent when built or last refitted
    };
    const vz_DisplayLink* sceneLink = nullptr;  // not owned; only compared
    std::uint64_t sceneListRevision = 0;
    std::uint64_t sceneAttachmentRevision = 0;
    std::uint64_t sceneBoundsRevision = 0;
    std::uint64_t scenePlacementRevision = 0;
    std::vector<SceneItem> sceneItems;  // by item of sceneTree
    std::vector<int> sceneAlways;       // entries tested on every pick, ascending
    // Not owned: the empty face sets of entries (shown by them, so alive
    // while the attachments are unchanged); faces given to one rebuild.
    std::vector<const vz_IndexFaceSet*> sceneEmpty;
    vz_SceneBVH sceneTree;
    // By entry: the draw flags cullingFlagsBefore reports; valid while
    // cullingRevision is the DRAWING revision and the hierarchy not rebuilt.
    std::vector<std::int64_t> cullingBefore;
    std::uint64_t cullingRevision = 0;
    bool cullingValid = false;
    std::size_t sceneRefitted = 0;  // spheres refitted since the build
    int sceneBuilds = 0;
    int sceneRefits = 0;
    std::vector<vz_SceneBVH::Sphere> sceneSpheres;  // build scratch
    std::vector<int> sceneMoved;                    // refit scratch
    std::vector<int> entries;                       // pick scratch
    // Scratch of one pick, kept to save allocations.
    std::vector<int> faces;
    std::vector<int> candidates;
    struct Hit {
        int id;
        double nearDepth;
        double farDepth;
    };
    std::vector<Hit> hits;
};
