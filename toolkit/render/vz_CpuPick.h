// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>
#include <vz/render/vz_PickSceneCache.h>
#include <vz/render/vz_PickVolume.h>
#include <vz/render/vz_SceneBVH.h>
#include <vz/render/vz_ViewState.h>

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
    using DrawState = vz_PickDrawState;

    // World matrices come from viewState (not owned; it must outlive the
    // pick), the engine's own, so drawing and picking share them; without
    // one the pick keeps its own.
    explicit vz_CpuPick(vz_ViewState* state = nullptr)
        : viewState(state != nullptr ? state : &ownViewState) {}
    // A copy would point at the original's own view state.
    vz_CpuPick(const vz_CpuPick&) = delete;
    vz_CpuPick& operator=(const vz_CpuPick&) = delete;

    // The depth step the polygon offset's units are scaled by (see vz_PickVolume).
    static constexpr double kOffsetUnitDepth = vz_PickVolume::kOffsetUnitDepth;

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
    void setMargin(double fraction) { margin = fraction; }
    // The margin as set (0 at construction).
    double getMargin() const { return margin; }

    // Heap bytes of the hierarchy over the models of the last link picked
    // (0 before the first pick), and how often it was built from scratch and
    // refitted after some of its models moved: for benchmarks and tests.
    std::size_t getSceneByteCount() const { return scene.getByteCount(); }
    int getSceneBuildCount() const { return scene.getBuildCount(); }
    int getSceneRefitCount() const { return scene.getRefitCount(); }

private:
    // The draw flags of the model that sets the face culling for the entry
    // at index (models, then overlays) as the drawing walks the lists, or -1
    // where none before it does.
    std::int64_t cullingFlagsBefore(const vz_DisplayLink* link, int index);

    double margin = 0.0;
    vz_ViewState ownViewState;  // used when no view state was given
    vz_ViewState* viewState;    // not owned unless it points at ownViewState

    // The hierarchy over the models' world bounding spheres.
    vz_PickSceneCache scene{viewState};
    // By entry: the draw flags cullingFlagsBefore reports; valid while
    // cullingRevision is the DRAWING revision and cullingBuild the
    // hierarchy's build count.
    std::vector<std::int64_t> cullingBefore;
    std::uint64_t cullingRevision = 0;
    int cullingBuild = -1;
    std::vector<int> entries;                       // pick scratch
    // Scratch of one pick, kept to save allocations.
    std::vector<int> faces;
    std::vector<int> candidates;
};
