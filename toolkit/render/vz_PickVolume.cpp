// SPDX-License-Identifier: MIT
#include <vz/render/vz_PickVolume.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Planes = vz_PickVolume::Planes;
constexpr double kSearchSlack = vz_PickVolume::kSearchSlack;

void makePlanes(const vz_Matrix& a, double margin, int viewWidth, int viewHeight, Planes& v) {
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

ClipVertex clipVertex(const Planes& v, double px, double py, double pz) {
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



void testPoint(const Planes& v, double px, double py, double pz, vz_PickVolume::DepthRange& range) {
    const ClipVertex c = clipVertex(v, px, py, pz);
    if (insideAll(c)) range.add(windowDepth(c));
}

// Homogeneous Liang–Barsky: the part of the segment on the positive side of
// every plane. GL drops a segment whose clipped part has no length.
void testSegment(const Planes& v, const double* p0, const double* p1, vz_PickVolume::DepthRange& range) {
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
bool culled(const Planes& v, const vz_PickDrawState& cull, double margin, const double* p0,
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
double polygonOffset(const Planes& v, const vz_PickDrawState& state, const double* p0,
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
    const double units = state.offsetUnits * vz_PickVolume::kOffsetUnitDepth;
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
void testTriangle(const Planes& v, const vz_PickDrawState& cull, double margin,
                  const double* p0, const double* p1, const double* p2, vz_PickVolume::DepthRange& range) {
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
void testPolygon(const Planes& v, const vz_PickDrawState& cull, double margin,
                 const double (*corners)[3], int count, vz_PickVolume::DepthRange& range) {
    for (int k = 1; k + 1 < count; ++k)
        testTriangle(v, cull, margin, corners[0], corners[k], corners[k + 1], range);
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

}  // namespace

void vz_PickVolume::set(const vz_Matrix& clip, double margin, int viewWidth, int viewHeight) {
    this->margin = margin;
    makePlanes(clip, margin, viewWidth, viewHeight, v);
}

void vz_PickVolume::testPoint(double x, double y, double z, DepthRange& range) const {
    ::testPoint(v, x, y, z, range);
}

void vz_PickVolume::testSegment(const double* p0, const double* p1, DepthRange& range) const {
    ::testSegment(v, p0, p1, range);
}

void vz_PickVolume::testPolygon(const vz_PickDrawState& state, const double (*corners)[3],
                                int count, DepthRange& range) const {
    ::testPolygon(v, state, margin, corners, count, range);
}

bool vz_PickVolume::sphereOutside(const double* centre, double radius) const {
    return ::sphereOutside(v.search, centre, radius);
}
