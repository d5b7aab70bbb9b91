// SPDX-License-Identifier: MIT
#include <vz/render/vz_ViewState.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <vz/base/vz_Revision.h>
#include <vz/math/vz_Constants.h>
#include <vz/math/vz_FVector.h>
#include <vz/model/vz_Model.h>
#include <vz/scene/vz_Projection.h>
#include <vz/shape/vz_IndexFaceSet.h>

namespace {

// The view used when no display link is attached.
constexpr double kDefaultFovyDegrees = 40.0;
constexpr double kDefaultNear = 1.0;
constexpr double kDefaultFar = 6000.0;

double aspectOf(int viewWidth, int viewHeight) {
    // A view of no height has no aspect; square keeps the matrix finite.
    return viewHeight > 0 ? static_cast<double>(viewWidth) / static_cast<double>(viewHeight) : 1.0;
}

// gluPerspective's matrix, with its own steps: half the field of view in
// radians from degrees, the cotangent from cos / sin.
vz_Matrix perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    vz_Matrix r;
    const double half = fovyDegrees / 2.0 * kPi / 180.0;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(half);
    if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return r;
    const double cotangent = std::cos(half) / sine;
    r[0][0] = cotangent / aspect;
    r[1][1] = cotangent;
    r[2][2] = -(zFar + zNear) / deltaZ;
    r[2][3] = -2.0 * zNear * zFar / deltaZ;
    r[3][2] = -1.0;
    r[3][3] = 0.0;
    return r;
}

vz_Matrix frustum(double l, double rt, double b, double t, double n, double f) {
    vz_Matrix r;
    // GL refuses these values and leaves the matrix as it was.
    if (n <= 0.0 || f <= 0.0 || l == rt || b == t || n == f) return r;
    r[0][0] = 2.0 * n / (rt - l);
    r[0][2] = (rt + l) / (rt - l);
    r[1][1] = 2.0 * n / (t - b);
    r[1][2] = (t + b) / (t - b);
    r[2][2] = -(f + n) / (f - n);
    r[2][3] = -2.0 * f * n / (f - n);
    r[3][2] = -1.0;
    r[3][3] = 0.0;
    return r;
}

vz_Matrix ortho(double l, double rt, double b, double t, double n, double f) {
    vz_Matrix r;
    if (l == rt || b == t || n == f) return r;
    r[0][0] = 2.0 / (rt - l);
    r[0][3] = -(rt + l) / (rt - l);
    r[1][1] = 2.0 / (t - b);
    r[1][3] = -(t + b) / (t - b);
    r[2][2] = -2.0 / (f - n);
    r[2][3] = -(f + n) / (f - n);
    return r;
}

}  // namespace

vz_Matrix vz_ViewState::projectionMatrix(const vz_ProjectBase* p, int viewWidth, int viewHeight) {
    if (p == nullptr) return vz_Matrix();
    // The mode is a public setting of the base class, so the kind behind it
    // is checked before its values are read.
    switch (p->getProjectionMode()) {
        case VZ_PROJECTION_PERSPECTIVE:
            if (auto* s = dynamic_cast<const vz_Perspective*>(p))
                return perspective(s->getFovy() * kRadToDeg, aspectOf(viewWidth, viewHeight),
                                   s->getNear(), s->getFar());
            break;
        case VZ_PROJECTION_FRUSTUM:
            if (auto* f = dynamic_cast<const vz_Frustum*>(p))
                return frustum(f->getLeft(), f->getRight(), f->getBottom(), f->getTop(),
                               f->getNear(), f->getFar());
            break;
        case VZ_PROJECTION_ORTHO:
            if (auto* o = dynamic_cast<const vz_Ortho*>(p))
                return ortho(o->getLeft(), o->getRight(), o->getBottom(), o->getTop(),
                             o->getNear(), o->getFar());
            break;
        default:
            break;
    }
    return vz_Matrix();
}

vz_Matrix vz_ViewState::defaultProjection(int viewWidth, int viewHeight) {
    return perspective(kDefaultFovyDegrees, aspectOf(viewWidth, viewHeight), kDefaultNear,
                       kDefaultFar);
}

vz_Matrix vz_ViewState::pickMatrix(int pickSize, int x, int y, int viewWidth, int viewHeight) {
    vz_Matrix r;
    if (pickSize < 1) return r;
    const double size = pickSize;
    // In double: any int y flips without overflow.
    const double cx = static_cast<double>(x);
    const double cy = static_cast<double>(viewHeight) - static_cast<double>(y);
    r[0][0] = static_cast<float>(viewWidth / size);
    r[0][3] = static_cast<float>((viewWidth - 2.0 * cx) / size);
    r[1][1] = static_cast<float>(viewHeight / size);
    r[1][3] = static_cast<float>((viewHeight - 2.0 * cy) / size);
    return r;
}

vz_Matrix vz_ViewState::viewMatrix(const vz_Model* camera) {
    // The inverse of parent * own is own^-1 * parent^-1: the camera's own
    // inverse first, then its parent's, up the chain.
    vz_Matrix r;
    for (const vz_Model* c = camera; c != nullptr; c = c->getParentModel())
        r *= c->getRigidTransform().getRigidInverse();
    return r;
}

vz_Matrix vz_ViewState::localMatrix(const vz_Model* model) {
    vz_Matrix r = model->getRigidTransform();
    if (model->isScaled()) {
        const double s = model->getScaleFactor();
        const double f[3] = {model->getAxisScale(VZ_AXIS_X) * s, model->getAxisScale(VZ_AXIS_Y) * s,
                             model->getAxisScale(VZ_AXIS_Z) * s};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) r[row][col] *= f[col];
    }
    return r;
}

vz_ViewState::Sphere vz_ViewState::transformSphere(const vz_Matrix& w, const double c[3],
                                                   double radius) {
    Sphere s;
    if (radius < 0.0) return s;
    for (int i = 0; i < 3; ++i)
        s.centre[i] = w[i][0] * c[0] + w[i][1] * c[1] + w[i][2] * c[2] + w[i][3];
    // The block A lengthens no vector by more than the square root of the
    // largest eigenvalue of A^T A, which no Gershgorin row sum of A^T A
    // undercuts: exact for a rotation times an axis scale, and never more
    // than the Frobenius norm (a rotation's is sqrt 3).
    double g[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b)
            g[a][b] = g[b][a] = w[0][a] * w[0][b] + w[1][a] * w[1][b] + w[2][a] * w[2][b];
    double bound = 0.0;
    for (int a = 0; a < 3; ++a)
        bound = std::max(bound, std::fabs(g[a][0]) + std::fabs(g[a][1]) + std::fabs(g[a][2]));
    const double frobenius2 = g[0][0] + g[1][1] + g[2][2];
    // A little over, so that rounding in the products cannot undercut it.
    s.radius = radius * std::sqrt(std::min(bound, frobenius2)) * (1.0 + 1e-12);
    return s;
}

vz_Matrix vz_ViewState::worldMatrix(const vz_Model* model) {
    if (model->getParentModel() == nullptr) return localMatrix(model);
    return cachedWorldMatrix(model);
}

const vz_Matrix& vz_ViewState::cachedWorldMatrix(const vz_Model* model) {
    const std::uint64_t latest = vz_Revision::latest(vz_Revision::PLACEMENT);
    WorldEntry& own = worlds[model];
    own.used = true;
    // Nothing moved anywhere since this entry was last known valid.
    if (own.version != 0 && own.checkedAt == latest) return own.world;

    // Up the chain to the first ancestor already known valid now; node-based
    // map entries stay where they are while others are added.
    chain.clear();
    chain.emplace_back(model, &own);
    for (const vz_Model* m = model->getParentModel(); m != nullptr; m = m->getParentModel()) {
        WorldEntry& e = worlds[m];
        e.used = true;
        if (e.version != 0 && e.checkedAt == latest) break;
        chain.emplace_back(m, &e);
    }
    // Down again: each link is recomputed only when its own stamp, its
    // parent or its parent's matrix changed.
    for (std::size_t i = chain.size(); i-- > 0;) {
        const vz_Model* m = chain[i].first;
        WorldEntry& e = *chain[i].second;
        const vz_Model* parent = m->getParentModel();
        const WorldEntry* up = nullptr;
        if (parent != nullptr) up = i + 1 < chain.size() ? chain[i + 1].second : &worlds[parent];
        const std::uint64_t parentVersion = up != nullptr ? up->version : 0;
        if (e.version == 0 || e.placement != m->getPlacementRevision() || e.parent != parent ||
            e.parentVersion != parentVersion) {
            e.world = up != nullptr ? up->world * localMatrix(m) : localMatrix(m);
            e.placement = m->getPlacementRevision();
            e.parent = parent;
            e.parentVersion = parentVersion;
            e.version = ++versions;
        }
        e.checkedAt = latest;
    }
    return own.world;
}

const vz_ViewState::Sphere& vz_ViewState::localBounds(const vz_IndexFaceSet* set) {
    // Lists mostly show a few shared shapes in turn: the two entries asked
    // for last are tried before the map.
    BoundsEntry* found = nullptr;
    for (const RecentBounds& r : recentBounds) {
        if (r.key == set && r.entry != nullptr) found = r.entry;
    }
    if (found == nullptr) {
        found = &bounds[set];
        recentBounds[1] = recentBounds[0];
        recentBounds[0] = {set, found};
    }
    BoundsEntry& e = *found;
    e.used = true;
    const std::vector<vz_FVector>& positions = set->getPositions();
    if (e.valid && e.mesh == set->getMeshRevision() && e.count == positions.size()) return e.sphere;
    e.valid = true;
    e.mesh = set->getMeshRevision();
    e.count = positions.size();
    e.sphere = Sphere();
    if (positions.empty()) return e.sphere;
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<double>::infinity();
        hi[a] = -std::numeric_limits<double>::infinity();
    }
    for (const vz_FVector& p : positions) {
        const float* q = &p.x;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], static_cast<double>(q[a]));
            hi[a] = std::max(hi[a], static_cast<double>(q[a]));
        }
    }
    double r2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        e.sphere.centre[a] = 0.5 * (lo[a] + hi[a]);
        const double h = 0.5 * (hi[a] - lo[a]);
        r2 += h * h;
    }
    // A little over the box's half diagonal, so rounding of the centre
    // cannot leave a corner outside.
    e.sphere.radius = std::sqrt(r2) * (1.0 + 1e-6) + 1e-12;
    return e.sphere;
}

void vz_ViewState::sweep() {
    for (RecentBounds& r : recentBounds) r = RecentBounds();
    for (auto it = worlds.begin(); it != worlds.end();) {
        if (!it->second.used) {
            it = worlds.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
    for (auto it = bounds.begin(); it != bounds.end();) {
        if (!it->second.used) {
            it = bounds.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}
