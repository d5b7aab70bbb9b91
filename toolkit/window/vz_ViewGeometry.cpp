// SPDX-License-Identifier: MIT
#include <vz/window/vz_ViewGeometry.h>

#include <algorithm>
#include <cmath>

#include <vz/math/vz_HVector.h>
#include <vz/model/vz_Model.h>
#include <vz/model/vz_SphereBoundary.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/render/vz_ViewState.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Projection.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_MeshBVH.h>
#include <vz/shape/vz_Texture.h>

namespace {

// Maps world points to view pixels and pixels back to view rays, and builds world bounding spheres
// for models and scenes. The constructor does the matrix work once, storing the combined matrix,
// its inverse and a pixel scale; the const conversions only read these, so a camera moved later
// needs a new object. The sphere functions share no state: a model's face-set bounds are carried
// into world space, and the scene's sphere is merged from those results one model at a time.
constexpr double kDivisionGuard = 1e-8;  // a homogeneous w below this cannot be divided by

// Treats v as a column vector and leaves the result undivided, so callers must test w before
// dividing by it.
vz_HVector apply(const vz_Matrix& m, const vz_HVector& v) {
    double out[4];
    const double in[4] = {v.x, v.y, v.z, v.w};
    for (int row = 0; row < 4; ++row) {
        out[row] = 0.0;
        for (int col = 0; col < 4; ++col) out[row] += m[row][col] * in[col];
    }
    return vz_HVector(out[0], out[1], out[2], out[3]);
}

bool finite(const vz_Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Returns a borrowed pointer into the shape, or null when there is no face set to measure.
const vz_IndexFaceSet* boundedFaceSet(const vz_Shape* shape) {
    if (shape == nullptr) return nullptr;
    if (shape->getType() == VZ_IFSTEXTURE) {
        if (const auto* texture = dynamic_cast<const vz_IFSTexture*>(shape)) {
            return &texture->getFaceSet();
        }
        return nullptr;
    }
    return vz_DrawSupport::faceSetOf(shape);
}

}  // namespace

vz_ViewGeometry::vz_ViewGeometry(const vz_DisplayLink* scene, int width, int height)
    : width(width), height(height) {
    // An early return leaves valid false, which every conversion tests first.
    if (scene == nullptr || width <= 0 || height <= 0) return;
    const vz_Model* camera = scene->getCamera();
    vz_Matrix view;  // identity without a camera
    if (camera != nullptr) {
        // Columns 0, 1 and 2 of the placement are the camera's axes in world coordinates and
        // column 3 its position. The camera looks down its negative z axis, hence the minus sign
        // for forward.
        const vz_OrthoMatrix place = camera->getGlobalRigidTransform();
        view = vz_ViewState::viewMatrix(camera);
        eye = vz_Vector(place[0][3], place[1][3], place[2][3]);
        right = vz_Vector(place[0][0], place[1][0], place[2][0]);
        up = vz_Vector(place[0][1], place[1][1], place[2][1]);
        forward = -vz_Vector(place[0][2], place[1][2], place[2][2]);
    } else {
        right = vz_Vector(1.0, 0.0, 0.0);
        up = vz_Vector(0.0, 1.0, 0.0);
        forward = vz_Vector(0.0, 0.0, -1.0);
    }
    // The engine's own matrices: drawing, picking and this geometry share
    // one convention (render/vz_ViewState.h).
    const vz_ProjectBase* p = scene->getProjection();
    const vz_Matrix projection = vz_ViewState::projectionMatrix(p, width, height);
    ortho = p != nullptr && p->getProjectionMode() == VZ_PROJECTION_ORTHO && projection[3][2] == 0.0;
    // The view matrix stands on the right because it must act on the point first.
    viewProjection = projection * view;
    inverse = viewProjection.inverted();
    if (ortho) {
        // For example, if the [1][1] entry is 0.2 (10 units of visible height) and the view is 500
        // pixels high, a pixel spans 2 / (0.2 * 500) = 0.02 units.
        pixelSize = 2.0 / (projection[1][1] * height);
    } else if (projection[3][2] != 0.0) {
        // For a frustum, the vertical extent at distance d is d * (t - b) / n.
        pixelSlope = 2.0 / (projection[1][1] * height);
    } else {
        pixelSize = 2.0 / height;  // no projection: the unit cube
        // Makes unitsPerPixel use pixelSize, since pixelSlope stays 0 here.
        ortho = true;
    }
    valid = true;
}

bool vz_ViewGeometry::spaceToWindow(const vz_Vector& point, vz_Vector* out) const {
    if (!valid || out == nullptr) return false;
    vz_HVector r = apply(viewProjection, vz_HVector(point, 1.0));
    // Only w near zero is refused: a point behind a perspective camera has a negative w and still
    // converts.
    if (std::fabs(r.w) < kDivisionGuard) return false;
    const double x = r.x / r.w, y = r.y / r.w, z = r.z / r.w;
    // Flips y and maps -1 ... 1 to pixels. In a 200 x 100 view the centre (0, 0) gives x = 100 and
    // y = 100 - 1 - 50 = 49.
    out->set(width * (x + 1.0) / 2.0, height - 1.0 - height * (y + 1.0) / 2.0, (z + 1.0) / 2.0);
    return true;
}

bool vz_ViewGeometry::windowToRay(double x, double y, vz_Vector* origin,
                                  vz_Vector* direction) const {
    if (!valid || origin == nullptr || direction == nullptr) return false;
    // Exact inverse of the pixel mapping in spaceToWindow, so change both together: y = 49 in a
    // height of 100 gives 50 * 2 / 100 - 1 = 0.
    const double nx = x * 2.0 / width - 1.0;
    const double ny = (height - y - 1.0) * 2.0 / height - 1.0;
    const vz_HVector a = apply(inverse, vz_HVector(nx, ny, -1.0, 1.0));
    const vz_HVector b = apply(inverse, vz_HVector(nx, ny, 1.0, 1.0));
    if (std::fabs(a.w) < kDivisionGuard || std::fabs(b.w) < kDivisionGuard) return false;
    const vz_Vector nearPoint(a.x / a.w, a.y / a.w, a.z / a.w);
    vz_Vector d = vz_Vector(b.x / b.w, b.y / b.w, b.z / b.w) - nearPoint;
    // The outputs are written only after every check, so a failed call leaves them as they were.
    if (!finite(nearPoint) || !finite(d) || !d.unitize()) return false;
    *origin = nearPoint;
    *direction = d;
    return true;
}

double vz_ViewGeometry::unitsPerPixel(double distance) const {
    if (!valid) return 0.0;
    return ortho ? pixelSize : pixelSlope * distance;
}

bool worldBoundingSphere(const vz_Model& model, vz_SphereBoundary* out) {
    const vz_IndexFaceSet* set = boundedFaceSet(model.getAttachedShape());
    if (set == nullptr || out == nullptr) return false;
    const vz_MeshBVH& bvh = set->getBVH();
    if (bvh.getBoundRadius() < 0.0) return false;
    const double* c = bvh.getBoundCentre();
    const vz_Matrix world = model.getGlobalTransform();
    // The result is used without dividing by w, which relies on the world transform being affine.
    const vz_HVector centre = apply(world, vz_HVector(c[0], c[1], c[2], 1.0));
    // How much the 3 x 3 block can lengthen a vector: the longest column
    // when the columns are orthogonal (rotations and axis scales), otherwise
    // the Frobenius norm, which bounds it for any skew parents may add.
    vz_Vector cols[3];
    for (int col = 0; col < 3; ++col) cols[col] = vz_Vector(world[0][col], world[1][col], world[2][col]);
    double longest = 0.0, norm2 = 0.0;
    for (const vz_Vector& v : cols) {
        longest = std::max(longest, v.lengthSq());
        norm2 += v.lengthSq();
    }
    // Absolute values keep dot products of opposite sign from cancelling and hiding a skew.
    const double skew = std::fabs(dot(cols[0], cols[1])) + std::fabs(dot(cols[1], cols[2])) +
                        std::fabs(dot(cols[0], cols[2]));
    // The tolerance is relative to norm2, so the model's overall scale does not affect the choice.
    // Orthogonal columns of length 1, 2 and 3 give 3; with skew, the same lengths would give
    // sqrt(14), about 3.74.
    const double stretch = skew <= 1e-9 * norm2 ? std::sqrt(longest) : std::sqrt(norm2);
    // The hierarchy's sphere encloses its box; the farthest vertex from its
    // centre gives the tighter sphere about the same centre.
    double farthest2 = 0.0;
    for (const vz_FVector& p : set->getPositions()) {
        const double dx = p.x - c[0], dy = p.y - c[1], dz = p.z - c[2];
        farthest2 = std::max(farthest2, dx * dx + dy * dy + dz * dz);
    }
    // Both radii are in model units, so the stretch is applied after the smaller is chosen. An
    // octahedron with vertices 1 from its centre has a box sphere of at least 1.73, yet yields 1
    // times the stretch.
    const double radius = std::min(std::sqrt(farthest2), bvh.getBoundRadius()) * stretch;
    const vz_Vector centre3(centre.x, centre.y, centre.z);
    if (!finite(centre3) || !std::isfinite(radius)) return false;
    out->setStartCenter(centre3);
    out->setEndCenter(centre3);
    out->setRadius(radius);
    return true;
}

void enclosingSphere(const vz_SphereBoundary& a, const vz_SphereBoundary& b,
                     vz_SphereBoundary* out) {
    const vz_Vector d = b.getStartCenter() - a.getStartCenter();
    const double distance = d.length();
    const double ra = a.getRadius(), rb = b.getRadius();
    // Concentric spheres always end in one of these two containment cases, so the division by
    // distance below never sees zero.
    if (distance + rb <= ra) {
        *out = a;
        return;
    }
    if (distance + ra <= rb) {
        *out = b;
        return;
    }
    // The new sphere spans the far sides of both. With ra = 1, rb = 2 and distance 5 the radius is
    // 4, and the centre lies 4 - 1 = 3 from a towards b.
    const double radius = (distance + ra + rb) / 2.0;
    const vz_Vector centre = a.getStartCenter() + d * ((radius - ra) / distance);
    out->setStartCenter(centre);
    out->setEndCenter(centre);
    out->setRadius(radius);
}

bool sceneBoundingSphere(const vz_DisplayLink& scene, vz_SphereBoundary* out) {
    if (out == nullptr) return false;
    bool any = false;
    vz_SphereBoundary all;
    for (const vz_Model* model : scene.getModels()) {
        vz_SphereBoundary one;
        if (model == nullptr || !worldBoundingSphere(*model, &one)) continue;
        // The first sphere is taken as it is, so a default-constructed one never enters the merge.
        // Merging in pairs encloses every sphere, but the result can depend on model order and
        // need not be the smallest possible.
        if (any) {
            vz_SphereBoundary merged;
            enclosingSphere(all, one, &merged);
            all = merged;
        } else {
            all = one;
            any = true;
        }
    }
    if (any) *out = all;
    return any;
}
