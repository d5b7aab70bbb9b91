#include "render/vz_CpuPick.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "image/vz_Image.h"
#include "math/vz_Angle.h"
#include "math/vz_FVector.h"
#include "math/vz_OrthoMatrix.h"
#include "base/vz_Revision.h"
#include "model/vz_Model.h"
#include "model/vz_PlacementJournal.h"
#include "render/vz_DrawSupport.h"
#include "render/vz_PickData.h"
#include "scene/vz_DisplayLink.h"
#include "scene/vz_Projection.h"
#include "shape/vz_Array.h"
#include "shape/vz_IndexFaceSet.h"
#include "shape/vz_MeshBVH.h"
#include "shape/vz_Point.h"
#include "shape/vz_Shape.h"
#include "shape/vz_Texture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Texture shapes other than the face set draw only from buffers this large.
constexpr int kMinTextureSide = 64;
// The hierarchy over the models is rebuilt once this many times its items
// have been refitted since it was built.
constexpr std::size_t kRefitsPerRebuild = 4;
// The hierarchy is searched with planes a little wider than the tests use,
// so a vertex exactly on a plane cannot be lost to rounding in a box test.
constexpr double kSearchSlack = 1e-6;

// 4 x 4 matrices, row-major: m[4 * row + col], acting on column vectors.
struct Mat4 {
    double m[16];
};

Mat4 identity() {
    Mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = s;
        }
    return r;
}

Mat4 translation(double x, double y, double z) {
    Mat4 r = identity();
    r.m[3] = x;
    r.m[7] = y;
    r.m[11] = z;
    return r;
}

// Rotation by angle radians about coordinate axis 0 (x), 1 (y) or 2 (z),
// counter-clockwise looking down the axis, as glRotate turns.
Mat4 rotation(int axis, double angle) {
    Mat4 r = identity();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    r.m[4 * i + i] = c;
    r.m[4 * i + j] = -s;
    r.m[4 * j + i] = s;
    r.m[4 * j + j] = c;
    return r;
}

// The model's placement in world coordinates, as the engine's model
// transform builds it: the parent's first, then translate, head, pitch and
// bank (the model's cached rigid transform) and scale.
Mat4 modelMatrix(const vz_Model* model) {
    const vz_OrthoMatrix rigid = model->getRigidTransform();
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = rigid[i / 4][i % 4];
    if (model->isScaled()) {
        const double s = model->getScaleFactor();
        const double f[3] = {model->getAxisScale(VZ_AXIS_X) * s, model->getAxisScale(VZ_AXIS_Y) * s,
                             model->getAxisScale(VZ_AXIS_Z) * s};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) r.m[4 * row + col] *= f[col];
    }
    if (const vz_Model* p = model->getParentModel()) return modelMatrix(p) * r;
    return r;
}

// The inverse camera transform: the camera's own inverse first, then its
// parent's, up the chain.
Mat4 viewMatrix(const vz_Model* camera) {
    Mat4 r = identity();
    for (const vz_Model* c = camera; c != nullptr; c = c->getParentModel()) {
        const vz_Angle a = c->getOrientation();
        const vz_Vector p = c->getPos();
        r = r * rotation(2, a.bank) * rotation(0, -a.pitch) * rotation(1, a.head) *
            translation(-p.x, -p.y, -p.z);
    }
    return r;
}

// The projection GL loads for the display link: identity where GLU or GL
// would refuse the values (and so leave the matrix as it was).
Mat4 projectionMatrix(const vz_ProjectBase* p, int viewWidth, int viewHeight) {
    Mat4 r = identity();
    if (p == nullptr) return r;
    switch (p->getProjectionMode()) {
        case VZ_PROJECTION_PERSPECTIVE: {
            auto* s = dynamic_cast<const vz_Perspective*>(p);
            if (s == nullptr) return r;
            const double aspect =
                viewHeight > 0 ? static_cast<double>(viewWidth) / viewHeight : 1.0;
            const double half = s->getFovy() * (180.0 / kPi) / 2.0 * kPi / 180.0;
            const double n = s->getNear();
            const double f = s->getFar();
            const double sine = std::sin(half);
            if (f - n == 0.0 || sine == 0.0 || aspect == 0.0) return r;
            const double cot = std::cos(half) / sine;
            r = Mat4{};
            r.m[0] = cot / aspect;
            r.m[5] = cot;
            r.m[10] = -(f + n) / (f - n);
            r.m[11] = -2.0 * n * f / (f - n);
            r.m[14] = -1.0;
            return r;
        }
        case VZ_PROJECTION_FRUSTUM: {
            auto* b = dynamic_cast<const vz_Frustum*>(p);
            if (b == nullptr) return r;
            const double l = b->getLeft(), rt = b->getRight(), bo = b->getBottom(),
                         t = b->getTop(), n = b->getNear(), f = b->getFar();
            if (n <= 0.0 || f <= 0.0 || l == rt || bo == t || n == f) return r;
            r = Mat4{};
            r.m[0] = 2.0 * n / (rt - l);
            r.m[2] = (rt + l) / (rt - l);
            r.m[5] = 2.0 * n / (t - bo);
            r.m[6] = (t + bo) / (t - bo);
            r.m[10] = -(f + n) / (f - n);
            r.m[11] = -2.0 * f * n / (f - n);
            r.m[14] = -1.0;
            return r;
        }
        case VZ_PROJECTION_ORTHO: {
            auto* b = dynamic_cast<const vz_Ortho*>(p);
            if (b == nullptr) return r;
            const double l = b->getLeft(), rt = b->getRight(), bo = b->getBottom(),
                         t = b->getTop(), n = b->getNear(), f = b->getFar();
            if (l == rt || bo == t || n == f) return r;
            r.m[0] = 2.0 / (rt - l);
            r.m[3] = -(rt + l) / (rt - l);
            r.m[5] = 2.0 / (t - bo);
            r.m[7] = -(t + bo) / (t - bo);
            r.m[10] = -2.0 / (f - n);
            r.m[11] = -(f + n) / (f - n);
            return r;
        }
        default:
            return r;
    }
}

// The six planes of the pick volume in one model's coordinates, and the
// rows giving clip z and w.
struct Volume {
    double planes[6][4];  // left, right, bottom, top, near, far
    double search[6][4];  // the same, slightly wider, for the hierarchy
    double zRow[4];
    double wRow[4];
    double xRow[4];  // picked clip x and y, for the facing of faces
    double yRow[4];
    double cullTolerance;  // relative |det| below which facing is undecided
    double viewWidth;
    double viewHeight;
};

void makeVolume(const Mat4& a, double margin, int viewWidth, int viewHeight, Volume& v) {
    v.viewWidth = viewWidth;
    v.viewHeight = viewHeight;
    const double* x = &a.m[0];
    const double* y = &a.m[4];
    const double* z = &a.m[8];
    const double* w = &a.m[12];
    const double* rows[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            const double wide = w[k] * (1.0 + margin);
            v.planes[2 * i][k] = wide + rows[i][k];
            v.planes[2 * i + 1][k] = wide - rows[i][k];
            const double search = w[k] * (1.0 + std::max(margin, 0.0) + kSearchSlack);
            v.search[2 * i][k] = search + rows[i][k];
            v.search[2 * i + 1][k] = search - rows[i][k];
        }
    }
    for (int k = 0; k < 4; ++k) {
        v.xRow[k] = x[k];
        v.yRow[k] = y[k];
        v.zRow[k] = z[k];
        v.wRow[k] = w[k];
    }
    v.cullTolerance = std::fabs(margin);
}

inline double apply(const double* row, double px, double py, double pz) {
    return row[0] * px + row[1] * py + row[2] * pz + row[3];
}

// A point with its six plane values and its clip z and w; every quantity is
// linear in the point, so clipping interpolates them all alike.
struct ClipVertex {
    double d[6];
    double z;
    double w;
};

ClipVertex clipVertex(const Volume& v, double px, double py, double pz) {
    ClipVertex c;
    for (int i = 0; i < 6; ++i) c.d[i] = apply(v.planes[i], px, py, pz);
    c.z = apply(v.zRow, px, py, pz);
    c.w = apply(v.wRow, px, py, pz);
    return c;
}

ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, double t) {
    ClipVertex c;
    for (int i = 0; i < 6; ++i) c.d[i] = a.d[i] + (b.d[i] - a.d[i]) * t;
    c.z = a.z + (b.z - a.z) * t;
    c.w = a.w + (b.w - a.w) * t;
    return c;
}

inline double windowDepth(const ClipVertex& c) { return 0.5 * (c.z / c.w) + 0.5; }

bool insideAll(const ClipVertex& c) {
    for (double d : c.d)
        if (d < 0.0) return false;
    return true;
}

struct DepthRange {
    double nearDepth = 2.0;
    double farDepth = -1.0;
    bool hit = false;
    void add(double depth) {
        nearDepth = std::min(nearDepth, depth);
        farDepth = std::max(farDepth, depth);
        hit = true;
    }
};

void testPoint(const Volume& v, double px, double py, double pz, DepthRange& range) {
    const ClipVertex c = clipVertex(v, px, py, pz);
    if (insideAll(c)) range.add(windowDepth(c));
}

// Homogeneous Liang–Barsky: the part of the segment on the positive side of
// every plane. GL drops a segment whose clipped part has no length.
void testSegment(const Volume& v, const double* p0, const double* p1, DepthRange& range) {
    const ClipVertex a = clipVertex(v, p0[0], p0[1], p0[2]);
    const ClipVertex b = clipVertex(v, p1[0], p1[1], p1[2]);
    double t0 = 0.0;
    double t1 = 1.0;
    for (int i = 0; i < 6; ++i) {
        const double da = a.d[i];
        const double db = b.d[i];
        if (da < 0.0 && db < 0.0) return;
        if (da >= 0.0 && db >= 0.0) continue;
        const double t = da / (da - db);
        if (da < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    if (insideAll(a) && insideAll(b)) {
        range.add(windowDepth(a));
        range.add(windowDepth(b));
        return;
    }
    if (t0 >= t1) return;
    range.add(windowDepth(lerp(a, b, t0)));
    range.add(windowDepth(lerp(a, b, t1)));
}

// Whether the culling in force drops a triangle, from the sign of its
// orientation in homogeneous window coordinates (positive: counter-clockwise
// on screen, the front). GL's selection takes a triangle of no area (seen
// edge-on) for a back face.
bool culled(const Volume& v, const vz_CpuPick::DrawState& cull, double margin, const double* p0,
            const double* p1, const double* p2) {
    if (!cull.cullEnabled) return false;
    const double* ps[3] = {p0, p1, p2};
    double x[3], y[3], w[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = apply(v.xRow, ps[i][0], ps[i][1], ps[i][2]);
        y[i] = apply(v.yRow, ps[i][0], ps[i][1], ps[i][2]);
        w[i] = apply(v.wRow, ps[i][0], ps[i][1], ps[i][2]);
    }
    const double t1 = x[0] * (y[1] * w[2] - w[1] * y[2]);
    const double t2 = y[0] * (x[1] * w[2] - w[1] * x[2]);
    const double t3 = w[0] * (x[1] * y[2] - y[1] * x[2]);
    const double det = t1 - t2 + t3;
    const double scale =
        std::fabs(x[0]) * (std::fabs(y[1] * w[2]) + std::fabs(w[1] * y[2])) +
        std::fabs(y[0]) * (std::fabs(x[1] * w[2]) + std::fabs(w[1] * x[2])) +
        std::fabs(w[0]) * (std::fabs(x[1] * y[2]) + std::fabs(y[1] * x[2]));
    if (margin != 0.0 && std::fabs(det) <= v.cullTolerance * scale) return margin < 0.0;
    return cull.cullFront ? det > 0.0 : det <= 0.0;
}

// The polygon offset GL adds to the window depth of every corner of a
// face's triangle: factor times the steeper of the depth slopes along window
// x and y, plus units times the clipper's resolvable depth step. The slopes
// come from the plane through the three corners in homogeneous clip space;
// a triangle seen edge-on has an unbounded slope.
double polygonOffset(const Volume& v, const vz_CpuPick::DrawState& state, const double* p0,
                     const double* p1, const double* p2) {
    if (!state.offsetEnabled) return 0.0;
    const double* ps[3] = {p0, p1, p2};
    double c[3][4];
    for (int i = 0; i < 3; ++i) {
        c[i][0] = apply(v.xRow, ps[i][0], ps[i][1], ps[i][2]);
        c[i][1] = apply(v.yRow, ps[i][0], ps[i][1], ps[i][2]);
        c[i][2] = apply(v.zRow, ps[i][0], ps[i][1], ps[i][2]);
        c[i][3] = apply(v.wRow, ps[i][0], ps[i][1], ps[i][2]);
    }
    // n[j]: the cofactors of column j; n . c[i] = 0 for all three corners.
    auto minor = [&](int a, int b, int d) {
        return c[0][a] * (c[1][b] * c[2][d] - c[1][d] * c[2][b]) -
               c[0][b] * (c[1][a] * c[2][d] - c[1][d] * c[2][a]) +
               c[0][d] * (c[1][a] * c[2][b] - c[1][b] * c[2][a]);
    };
    const double nx = minor(1, 2, 3);
    const double ny = -minor(0, 2, 3);
    const double nz = -minor(0, 1, 3);
    const double units = state.offsetUnits * vz_CpuPick::kOffsetUnitDepth;
    if (nz == 0.0) return std::numeric_limits<double>::infinity();
    // Window depth runs over half the NDC range, window x over half the
    // view width (the pick matrix is already in the clip coordinates).
    const double dzdx = std::fabs(nx / nz) / v.viewWidth;
    const double dzdy = std::fabs(ny / nz) / v.viewHeight;
    return units + state.offsetFactor * std::max(dzdx, dzdy);
}

// GL clamps an offset depth to the depth range.
double offsetDepth(double depth, double offset) {
    return std::min(1.0, std::max(0.0, depth + offset));
}

// Sutherland–Hodgman against the six planes; GL keeps a triangle whose
// clipped polygon still has three corners.
void testTriangle(const Volume& v, const vz_CpuPick::DrawState& cull, double margin,
                  const double* p0, const double* p1, const double* p2, DepthRange& range) {
    ClipVertex poly[2][12];
    poly[0][0] = clipVertex(v, p0[0], p0[1], p0[2]);
    poly[0][1] = clipVertex(v, p1[0], p1[1], p1[2]);
    poly[0][2] = clipVertex(v, p2[0], p2[1], p2[2]);
    bool allInside = true;
    for (int i = 0; i < 6; ++i) {
        const double a = poly[0][0].d[i], b = poly[0][1].d[i], c = poly[0][2].d[i];
        if (a < 0.0 && b < 0.0 && c < 0.0) return;
        if (a < 0.0 || b < 0.0 || c < 0.0) allInside = false;
    }
    if (culled(v, cull, margin, p0, p1, p2)) return;
    const double offset = polygonOffset(v, cull, p0, p1, p2);
    if (allInside) {
        for (int k = 0; k < 3; ++k) range.add(offsetDepth(windowDepth(poly[0][k]), offset));
        return;
    }
    int n = 3;
    int cur = 0;
    for (int i = 0; i < 6; ++i) {
        const ClipVertex* in = poly[cur];
        ClipVertex* out = poly[1 - cur];
        int m = 0;
        for (int k = 0; k < n; ++k) {
            const ClipVertex& a = in[k];
            const ClipVertex& b = in[(k + 1) % n];
            const bool aIn = a.d[i] >= 0.0;
            const bool bIn = b.d[i] >= 0.0;
            if (aIn) out[m++] = a;
            if (aIn != bIn && m < 12) out[m++] = lerp(a, b, a.d[i] / (a.d[i] - b.d[i]));
        }
        n = m;
        cur = 1 - cur;
        if (n < 3) return;
    }
    for (int k = 0; k < n; ++k) range.add(offsetDepth(windowDepth(poly[cur][k]), offset));
}

// A face as GL's polygon draw splits it: a fan of triangles from corner 0.
void testPolygon(const Volume& v, const vz_CpuPick::DrawState& cull, double margin,
                 const double (*corners)[3], int count, DepthRange& range) {
    for (int k = 1; k + 1 < count; ++k)
        testTriangle(v, cull, margin, corners[0], corners[k], corners[k + 1], range);
}

void toDouble(const vz_FVector& f, double* out) {
    out[0] = f.x;
    out[1] = f.y;
    out[2] = f.z;
}

// Whether the sphere lies wholly on the negative side of one of the planes.
bool sphereOutside(const double (*planes)[4], const double* centre, double radius) {
    for (int i = 0; i < 6; ++i) {
        const double* p = planes[i];
        const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (apply(p, centre[0], centre[1], centre[2]) + radius * len < 0.0) return true;
    }
    return false;
}

const vz_Point* pointSetOf(const vz_Shape* shape) {
    switch (static_cast<int>(shape->getType())) {
        case 9:
        case 49:
            return dynamic_cast<const vz_Point*>(shape);
        default:
            return nullptr;
    }
}

const vz_Texture* textureOf(const vz_Shape* shape) {
    switch (shape->getType()) {
        case VZ_RECTTEXTURE:
        case VZ_TRITEXTURE:
        case VZ_MESHTEXTURE:
        case VZ_IFSTEXTURE:
            return dynamic_cast<const vz_Texture*>(shape);
        default:
            return nullptr;
    }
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

// The sphere around the image of a local sphere (centre c, radius) under
// the world matrix w. The Frobenius norm of the 3 x 3 part bounds how much
// it lengthens any vector, with non-uniform scales and parents' skew alike.
void worldSphere(const Mat4& w, const double* c, double radius, double* centre, double& r) {
    for (int i = 0; i < 3; ++i)
        centre[i] = w.m[4 * i] * c[0] + w.m[4 * i + 1] * c[1] + w.m[4 * i + 2] * c[2] + w.m[4 * i + 3];
    double norm2 = 0.0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) norm2 += w.m[4 * row + col] * w.m[4 * row + col];
    r = radius * std::sqrt(norm2);
}

// The face set whose bounds stand for a model's shape in the pick: the
// shape's own, or the one inside a texture shape; null for other shapes.
const vz_IndexFaceSet* boundingFaceSet(const vz_Shape* shape) {
    if (const vz_Texture* texture = textureOf(shape)) return textureFaceSet(*texture);
    return vz_DrawSupport::faceSetOf(shape);
}

bool isTextureShape(const vz_Shape* shape) {
    return shape->getType() >= VZ_RECTTEXTURE && shape->getType() <= VZ_IFSTEXTURE;
}

// Whether a model sets the face culling as the drawing walks past it: a
// pickable model drawing the faces of a shape other than a texture shape.
bool setsFaceCulling(const vz_Model* model) {
    if (model == nullptr || !model->isPickable()) return false;
    const vz_Shape* shape = model->getAttachedShape();
    if (shape == nullptr || isTextureShape(shape)) return false;
    return (model->getDrawFlags() & VZ_DRAW_FACES) != 0;
}

// The entry at index: the model list, then the overlay list.
vz_Model* entryAt(const vz_DisplayLink* link, int index) {
    const std::vector<vz_Model*>& models = link->getModels();
    const std::size_t i = static_cast<std::size_t>(index);
    if (i < models.size()) return models[i];
    return link->getOverlayModels()[i - models.size()];
}

// The highest placement stamp of a model and its ancestors: the world
// transform is unchanged since any stamp at or above it.
std::uint64_t worldPlacementRevision(const vz_Model* model) {
    std::uint64_t r = 0;
    for (const vz_Model* m = model; m != nullptr; m = m->getParentModel())
        r = std::max(r, m->getPlacementRevision());
    return r;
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

    // gluPickMatrix over the viewport (0, 0, width, height) around
    // (x, height - y), with its translation and scale in single precision
    // as GLU hands them to glTranslatef and glScalef.
    const double size = pickSize;
    const double cx = static_cast<double>(x);
    const double cy = static_cast<double>(viewHeight) - static_cast<double>(y);
    const double tx = static_cast<float>((viewWidth - 2.0 * cx) / size);
    const double ty = static_cast<float>((viewHeight - 2.0 * cy) / size);
    const double sx = static_cast<float>(viewWidth / size);
    const double sy = static_cast<float>(viewHeight / size);
    Mat4 pickMatrix = identity();
    pickMatrix.m[0] = sx;
    pickMatrix.m[3] = tx;
    pickMatrix.m[5] = sy;
    pickMatrix.m[7] = ty;
    const Mat4 clip = pickMatrix * projectionMatrix(link->getProjection(), viewWidth, viewHeight) *
                      viewMatrix(link->getCamera());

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
    auto rejected = [&](const Mat4& w, const double* c, double radius) {
        double centre[3];
        double r = 0.0;
        worldSphere(w, c, radius, centre, r);
        for (const double* p : worldPlanes)
            if (apply(p, centre[0], centre[1], centre[2]) < -r) return true;
        return false;
    };

    DrawState cull = initialState;
    Volume volume;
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
        const vz_IndexFaceSet* bounded =
            isTexture ? textureFaceSet(*texture) : vz_DrawSupport::faceSetOf(shape);
        const Mat4 world = modelMatrix(model);
        if (bounded != nullptr) {
            const vz_MeshBVH& bvh = bounded->getBVH();
            if (bvh.getBoundRadius() < 0.0 ||
                rejected(world, bvh.getBoundCentre(), bvh.getBoundRadius()))
                return;
        }
        makeVolume(clip * world, margin, viewWidth, viewHeight, volume);
        const DrawState faceCull = cull;

        if (isTexture) {
            hits.clear();
            if (const vz_IndexFaceSet* set = textureFaceSet(*texture)) {
                const vz_MeshBVH& bvh = set->getBVH();
                if (bvh.getBoundRadius() < 0.0 ||
                    sphereOutside(volume.search, bvh.getBoundCentre(), bvh.getBoundRadius()))
                    return;
                faces.clear();
                bvh.collectFaces(volume.search, 6, faces);
                std::sort(faces.begin(), faces.end());
                const int corners = set->getCornerCount();
                const std::vector<vz_FVector>& pos = set->getPositions();
                const std::vector<int>& idx = set->getFaceIndices();
                double c[4][3];
                for (int f : faces) {
                    for (int k = 0; k < corners; ++k)
                        toDouble(pos[static_cast<std::size_t>(idx[static_cast<std::size_t>(f * corners + k)])], c[k]);
                    DepthRange r;
                    testPolygon(volume, faceCull, margin, c, corners, r);
                    if (r.hit) hits.push_back({f, r.nearDepth, r.farDepth});
                }
            } else {
                forEachTexturePolygon(*texture, [&](int id, const double (*c)[3], int count) {
                    DepthRange r;
                    testPolygon(volume, faceCull, margin, c, count, r);
                    if (r.hit) hits.push_back({id, r.nearDepth, r.farDepth});
                });
            }
            for (const Hit& h : hits) data->appendEntry(model, h.id, VZ_LOOP, h.nearDepth, h.farDepth);
            return;
        }

        if (const vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(shape)) {
            const vz_MeshBVH& bvh = set->getBVH();
            if (bvh.getBoundRadius() < 0.0 ||
                sphereOutside(volume.search, bvh.getBoundCentre(), bvh.getBoundRadius()))
                return;
            faces.clear();
            bvh.collectFaces(volume.search, 6, faces);
            std::sort(faces.begin(), faces.end());
            const int corners = set->getCornerCount();
            const std::vector<vz_FVector>& pos = set->getPositions();
            const std::vector<int>& idx = set->getFaceIndices();
            if ((mode & VZ_DRAW_FACES) != 0) {
                double c[4][3];
                for (int f : faces) {
                    for (int k = 0; k < corners; ++k)
                        toDouble(pos[static_cast<std::size_t>(idx[static_cast<std::size_t>(f * corners + k)])], c[k]);
                    DepthRange r;
                    testPolygon(volume, faceCull, margin, c, corners, r);
                    if (r.hit) data->appendEntry(model, f, VZ_LOOP, r.nearDepth, r.farDepth);
                }
            }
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
                    testPoint(volume, p.x, p.y, p.z, r);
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
                    testSegment(volume, a, b, r);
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
                testSegment(volume, a, b, r);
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
                testPoint(volume, p->x, p->y, p->z, r);
                if (r.hit) data->appendEntry(model, id, VZ_VERTEX, r.nearDepth, r.farDepth);
            }
        }
    };

    // The models that may be hit, in drawing order: those whose world
    // sphere the hierarchy cannot rule out, and those without bounds. Each
    // then goes through the same tests as in a walk over every model; the
    // culling a texture shape inherits comes from the model that last set it.
    updateScene(link);
    entries.clear();
    sceneTree.collect(worldPlanes, 6, entries);
    for (int& e : entries) e = sceneItems[static_cast<std::size_t>(e)].index;
    entries.insert(entries.end(), sceneAlways.begin(), sceneAlways.end());
    std::sort(entries.begin(), entries.end());
    for (int index : entries) {
        vz_Model* model = entryAt(link, index);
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

void vz_CpuPick::buildScene(const vz_DisplayLink* link) {
    sceneLink = link;
    sceneListRevision = link->getListRevision();
    sceneAttachmentRevision = vz_Revision::latest(vz_Revision::ATTACHMENT);
    sceneBoundsRevision = vz_Revision::latest(vz_Revision::BOUNDS);
    scenePlacementRevision = vz_Revision::latest(vz_Revision::PLACEMENT);
    sceneItems.clear();
    sceneAlways.clear();
    sceneEmpty.clear();
    sceneRefitted = 0;
    sceneAnyParented = false;
    sceneItemOf.clear();
    sceneItemOfBuilt = false;
    sceneItemsDistinct = true;
    sceneSpheres.clear();
    cullingValid = false;
    const std::size_t count = link->getModels().size() + link->getOverlayModels().size();
    for (std::size_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        vz_Model* model = entryAt(link, index);
        if (model == nullptr) continue;
        const vz_Shape* shape = model->getAttachedShape();
        if (shape == nullptr) continue;
        const vz_IndexFaceSet* set = boundingFaceSet(shape);
        if (set == nullptr) {
            sceneAlways.push_back(index);
            continue;
        }
        const vz_MeshBVH& bvh = set->getBVH();
        if (bvh.getBoundRadius() < 0.0) {
            sceneEmpty.push_back(set);
            continue;
        }
        vz_SceneBVH::Sphere sphere;
        worldSphere(modelMatrix(model), bvh.getBoundCentre(), bvh.getBoundRadius(), sphere.centre,
                    sphere.radius);
        if (!std::isfinite(sphere.centre[0]) || !std::isfinite(sphere.centre[1]) ||
            !std::isfinite(sphere.centre[2]) || !std::isfinite(sphere.radius)) {
            sceneAlways.push_back(index);
            continue;
        }
        sceneItems.push_back({model, set, index, model->getParentModel() != nullptr});
        sceneAnyParented = sceneAnyParented || sceneItems.back().parented;
        sceneSpheres.push_back(sphere);
    }
    sceneTree.build(sceneSpheres);
    ++sceneBuilds;
}

void vz_CpuPick::updateScene(const vz_DisplayLink* link) {
    if (link != sceneLink || link->getListRevision() != sceneListRevision ||
        vz_Revision::latest(vz_Revision::ATTACHMENT) != sceneAttachmentRevision) {
        buildScene(link);
        return;
    }
    const std::uint64_t placement = vz_Revision::latest(vz_Revision::PLACEMENT);
    const std::uint64_t bounds = vz_Revision::latest(vz_Revision::BOUNDS);
    const bool moved = placement != scenePlacementRevision;
    const bool reshaped = bounds != sceneBoundsRevision;
    if (!moved && !reshaped) return;
    // An empty mesh given faces brings a model into the hierarchy.
    if (reshaped)
        for (const vz_IndexFaceSet* set : sceneEmpty)
            if (set->getMeshRevision() > sceneBoundsRevision) {
                buildScene(link);
                return;
            }
    // Something moved or changed shape somewhere: find the items whose
    // world transform or mesh did. A model stamps itself when its parent
    // changes, so one that had none and has no newer stamp still has none:
    // its own stamp says it all.
    sceneMoved.clear();
    sceneJournal.clear();
    bool journalled = false;
    if (moved && !reshaped && !sceneAnyParented &&
        vz_PlacementJournal::movedSince(scenePlacementRevision, sceneJournal) &&
        sceneJournal.size() <= sceneItems.size() / 4) {
        // No item hangs under a parent, so an item moved exactly when its
        // own model is journalled: the check costs what moved, not N. (When
        // much moved, reading every stamp in order is cheaper; a model
        // listed twice, as a model and an overlay, has two items, which the
        // index of one item per model cannot name.)
        if (!sceneItemOfBuilt) {
            for (std::size_t i = 0; i < sceneItems.size(); ++i) {
                if (sceneItemOf.contains(sceneItems[i].model)) sceneItemsDistinct = false;
                sceneItemOf.set(sceneItems[i].model, i);
            }
            sceneItemOfBuilt = true;
        }
        journalled = sceneItemsDistinct;
        if (journalled) {
            for (const vz_MatrixAdmin* object : sceneJournal) {
                if (const std::size_t* found = sceneItemOf.find(object))
                    sceneMoved.push_back(static_cast<int>(*found));
            }
            sortUnique(sceneMoved);
        }
    }
    if (!journalled) {
        for (std::size_t i = 0; i < sceneItems.size(); ++i) {
            const SceneItem& it = sceneItems[i];
            bool changed = false;
            if (moved) {
                const std::uint64_t r = it.parented ? worldPlacementRevision(it.model)
                                                    : it.model->getPlacementRevision();
                changed = r > scenePlacementRevision;
            }
            if (reshaped && !changed) changed = it.bounds->getMeshRevision() > sceneBoundsRevision;
            if (changed) sceneMoved.push_back(static_cast<int>(i));
        }
    }
    // Refitted boxes grow loose as models wander; after as many refitted
    // spheres as a few times the items, a rebuild tightens them again.
    sceneRefitted += sceneMoved.size();
    if (sceneRefitted > kRefitsPerRebuild * sceneItems.size()) {
        buildScene(link);
        return;
    }
    const bool many = sceneMoved.size() > sceneItems.size() / 4;
    for (int item : sceneMoved) {
        SceneItem& it = sceneItems[static_cast<std::size_t>(item)];
        it.parented = it.model->getParentModel() != nullptr;  // it may have a new one
        sceneAnyParented = sceneAnyParented || it.parented;
        const vz_MeshBVH& bvh = it.bounds->getBVH();
        vz_SceneBVH::Sphere sphere;
        worldSphere(modelMatrix(it.model), bvh.getBoundCentre(), bvh.getBoundRadius(),
                    sphere.centre, sphere.radius);
        if (bvh.getBoundRadius() < 0.0 || !std::isfinite(sphere.centre[0]) ||
            !std::isfinite(sphere.centre[1]) || !std::isfinite(sphere.centre[2]) ||
            !std::isfinite(sphere.radius)) {
            // An emptied mesh leaves the hierarchy, and so do non-finite
            // bounds, for the list tested every pick.
            buildScene(link);
            return;
        }
        if (many) {
            sceneTree.setSphere(item, sphere);
        } else {
            sceneTree.update(item, sphere);
        }
    }
    if (many) sceneTree.refitAll();
    scenePlacementRevision = placement;
    sceneBoundsRevision = bounds;
    if (!sceneMoved.empty()) ++sceneRefits;
}

std::int64_t vz_CpuPick::cullingFlagsBefore(const vz_DisplayLink* link, int index) {
    const std::uint64_t drawing = vz_Revision::latest(vz_Revision::DRAWING);
    if (!cullingValid || cullingRevision != drawing) {
        const std::size_t count = link->getModels().size() + link->getOverlayModels().size();
        cullingBefore.assign(count, -1);
        std::int64_t last = -1;
        for (std::size_t i = 0; i < count; ++i) {
            cullingBefore[i] = last;
            const vz_Model* model = entryAt(link, static_cast<int>(i));
            if (setsFaceCulling(model)) last = static_cast<std::int64_t>(model->getDrawFlags());
        }
        cullingRevision = drawing;
        cullingValid = true;
    }
    return cullingBefore[static_cast<std::size_t>(index)];
}

std::size_t vz_CpuPick::getSceneByteCount() const {
    return sceneTree.getByteCount() + sceneItems.capacity() * sizeof(SceneItem) +
           sceneAlways.capacity() * sizeof(int);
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
        const Mat4 m = modelMatrix(model);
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
    updateScene(link);
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    entries.clear();
    sceneTree.collectRay(o, d, entries);
    for (int& e : entries) e = sceneItems[static_cast<std::size_t>(e)].index;
    entries.insert(entries.end(), sceneAlways.begin(), sceneAlways.end());
    std::sort(entries.begin(), entries.end());
    for (int index : entries) rayModel(entryAt(link, index));
    if (!found) return false;
    *hit = result;
    return true;
}
