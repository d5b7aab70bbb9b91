// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Matrix.h>

class vz_IndexFaceSet;
class vz_Model;
class vz_ProjectBase;

// The matrices of one view on the CPU: the projection, the camera's view
// matrix and every model's world matrix, in the toolkit's own matrix type.
// The engine loads them into GL (glLoadMatrixd); the CPU pick, the ray pick
// and the window/space conversions read the same objects, so drawing,
// picking and conversion share one transform convention and nothing is read
// back from GL.
//
// Matrices act on column vectors, row-major as vz_Matrix keeps them.
class VZ_EXPORT vz_ViewState {
public:
    // Empty caches: nothing is computed until first asked for.
    vz_ViewState() = default;
    // The caches point into their own maps: a copy would point into these.
    vz_ViewState(const vz_ViewState&) = delete;
    vz_ViewState& operator=(const vz_ViewState&) = delete;

    // A sphere in world coordinates.
    struct Sphere {
        // Centre: world coordinates, or a face set's own for localBounds.
        double centre[3] = {0.0, 0.0, 0.0};
        double radius = -1.0;  // < 0: nothing to bound
    };

    // --- builders (pure functions) ---------------------------------------------

    // The projection of p on a viewWidth x viewHeight view, as GLU and GL
    // build it: a perspective as gluPerspective (field of view converted to
    // degrees and back, aspect width / height, square for a view of no
    // height), a frustum as glFrustum, an ortho box as glOrtho. The identity
    // where they would refuse the values, and for a null p or another kind.
    static vz_Matrix projectionMatrix(const vz_ProjectBase* p, int viewWidth, int viewHeight);
    // The perspective used without a display link: 40 degrees, near 1, far 6000.
    static vz_Matrix defaultProjection(int viewWidth, int viewHeight);
    // gluPickMatrix around window point (x, viewHeight - y) of the viewport
    // (0, 0, viewWidth, viewHeight), pickSize pixels wide and high, with its
    // translation and scale rounded to single precision as GLU hands them
    // to glTranslatef and glScalef. The identity for a pick size below 1.
    static vz_Matrix pickMatrix(int pickSize, int x, int y, int viewWidth, int viewHeight);
    // The inverse transform of a camera model: for the camera and then each
    // ancestor, RotZ(bank) RotX(-pitch) RotY(head) Trans(-position),
    // multiplied on the right (the parent's inverse after the own one).
    // Walks the chain iteratively. The identity for a null camera.
    static vz_Matrix viewMatrix(const vz_Model* camera);
    // A model's own placement: its rigid transform times its scale.
    static vz_Matrix localMatrix(const vz_Model* model);
    // The sphere around the image of a local sphere under world. Its radius
    // bounds how much the 3 x 3 block lengthens any vector, with non-uniform
    // scale and skew alike: exactly for a rotation with an axis scale, at
    // most the block's Frobenius norm otherwise.
    static Sphere transformSphere(const vz_Matrix& world, const double centre[3], double radius);

    // --- cached per model ------------------------------------------------------

    // The model's world matrix: its ancestors' local matrices, then its own.
    // A model without a parent has its local matrix, which costs less to
    // build than to look up. Those of parented models are cached per model
    // against the placement stamps of the model and of its ancestors
    // (vz_Revision::PLACEMENT): unchanged placements cost one lookup, and a
    // parent chain of any depth is walked without recursion, each link of
    // it once however many of its models are asked for.
    vz_Matrix worldMatrix(const vz_Model* model);
    // The sphere around a face set's positions in its own coordinates, cached
    // against the mesh stamp; radius < 0 for a face set without positions.
    const Sphere& localBounds(const vz_IndexFaceSet* set);

    // Drops cache entries of models and face sets not asked for since the
    // previous call (those of models that died, say). The engine calls it
    // once per frame.
    void sweep();
    // Number of models whose world matrix is cached (for tests and statistics).
    std::size_t getCachedModelCount() const { return worlds.size(); }

private:
    const vz_Matrix& cachedWorldMatrix(const vz_Model* model);

    struct WorldEntry {
        vz_Matrix world;
        const vz_Model* parent = nullptr;  // not owned; only compared
        std::uint64_t placement = 0;       // the model's own stamp it was computed at
        std::uint64_t parentVersion = 0;   // the parent entry's version it was computed at
        std::uint64_t version = 0;         // 0: never computed
        std::uint64_t checkedAt = 0;       // latest PLACEMENT stamp it was known valid at
        bool used = false;                 // asked for since the last sweep
    };
    struct BoundsEntry {
        Sphere sphere;
        std::uint64_t mesh = 0;
        std::size_t count = 0;
        bool valid = false;
        bool used = false;
    };

    // Keys are not owned and never dereferenced: a model is reached only
    // through a live caller's pointer or its parent links.
    std::unordered_map<const vz_Model*, WorldEntry> worlds;
    std::unordered_map<const vz_IndexFaceSet*, BoundsEntry> bounds;
    // The two entries localBounds looked up last, newest first (map nodes
    // stay put until sweep erases them, which forgets these).
    struct RecentBounds {
        const vz_IndexFaceSet* key = nullptr;  // not owned; only compared
        BoundsEntry* entry = nullptr;          // a node of bounds
    };
    RecentBounds recentBounds[2];
    std::uint64_t versions = 0;
    // Walk scratch of worldMatrix: the chain below the first valid ancestor.
    std::vector<std::pair<const vz_Model*, WorldEntry*>> chain;
};
