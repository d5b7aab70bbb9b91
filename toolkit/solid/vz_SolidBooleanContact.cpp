// SPDX-License-Identifier: MIT
// The boolean of solids that touch: faces in one plane, edges on edges or on
// faces, vertices on the other's surface.
//
// Every point is an exact rational (the operands' doubles are dyadic
// rationals, and so is every crossing of their edges and planes), so a point
// met from two sides is one point and every decision is exact. Each triangle
// of either operand is cut by where the other solid's surface meets it (the
// crossing lines, and the outlines of faces in its plane) into cells; a cell
// is outside, inside, or on the other's surface with the same or the
// opposite orientation, decided at one inner point and spread to its
// neighbours across edges no cut runs along. The usual rule keeps cells
// (one copy of same-oriented coplanar parts for a union or an intersection,
// neither of opposite-oriented ones, and for a difference the first's part
// where the second's face runs against it). The kept cells are welded; an
// edge or vertex where solids meet only there is split, so each side keeps
// its own edge (solids touching at an edge or a corner come out as separate
// shells). Faces in one plane and of one orientation are merged, with rings.
// Positions are rounded only when the result is built.

// GCC sees a maybe-uninitialized limb deep in Boost.Multiprecision's
// integers once they are inlined here (a false positive); the pragma covers
// this file only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <vz/solid/vz_SolidBooleanSupport.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include <vz/solid/vz_PolygonTessellator.h>
#include <vz/solid/vz_PolygonNormal.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidPredicates.h>

namespace {

using vz_SolidBooleanSupport::Failure;
using vz_SolidBooleanSupport::Mesh;
using Q = boost::multiprecision::number<boost::multiprecision::cpp_rational_backend, boost::multiprecision::et_off>;

// An exact point or an exact direction, depending on use. No coordinate is rounded, so two points
// are the same exactly when their coordinates are equal, and a sign computed from them is final.
struct P3 {
    Q c[3];
};

P3 operator-(const P3& a, const P3& b) { return {{a.c[0] - b.c[0], a.c[1] - b.c[1], a.c[2] - b.c[2]}}; }
P3 operator+(const P3& a, const P3& b) { return {{a.c[0] + b.c[0], a.c[1] + b.c[1], a.c[2] + b.c[2]}}; }
P3 scaled(const P3& a, const Q& s) { return {{a.c[0] * s, a.c[1] * s, a.c[2] * s}}; }
// The point at parameter s from p towards q, with s = 0 giving p and s = 1 giving q without any
// error. The result lies exactly on the line through both, so it also lies in every plane that
// holds the two points.
P3 lerp(const P3& p, const P3& q, const Q& s) { return p + scaled(q - p, s); }
P3 cross(const P3& a, const P3& b) {
    return {{a.c[1] * b.c[2] - a.c[2] * b.c[1], a.c[2] * b.c[0] - a.c[0] * b.c[2], a.c[0] * b.c[1] - a.c[1] * b.c[0]}};
}
Q dot(const P3& a, const P3& b) { return a.c[0] * b.c[0] + a.c[1] * b.c[1] + a.c[2] * b.c[2]; }
bool isZero(const P3& a) { return a.c[0].is_zero() && a.c[1].is_zero() && a.c[2].is_zero(); }

// The sign of det[a-d; b-d; c-d], as vz_SolidPredicates::orient3d.
int orient(const P3& a, const P3& b, const P3& c, const P3& d) {
    // The result is negative on the side the right-hand normal of a, b, c points to. With a =
    // (0,0,0), b = (1,0,0), c = (0,1,0) and d = (0,0,1) the determinant is -1. Zero means that d
    // lies in the plane.
    return dot(a - d, cross(b - d, c - d)).sign();
}

// The sign of det[a-d; b-d; c-d] from rounded points, each coordinate at
// most delta from the exact one; 2 when the rounding could change it. The
// first term bounds the floating-point evaluation (above Shewchuk's bound
// for orient3d), the others what the points' own rounding can move it.
int roundedOrient(const vz_Vector& a, const vz_Vector& b, const vz_Vector& c, const vz_Vector& d, double delta) {
    // Zero is not among the results: four points in one plane give 2, as do points too close to
    // call, so callers must take 2 to the exact test. The bound grows with the three lengths,
    // since an error in one point moves the volume by about the product of the other two lengths.
    const vz_Vector ad = a - d, bd = b - d, cd = c - d;
    const double det = dot(ad, cross(bd, cd));
    const double la = ad.length(), lb = bd.length(), lc = cd.length();
    const double bound = 1e-14 * la * lb * lc + 8.0 * delta * (la * lb + lb * lc + lc * la) +
                         32.0 * delta * delta * (la + lb + lc + delta);
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return 2;
}

// How far a rounded rational coordinate can be from the exact one.
double roundingOf(const vz_Vector& r) {
    // Rounding a number to the nearest double moves it by at most about 1.1e-16 of its size. The
    // factor 4e-16 on the largest coordinate stays above that for all three.
    return 4e-16 * std::max(std::fabs(r.x), std::max(std::fabs(r.y), std::fabs(r.z)));
}

// 2-D views of a plane: the axis dropped and the two kept, in cyclic order,
// so a counter-clockwise turn in 2-D is a positive normal component there.
Q cross2(const P3& o, const P3& a, const P3& b, int drop) {
    // Twice the signed area of o, a, b in the view, positive for a counter-clockwise turn.
    // Dropping axis 1 keeps z and then x, in that order. Keeping x and then z instead would flip
    // the sign against the normal's y component and break Tri::turn.
    const int i = (drop + 1) % 3, j = (drop + 2) % 3;
    return (a.c[i] - o.c[i]) * (b.c[j] - o.c[j]) - (a.c[j] - o.c[j]) * (b.c[i] - o.c[i]);
}
Q cross2v(const P3& a, const P3& b, int drop) {
    const int i = (drop + 1) % 3, j = (drop + 2) % 3;
    return a.c[i] * b.c[j] - a.c[j] * b.c[i];
}
Q dot2(const P3& a, const P3& b, int drop) {
    const int i = (drop + 1) % 3, j = (drop + 2) % 3;
    return a.c[i] * b.c[i] + a.c[j] * b.c[j];
}

double coord(const vz_Vector& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// Dropping the largest component of a normal leaves a view in which the plane does not collapse to
// a line, because that component is not zero for a triangle with area. Ties go to the lower axis.
int largestAxis(const P3& n) {
    const Q x = abs(n.c[0]), y = abs(n.c[1]), z = abs(n.c[2]);
    return x >= y && x >= z ? 0 : (y >= z ? 1 : 2);
}

// What a cell of one operand is to the other solid.
enum Status { kOutside, kInside, kOnSame, kOnOpposite };

// One triangle of an operand with what the exact tests need. The fields drop and turn belong
// together: a sign taken in the 2-D view and multiplied by turn is positive on the inner side of
// an edge, whichever way the face looks.
struct Tri {
    int v[3];     // point ids
    int face;     // operand face
    int drop;     // the axis its 2-D view drops
    int turn;     // +1 when it runs counter-clockwise in that view, -1 otherwise
    P3 normal;    // right-hand normal of v[0], v[1], v[2] (outward)
    // The box of the three corners. Corners are operand vertices given as doubles, so the box
    // carries no rounding and can be compared without padding against another such box.
    vz_Vector low, high;
};

// One piece of a triangle, as loops of point ids. The index tri refers to the operand's own list
// in tris, so a cell means nothing without knowing which operand it came from. The loops wind by
// the outward side of the triangle and not by its 2-D view.
struct Cell {
    std::vector<int> outer;               // counter-clockwise seen from outside
    std::vector<std::vector<int>> holes;  // clockwise
    int tri;
};

using Edge = std::pair<int, int>;  // point ids, the lower first
// Both directions of an edge give the same key, so the two faces along it meet in one map entry.
// Where direction matters, as in weld, it has to be kept separately.
Edge edgeOf(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// Groups of indices, each named by one of its members. Which member that is depends on the order
// of the unions, so callers compare the results of find with each other and give the number no
// other meaning.
struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int x) {
        while (parent[static_cast<std::size_t>(x)] != x) {
            // Each step makes an entry point at its grandparent, which keeps later searches short.
            // The groups stay as they were, but find writes to the array and so cannot be called
            // on a const object.
            parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
            x = parent[static_cast<std::size_t>(x)];
        }
        return x;
    }
    void unite(int a, int b) { parent[static_cast<std::size_t>(find(a))] = find(b); }
};

// The work of one boolean, passed from stage to stage through the members: setUp fills tris, meet
// fills cuts, cut turns them into cells and barrier, place gives each cell a status, and weld
// builds the solid. The stages append to these containers, so an object serves one run. The meshes
// are held by pointer and must outlive it.
class Contact {
public:
    Contact(const Mesh* a, const Mesh* b, vz_SolidBooleanKind k)
        : mesh{a, b}, kind(k), planes(static_cast<std::size_t>(a->faceIds + b->faceIds)) {}

    bool run(vz_Solid* out, Failure& f);

private:
    // The id of an exact point, found through its rounded position (the
    // same point always rounds the same way; points that round alike are
    // told apart exactly).
    int point(const P3& p, const vz_Vector* known = nullptr) {
        // An operand vertex passes its own double position as known, which spares the conversion
        // back from the rational. Both ways lead to the same key for the same point, so a crossing
        // that falls on an operand vertex finds that vertex's id.
        const vz_Vector r = known ? *known
                                  : vz_Vector(p.c[0].convert_to<double>(), p.c[1].convert_to<double>(),
                                              p.c[2].convert_to<double>());
        std::vector<int>& same = ids[{r.x, r.y, r.z}];
        for (int id : same) {
            const P3& q = pts[static_cast<std::size_t>(id)];
            if (q.c[0] == p.c[0] && q.c[1] == p.c[1] && q.c[2] == p.c[2]) return id;
        }
        pts.push_back(p);
        // pts, rounded and exact grow together and are indexed by the same id. Unlike pts, rounded
        // is a vector, so a reference into it must not be held across a call to point.
        rounded.push_back(r);
        // The flag tells later tests whether the double predicates may stand in for rational
        // arithmetic. A coordinate of 1/2 survives the conversion, while 1/3 does not and clears
        // the flag.
        exact.push_back(static_cast<char>(known || (Q(r.x) == p.c[0] && Q(r.y) == p.c[1] && Q(r.z) == p.c[2])));
        const int id = static_cast<int>(pts.size()) - 1;
        same.push_back(id);
        return id;
    }
    const P3& at(int id) const { return pts[static_cast<std::size_t>(id)]; }
    // Faces of both operands share one range of keys in planes, those of the first operand coming
    // first. If the first has 6 face ids, face 2 of the second has key 8.
    int planeKey(int op, int face) const { return op == 0 ? face : mesh[0]->faceIds + face; }
    // The exact orientation, through the double predicate where all four points are doubles.
    // (a, b, c are operand vertices, so their positions are exact.)
    int orientOf(int a, int b, int c, const P3& d, int dId) const {
        // Three ways, cheapest first: the exact double predicate when all four positions are
        // doubles, then the rounded determinant with its error bound, then rational arithmetic. A
        // negative dId means that d has no id and goes straight to the last.
        const vz_Vector& ra = rounded[static_cast<std::size_t>(a)];
        const vz_Vector& rb = rounded[static_cast<std::size_t>(b)];
        const vz_Vector& rc = rounded[static_cast<std::size_t>(c)];
        if (dId >= 0 && exact[static_cast<std::size_t>(a)] && exact[static_cast<std::size_t>(b)] &&
            exact[static_cast<std::size_t>(c)] && exact[static_cast<std::size_t>(dId)])
            return vz_SolidPredicates::orient3d(ra, rb, rc, rounded[static_cast<std::size_t>(dId)]);
        if (dId >= 0) {
            const vz_Vector& rd = rounded[static_cast<std::size_t>(dId)];
            const int sign = roundedOrient(ra, rb, rc, rd, roundingOf(rd));
            if (sign != 2) return sign;
        }
        return orient(at(a), at(b), at(c), d);
    }

    void setUp();
    void meet();
    void coplanar(std::size_t ti, std::size_t ui);
    void crossing(std::size_t ti, std::size_t ui, const int* st, const int* su);
    bool clip(int p, int q, const Tri& t, int& a, int& b);
    bool cut(int op, std::size_t ti, Failure& f);
    bool innerPoint(int op, const Cell& c, P3& x, int& xId);
    bool classify(int op, const P3& x, int xId, const Tri& t, Status& s) const;
    bool place(int op, Failure& f);
    bool keep(int op, Status s) const;
    bool weld(vz_Solid* out, Failure& f);

    const Mesh* mesh[2];
    vz_SolidBooleanKind kind;
    std::deque<P3> pts;                  // by point id (a deque: references stay valid as points are added)
    std::vector<vz_Vector> rounded;      // by point id
    std::vector<char> exact;             // by point id: the rounded position is the point
    std::map<std::array<double, 3>, std::vector<int>> ids;  // rounded position -> points
    std::vector<int> vertexPoint[2];     // operand vertex id -> point id
    std::vector<Tri> tris[2];
    std::set<Edge> diagonals[2];         // edges that cut a face into triangles, not edges of the solid
    std::vector<std::vector<Edge>> cuts[2];  // by triangle: segments where the other solid meets it
    std::set<Edge> barrier;              // pieces of cuts: status may change across them
    UnionFind planes;                    // operand faces in one plane with one orientation in the result
    std::vector<Cell> cells[2];
    std::vector<Status> status[2];       // by cell
};

// Both operands draw their ids from the same point table, so a vertex at the same position in both
// solids has one id. This is what lets edges of the two solids be compared by id in all later
// stages.
void Contact::setUp() {
    for (int op = 0; op < 2; ++op) {
        const Mesh& m = *mesh[op];
        vertexPoint[op].assign(m.positions.size(), -1);
        std::map<Edge, std::vector<int>> faceAt;
        for (const Mesh::Triangle& t : m.triangles) {
            Tri tri;
            for (int k = 0; k < 3; ++k) {
                int& id = vertexPoint[op][static_cast<std::size_t>(t.v[k])];
                // Vertices are entered at their first use by a triangle and remembered, so a
                // vertex shared by several triangles is converted to rationals once. Vertices that
                // no triangle uses keep -1.
                if (id < 0) {
                    const vz_Vector& p = m.positions[static_cast<std::size_t>(t.v[k])];
                    id = point({{Q(p.x), Q(p.y), Q(p.z)}}, &p);
                }
                tri.v[k] = id;
            }
            tri.face = t.face;
            // The normal is not made unit length, since that would need a square root and leave
            // the rationals. Its length is twice the triangle's area, and the code here uses its
            // sign, its direction and ratios of distances along it.
            tri.normal = cross(at(tri.v[1]) - at(tri.v[0]), at(tri.v[2]) - at(tri.v[0]));
            tri.drop = largestAxis(tri.normal);
            tri.turn = tri.normal.c[tri.drop].sign() > 0 ? 1 : -1;
            tri.low = tri.high = rounded[static_cast<std::size_t>(tri.v[0])];
            for (int k = 1; k < 3; ++k) {
                const vz_Vector& p = rounded[static_cast<std::size_t>(tri.v[k])];
                tri.low = vz_Vector(std::min(tri.low.x, p.x), std::min(tri.low.y, p.y), std::min(tri.low.z, p.z));
                tri.high = vz_Vector(std::max(tri.high.x, p.x), std::max(tri.high.y, p.y), std::max(tri.high.z, p.z));
            }
            for (int k = 0; k < 3; ++k) faceAt[edgeOf(tri.v[k], tri.v[(k + 1) % 3])].push_back(t.face);
            tris[op].push_back(tri);
        }
        // An edge met twice by the same face was made by cutting that face into triangles. A
        // square face cut in two has four outline edges, each also met by a neighbouring face, and
        // one diagonal met twice by the square. The function coplanar skips such diagonals, as
        // they are no boundary on the surface.
        for (const auto& e : faceAt)
            if (e.second.size() == 2 && e.second[0] == e.second[1]) diagonals[op].insert(e.first);
        cuts[op].assign(tris[op].size(), {});
    }
}

// The comparisons include equality, because boxes that merely touch are the very contacts looked
// for here: two cubes standing face to face have boxes that share a plane and no volume.
bool boxesMeet(const Tri& a, const Tri& b) {
    return a.low.x <= b.high.x && b.low.x <= a.high.x && a.low.y <= b.high.y && b.low.y <= a.high.y &&
           a.low.z <= b.high.z && b.low.z <= a.high.z;
}

// Each pair of triangles, one from each operand, is reduced to the segments where they meet. The
// second operand's triangles are sorted by the low end of their boxes in x, so for each t the
// candidates are a prefix of that order.
void Contact::meet() {
    const std::vector<Tri>& ta = tris[0];
    const std::vector<Tri>& tb = tris[1];
    std::vector<std::size_t> order(tb.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return tb[x].low.x < tb[y].low.x; });
    std::vector<double> lowX(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) lowX[i] = tb[order[i]].low.x;
    for (std::size_t ti = 0; ti < ta.size(); ++ti) {
        const Tri& t = ta[ti];
        // The end is the first triangle that starts beyond t in x. With low ends 0, 2, 2, 5 and t
        // reaching to 2, the first three are candidates. Taking the upper bound keeps those that
        // start exactly where t ends.
        const std::size_t end = static_cast<std::size_t>(std::upper_bound(lowX.begin(), lowX.end(), t.high.x) - lowX.begin());
        for (std::size_t k = 0; k < end; ++k) {
            const std::size_t ui = order[k];
            const Tri& u = tb[ui];
            if (!boxesMeet(t, u)) continue;
            // st holds the sides of t's corners against u's plane, and su later the reverse. All
            // corners are operand vertices, so the double predicate decides exactly and a zero
            // really means on the plane.
            int st[3], su[3];
            for (int i = 0; i < 3; ++i)
                st[i] = vz_SolidPredicates::orient3d(rounded[static_cast<std::size_t>(u.v[0])], rounded[static_cast<std::size_t>(u.v[1])],
                                                     rounded[static_cast<std::size_t>(u.v[2])], rounded[static_cast<std::size_t>(t.v[i])]);
            // Three equal signs other than zero put the whole triangle strictly on one side, so
            // the two cannot meet. The same test on su rejects the pair from the other side. What
            // is left either lies in one plane or crosses or touches both planes.
            if (st[0] == st[1] && st[1] == st[2] && st[0] != 0) continue;
            for (int i = 0; i < 3; ++i)
                su[i] = vz_SolidPredicates::orient3d(rounded[static_cast<std::size_t>(t.v[0])], rounded[static_cast<std::size_t>(t.v[1])],
                                                     rounded[static_cast<std::size_t>(t.v[2])], rounded[static_cast<std::size_t>(u.v[i])]);
            if (su[0] == su[1] && su[1] == su[2] && su[0] != 0) continue;
            if (st[0] == 0 && st[1] == 0 && st[2] == 0)
                coplanar(ti, ui);
            else
                crossing(ti, ui, st, su);
        }
    }
}

// Cuts the segment p-q down to the part inside t and returns its ends as point ids. Both points
// must lie in t's plane, since the work is done in its 2-D view. It returns false when nothing
// longer than a point is left.
bool Contact::clip(int p, int q, const Tri& t, int& a, int& b) {
    // A rounded test first: a segment clearly inside or clearly outside one
    // edge needs no exact clipping there.
    const int i = (t.drop + 1) % 3, j = (t.drop + 2) % 3;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        const vz_Vector& e0 = rounded[static_cast<std::size_t>(t.v[k])];
        const vz_Vector& e1 = rounded[static_cast<std::size_t>(t.v[(k + 1) % 3])];
        double f[2], bound[2];
        for (int m = 0; m < 2; ++m) {
            const vz_Vector& x = rounded[static_cast<std::size_t>(m == 0 ? p : q)];
            const double ax = coord(e1, i) - coord(e0, i), ay = coord(e1, j) - coord(e0, j);
            const double bx = coord(x, i) - coord(e0, i), by = coord(x, j) - coord(e0, j);
            // Positive when the point is on the inner side of this edge, whatever the winding in
            // the view, thanks to turn. The bound covers the rounding of the two products and of
            // the differences; a value within it is left to the exact clipping below.
            f[m] = (ax * by - ay * bx) * t.turn;
            bound[m] = 1e-14 * (std::fabs(ax * by) + std::fabs(ay * bx));
        }
        if (f[0] < -bound[0] && f[1] < -bound[1]) return false;
        inside = inside && f[0] > bound[0] && f[1] > bound[1];
    }
    if (inside) {
        a = p;
        b = q;
        return true;
    }
    const P3& pp = at(p);
    const P3& pq = at(q);
    // The kept part is the parameter range from lo to hi along p-q, narrowed by one edge of the
    // triangle at a time. A point exactly on an edge's line counts as inside, so a segment running
    // along the triangle's edge is kept.
    Q lo(0), hi(1);
    for (int k = 0; k < 3; ++k) {
        const P3& e0 = at(t.v[k]);
        const P3& e1 = at(t.v[(k + 1) % 3]);
        Q fp = cross2(e0, e1, pp, t.drop), fq = cross2(e0, e1, pq, t.drop);
        if (t.turn < 0) {
            fp = -fp;
            fq = -fq;
        }
        if (fp.sign() < 0 && fq.sign() < 0) return false;
        // The values change linearly along the segment, so they are zero at fp / (fp - fq). With
        // fp = -1 and fq = 3 that is 1/4, and the part from there on is inside. With fp = 3 and fq
        // = -1 it is 3/4, and the part up to there is inside.
        if (fp.sign() < 0)
            lo = std::max(lo, Q(fp / (fp - fq)));
        else if (fq.sign() < 0)
            hi = std::min(hi, Q(fp / (fp - fq)));
    }
    // An empty range means a miss, and a range of one value means a touch at a single point, which
    // divides no area. An end that was not clipped keeps its id and needs no new point.
    if (lo >= hi) return false;
    a = lo.is_zero() ? p : point(lerp(pp, pq, lo));
    b = hi == 1 ? q : point(lerp(pp, pq, hi));
    return true;
}

void Contact::coplanar(std::size_t ti, std::size_t ui) {
    const Tri& t = tris[0][ti];
    const Tri& u = tris[1][ui];
    // A difference turns the second solid's faces around in the result, so there two faces end up
    // with the same orientation when their normals are opposite: the product is -1, and the factor
    // -1 makes it positive.
    const int facing = dot(t.normal, u.normal).sign() * (kind == VZ_SOLID_DIFFERENCE ? -1 : 1);
    // Joining the two faces gives their pieces one origin in weld, so pieces of both can become
    // one face. Faces that would look opposite ways in the result stay apart.
    if (facing > 0) planes.unite(planeKey(0, t.face), planeKey(1, u.face));
    // Draws the outline of one triangle's face onto the other triangle. It runs both ways, since
    // each triangle needs the other's border to be split into parts that lie wholly on the other
    // surface or wholly off it.
    const auto outline = [&](int op, const Tri& from, const Tri& into, std::size_t intoIndex) {
        for (int k = 0; k < 3; ++k) {
            const int p = from.v[k], q = from.v[(k + 1) % 3];
            if (diagonals[op].count(edgeOf(p, q))) continue;
            int a, b;
            if (clip(p, q, into, a, b)) cuts[1 - op][intoIndex].push_back(edgeOf(a, b));
        }
    };
    outline(1, u, t, ti);
    outline(0, t, u, ui);
}

// The planes of t and u meet in one line, and each triangle covers a stretch of it. The stretch
// common to both is the segment where the surfaces cross, and it becomes a cut of both triangles.
// Planes that are parallel do not get here: meet has dealt with them.
void Contact::crossing(std::size_t ti, std::size_t ui, const int* st, const int* su) {
    const Tri& t = tris[0][ti];
    const Tri& u = tris[1][ui];
    // Where each triangle meets the other's plane: one or two points.
    const auto onPlane = [&](const Tri& x, const int* s, const Tri& o) {
        std::vector<P3> out;
        // Corners on the plane are taken as they are, and an edge gives a point where its ends lie
        // on opposite sides. Signs 0, +, + give one point, while 0, +, - and +, +, - and 0, 0, +
        // give two.
        for (int k = 0; k < 3; ++k) {
            if (s[k] == 0) out.push_back(at(x.v[k]));
            const int j = (k + 1) % 3;
            if (s[k] * s[j] < 0) {
                // Distances to the plane, scaled by the length of the normal, which cancels in the
                // ratio. With dk = 2 and dj = -1 the crossing is 2/3 of the way from corner k to
                // corner j.
                const Q dk = dot(o.normal, at(x.v[k]) - at(o.v[0]));
                const Q dj = dot(o.normal, at(x.v[j]) - at(o.v[0]));
                out.push_back(lerp(at(x.v[k]), at(x.v[j]), dk / (dk - dj)));
            }
        }
        return out;
    };
    const std::vector<P3> ot = onPlane(t, st, u), ou = onPlane(u, su, t);
    if (ot.empty() || ou.empty()) return;
    // The common line runs along the cross product of the normals. Its largest component is not
    // zero, so points on the line are ordered, and told apart, by that one coordinate alone.
    const int axis = largestAxis(cross(t.normal, u.normal));
    const auto range = [&](const std::vector<P3>& v, std::size_t& lo, std::size_t& hi) {
        lo = hi = 0;
        for (std::size_t i = 1; i < v.size(); ++i) {
            if (v[i].c[axis] < v[lo].c[axis]) lo = i;
            if (v[hi].c[axis] < v[i].c[axis]) hi = i;
        }
    };
    std::size_t tl, th, ul, uh;
    range(ot, tl, th);
    range(ou, ul, uh);
    // The overlap starts at the higher of the two low ends and ends at the lower of the two high
    // ends. Stretches from 0 to 4 and from 3 to 7 share 3 to 4.
    const P3& lo = ot[tl].c[axis] < ou[ul].c[axis] ? ou[ul] : ot[tl];
    const P3& hi = ot[th].c[axis] < ou[uh].c[axis] ? ot[th] : ou[uh];
    if (!(lo.c[axis] < hi.c[axis])) return;  // apart, or meeting at one point
    // Both triangles receive the same pair of ids. The two surfaces are therefore split along
    // identical points, and in weld pieces of one solid find their mates among pieces of the other
    // by id.
    const Edge e = edgeOf(point(lo), point(hi));
    cuts[0][ti].push_back(e);
    cuts[1][ui].push_back(e);
}

// Splits one triangle along its cuts. The segments are crossed with each other and broken into
// edges between neighbouring points, the edges form a planar graph, the loops around its faces are
// walked, and loops not joined to the outline become holes. Each face of the graph then becomes a
// cell.
bool Contact::cut(int op, std::size_t ti, Failure& f) {
    const Tri& t = tris[op][ti];
    const std::vector<Edge>& extra = cuts[op][ti];
    if (extra.empty()) {
        cells[op].push_back(Cell{{t.v[0], t.v[1], t.v[2]}, {}, static_cast<int>(ti)});
        return true;
    }
    const int drop = t.drop;
    std::vector<Edge> segs{edgeOf(t.v[0], t.v[1]), edgeOf(t.v[1], t.v[2]), edgeOf(t.v[2], t.v[0])};
    // The triangle's own sides come first and are no cuts, so status may spread across them to the
    // next triangle. Where a cut runs along a side, its pieces have the same keys as the side's
    // and turn those stretches into barriers.
    std::vector<char> isCut{0, 0, 0};
    for (const Edge& e : extra) {
        if (e.first == e.second) continue;
        segs.push_back(e);
        isCut.push_back(1);
    }
    // For each segment, the ids of the points on it, starting with its two ends. Points may be
    // entered several times, as when three segments meet in one place; repeats are dropped when
    // the segment is broken up.
    std::vector<std::vector<int>> on(segs.size());
    for (std::size_t i = 0; i < segs.size(); ++i) on[i] = {segs[i].first, segs[i].second};
    // Segments by the low end of their boxes along the first kept axis:
    // only those whose boxes meet are crossed exactly.
    const int ax = (drop + 1) % 3, ay = (drop + 2) % 3;
    const auto low = [&](std::size_t i, int axis) {
        return std::min(coord(rounded[static_cast<std::size_t>(segs[i].first)], axis),
                        coord(rounded[static_cast<std::size_t>(segs[i].second)], axis));
    };
    const auto high = [&](std::size_t i, int axis) {
        return std::max(coord(rounded[static_cast<std::size_t>(segs[i].first)], axis),
                        coord(rounded[static_cast<std::size_t>(segs[i].second)], axis));
    };
    std::vector<std::size_t> byLow(segs.size());
    std::iota(byLow.begin(), byLow.end(), std::size_t(0));
    std::sort(byLow.begin(), byLow.end(), [&](std::size_t x, std::size_t y) { return low(x, ax) < low(y, ax); });
    // The boxes are taken from rounded positions, so they are widened a little before a pair is
    // ruled out. The margin is far above the rounding of a double at this size; its one cost is a
    // few more exact tests.
    const double slack = 1e-9 * (1.0 + std::fabs(t.high.x) + std::fabs(t.high.y) + std::fabs(t.high.z) +
                                 std::fabs(t.low.x) + std::fabs(t.low.y) + std::fabs(t.low.z));
    // Segment j clearly on one side of segment i's line, by the rounded
    // positions and a bound on their rounding.
    const auto apart = [&](std::size_t i, std::size_t j) {
        const vz_Vector& a = rounded[static_cast<std::size_t>(segs[i].first)];
        const vz_Vector& b = rounded[static_cast<std::size_t>(segs[i].second)];
        const double dx = coord(b, ax) - coord(a, ax), dy = coord(b, ay) - coord(a, ay);
        double side[2], bound[2];
        for (int m = 0; m < 2; ++m) {
            const vz_Vector& x = rounded[static_cast<std::size_t>(m == 0 ? segs[j].first : segs[j].second)];
            const double wx = coord(x, ax) - coord(a, ax), wy = coord(x, ay) - coord(a, ay);
            const double size = std::max(std::fabs(coord(a, ax)), std::fabs(coord(a, ay))) +
                                std::max(std::fabs(coord(x, ax)), std::fabs(coord(x, ay))) +
                                std::max(std::fabs(coord(b, ax)), std::fabs(coord(b, ay)));
            side[m] = dx * wy - dy * wx;
            // The term with size covers the rounding already in the stored positions. That error
            // grows with the coordinates themselves, so for a short segment far from the origin it
            // outweighs the error of the products.
            bound[m] = 1e-14 * (size * (std::fabs(dx) + std::fabs(dy) + std::fabs(wx) + std::fabs(wy)) +
                                std::fabs(dx * wy) + std::fabs(dy * wx));
        }
        return (side[0] > bound[0] && side[1] > bound[1]) || (side[0] < -bound[0] && side[1] < -bound[1]);
    };
    // Segments are visited by their low ends, and each is compared with the ones after it, so each
    // pair is looked at once. As soon as one starts beyond the reach of segment i, all later ones
    // do too and the inner loop can stop.
    for (std::size_t oi = 0; oi < byLow.size(); ++oi) {
        const std::size_t i = byLow[oi];
        const P3& p1 = at(segs[i].first);
        const P3 d1 = at(segs[i].second) - p1;
        const double reach = high(i, ax) + slack;
        for (std::size_t oj = oi + 1; oj < byLow.size(); ++oj) {
            const std::size_t j = byLow[oj];
            if (low(j, ax) > reach) break;
            if (low(j, ay) > high(i, ay) + slack || low(i, ay) > high(j, ay) + slack) continue;
            if (apart(i, j) || apart(j, i)) continue;
            const P3& p2 = at(segs[j].first);
            const P3 d2 = at(segs[j].second) - p2;
            const P3 w = p2 - p1;
            const Q den = cross2v(d1, d2, drop);
            if (!den.is_zero()) {
                // Solves p1 + s d1 = p2 + r d2 in the view. For p1 = (0,0), d1 = (4,0), p2 =
                // (1,-1), d2 = (0,2) the determinant is 8, s = 2/8 and r = 4/8, and the crossing
                // is (1,0).
                const Q s = cross2v(w, d2, drop) / den, r = cross2v(w, d1, drop) / den;
                // The ends belong to the segments, so a segment that stops on another still splits
                // it there. In that case the exact crossing equals the existing end, and point
                // returns its id again.
                if (s.sign() < 0 || s > 1 || r.sign() < 0 || r > 1) continue;
                const int x = point(lerp(p1, at(segs[i].second), s));
                on[i].push_back(x);
                on[j].push_back(x);
            } else if (cross2v(w, d1, drop).is_zero()) {
                // Segments on one line have no single crossing; each takes up those ends of the
                // other that lie on it. Stretches 0 to 4 and 2 to 6 gain the points 2 and 4, and
                // both then hold the piece from 2 to 4, which is entered once in edges.
                const auto within = [&](const P3& p, const P3& d, int x) {
                    const Q s = dot2(at(x) - p, d, drop);
                    return s.sign() >= 0 && s <= dot2(d, d, drop);
                };
                if (within(p1, d1, segs[j].first)) on[i].push_back(segs[j].first);
                if (within(p1, d1, segs[j].second)) on[i].push_back(segs[j].second);
                if (within(p2, d2, segs[i].first)) on[j].push_back(segs[i].first);
                if (within(p2, d2, segs[i].second)) on[j].push_back(segs[i].second);
            }
        }
    }
    std::set<Edge> edges;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const P3& p = at(segs[i].first);
        const P3 d = at(segs[i].second) - p;
        // Along the segment: sorted by the rounded positions, then put
        // right exactly (an insertion sort, short when the order holds).
        const vz_Vector& rp = rounded[static_cast<std::size_t>(segs[i].first)];
        const vz_Vector rd = rounded[static_cast<std::size_t>(segs[i].second)] - rp;
        std::sort(on[i].begin(), on[i].end(), [&](int a, int b) {
            return dot(rounded[static_cast<std::size_t>(a)] - rp, rd) < dot(rounded[static_cast<std::size_t>(b)] - rp, rd);
        });
        on[i].erase(std::unique(on[i].begin(), on[i].end()), on[i].end());
        std::vector<std::pair<Q, int>> along;
        for (int x : on[i]) along.push_back({dot2(at(x) - p, d, drop), x});
        // Equal ids have equal parameters and end up side by side here, even when the rounded
        // order had separated them, so the test for a == b below removes the remaining repeats.
        for (std::size_t k = 1; k < along.size(); ++k)
            for (std::size_t m = k; m > 0 && along[m].first < along[m - 1].first; --m) std::swap(along[m], along[m - 1]);
        for (std::size_t k = 0; k + 1 < along.size(); ++k) {
            const int a = along[k].second, b = along[k + 1].second;
            if (a == b) continue;
            edges.insert(edgeOf(a, b));
            if (isCut[i]) barrier.insert(edgeOf(a, b));
        }
    }
    // The planar graph without its dangling edges (a cut that ends inside
    // the triangle: a solid touching it along a line).
    std::map<int, std::vector<int>> next;
    for (const Edge& e : edges) {
        next[e.first].push_back(e.second);
        next[e.second].push_back(e.first);
    }
    // Taking away one dangling edge can leave the next one dangling, so the sweep repeats until it
    // changes nothing. An emptied vertex keeps its entry with no neighbours. Left in, such an edge
    // would have the same piece on both sides and be walked there and back in one loop.
    for (bool pruned = true; pruned;) {
        pruned = false;
        for (auto& n : next) {
            if (n.second.size() != 1) continue;
            std::vector<int>& other = next[n.second[0]];
            other.erase(std::find(other.begin(), other.end(), n.first));
            n.second.clear();
            pruned = true;
        }
    }
    for (auto& n : next) {
        const P3& o = at(n.first);
        const auto half = [&](int x) {
            const P3 d = at(x) - o;
            const int i = (drop + 1) % 3, j = (drop + 2) % 3;
            // Splits the turn into two halves, 0 for angles from 0 up to but not including pi and
            // 1 for the rest. Within one half the sign of a cross product orders two directions
            // correctly; across the whole turn it would not.
            return d.c[j].sign() > 0 || (d.c[j].is_zero() && d.c[i].sign() > 0) ? 0 : 1;
        };
        // The angle of each edge by its rounded direction, with how far the
        // rounding can move it; the exact order decides only where the two
        // ranges meet (or near the start of the turn).
        const int ki = (drop + 1) % 3, kj = (drop + 2) % 3;
        const vz_Vector& ro = rounded[static_cast<std::size_t>(n.first)];
        std::map<int, std::pair<double, double>> angle;  // neighbour -> (angle in [0, 2 pi), error)
        for (int x : n.second) {
            const vz_Vector& rx = rounded[static_cast<std::size_t>(x)];
            const double dx = coord(rx, ki) - coord(ro, ki), dy = coord(rx, kj) - coord(ro, kj);
            double a = std::atan2(dy, dx);
            if (a < 0) a += 2 * M_PI;
            const double length = std::hypot(dx, dy);
            // Two points that round to the same place have no usable direction. An error of 10 is
            // larger than a full turn, so the rounded comparison never counts as clear for them
            // and the exact order decides.
            const double error = length > 0 ? 8.0 * (roundingOf(rx) + roundingOf(ro)) / length + 1e-14 : 10.0;
            angle[x] = {a, error};
        }
        std::sort(n.second.begin(), n.second.end(), [&](int a, int b) {
            const std::pair<double, double>& aa = angle[a];
            const std::pair<double, double>& ab = angle[b];
            // Angles close to 0 or to a full turn are not trusted either: rounding can carry a
            // direction just below the axis to just above it, which moves its angle from one end
            // of the range to the other.
            const bool clear = aa.first > aa.second && aa.first < 2 * M_PI - aa.second && ab.first > ab.second &&
                               ab.first < 2 * M_PI - ab.second &&
                               std::fabs(aa.first - ab.first) > aa.second + ab.second;
            if (clear) return aa.first < ab.first;
            const int ha = half(a), hb = half(b);
            if (ha != hb) return ha < hb;
            return cross2(o, at(a), at(b), drop).sign() > 0;
        });
    }
    // Faces of the graph, each to the left of its edges in the 2-D view.
    std::set<std::pair<int, int>> walked;
    std::vector<std::vector<int>> positive, negative;
    std::vector<double> positiveArea;  // rounded: only to find the smallest of nested pieces
    // The sign of a cycle's area in the 2-D view: rounded where a bound on
    // the rounding allows, exact otherwise.
    const auto areaSign = [&](const std::vector<int>& cycle, double* size) {
        // The sum of the cross products about the cycle's first point is twice the signed area,
        // positive for a counter-clockwise cycle. Measuring from a point of the cycle keeps the
        // terms small for a small piece far from the origin.
        const vz_Vector& o = rounded[static_cast<std::size_t>(cycle[0])];
        const int i = (drop + 1) % 3, j = (drop + 2) % 3;
        double sum = 0, bound = 0, scale = 0;
        for (std::size_t k = 0; k < cycle.size(); ++k) {
            const vz_Vector& a = rounded[static_cast<std::size_t>(cycle[k])];
            const vz_Vector& b = rounded[static_cast<std::size_t>(cycle[(k + 1) % cycle.size()])];
            const double ax = coord(a, i) - coord(o, i), ay = coord(a, j) - coord(o, j);
            const double bx = coord(b, i) - coord(o, i), by = coord(b, j) - coord(o, j);
            sum += ax * by - ay * bx;
            bound += std::fabs(ax * by) + std::fabs(ay * bx);
            scale = std::max(scale, std::max(std::fabs(coord(a, i)), std::fabs(coord(a, j))));
        }
        if (size) *size = std::fabs(sum) / 2;
        // The products' rounding and the points' own rounding.
        const double limit = 1e-12 * bound + 1e-13 * scale * std::sqrt(bound) * static_cast<double>(cycle.size());
        if (sum > limit) return 1;
        if (sum < -limit) return -1;
        Q exactSum(0);
        for (std::size_t k = 0; k < cycle.size(); ++k)
            exactSum += cross2(at(cycle[0]), at(cycle[k]), at(cycle[(k + 1) % cycle.size()]), drop);
        return exactSum.sign();
    };
    std::vector<std::pair<std::vector<int>, std::size_t>> touchingHoles;  // (cycle, first lobe of its cycle)
    for (const auto& n : next) {
        // Each edge is walked once in each direction, since it borders one face on either side.
        // Loops around pieces come out counter-clockwise, and the outer border of each connected
        // part of the graph comes out clockwise.
        for (int to : n.second) {
            if (walked.count({n.first, to})) continue;
            std::vector<int> cycle;
            int from = n.first, at2 = to;
            while (!walked.count({from, at2})) {
                walked.insert({from, at2});
                cycle.push_back(from);
                const std::vector<int>& around = next[at2];
                const std::size_t k = static_cast<std::size_t>(std::find(around.begin(), around.end(), from) - around.begin());
                // The neighbours are in counter-clockwise order, so the entry before the one just
                // left is the next edge clockwise. Taking it keeps the same face on the left.
                // Adding the size before subtracting wraps from entry 0 to the last one.
                const int after = around[(k + around.size() - 1) % around.size()];
                from = at2;
                at2 = after;
            }
            const int sign = areaSign(cycle, nullptr);
            if (sign > 0) {
                // A cycle through one vertex twice (a cut touching the
                // outline at a point) is split there into simple lobes.
                std::vector<int> path;
                std::map<int, std::size_t> seen;
                std::vector<std::vector<int>> lobes;
                for (int v : cycle) {
                    const auto it = seen.find(v);
                    if (it == seen.end()) {
                        seen.emplace(v, path.size());
                        path.push_back(v);
                        continue;
                    }
                    // For the cycle 1 2 3 4 2 5 the second 2 closes the lobe 2 3 4. The path falls
                    // back to 1 2 and goes on with 5, which leaves 1 2 5 as the last lobe. The
                    // points cut off are forgotten, so they may appear again later.
                    lobes.emplace_back(path.begin() + static_cast<long>(it->second), path.end());
                    for (std::size_t k = it->second + 1; k < path.size(); ++k) seen.erase(path[k]);
                    path.resize(it->second + 1);
                }
                lobes.push_back(path);
                // A lobe running the other way is a hole touching the
                // outline at that vertex; it goes to the lobe around it.
                const std::size_t group = positive.size();
                for (const std::vector<int>& lobe : lobes) {
                    double size = 0;
                    // A lobe without area, such as two points joined by an edge that was walked
                    // both ways, matches neither branch and is dropped.
                    const int lobeSign = areaSign(lobe, &size);
                    if (lobeSign > 0) {
                        positive.push_back(lobe);
                        positiveArea.push_back(size);
                    } else if (lobeSign < 0) {
                        touchingHoles.push_back({lobe, group});
                    }
                }
            } else if (sign < 0) {
                negative.push_back(cycle);
            } else {
                f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a face is cut into a piece without area."};
                return false;
            }
        }
    }
    // Pieces of the graph not joined to the triangle's outline are holes of
    // the smallest face around them.
    std::map<int, int> local;
    for (const auto& n : next) local.emplace(n.first, static_cast<int>(local.size()));
    UnionFind parts(local.size());
    // Pruning clears the list of the loose end, so an edge is still in the graph exactly when both
    // its ends have neighbours. The unions then give the connected parts of what is left.
    for (const Edge& e : edges)
        if (!next[e.first].empty() && !next[e.second].empty()) parts.unite(local[e.first], local[e.second]);
    const int outside = parts.find(local[t.v[0]]);
    // Crossing number in the 2-D view (the probe is on no edge of it).
    const auto contains = [&](const std::vector<int>& poly, const P3& probe) {
        bool in = false;
        const int j = (drop + 2) % 3;
        for (std::size_t a = 0, b = poly.size() - 1; a < poly.size(); b = a++) {
            const P3& pa = at(poly[a]);
            const P3& pb = at(poly[b]);
            // An edge counts when just one of its ends is above the probe. A point at the probe's
            // own height counts as not above, so a vertex shared by two edges is not counted
            // twice, and level edges drop out.
            if ((pa.c[j] > probe.c[j]) == (pb.c[j] > probe.c[j])) continue;
            // Made positive when the probe is to the left of the edge taken upwards, which means
            // that a ray along the first kept axis crosses the edge.
            const int side = cross2(pb, pa, probe, drop).sign() * (pa.c[j] > pb.c[j] ? 1 : -1);
            if (side > 0) in = !in;
        }
        return in;
    };
    std::vector<std::vector<std::vector<int>>> holes(positive.size());
    for (const std::vector<int>& c : negative) {
        const int part = parts.find(local[c[0]]);
        // The clockwise loop of the part that holds the triangle's corners is the border towards
        // the outside of the triangle. It encloses no piece as a hole.
        if (part == outside) continue;
        const P3& probe = at(c[0]);
        std::size_t best = positive.size();
        for (std::size_t k = 0; k < positive.size(); ++k) {
            // A loop cannot be a hole in a piece bounded by its own part of the graph. Leaving
            // these out also keeps the probe, a vertex of the loop, off the outline it is tested
            // against.
            if (parts.find(local[positive[k][0]]) == part) continue;
            // Pieces around a hole may be nested, and the hole belongs to the innermost. A
            // candidate that is no smaller than the best so far is skipped before the more costly
            // exact test.
            if (best < positive.size() && !(positiveArea[k] < positiveArea[best])) continue;
            if (contains(positive[k], probe)) best = k;
        }
        if (best == positive.size()) {
            f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a closed cut lies in no piece of its face."};
            return false;
        }
        holes[best].push_back(c);
    }
    for (const auto& h : touchingHoles) {
        std::size_t best = positive.size();
        for (std::size_t k = h.second; k < positive.size(); ++k) {
            if (best < positive.size() && !(positiveArea[k] < positiveArea[best])) continue;
            // Probed at a vertex of the hole that is not on the lobe.
            const std::set<int> on(positive[k].begin(), positive[k].end());
            const auto probe = std::find_if(h.first.begin(), h.first.end(), [&](int v) { return !on.count(v); });
            if (probe != h.first.end() && contains(positive[k], at(*probe))) best = k;
        }
        if (best == positive.size()) {
            f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a closed cut lies in no piece of its face."};
            return false;
        }
        holes[best].push_back(h.first);
    }
    for (std::size_t k = 0; k < positive.size(); ++k) {
        Cell c{positive[k], holes[k], static_cast<int>(ti)};
        // The loops were found in the 2-D view, where a triangle with turn -1 appears mirrored.
        // Reversing them restores the winding seen from outside that Cell promises, for holes as
        // well as for the outline.
        if (t.turn < 0) {
            std::reverse(c.outer.begin(), c.outer.end());
            for (std::vector<int>& h : c.holes) std::reverse(h.begin(), h.end());
        }
        cells[op].push_back(std::move(c));
    }
    return true;
}

// Finds a point strictly inside a cell to test in place of the whole cell. For a square with
// corners (0,0), (4,0), (4,4), (0,4) it starts at (2,0), meets the far side at (2,4) and returns
// (2,2).
bool Contact::innerPoint(int op, const Cell& c, P3& x, int& xId) {
    // From the middle of the first edge straight into the cell, half-way to
    // the nearest edge met.
    const Tri& t = tris[op][static_cast<std::size_t>(c.tri)];
    const int drop = t.drop, i = (drop + 1) % 3, j = (drop + 2) % 3;
    const P3& a = at(c.outer[0]);
    const P3& b = at(c.outer[1]);
    const P3 m = scaled(a + b, Q(1, 2));
    const P3 d = b - a;
    P3 n;
    // The direction matters in the 2-D view alone, so the dropped coordinate can be anything. The
    // result still lies in the triangle's plane, because it is the middle of two points that do:
    // one on the first edge and one on the edge that was hit.
    n.c[drop] = 0;
    // The first edge turned by a quarter. The outline runs counter-clockwise seen from outside,
    // and the factor turn makes the direction point into the cell in a mirrored view too.
    n.c[i] = -d.c[j] * t.turn;
    n.c[j] = d.c[i] * t.turn;
    bool found = false;
    Q best;
    P3 hit;
    const auto consider = [&](const Q& s, const P3& p) {
        if (s.sign() <= 0 || (found && !(s < best))) return;
        found = true;
        best = s;
        hit = p;
    };
    const auto edgesOf = [&](const std::vector<int>& cycle, bool skipFirst) {
        for (std::size_t k = skipFirst ? 1 : 0; k < cycle.size(); ++k) {
            const P3& p = at(cycle[k]);
            const P3& q = at(cycle[(k + 1) % cycle.size()]);
            const P3 e = q - p, w = p - m;
            const Q den = cross2v(n, e, drop);
            if (!den.is_zero()) {
                const Q s = cross2v(w, e, drop) / den, r = cross2v(w, n, drop) / den;
                if (r.sign() >= 0 && r <= 1) consider(s, lerp(p, q, r));
            } else if (cross2v(w, n, drop).is_zero()) {
                const Q nn = dot2(n, n, drop);
                consider(dot2(p - m, n, drop) / nn, p);
                consider(dot2(q - m, n, drop) / nn, q);
            }
        }
    };
    edgesOf(c.outer, true);
    for (const std::vector<int>& h : c.holes) edgesOf(h, false);
    if (!found) return false;
    x = scaled(m + hit, Q(1, 2));
    xId = point(x);
    return true;
}

// First asks whether x lies on the other solid's surface, where the normals decide between kOnSame
// and kOnOpposite. Otherwise the number of surface crossings on a segment to a far point decides
// between inside and outside. It returns false when every direction tried runs into a doubtful
// crossing.
bool Contact::classify(int op, const P3& x, int xId, const Tri& t, Status& s) const {
    const int other = 1 - op;
    const vz_Vector xr(x.c[0].convert_to<double>(), x.c[1].convert_to<double>(), x.c[2].convert_to<double>());
    const double pad = 1e-9 * (1.0 + std::fabs(xr.x) + std::fabs(xr.y) + std::fabs(xr.z));
    for (const Tri& u : tris[other]) {
        if (xr.x < u.low.x - pad || xr.x > u.high.x + pad || xr.y < u.low.y - pad || xr.y > u.high.y + pad ||
            xr.z < u.low.z - pad || xr.z > u.high.z + pad)
            continue;
        if (orientOf(u.v[0], u.v[1], u.v[2], x, xId) != 0) continue;
        bool in = true;
        for (int k = 0; k < 3 && in; ++k) in = cross2(at(u.v[k]), at(u.v[(k + 1) % 3]), x, u.drop).sign() * u.turn >= 0;
        if (!in) continue;
        s = dot(t.normal, u.normal).sign() > 0 ? kOnSame : kOnOpposite;
        return true;
    }
    const Mesh& o = *mesh[other];
    // The directions are close to unit length, so the far end is several times further from the
    // box's centre than the box is large, wherever x lies. It is therefore outside the other
    // solid, and parity can be counted from there.
    const double reach = 4.0 * ((o.high - o.low).length() + (xr - (o.low + o.high) * 0.5).length()) + 1.0;
    static const double dirs[][3] = {{0.5773, 0.6211, 0.5301},  {-0.4172, 0.8034, 0.4248}, {0.7071, -0.3183, 0.6301},
                                     {-0.2361, -0.5792, 0.7803}, {0.9118, 0.1732, -0.3722}, {0.1414, -0.9273, -0.3466},
                                     {0.3312, 0.1234, -0.9354},  {-0.8123, -0.4417, -0.3811}};
    for (const auto& d : dirs) {
        // The far end is built as a double, so its conversion to rationals loses nothing, and the
        // rounded and the exact tests work with the same point.
        const vz_Vector qr = xr + vz_Vector(d[0], d[1], d[2]) * reach;
        const P3 q{{Q(qr.x), Q(qr.y), Q(qr.z)}};
        const vz_Vector lo(std::min(xr.x, qr.x) - pad, std::min(xr.y, qr.y) - pad, std::min(xr.z, qr.z) - pad);
        const vz_Vector hi(std::max(xr.x, qr.x) + pad, std::max(xr.y, qr.y) + pad, std::max(xr.z, qr.z) + pad);
        const bool xExact = xId >= 0 && exact[static_cast<std::size_t>(xId)];
        bool clean = true;
        int crossings = 0;
        for (const Tri& u : tris[other]) {
            if (u.high.x < lo.x || u.low.x > hi.x || u.high.y < lo.y || u.low.y > hi.y || u.high.z < lo.z || u.low.z > hi.z)
                continue;
            const auto orientAt = [&](const P3& a, const P3& b, int c, int e) {
                const vz_Vector& rc = rounded[static_cast<std::size_t>(c)];
                const vz_Vector& re = rounded[static_cast<std::size_t>(e)];
                if (xExact) return vz_SolidPredicates::orient3d(xr, qr, rc, re);
                const int sign = roundedOrient(xr, qr, rc, re, roundingOf(xr));
                return sign != 2 ? sign : orient(a, b, at(c), at(e));
            };
            const int sx = orientOf(u.v[0], u.v[1], u.v[2], x, xId);
            const int sq = xExact ? vz_SolidPredicates::orient3d(rounded[static_cast<std::size_t>(u.v[0])],
                                                                 rounded[static_cast<std::size_t>(u.v[1])],
                                                                 rounded[static_cast<std::size_t>(u.v[2])], qr)
                                  : orient(at(u.v[0]), at(u.v[1]), at(u.v[2]), q);
            // With the far end in the triangle's plane it cannot be said on which side the segment
            // ends, so this direction is given up and the next one is tried.
            if (sq == 0) {
                clean = false;
                break;
            }
            if (sx == 0 || sx == sq) continue;  // on the plane (not on the triangle), or one side
            // The turns of the segment about the three edges. All of one sign means it passes
            // through the triangle's inside. Both signs present mean that it misses. Zero without
            // a contradiction means it meets an edge or a corner, which neighbouring triangles
            // would also see, so the count would be unreliable.
            const int s1 = orientAt(x, q, u.v[0], u.v[1]), s2 = orientAt(x, q, u.v[1], u.v[2]),
                      s3 = orientAt(x, q, u.v[2], u.v[0]);
            if ((s1 > 0 || s2 > 0 || s3 > 0) && (s1 < 0 || s2 < 0 || s3 < 0)) continue;
            if (s1 == 0 || s2 == 0 || s3 == 0) {
                clean = false;
                break;
            }
            ++crossings;
        }
        if (clean) {
            // From inside a convex solid the segment crosses the surface once, and from outside it
            // crosses it not at all or twice; an odd count means inside.
            s = crossings % 2 == 1 ? kInside : kOutside;
            return true;
        }
    }
    return false;
}

// Gives every cell of one operand its status. A cell is tested once per connected region, and the
// result is spread to the rest of it, which needs far fewer exact ray tests than testing each
// cell.
bool Contact::place(int op, Failure& f) {
    const std::vector<Cell>& cs = cells[op];
    std::map<Edge, std::vector<std::size_t>> sides;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const auto add = [&](const std::vector<int>& cycle) {
            for (std::size_t k = 0; k < cycle.size(); ++k) sides[edgeOf(cycle[k], cycle[(k + 1) % cycle.size()])].push_back(i);
        };
        add(cs[i].outer);
        for (const std::vector<int>& h : cs[i].holes) add(h);
    }
    std::vector<std::vector<std::size_t>> near(cs.size());
    for (const auto& e : sides) {
        // The other surface runs along this edge, so the cells on its two sides may differ and
        // must not pass on their status. That is why barrier has to be complete, with all
        // triangles cut, before any cell is placed.
        if (barrier.count(e.first)) continue;
        for (std::size_t a : e.second)
            for (std::size_t b : e.second)
                if (a != b) near[a].push_back(b);
    }
    std::vector<char> done(cs.size(), 0);
    status[op].assign(cs.size(), kOutside);
    // Each cell not yet reached starts a region of its own. Two triangles may split their common
    // side at different points; their cells then share no key there, are not linked, and are
    // simply tested separately.
    for (std::size_t seed = 0; seed < cs.size(); ++seed) {
        if (done[seed]) continue;
        P3 x;
        int xId = -1;
        Status s = kOutside;
        if (!innerPoint(op, cs[seed], x, xId) ||
            !classify(op, x, xId, tris[op][static_cast<std::size_t>(cs[seed].tri)], s)) {
            f = {vz_SolidBoolean::kDegenerateError, "Degenerate Error: a piece of a face could not be placed."};
            return false;
        }
        done[seed] = 1;
        status[op][seed] = s;
        std::vector<std::size_t> stack{seed};
        while (!stack.empty()) {
            const std::size_t at2 = stack.back();
            stack.pop_back();
            for (std::size_t nb : near[at2]) {
                if (done[nb]) continue;
                done[nb] = 1;
                status[op][nb] = s;
                stack.push_back(nb);
            }
        }
    }
    return true;
}

// Where faces coincide with the same orientation, the copy of the first operand is kept and that
// of the second dropped, so the surface is not doubled. For two cubes standing face to face, the
// contact faces are kOnOpposite and a union drops both, which joins the cubes into one.
bool Contact::keep(int op, Status s) const {
    switch (kind) {
        case VZ_SOLID_UNION: return op == 0 ? (s == kOutside || s == kOnSame) : s == kOutside;
        case VZ_SOLID_INTERSECTION: return op == 0 ? (s == kInside || s == kOnSame) : s == kInside;
        default: return op == 0 ? (s == kOutside || s == kOnOpposite) : s == kInside;
    }
}

vz_Vector newellOf(const std::vector<vz_Vector>& p, const std::vector<int>& cycle) {
    return vz_newellNormal(cycle.size(), [&](std::size_t i) -> const vz_Vector& {
        return p[static_cast<std::size_t>(cycle[i])];
    });
}

// Turns the kept cells into one closed surface. Cells become polygons, missing points are added on
// their edges, each side is paired with its mate, vertices are copied where separate shells share
// a point, and the arrays go to weldResult.
bool Contact::weld(vz_Solid* out, Failure& f) {
    const Failure cannotHold{vz_SolidBoolean::kBuildError,
                             "Build Error: the solids meet where the result's surface cannot be told apart."};
    std::vector<std::vector<int>> polys;
    std::vector<int> origin;
    vz_PolygonTessellator tess;
    for (int op = 0; op < 2; ++op) {
        // The kept parts of the second solid line the hollow it leaves in the first. Their outward
        // side has to face into that hollow, so their loops are reversed.
        const bool flip = op == 1 && kind == VZ_SOLID_DIFFERENCE;
        for (std::size_t i = 0; i < cells[op].size(); ++i) {
            if (!keep(op, status[op][i])) continue;
            const Cell& c = cells[op][i];
            const int plane = planes.find(planeKey(op, tris[op][static_cast<std::size_t>(c.tri)].face));
            const auto emit = [&](std::vector<int> cycle) {
                if (flip) std::reverse(cycle.begin(), cycle.end());
                polys.push_back(std::move(cycle));
                origin.push_back(plane);
            };
            if (c.holes.empty()) {
                emit(c.outer);
                continue;
            }
            // A polygon in the arrays is a single loop, so a cell with holes is cut into triangles
            // first. They carry the same origin as the cell, which marks them as parts of one
            // face.
            std::vector<int> tri;
            if (!vz_SolidBooleanSupport::cutRingedPiece(tess, c.outer, c.holes, rounded, &tri, f)) return false;
            for (std::size_t k = 0; k + 2 < tri.size(); k += 3) emit({tri[k], tri[k + 1], tri[k + 2]});
        }
    }
    // An empty result, such as the intersection of two solids apart from each other, counts as
    // success and leaves out untouched.
    if (polys.empty()) return true;  // nothing is left
    // Points of one face lying on another's edge go into that edge too.
    std::vector<int> used;
    {
        std::vector<char> seen(pts.size(), 0);
        for (const std::vector<int>& p : polys)
            for (int q : p)
                if (!seen[static_cast<std::size_t>(q)]) {
                    seen[static_cast<std::size_t>(q)] = 1;
                    used.push_back(q);
                }
    }
    std::sort(used.begin(), used.end(), [&](int a, int b) { return rounded[static_cast<std::size_t>(a)].x < rounded[static_cast<std::size_t>(b)].x; });
    std::vector<double> usedX;
    for (int q : used) usedX.push_back(rounded[static_cast<std::size_t>(q)].x);
    // A neighbour may have been split at a point that this polygon knows nothing of. If one face
    // has the edge a-b and the other has a-q and q-b, no keys match; with q added here, both have
    // a-q and q-b and can be paired.
    for (std::vector<int>& poly : polys) {
        std::vector<int> grown;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const int a = poly[k], b = poly[(k + 1) % poly.size()];
            grown.push_back(a);
            const vz_Vector& ra = rounded[static_cast<std::size_t>(a)];
            const vz_Vector& rb = rounded[static_cast<std::size_t>(b)];
            const double pad = 1e-9 * (1.0 + std::fabs(ra.x) + std::fabs(rb.x) + std::fabs(ra.y) + std::fabs(rb.y) +
                                       std::fabs(ra.z) + std::fabs(rb.z));
            const vz_Vector lo(std::min(ra.x, rb.x) - pad, std::min(ra.y, rb.y) - pad, std::min(ra.z, rb.z) - pad);
            const vz_Vector hi(std::max(ra.x, rb.x) + pad, std::max(ra.y, rb.y) + pad, std::max(ra.z, rb.z) + pad);
            // usedX runs parallel to used in order of x, so the search starts at the first point
            // that can lie in the padded box and stops at the first one beyond it.
            const std::size_t from = static_cast<std::size_t>(std::lower_bound(usedX.begin(), usedX.end(), lo.x) - usedX.begin());
            std::vector<std::pair<Q, int>> between;
            const P3 d = at(b) - at(a);
            const Q dd = dot(d, d);
            for (std::size_t u = from; u < used.size() && usedX[u] <= hi.x; ++u) {
                const int q = used[u];
                if (q == a || q == b) continue;
                const vz_Vector& r = rounded[static_cast<std::size_t>(q)];
                if (r.y < lo.y || r.y > hi.y || r.z < lo.z || r.z > hi.z) continue;
                {
                    // Clearly off the edge's line by the rounded positions.
                    const vz_Vector rd = rb - ra, rw = r - ra;
                    const vz_Vector c = cross(rd, rw);
                    const double size = std::fabs(ra.x) + std::fabs(ra.y) + std::fabs(ra.z) + std::fabs(r.x) +
                                        std::fabs(r.y) + std::fabs(r.z);
                    const double bound = 1e-12 * (rd.length() * rw.length() + size * (rd.length() + rw.length()));
                    if (std::fabs(c.x) > bound || std::fabs(c.y) > bound || std::fabs(c.z) > bound) continue;
                }
                const P3 w = at(q) - at(a);
                if (!isZero(cross(d, w))) continue;
                const Q s = dot(w, d);
                // The parameter is scaled by the squared length of the edge, so points strictly
                // between the ends have values above 0 and below dd. Sorting by it puts several
                // new points in order from a to b.
                if (s.sign() > 0 && s < dd) between.push_back({s, q});
            }
            std::sort(between.begin(), between.end(), [](const std::pair<Q, int>& x, const std::pair<Q, int>& y) { return x.first < y.first; });
            for (const auto& q : between) grown.push_back(q.second);
        }
        poly.swap(grown);
    }
    // Each side of an edge finds its mate; where more than two faces meet at
    // an edge, each pairs with its neighbour across the solid between them.
    std::vector<std::size_t> first(polys.size() + 1, 0);
    // Sides of all polygons are numbered in one row. Polygons with 4 and 3 corners give first = 0,
    // 4, 7, and side 1 of the second polygon has number 5.
    for (std::size_t i = 0; i < polys.size(); ++i) first[i + 1] = first[i] + polys[i].size();
    const std::size_t sideCount = first.back();
    std::vector<int> fromOf(sideCount), toOf(sideCount), polyOf(sideCount);
    std::vector<std::size_t> nextOf(sideCount);
    for (std::size_t i = 0; i < polys.size(); ++i)
        for (std::size_t k = 0; k < polys[i].size(); ++k) {
            const std::size_t h = first[i] + k;
            fromOf[h] = polys[i][k];
            toOf[h] = polys[i][(k + 1) % polys[i].size()];
            polyOf[h] = static_cast<int>(i);
            nextOf[h] = first[i] + (k + 1) % polys[i].size();
        }
    std::map<Edge, std::vector<std::size_t>> byEdge;
    for (std::size_t h = 0; h < sideCount; ++h) byEdge[edgeOf(fromOf[h], toOf[h])].push_back(h);
    // The value sideCount stands for no mate yet, as it is one past the last side number.
    std::vector<std::size_t> mate(sideCount, sideCount);
    for (const auto& e : byEdge) {
        const std::vector<std::size_t>& hs = e.second;
        if (hs.size() == 2) {
            // Two faces with matching orientation run along their common edge in opposite
            // directions. If both run the same way, one of them is turned inside out and the
            // surface cannot be closed.
            if (fromOf[hs[0]] != toOf[hs[1]]) {
                f = cannotHold;
                return false;
            }
            mate[hs[0]] = hs[1];
            mate[hs[1]] = hs[0];
            continue;
        }
        // On a closed surface every side has a partner, so an odd number of sides on one edge
        // means that the kept cells leave a gap.
        if (hs.size() % 2 != 0) {
            f = {vz_SolidBoolean::kBuildError, "Build Error: the kept pieces do not weld into a closed solid."};
            return false;
        }
        const vz_Vector p0 = rounded[static_cast<std::size_t>(e.first.first)];
        vz_Vector axis = rounded[static_cast<std::size_t>(e.first.second)] - p0;
        axis = axis * (1.0 / axis.length());
        // Builds a frame across the edge from a coordinate axis that is not nearly parallel to it.
        // If the unit axis has x of at least 0.6, its y is at most 0.8, so the cross product keeps
        // a length of 0.6 or more and can be normalised.
        vz_Vector u1 = std::fabs(axis.x) < 0.6 ? cross(axis, vz_Vector(1, 0, 0)) : cross(axis, vz_Vector(0, 1, 0));
        u1 = u1 * (1.0 / u1.length());
        const vz_Vector u2 = cross(axis, u1);
        struct Around {
            double angle;
            bool solidAfter;
            std::size_t side;
        };
        std::vector<Around> ring;
        for (std::size_t h : hs) {
            const vz_Vector n = newellOf(rounded, polys[static_cast<std::size_t>(polyOf[h])]);
            const vz_Vector dir = rounded[static_cast<std::size_t>(toOf[h])] - rounded[static_cast<std::size_t>(fromOf[h])];
            // Points from the edge into the face, since a face lies to the left of its sides seen
            // from outside. Its angle in the frame gives the place of the face around the edge.
            const vz_Vector w = cross(n, dir);
            // solidAfter is set when the outward normal points against growing angles, so turning
            // on from this face leads into the solid. Otherwise it leads into empty space.
            ring.push_back({std::atan2(dot(w, u2), dot(w, u1)), dot(cross(axis, w), n) < 0, h});
        }
        std::sort(ring.begin(), ring.end(), [](const Around& a, const Around& b) { return a.angle < b.angle; });
        // Each face that opens a wedge of solid is paired with the next face around, which must
        // close that wedge. For two cubes touching along an edge, with faces at 0, 90, 180 and 270
        // degrees, 0 pairs with 90 and 180 with 270, so each cube keeps its own edge.
        for (std::size_t k = 0; k < ring.size(); ++k) {
            if (!ring[k].solidAfter) continue;
            const Around& nb = ring[(k + 1) % ring.size()];
            if (nb.solidAfter || fromOf[ring[k].side] != toOf[nb.side] || mate[nb.side] != sideCount) {
                f = cannotHold;
                return false;
            }
            mate[ring[k].side] = nb.side;
            mate[nb.side] = ring[k].side;
        }
    }
    // The faces around a vertex that hang together through mates share it;
    // each other such fan gets a vertex of its own.
    UnionFind fans(sideCount);
    for (std::size_t h = 0; h < sideCount; ++h) {
        // A side that was skipped in the pairing, such as a closing face with no opening face
        // before it, shows up here. The check must come first, since the mate is used as an index
        // in the next step.
        if (mate[h] == sideCount) {
            f = cannotHold;
            return false;
        }
        // Side h starts at a point, its mate ends there, and the side after the mate starts there
        // again. Joining the two steps once around the point, so all faces connected through mates
        // end up in one fan.
        fans.unite(static_cast<int>(h), static_cast<int>(nextOf[mate[h]]));
    }
    std::map<std::pair<int, int>, int> copyOf;  // (point, fan) -> vertex index
    std::vector<vz_Vector> positions;
    std::vector<int> corners, indices;
    for (std::size_t i = 0; i < polys.size(); ++i) {
        std::set<int> inFace;
        for (std::size_t k = 0; k < polys[i].size(); ++k) {
            const std::size_t h = first[i] + k;
            // One vertex is made for each fan at a point. Two cubes that touch at a corner have
            // two fans there and get two vertices at the same position, which keeps the shells
            // separate.
            const std::pair<int, int> key{fromOf[h], fans.find(static_cast<int>(h))};
            auto it = copyOf.find(key);
            if (it == copyOf.end()) {
                it = copyOf.emplace(key, static_cast<int>(positions.size())).first;
                positions.push_back(rounded[static_cast<std::size_t>(fromOf[h])]);
            }
            // A face that passes through the same vertex twice cannot be held by the result and is
            // refused.
            if (!inFace.insert(it->second).second) {
                f = cannotHold;
                return false;
            }
            indices.push_back(it->second);
        }
        corners.push_back(static_cast<int>(polys[i].size()));
    }
    return vz_SolidBooleanSupport::weldResult(corners, indices, positions, origin, out, f);
}

bool Contact::run(vz_Solid* out, Failure& f) {
    // The order is fixed. Every triangle of both operands must be cut before the first cell is
    // placed, and both operands need their statuses before weld chooses cells. The first stage
    // that fails ends the run with its reason in f.
    setUp();
    meet();
    for (int op = 0; op < 2; ++op)
        for (std::size_t i = 0; i < tris[op].size(); ++i)
            if (!cut(op, i, f)) return false;
    return place(0, f) && place(1, f) && weld(out, f);
}

}  // namespace

bool vz_SolidBooleanSupport::combineTouching(const Mesh& a, const Mesh& b, vz_SolidBooleanKind kind, vz_Solid* out,
                                             Failure& f) {
    Contact work(&a, &b, kind);
    return work.run(out, f);
}
