// SPDX-License-Identifier: MIT
#include <vz/render/vz_CpuPick.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include <vz/image/vz_Image.h>
#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/base/vz_Revision.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/render/vz_PickData.h>
#include <vz/render/vz_PickSceneCache.h>
#include <vz/render/vz_PickVolume.h>
#include <vz/render/vz_ViewState.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/shape/vz_Array.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_MeshBVH.h>
#include <vz/shape/vz_Point.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_ShapeKinds.h>
#include <vz/shape/vz_Texture.h>

namespace {

// Texture shapes other than the face set draw only from buffers this large.
constexpr int kMinTextureSide = 64;
constexpr double kSearchSlack = vz_PickVolume::kSearchSlack;
using DepthRange = vz_PickVolume::DepthRange;

void toDouble(const vz_FVector& f, double* out) {
    out[0] = f.x;
    out[1] = f.y;
    out[2] = f.z;
}

const vz_Point* pointSetOf(const vz_Shape* shape) {
    if (!vz_ShapeKinds::isPointSet(shape->getType())) return nullptr;
    return dynamic_cast<const vz_Point*>(shape);
}

const vz_Texture* textureOf(const vz_Shape* shape) {
    if (!vz_ShapeKinds::isTexture(shape->getType())) return nullptr;
    return dynamic_cast<const vz_Texture*>(shape);
}

bool hasDrawableBuffer(const vz_Image& image) {
    return image.getBufferWidth() >= kMinTextureSide && image.getBufferHeight() >= kMinTextureSide;
}

// The triangles a texture shape's pick draws other than a face set's: the
// rectangle's quad, the single triangle, or the mesh's triangles, each under
// element id `id`. Calls fn(id, corners, count) per polygon.
template <class Fn>
void forEachTexturePolygon(const vz_Texture& texture, Fn fn) {
    double c[4][3];
    switch (texture.getType()) {
        case VZ_RECTTEXTURE: {
            const auto& rect = static_cast<const vz_RectTexture&>(texture);
            // The renderer halves the size in single precision.
            const double hw = rect.getWidth() / 2.0f;
            const double hh = rect.getHeight() / 2.0f;
            const double corners[4][3] = {{-hw, -hh, 0.0}, {hw, -hh, 0.0}, {hw, hh, 0.0}, {-hw, hh, 0.0}};
            fn(0, corners, 4);
            return;
        }
        case VZ_TRITEXTURE: {
            const auto& tri = static_cast<const vz_TriTexture&>(texture);
            for (int k = 0; k < 3; ++k) {
                const vz_Vector p = tri.getPosition(k);
                c[k][0] = p.x;
                c[k][1] = p.y;
                c[k][2] = p.z;
            }
            fn(0, c, 3);
            return;
        }
        case VZ_MESHTEXTURE: {
            const auto& mesh = static_cast<const vz_MeshTexture&>(texture);
            const std::vector<vz_Vector>& p = mesh.getPositions();
            const int count = mesh.getTriangleCount();
            for (int t = 0; t < count; ++t) {
                for (int k = 0; k < 3; ++k) {
                    const vz_Vector& q = p[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k)];
                    c[k][0] = q.x;
                    c[k][1] = q.y;
                    c[k][2] = q.z;
                }
                fn(t, c, 3);
            }
            return;
        }
        default:
            return;
    }
}

// The face set a texture shape picks through, or null.
const vz_IndexFaceSet* textureFaceSet(const vz_Texture& texture) {
    if (texture.getType() != VZ_IFSTEXTURE) return nullptr;
    return &static_cast<const vz_IFSTexture&>(texture).getFaceSet();
}

bool drawsTexturePick(const vz_Model* model, const vz_Texture* texture) {
    if (texture == nullptr || (model->getDrawFlags() & VZ_DRAW_TEXTURE) == 0) return false;
    const vz_Image* image = texture->getImage();
    if (image == nullptr) return false;
    return texture->getType() == VZ_IFSTEXTURE || hasDrawableBuffer(*image);
}

// The culling the face renderer sets up for a model's draw flags.
void setFaceCulling(std::uint32_t flags, vz_CpuPick::DrawState& c) {
    c.cullEnabled = true;
    c.cullFront = false;
    if ((flags & VZ_DRAW_BOTH_FACES) == VZ_DRAW_BOTH_FACES) {
        c.cullEnabled = false;
    } else if ((flags & VZ_DRAW_BACK_FACES) == VZ_DRAW_BACK_FACES) {
        c.cullFront = true;
    }
}

bool isTextureShape(const vz_Shape* shape) { return vz_ShapeKinds::isTexture(shape->getType()); }

// Whether a model sets the face culling as the drawing walks past it: a
// pickable model drawing the faces of a shape other than a texture shape.
bool setsFaceCulling(const vz_Model* model) {
    if (model == nullptr || !model->isPickable()) return false;
    const vz_Shape* shape = model->getAttachedShape();
    if (shape == nullptr || isTextureShape(shape)) return false;
    return (model->getDrawFlags() & VZ_DRAW_FACES) != 0;
}

// The corners of face f of a face set, as doubles.
void faceCorners(const vz_IndexFaceSet& set, int f, int corners, double (*c)[3]) {
    const std::vector<vz_FVector>& pos = set.getPositions();
    const std::vector<int>& idx = set.getFaceIndices();
    for (int k = 0; k < corners; ++k)
        toDouble(pos[static_cast<std::size_t>(idx[static_cast<std::size_t>(f * corners + k)])], c[k]);
}

// The faces of a face set that may meet the volume, by increasing index,
// into faces. False when the face set is empty or its bounding sphere lies
// outside the volume.
bool candidateFaces(const vz_IndexFaceSet& set, const vz_PickVolume& volume, std::vector<int>& faces) {
    const vz_MeshBVH& bvh = set.getBVH();
    if (bvh.getBoundRadius() < 0.0 || volume.sphereOutside(bvh.getBoundCentre(), bvh.getBoundRadius()))
        return false;
    faces.clear();
    bvh.collectFaces(volume.getSearchPlanes(), 6, faces);
    std::sort(faces.begin(), faces.end());
    return true;
}

// Tests each candidate face against the volume and calls hit(face, depths)
// for those it keeps, in the order of faces.
template <class Hit>
void forEachFaceHit(const vz_IndexFaceSet& set, const std::vector<int>& faces,
                    const vz_PickVolume& volume, const vz_PickDrawState& state, Hit hit) {
    const int corners = set.getCornerCount();
    double c[4][3];
    for (int f : faces) {
        faceCorners(set, f, corners, c);
        DepthRange r;
        volume.testPolygon(state, c, corners, r);
        if (r.hit) hit(f, r);
    }
}

void sortUnique(std::vector<int>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// --- pick -----------------------------------------------------------------------

void vz_CpuPick::pick(const vz_DisplayLink* link, int viewWidth, int viewHeight, int pickSize,
                      int x, int y, const DrawState& initialState, vz_PickData* data) {
    if (data == nullptr) return;
    data->clearEntries();
    if (link == nullptr || pickSize < 1) return;

    // World to clip coordinates of the selection pass: the pick matrix, the
    // view's projection and the camera's view matrix, as the engine loads them.
    const vz_Matrix clip =
        vz_ViewState::pickMatrix(pickSize, x, y, viewWidth, viewHeight) *
        vz_ViewState::projectionMatrix(link->getProjection(), viewWidth, viewHeight) *
        vz_ViewState::viewMatrix(link->getCamera());

    // The pick volume in world coordinates, its planes of unit normal and
    // a little wide, for rejecting models by their bounding spheres before
    // anything is transformed.
    double worldPlanes[6][4];
    for (int i = 0; i < 3; ++i) {
        for (int side = 0; side < 2; ++side) {
            double* p = worldPlanes[2 * i + side];
            for (int k = 0; k < 4; ++k)
                p[k] = clip.m[12 + k] * (1.0 + std::max(margin, 0.0) + kSearchSlack) +
                       (side == 0 ? 1.0 : -1.0) * clip.m[4 * i + k];
            const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0.0)
                for (int k = 0; k < 4; ++k) p[k] /= len;
        }
    }
    // Whether the model's bounding sphere (local centre, radius) lies wholly
    // outside the pick volume, given the model's world matrix.
    auto rejected = [&](const vz_Matrix& w, const double* c, double radius) {
        double centre[3];
        double r = 0.0;
        const vz_ViewState::Sphere ws = vz_ViewState::transformSphere(w, c, radius);
        for (int k = 0; k < 3; ++k) centre[k] = ws.centre[k];
        r = ws.radius;
        for (const double* p : worldPlanes)
            if (p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3] < -r) return true;
        return false;
    };

    DrawState cull = initialState;
    vz_PickVolume volume;
    auto pickModel = [&](vz_Model* model) {
        if (model == nullptr || !model->isPickable()) return;
        const vz_Shape* shape = model->getAttachedShape();
        if (shape == nullptr) return;
        const std::uint32_t mode = model->getDrawFlags();
        const vz_Texture* texture = textureOf(shape);
        const bool isTexture = isTextureShape(shape);
        if (!isTexture) {
            if (mode == VZ_DRAW_NONE) return;
            if ((mode & VZ_DRAW_FACES) != 0) {
                setFaceCulling(mode, cull);
                // The engine offsets the faces of a model only when its own
                // points or edges are drawn over them; the setting then
                // stays in force for the texture shapes that follow.
                cull.offsetEnabled = (mode & (VZ_DRAW_POINTS | VZ_DRAW_LINES)) != 0;
            }
        } else if (!drawsTexturePick(model, texture)) {
            return;
        }

        // Only face sets (also inside a texture shape) carry bounds.
        const vz_IndexFaceSet* bounded = vz_PickSceneCache::boundingFaceSet(shape);
        const vz_Matrix world = viewState->worldMatrix(model);
        if (bounded != nullptr) {
            const vz_MeshBVH& bvh = bounded->getBVH();
            if (bvh.getBoundRadius() < 0.0 ||
                rejected(world, bvh.getBoundCentre(), bvh.getBoundRadius()))
                return;
        }
        volume.set(clip * world, margin, viewWidth, viewHeight);
        const DrawState faceCull = cull;

        // Every face hit, of a face set (also inside a texture shape) or of
        // a texture's own polygons, becomes an entry the same way.
        auto faceHit = [&](int face, const DepthRange& r) {
            data->appendEntry(model, face, VZ_LOOP, r.nearDepth, r.farDepth);
        };
        if (isTexture) {
            if (const vz_IndexFaceSet* set = textureFaceSet(*texture)) {
                if (!candidateFaces(*set, volume, faces)) return;
                forEachFaceHit(*set, faces, volume, faceCull, faceHit);
            } else {
                forEachTexturePolygon(*texture, [&](int id, const double (*c)[3], int count) {
                    DepthRange r;
                    volume.testPolygon(faceCull, c, count, r);
                    if (r.hit) faceHit(id, r);
                });
            }
            return;
        }

        if (const vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(shape)) {
            if (!candidateFaces(*set, volume, faces)) return;
            const vz_MeshBVH& bvh = set->getBVH();
            const int corners = set->getCornerCount();
            const std::vector<vz_FVector>& pos = set->getPositions();
            const std::vector<int>& idx = set->getFaceIndices();
            if ((mode & VZ_DRAW_FACES) != 0) forEachFaceHit(*set, faces, volume, faceCull, faceHit);
            if ((mode & VZ_DRAW_POINTS) != 0) {
                const std::size_t vertexCount =
                    std::min(pos.size(), static_cast<std::size_t>(set->getVertexCount()));
                candidates.clear();
                for (int f : faces)
                    for (int k = 0; k < corners; ++k)
                        candidates.push_back(idx[static_cast<std::size_t>(f * corners + k)]);
                for (std::int32_t v : bvh.getLooseVertices()) candidates.push_back(v);
                sortUnique(candidates);
                for (int v : candidates) {
                    if (v < 0 || static_cast<std::size_t>(v) >= vertexCount) continue;
                    const vz_FVector& p = pos[static_cast<std::size_t>(v)];
                    DepthRange r;
                    volume.testPoint(p.x, p.y, p.z, r);
                    if (r.hit) data->appendEntry(model, v, VZ_VERTEX, r.nearDepth, r.farDepth);
                }
            }
            if ((mode & VZ_DRAW_LINES) != 0) {
                const std::vector<int>& edges = set->getEdgeIndices();
                candidates.clear();
                for (int f : faces) {
                    const std::int32_t* fe = bvh.getFaceEdges(f);
                    for (int k = 0; k < corners; ++k)
                        if (fe[k] >= 0) candidates.push_back(fe[k]);
                }
                sortUnique(candidates);
                double a[3], b[3];
                for (int e : candidates) {
                    toDouble(pos[static_cast<std::size_t>(edges[2 * static_cast<std::size_t>(e)])], a);
                    toDouble(pos[static_cast<std::size_t>(edges[2 * static_cast<std::size_t>(e) + 1])], b);
                    DepthRange r;
                    volume.testSegment(a, b, r);
                    if (r.hit) data->appendEntry(model, e, VZ_EDGE, r.nearDepth, r.farDepth);
                }
            }
            return;
        }

        // A line set (a curve's polyline, say): its segments are edges, as the
        // line renderer names them; a linear walk, such sets are short.
        const std::vector<vz_FVector>* linePositions = nullptr;
        const std::vector<int>* linePairs = nullptr;
        if (vz_DrawSupport::lineListOf(shape, linePositions, linePairs)) {
            if ((mode & VZ_DRAW_LINES) == 0) return;
            const std::size_t count = linePositions->size();
            double a[3], b[3];
            for (std::size_t e = 0; 2 * e + 1 < linePairs->size(); ++e) {
                const int i0 = (*linePairs)[2 * e];
                const int i1 = (*linePairs)[2 * e + 1];
                if (i0 < 0 || i1 < 0 || static_cast<std::size_t>(i0) >= count ||
                    static_cast<std::size_t>(i1) >= count)
                    continue;
                toDouble((*linePositions)[static_cast<std::size_t>(i0)], a);
                toDouble((*linePositions)[static_cast<std::size_t>(i1)], b);
                DepthRange r;
                volume.testSegment(a, b, r);
                if (r.hit) data->appendEntry(model, static_cast<int>(e), VZ_EDGE, r.nearDepth, r.farDepth);
            }
            return;
        }

        if (const vz_Point* pointSet = pointSetOf(shape)) {
            if ((mode & VZ_DRAW_POINTS) == 0) return;
            const vz_Array<vz_FVector>& points = pointSet->getPoints();
            for (int id = points.nextInUse(-1); id != -1; id = points.nextInUse(id)) {
                if (!pointSet->isPointDrawn(id)) continue;
                const vz_FVector* p = points.at(id);
                DepthRange r;
                volume.testPoint(p->x, p->y, p->z, r);
                if (r.hit) data->appendEntry(model, id, VZ_VERTEX, r.nearDepth, r.farDepth);
            }
        }
    };

    // The models that may be hit, in drawing order: those whose world
    // sphere the hierarchy cannot rule out, and those without bounds. Each
    // then goes through the same tests as in a walk over every model; the
    // culling a texture shape inherits comes from the model that last set it.
    scene.update(link);
    scene.collect(worldPlanes, entries);
    for (int index : entries) {
        vz_Model* model = vz_PickSceneCache::entryAt(link, index);
        const vz_Shape* shape = model->getAttachedShape();
        if (shape != nullptr && isTextureShape(shape)) {
            cull = initialState;
            const std::int64_t flags = cullingFlagsBefore(link, index);
            if (flags >= 0) {
                setFaceCulling(static_cast<std::uint32_t>(flags), cull);
                cull.offsetEnabled = (flags & (VZ_DRAW_POINTS | VZ_DRAW_LINES)) != 0;
            }
        }
        pickModel(model);
    }
}

// --- the hierarchy over the models ------------------------------------------------

std::int64_t vz_CpuPick::cullingFlagsBefore(const vz_DisplayLink* link, int index) {
    const std::uint64_t drawing = vz_Revision::latest(vz_Revision::DRAWING);
    if (cullingBuild != scene.getBuildCount() || cullingRevision != drawing) {
        const std::size_t count = link->getModels().size() + link->getOverlayModels().size();
        cullingBefore.assign(count, -1);
        std::int64_t last = -1;
        for (std::size_t i = 0; i < count; ++i) {
            cullingBefore[i] = last;
            const vz_Model* model = vz_PickSceneCache::entryAt(link, static_cast<int>(i));
            if (setsFaceCulling(model)) last = static_cast<std::int64_t>(model->getDrawFlags());
        }
        cullingRevision = drawing;
        cullingBuild = scene.getBuildCount();
    }
    return cullingBefore[static_cast<std::size_t>(index)];
}


// --- ray ------------------------------------------------------------------------

bool vz_CpuPick::pickRay(const vz_DisplayLink* link, const vz_Vector& origin,
                         const vz_Vector& direction, vz_RayHit* hit) {
    if (link == nullptr || hit == nullptr) return false;
    const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                    direction.z * direction.z);
    if (!(length > 0.0) || !std::isfinite(length)) return false;

    bool found = false;
    double best = 0.0;  // ray parameter of the nearest hit so far
    vz_RayHit result;

    auto rayModel = [&](vz_Model* model) {
        if (model == nullptr || !model->isPickable()) return;
        const vz_Shape* shape = model->getAttachedShape();
        if (shape == nullptr) return;
        const std::uint32_t mode = model->getDrawFlags();
        const vz_Texture* texture = textureOf(shape);
        const vz_IndexFaceSet* set = nullptr;
        int sides = 0;
        if (texture != nullptr) {
            if (!drawsTexturePick(model, texture)) return;
            set = textureFaceSet(*texture);
        } else {
            if ((mode & VZ_DRAW_FACES) == 0) return;
            set = vz_DrawSupport::faceSetOf(shape);
            if (set == nullptr) return;
            DrawState c;
            setFaceCulling(mode, c);
            sides = !c.cullEnabled ? 0 : (c.cullFront ? 2 : 1);
        }

        // The ray in the model's coordinates: the inverse of the affine
        // placement. The ray parameter is the same in both frames.
        const vz_Matrix m = viewState->worldMatrix(model);
        const double a00 = m.m[0], a01 = m.m[1], a02 = m.m[2];
        const double a10 = m.m[4], a11 = m.m[5], a12 = m.m[6];
        const double a20 = m.m[8], a21 = m.m[9], a22 = m.m[10];
        const double det = a00 * (a11 * a22 - a12 * a21) - a01 * (a10 * a22 - a12 * a20) +
                           a02 * (a10 * a21 - a11 * a20);
        if (det == 0.0 || !std::isfinite(det)) return;
        const double inv[9] = {(a11 * a22 - a12 * a21) / det, (a02 * a21 - a01 * a22) / det,
                               (a01 * a12 - a02 * a11) / det, (a12 * a20 - a10 * a22) / det,
                               (a00 * a22 - a02 * a20) / det, (a02 * a10 - a00 * a12) / det,
                               (a10 * a21 - a11 * a20) / det, (a01 * a20 - a00 * a21) / det,
                               (a00 * a11 - a01 * a10) / det};
        const double rel[3] = {origin.x - m.m[3], origin.y - m.m[7], origin.z - m.m[11]};
        double o[3], d[3];
        for (int i = 0; i < 3; ++i) {
            o[i] = inv[3 * i] * rel[0] + inv[3 * i + 1] * rel[1] + inv[3 * i + 2] * rel[2];
            d[i] = inv[3 * i] * direction.x + inv[3 * i + 1] * direction.y +
                   inv[3 * i + 2] * direction.z;
        }
        // A mirroring placement turns the corner order round on screen.
        if (det < 0.0 && sides != 0) sides = 3 - sides;

        const double limit = found ? best : std::numeric_limits<double>::max();
        if (set != nullptr) {
            // The ray must pass within the bounding sphere, and not wholly
            // before the origin or beyond the nearest hit so far.
            const vz_MeshBVH& bvh = set->getBVH();
            const double radius = bvh.getBoundRadius();
            if (radius < 0.0) return;
            const double* c = bvh.getBoundCentre();
            const double oc[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
            const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            const double along = (oc[0] * d[0] + oc[1] * d[1] + oc[2] * d[2]) / dd;
            const double cc = oc[0] * oc[0] + oc[1] * oc[1] + oc[2] * oc[2];
            const double miss2 = cc - along * along * dd;  // squared distance from the line
            if (miss2 > radius * radius * (1.0 + 1e-9)) return;
            const double half = std::sqrt(std::max(0.0, radius * radius - miss2) / dd);
            if (along + half < 0.0 || along - half > limit) return;
        }
        int face = -1;
        double t = 0.0;
        bool hitHere = false;
        if (set != nullptr) {
            hitHere = set->getBVH().intersectRay(*set, o, d, 0.0, limit, sides, face, t);
        } else {
            double bestHere = limit;
            forEachTexturePolygon(*texture, [&](int id, const double (*c)[3], int count) {
                for (int k = 1; k + 1 < count; ++k) {
                    double th = 0.0;
                    if (!vz_MeshBVH::rayTriangle(o, d, c[0], c[k], c[k + 1], 0, th)) continue;
                    if (th < 0.0 || th > bestHere) continue;
                    if (th < bestHere || !hitHere || id < face) {
                        bestHere = th;
                        face = id;
                        hitHere = true;
                    }
                }
            });
            t = bestHere;
        }
        if (!hitHere) return;
        // Strictly nearer: an equal distance stays with the model drawn first.
        if (found && !(t < best)) return;
        found = true;
        best = t;
        result.model = model;
        result.face = face;
        result.point = vz_Vector(origin.x + direction.x * t, origin.y + direction.y * t,
                                 origin.z + direction.z * t);
        result.distance = t * length;
    };

    // The models whose world sphere's box the ray meets, and those without
    // bounds, in drawing order: no other model can have a face on the ray.
    scene.update(link);
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    scene.collectRay(o, d, entries);
    for (int index : entries) rayModel(vz_PickSceneCache::entryAt(link, index));
    if (!found) return false;
    *hit = result;
    return true;
}
