// SPDX-License-Identifier: MIT
#include <vz/render/vz_PickSceneCache.h>

#include <algorithm>
#include <cmath>

#include <vz/base/vz_Revision.h>
#include <vz/model/vz_Model.h>
#include <vz/model/vz_PlacementJournal.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/render/vz_ViewState.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_MeshBVH.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_ShapeKinds.h>
#include <vz/shape/vz_Texture.h>

namespace {

// The hierarchy is rebuilt once this many times its items have been
// refitted since it was built.
constexpr std::size_t kRefitsPerRebuild = 4;

// The highest placement stamp of a model and its ancestors: the world
// transform is unchanged since any stamp at or above it.
std::uint64_t worldPlacementRevision(const vz_Model* model) {
    std::uint64_t r = 0;
    for (const vz_Model* m = model; m != nullptr; m = m->getParentModel())
        r = std::max(r, m->getPlacementRevision());
    return r;
}

vz_SceneBVH::Sphere worldSphere(const vz_Matrix& world, const double* centre, double radius) {
    const vz_ViewState::Sphere s = vz_ViewState::transformSphere(world, centre, radius);
    vz_SceneBVH::Sphere r;
    for (int k = 0; k < 3; ++k) r.centre[k] = s.centre[k];
    r.radius = s.radius;
    return r;
}

}  // namespace

vz_Model* vz_PickSceneCache::entryAt(const vz_DisplayLink* link, int index) {
    const std::vector<vz_Model*>& models = link->getModels();
    const std::size_t i = static_cast<std::size_t>(index);
    if (i < models.size()) return models[i];
    return link->getOverlayModels()[i - models.size()];
}

const vz_IndexFaceSet* vz_PickSceneCache::boundingFaceSet(const vz_Shape* shape) {
    if (vz_ShapeKinds::isTexture(shape->getType())) {
        if (shape->getType() != VZ_IFSTEXTURE) return nullptr;
        const auto* ifs = dynamic_cast<const vz_IFSTexture*>(shape);
        return ifs != nullptr ? &ifs->getFaceSet() : nullptr;
    }
    return vz_DrawSupport::faceSetOf(shape);
}

void vz_PickSceneCache::collect(const double (*planes)[4], std::vector<int>& out) const {
    out.clear();
    tree.collect(planes, 6, out);
    finish(out);
}

void vz_PickSceneCache::collectRay(const double origin[3], const double direction[3],
                                   std::vector<int>& out) const {
    out.clear();
    tree.collectRay(origin, direction, out);
    finish(out);
}

void vz_PickSceneCache::finish(std::vector<int>& out) const {
    for (int& e : out) e = items[static_cast<std::size_t>(e)].index;
    out.insert(out.end(), always.begin(), always.end());
    std::sort(out.begin(), out.end());
}

std::size_t vz_PickSceneCache::getByteCount() const {
    return tree.getByteCount() + items.capacity() * sizeof(Item) + always.capacity() * sizeof(int);
}

void vz_PickSceneCache::build(const vz_DisplayLink* link) {
    linkSeen = link;
    listRevision = link->getListRevision();
    attachmentRevision = vz_Revision::latest(vz_Revision::ATTACHMENT);
    boundsRevision = vz_Revision::latest(vz_Revision::BOUNDS);
    placementRevision = vz_Revision::latest(vz_Revision::PLACEMENT);
    items.clear();
    always.clear();
    empty.clear();
    refitted = 0;
    anyParented = false;
    itemOf.clear();
    itemOfBuilt = false;
    itemsDistinct = true;
    spheres.clear();
    const std::size_t count = link->getModels().size() + link->getOverlayModels().size();
    for (std::size_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        vz_Model* model = entryAt(link, index);
        if (model == nullptr) continue;
        const vz_Shape* shape = model->getAttachedShape();
        if (shape == nullptr) continue;
        const vz_IndexFaceSet* set = boundingFaceSet(shape);
        if (set == nullptr) {
            always.push_back(index);
            continue;
        }
        const vz_MeshBVH& bvh = set->getBVH();
        if (bvh.getBoundRadius() < 0.0) {
            empty.push_back(set);
            continue;
        }
        const vz_SceneBVH::Sphere sphere =
            worldSphere(viewState->worldMatrix(model), bvh.getBoundCentre(), bvh.getBoundRadius());
        if (!std::isfinite(sphere.centre[0]) || !std::isfinite(sphere.centre[1]) ||
            !std::isfinite(sphere.centre[2]) || !std::isfinite(sphere.radius)) {
            always.push_back(index);
            continue;
        }
        items.push_back({model, set, index, model->getParentModel() != nullptr});
        anyParented = anyParented || items.back().parented;
        spheres.push_back(sphere);
    }
    tree.build(spheres);
    ++builds;
}

void vz_PickSceneCache::update(const vz_DisplayLink* link) {
    if (link != linkSeen || link->getListRevision() != listRevision ||
        vz_Revision::latest(vz_Revision::ATTACHMENT) != attachmentRevision) {
        build(link);
        return;
    }
    const std::uint64_t placement = vz_Revision::latest(vz_Revision::PLACEMENT);
    const std::uint64_t bounds = vz_Revision::latest(vz_Revision::BOUNDS);
    const bool moved = placement != placementRevision;
    const bool reshaped = bounds != boundsRevision;
    if (!moved && !reshaped) return;
    // An empty mesh given faces brings a model into the hierarchy.
    if (reshaped)
        for (const vz_IndexFaceSet* set : empty)
            if (set->getMeshRevision() > boundsRevision) {
                build(link);
                return;
            }
    // Something moved or changed shape somewhere: find the items whose
    // world transform or mesh did. A model stamps itself when its parent
    // changes, so one that had none and has no newer stamp still has none:
    // its own stamp says it all.
    movedItems.clear();
    journal.clear();
    bool journalled = false;
    if (moved && !reshaped && !anyParented && vz_PlacementJournal::movedSince(placementRevision, journal) &&
        journal.size() <= items.size() / 4) {
        // No item hangs under a parent, so an item moved exactly when its
        // own model is journalled: the check costs what moved, not N. (When
        // much moved, reading every stamp in order is cheaper; a model
        // listed twice, as a model and an overlay, has two items, which the
        // index of one item per model cannot name.)
        if (!itemOfBuilt) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (itemOf.contains(items[i].model)) itemsDistinct = false;
                itemOf.set(items[i].model, i);
            }
            itemOfBuilt = true;
        }
        journalled = itemsDistinct;
        if (journalled) {
            for (const vz_MatrixAdmin* object : journal) {
                if (const std::size_t* found = itemOf.find(object)) movedItems.push_back(static_cast<int>(*found));
            }
            std::sort(movedItems.begin(), movedItems.end());
            movedItems.erase(std::unique(movedItems.begin(), movedItems.end()), movedItems.end());
        }
    }
    if (!journalled) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            bool changed = false;
            if (moved) {
                const std::uint64_t r = it.parented ? worldPlacementRevision(it.model)
                                                    : it.model->getPlacementRevision();
                changed = r > placementRevision;
            }
            if (reshaped && !changed) changed = it.bounds->getMeshRevision() > boundsRevision;
            if (changed) movedItems.push_back(static_cast<int>(i));
        }
    }
    // Refitted boxes grow loose as models wander; after as many refitted
    // spheres as a few times the items, a rebuild tightens them again.
    refitted += movedItems.size();
    if (refitted > kRefitsPerRebuild * items.size()) {
        build(link);
        return;
    }
    const bool many = movedItems.size() > items.size() / 4;
    for (int item : movedItems) {
        Item& it = items[static_cast<std::size_t>(item)];
        it.parented = it.model->getParentModel() != nullptr;  // it may have a new one
        anyParented = anyParented || it.parented;
        const vz_MeshBVH& bvh = it.bounds->getBVH();
        const vz_SceneBVH::Sphere sphere =
            worldSphere(viewState->worldMatrix(it.model), bvh.getBoundCentre(), bvh.getBoundRadius());
        if (bvh.getBoundRadius() < 0.0 || !std::isfinite(sphere.centre[0]) ||
            !std::isfinite(sphere.centre[1]) || !std::isfinite(sphere.centre[2]) ||
            !std::isfinite(sphere.radius)) {
            // An emptied mesh leaves the hierarchy, and so do non-finite
            // bounds, for the list tested every pick.
            build(link);
            return;
        }
        if (many) {
            tree.setSphere(item, sphere);
        } else {
            tree.update(item, sphere);
        }
    }
    if (many) tree.refitAll();
    placementRevision = placement;
    boundsRevision = bounds;
    if (!movedItems.empty()) ++refits;
}
