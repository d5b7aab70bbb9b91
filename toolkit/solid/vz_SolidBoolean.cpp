// SPDX-License-Identifier: MIT
#include <vz/solid/vz_SolidBoolean.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/solid/vz_PolygonTessellator.h>
#include <vz/solid/vz_PolygonNormal.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidBooleanSupport.h>
#include <vz/solid/vz_SolidPredicates.h>

namespace {

using vz_SolidPredicates::orient3d;
using vz_SolidBooleanSupport::Failure;
using vz_SolidBooleanSupport::Mesh;

// Any axis other than 0 and 1 reads z, so callers pass 0 to 2. The projection helpers use it to
// work in two of the three coordinates.
double coord(const vz_Vector& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

bool finite(const vz_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Checks one operand and copies it into m as triangles whose corners are vertex ids, so
// neighbouring triangles share indices, not just equal positions. Triangles are appended, so m has
// to come in empty. On a false return f holds the code and message, and m may be partly filled.
bool vz_SolidBooleanSupport::triangulate(const vz_Solid& s, Mesh& m, Failure& f, const char* name) {
    if (s.isEmpty() || !s.isClosed()) {
        f = {vz_SolidBoolean::kOperandError, formatText("Operand Error: the %s solid is not closed.", name)};
        return false;
    }
    std::string why;
    if (!s.checkIntegrity(&why) || !s.eulerCharacteristicHolds()) {
        f = {vz_SolidBoolean::kOperandError, formatText("Operand Error: the %s solid is broken (%s).", name,
                                                        why.empty() ? "Euler-Poincare" : why.c_str())};
        return false;
    }
    // Sized by the next unused id and not by the vertex count, so a vertex id indexes the array
    // directly. Ids of killed vertices leave slots that no triangle refers to.
    m.positions.assign(static_cast<std::size_t>(s.getVertices().getNextId()), vz_Vector());
    m.faceIds = s.getFaces().getNextId();
    bool first = true;
    for (const vz_Vertex* v : s.getVertices()) {
        const vz_Vector& p = v->getPosition();
        // A NaN or infinity would make the box and every later sign test meaningless, so it is
        // refused before any geometry is computed.
        if (!finite(p)) {
            f = {vz_SolidBoolean::kPositionError, formatText("Position Error: the %s solid has a position that is not finite.", name)};
            return false;
        }
        m.positions[static_cast<std::size_t>(v->getId())] = p;
        // The first vertex seeds both corners of the box. Without it the default vector would be
        // taken in and could stretch the box beyond the solid.
        if (first) m.low = m.high = p;
        m.low = vz_Vector(std::min(m.low.x, p.x), std::min(m.low.y, p.y), std::min(m.low.z, p.z));
        m.high = vz_Vector(std::max(m.high.x, p.x), std::max(m.high.y, p.y), std::max(m.high.z, p.z));
        first = false;
    }
    vz_PolygonTessellator tess;
    std::vector<vz_Vector> points;
    std::vector<int> sizes, ids;
    for (const vz_Face* face : s.getFaces()) {
        points.clear();
        sizes.clear();
        ids.clear();
        // All loops of the face go into one flat list, with their lengths in sizes. ids runs
        // parallel to points, which is how a corner number from the tessellator finds its way back
        // to a vertex id.
        for (const vz_Loop* l : face->getLoops()) {
            const vz_HalfEdge* h = l->getHalfEdge();
            int n = 0;
            do {
                points.push_back(h->getVertex()->getPosition());
                ids.push_back(h->getVertex()->getId());
                ++n;
                h = h->getNext();
            } while (h != l->getHalfEdge());
            sizes.push_back(n);
        }
        // A point added by the tessellator would have no vertex id to map to, so a face that needs
        // one is refused just like a face that cannot be cut at all.
        if (!tess.tessellate(points, sizes) || !tess.getAddedPoints().empty()) {
            f = {vz_SolidBoolean::kDegenerateError,
                 formatText("Degenerate Error: face %d of the %s solid cannot be cut into triangles.", face->getId(), name)};
            return false;
        }
        const std::vector<int>& t = tess.getTriangles();
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            Mesh::Triangle tri{{ids[static_cast<std::size_t>(t[i])], ids[static_cast<std::size_t>(t[i + 1])],
                                ids[static_cast<std::size_t>(t[i + 2])]},
                               face->getId()};
            m.triangles.push_back(tri);
        }
    }
    return true;
}

namespace {

// A point of the result: an original vertex (edge = -1) or where the edge
// (lower vertex id, higher) of one operand passes through a triangle of the
// other.
using PointKey = std::array<int, 4>;  // operand, vertex or edge end 1, edge end 2 or -1, triangle or -1

// A straight piece of the seam where two triangles cross. a and b index Boolean's points, and the
// same pair is stored for both operands.
struct Segment {
    int a, b;
};

// Per operand: the crossing segments on each triangle and the crossing
// points on each edge.
struct Cuts {
    std::vector<std::vector<Segment>> segments;                // by triangle
    std::map<std::pair<int, int>, std::vector<int>> onEdge;  // (low, high) vertex ids -> points
};

// A part of one operand triangle after cutting. A triangle that nothing crosses gives a single
// piece holding its whole boundary.
struct Piece {
    std::vector<int> outer;               // point indices, counter-clockwise seen from outside
    std::vector<std::vector<int>> rings;  // clockwise
    int face = -1;                        // the operand face it is part of
};

// One boolean operation on two triangle meshes. The stages depend on each other: crossAll finds
// the seam, split cuts each triangle along it, classify marks the pieces as inside or outside the
// other operand, and run then assembles the wanted ones. An object serves one run, since points,
// cuts and pieces only grow.
class Boolean {
public:
    Boolean(const Mesh* a, const Mesh* b) : mesh{a, b} {}

    bool run(vz_SolidBooleanKind kind, vz_Solid* out, Failure& f);

private:
    // Gives the vertex its point index, adding the point on first request. The operand leads the
    // key, so vertex 5 of the first solid and vertex 5 of the second stay two points. points and
    // original must grow together, because both are read by the same index.
    int vertexPoint(int op, int v) {
        const PointKey k{op, v, -1, -1};
        const auto it = keys.find(k);
        if (it != keys.end()) return it->second;
        points.push_back(mesh[op]->positions[static_cast<std::size_t>(v)]);
        original.push_back(v);
        keys.emplace(k, static_cast<int>(points.size()) - 1);
        return static_cast<int>(points.size()) - 1;
    }
    int crossingPoint(int op, int lo, int hi, int tri);
    bool crossAll(Failure& f);
    bool split(int op, Failure& f);
    bool classify(int op, Failure& f);
    // Sets in only when it returns true; false means that no direction gave a clear answer.
    bool inside(int op, const vz_Vector& p, bool& in) const;  // p against the other operand

    // Not owned: compute keeps both meshes alive for as long as this object works.
    const Mesh* mesh[2];
    // One list for both operands. A crossing therefore has the same index in the pieces of either
    // solid, and that shared index, not a distance tolerance, is what joins the two surfaces in
    // the result.
    std::vector<vz_Vector> points;
    std::vector<int> original;  // by point: the operand vertex it is, -1 for a crossing
    std::map<PointKey, int> keys;
    Cuts cuts[2];
    std::vector<Piece> pieces[2];
    std::vector<char> pieceInside[2];
};

// Finds or makes the point where edge (lo, hi) of operand op passes through triangle tri of the
// other operand. The two triangles beside the edge both ask for it and must get one index, so the
// caller passes the lower vertex id first. The point enters onEdge only when it is made, hence
// once.
int Boolean::crossingPoint(int op, int lo, int hi, int tri) {
    const PointKey k{op, lo, hi, tri};
    const auto it = keys.find(k);
    if (it != keys.end()) return it->second;
    const Mesh& m = *mesh[op];
    const Mesh& o = *mesh[1 - op];
    const Mesh::Triangle& t = o.triangles[static_cast<std::size_t>(tri)];
    const vz_Vector& t0 = o.positions[static_cast<std::size_t>(t.v[0])];
    const vz_Vector n = cross(o.positions[static_cast<std::size_t>(t.v[1])] - t0,
                              o.positions[static_cast<std::size_t>(t.v[2])] - t0);
    const vz_Vector& p = m.positions[static_cast<std::size_t>(lo)];
    const vz_Vector& q = m.positions[static_cast<std::size_t>(hi)];
    // Distances of the two ends from the triangle's plane, both scaled by the length of n, which
    // cancels in the quotient. With dp = 2 and dq = -6, s is 2 / 8 = 0.25, a quarter of the way
    // from lo to hi.
    const double dp = dot(n, p - t0), dq = dot(n, q - t0);
    double s = dp / (dp - dq);
    // The caller has established with orient3d that the ends lie on opposite sides, but the
    // rounded distances here may disagree slightly. Clamping keeps the point between the ends of
    // its edge.
    s = std::min(1.0, std::max(0.0, s));
    points.push_back(p + (q - p) * s);
    original.push_back(-1);
    const int index = static_cast<int>(points.size()) - 1;
    keys.emplace(k, index);
    // Stored in the order of discovery, which says nothing about the position along the edge;
    // split sorts the points before using them.
    cuts[op].onEdge[{lo, hi}].push_back(index);
    return index;
}

// The comparisons include equality, so boxes that merely touch count as overlapping and a contact
// still reaches the exact side tests.
bool overlap(const vz_Vector& al, const vz_Vector& ah, const vz_Vector& bl, const vz_Vector& bh) {
    return al.x <= bh.x && bl.x <= ah.x && al.y <= bh.y && bl.y <= ah.y && al.z <= bh.z && bl.z <= ah.z;
}

// Tests each triangle of the first mesh against those of the second whose boxes overlap it, and
// records a segment in both operands for each crossing pair. It stops at the first contact that is
// not a clean crossing, leaving the cuts incomplete, so a false return must end the run.
bool Boolean::crossAll(Failure& f) {
    const Mesh& ma = *mesh[0];
    const Mesh& mb = *mesh[1];
    // One list for each triangle, empty ones included, because split looks the segments up by
    // triangle index.
    cuts[0].segments.assign(ma.triangles.size(), {});
    cuts[1].segments.assign(mb.triangles.size(), {});
    struct Box {
        vz_Vector low, high;
    };
    const auto boxes = [](const Mesh& m) {
        std::vector<Box> out;
        for (const Mesh::Triangle& t : m.triangles) {
            Box b{m.positions[static_cast<std::size_t>(t.v[0])], m.positions[static_cast<std::size_t>(t.v[0])]};
            for (int i = 1; i < 3; ++i) {
                const vz_Vector& p = m.positions[static_cast<std::size_t>(t.v[i])];
                b.low = vz_Vector(std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z));
                b.high = vz_Vector(std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z));
            }
            out.push_back(b);
        }
        return out;
    };
    const std::vector<Box> ba = boxes(ma), bb = boxes(mb);
    // B's triangles by the low x of their boxes, for a sweep along x.
    std::vector<int> order(mb.triangles.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int x, int y) { return bb[static_cast<std::size_t>(x)].low.x < bb[static_cast<std::size_t>(y)].low.x; });
    // Runs parallel to order and ascends with it, which the binary search below needs.
    std::vector<double> lowX(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) lowX[i] = bb[static_cast<std::size_t>(order[i])].low.x;

    const Failure touching{vz_SolidBoolean::kDegenerateError,
                           "Degenerate Error: the solids touch without crossing (coplanar faces, an edge or a "
                           "vertex on the other's surface)."};
    for (std::size_t ti = 0; ti < ma.triangles.size(); ++ti) {
        const Box& box = ba[ti];
        // Boxes from this position on start beyond the right side of the current box and cannot
        // overlap it. With lowX = {0, 2, 5} and a high x of 2, end is 2: the box that starts
        // exactly at 2 is still examined.
        const std::size_t end = static_cast<std::size_t>(std::upper_bound(lowX.begin(), lowX.end(), box.high.x) - lowX.begin());
        const Mesh::Triangle& t = ma.triangles[ti];
        const vz_Vector* tp[3];
        for (int i = 0; i < 3; ++i) tp[i] = &ma.positions[static_cast<std::size_t>(t.v[i])];
        for (std::size_t k = 0; k < end; ++k) {
            const std::size_t ui = static_cast<std::size_t>(order[k]);
            if (!overlap(box.low, box.high, bb[ui].low, bb[ui].high)) continue;
            const Mesh::Triangle& u = mb.triangles[ui];
            const vz_Vector* up[3];
            for (int i = 0; i < 3; ++i) up[i] = &mb.positions[static_cast<std::size_t>(u.v[i])];
            // su holds the side of each corner of t against the plane of u, st the side of each
            // corner of u against the plane of t.
            int su[3], st[3];
            for (int i = 0; i < 3; ++i) su[i] = orient3d(*up[0], *up[1], *up[2], *tp[i]);
            // Three corners strictly on one side cannot meet the other triangle. Three zeros mean
            // coplanar triangles; these must not be skipped here, so the test asks for a nonzero
            // sign.
            if (su[0] == su[1] && su[1] == su[2] && su[0] != 0) continue;
            for (int i = 0; i < 3; ++i) st[i] = orient3d(*tp[0], *tp[1], *tp[2], *up[i]);
            if (st[0] == st[1] && st[1] == st[2] && st[0] != 0) continue;
            // From here on no sign is zero, which the edge test relies on when it compares two
            // ends. A corner in the other triangle's plane counts as touching even if it lies
            // beside that triangle, so this refuses more than real contacts; compute then turns to
            // combineTouching.
            if (su[0] == 0 || su[1] == 0 || su[2] == 0 || st[0] == 0 || st[1] == 0 || st[2] == 0) {
                f = touching;
                return false;
            }
            // The ends of the common segment. The lambda fills them for both directions, so the
            // two may come from one triangle's edges or one from each.
            int found[2];
            int count = 0;
            // Edges of one triangle through the other: the edge's ends lie on
            // both sides of the plane, and the edge passes the other
            // triangle's three edges on the same side.
            const auto edges = [&](int op, const Mesh::Triangle& e, const vz_Vector* const* ep, const int* side,
                                   const vz_Vector* const* other, int otherIndex) {
                // side belongs to the corners of e. Equal signs at both ends mean that the edge
                // stays on one side of the other plane and has no crossing.
                for (int i = 0; i < 3; ++i) {
                    const int j = (i + 1) % 3;
                    if (side[i] == side[j]) continue;
                    int s[3];
                    for (int k2 = 0; k2 < 3; ++k2)
                        s[k2] = orient3d(*ep[i], *ep[j], *other[k2], *other[(k2 + 1) % 3]);
                    // A zero means that the edge's line meets the line of one of the other
                    // triangle's sides. Signs {0, 1, -1} pass outside and are skipped; {0, 1, 1}
                    // hit a side and {0, 0, 1} a corner, and both are reported as a touch.
                    if (s[0] == 0 || s[1] == 0 || s[2] == 0) {
                        // Through an edge or a vertex of the other triangle:
                        // only a touch when it is on the triangle's boundary.
                        const bool outside = (s[0] > 0 || s[1] > 0 || s[2] > 0) && (s[0] < 0 || s[1] < 0 || s[2] < 0);
                        if (outside) continue;
                        return false;
                    }
                    if (s[0] != s[1] || s[1] != s[2]) continue;
                    // Two crossing triangles share one segment, so a third end does not fit and is
                    // treated as a touch. This also guards the bounds of found.
                    if (count == 2) return false;
                    const int lo = std::min(e.v[i], e.v[j]), hi = std::max(e.v[i], e.v[j]);
                    found[count++] = crossingPoint(op, lo, hi, otherIndex);
                }
                return true;
            };
            // First the edges of t through u, then those of u through t. The second call adds to
            // the same count, and the operand number passed along decides whose edge the new point
            // is filed under.
            if (!edges(0, t, tp, su, up, static_cast<int>(ui)) || !edges(1, u, up, st, tp, static_cast<int>(ti))) {
                f = touching;
                return false;
            }
            // One end gives no segment. No end at all is normal: each triangle may straddle the
            // other's plane while the two lie apart.
            if (count == 1) {
                f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a crossing of two triangles has one end."};
                return false;
            }
            if (count == 2) {
                // Both operands get the same two indices, so their cuts run along identical edges.
                cuts[0].segments[ti].push_back({found[0], found[1]});
                cuts[1].segments[ui].push_back({found[0], found[1]});
            }
        }
    }
    return true;
}

// Signed area of a cycle projected along the axis `drop`.
double area2(const std::vector<vz_Vector>& pts, const std::vector<int>& cycle, int drop) {
    // The two axes that remain: dropping 0 keeps y and z, 1 keeps x and z, 2 keeps x and y.
    // inCycle uses the same choice.
    const int ax = drop == 0 ? 1 : 0, ay = drop == 2 ? 1 : 2;
    double a = 0;
    // The shoelace sum over the closed cycle. For the unit square (0,0), (1,0), (1,1), (0,1) with
    // z dropped, the terms are 0, 1, 1, 0 and the result is 2 / 2 = 1.
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        const vz_Vector& p = pts[static_cast<std::size_t>(cycle[i])];
        const vz_Vector& q = pts[static_cast<std::size_t>(cycle[(i + 1) % cycle.size()])];
        a += coord(p, ax) * coord(q, ay) - coord(q, ax) * coord(p, ay);
    }
    return a / 2;
}

// Even-odd test in the projection: counts the sides of the cycle crossed by a ray from p towards
// higher ax. A side counts only when exactly one end is above p, so a corner at p's height is not
// counted twice for a passing boundary, and the division never meets a zero height difference.
bool inCycle(const std::vector<vz_Vector>& pts, const std::vector<int>& cycle, const vz_Vector& p, int drop) {
    const int ax = drop == 0 ? 1 : 0, ay = drop == 2 ? 1 : 2;
    bool in = false;
    for (std::size_t i = 0, j = cycle.size() - 1; i < cycle.size(); j = i++) {
        const vz_Vector& a = pts[static_cast<std::size_t>(cycle[i])];
        const vz_Vector& b = pts[static_cast<std::size_t>(cycle[j])];
        if ((coord(a, ay) > coord(p, ay)) != (coord(b, ay) > coord(p, ay)) &&
            coord(p, ax) < (coord(b, ax) - coord(a, ax)) * (coord(p, ay) - coord(a, ay)) / (coord(b, ay) - coord(a, ay)) + coord(a, ax))
            in = !in;
    }
    return in;
}

// Cuts each triangle of the operand along its segments and appends the resulting pieces. Open
// chains are applied first, since they divide the outline; closed loops are then placed in the
// finished outlines. It needs the complete cuts of crossAll, because an edge's points may stem
// from several triangles of the other solid.
bool Boolean::split(int op, Failure& f) {
    const Mesh& m = *mesh[op];
    const Failure broken{vz_SolidBoolean::kDegenerateError,
                         "Degenerate Error: the crossings of a triangle do not form simple chains."};
    for (std::size_t ti = 0; ti < m.triangles.size(); ++ti) {
        const Mesh::Triangle& t = m.triangles[ti];
        // The boundary with the crossing points on its edges in order.
        std::vector<int> boundary;
        for (int i = 0; i < 3; ++i) {
            const int a = t.v[i], b = t.v[(i + 1) % 3];
            boundary.push_back(vertexPoint(op, a));
            const auto it = cuts[op].onEdge.find({std::min(a, b), std::max(a, b)});
            if (it == cuts[op].onEdge.end()) continue;
            std::vector<int> on = it->second;
            const vz_Vector& lo = m.positions[static_cast<std::size_t>(std::min(a, b))];
            const vz_Vector& hi = m.positions[static_cast<std::size_t>(std::max(a, b))];
            // Orders the points from the lower vertex id to the higher, with the index as
            // tie-break. The order depends on the edge alone, so both neighbouring triangles see
            // the same sequence.
            std::sort(on.begin(), on.end(), [&](int x, int y) {
                const double px = dot(points[static_cast<std::size_t>(x)] - lo, hi - lo);
                const double py = dot(points[static_cast<std::size_t>(y)] - lo, hi - lo);
                return px < py || (px == py && x < y);
            });
            // The boundary follows the triangle's own direction. For an edge from vertex 7 to
            // vertex 3 the points sorted from 3 to 7 have to be reversed.
            if (a > b) std::reverse(on.begin(), on.end());
            boundary.insert(boundary.end(), on.begin(), on.end());
        }
        std::vector<Piece> local;
        // Start with the whole triangle as one piece; each chain then splits one of the pieces in
        // two.
        local.push_back(Piece{boundary, {}, t.face});
        const std::vector<Segment>& segs = cuts[op].segments[ti];
        if (!segs.empty()) {
            // For each point, the points it is joined to by segments in this triangle; the walks
            // below follow it.
            std::map<int, std::vector<int>> next;
            for (const Segment& s : segs) {
                next[s.a].push_back(s.b);
                next[s.b].push_back(s.a);
            }
            std::set<int> onBoundary(boundary.begin(), boundary.end());
            for (const auto& e : next) {
                // A point on the triangle's boundary starts or ends one chain, while a point in
                // the interior has one segment arriving and one leaving. With any other count the
                // walks below would have no unique next step.
                const std::size_t want = onBoundary.count(e.first) ? 1 : 2;
                if (e.second.size() != want) {
                    f = broken;
                    return false;
                }
            }
            // Segments already walked, stored without direction. It stops a chain from being
            // walked again from its far end, and what remains unused afterwards belongs to closed
            // loops.
            std::set<std::pair<int, int>> used;
            const auto mark = [&](int a, int b) { used.insert({std::min(a, b), std::max(a, b)}); };
            const auto isUsed = [&](int a, int b) { return used.count({std::min(a, b), std::max(a, b)}) > 0; };
            // Chains from boundary to boundary.
            for (int start : boundary) {
                const auto it = next.find(start);
                if (it == next.end() || isUsed(start, it->second[0])) continue;
                std::vector<int> chain{start};
                int prev = start, at = it->second[0];
                mark(prev, at);
                while (!onBoundary.count(at)) {
                    chain.push_back(at);
                    const std::vector<int>& n = next[at];
                    // Of the two neighbours take the one that was not just left. The counts
                    // checked above guarantee that both entries exist.
                    const int to = n[0] == prev ? n[1] : n[0];
                    mark(at, to);
                    prev = at;
                    at = to;
                }
                chain.push_back(at);
                const int p = chain.front(), q = chain.back();
                bool done = false;
                // The chain can only split a piece whose outline contains both of its ends.
                // Earlier chains may have put them into a piece further down the list.
                for (std::size_t k = 0; k < local.size() && !done; ++k) {
                    std::vector<int>& c = local[k].outer;
                    const auto ip = std::find(c.begin(), c.end(), p);
                    const auto iq = std::find(c.begin(), c.end(), q);
                    if (ip == c.end() || iq == c.end()) continue;
                    // With p at the front, the outline divides into p to q and q back to p.
                    // Indices are taken afresh afterwards because the rotation moves the elements
                    // and iq no longer points at q.
                    std::rotate(c.begin(), ip, c.end());
                    const std::size_t kq = static_cast<std::size_t>(std::find(c.begin(), c.end(), q) - c.begin());
                    std::vector<int> one(c.begin(), c.begin() + static_cast<long>(kq) + 1);
                    // Closes the first half by walking the chain's inner points back from q to p;
                    // the second half below takes them from p to q. For outline p, x, q, y and
                    // chain p, m, q the halves are p, x, q, m and q, y, p, m, so each chain edge
                    // is used once in either direction.
                    for (std::size_t r = chain.size() - 2; r >= 1; --r) one.push_back(chain[r]);
                    std::vector<int> two(c.begin() + static_cast<long>(kq), c.end());
                    two.push_back(c[0]);
                    for (std::size_t r = 1; r + 1 < chain.size(); ++r) two.push_back(chain[r]);
                    local[k].outer = one;
                    // push_back may move the storage of local, so the reference c is not used
                    // after this.
                    local.push_back(Piece{two, {}, t.face});
                    done = true;
                }
                if (!done) {
                    f = broken;
                    return false;
                }
            }
            // Closed chains: each a ring of the piece around it and a piece
            // of its own; the larger first, so that nested ones find theirs.
            const vz_Vector& t0 = m.positions[static_cast<std::size_t>(t.v[0])];
            const vz_Vector n = cross(m.positions[static_cast<std::size_t>(t.v[1])] - t0,
                                      m.positions[static_cast<std::size_t>(t.v[2])] - t0);
            // Drops the axis along which the normal is longest, so that the projected triangle
            // does not collapse to a line. For a normal of (0.1, 2, -3) that is z.
            const int drop = std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z)
                                 ? 0
                                 : (std::fabs(n.y) >= std::fabs(n.z) ? 1 : 2);
            const double facing = coord(n, drop) > 0 ? 1.0 : -1.0;
            std::vector<std::vector<int>> closed;
            // Each unused segment starts a loop that touches no boundary point, as happens where
            // the other solid pierces the middle of this triangle. The walk ends when it returns
            // to its first point.
            for (const Segment& s : segs) {
                if (isUsed(s.a, s.b)) continue;
                std::vector<int> loop{s.a};
                int prev = s.a, at = s.b;
                mark(prev, at);
                while (at != s.a) {
                    loop.push_back(at);
                    const std::vector<int>& nb = next[at];
                    const int to = nb[0] == prev ? nb[1] : nb[0];
                    mark(at, to);
                    prev = at;
                    at = to;
                }
                if (facing * area2(points, loop, drop) < 0) std::reverse(loop.begin(), loop.end());
                closed.push_back(loop);
            }
            std::sort(closed.begin(), closed.end(), [&](const std::vector<int>& x, const std::vector<int>& y) {
                return std::fabs(area2(points, x, drop)) > std::fabs(area2(points, y, drop));
            });
            for (const std::vector<int>& loop : closed) {
                // One point is enough to place the loop, given that the chains and loops in a
                // triangle do not cross each other.
                const vz_Vector& probe = points[static_cast<std::size_t>(loop[0])];
                bool done = false;
                for (std::size_t k = 0; k < local.size() && !done; ++k) {
                    if (!inCycle(points, local[k].outer, probe, drop)) continue;
                    // A point inside an existing ring belongs to the piece filling that ring, not
                    // to this one. That piece was appended when the larger loop was handled, so
                    // the search goes on and reaches it.
                    bool inRing = false;
                    for (const std::vector<int>& r : local[k].rings) inRing = inRing || inCycle(points, r, probe, drop);
                    if (inRing) continue;
                    // The loop is used twice in opposite directions: as a hole in the surrounding
                    // piece and as the outline of a new one. classify later finds these two pieces
                    // on either side of each of its edges.
                    local[k].rings.push_back(std::vector<int>(loop.rbegin(), loop.rend()));
                    local.push_back(Piece{loop, {}, t.face});
                    done = true;
                }
                if (!done) {
                    f = broken;
                    return false;
                }
            }
        }
        for (Piece& p : local) pieces[op].push_back(std::move(p));
    }
    return true;
}

// Counts how often a segment from p to a far point q passes through the other operand's surface;
// an odd count means inside. Only an unambiguous count is accepted, so another direction is tried
// whenever the segment grazes an edge or a corner.
bool Boolean::inside(int op, const vz_Vector& p, bool& in) const {
    const Mesh& o = *mesh[1 - op];
    const vz_Vector size = o.high - o.low;
    // Long enough to put q outside the other solid's box whatever the direction in the table. For
    // a box of diagonal 3 with p at its centre the length is 4 * (3 + 0) + 1 = 13.
    const double reach = 4.0 * (size.length() + (p - (o.low + o.high) * 0.5).length()) + 1.0;
    static const double dirs[][3] = {{0.5773, 0.6211, 0.5301},  {-0.4172, 0.8034, 0.4248}, {0.7071, -0.3183, 0.6301},
                                     {-0.2361, -0.5792, 0.7803}, {0.9118, 0.1732, -0.3722}, {0.1414, -0.9273, -0.3466}};
    for (const auto& d : dirs) {
        const vz_Vector q = p + vz_Vector(d[0], d[1], d[2]) * reach;
        bool clean = true;
        int crossings = 0;
        for (const Mesh::Triangle& t : o.triangles) {
            const vz_Vector& a = o.positions[static_cast<std::size_t>(t.v[0])];
            const vz_Vector& b = o.positions[static_cast<std::size_t>(t.v[1])];
            const vz_Vector& c = o.positions[static_cast<std::size_t>(t.v[2])];
            const int sp = orient3d(a, b, c, p), sq = orient3d(a, b, c, q);
            // Both ends strictly on one side of the plane: no crossing. A zero goes on to the
            // tests below, since p may lie in the plane and yet far from the triangle.
            if (sp != 0 && sp == sq) continue;
            const int s1 = orient3d(p, q, a, b), s2 = orient3d(p, q, b, c), s3 = orient3d(p, q, c, a);
            // Mixed signs mean that the line passes beside the triangle, whatever the plane test
            // said, so a zero in the plane does no harm here.
            const bool miss = (s1 > 0 || s2 > 0 || s3 > 0) && (s1 < 0 || s2 < 0 || s3 < 0);
            if (miss) continue;
            // The segment meets the triangle's boundary or ends on it. Counting it could count one
            // passage twice or not at all, so this direction is given up. If p itself is on the
            // surface, every direction ends here and the function returns false.
            if (sp == 0 || sq == 0 || s1 == 0 || s2 == 0 || s3 == 0) {
                clean = false;
                break;
            }
            ++crossings;
        }
        if (clean) {
            in = crossings % 2 == 1;
            return true;
        }
    }
    return false;
}

// Decides for each piece whether it lies inside the other operand. Only a few pieces are tested
// with inside; the answer spreads from them to their neighbours and changes exactly where the seam
// is crossed.
bool Boolean::classify(int op, Failure& f) {
    std::vector<Piece>& ps = pieces[op];
    // The seam edges, stored with the lower index first like the keys of sides, so that the two
    // can be compared.
    std::set<std::pair<int, int>> chainEdges;
    for (const std::vector<Segment>& list : cuts[op].segments)
        for (const Segment& s : list) chainEdges.insert({std::min(s.a, s.b), std::max(s.a, s.b)});
    std::map<std::pair<int, int>, std::vector<int>> sides;  // undirected edge -> pieces along it
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const auto add = [&](const std::vector<int>& c) {
            for (std::size_t k = 0; k < c.size(); ++k) {
                const int a = c[k], b = c[(k + 1) % c.size()];
                sides[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(i));
            }
        };
        add(ps[i].outer);
        for (const std::vector<int>& r : ps[i].rings) add(r);
    }
    std::vector<std::vector<std::pair<int, bool>>> near(ps.size());  // (neighbour, flips)
    for (const auto& e : sides) {
        // On a closed surface each edge borders two pieces, and a ring's edges border the pierced
        // piece and the piece filling it. Another count means that the pieces do not fit together
        // along their edges.
        if (e.second.size() != 2) {
            f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: the cut surface does not close."};
            return false;
        }
        const bool flips = chainEdges.count(e.first) > 0;
        near[static_cast<std::size_t>(e.second[0])].push_back({e.second[1], flips});
        near[static_cast<std::size_t>(e.second[1])].push_back({e.second[0], flips});
    }
    // By piece: -1 not known yet, 0 outside, 1 inside.
    std::vector<int> state(ps.size(), -1);
    for (std::size_t seed = 0; seed < ps.size(); ++seed) {
        if (state[seed] >= 0) continue;
        // An original vertex of the piece decides; pieces without one wait
        // for a neighbour.
        int vertex = -1;
        for (int p : ps[seed].outer) {
            if (original[static_cast<std::size_t>(p)] >= 0) {
                vertex = original[static_cast<std::size_t>(p)];
                break;
            }
        }
        // Crossing points lie on the other surface and cannot be tested, so a piece made only of
        // them gets its state from the flood of another seed, possibly a later one.
        if (vertex < 0) continue;
        bool in = false;
        if (!inside(op, mesh[op]->positions[static_cast<std::size_t>(vertex)], in)) {
            f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a vertex lies on the other solid's surface."};
            return false;
        }
        state[seed] = in ? 1 : 0;
        std::vector<int> stack{static_cast<int>(seed)};
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            for (const auto& nb : near[static_cast<std::size_t>(at)]) {
                // Crossing a seam edge toggles the state, any other edge keeps it: from an inside
                // piece (1) the neighbour across the seam is outside (1 ^ 1 = 0).
                const int want = state[static_cast<std::size_t>(at)] ^ (nb.second ? 1 : 0);
                int& s = state[static_cast<std::size_t>(nb.first)];
                if (s < 0) {
                    s = want;
                    stack.push_back(nb.first);
                } else if (s != want) {
                    // Two routes to the same piece gave different answers, so the seam does not
                    // separate inside from outside consistently.
                    f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: inside and outside disagree."};
                    return false;
                }
            }
        }
    }
    pieceInside[op].resize(ps.size());
    for (std::size_t i = 0; i < ps.size(); ++i) {
        // No seed's flood reached this piece; it belongs to a connected group without a usable
        // original vertex.
        if (state[i] < 0) {
            f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a piece could not be placed."};
            return false;
        }
        pieceInside[op][i] = static_cast<char>(state[i]);
    }
    return true;
}

// Turns around the vertex: the other ends of its edges.
std::vector<const vz_HalfEdge*> star(const vz_Vertex* v) {
    // Each entry starts at v, so the other end of its edge is the start of its next half-edge. The
    // vertex must have an edge: mergeFaces checks for that or passes the end of an edge.
    std::vector<const vz_HalfEdge*> out;
    const vz_HalfEdge* h = v->getHalfEdge();
    do {
        out.push_back(h);
        // The mate runs back to v, so its next half-edge leaves v again, one edge further round.
        // The size limit ends the walk if it should not come back to its start.
        h = h->getMate()->getNext();
    } while (h != v->getHalfEdge() && out.size() < 1000000);
    return out;
}

// Normal of the closed cycle through the starts of the half-edges from from up to, but not
// including, to. Both must lie in one loop, or the walk would not end.
vz_Vector newell(const vz_HalfEdge* from, const vz_HalfEdge* to) {
    std::vector<vz_Vector> p;
    for (const vz_HalfEdge* h = from; h != to; h = h->getNext()) p.push_back(h->getVertex()->getPosition());
    return vz_newellNormal(p);
}

}  // namespace

bool vz_SolidBooleanSupport::cutRingedPiece(vz_PolygonTessellator& tess, const std::vector<int>& outer,
                                            const std::vector<std::vector<int>>& rings,
                                            const std::vector<vz_Vector>& points, std::vector<int>* triangles,
                                            Failure& f) {
    // Corner numbers from the tessellator count through the outer cycle and then the rings, so all
    // is laid out the same way and translates them back into point indices.
    std::vector<int> all(outer);
    std::vector<int> sizes{static_cast<int>(outer.size())};
    for (const std::vector<int>& r : rings) {
        all.insert(all.end(), r.begin(), r.end());
        sizes.push_back(static_cast<int>(r.size()));
    }
    std::vector<vz_Vector> at;
    at.reserve(all.size());
    for (int q : all) at.push_back(points[static_cast<std::size_t>(q)]);
    // Added points are refused here as well: they would have no index in points, and the
    // neighbouring pieces would not know them.
    if (!tess.tessellate(at, sizes) || !tess.getAddedPoints().empty()) {
        f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a pierced face cannot be cut into triangles."};
        return false;
    }
    for (int corner : tess.getTriangles()) triangles->push_back(all[static_cast<std::size_t>(corner)]);
    return true;
}

bool vz_SolidBooleanSupport::weldResult(const std::vector<int>& corners, const std::vector<int>& indices,
                                        const std::vector<vz_Vector>& positions, std::vector<int>& origin,
                                        vz_Solid* out, Failure& f) {
    // Everything is assembled in a local solid. out is touched only by the final replaceWith, so a
    // failed build or merge leaves it as it was.
    vz_Solid built;
    if (!built.buildFromArrays(static_cast<int>(corners.size()), corners.data(), indices.data(),
                               static_cast<int>(positions.size()), positions.data()) ||
        !built.isClosed()) {
        f = {vz_SolidBoolean::kBuildError, "Build Error: the kept pieces do not weld into a closed solid."};
        return false;
    }
    // Face f of the build comes from entry f of corners, so origin can be read by face id from
    // here on. The resize makes sure that each id has an entry.
    origin.resize(static_cast<std::size_t>(built.getFaces().getNextId()), -1);
    mergeFaces(&built, origin);
    std::string why;
    if (!built.checkIntegrity(&why) || !built.eulerCharacteristicHolds()) {
        f = {vz_SolidBoolean::kBuildError, "Build Error: the result is not a valid solid (" + why + ")."};
        return false;
    }
    return out->replaceWith(&built);
}

// Removes the edges that the cutting and triangulating introduced: faces of equal origin are
// joined, leftover struts and lone vertices removed, and straight vertices dissolved. Passes
// repeat until one changes nothing, which must happen because each successful operator in a pass
// kills an edge. origin has to cover every face id of s.
void vz_SolidBooleanSupport::mergeFaces(vz_Solid* s, std::vector<int>& origin) {
    bool changed = true;
    while (changed) {
        changed = false;
        // The ids are copied first because the operators below change the edge table, which must
        // not be iterated meanwhile.
        std::vector<int> edgeIds;
        for (const vz_Edge* e : s->getEdges()) edgeIds.push_back(e->getId());
        for (int id : edgeIds) {
            const vz_Edge* e = s->findEdge(id);
            if (!e) continue;
            const vz_HalfEdge* h0 = e->getHalfEdge(0);
            const vz_HalfEdge* h1 = e->getHalfEdge(1);
            const vz_Face* f0 = h0->getLoop()->getFace();
            const vz_Face* f1 = h1->getLoop()->getFace();
            // An edge between faces of different origin is a real edge of the result and stays.
            if (origin[static_cast<std::size_t>(f0->getId())] != origin[static_cast<std::size_t>(f1->getId())]) continue;
            if (f0 != f1) {
                // kef can only remove a face with a single loop, so the one without rings is given
                // up and the other keeps its rings.
                if (f1->getLoops().size() == 1) {
                    changed = s->kef(id, f1->getId()) || changed;
                } else if (f0->getLoops().size() == 1) {
                    changed = s->kef(id, f0->getId()) || changed;
                }
                continue;
            }
            if (h0->getLoop() != h1->getLoop()) continue;
            // The loop runs along the edge and straight back, so the edge is a strut and its tip,
            // the start of h1, goes with it. The next branch is the same with the ends exchanged.
            if (h0->getNext() == h1) {
                changed = s->kev(id, h1->getVertex()->getId()) || changed;
            } else if (h1->getNext() == h0) {
                changed = s->kev(id, h0->getVertex()->getId()) || changed;
            } else {
                // The part that runs against the face's normal becomes a ring.
                const vz_Vector atW = newell(h0->getNext(), h1);
                // Without the edge the loop falls into two cycles. atW belongs to the one through
                // the start of h1, atV to the one through the start of h0. If neither runs against
                // their sum, the edge stays.
                const vz_Vector atV = newell(h1->getNext(), h0);
                const vz_Vector total = atW + atV;
                if (dot(atW, total) < 0)
                    changed = s->kemr(id, h1->getVertex()->getId()) || changed;
                else if (dot(atV, total) < 0)
                    changed = s->kemr(id, h0->getVertex()->getId()) || changed;
            }
        }
    }
    // A ring whose whole inside merged back shrinks to a lone vertex: it
    // joins the outer loop by a new edge, which then goes with the vertex.
    std::vector<std::array<int, 3>> lone;  // outer loop half-edge, lone half-edge, lone vertex
    // Only collected here, since mekr and kev change the loops being iterated. A loop whose
    // half-edge has no edge is a lone vertex.
    for (const vz_Face* face : s->getFaces()) {
        if (face->getLoops().size() < 2) continue;
        for (const vz_Loop* l : face->getLoops())
            if (l != face->getOuterLoop() && !l->getHalfEdge()->getEdge())
                lone.push_back({face->getOuterLoop()->getHalfEdge()->getId(), l->getHalfEdge()->getId(),
                                l->getHalfEdge()->getVertex()->getId()});
    }
    for (const std::array<int, 3>& r : lone) {
        vz_EulerMade made;
        // kev needs an edge, which a lone vertex lacks, so mekr provides one first. If it is
        // refused, made.edge remains -1 and kev is not called.
        if (s->mekr(r[0], r[1], &made)) s->kev(made.edge, r[2]);
    }
    std::vector<int> vertexIds;
    for (const vz_Vertex* v : s->getVertices()) vertexIds.push_back(v->getId());
    for (int id : vertexIds) {
        const vz_Vertex* v = s->findVertex(id);
        // A vertex without an edge has no neighbours to turn around, and star must not be called
        // for it.
        if (!v || !v->getHalfEdge()->getEdge()) continue;
        const std::vector<const vz_HalfEdge*> around = star(v);
        // Only a vertex with exactly two edges can vanish without changing the shape of more than
        // one line.
        if (around.size() != 2) continue;
        const vz_Vertex* a = around[0]->getNext()->getVertex();
        const vz_Vertex* b = around[1]->getNext()->getVertex();
        if (a == b) continue;
        bool joined = false;
        // If a and b already share an edge, removing v would leave two parallel edges between
        // them, so v stays.
        for (const vz_HalfEdge* h : star(a)) joined = joined || h->getNext()->getVertex() == b;
        if (joined) continue;
        const vz_Vector da = a->getPosition() - v->getPosition(), db = b->getPosition() - v->getPosition();
        // The cross product against the two lengths is the sine of the angle, so the first test
        // asks for a straight line within 1e-9, and the second for neighbours on opposite sides.
        // da = (1,0,0) with db = (-2,0,0) passes; with db = (3,0,0) the dot product is 3 and v
        // stays.
        if (cross(da, db).length() > 1e-9 * da.length() * db.length() || dot(da, db) >= 0) continue;
        s->kev(around[0]->getEdge()->getId(), id);
    }
}

namespace {

// Runs the stages in their required order and hands the selected pieces to weldResult as one
// polygon list. Any stage's failure leaves its reason in f.
bool Boolean::run(vz_SolidBooleanKind kind, vz_Solid* out, Failure& f) {
    if (!crossAll(f) || !split(0, f) || !split(1, f) || !classify(0, f) || !classify(1, f)) return false;
    // Which pieces stay, and whether they turn round.
    const bool keepInside[2] = {kind == VZ_SOLID_INTERSECTION, kind != VZ_SOLID_UNION};
    // A difference keeps the first solid's pieces outside the second and the second's pieces
    // inside the first. The latter become walls of the cut, whose outside faces into the removed
    // part, so their corner order is reversed.
    const bool flip[2] = {false, kind == VZ_SOLID_DIFFERENCE};
    // New index of each point, -1 until a kept piece uses it. Positions are thus numbered without
    // gaps, and a seam point used by both operands is added once.
    std::vector<int> used(points.size(), -1);
    std::vector<vz_Vector> positions;
    std::vector<int> corners, indices, origin;
    vz_PolygonTessellator tess;
    const auto use = [&](int p) {
        if (used[static_cast<std::size_t>(p)] < 0) {
            used[static_cast<std::size_t>(p)] = static_cast<int>(positions.size());
            positions.push_back(points[static_cast<std::size_t>(p)]);
        }
        return used[static_cast<std::size_t>(p)];
    };
    const auto face = [&](std::vector<int> c, int op, int fid) {
        if (flip[op]) std::reverse(c.begin(), c.end());
        corners.push_back(static_cast<int>(c.size()));
        for (int p : c) indices.push_back(use(p));
        // Distinct for each pair of face and operand: face 3 gives 6 for the first solid and 7 for
        // the second. mergeFaces therefore never joins faces of different operands.
        origin.push_back(2 * fid + op);
    };
    for (int op = 0; op < 2; ++op) {
        for (std::size_t i = 0; i < pieces[op].size(); ++i) {
            if ((pieceInside[op][i] != 0) != keepInside[op]) continue;
            const Piece& p = pieces[op][i];
            if (p.rings.empty()) {
                face(p.outer, op, p.face);
                continue;
            }
            std::vector<int> tri;
            // A face passed to buildFromArrays is a single cycle of corners, so a piece with rings
            // is cut into triangles first. They all get the same origin, and mergeFaces can join
            // them again.
            if (!vz_SolidBooleanSupport::cutRingedPiece(tess, p.outer, p.rings, points, &tri, f)) return false;
            for (std::size_t k = 0; k + 2 < tri.size(); k += 3) face({tri[k], tri[k + 1], tri[k + 2]}, op, p.face);
        }
    }
    if (corners.empty()) return true;  // nothing is left
    return vz_SolidBooleanSupport::weldResult(corners, indices, positions, origin, out, f);
}

}  // namespace

// Copies both operands into meshes before anything is written to out, and the later steps read
// only the meshes. code and why may be null; when given they are set on success too, to 0 and an
// empty string.
bool vz_SolidBoolean::compute(const vz_Solid& a, const vz_Solid& b, vz_SolidBooleanKind kind, vz_Solid* out,
                              int* code, std::string* why) {
    Failure f{0, std::string()};
    Mesh ma, mb;
    bool ok = vz_SolidBooleanSupport::triangulate(a, ma, f, "first") &&
              vz_SolidBooleanSupport::triangulate(b, mb, f, "second");
    if (ok) {
        Boolean work(&ma, &mb);
        ok = work.run(kind, out, f);
        // Contacts that are no transversal crossing take the exact way.
        if (!ok && f.code == kDegenerateError) {
            // Only degenerate failures of the crossing method come here; a broken operand or a
            // failed build is reported directly. The meshes are unchanged by the first attempt and
            // can be used again.
            ok = vz_SolidBooleanSupport::combineTouching(ma, mb, kind, out, f);
        }
    }
    if (code) *code = ok ? 0 : f.code;
    if (why) *why = ok ? std::string() : f.why;
    return ok;
}
