// SPDX-License-Identifier: MIT
#include <vz/solid/vz_SolidEdit.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Constants.h>
#include <vz/solid/vz_PolygonNormal.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidHistory.h>

namespace {

// Builds solids by sweeping or revolving outlines, and edits existing ones by sweeping a face,
// gluing two faces or combining two solids. Input is checked before a transaction opens, for the
// shapes and sweeps together with the room for new half-edges; then Euler operators run, and the
// commit comes last. Swept shapes start from a flat two-faced lamina and move one of its faces,
// growing side faces behind it. Revolutions instead grow strips of faces from one meridian. The
// steps pass ids to each other, and the order of half-edges decides which way a face looks.
const char* const kClassName = "vz_SolidEdit";
// Below this a length or area counts as zero.
constexpr double kDegenerate = 1e-12;

// Reports under code 1 and returns false, so that a check can end with "return refuse(...)". The
// callers use it before they open a transaction, when there is nothing to undo yet.
bool refuse(const char* method, const std::string& message) {
    putError(kClassName, method, 1, message);
    return false;
}

// An Euler operator refused inside an edit (it has reported why).
bool failed(const char* method) {
    // Code 2 tells this apart from refused input, code 1. Callers return without committing, and
    // the promise of an unchanged solid rests on that uncommitted transaction.
    putError(kClassName, method, 2, "Operator Error: an Euler operator refused; the solid is unchanged.");
    return false;
}

bool finite(const vz_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// True when a sweep by d leaves the plane of a polygon with the (Newell)
// normal n: the polygon has an area and d moves out of its plane by more than
// rounding of coordinates of d's size could.
bool leavesPlane(const vz_Vector& n, const vz_Vector& d) {
    const double len = n.length();
    // Divided by len, the test says that d must move out of the plane by more than 1e-12 times the
    // larger of 1 and d's length. For d of length 1000 the limit is 1e-9; for length 0.5 it stays
    // 1e-12. Both sides of the plane are accepted.
    return len > kDegenerate && std::fabs(dot(n, d)) > kDegenerate * len * std::max(1.0, d.length());
}

// Refuses an edit that would add `added` half-edges (counted in double, so
// that no product of counts can overflow) beyond what a solid holds, before
// anything is allocated.
bool roomFor(const vz_Solid* s, const char* method, double added) {
    // Counts from the next half-edge id, not from the half-edges alive now. A total of exactly
    // kMaxHalfEdges still passes.
    const double total = static_cast<double>(s->getHalfEdges().getNextId()) + added;
    if (total <= vz_Solid::kMaxHalfEdges) return true;
    putError(kClassName, method, 1,
             formatText("Size Error: the edit needs %.0f half-edges; a solid holds at most %d.", added,
                        vz_Solid::kMaxHalfEdges));
    return false;
}

// For an edge made by mev, side 0 runs from the old vertex to the new one and side 1 runs back.
// For one made by mef, side 1 lies on the face that was split, which the revolution relies on. The
// edge must exist.
int side(const vz_Solid* s, int edge, int which) { return s->findEdge(edge)->getHalfEdge(which)->getId(); }

// Builds the lamina inside an open transaction.
bool lamina(vz_Solid* s, const std::vector<vz_Vector>& points, int* front, int* back) {
    vz_EulerMade made;
    if (!s->mvfs(points[0], &made)) return false;
    // The face mvfs makes is the one left over when the final mef splits off the other, so it
    // becomes the back.
    const int backId = made.face;
    int first = s->findLoop(made.loop)->getHalfEdge()->getId();  // v0 -> v1 once the first edge exists
    int at = first;  // the half-edge starting at the newest vertex
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!s->mev(at, points[i], &made)) return false;
        // The lone half-edge of the starting vertex is replaced by the real v0 -> v1, so that the
        // closing mef gives the new face the path through the points in their given order.
        if (i == 1) first = side(s, made.edge, 0);
        at = side(s, made.edge, 1);
    }
    // Joins the last point to v0. The n - 1 edges of the chain and this one make n edges, or 2n
    // half-edges.
    if (!s->mef(first, at, &made)) return false;
    if (front) *front = made.face;
    if (back) *back = backId;
    return true;
}

// Grows a spur from each corner to its moved copy with mev, then cuts off one side face per loop
// edge with mef between neighbouring spur tips. What remains of the loop runs through the moved
// corners, so the loop and its face keep their ids and travel. A triangle gains 3 spurs, 3 top
// edges and 3 side faces.
bool sweepLoop(vz_Solid* s, int loopId, const vz_Vector& d) {
    const vz_HalfEdge* first = s->findLoop(loopId)->getHalfEdge();
    const vz_HalfEdge* scan = first->getNext();
    vz_EulerMade made;
    if (!s->mev(scan->getId(), scan->getVertex()->getPosition() + d, &made)) return false;
    while (scan != first) {
        const vz_HalfEdge* next = scan->getNext();
        if (!s->mev(next->getId(), next->getVertex()->getPosition() + d, &made)) return false;
        // With both spurs in place the loop runs from the tip at scan down to its corner, along
        // scan, and up to the tip at next. The two arguments are the half-edges that start at
        // these tips, so mef closes exactly this quad.
        if (!s->mef(scan->getPrev()->getId(), scan->getNext()->getNext()->getId(), &made)) return false;
        // scan->getNext() now climbs next's spur inside the cut-off face. Its mate comes down the
        // same spur in the remaining loop, and the half-edge after it is next.
        scan = scan->getNext()->getMate()->getNext();
    }
    // The corner where first ends got its spur before the loop, so the last side needs only a mef.
    // Here the half-edge after first->getNext() is the top edge of the first side face, which
    // starts at that corner's tip.
    return s->mef(scan->getPrev()->getId(), scan->getNext()->getNext()->getId(), &made);
}

// Sweeps the loop like sweepLoop, each new vertex at the place `to` gives
// for the vertex it grows from, and notes (new vertex, vertex grown from)
// in `grown`.
template <class To>
bool sweepLoopTo(vz_Solid* s, int loopId, const To& to, std::vector<std::pair<int, int>>& grown) {
    // The place is worked out from the old vertex before mev runs, so `to` never has to know the
    // new vertex. The pair is noted only when mev succeeded.
    const auto grow = [&](const vz_HalfEdge* h, vz_EulerMade& made) {
        const int from = h->getVertex()->getId();
        if (!s->mev(h->getId(), to(from), &made)) return false;
        grown.emplace_back(made.vertex, from);
        return true;
    };
    const vz_HalfEdge* first = s->findLoop(loopId)->getHalfEdge();
    const vz_HalfEdge* scan = first->getNext();
    vz_EulerMade made;
    if (!grow(scan, made)) return false;
    while (scan != first) {
        const vz_HalfEdge* next = scan->getNext();
        if (!grow(next, made)) return false;
        if (!s->mef(scan->getPrev()->getId(), scan->getNext()->getNext()->getId(), &made)) return false;
        scan = scan->getNext()->getMate()->getNext();
    }
    return s->mef(scan->getPrev()->getId(), scan->getNext()->getNext()->getId(), &made);
}

// Rings are swept together with the outer loop, so a hole in the face gets walls of its own. The
// loop ids are gathered first, because the sweep changes the topology around the face.
bool sweep(vz_Solid* s, int faceId, const vz_Vector& d) {
    std::vector<int> loopIds;
    for (const vz_Loop* l : s->findFace(faceId)->getLoops()) loopIds.push_back(l->getId());
    for (int l : loopIds)
        if (!sweepLoop(s, l, d)) return false;
    return true;
}

bool checkSolid(vz_Solid* s, const char* method) {
    if (!s) return refuse(method, "Solid Error: no solid.");
    return true;
}

// Neighbours are compared with wrap-around, so a polygon that repeats its first point at the end
// is refused: of 5 points with the last equal to the first, points 4 and 0 coincide. A neighbour
// that is not finite passes the length test and is caught on its own turn.
bool checkPoints(const std::vector<vz_Vector>& points, const char* method) {
    if (points.size() < 3) return refuse(method, "Point Count Error: fewer than 3 points.");
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!finite(points[i])) return refuse(method, "Position Error: not finite.");
        if ((points[i] - points[(i + 1) % points.size()]).length() <= kDegenerate)
            return refuse(method, formatText("Degenerate Error: points %d and %d coincide.", static_cast<int>(i),
                                             static_cast<int>((i + 1) % points.size())));
    }
    return true;
}

}  // namespace

// The lamina is a flat solid of two faces back to back: the front visits the points in the given
// order, the back in reverse. frontFace and backFace may be null, and they are written only after
// every operator has succeeded.
bool vz_SolidEdit::makeLamina(vz_Solid* solid, const std::vector<vz_Vector>& points, int* frontFace,
                              int* backFace) {
    const char* method = "makeLamina";
    if (!checkSolid(solid, method) || !checkPoints(points, method)) return false;
    if (!roomFor(solid, method, 2.0 * static_cast<double>(points.size()))) return false;
    vz_SolidTransaction t(solid, "lamina");
    if (!lamina(solid, points, frontFace, backFace)) return failed(method);
    t.commit();
    return true;
}

bool vz_SolidEdit::makeExtrusion(vz_Solid* solid, const std::vector<vz_Vector>& polygon,
                                 const vz_Vector& direction) {
    const char* method = "makeExtrusion";
    if (!checkSolid(solid, method) || !checkPoints(polygon, method)) return false;
    if (!finite(direction)) return refuse(method, "Position Error: not finite.");
    const vz_Vector n = vz_newellNormal(polygon);
    // The front looks along n, so the sign picks the face that travels; moving the other one would
    // turn the solid inside out. For a counter-clockwise square in the XY plane and direction (0,
    // 0, -2), along is negative: the back travels down and the front stays as the top.
    const double along = dot(n, direction);
    if (!leavesPlane(n, direction))
        return refuse(method, "Degenerate Error: the direction does not leave the polygon's plane.");
    // The lamina takes 2 half-edges per corner and the sweep 4 more, so a hexagon needs 36.
    if (!roomFor(solid, method, 6.0 * static_cast<double>(polygon.size()))) return false;
    vz_SolidTransaction t(solid, "extrusion");
    int front = -1, back = -1;
    // The face that looks along the direction moves; the other stays as the base.
    if (!lamina(solid, polygon, &front, &back) || !sweep(solid, along > 0 ? front : back, direction))
        return failed(method);
    t.commit();
    return true;
}

bool vz_SolidEdit::makeBlock(vz_Solid* solid, double sx, double sy, double sz) {
    const char* method = "makeBlock";
    if (!checkSolid(solid, method)) return false;
    // Written as a negated "greater than" so that NaN is refused too. The sum is finite only when
    // all three lengths are, and a sum that overflows is refused as well.
    if (!(sx > 0 && sy > 0 && sz > 0) || !std::isfinite(sx + sy + sz))
        return refuse(method, "Size Error: edge lengths must be positive.");
    if (!roomFor(solid, method, 24.0)) return false;
    const double x = sx / 2, y = sy / 2, z = sz / 2;
    vz_SolidTransaction t(solid, "block");
    int front = -1;
    // The base lies at -z and runs counter-clockwise seen from above, so the front looks up and
    // travels by sz to +z. This centres the block on the origin. Its 12 edges are the 24
    // half-edges asked for above.
    if (!lamina(solid, {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}}, &front, nullptr) ||
        !sweep(solid, front, {0, 0, sz}))
        return failed(method);
    t.commit();
    return true;
}

bool vz_SolidEdit::makePrism(vz_Solid* solid, int sides, double radius, double height) {
    const char* method = "makePrism";
    if (!checkSolid(solid, method)) return false;
    if (sides < 3) return refuse(method, "Division Count Error: fewer than 3 sides.");
    if (!(radius > 0 && height > 0) || !std::isfinite(radius + height))
        return refuse(method, "Size Error: radius and height must be positive.");
    if (!roomFor(solid, method, 6.0 * sides)) return false;
    std::vector<vz_Vector> ring;
    for (int i = 0; i < sides; ++i) {
        // i stops before sides, since a full turn would repeat corner 0. The ring runs
        // counter-clockwise from the positive X axis, so the front looks up and travels to height
        // while the back stays as the base at z = 0.
        const double a = 2 * kPi * i / sides;
        ring.emplace_back(radius * std::cos(a), radius * std::sin(a), 0.0);
    }
    vz_SolidTransaction t(solid, "prism");
    int front = -1;
    if (!lamina(solid, ring, &front, nullptr) || !sweep(solid, front, {0, 0, height})) return failed(method);
    t.commit();
    return true;
}

// Lays the profile down as a chain of edges, the first meridian, then grows each further meridian
// from the newest one and cuts off the strip between them: a triangle at each pole and quads in
// between. The last strip closes against the first meridian. A profile (0, 0, -1), (1, 0, 0), (0,
// 0, 1) with 4 steps gives an octahedron: k is 2, and 2 * 4 * (2 * 2 - 1) = 24 half-edges.
bool vz_SolidEdit::makeRevolution(vz_Solid* solid, const std::vector<vz_Vector>& profile, int steps) {
    const char* method = "makeRevolution";
    if (!checkSolid(solid, method)) return false;
    if (steps < 3) return refuse(method, "Division Count Error: fewer than 3 steps.");
    if (profile.size() < 3) return refuse(method, "Point Count Error: fewer than 3 points.");
    // k meridian edges and k - 1 parallels per step, two half-edges each.
    if (!roomFor(solid, method, 2.0 * steps * (2.0 * static_cast<double>(profile.size() - 1) - 1.0)))
        return false;
    const std::size_t k = profile.size() - 1;
    for (std::size_t i = 0; i <= k; ++i) {
        const vz_Vector& p = profile[i];
        if (!finite(p)) return refuse(method, "Position Error: not finite.");
        const bool pole = i == 0 || i == k;
        // Only the two ends may touch the axis, because every step shares them as single vertices.
        // An inner point on the axis would have its whole parallel collapse into one place.
        if (std::fabs(p.y) > kDegenerate || (pole ? std::fabs(p.x) > kDegenerate : p.x <= kDegenerate))
            return refuse(method, formatText("Profile Error: point %d must lie in the XZ plane, %s.",
                                             static_cast<int>(i), pole ? "on the Z axis" : "at x > 0"));
        if (i > 0 && (p - profile[i - 1]).length() <= kDegenerate)
            return refuse(method, formatText("Degenerate Error: points %d and %d coincide.", static_cast<int>(i - 1),
                                             static_cast<int>(i)));
    }
    if (std::fabs(profile[0].z - profile[k].z) <= kDegenerate)
        return refuse(method, "Degenerate Error: the poles coincide.");
    // From the lower pole to the upper one, so that the faces look outwards.
    std::vector<vz_Vector> p(profile);
    if (p[0].z > p[k].z) std::reverse(p.begin(), p.end());
    // The check lets a pole lie up to kDegenerate off the axis; here both are put at x = 0.
    p[0].x = p[k].x = 0;

    vz_SolidTransaction t(solid, "revolution");
    vz_EulerMade made;
    if (!solid->mvfs(p[0], &made)) return failed(method);
    std::vector<int> up(k), down(k);  // up[i]: P(i) -> P(i+1); down[i]: back
    int at = solid->findLoop(made.loop)->getHalfEdge()->getId();
    for (std::size_t i = 1; i <= k; ++i) {
        if (!solid->mev(at, p[i], &made)) return failed(method);
        up[i - 1] = side(solid, made.edge, 0);
        at = down[i - 1] = side(solid, made.edge, 1);
    }
    // The open face runs up the first meridian and down the newest one, c.
    std::vector<int> c(down), m(k), pb(k);
    for (int j = 1; j < steps; ++j) {
        const double a = 2 * kPi * j / steps, ca = std::cos(a), sa = std::sin(a);
        for (std::size_t i = 1; i < k; ++i) {
            const vz_Vector q(p[i].x * ca, p[i].x * sa, p[i].z);
            // Only inner corners get a spur to their turned copy Q(i); the poles do not move.
            if (!solid->mev(c[i - 1], q, &made)) return failed(method);
            m[i] = side(solid, made.edge, 0);   // C(i) -> Q(i)
            pb[i] = side(solid, made.edge, 1);  // Q(i) -> C(i)
        }
        std::vector<int> next(k);
        // Cuts off the triangle of the upper pole, C(k-1) and Q(k-1). Side 1 of the new edge stays
        // on the open face and runs from the pole down to Q(k-1), as the first piece of the new
        // meridian.
        if (!solid->mef(c[k - 1], pb[k - 1], &made)) return failed(method);
        next[k - 1] = side(solid, made.edge, 1);
        for (std::size_t i = k - 1; i >= 2; --i) {
            // Cuts off the quad Q(i), C(i), C(i-1), Q(i-1). With k = 2 there are no quads and the
            // loop does not run.
            if (!solid->mef(pb[i], pb[i - 1], &made)) return failed(method);
            next[i - 1] = side(solid, made.edge, 1);
        }
        // The lower pole has no spur, so the half-edge that starts there is found as the one after
        // c[0]. This cuts off the triangle Q(1), C(1), lower pole.
        if (!solid->mef(pb[1], solid->findHalfEdge(c[0])->getNext()->getId(), &made)) return failed(method);
        next[0] = side(solid, made.edge, 1);
        c = next;
    }
    // Joins P(i) to C(i) from the top down, each mef cutting off one face of the last strip. After
    // i = 1 the open face itself is the triangle at the lower pole, so i = 0 needs no edge.
    for (std::size_t i = k - 1; i >= 1; --i)
        if (!solid->mef(up[i], c[i - 1], &made)) return failed(method);
    t.commit();
    return true;
}

bool vz_SolidEdit::makeSphere(vz_Solid* solid, double radius, int sides, int rings) {
    const char* method = "makeSphere";
    if (!checkSolid(solid, method)) return false;
    if (sides < 3 || rings < 2) return refuse(method, "Division Count Error: fewer than 3 sides or 2 rings.");
    if (!(radius > 0) || !std::isfinite(radius)) return refuse(method, "Size Error: radius must be positive.");
    if (!roomFor(solid, method, 2.0 * sides * (2.0 * rings - 1.0))) return false;
    std::vector<vz_Vector> profile;
    for (int i = 0; i <= rings; ++i) {
        const double a = kPi * i / rings;
        // The profile climbs a half circle from z = -radius to z = radius. The end points get x =
        // 0 outright, because the sine of a rounded pi times a large radius can exceed the
        // distance from the axis that makeRevolution allows.
        profile.emplace_back(i == 0 || i == rings ? 0.0 : radius * std::sin(a), 0.0, -radius * std::cos(a));
    }
    return makeRevolution(solid, profile, sides);
}

bool vz_SolidEdit::sweepFace(vz_Solid* solid, int faceId, const vz_Vector& offset) {
    const char* method = "sweepFace";
    if (!checkSolid(solid, method)) return false;
    const vz_Face* f = solid->findFace(faceId);
    if (!f) return refuse(method, formatText("Id Error: no face %d.", faceId));
    if (!finite(offset) || offset.length() <= kDegenerate)
        return refuse(method, "Position Error: the offset must be finite and not zero.");
    double added = 0.0;
    for (const vz_Loop* l : f->getLoops()) {
        if (l->getLength() < 3)
            return refuse(method, formatText("Degenerate Error: loop %d has fewer than 3 half-edges.", l->getId()));
        // Each corner gains a spur and a top edge, which is 4 half-edges. A square face with a
        // square ring has 8 corners and needs 32.
        added += 4.0 * l->getLength();
    }
    std::vector<vz_Vector> outer;
    f->getOuterLoop()->getPositions(outer);
    // The outer loop alone stands for the face's plane. An offset to either side is accepted,
    // along the face's normal or against it.
    if (!leavesPlane(vz_newellNormal(outer), offset))
        return refuse(method, "Degenerate Error: the offset does not leave the face's plane.");
    if (!roomFor(solid, method, added)) return false;
    vz_SolidTransaction t(solid, "sweep");
    if (!sweep(solid, faceId, offset)) return failed(method);
    t.commit();
    return true;
}

bool vz_SolidEdit::moveVertex(vz_Solid* solid, int vertexId, const vz_Vector& position) {
    if (!checkSolid(solid, "moveVertex")) return false;
    // The id and position are passed on as they are, no transaction is opened here, and the
    // solid's own answer is returned.
    return solid->moveVertex(vertexId, position);
}

// Merges two faces that lie against each other, so that both vanish and their boundaries become
// one. Such faces look in opposite directions, so their corners run in opposite orders. The method
// finds the rotation that pairs them, links the two loops into one, and then zips that loop shut
// edge by edge.
bool vz_SolidEdit::glue(vz_Solid* solid, int faceA, int faceB, double tolerance) {
    const char* method = "glue";
    if (!checkSolid(solid, method)) return false;
    const vz_Face* fa = solid->findFace(faceA);
    const vz_Face* fb = solid->findFace(faceB);
    if (!fa || !fb) return refuse(method, formatText("Id Error: no face %d.", fa ? faceB : faceA));
    if (fa == fb) return refuse(method, formatText("Topology Error: face %d twice.", faceA));
    if (fa->getLoops().size() != 1 || fb->getLoops().size() != 1)
        return refuse(method, "Topology Error: a face to glue has rings.");
    const vz_Loop* la = fa->getOuterLoop();
    const vz_Loop* lb = fb->getOuterLoop();
    const int n = la->getLength();
    if (n < 3 || lb->getLength() != n)
        return refuse(method, "Match Error: the faces have different numbers of corners.");
    std::vector<const vz_HalfEdge*> ha, hb;
    for (const vz_HalfEdge* h = la->getHalfEdge(); ha.empty() || h != la->getHalfEdge(); h = h->getNext())
        ha.push_back(h);
    for (const vz_HalfEdge* h = lb->getHalfEdge(); hb.empty() || h != lb->getHalfEdge(); h = h->getNext())
        hb.push_back(h);
    // The zipping collapses each pair of matching corners into one, so a pair has to start as two
    // different vertices.
    for (const vz_HalfEdge* x : ha)
        for (const vz_HalfEdge* y : hb)
            if (x->getVertex() == y->getVertex())
                return refuse(method, formatText("Topology Error: the faces share vertex %d.",
                                                 x->getVertex()->getId()));
    // Corner j of b lies on corner s - j of a.
    int shift = -1;
    // Tries each corner of a as the partner of b's corner 0 and keeps the first rotation that
    // fits. With n = 4 and s = 1, corners 0 to 3 of b pair with 1, 0, 3, 2 of a. Adding n before
    // the second % keeps the index from going negative: s - j = -2 becomes 2.
    for (int s = 0; s < n && shift < 0; ++s) {
        bool match = true;
        for (int j = 0; j < n && match; ++j)
            match = (hb[static_cast<std::size_t>(j)]->getVertex()->getPosition() -
                     ha[static_cast<std::size_t>(((s - j) % n + n) % n)]->getVertex()->getPosition())
                        .length() <= tolerance;
        if (match) shift = s;
    }
    if (shift < 0) return refuse(method, "Match Error: the faces do not lie on each other in reverse order.");

    vz_SolidTransaction t(solid, "glue");
    const int aStart = ha[static_cast<std::size_t>(shift)]->getId();
    const int bStart = hb[0]->getId();
    vz_EulerMade made;
    // b's loop becomes a ring of a, is joined to a's loop by an edge between
    // two coincident corners, and that edge is collapsed.
    if (!solid->kfmrh(faceA, faceB) || !solid->mekr(aStart, bStart, &made) ||
        !solid->kev(made.edge, solid->findHalfEdge(bStart)->getVertex()->getId()))
        return failed(method);
    // The loop now runs a's corners, then b's back to the start: x ends and
    // y starts at the merged corner. Cut off the triangle x, y, close it to a
    // 2-gon by collapsing the new edge, and drop the 2-gon so x joins y's
    // neighbour across the edge.
    const vz_HalfEdge* y = solid->findHalfEdge(bStart);
    const vz_HalfEdge* x = y->getPrev();
    // The joined loop starts with 2n half-edges and each pass takes away two, so the zip ends
    // after n - 1 passes: for two triangles 6, 4, 2.
    while (y->getNext() != x) {
        const vz_HalfEdge* z = y->getNext();
        const int zId = z->getId();
        const int edgeY = y->getEdge()->getId();
        // mef cuts off x and y behind a new edge from z's corner to the start of x, two places
        // that match within the tolerance. kev collapses that edge, given b's corner as in the
        // first collapse, and kef removes the remaining 2-gon with y's edge.
        if (!solid->mef(x->getId(), zId, &made) ||
            !solid->kev(made.edge, z->getVertex()->getId()) || !solid->kef(edgeY, made.face))
            return failed(method);
        y = solid->findHalfEdge(zId);
        x = y->getPrev();
    }
    // The last two half-edges are all that is left of face A, so this kef removes the face itself
    // and completes the seam.
    if (!solid->kef(y->getEdge()->getId(), faceA)) return failed(method);
    t.commit();
    return true;
}

// The boolean is computed into a separate solid, so a refusal comes before anything in solid is
// replaced. The transaction covers only the replacement and is named after the kind of boolean.
bool vz_SolidEdit::combine(vz_Solid* solid, const vz_Solid* other, vz_SolidBooleanKind kind) {
    const char* method = "combine";
    if (!checkSolid(solid, method)) return false;
    if (!other) return refuse(method, "Solid Error: no other solid.");
    if (other == solid) return refuse(method, "Solid Error: the same solid twice.");
    vz_Solid result;
    int code = 0;
    std::string why;
    if (!vz_SolidBoolean::compute(*solid, *other, kind, &result, &code, &why)) {
        // The module's edit codes: 3 operand, 4 position, 5 degenerate, 6 build.
        const int edit = code == vz_SolidBoolean::kOperandError    ? 3
                         : code == vz_SolidBoolean::kPositionError ? 4
                         : code == vz_SolidBoolean::kDegenerateError ? 5
                                                                     : 6;
        putError(kClassName, method, edit, why);
        return false;
    }
    const char* name = kind == VZ_SOLID_UNION ? "union" : (kind == VZ_SOLID_DIFFERENCE ? "difference" : "intersection");
    vz_SolidTransaction t(solid, name);
    if (!solid->replaceWith(&result)) return failed(method);
    t.commit();
    return true;
}

// --- sweeps along curves -------------------------------------------------------

bool vz_SolidEdit::sweepAlongCurve(vz_Solid* solid, const std::vector<vz_Vector>& profile, const vz_Curve& curve,
                                   double tolerance, vz_CurveFrameKind frames) {
    const char* method = "sweepAlongCurve";
    if (!checkSolid(solid, method)) return false;
    std::vector<vz_Vector> flat(profile);
    // The profile is read in the plane of the frame's normal and binormal, so z is dropped before
    // the check. Neighbours that differ only in z therefore count as coincident.
    for (vz_Vector& p : flat) p.z = 0.0;
    if (!checkPoints(flat, method)) return false;
    if (curve.isEmpty()) return refuse(method, "Curve Error: the curve is empty.");
    // A polygon at z = 0 has a Newell normal along Z alone. Its sign tells the winding, which
    // later picks the face that travels.
    const double area = vz_newellNormal(flat).z;
    if (std::fabs(area) <= kDegenerate) return refuse(method, "Degenerate Error: the profile has no area.");
    std::vector<double> parameters;
    std::vector<vz_CurveFrame> frame;
    if (!curve.tessellate(tolerance, &parameters) || !curve.framesAt(parameters, frames, &frame))
        return refuse(method, "Curve Error: the curve gives no frames there (its own report came first).");
    const std::size_t rings = frame.size();
    const double n = static_cast<double>(flat.size());
    // The lamina, then per ring a sweep (4 half-edges per corner) and a
    // diagonal per side face at most.
    if (!roomFor(solid, method, 2.0 * n + static_cast<double>(rings - 1) * 6.0 * n)) return false;
    // Each ring is placed straight from its own frame, not by offsetting the ring before it, so
    // rounding does not build up along the curve.
    const auto place = [&](std::size_t ring, std::size_t corner) {
        const vz_CurveFrame& f = frame[ring];
        return f.point + f.normal * flat[corner].x + f.binormal * flat[corner].y;
    };
    // Every place is tested before the transaction opens, so the operators below get finite
    // positions only.
    for (std::size_t r = 0; r < rings; ++r)
        for (std::size_t i = 0; i < flat.size(); ++i)
            if (!finite(place(r, i))) return refuse(method, "Position Error: not finite.");

    vz_SolidTransaction t(solid, "sweep along curve");
    // The steps: the lamina's n + 2, then per ring n make-edge-vertex, n
    // make-edge-face and at most n diagonals.
    t.reserve(flat.size() + 2 + (rings - 1) * 3 * flat.size());
    std::vector<vz_Vector> first(flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i) first[i] = place(0, i);
    int front = -1, back = -1;
    // Read before the lamina exists: it creates its vertices in the order of the points, so vertex
    // firstVertex + i is corner i.
    const int firstVertex = solid->getVertices().getNextId();
    if (!lamina(solid, first, &front, &back)) return failed(method);
    // A counter-clockwise profile (seen along the binormal's cross) makes
    // the front face look along the tangent: that face travels.
    const int moving = area > 0 ? front : back;
    // corner[v]: the profile corner vertex v stands for.
    std::vector<int> corner(static_cast<std::size_t>(firstVertex) + flat.size(), -1);
    corner.reserve(corner.size() + (rings - 1) * flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i) corner[static_cast<std::size_t>(firstVertex) + i] = static_cast<int>(i);
    std::vector<std::pair<int, int>> grown;
    grown.reserve(flat.size());
    std::vector<int> sides;
    sides.reserve(flat.size());
    // Sets the flatness limit by the distance between the curve's ends, at least 1. A closed
    // curve, whose ends meet, gets 1.
    const double scale = std::max(1.0, (frame.front().point - frame.back().point).length());
    for (std::size_t r = 1; r < rings; ++r) {
        const int loopId = solid->findFace(moving)->getOuterLoop()->getId();
        grown.clear();
        // Reads the corners of the previous ring only. The new vertices are entered after the
        // sweep, each taking the corner of the vertex it grew from, and serve the next ring.
        const auto to = [&](int v) { return place(r, static_cast<std::size_t>(corner[static_cast<std::size_t>(v)])); };
        if (!sweepLoopTo(solid, loopId, to, grown)) return failed(method);
        for (const auto& g : grown) {
            if (corner.size() <= static_cast<std::size_t>(g.first)) corner.resize(static_cast<std::size_t>(g.first) + 1, -1);
            corner[static_cast<std::size_t>(g.first)] = corner[static_cast<std::size_t>(g.second)];
        }
        // Each side face q(j+1) q(j) p(j) p(j+1) borders the moving face
        // along q(j) q(j+1); one that is not flat is cut from q(j) to p(j+1).
        sides.clear();
        const vz_HalfEdge* h0 = solid->findLoop(loopId)->getHalfEdge();
        const vz_HalfEdge* h = h0;
        do {
            // The mate runs q(j+1) -> q(j) inside the side face just made, so the half-edge after
            // it starts at q(j).
            sides.push_back(h->getMate()->getId());
            h = h->getNext();
        } while (h != h0);
        for (int m : sides) {
            const vz_HalfEdge* a = solid->findHalfEdge(m)->getNext();  // from q(j)
            const vz_HalfEdge* c = a->getNext()->getNext();            // from p(j+1)
            const vz_Vector pa = a->getVertex()->getPosition();
            const vz_Vector pb = a->getNext()->getVertex()->getPosition();
            const vz_Vector pc = c->getVertex()->getPosition();
            const vz_Vector pd = c->getNext()->getVertex()->getPosition();
            const vz_Vector normal = cross(pb - pa, pc - pa);
            const double len = normal.length();
            // |dot| / len is the distance of q(j+1) from the plane through q(j), p(j) and p(j+1);
            // with a scale of 20 it may reach 2e-11. When len is 0 those three corners span no
            // plane, and the face is cut.
            const bool flatQuad = len > 0.0 && std::fabs(dot(normal, pd - pa)) <= 1e-12 * scale * len;
            if (!flatQuad && !solid->mef(a->getId(), c->getId())) return failed(method);
        }
    }
    t.commit();
    return true;
}

// Samples the curve and hands the points to the overload above, which checks them and reports
// under the same method name. A curve that yields only two samples is refused there for having
// fewer than 3 points.
bool vz_SolidEdit::makeRevolution(vz_Solid* solid, const vz_Curve& profile, double tolerance, int steps) {
    const char* method = "makeRevolution";
    if (!checkSolid(solid, method)) return false;
    std::vector<double> parameters;
    if (profile.isEmpty() || !profile.tessellate(tolerance, &parameters))
        return refuse(method, "Curve Error: the profile curve cannot be tessellated (its own report came first).");
    std::vector<vz_Vector> points;
    for (double u : parameters) points.push_back(profile.pointAt(u));
    return makeRevolution(solid, points, steps);
}
