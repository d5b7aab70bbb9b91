// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "solid/SolidTestSupport.h"
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidHistory.h>

namespace {

// Random operators with random (often unfitting) arguments. A refused
// operator must leave the solid as it was; an applied one must keep the links
// and the Euler-Poincare relation, and its undo and redo must give back the
// solid before and after it exactly.
class RandomEditor {
public:
    // Keeps a reference, so the solid must outlive the editor. A fixed seed repeats the same run
    // with the same standard library; std::uniform_int_distribution may give other values
    // elsewhere.
    RandomEditor(vz_Solid& solid, unsigned seed) : s(solid), rng(seed) {}

    // What the last step tried, by the case number below.
    int lastKind = 0;

    // Makes one attempt and returns the operator's own verdict; refusal is a normal outcome. Draws
    // 0 to 10 pick the case, and 9 fans out into kinds 11 to 13, so 9 itself never remains in
    // lastKind. mev and mef own two numbers each and are drawn twice as often as kev or kef.
    bool step() {
        switch (lastKind = pick(11)) {
            case 0: return s.mvfs(point());
            case 1: return s.kvfs(anyFace());
            case 2: case 3: {
                const int a = anyHalfEdge();
                // mev needs both half-edges to leave one vertex, so the second is found by turning
                // around the first one's vertex.
                return s.mev(a, aroundVertex(a), point());
            }
            case 4: case 5: {
                const int a = anyHalfEdge();
                return s.mef(a, inLoop(a));
            }
            case 6: {
                const int e = anyEdge();
                return s.kev(e, endOf(e));
            }
            case 7: {
                const int e = anyEdge();
                return s.kef(e, faceOf(e));
            }
            case 8: {
                const int e = anyEdge();
                return s.kemr(e, endOf(e));
            }
            case 9: {
                const int r = pick(3);
                lastKind = 11 + r;
                if (r == 0) return s.kfmrh(anyFace(), anyFace());
                if (r == 1) {
                    const int l = anyLoop();
                    const vz_Loop* loop = s.findLoop(l);
                    // Three times in four the loop is paired with its own face; otherwise a random
                    // face can provoke a refusal.
                    return s.mfkrh(loop && pick(4) ? loop->getFace()->getId() : anyFace(), l);
                }
                return s.moveVertex(anyVertex(), point());
            }
            default: {
                // mekr between two loops of one face with rings, when there is one.
                for (const vz_Face* f : s.getFaces()) {
                    if (f->getLoops().size() < 2 || pick(2)) continue;
                    const vz_Loop* la = f->getLoops()[pick(static_cast<int>(f->getLoops().size()))];
                    // Index 0 is left out for the second loop, since mekr refuses an outer loop
                    // there. The size is at least 2 here, so the range is not empty.
                    const vz_Loop* lb = f->getLoops()[1 + pick(static_cast<int>(f->getLoops().size()) - 1)];
                    return s.mekr(walk(la->getHalfEdge())->getId(), walk(lb->getHalfEdge())->getId());
                }
                return s.mekr(anyHalfEdge(), anyHalfEdge());
            }
        }
    }

private:
    // Uniform over 0 to n - 1. An empty range gives 0 without drawing, as the distribution
    // requires its lower bound not to exceed the upper.
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
    vz_Vector point() {
        std::uniform_real_distribution<double> d(-10, 10);
        return {d(rng), d(rng), d(rng)};
    }
    template <class Table>
    int anyOf(const Table& t) {
        // Live ids are gathered first, since killed elements leave gaps. The odd draw covers -1 up
        // to the next unused id: with getNextId() = 5, pick(7) - 1 gives -1 to 5.
        std::vector<int> ids;
        for (auto* e : t) ids.push_back(e->getId());
        // Now and then an id that is not (or no longer) there.
        if (ids.empty() || pick(20) == 0) return pick(t.getNextId() + 2) - 1;
        return ids[static_cast<std::size_t>(pick(static_cast<int>(ids.size())))];
    }
    int anyFace() { return anyOf(s.getFaces()); }
    int anyLoop() { return anyOf(s.getLoops()); }
    int anyVertex() { return anyOf(s.getVertices()); }
    int anyHalfEdge() { return anyOf(s.getHalfEdges()); }
    int anyEdge() { return anyOf(s.getEdges()); }
    const vz_HalfEdge* walk(const vz_HalfEdge* h) {
        for (int n = pick(6); n > 0; --n) h = h->getNext();
        return h;
    }
    int aroundVertex(int halfEdge) {
        const vz_HalfEdge* h = s.findHalfEdge(halfEdge);
        if (!h) return halfEdge;
        // The mate runs back to the vertex and its next leaves it again, so each step turns to the
        // next corner of the same vertex. A lone vertex has a half-edge without an edge, which
        // ends the walk before getMate.
        for (int n = pick(4); n > 0 && h->getEdge(); --n) h = h->getMate()->getNext();
        return h->getId();
    }
    int inLoop(int halfEdge) {
        const vz_HalfEdge* h = s.findHalfEdge(halfEdge);
        return h ? walk(h)->getId() : halfEdge;
    }
    int endOf(int edge) {
        const vz_Edge* e = s.findEdge(edge);
        return e ? e->getHalfEdge(pick(2))->getVertex()->getId() : anyVertex();
    }
    int faceOf(int edge) {
        const vz_Edge* e = s.findEdge(edge);
        return e ? e->getHalfEdge(pick(2))->getLoop()->getFace()->getId() : anyFace();
    }

    vz_Solid& s;
    std::mt19937 rng;
};

TEST(SolidEulerRandom, OperatorsKeepLinksAndEulerPoincareAndUndoExactly) {
    vz_Solid s;
    ASSERT_TRUE(s.mvfs({0, 0, 0}));
    // The limit lies far above the 1500 steps, so no command is dropped and the solid can be
    // unwound to its start.
    vz_SolidHistory history(&s, 100000);
    history.clear();
    const std::string start = dumpSolid(s);
    RandomEditor editor(s, 20261215u);
    int applied = 0, refused = 0;
    // Indexed by lastKind, 0 to 13. Entries 3 and 5 are second draws for mev and mef, and 9 stays
    // 0, which is why the check below leaves these out.
    int appliedByKind[14] = {};
    for (int i = 0; i < 1500; ++i) {
        const std::string before = dumpSolid(s);
        const int undoCount = history.getUndoCount();
        if (!editor.step()) {
            ++refused;
            ASSERT_EQ(dumpSolid(s), before) << "refused step " << i;
            ASSERT_EQ(history.getUndoCount(), undoCount);
            continue;
        }
        ++applied;
        ++appliedByKind[editor.lastKind];
        std::string why;
        ASSERT_TRUE(s.checkIntegrity(&why)) << "step " << i << ": " << why;
        ASSERT_TRUE(s.eulerCharacteristicHolds()) << "step " << i;
        ASSERT_EQ(history.getUndoCount(), undoCount + 1);
        const std::string after = dumpSolid(s);
        ASSERT_TRUE(history.undo());
        ASSERT_EQ(dumpSolid(s), before) << "undo of step " << i;
        ASSERT_TRUE(history.redo());
        ASSERT_EQ(dumpSolid(s), after) << "redo of step " << i;
    }
    EXPECT_GT(applied, 300);
    // Every operator was applied some times (the cases of step()).
    for (int k : {0, 1, 2, 4, 6, 7, 8, 10, 11, 12, 13}) EXPECT_GT(appliedByKind[k], 3) << "case " << k;

    EXPECT_GT(refused, 100);
    const std::string end = dumpSolid(s);
    // Unwinds the whole run, checking links after each undo: commands must also be undone across
    // many steps, not just right after they were applied.
    while (history.canUndo()) {
        ASSERT_TRUE(history.undo());
        std::string why;
        ASSERT_TRUE(s.checkIntegrity(&why)) << why;
        ASSERT_TRUE(s.eulerCharacteristicHolds());
    }
    EXPECT_EQ(dumpSolid(s), start);
    while (history.canRedo()) ASSERT_TRUE(history.redo());
    EXPECT_EQ(dumpSolid(s), end);
}

}  // namespace
