// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_PointerIndex.h>
#include <vz/render/vz_SceneBVH.h>

class vz_DisplayLink;
class vz_MatrixAdmin;
class vz_IndexFaceSet;
class vz_Model;
class vz_Shape;
class vz_ViewState;

// The CPU pick's hierarchy over the world bounding spheres of the models of
// the display link picked last, and the policy that keeps it current.
// Entries of the link's model list, then of its overlay list, are numbered
// in that order (their index). A model whose face set (its own or its
// texture's) has bounds is an item of the hierarchy; one without bounds
// (point and line sets, texture shapes without a face set) or with
// non-finite world bounds is tested on every pick; an empty face set, a
// null model or shape never hit anything.
//
// What makes it stale; each update first compares the stamps it was built
// at with the latest (O(1)), and only on a difference looks further:
// - another link, or a change of its lists (getListRevision): rebuilt;
// - a model attaching or losing a shape (vz_Revision::ATTACHMENT): rebuilt;
// - any placement change in the process (PLACEMENT, also a camera's) or
//   change of a mesh (BOUNDS): each item whose model or an ancestor has a
//   newer placement stamp, or whose face set a newer mesh stamp, gets its
//   sphere recomputed and the boxes above it refitted (all boxes at once
//   when more than a quarter of the items changed); when a mesh became
//   empty or bounds non-finite, an empty one got faces, or the refitted
//   spheres since the build reach four times the items (the boxes of
//   wandering models grow loose), the hierarchy is rebuilt.
// Draw flags and pickable switches are read on every pick, so they do not
// touch the hierarchy.
class VZ_EXPORT vz_PickSceneCache {
public:
    // World matrices come from viewState (not owned; it outlives the cache).
    explicit vz_PickSceneCache(vz_ViewState* state) : viewState(state) {}
    vz_PickSceneCache(const vz_PickSceneCache&) = delete;
    vz_PickSceneCache& operator=(const vz_PickSceneCache&) = delete;

    // Brings the hierarchy over link's models up to date.
    void update(const vz_DisplayLink* link);
    // Replaces out by the entries that may lie inside the planes (a plane
    // keeps a x + b y + c z + d >= 0), or that the ray origin + t *
    // direction, t >= 0, may meet, with the entries without bounds, in
    // increasing order. After update.
    void collect(const double (*planes)[4], std::vector<int>& out) const;
    // Same as collect, for a ray instead of planes.
    void collectRay(const double origin[3], const double direction[3], std::vector<int>& out) const;

    // The entry at index: the model list, then the overlay list.
    static vz_Model* entryAt(const vz_DisplayLink* link, int index);
    // The face set whose bounds stand for a shape: its own, or the one inside
    // a face-set texture; null for other shapes.
    static const vz_IndexFaceSet* boundingFaceSet(const vz_Shape* shape);

    // Heap bytes (0 before the first update), and how often the hierarchy
    // was built from scratch and refitted after some of its models moved.
    std::size_t getByteCount() const;
    int getBuildCount() const { return builds; }
    int getRefitCount() const { return refits; }

private:
    void build(const vz_DisplayLink* link);
    // Entries of the hierarchy's items, then those without bounds, sorted.
    void finish(std::vector<int>& out) const;

    struct Item {
        vz_Model* model;               // not owned; listed in linkSeen
        const vz_IndexFaceSet* bounds;  // not owned; shown by the model
        int index;                     // entry number in the lists
        bool parented;                 // the model had a parent when built or last refitted
    };
    vz_ViewState* viewState;                   // not owned
    const vz_DisplayLink* linkSeen = nullptr;  // not owned; only compared
    std::uint64_t listRevision = 0;
    std::uint64_t attachmentRevision = 0;
    std::uint64_t boundsRevision = 0;
    std::uint64_t placementRevision = 0;
    std::vector<Item> items;  // by item of tree
    std::vector<int> always;  // entries tested on every pick, ascending
    // Not owned: the empty face sets of entries (shown by them, so alive
    // while the attachments are unchanged); faces given to one rebuild.
    std::vector<const vz_IndexFaceSet*> empty;
    vz_SceneBVH tree;
    std::size_t refitted = 0;  // spheres refitted since the build
    int builds = 0;
    int refits = 0;
    std::vector<vz_SceneBVH::Sphere> spheres;  // build scratch
    std::vector<int> movedItems;                   // refit scratch
    // Some item hangs under a parent, so a move of an ancestor that is no
    // item moves it too: the stamps of every item are then read. Otherwise
    // the placement journal names the models that moved, and itemOf (filled
    // on first use after a build) finds their items.
    bool anyParented = false;
    vz_PointerIndex<vz_MatrixAdmin> itemOf;  // keys not owned, only compared
    bool itemOfBuilt = false;
    bool itemsDistinct = true;                 // no model has two items
    std::vector<const vz_MatrixAdmin*> journal;  // refit scratch
};
