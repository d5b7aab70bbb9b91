// SPDX-License-Identifier: MIT
// The Euler operators of vz_Solid: argument checks, the cores that change the
// links, and undo/redo of recorded steps.

#include <algorithm>
#include <cmath>
#include <memory>

#include <vz/base/vz_Error.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidHistory.h>
#include <vz/solid/vz_SolidStep.h>

namespace {

// Changes the half-edge links in two layers. The public operators check their arguments, plan the
// ids of new elements in a vz_EulerStep and hand it to apply, which runs the matching core and
// then records the step. The cores check nothing; while they work they fill in the fields their
// inverse reads, so undoStep can run the inverse core on the same step and redoStep the same core
// again. Steps name elements by id because pointers do not survive a kill and a remake. beginStep
// has to run before the core, since it saves start half-edges and id counters that the core may
// change.
const char* const kClassName = "vz_Solid";

enum RefusalCode { kIdError = 1, kTopologyError = 2, kDegenerateError = 3, kPositionError = 4 };

bool finite(const vz_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Sets both directions at once, so next and prev stay inverse to each other. Linking a half-edge
// to itself makes the one-element cycle of a lone vertex.
void vz_Solid::link(vz_HalfEdge* a, vz_HalfEdge* b) {
    a->next = b;
    b->prev = a;
}

// Returns false so that a check can report and leave in one statement. The operators call it
// before apply, so a refused call has changed no link and used up no id.
bool vz_Solid::refuse(const char* method, int code, const std::string& message) const {
    putError(kClassName, method, code, message);
    return false;
}

// The id comes from the step and not from the table's counter, so undo and redo bring an element
// back under its old id. The new half-edge has null next, prev and edge until the calling core
// links it.
vz_HalfEdge* vz_Solid::newHalfEdge(int hid, vz_Vertex* vertex, vz_Loop* loop) {
    vz_HalfEdge* h = make(halfEdges, hid, hid);
    h->vertex = vertex;
    h->loop = loop;
    return h;
}

// Saves what the inverse cores cannot work out: the half-edge that each touched loop and vertex
// names as its start. There is room for two of each, and null entries are skipped. The same loop
// may be saved twice, as when both sides of an edge lie in one loop, which only repeats the same
// restore.
void vz_Solid::beginStep(vz_EulerStep& s, vz_EulerKind kind, std::initializer_list<const vz_Loop*> touchedLoops,
                         std::initializer_list<const vz_Vertex*> touchedVertices) const {
    s.kind = kind;
    for (const vz_Loop* l : touchedLoops)
        if (l && s.loopAnchorCount < 2) s.loopAnchors[s.loopAnchorCount++] = {l->id, l->halfEdge->id};
    for (const vz_Vertex* v : touchedVertices)
        if (v && s.vertexAnchorCount < 2) s.vertexAnchors[s.vertexAnchorCount++] = {v->id, v->halfEdge->id};
    // The order is vertices, half-edges, edges, loops, faces, and undoStep reads it back in that
    // order.
    s.nextIds[0] = vertices.getNextId();
    s.nextIds[1] = halfEdges.getNextId();
    s.nextIds[2] = edges.getNextId();
    s.nextIds[3] = loops.getNextId();
    s.nextIds[4] = faces.getNextId();
}

// The step is passed as non-const because the cores write the fields for their inverse into it.
void vz_Solid::run(vz_EulerKind kind, vz_EulerStep& s) {
    switch (kind) {
        case vz_EulerKind::MVFS: coreMvfs(s); break;
        case vz_EulerKind::KVFS: coreKvfs(s); break;
        case vz_EulerKind::MEV: coreMev(s); break;
        case vz_EulerKind::KEV: coreKev(s); break;
        case vz_EulerKind::MEF: coreMef(s); break;
        case vz_EulerKind::KEF: coreKef(s); break;
        case vz_EulerKind::KEMR: coreKemr(s); break;
        case vz_EulerKind::MEKR: coreMekr(s); break;
        case vz_EulerKind::KFMRH: coreKfmrh(s); break;
        case vz_EulerKind::MFKRH: coreMfkrh(s); break;
        case vz_EulerKind::MOVE: coreMove(s); break;
        case vz_EulerKind::SWAP: coreSwap(s); break;
    }
}

// The core runs before the step is stored, because only then are the inverse's fields filled. An
// active capture takes the step in place of the history, so that several operators can be
// gathered; with neither set, the step is dropped. The step is moved from here, so callers copy
// the new ids into made beforehand.
void vz_Solid::apply(vz_EulerStep& s) {
    run(s.kind, s);
    if (capture) {
        capture->push_back(std::move(s));
    } else if (history) {
        // Outside a capture each operator becomes a history entry of its own, holding one step.
        std::vector<vz_EulerStep> one;
        one.push_back(std::move(s));
        history->push(std::string(), std::move(one));
    }
}

namespace {

// MOVE and SWAP are their own inverses; for MOVE that holds only because undoStep exchanges the
// two positions around the call.
vz_EulerKind inverseOf(vz_EulerKind k) {
    switch (k) {
        case vz_EulerKind::MVFS: return vz_EulerKind::KVFS;
        case vz_EulerKind::KVFS: return vz_EulerKind::MVFS;
        case vz_EulerKind::MEV: return vz_EulerKind::KEV;
        case vz_EulerKind::KEV: return vz_EulerKind::MEV;
        case vz_EulerKind::MEF: return vz_EulerKind::KEF;
        case vz_EulerKind::KEF: return vz_EulerKind::MEF;
        case vz_EulerKind::KEMR: return vz_EulerKind::MEKR;
        case vz_EulerKind::MEKR: return vz_EulerKind::KEMR;
        case vz_EulerKind::KFMRH: return vz_EulerKind::MFKRH;
        case vz_EulerKind::MFKRH: return vz_EulerKind::KFMRH;
        case vz_EulerKind::MOVE: return vz_EulerKind::MOVE;
        case vz_EulerKind::SWAP: return vz_EulerKind::SWAP;
    }
    return k;
}

}  // namespace

// Runs the inverse core first, because the anchors may name elements that only exist again after
// it. Then it puts back the start half-edges, since a core may pick a different valid start from
// the one before the operator, and last the id counters.
void vz_Solid::undoStep(vz_EulerStep& s) {
    if (s.kind == vz_EulerKind::MOVE) {
        // coreMove writes s.position, so the old position is swapped in for the call and swapped
        // out again, leaving the step ready for redo.
        std::swap(s.position, s.oldPosition);
        coreMove(s);
        std::swap(s.position, s.oldPosition);
    } else {
        run(inverseOf(s.kind), s);
    }
    for (int i = 0; i < s.loopAnchorCount; ++i) {
        const auto& a = s.loopAnchors[i];
        vz_Loop* l = loops.find(a.first);
        if (l) l->halfEdge = halfEdges.find(a.second);
    }
    for (int i = 0; i < s.vertexAnchorCount; ++i) {
        const auto& a = s.vertexAnchors[i];
        vz_Vertex* v = vertices.find(a.first);
        if (v) v->halfEdge = halfEdges.find(a.second);
    }
    // With the counters back, the next operator numbers its elements as if the undone one had not
    // run: if mev made vertex 9, the next new vertex is 9 again.
    vertices.setNextId(s.nextIds[0]);
    halfEdges.setNextId(s.nextIds[1]);
    edges.setNextId(s.nextIds[2]);
    loops.setNextId(s.nextIds[3]);
    faces.setNextId(s.nextIds[4]);
}

// Needs the solid in the state it had before the step, so that the recorded ids find the same
// elements and the ids to be made are free.
void vz_Solid::redoStep(vz_EulerStep& s) { run(s.kind, s); }

// --- cores -------------------------------------------------------------------
// Fields each core reads (R) and fills for its inverse (F):
//   MVFS  R vertex face loop halfFirst position
//   KVFS  R face; F vertex loop halfFirst position
//   MEV   R halfA halfB vertex(new) edge(new) halfFirst(from the old vertex)
//           halfSecond(from the new one) sideOfFirst position
//   KEV   R edge vertex(killed); F the MEV fields
//   MEF   R halfA halfB edge face loop (new) halfFirst(in the new loop, from
//           b's start) halfSecond(in the old loop, from a's start) sideOfFirst
//   KEF   R edge face(killed); F the MEF fields
//   MEKR  R halfA halfB edge(new) halfFirst(from a's start) halfSecond(from
//           b's start) sideOfFirst; F loop(killed: b's) index vertex(b's start)
//   KEMR  R edge vertex(ring side) loop(new) index; F the MEKR fields
//   KFMRH R face otherFace(killed) index; F loop
//   MFKRH R face loop otherFace(new); F index

void vz_Solid::coreMvfs(vz_EulerStep& s) {
    // The smallest face: one loop holding one half-edge that has no edge and is its own next and
    // previous. A null edge is how the other cores recognise a lone vertex.
    vz_Face* f = make(faces, s.face, this, s.face);
    vz_Loop* l = make(loops, s.loop, s.loop);
    vz_Vertex* v = make(vertices, s.vertex, this, s.vertex, s.position);
    vz_HalfEdge* h = newHalfEdge(s.halfFirst, v, l);
    link(h, h);
    v->halfEdge = h;
    l->halfEdge = h;
    l->face = f;
    f->loops.push_back(l);
}

void vz_Solid::coreKvfs(vz_EulerStep& s) {
    vz_Face* f = faces.find(s.face);
    vz_Loop* l = f->loops.front();
    vz_HalfEdge* h = l->halfEdge;
    vz_Vertex* v = h->vertex;
    // The ids and the position are copied before anything is erased, because coreMvfs rebuilds the
    // four elements from them on undo.
    s.loop = l->id;
    s.halfFirst = h->id;
    s.vertex = v->id;
    s.position = v->position;
    halfEdges.erase(h->id);
    vertices.erase(v->id);
    loops.erase(l->id);
    faces.erase(f->id);
}

// Splits the vertex v where a and b start. The half-edges met turning from a up to, but not
// including, b move to the new vertex, and the new edge joins the two. With a equal to b none
// move, and the edge is a strut ending in the new vertex.
void vz_Solid::coreMev(vz_EulerStep& s) {
    vz_HalfEdge* a = halfEdges.find(s.halfA);
    vz_HalfEdge* b = halfEdges.find(s.halfB);
    vz_Vertex* v = a->vertex;
    vz_Vertex* nv = make(vertices, s.vertex, this, s.vertex, s.position);
    vz_Edge* e = make(edges, s.edge, s.edge);
    vz_HalfEdge* m;  // from the old vertex to the new one
    vz_HalfEdge* p;  // back
    // A lone half-edge has no mate to turn by, so this case must come first. The step's halfFirst
    // is then the id of a itself, and only one half-edge is made.
    if (!a->edge) {
        // A lone vertex: its half-edge becomes the first side of the strut.
        m = a;
        p = newHalfEdge(s.halfSecond, nv, a->loop);
        link(m, p);
        link(p, m);
    } else {
        // The turn follows next links, so it has to finish before the new half-edges are spliced
        // in.
        for (vz_HalfEdge* h = a; h != b; h = h->mate()->next) h->vertex = nv;
        m = newHalfEdge(s.halfFirst, v, a->loop);
        link(a->prev, m);
        link(m, a);
        // b->prev is read after m is in place. For a strut, where a is b, it is therefore m, and
        // the loop runs old previous, m, p, a.
        p = newHalfEdge(s.halfSecond, nv, b->loop);
        link(b->prev, p);
        link(p, b);
    }
    m->edge = e;
    p->edge = e;
    // The side is kept in the step so that an edge rebuilt on undo has its halves under the same
    // side numbers as before.
    e->halves[s.sideOfFirst] = m;
    e->halves[1 - s.sideOfFirst] = p;
    nv->halfEdge = p;
    // The start of v may be one of the half-edges that just moved to the new vertex; m is sure to
    // start at v.
    if (v->halfEdge->vertex != v) v->halfEdge = m;
}

// Shrinks the edge so that w disappears into v, the half-edges around w then starting at v.
// Everything coreMev needs to split them again is written to the step before a link changes.
void vz_Solid::coreKev(vz_EulerStep& s) {
    vz_Edge* e = edges.find(s.edge);
    vz_Vertex* w = vertices.find(s.vertex);
    const int killedSide = e->halves[0]->vertex == w ? 0 : 1;
    vz_HalfEdge* he1 = e->halves[killedSide];      // w -> v
    vz_HalfEdge* he2 = e->halves[1 - killedSide];  // v -> w
    vz_Vertex* v = he2->vertex;
    const bool lone = he1->next == he2 && he2->next == he1;
    vz_HalfEdge* b = he1->next;
    // For a strut he2 runs straight into he1, which is about to be erased, so a is set to b and
    // the inverse becomes a coreMev with equal half-edges.
    vz_HalfEdge* a = he2->next == he1 ? b : he2->next;
    s.halfA = a->id;
    s.halfB = b->id;
    s.halfFirst = he2->id;
    s.halfSecond = he1->id;
    s.sideOfFirst = 1 - killedSide;
    s.position = w->position;
    // The edge is the whole loop, so v becomes a lone vertex again: he2 stays as its half-edge
    // without an edge, and only he1 is erased.
    if (lone) {
        he2->edge = nullptr;
        link(he2, he2);
        he2->loop->halfEdge = he2;
        v->halfEdge = he2;
    } else {
        // Turns around w from the half-edge after he2 until he1 comes up. It relies on the links
        // as they were, so it must precede the unlinking below.
        for (vz_HalfEdge* h = he2->next; h != he1; h = h->mate()->next) h->vertex = v;
        vz_Loop* l1 = he1->loop;
        vz_HalfEdge* after1 = he1->next;
        link(he1->prev, he1->next);
        if (l1->halfEdge == he1) l1->halfEdge = after1;
        vz_Loop* l2 = he2->loop;
        // Read after he1 has been unlinked: for a strut he2->next was he1 and is now the half-edge
        // behind it, so the loop's start cannot land on an erased element.
        vz_HalfEdge* after2 = he2->next;
        link(he2->prev, he2->next);
        if (l2->halfEdge == he2) l2->halfEdge = after2;
        // b follows he1, which ends at v, so it starts at v and can stand in for he2.
        if (v->halfEdge == he2) v->halfEdge = b;
        halfEdges.erase(he2->id);
    }
    halfEdges.erase(he1->id);
    edges.erase(e->id);
    vertices.erase(w->id);
}

// Cuts the loop in two with a new edge. The half-edges from a up to, but not including, b go to
// the new loop of the new face. For a square h0, h1, h2, h3 with a = h0 and b = h2, the new loop
// is inNew, h0, h1 and the old one inOld, h2, h3.
void vz_Solid::coreMef(vz_EulerStep& s) {
    vz_HalfEdge* a = halfEdges.find(s.halfA);
    vz_HalfEdge* b = halfEdges.find(s.halfB);
    vz_Loop* l = a->loop;
    vz_Face* nf = make(faces, s.face, this, s.face);
    vz_Loop* nl = make(loops, s.loop, s.loop);
    nl->face = nf;
    nf->loops.push_back(nl);
    vz_Edge* e = make(edges, s.edge, s.edge);
    // Both are saved first because linking inNew to a overwrites a->prev, which is still needed to
    // place inOld.
    vz_HalfEdge* aPrev = a->prev;
    vz_HalfEdge* bPrev = b->prev;
    bool anchorMoves = false;
    for (vz_HalfEdge* h = a; h != b; h = h->next) {
        anchorMoves = anchorMoves || h == l->halfEdge;
        h->loop = nl;
    }
    vz_HalfEdge* inNew = newHalfEdge(s.halfFirst, b->vertex, nl);
    vz_HalfEdge* inOld = newHalfEdge(s.halfSecond, a->vertex, l);
    link(bPrev, inNew);
    link(inNew, a);
    link(aPrev, inOld);
    link(inOld, b);
    inNew->edge = e;
    inOld->edge = e;
    e->halves[s.sideOfFirst] = inNew;
    e->halves[1 - s.sideOfFirst] = inOld;
    nl->halfEdge = inNew;
    // If the old loop's start went over to the new loop, the old loop has to start at a half-edge
    // it still holds.
    if (anchorMoves) l->halfEdge = inOld;
}

// Merges the killed face's loop into the loop across the edge. Undoing the square cut of coreMef
// links h3 to h0 and h1 to h2, which gives h0, h1, h2, h3 again.
void vz_Solid::coreKef(vz_EulerStep& s) {
    vz_Edge* e = edges.find(s.edge);
    vz_Face* f = faces.find(s.face);
    vz_Loop* lk = f->loops.front();
    // Tells the two halves apart by their loop, so they must lie in different loops; kef makes
    // sure of it by refusing an edge with one face on both sides.
    const int killedSide = e->halves[0]->loop == lk ? 0 : 1;
    vz_HalfEdge* hk = e->halves[killedSide];
    vz_HalfEdge* ho = e->halves[1 - killedSide];
    vz_Loop* lo = ho->loop;
    vz_HalfEdge* a = hk->next;
    vz_HalfEdge* b = ho->next;
    s.halfA = a->id;
    s.halfB = b->id;
    s.loop = lk->id;
    s.halfFirst = hk->id;
    s.halfSecond = ho->id;
    s.sideOfFirst = killedSide;
    for (vz_HalfEdge* h = a; h != hk; h = h->next) h->loop = lo;
    link(ho->prev, a);
    link(hk->prev, b);
    if (lo->halfEdge == ho) lo->halfEdge = b;
    // hk and b start at the same vertex, as do ho and a, so each can replace the other as that
    // vertex's start before the half-edges are erased.
    if (hk->vertex->halfEdge == hk) hk->vertex->halfEdge = b;
    if (ho->vertex->halfEdge == ho) ho->vertex->halfEdge = a;
    halfEdges.erase(hk->id);
    halfEdges.erase(ho->id);
    edges.erase(e->id);
    loops.erase(lk->id);
    faces.erase(f->id);
}

// Removes an edge that the loop runs along both ways, which leaves two cycles: the part at the
// ring vertex becomes a ring of the same face, the other part keeps the loop.
void vz_Solid::coreKemr(vz_EulerStep& s) {
    vz_Edge* e = edges.find(s.edge);
    const int ringSide = e->halves[0]->vertex->id == s.vertex ? 0 : 1;
    vz_HalfEdge* h2 = e->halves[ringSide];      // starts on the ring side
    vz_HalfEdge* h1 = e->halves[1 - ringSide];
    vz_Loop* l = h1->loop;
    vz_Face* f = l->face;
    // The loop runs h1, A, h2, B: A becomes the ring, B stays.
    const bool aEmpty = h1->next == h2;
    // An empty part means that its vertex has no other edge in this loop. The half-edge starting
    // there is then kept as the vertex's lone half-edge, so first and last are both that one.
    const bool bEmpty = h2->next == h1;
    vz_HalfEdge* firstA = aEmpty ? h2 : h1->next;
    vz_HalfEdge* lastA = aEmpty ? h2 : h2->prev;
    vz_HalfEdge* firstB = bEmpty ? h1 : h2->next;
    vz_HalfEdge* lastB = bEmpty ? h1 : h1->prev;
    s.halfA = firstB->id;
    s.halfB = firstA->id;
    s.halfFirst = h1->id;
    s.halfSecond = h2->id;
    s.sideOfFirst = 1 - ringSide;
    vz_Loop* ring = make(loops, s.loop, s.loop);
    ring->face = f;
    // A negative index appends, as in a first run from kemr. When this core runs as undo or redo,
    // the index holds the place coreMekr found, so the ring returns to the same position among the
    // face's loops.
    if (s.index < 0 || static_cast<std::size_t>(s.index) > f->loops.size())
        f->loops.push_back(ring);
    else
        f->loops.insert(f->loops.begin() + s.index, ring);
    link(lastA, firstA);
    // The cycle is closed just above, and the test sits at the end so that a ring of one half-edge
    // also gets its loop set.
    for (vz_HalfEdge* h = firstA;; h = h->next) {
        h->loop = ring;
        if (h == lastA) break;
    }
    ring->halfEdge = firstA;
    link(lastB, firstB);
    // The old start may have gone to the ring or be one of the two halves of the killed edge;
    // firstB is sure to remain in this loop.
    if (l->halfEdge->loop != l || l->halfEdge == h1 || l->halfEdge == h2) l->halfEdge = firstB;
    vz_Vertex* v = h1->vertex;
    vz_Vertex* w = h2->vertex;
    if (v->halfEdge == h1) v->halfEdge = firstB;
    if (w->halfEdge == h2) w->halfEdge = firstA;
    // A kept half-edge must lose its edge, as a null edge is what marks a lone vertex to the other
    // cores.
    if (aEmpty) h2->edge = nullptr; else halfEdges.erase(h2->id);
    if (bEmpty) h1->edge = nullptr; else halfEdges.erase(h1->id);
    edges.erase(e->id);
}

// Joins b's loop into a's with a new edge run along both ways: n1, b's cycle, n2, a's cycle. A
// lone half-edge serves as its own side of the edge, so two lone vertices give a loop of just n1
// and n2. The vertices' start half-edges need no change, since none is erased.
void vz_Solid::coreMekr(vz_EulerStep& s) {
    vz_HalfEdge* a = halfEdges.find(s.halfA);
    vz_HalfEdge* b = halfEdges.find(s.halfB);
    vz_Loop* la = a->loop;
    vz_Loop* lb = b->loop;
    vz_Face* f = la->face;
    const bool aLone = !a->edge;
    const bool bLone = !b->edge;
    vz_HalfEdge* aLast = aLone ? nullptr : a->prev;
    vz_HalfEdge* bLast = bLone ? nullptr : b->prev;
    for (vz_HalfEdge* h = b;;) {
        h->loop = la;
        h = h->next;
        if (h == b) break;
    }
    vz_HalfEdge* n1 = aLone ? a : newHalfEdge(s.halfFirst, a->vertex, la);
    vz_HalfEdge* n2 = bLone ? b : newHalfEdge(s.halfSecond, b->vertex, la);
    link(n1, bLone ? n2 : b);
    if (!bLone) link(bLast, n2);
    link(n2, aLone ? n1 : a);
    if (!aLone) link(aLast, n1);
    vz_Edge* e = make(edges, s.edge, s.edge);
    n1->edge = e;
    n2->edge = e;
    e->halves[s.sideOfFirst] = n1;
    e->halves[1 - s.sideOfFirst] = n2;
    const auto at = std::find(f->loops.begin(), f->loops.end(), lb);
    // The place and the ring vertex are noted before the loop is erased, so that coreKemr can put
    // the ring back where it was.
    s.index = static_cast<int>(at - f->loops.begin());
    s.loop = lb->id;
    s.vertex = b->vertex->id;
    f->loops.erase(at);
    loops.erase(lb->id);
}

// Only the ownership of one loop changes: the killed face's loop becomes a ring of the other face
// and keeps its id. Half-edges, edges and vertices stay as they are.
void vz_Solid::coreKfmrh(vz_EulerStep& s) {
    vz_Face* f = faces.find(s.face);
    vz_Face* hole = faces.find(s.otherFace);
    vz_Loop* l = hole->loops.front();
    s.loop = l->id;
    l->face = f;
    if (s.index < 0 || static_cast<std::size_t>(s.index) > f->loops.size())
        f->loops.push_back(l);
    else
        f->loops.insert(f->loops.begin() + s.index, l);
    faces.erase(hole->id);
}

void vz_Solid::coreMfkrh(vz_EulerStep& s) {
    vz_Face* f = faces.find(s.face);
    vz_Loop* l = loops.find(s.loop);
    const auto at = std::find(f->loops.begin(), f->loops.end(), l);
    // The place in the list is recorded so that undo inserts the ring there again and the order of
    // the face's loops is kept.
    s.index = static_cast<int>(at - f->loops.begin());
    f->loops.erase(at);
    vz_Face* nf = make(faces, s.otherFace, this, s.otherFace);
    nf->loops.push_back(l);
    l->face = nf;
}

void vz_Solid::coreMove(vz_EulerStep& s) { vertices.find(s.vertex)->position = s.position; }

// --- checked operators -------------------------------------------------------

bool vz_Solid::mvfs(const vz_Vector& position, vz_EulerMade* made) {
    if (!finite(position)) return refuse("mvfs", kPositionError, "Position Error: not finite.");
    vz_EulerStep s;
    // Nothing existing is touched, so there are no anchors to save.
    beginStep(s, vz_EulerKind::MVFS, {}, {});
    s.vertex = vertices.getNextId();
    s.face = faces.getNextId();
    s.loop = loops.getNextId();
    s.halfFirst = halfEdges.getNextId();
    s.position = position;
    // The ids are known before the core runs because the step fixes them; -1 stands for a kind of
    // element the operator does not make.
    if (made) *made = {s.vertex, -1, s.face, s.loop};
    apply(s);
    return true;
}

bool vz_Solid::kvfs(int faceId) {
    const vz_Face* f = faces.find(faceId);
    if (!f) return refuse("kvfs", kIdError, formatText("Id Error: no face %d.", faceId));
    // Anything beyond one loop with an edgeless half-edge would leave half-edges or rings pointing
    // to a face that is gone.
    if (f->loops.size() != 1 || f->loops.front()->halfEdge->edge)
        return refuse("kvfs", kTopologyError,
                      formatText("Topology Error: face %d holds more than a lone vertex.", faceId));
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::KVFS, {}, {});
    s.face = faceId;
    apply(s);
    return true;
}

bool vz_Solid::mev(int halfEdgeA, int halfEdgeB, const vz_Vector& position, vz_EulerMade* made) {
    vz_HalfEdge* a = halfEdges.find(halfEdgeA);
    vz_HalfEdge* b = halfEdges.find(halfEdgeB);
    if (!a || !b)
        return refuse("mev", kIdError, formatText("Id Error: no half-edge %d.", a ? halfEdgeB : halfEdgeA));
    if (!finite(position)) return refuse("mev", kPositionError, "Position Error: not finite.");
    if (a->vertex != b->vertex)
        return refuse("mev", kTopologyError,
                      formatText("Topology Error: half-edges %d and %d start at different vertices.", halfEdgeA,
                                 halfEdgeB));
    if (a != b) {
        // b must be met turning around the vertex from a.
        const vz_HalfEdge* h = a;
        // A lone vertex has a single half-edge, so a and b would have been equal; here mate() is
        // not null. The walk stops at b or once it is back at a.
        do {
            h = h->mate()->next;
        } while (h != b && h != a);
        if (h != b)
            return refuse("mev", kTopologyError,
                          formatText("Topology Error: half-edge %d is not around the vertex of %d.", halfEdgeB,
                                     halfEdgeA));
    }
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::MEV, {a->loop, b->loop}, {a->vertex});
    s.halfA = halfEdgeA;
    s.halfB = halfEdgeB;
    s.vertex = vertices.getNextId();
    s.edge = edges.getNextId();
    // When a has an edge, two ids are taken: with 12 next, they are 12 and 13. For a lone vertex
    // the first is the id of a and only 12 is new.
    s.halfFirst = a->edge ? halfEdges.getNextId() : a->id;
    s.halfSecond = a->edge ? halfEdges.getNextId() + 1 : halfEdges.getNextId();
    s.sideOfFirst = 0;
    s.position = position;
    if (made) *made = {s.vertex, s.edge, -1, -1};
    apply(s);
    return true;
}

bool vz_Solid::kev(int edgeId, int vertexId) {
    const vz_Edge* e = edges.find(edgeId);
    if (!e) return refuse("kev", kIdError, formatText("Id Error: no edge %d.", edgeId));
    const vz_Vertex* w = vertices.find(vertexId);
    if (!w) return refuse("kev", kIdError, formatText("Id Error: no vertex %d.", vertexId));
    const int killedSide = e->halves[0]->vertex == w ? 0 : e->halves[1]->vertex == w ? 1 : -1;
    if (killedSide < 0)
        return refuse("kev", kTopologyError,
                      formatText("Topology Error: vertex %d is not an end of edge %d.", vertexId, edgeId));
    const vz_HalfEdge* he1 = e->halves[killedSide];
    const vz_HalfEdge* he2 = e->halves[1 - killedSide];
    const vz_Vertex* v = he2->vertex;
    const bool lone = he1->next == he2 && he2->next == he1;
    // Here he2 is the only half-edge starting at v. coreKev keeps the half-edge after he1 for v,
    // and that would be he2, which it erases.
    if (!lone && he1->next == he2)
        return refuse("kev", kTopologyError,
                      formatText("Topology Error: vertex %d has no other edge; kill it instead of %d.", v->id,
                                 vertexId));
    // Looks at the other half-edges around w. One that also ends at v would become an edge from v
    // to itself once w is merged into v.
    for (const vz_HalfEdge* h = he1->mate()->next; h != he1; h = h->mate()->next)
        if (h->next->vertex == v)
            return refuse("kev", kDegenerateError,
                          formatText("Degenerate Error: edge %d also joins vertices %d and %d.", h->edge->id,
                                     vertexId, v->id));
    vz_EulerStep s;
    // Both vertices are saved because coreMev, run on undo, chooses the start of the remade vertex
    // itself.
    beginStep(s, vz_EulerKind::KEV, {he1->loop, he2->loop}, {v, w});
    s.edge = edgeId;
    s.vertex = vertexId;
    apply(s);
    return true;
}

bool vz_Solid::mef(int halfEdgeA, int halfEdgeB, vz_EulerMade* made) {
    vz_HalfEdge* a = halfEdges.find(halfEdgeA);
    vz_HalfEdge* b = halfEdges.find(halfEdgeB);
    if (!a || !b)
        return refuse("mef", kIdError, formatText("Id Error: no half-edge %d.", a ? halfEdgeB : halfEdgeA));
    if (a->loop != b->loop)
        return refuse("mef", kTopologyError,
                      formatText("Topology Error: half-edges %d and %d lie in different loops.", halfEdgeA,
                                 halfEdgeB));
    // An edge between equal vertices would close on itself, and with a equal to b there would be
    // nothing to put in the new loop.
    if (a == b || a->vertex == b->vertex)
        return refuse("mef", kDegenerateError,
                      formatText("Degenerate Error: half-edges %d and %d start at one vertex.", halfEdgeA,
                                 halfEdgeB));
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::MEF, {a->loop}, {});
    s.halfA = halfEdgeA;
    s.halfB = halfEdgeB;
    s.edge = edges.getNextId();
    s.face = faces.getNextId();
    s.loop = loops.getNextId();
    s.halfFirst = halfEdges.getNextId();
    s.halfSecond = halfEdges.getNextId() + 1;
    s.sideOfFirst = 0;
    if (made) *made = {-1, s.edge, s.face, s.loop};
    apply(s);
    return true;
}

bool vz_Solid::kef(int edgeId, int faceId) {
    const vz_Edge* e = edges.find(edgeId);
    if (!e) return refuse("kef", kIdError, formatText("Id Error: no edge %d.", edgeId));
    const vz_Face* f = faces.find(faceId);
    if (!f) return refuse("kef", kIdError, formatText("Id Error: no face %d.", faceId));
    const vz_Face* f0 = e->halves[0]->loop->face;
    const vz_Face* f1 = e->halves[1]->loop->face;
    if (f0 != f && f1 != f)
        return refuse("kef", kTopologyError,
                      formatText("Topology Error: edge %d does not bound face %d.", edgeId, faceId));
    // With two different faces the halves also lie in different loops, which coreKef needs to tell
    // them apart.
    if (f0 == f1)
        return refuse("kef", kTopologyError,
                      formatText("Topology Error: edge %d has face %d on both sides.", edgeId, faceId));
    // coreKef merges only the first loop of the face, so rings would be left without a face.
    if (f->loops.size() != 1)
        return refuse("kef", kTopologyError, formatText("Topology Error: face %d has rings.", faceId));
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::KEF, {e->halves[0]->loop, e->halves[1]->loop},
              {e->halves[0]->vertex, e->halves[1]->vertex});
    s.edge = edgeId;
    s.face = faceId;
    apply(s);
    return true;
}

bool vz_Solid::kemr(int edgeId, int ringVertexId, vz_EulerMade* made) {
    const vz_Edge* e = edges.find(edgeId);
    if (!e) return refuse("kemr", kIdError, formatText("Id Error: no edge %d.", edgeId));
    if (!vertices.find(ringVertexId))
        return refuse("kemr", kIdError, formatText("Id Error: no vertex %d.", ringVertexId));
    if (e->halves[0]->vertex->id != ringVertexId && e->halves[1]->vertex->id != ringVertexId)
        return refuse("kemr", kTopologyError,
                      formatText("Topology Error: vertex %d is not an end of edge %d.", ringVertexId, edgeId));
    // Only when both sides lie in one loop does removing the edge split that loop into two cycles.
    if (e->halves[0]->loop != e->halves[1]->loop)
        return refuse("kemr", kTopologyError,
                      formatText("Topology Error: the sides of edge %d lie in different loops.", edgeId));
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::KEMR, {e->halves[0]->loop}, {e->halves[0]->vertex, e->halves[1]->vertex});
    s.edge = edgeId;
    s.vertex = ringVertexId;
    s.loop = loops.getNextId();
    s.index = -1;
    if (made) *made = {-1, -1, -1, s.loop};
    apply(s);
    return true;
}

bool vz_Solid::mekr(int halfEdgeA, int halfEdgeB, vz_EulerMade* made) {
    vz_HalfEdge* a = halfEdges.find(halfEdgeA);
    vz_HalfEdge* b = halfEdges.find(halfEdgeB);
    if (!a || !b)
        return refuse("mekr", kIdError, formatText("Id Error: no half-edge %d.", a ? halfEdgeB : halfEdgeA));
    if (a->loop == b->loop || a->loop->face != b->loop->face)
        return refuse("mekr", kTopologyError,
                      formatText("Topology Error: half-edges %d and %d are not in two loops of one face.",
                                 halfEdgeA, halfEdgeB));
    // The loop of b is killed and merged into that of a, so it must be a ring; otherwise the face
    // would lose the loop it keeps first as its outer one. The loop of a may be either kind.
    if (b->loop->face->loops.front() == b->loop)
        return refuse("mekr", kTopologyError,
                      formatText("Topology Error: the loop of half-edge %d is the outer loop.", halfEdgeB));
    if (a->vertex == b->vertex)
        return refuse("mekr", kDegenerateError,
                      formatText("Degenerate Error: half-edges %d and %d start at one vertex.", halfEdgeA,
                                 halfEdgeB));
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::MEKR, {a->loop, b->loop}, {a->vertex, b->vertex});
    s.halfA = halfEdgeA;
    s.halfB = halfEdgeB;
    s.edge = edges.getNextId();
    // Ids are taken only for half-edges that will be made: with 30 next, two ordinary loops give
    // 30 and 31, while a lone a keeps its own id and b's side gets 30.
    int next = halfEdges.getNextId();
    s.halfFirst = a->edge ? next++ : a->id;
    s.halfSecond = b->edge ? next : b->id;
    s.sideOfFirst = 0;
    if (made) *made = {-1, s.edge, -1, -1};
    apply(s);
    return true;
}

bool vz_Solid::kfmrh(int faceId, int holeFaceId) {
    const vz_Face* f = faces.find(faceId);
    if (!f) return refuse("kfmrh", kIdError, formatText("Id Error: no face %d.", faceId));
    const vz_Face* hole = faces.find(holeFaceId);
    if (!hole) return refuse("kfmrh", kIdError, formatText("Id Error: no face %d.", holeFaceId));
    if (f == hole)
        return refuse("kfmrh", kTopologyError, formatText("Topology Error: face %d twice.", faceId));
    // Only the first loop is handed over before the face is erased, so a face with rings cannot be
    // absorbed.
    if (hole->loops.size() != 1)
        return refuse("kfmrh", kTopologyError, formatText("Topology Error: face %d has rings.", holeFaceId));
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::KFMRH, {}, {});
    s.face = faceId;
    s.otherFace = holeFaceId;
    s.index = -1;
    apply(s);
    return true;
}

bool vz_Solid::mfkrh(int faceId, int ringLoopId, vz_EulerMade* made) {
    const vz_Face* f = faces.find(faceId);
    if (!f) return refuse("mfkrh", kIdError, formatText("Id Error: no face %d.", faceId));
    const vz_Loop* l = loops.find(ringLoopId);
    if (!l) return refuse("mfkrh", kIdError, formatText("Id Error: no loop %d.", ringLoopId));
    // Taking the outer loop away would leave the face without one, or with a ring in its place at
    // the front of the list.
    if (l->face != f || f->loops.front() == l)
        return refuse("mfkrh", kTopologyError,
                      formatText("Topology Error: loop %d is not a ring of face %d.", ringLoopId, faceId));
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::MFKRH, {}, {});
    s.face = faceId;
    s.loop = ringLoopId;
    s.otherFace = faces.getNextId();
    if (made) *made = {-1, -1, s.otherFace, -1};
    apply(s);
    return true;
}

bool vz_Solid::moveVertex(int vertexId, const vz_Vector& position) {
    const vz_Vertex* v = vertices.find(vertexId);
    if (!v) return refuse("moveVertex", kIdError, formatText("Id Error: no vertex %d.", vertexId));
    if (!finite(position)) return refuse("moveVertex", kPositionError, "Position Error: not finite.");
    vz_EulerStep s;
    beginStep(s, vz_EulerKind::MOVE, {}, {});
    s.vertex = vertexId;
    // The old position is saved here because coreMove overwrites it without filling the step.
    s.oldPosition = v->position;
    s.position = position;
    apply(s);
    return true;
}
