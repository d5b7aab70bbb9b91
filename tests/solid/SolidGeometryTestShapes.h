// SPDX-License-Identifier: MIT
#pragma once

// Bodies given face by face as loops of points (outer loop counter-clockwise
// seen from outside, holes after it), with their closed-form measures, for
// the tessellation and mass-property tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_PolygonTessellator.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>

using LoopList = std::vector<std::vector<vz_Vector>>;

constexpr double kTestPi = 3.14159265358979323846;

inline vz_Vector newellOf(const std::vector<vz_Vector>& loop) {
    vz_Vector n;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const vz_Vector& a = loop[i];
        const vz_Vector& b = loop[(i + 1) % loop.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// The loop turned to run counter-clockwise about the outward direction.
inline std::vector<vz_Vector> facing(std::vector<vz_Vector> loop, const vz_Vector& outward) {
    if (dot(newellOf(loop), outward) < 0) std::reverse(loop.begin(), loop.end());
    return loop;
}

// Box [x0, x1] x [y0, y1] x [z0, z1]: six quadrilaterals.
inline std::vector<LoopList> boxFaces(vz_Vector lo, vz_Vector hi) {
    auto p = [&](int i, int j, int k) {
        return vz_Vector(i ? hi.x : lo.x, j ? hi.y : lo.y, k ? hi.z : lo.z);
    };
    return {
        {facing({p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)}, {1, 0, 0})},
        {facing({p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1)}, {-1, 0, 0})},
        {facing({p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1)}, {0, 1, 0})},
        {facing({p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)}, {0, -1, 0})},
        {facing({p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)}, {0, 0, 1})},
        {facing({p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0)}, {0, 0, -1})},
    };
}

// Cube of edge a centred on the origin with a square hole of edge b through
// it along Z: genus 1. The top and bottom faces carry the hole as an inner
// ring (clockwise seen from outside); four walls line the hole.
inline std::vector<LoopList> holedCubeFaces(double a, double b) {
    const double h = a / 2, k = b / 2;
    std::vector<LoopList> faces = boxFaces({-h, -h, -h}, {h, h, h});
    for (LoopList& face : faces) {
        const vz_Vector n = newellOf(face[0]);
        if (std::fabs(n.z) < 1e-9) continue;
        const vz_Vector out(0, 0, n.z > 0 ? 1 : -1);
        const double z = n.z > 0 ? h : -h;
        std::vector<vz_Vector> ring =
            facing({{-k, -k, z}, {k, -k, z}, {k, k, z}, {-k, k, z}}, out);
        face.push_back(std::vector<vz_Vector>(ring.rbegin(), ring.rend()));
    }
    // The walls face the hole's axis.
    faces.push_back({facing({{k, -k, -h}, {k, k, -h}, {k, k, h}, {k, -k, h}}, {-1, 0, 0})});
    faces.push_back({facing({{-k, -k, -h}, {-k, k, -h}, {-k, k, h}, {-k, -k, h}}, {1, 0, 0})});
    faces.push_back({facing({{-k, k, -h}, {k, k, -h}, {k, k, h}, {-k, k, h}}, {0, -1, 0})});
    faces.push_back({facing({{-k, -k, -h}, {k, -k, -h}, {k, -k, h}, {-k, -k, h}}, {0, 1, 0})});
    return faces;
}

// The same body with every face a plain polygon: the top and bottom faces
// are each cut into four trapezoids around the hole.
inline std::vector<LoopList> holedCubeQuadFaces(double a, double b) {
    std::vector<LoopList> faces;
    for (const LoopList& face : holedCubeFaces(a, b)) {
        if (face.size() == 1) faces.push_back(face);
    }
    const double h = a / 2, k = b / 2;
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (double z : {-h, h}) {
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            faces.push_back({facing({{h * sx[i], h * sy[i], z}, {h * sx[j], h * sy[j], z},
                                     {k * sx[j], k * sy[j], z}, {k * sx[i], k * sy[i], z}},
                                    {0, 0, z})});
        }
    }
    return faces;
}

// Regular n-gon of circumradius r in the plane z = 0 swept to z = height.
inline std::vector<LoopList> prismFaces(int n, double r, double height) {
    std::vector<vz_Vector> bottom, top;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kTestPi * i / n;
        bottom.emplace_back(r * std::cos(t), r * std::sin(t), 0.0);
        top.emplace_back(r * std::cos(t), r * std::sin(t), height);
    }
    std::vector<LoopList> faces{{facing(top, {0, 0, 1})}, {facing(bottom, {0, 0, -1})}};
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const vz_Vector mid = (bottom[i] + bottom[j]) * 0.5;
        faces.push_back({facing({bottom[i], bottom[j], top[j], top[i]}, {mid.x, mid.y, 0})});
    }
    return faces;
}

// Closed-form measures of a body of unit density: inertia about the centroid
// in the tensor convention.
struct Measures {
    double area;
    double volume;
    vz_Vector centroid;
    double inertia[3][3];
};

inline Measures boxMeasures(double a, double b, double c, vz_Vector centre) {
    const double v = a * b * c;
    return {2 * (a * b + b * c + c * a), v, centre,
            {{v * (b * b + c * c) / 12, 0, 0},
             {0, v * (a * a + c * c) / 12, 0},
             {0, 0, v * (a * a + b * b) / 12}}};
}

// Axis-aligned boxes added (sign 1) or cut away (sign -1) from each other;
// the area is the caller's.
struct SignedBox {
    vz_Vector lo, hi;
    double sign;
};

inline Measures boxSum(const std::vector<SignedBox>& boxes, double area) {
    Measures m{area, 0, {0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    vz_Vector moment;
    for (const SignedBox& b : boxes) {
        const vz_Vector d = b.hi - b.lo;
        m.volume += b.sign * d.x * d.y * d.z;
        moment += (b.lo + b.hi) * (0.5 * b.sign * d.x * d.y * d.z);
    }
    m.centroid = moment / m.volume;
    for (const SignedBox& b : boxes) {
        const vz_Vector d = b.hi - b.lo;
        const Measures own = boxMeasures(d.x, d.y, d.z, (b.lo + b.hi) * 0.5);
        const vz_Vector r = own.centroid - m.centroid;
        const double rr[3] = {r.x, r.y, r.z};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const double shift = own.volume * ((i == j ? dot(r, r) : 0.0) - rr[i] * rr[j]);
                m.inertia[i][j] += b.sign * (own.inertia[i][j] + shift);
            }
        }
    }
    return m;
}

inline Measures holedCubeMeasures(double a, double b) {
    const double hole = b * b * a;
    const double jx = a * a * a * a * a / 6 - hole * (b * b + a * a) / 12;
    return {6 * a * a - 2 * b * b + 4 * a * b, a * a * a - hole, {0, 0, 0},
            {{jx, 0, 0}, {0, jx, 0}, {0, 0, a * (std::pow(a, 4) - std::pow(b, 4)) / 6}}};
}

inline Measures prismMeasures(int n, double r, double height) {
    const double theta = 2 * kTestPi / n;
    const double base = n * r * r * std::sin(theta) / 2;
    const double polar = n * std::pow(r, 4) * std::sin(theta) * (2 + std::cos(theta)) / 12;
    const double v = base * height;
    const double jx = height * polar / 2 + v * height * height / 12;
    return {2 * base + n * 2 * r * std::sin(kTestPi / n) * height, v, {0, 0, height / 2},
            {{jx, 0, 0}, {0, jx, 0}, {0, 0, height * polar}}};
}

// Faces of one loop each as a solid: points at exactly the same position
// become one vertex.
inline void buildSolid(const std::vector<LoopList>& faces, vz_Solid& solid) {
    std::map<std::array<double, 3>, int> index;
    std::vector<vz_Vector> points;
    std::vector<int> corners, indices;
    for (const LoopList& face : faces) {
        ASSERT_EQ(face.size(), 1u) << "the array build takes faces without rings";
        corners.push_back(static_cast<int>(face[0].size()));
        for (const vz_Vector& p : face[0]) {
            const auto found = index.emplace(std::array<double, 3>{p.x, p.y, p.z},
                                             static_cast<int>(points.size()));
            if (found.second) points.push_back(p);
            indices.push_back(found.first->second);
        }
    }
    ASSERT_TRUE(solid.buildFromArrays(static_cast<int>(faces.size()), corners.data(),
                                      indices.data(), static_cast<int>(points.size()),
                                      points.data()));
}

// The edge between the vertices at the two positions; null when none.
inline const vz_Edge* edgeBetween(const vz_Solid& solid, const vz_Vector& a, const vz_Vector& b) {
    for (const vz_Edge* e : solid.getEdges()) {
        const vz_Vector& p = e->getHalfEdge(0)->getVertex()->getPosition();
        const vz_Vector& q = e->getHalfEdge(1)->getVertex()->getPosition();
        if ((p == a && q == b) || (p == b && q == a)) return e;
    }
    return nullptr;
}

// The cube with a through-hole whose top and bottom faces carry the hole as
// an inner ring: built from the trapezoid faces, whose radial edges are then
// killed by Euler operators (three kef per side, then kemr for the ring).
inline void buildRingHoledCube(double a, double b, vz_Solid& solid) {
    buildSolid(holedCubeQuadFaces(a, b), solid);
    const double h = a / 2, k = b / 2;
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (double z : {-h, h}) {
        for (int i = 0; i < 4; ++i) {
            const vz_Vector inner(k * sx[i], k * sy[i], z);
            const vz_Edge* e = edgeBetween(solid, vz_Vector(h * sx[i], h * sy[i], z), inner);
            ASSERT_NE(e, nullptr);
            const vz_HalfEdge* side = e->getHalfEdge(1);
            if (i < 3) {
                ASSERT_TRUE(solid.kef(e->getId(), side->getLoop()->getFace()->getId()));
            } else {
                const vz_Vertex* v = side->getVertex()->getPosition() == inner
                                         ? side->getVertex()
                                         : e->getHalfEdge(0)->getVertex();
                ASSERT_TRUE(solid.kemr(e->getId(), v->getId()));
            }
        }
    }
    std::string why;
    ASSERT_TRUE(solid.checkIntegrity(&why)) << why;
}

// Draws the polygon (counter-clockwise seen from outside) inside the face by
// Euler operators and makes it a face ringed by the old one: a strut from a
// corner (mev), the polygon's edges (mev), the closing edge (mef), the strut
// killed (kemr). Returns the new face, -1 when an operator refused.
inline int insetPolygon(vz_Solid& solid, int faceId, const std::vector<vz_Vector>& polygon) {
    vz_EulerMade made;
    const vz_HalfEdge* corner = solid.findFace(faceId)->getOuterLoop()->getHalfEdge();
    if (!solid.mev(corner->getId(), polygon[0], &made)) return -1;
    const int strut = made.edge, first = made.vertex;
    int last = first;
    for (std::size_t i = 1; i < polygon.size(); ++i) {
        if (!solid.mev(solid.findCorner(faceId, last)->getId(), polygon[i], &made)) return -1;
        last = made.vertex;
    }
    const vz_HalfEdge* along = nullptr;
    for (const vz_Loop* loop : solid.findFace(faceId)->getLoops()) {
        const vz_HalfEdge* h = loop->getHalfEdge();
        do {
            if (h->getVertex()->getId() == first && h->getEdge()->getId() != strut) along = h;
            h = h->getNext();
        } while (h != loop->getHalfEdge());
    }
    if (!along || !solid.mef(along->getId(), solid.findCorner(faceId, last)->getId(), &made)) return -1;
    const int face = made.face;
    return solid.kemr(strut, first) ? face : -1;
}

// The face whose outer loop lies in the plane z = level and reaches farther
// than `reach` from the Z axis; -1 when none.
inline int faceAtHeight(const vz_Solid& solid, double level, double reach) {
    std::vector<vz_Vector> points;
    for (const vz_Face* f : solid.getFaces()) {
        f->getOuterLoop()->getPositions(points);
        bool flat = true, wide = false;
        for (const vz_Vector& p : points) {
            flat = flat && std::fabs(p.z - level) < 1e-9;
            wide = wide || std::hypot(p.x, p.y) > reach;
        }
        if (flat && wide) return f->getId();
    }
    return -1;
}

// A 4 x 4 x 2 plate centred on the origin with a 2 x 2 square hole through
// it along Z, made by editing operations: block, inset square on the top,
// the square swept down through the plate and merged into the bottom face
// as a ring (kfmrh).
inline void buildSweptHolePlate(vz_Solid& solid) {
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&solid, 4, 4, 2));
    const int top = faceAtHeight(solid, 1.0, 2.5);
    ASSERT_GE(top, 0);
    const int square = insetPolygon(solid, top, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}});
    ASSERT_GE(square, 0);
    ASSERT_TRUE(vz_SolidEdit::sweepFace(&solid, square, {0, 0, -2}));
    const int bottom = faceAtHeight(solid, -1.0, 2.5);
    ASSERT_GE(bottom, 0);
    ASSERT_TRUE(solid.kfmrh(bottom, square));
    ASSERT_EQ(solid.getGenus(), 1);
}

// Every face tessellated into one closed triangle mesh: points at exactly
// the same position become one vertex.
inline void triangulate(const std::vector<LoopList>& faces, std::vector<vz_Vector>& points,
                        std::vector<int>& triangles) {
    std::map<std::array<double, 3>, int> index;
    auto weld = [&](const vz_Vector& p) {
        const auto found = index.emplace(std::array<double, 3>{p.x, p.y, p.z},
                                         static_cast<int>(points.size()));
        if (found.second) points.push_back(p);
        return found.first->second;
    };
    vz_PolygonTessellator tessellator;
    for (const LoopList& face : faces) {
        ASSERT_TRUE(tessellator.tessellate(face));
        std::vector<int> local;
        for (const auto& loop : face) {
            for (const vz_Vector& p : loop) local.push_back(weld(p));
        }
        for (const vz_Vector& p : tessellator.getAddedPoints()) local.push_back(weld(p));
        for (int i : tessellator.getTriangles()) triangles.push_back(local[i]);
    }
}
