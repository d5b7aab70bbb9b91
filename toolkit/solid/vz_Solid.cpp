// SPDX-License-Identifier: MIT
#include <vz/solid/vz_Solid.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/solid/vz_SolidHistory.h>
#include <vz/solid/vz_SolidStep.h>

namespace {

// Builds and checks a half-edge boundary model: vertices, half-edges, edges, loops and faces kept
// in five tables and linked to each other by pointer. A build from index arrays validates its
// input, fills a separate set of tables, closes open boundaries with filler faces, and installs
// the result only when every test has passed. Replacing the contents with another solid's goes
// through a swap step instead, which exchanges the tables whole. The remaining functions read the
// linked structure: the integrity check walks every link, and the shell count feeds both the genus
// and the Euler test, so those rely on intact links.
const char* const kClassName = "vz_Solid";

// Union-find over vertex ids, for the shell count.
int findRoot(std::vector<int>& parent, int v) {
    // Path halving: each step hangs v on its grandparent, so chains shorten as they are searched
    // and later calls get quicker. A root is its own parent, which ends the loop.
    while (parent[static_cast<std::size_t>(v)] != v) {
        parent[static_cast<std::size_t>(v)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])];
        v = parent[static_cast<std::size_t>(v)];
    }
    return v;
}

void unite(std::vector<int>& parent, int a, int b) {
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b) parent[static_cast<std::size_t>(a)] = b;
}

// The key keeps the direction: 2 to 5 gives 0x0000000200000005, while 5 to 2 gives
// 0x0000000500000002. The casts through 32 unsigned bits stop a negative id from spreading its
// sign into the other half of the key.
std::uint64_t edgeKey(int from, int to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
           static_cast<std::uint32_t>(to);
}

}  // namespace

// --- elements ----------------------------------------------------------------

vz_HalfEdge* vz_HalfEdge::mate() const {
    // A half-edge without an edge stands alone in its loop and has no mate. For a half-edge that
    // is on neither side of its edge this returns halves[0], so checkIntegrity tests membership
    // separately.
    if (!edge) return nullptr;
    return edge->halves[0] == this ? edge->halves[1] : edge->halves[0];
}

const vz_HalfEdge* vz_HalfEdge::getMate() const { return mate(); }

// Counts by following next until it returns to the start. It also stops at a null next, so an
// unfinished chain is counted up to its end; a lone half-edge that is its own next counts as 1.
int vz_Loop::getLength() const {
    int n = 0;
    const vz_HalfEdge* h = halfEdge;
    if (!h) return 0;
    do {
        ++n;
        h = h->getNext();
    } while (h && h != halfEdge);
    return n;
}

// Lists the start vertex of each half-edge in loop order, replacing what out held. The first
// position is not repeated at the end, and a loop without a half-edge gives an empty list.
void vz_Loop::getPositions(std::vector<vz_Vector>& out) const {
    out.clear();
    const vz_HalfEdge* h = halfEdge;
    if (!h) return;
    do {
        out.push_back(h->getVertex()->getPosition());
        h = h->getNext();
    } while (h && h != halfEdge);
}

// --- solid -------------------------------------------------------------------

struct vz_Solid::Tables {
    // The same five tables as the solid's own, filled apart from it so that a build which fails
    // halfway can be dropped without touching the solid.
    vz_SolidTable<vz_Vertex> vertices;
    vz_SolidTable<vz_HalfEdge> halfEdges;
    vz_SolidTable<vz_Edge> edges;
    vz_SolidTable<vz_Loop> loops;
    vz_SolidTable<vz_Face> faces;
};

// The elements a swap step holds while they are out of the solid.
struct vz_SolidElementSet {
    vz_SolidTable<vz_Vertex> vertices;
    vz_SolidTable<vz_HalfEdge> halfEdges;
    vz_SolidTable<vz_Edge> edges;
    vz_SolidTable<vz_Loop> loops;
    vz_SolidTable<vz_Face> faces;
};

vz_Solid::vz_Solid(int id) : vz_BaseObject(VZ_SOLID), id(id) {}

vz_Solid::~vz_Solid() {
    // The destructor's body runs before the members are destroyed, so the history is detached
    // while the element tables still exist.
    if (history) history->detach();
}

// Moves all five tables in one go. Elements point at each other across the tables, so exchanging
// only some of them would leave links into elements the solid does not hold.
void vz_Solid::takeTables(Tables& built) {
    vertices = std::move(built.vertices);
    halfEdges = std::move(built.halfEdges);
    edges = std::move(built.edges);
    loops = std::move(built.loops);
    faces = std::move(built.faces);
}

// Takes over the elements of built and leaves it empty. Both refusals come before anything is
// moved, so they leave the two solids as they were.
bool vz_Solid::replaceWith(vz_Solid* built) {
    if (!built || built == this) {
        putError(kClassName, "replaceWith", 1, "Solid Error: no other solid.");
        return false;
    }
    if (built->capture) {
        putError(kClassName, "replaceWith", 1, "Edit Error: a transaction is open.");
        return false;
    }
    // The steps recorded for built concern elements that are about to leave it, so they are
    // dropped before the tables move.
    built->clearHistory();
    auto set = std::make_shared<vz_SolidElementSet>();
    set->vertices = std::move(built->vertices);
    set->halfEdges = std::move(built->halfEdges);
    set->edges = std::move(built->edges);
    set->loops = std::move(built->loops);
    set->faces = std::move(built->faces);
    // Clearing after the move makes built empty whatever state the moves leave its tables in.
    built->vertices.clear();
    built->halfEdges.clear();
    built->edges.clear();
    built->loops.clear();
    built->faces.clear();
    // The elements name their solid.
    for (const vz_Vertex* v : set->vertices) set->vertices.find(v->getId())->solid = this;
    // Iteration yields const pointers, so the writable element is looked up again by its id.
    // Vertices and faces are the two kinds created with a solid pointer; the other three have none
    // to change.
    for (const vz_Face* f : set->faces) set->faces.find(f->getId())->solid = this;
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::SWAP, {}, {});
    // The set must be attached before the step is applied, because coreSwap dereferences elements
    // without a test.
    s.elements = std::move(set);
    apply(s);
    return true;
}

// An exchange is its own inverse: after one call the step holds the former elements, and a second
// call puts them back. Nothing is copied, so pointers between elements of one set stay right.
void vz_Solid::coreSwap(vz_EulerStep& s) {
    std::swap(vertices, s.elements->vertices);
    std::swap(halfEdges, s.elements->halfEdges);
    std::swap(edges, s.elements->edges);
    std::swap(loops, s.elements->loops);
    std::swap(faces, s.elements->faces);
}

void vz_Solid::clearHistory() {
    if (history) history->clear();
}

void vz_Solid::clear() {
    if (capture) {
        putError(kClassName, "clear", 1, "Edit Error: a transaction is open.");
        return;
    }
    // Clearing is not recorded as a step. The history goes first, since its steps concern elements
    // that are about to be replaced by empty tables.
    clearHistory();
    Tables empty;
    takeTables(empty);
}

// Searches the face's loops in their order and returns the first half-edge starting at the vertex,
// or null when the face is unknown or does not touch it. Each loop must be a closed cycle with a
// first half-edge, as there is no null test on the way.
const vz_HalfEdge* vz_Solid::findCorner(int faceId, int vertexId) const {
    const vz_Face* f = faces.find(faceId);
    if (!f) return nullptr;
    for (const vz_Loop* l : f->getLoops()) {
        const vz_HalfEdge* h = l->getHalfEdge();
        do {
            if (h->getVertex()->getId() == vertexId) return h;
            h = h->getNext();
        } while (h != l->getHalfEdge());
    }
    return nullptr;
}

bool vz_Solid::isClosed() const {
    // A solid without faces encloses nothing and counts as open. Otherwise a single filler face is
    // enough to make it open, since fillers stand where the surface has a boundary.
    if (faces.empty()) return false;
    for (const vz_Face* f : faces)
        if (f->isFiller()) return false;
    return true;
}

// --- array build -------------------------------------------------------------

bool vz_Solid::buildFromArrays(int faceCount, int corners, const int* indices, int vertexCount,
                               const vz_Vector* positions, int base) {
    if (faceCount < 1 || !indices || corners < 3) {
        putError(kClassName, "buildFromArrays", 1, "Face Count Error.");
        return false;
    }
    // The product is formed in size_t so that it cannot overflow an int. The limit is half of
    // kMaxHalfEdges because each corner makes one half-edge and may need a filler as well; it is
    // tested before the arrays are allocated.
    const std::size_t total = static_cast<std::size_t>(faceCount) * static_cast<std::size_t>(corners);
    if (total > static_cast<std::size_t>(kMaxHalfEdges / 2)) {
        putError(kClassName, "buildFromArrays", 1, "Face Count Error.");
        return false;
    }
    std::vector<int> counts(static_cast<std::size_t>(faceCount), corners);
    std::vector<int> zeroBased(total);
    for (std::size_t i = 0; i < total; ++i) {
        // Out-of-range values stay out of range after the shift (or wrap to
        // a negative value), so the main build refuses them.
        const long long v = static_cast<long long>(indices[i]) - base;
        // With base 1, index 1 becomes 0 and index 0 becomes -1, which the main build reports as
        // an index error. The subtraction is done in long long, so extreme values cannot overflow
        // before this range test.
        zeroBased[i] = v < INT32_MIN || v > INT32_MAX ? -1 : static_cast<int>(v);
    }
    return buildFromArrays(faceCount, counts.data(), zeroBased.data(), vertexCount, positions);
}

// Ids follow the input: a vertex has its index in positions, a face and its loop the face number,
// a half-edge its place in indices. Fillers are numbered after these. A single triangle 0, 1, 2
// thus gives half-edges 0 to 2, fillers 3 to 5, three edges, face 0 and filler face 1. Until the
// tables are taken at the very end the solid is unchanged, so every refusal keeps its old
// contents.
bool vz_Solid::buildFromArrays(int faceCount, const int* cornersPerFace, const int* indices,
                               int vertexCount, const vz_Vector* positions) {
    const char* method = "buildFromArrays";
    if (capture) {
        putError(kClassName, method, 8, "Edit Error: a transaction is open.");
        return false;
    }
    if (!cornersPerFace || !indices || !positions) {
        putError(kClassName, method, 2, "Null Array Error.");
        return false;
    }
    if (faceCount < 1 || vertexCount < 3) {
        putError(kClassName, method, 1, "Face Count Error.");
        return false;
    }
    // Offsets of each face's corners; every face needs 3 corners at least.
    std::vector<int> first(static_cast<std::size_t>(faceCount) + 1, 0);
    for (int f = 0; f < faceCount; ++f) {
        const int n = cornersPerFace[f];
        if (n < 3) {
            putError(kClassName, method, 3, formatText("Corner Count Error: face %d has %d corners.", f, n));
            return false;
        }
        // Each corner makes a half-edge and may need a filler half-edge.
        if (static_cast<long long>(first[static_cast<std::size_t>(f)]) + n > kMaxHalfEdges / 2) {
            putError(kClassName, method, 1, "Face Count Error.");
            return false;
        }
        // Running totals: corner counts 3, 4, 3 give first = 0, 3, 7, 10, so the corners of face f
        // lie from first[f] up to but not including first[f + 1], and the last entry is the total.
        first[static_cast<std::size_t>(f) + 1] = first[static_cast<std::size_t>(f)] + n;
    }
    const int cornerTotal = first.back();
    for (int f = 0; f < faceCount; ++f) {
        for (int i = first[static_cast<std::size_t>(f)]; i < first[static_cast<std::size_t>(f) + 1]; ++i) {
            // This test has to precede every use of an index, as the steps below read
            // positions[indices[i]] and size their counters by vertexCount.
            if (indices[i] < 0 || indices[i] >= vertexCount) {
                putError(kClassName, method, 4,
                         formatText("Index Error: face %d uses vertex %d of %d.", f, indices[i], vertexCount));
                return false;
            }
            // Compares with the face's earlier corners only, which is quadratic in the corners of
            // one face. Refusing repeats also guarantees that each edge has two different end
            // vertices.
            for (int j = first[static_cast<std::size_t>(f)]; j < i; ++j) {
                if (indices[j] == indices[i]) {
                    putError(kClassName, method, 5,
                             formatText("Degenerate Face Error: face %d uses vertex %d twice.", f, indices[i]));
                    return false;
                }
            }
        }
    }

    for (int i = 0; i < cornerTotal; ++i) {
        // Checks the positions that faces use; an unused entry may hold anything, since no vertex
        // is made from it.
        const vz_Vector& p = positions[indices[i]];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            putError(kClassName, method, 4, formatText("Position Error: vertex %d is not finite.", indices[i]));
            return false;
        }
    }

    // Directed edges of the faces: each may occur once.
    std::unordered_map<std::uint64_t, int> directed;  // (from, to) -> corner half-edge id
    directed.reserve(static_cast<std::size_t>(cornerTotal));
    // The corner after i within face f, wrapping at the face's end: with first = 0, 3, 7 the
    // successor of corner 6 in face 1 is corner 3.
    auto nextCorner = [&](int f, int i) {
        return i + 1 < first[static_cast<std::size_t>(f) + 1] ? i + 1 : first[static_cast<std::size_t>(f)];
    };
    for (int f = 0; f < faceCount; ++f) {
        for (int i = first[static_cast<std::size_t>(f)]; i < first[static_cast<std::size_t>(f) + 1]; ++i) {
            const int from = indices[i], to = indices[nextCorner(f, i)];
            // Two neighbouring faces with the same orientation run along their common edge in
            // opposite directions, giving two different keys. A repeated key means that a
            // neighbour is turned over or that more than two faces meet at the edge.
            if (!directed.emplace(edgeKey(from, to), i).second) {
                putError(kClassName, method, 6,
                         formatText("Non-Manifold Edge Error: edge %d-%d is used twice in the same direction.",
                                    from, to));
                return false;
            }
        }
    }

    Tables t;
    for (int f = 0; f < faceCount; ++f) {
        for (int i = first[static_cast<std::size_t>(f)]; i < first[static_cast<std::size_t>(f) + 1]; ++i) {
            const int v = indices[i];
            // A vertex shared by several faces is created at its first use. Positions no face uses
            // get no vertex, so vertex ids may have gaps.
            if (!t.vertices.find(v)) make(t.vertices, v, this, v, positions[v]);
        }
    }
    // New vertices are numbered past the whole input array, even when its last positions are
    // unused, so an input index never comes to name a later vertex.
    t.vertices.setNextId(vertexCount);
    for (int f = 0; f < faceCount; ++f) {
        vz_Face* face = make(t.faces, f, this, f);
        vz_Loop* loop = make(t.loops, f, f);
        face->loops.push_back(loop);
        loop->face = face;
        const int b = first[static_cast<std::size_t>(f)], e = first[static_cast<std::size_t>(f) + 1];
        for (int i = b; i < e; ++i) {
            vz_HalfEdge* h = make(t.halfEdges, i, i);
            h->vertex = t.vertices.find(indices[i]);
            h->loop = loop;
            // Any half-edge starting at the vertex will do; the first one found becomes the
            // starting point for the walk around the vertex below.
            if (!h->vertex->halfEdge) h->vertex->halfEdge = h;
        }
        for (int i = b; i < e; ++i) {
            // Linking needs a second pass, because next of a corner may refer to a half-edge that
            // the first pass has not yet made.
            vz_HalfEdge* h = t.halfEdges.find(i);
            h->next = t.halfEdges.find(nextCorner(f, i));
            h->next->prev = h;
        }
        loop->halfEdge = t.halfEdges.find(b);
    }

    // Pair each half-edge with its reverse; a half-edge without one lies on
    // a boundary and gets a filler half-edge running back along it.
    std::unordered_map<int, vz_HalfEdge*> fillerFrom;  // filler half-edge by its start vertex
    int nextHalf = cornerTotal;
    for (int f = 0; f < faceCount; ++f) {
        for (int i = first[static_cast<std::size_t>(f)]; i < first[static_cast<std::size_t>(f) + 1]; ++i) {
            vz_HalfEdge* h = t.halfEdges.find(i);
            // Already paired from its mate's side. Each edge is therefore made once, by the
            // half-edge with the lower id, which becomes halves[0].
            if (h->edge) continue;
            const int from = indices[i], to = indices[nextCorner(f, i)];
            vz_Edge* edge = make(t.edges, t.edges.getNextId(), t.edges.getNextId());
            edge->halves[0] = h;
            h->edge = edge;
            const auto reverse = directed.find(edgeKey(to, from));
            vz_HalfEdge* m;
            if (reverse != directed.end()) {
                m = t.halfEdges.find(reverse->second);
            } else {
                m = make(t.halfEdges, nextHalf, nextHalf);
                ++nextHalf;
                // The filler runs opposite to h, so it starts at the vertex where h ends.
                m->vertex = t.vertices.find(to);
                // Only one filler may start at a vertex, or the boundary's continuation there
                // would be ambiguous. Triangles 0, 1, 2 and 0, 3, 4 touching at vertex 0 are
                // refused: edges 2-0 and 4-0 both need a filler starting at 0.
                if (!fillerFrom.emplace(to, m).second) {
                    putError(kClassName, method, 7,
                             formatText("Non-Manifold Vertex Error: the boundary passes vertex %d twice.", to));
                    return false;
                }
            }
            edge->halves[1] = m;
            m->edge = edge;
        }
    }
    // Link the filler half-edges into cycles, one filler face each.
    for (auto& entry : fillerFrom) {
        vz_HalfEdge* m = entry.second;
        // The mate starts where the filler ends, so the next filler is the one starting at that
        // vertex. For triangle 0, 1, 2 the fillers are 1-0, 2-1 and 0-2, and they link up as 1-0,
        // 0-2, 2-1.
        const int end = m->mate()->vertex->id;  // a filler runs opposite to its face half-edge
        const auto after = fillerFrom.find(end);
        if (after == fillerFrom.end()) {
            putError(kClassName, method, 7,
                     formatText("Non-Manifold Vertex Error: the boundary ends at vertex %d.", end));
            return false;
        }
        m->next = after->second;
        after->second->prev = m;
    }
    // Goes through the fillers by id rather than through the map, so the numbering of filler faces
    // does not depend on hash order.
    for (int i = cornerTotal; i < nextHalf; ++i) {
        vz_HalfEdge* start = t.halfEdges.find(i);
        // A loop is already set when an earlier filler's cycle passed through this one; each
        // boundary cycle thus gets exactly one face.
        if (start->loop) continue;
        const int fid = t.faces.getNextId();
        vz_Face* face = make(t.faces, fid, this, fid);
        face->filler = true;
        const int lid = t.loops.getNextId();
        vz_Loop* loop = make(t.loops, lid, lid);
        loop->face = face;
        loop->halfEdge = start;
        face->loops.push_back(loop);
        vz_HalfEdge* h = start;
        do {
            h->loop = loop;
            h = h->next;
        } while (h != start);
    }

    // Every vertex must have one fan of faces around it: the half-edges
    // reached by turning around the vertex are all that start there.
    std::vector<int> startCount(static_cast<std::size_t>(vertexCount), 0);
    // Counts fillers too, so vertices on a boundary also have a complete ring of half-edges around
    // them.
    for (const vz_HalfEdge* h : t.halfEdges) ++startCount[static_cast<std::size_t>(h->vertex->id)];
    for (const vz_Vertex* v : t.vertices) {
        int n = 0;
        const vz_HalfEdge* h = v->halfEdge;
        do {
            ++n;
            // The mate runs back to this vertex, so its next starts here again: one turn to the
            // neighbouring face.
            h = h->mate()->next;
        } while (h != v->halfEdge && n <= startCount[static_cast<std::size_t>(v->id)]);
        // Two closed tetrahedra sharing only one vertex pass all the edge tests, but 6 half-edges
        // start at that vertex and the walk returns after 3, so they are refused here.
        if (n != startCount[static_cast<std::size_t>(v->id)]) {
            putError(kClassName, method, 7,
                     formatText("Non-Manifold Vertex Error: the faces around vertex %d form more than one fan.",
                                v->id));
            return false;
        }
    }

    // Nothing below can refuse any more. The recorded steps concern the elements being replaced,
    // so they go before the new tables come in.
    clearHistory();
    takeTables(t);
    return true;
}

// --- checks ------------------------------------------------------------------

bool vz_Solid::checkIntegrity(std::string* why) const {
    // Stops at the first violation and describes it in why, if given. The order of the tests
    // matters: later ones follow links that earlier ones have proved.
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    const int halfCount = halfEdges.size();
    for (const vz_HalfEdge* h : halfEdges) {
        const int hid = h->id;
        // Null links are ruled out first, because the tests that follow dereference all four.
        if (!h->next || !h->prev || !h->loop || !h->vertex)
            return fail(formatText("half-edge %d has a null link", hid));
        if (h->next->prev != h || h->prev->next != h)
            return fail(formatText("half-edge %d: next and previous are not inverse", hid));
        // Looking up the id and comparing pointers also catches a link to an element of another
        // solid that happens to carry the same id.
        if (halfEdges.find(h->next->id) != h->next || loops.find(h->loop->id) != h->loop ||
            vertices.find(h->vertex->id) != h->vertex)
            return fail(formatText("half-edge %d links to an element the solid does not hold", hid));
        if (h->next->loop != h->loop)
            return fail(formatText("half-edge %d and its next lie in different loops", hid));
        if (h->edge) {
            if (edges.find(h->edge->id) != h->edge)
                return fail(formatText("half-edge %d links to an edge the solid does not hold", hid));
            const vz_HalfEdge* m = h->mate();
            // mate() answers with halves[0] even for a half-edge its edge does not list, so both
            // sides are compared explicitly.
            if (!m || m == h || (h->edge->halves[0] != h && h->edge->halves[1] != h))
                return fail(formatText("half-edge %d is not a side of its edge %d", hid, h->edge->id));
            if (m->vertex != h->next->vertex)
                return fail(formatText("half-edge %d and its mate do not run in opposite directions", hid));
        } else if (h->next != h) {
            // A half-edge without an edge is allowed only as the sole member of its loop, which
            // then consists of a single vertex.
            return fail(formatText("half-edge %d has no edge but is not alone in its loop", hid));
        }
    }
    for (const vz_Edge* e : edges) {
        for (int side = 0; side < 2; ++side) {
            const vz_HalfEdge* h = e->halves[side];
            if (!h || halfEdges.find(h->id) != h || h->edge != e)
                return fail(formatText("edge %d: side %d does not name the edge", e->id, side));
        }
        if (e->halves[0]->vertex == e->halves[1]->vertex)
            return fail(formatText("edge %d starts and ends at vertex %d", e->id, e->halves[0]->vertex->id));
    }
    int loopTotal = 0;
    for (const vz_Loop* l : loops) {
        if (!l->face || faces.find(l->face->id) != l->face)
            return fail(formatText("loop %d has no face of the solid", l->id));
        bool listed = false;
        for (const vz_Loop* k : l->face->loops) listed = listed || k == l;
        if (!listed) return fail(formatText("loop %d is not in its face %d", l->id, l->face->id));
        if (!l->halfEdge || l->halfEdge->loop != l)
            return fail(formatText("loop %d: its first half-edge lies elsewhere", l->id));
        int n = 0;
        const vz_HalfEdge* h = l->halfEdge;
        do {
            if (h->loop != l) return fail(formatText("loop %d: half-edge %d names another loop", l->id, h->id));
            ++n;
            h = h->next;
        } while (h != l->halfEdge && n <= halfCount);
        if (h != l->halfEdge) return fail(formatText("loop %d is not a closed cycle", l->id));
        loopTotal += n;
    }
    // Catches half-edges that name a loop but are not on its cycle. If separate cycles of 4 and 3
    // both name one loop, the walk from its first half-edge counts 4 of 7.
    if (loopTotal != halfCount)
        return fail(formatText("the loops hold %d half-edges of %d", loopTotal, halfCount));
    int faceLoopTotal = 0;
    for (const vz_Face* f : faces) {
        if (f->loops.empty()) return fail(formatText("face %d has no loop", f->id));
        for (std::size_t i = 0; i < f->loops.size(); ++i) {
            const vz_Loop* l = f->loops[i];
            if (!l || loops.find(l->id) != l || l->face != f)
                return fail(formatText("face %d lists a loop that is not its own", f->id));
            for (std::size_t j = 0; j < i; ++j)
                if (f->loops[j] == l) return fail(formatText("face %d lists loop %d twice", f->id, l->id));
        }
        faceLoopTotal += static_cast<int>(f->loops.size());
    }
    // Each face lists only its own loops and none twice, so equal totals mean that every loop is
    // listed by exactly one face.
    if (faceLoopTotal != loops.size())
        return fail(formatText("the faces hold %d loops of %d", faceLoopTotal, loops.size()));
    std::unordered_map<int, int> startCount;
    for (const vz_HalfEdge* h : halfEdges) ++startCount[h->vertex->id];
    for (const vz_Vertex* v : vertices) {
        if (!v->halfEdge || halfEdges.find(v->halfEdge->id) != v->halfEdge || v->halfEdge->vertex != v)
            return fail(formatText("vertex %d: its half-edge does not start there", v->id));
        const int expected = startCount[v->id];
        int n = 0;
        const vz_HalfEdge* h = v->halfEdge;
        do {
            if (h->vertex != v)
                return fail(formatText("vertex %d: half-edge %d around it starts elsewhere", v->id, h->id));
            ++n;
            // A lone half-edge turns onto itself, so its vertex counts 1. The limit on n ends the
            // walk even if it never comes back to its start.
            h = h->edge ? h->mate()->next : h;
        } while (h != v->halfEdge && n <= expected);
        if (n != expected)
            return fail(formatText("vertex %d: %d half-edges around it, %d start there", v->id, n, expected));
    }
    if (why) why->clear();
    return true;
}

int vz_Solid::getShellCount() const {
    if (vertices.empty()) return 0;
    // Sized by the next free id rather than by the vertex count, since ids may have gaps. Unused
    // ids stay roots of their own but are not counted, as the last loop visits only vertices the
    // solid holds.
    std::vector<int> parent(static_cast<std::size_t>(vertices.getNextId()));
    std::iota(parent.begin(), parent.end(), 0);
    for (const vz_Edge* e : edges) unite(parent, e->halves[0]->vertex->id, e->halves[1]->vertex->id);
    // No edge need join an inner ring to its face's outer loop, so the loops of a face are united
    // through their first vertices. Without this a ring could be counted as a separate shell.
    for (const vz_Face* f : faces)
        for (const vz_Loop* l : f->loops)
            unite(parent, f->loops.front()->halfEdge->vertex->id, l->halfEdge->vertex->id);
    int shells = 0;
    for (const vz_Vertex* v : vertices)
        if (findRoot(parent, v->id) == v->id) ++shells;
    return shells;
}

// Solves the Euler-Poincaré formula V - E + 2F - L = 2(S - G) for G. A cube has 8 - 12 + 12 - 6 =
// 2 and genus 0; with a square hole through it, 16 - 24 + 20 - 12 = 0 and genus 1. The halving is
// exact only for an even sum, which eulerCharacteristicHolds tests.
int vz_Solid::getGenus() const {
    const int chi = getVertexCount() - getEdgeCount() + 2 * getFaceCount() - getLoopCount();
    return getShellCount() - chi / 2;
}

bool vz_Solid::eulerCharacteristicHolds() const {
    const int chi = getVertexCount() - getEdgeCount() + 2 * getFaceCount() - getLoopCount();
    // An odd sum fits no closed surface of this kind, and a sum above twice the shell count would
    // mean a negative genus: 4 with one shell would give -1.
    return chi % 2 == 0 && chi <= 2 * getShellCount();
}
