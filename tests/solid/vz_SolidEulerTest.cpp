// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "solid/SolidTestSupport.h"
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include "support/ErrorCapture.h"

namespace {

// The half-edge of face f starting at the loop's first corner, and the one
// after it.
int firstOf(const vz_Solid& s, int f) { return s.findFace(f)->getOuterLoop()->getHalfEdge()->getId(); }
// Starts at the other end of firstOf's edge. Passing both to mef therefore adds a second edge
// between the same two vertices.
int secondOf(const vz_Solid& s, int f) { return s.findFace(f)->getOuterLoop()->getHalfEdge()->getNext()->getId(); }
// Needs a live half-edge that has an edge, which the one of a lone vertex does not; the caller has
// to ensure it.
int edgeOf(const vz_Solid& s, int halfEdge) { return s.findHalfEdge(halfEdge)->getEdge()->getId(); }

// One refused call. prepare runs on a fresh block and may leave an id in remembered; op then has
// to return false, and the report must open with method and code.
struct BadCase {
    const char* name;
    // Brings the solid (a unit block, other: a larger solid) where the case needs it.
    std::function<void(vz_Solid& s, int& remembered)> prepare;
    std::function<bool(vz_Solid& s, const vz_Solid& other, int remembered)> op;
    const char* method;
    // Across the cases, 1 stands for an id the solid does not have, 2 for elements that do not fit
    // together, 3 for a result with an empty loop or an edge from a vertex to itself, and 4 for a
    // non-finite position.
    int code;
};

TEST(SolidEuler, RefusedOperatorsReportAndLeaveTheSolidUnchanged) {
    auto none = [](vz_Solid&, int&) {};
    // Kills a strut and remembers its edge: the id is stale afterwards.
    auto killStrut = [](vz_Solid& s, int& edge) {
        vz_EulerMade made;
        ASSERT_TRUE(s.mev(firstOf(s, 0), {0, 0, 0}, &made));
        edge = made.edge;
        ASSERT_TRUE(s.kev(made.edge, made.vertex));
    };
    auto strut = [](vz_Solid& s, int& edge) {
        vz_EulerMade made;
        ASSERT_TRUE(s.mev(firstOf(s, 0), {0, 0, 0}, &made));
        edge = made.edge;
    };
    // A 2-gon: a second edge along the first edge of face 0.
    auto twoGon = [](vz_Solid& s, int& edge) {
        edge = edgeOf(s, firstOf(s, 0));
        ASSERT_TRUE(s.mef(firstOf(s, 0), secondOf(s, 0)));
    };
    // A ring in face 0: a strut whose far end becomes a lone-vertex ring.
    auto ring = [](vz_Solid& s, int& loop) {
        vz_EulerMade made;
        ASSERT_TRUE(s.mev(firstOf(s, 0), {0, 0, -0.5}, &made));
        // The strut's far end carries nothing else, so removing the edge leaves that vertex alone
        // in its own loop.
        ASSERT_TRUE(s.kemr(made.edge, made.vertex, &made));
        loop = made.loop;
    };
    // Ids taken from the other solid are the highest of a sphere with 240 edges and 128 faces,
    // against 12 and 6 in the block, so they lie beyond those of the block. The killed-edge cases
    // instead use an id that was valid once.
    const BadCase cases[] = {
        {"mev on a half-edge only the other solid has", none,
         [](vz_Solid& s, const vz_Solid& o, int) { return s.mev(o.getHalfEdges().getNextId() - 1, {0, 0, 0}); },
         "mev", 1},
        {"kev on an edge only the other solid has", none,
         [](vz_Solid& s, const vz_Solid& o, int) { return s.kev(o.getEdges().getNextId() - 1, 0); }, "kev", 1},
        {"kef on a face only the other solid has", none,
         [](vz_Solid& s, const vz_Solid& o, int) { return s.kef(0, o.getFaces().getNextId() - 1); }, "kef", 1},
        {"kev on a killed edge", killStrut, [](vz_Solid& s, const vz_Solid&, int e) { return s.kev(e, 0); }, "kev",
         1},
        {"kemr on a killed edge", killStrut, [](vz_Solid& s, const vz_Solid&, int e) { return s.kemr(e, 0); },
         "kemr", 1},
        {"kvfs on a negative id", none, [](vz_Solid& s, const vz_Solid&, int) { return s.kvfs(-1); }, "kvfs", 1},
        {"mev at a non-finite position", none,
         [](vz_Solid& s, const vz_Solid&, int) { return s.mev(0, {NAN, 0, 0}); }, "mev", 4},
        {"mvfs at infinity", none, [](vz_Solid& s, const vz_Solid&, int) { return s.mvfs({0, INFINITY, 0}); },
         "mvfs", 4},
        {"mev between half-edges of different vertices", none,
         [](vz_Solid& s, const vz_Solid&, int) { return s.mev(firstOf(s, 0), secondOf(s, 0), {0, 0, 0}); }, "mev",
         2},
        {"mef on one half-edge (an empty loop)", none,
         [](vz_Solid& s, const vz_Solid&, int) { return s.mef(firstOf(s, 0), firstOf(s, 0)); }, "mef", 3},
        {"mef across two faces", none,
         [](vz_Solid& s, const vz_Solid&, int) { return s.mef(firstOf(s, 0), secondOf(s, 1)); }, "mef", 2},
        {"mef between two corners of one vertex", strut,
         [](vz_Solid& s, const vz_Solid&, int e) {
             // The strut's loop passes its start vertex twice.
             const vz_HalfEdge* in = s.findEdge(e)->getHalfEdge(0);
             // Going to the mate and then to its next turns around the start vertex, so both
             // half-edges leave one vertex and the new edge would join it to itself.
             return s.mef(in->getId(), in->getMate()->getNext()->getId());
         },
         "mef", 3},
        {"kev that leaves an edge from a vertex to itself", twoGon,
         [](vz_Solid& s, const vz_Solid&, int e) {
             // The two edges share both ends, so merging them along one would leave the other
             // running from a vertex to itself.
             return s.kev(e, s.findEdge(e)->getHalfEdge(0)->getVertex()->getId());
         },
         "kev", 3},
        {"kev of a vertex that is not on the edge", none,
         [](vz_Solid& s, const vz_Solid&, int) {
             const vz_HalfEdge* h = s.findHalfEdge(firstOf(s, 0));
             // Two steps along the four-cornered face lead to the opposite corner, which is
             // neither end of the first edge.
             return s.kev(h->getEdge()->getId(), h->getNext()->getNext()->getVertex()->getId());
         },
         "kev", 2},
        {"kef on a strut (one face on both sides)", strut,
         [](vz_Solid& s, const vz_Solid&, int e) { return s.kef(e, 0); }, "kef", 2},
        {"kef of a face with a ring", ring,
         [](vz_Solid& s, const vz_Solid&, int) { return s.kef(edgeOf(s, firstOf(s, 0)), 0); }, "kef", 2},
        {"kemr of an edge between two faces", none,
         [](vz_Solid& s, const vz_Solid&, int) { return s.kemr(edgeOf(s, firstOf(s, 0)), 0); }, "kemr", 2},
        {"mekr into the outer loop", ring,
         [](vz_Solid& s, const vz_Solid&, int l) {
             // The second half-edge names the loop to be killed, which has to be a ring; with the
             // arguments the other way round the call is valid.
             return s.mekr(s.findLoop(l)->getHalfEdge()->getId(), firstOf(s, 0));
         },
         "mekr", 2},
        {"mekr across faces", ring,
         [](vz_Solid& s, const vz_Solid&, int l) { return s.mekr(firstOf(s, 1), s.findLoop(l)->getHalfEdge()->getId()); },
         "mekr", 2},
        {"kfmrh of a face into itself", none, [](vz_Solid& s, const vz_Solid&, int) { return s.kfmrh(2, 2); },
         "kfmrh", 2},
        {"mfkrh of an outer loop", none,
         [](vz_Solid& s, const vz_Solid&, int) { return s.mfkrh(0, s.findFace(0)->getOuterLoop()->getId()); },
         "mfkrh", 2},
        {"mfkrh of another face's ring", ring,
         [](vz_Solid& s, const vz_Solid&, int l) { return s.mfkrh(1, l); }, "mfkrh", 2},
        {"kvfs of a face with edges", none, [](vz_Solid& s, const vz_Solid&, int) { return s.kvfs(0); }, "kvfs", 2},
        {"moveVertex of a stale vertex", none,
         [](vz_Solid& s, const vz_Solid&, int) { return s.moveVertex(s.getVertices().getNextId(), {0, 0, 0}); },
         "moveVertex", 1},
    };
    vz_Solid other;
    ASSERT_TRUE(vz_SolidEdit::makeSphere(&other, 1, 16, 8));
    for (const BadCase& c : cases) {
        vz_Solid s;
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
        int remembered = -1;
        c.prepare(s, remembered);
        // Attached after prepare, so the operators that set the case up are not counted and 0
        // commands means the refused call left none.
        vz_SolidHistory history(&s);
        const std::string before = dumpSolid(s);
        ErrorCapture cap;
        EXPECT_FALSE(c.op(s, other, remembered)) << c.name;
        const std::string report = cap.take();
        const std::string head = std::string("vz_Solid::") + c.method + " -- ErrorCode " + std::to_string(c.code) + "\n";
        // rfind with position 0 tests for a prefix only, so the rest of the message stays free.
        EXPECT_EQ(report.rfind(head, 0), 0u) << c.name << ": " << report;
        EXPECT_EQ(dumpSolid(s), before) << c.name;
        EXPECT_EQ(history.getUndoCount(), 0) << c.name;
        std::string why;
        EXPECT_TRUE(s.checkIntegrity(&why)) << c.name << ": " << why;
    }
}

// Runs the pairs one after another on one solid, so each inverse has to bring the counts back
// before the next pair starts. Counts are compared rather than dumps, because remade elements get
// new ids.
TEST(SolidEuler, EveryOperatorAndItsInverseRestoreTheSolid) {
    // Each pair on a fresh block: apply, check counts, apply the inverse.
    vz_Solid s;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
    const std::string block = dumpSolid(s);
    vz_EulerMade made;
    ASSERT_TRUE(s.mvfs({5, 5, 5}, &made));
    // The lone point is a shell of its own: 9 - 12 + 7 = 4, twice the two shells.
    expectSolid(s, {9, 12, 7, 7, 2, 0}, "mvfs");
    ASSERT_TRUE(s.kvfs(made.face));
    ASSERT_TRUE(s.mev(firstOf(s, 0), {0, 0, -0.5}, &made));
    expectSolid(s, {9, 13, 6, 6, 1, 0}, "mev");
    const int strutVertex = made.vertex, strutEdge = made.edge;
    ASSERT_TRUE(s.kemr(strutEdge, strutVertex, &made));
    expectSolid(s, {9, 12, 6, 7, 1, 0}, "kemr: a lone vertex ring");
    const int ringLoop = made.loop;
    // A ring turned into a face of its own is no longer tied to the block, so a second shell
    // appears; the kfmrh below joins the shells again instead of adding a handle.
    ASSERT_TRUE(s.mfkrh(0, ringLoop, &made));
    expectSolid(s, {9, 12, 7, 7, 2, 0}, "mfkrh: the ring as its own face");
    ASSERT_TRUE(s.kfmrh(0, made.face));
    // The ring's loop id has survived mfkrh and kfmrh. mekr makes a new edge, so the kev after it
    // takes made.edge, while strutVertex still names the same vertex.
    ASSERT_TRUE(s.mekr(firstOf(s, 0), s.findLoop(ringLoop)->getHalfEdge()->getId(), &made));
    expectSolid(s, {9, 13, 6, 6, 1, 0}, "mekr");
    ASSERT_TRUE(s.kev(made.edge, strutVertex));
    expectSolid(s, {8, 12, 6, 6, 1, 0}, "kev");
    const int h = firstOf(s, 0);
    // Two steps on is the opposite corner of the four-cornered face, so the diagonal splits it
    // into two triangles.
    ASSERT_TRUE(s.mef(h, s.findHalfEdge(h)->getNext()->getNext()->getId(), &made));
    expectSolid(s, {8, 13, 7, 7, 1, 0}, "mef: a diagonal");
    ASSERT_TRUE(s.kef(made.edge, made.face));
    expectSolid(s, {8, 12, 6, 6, 1, 0}, "kef");
    // Geometry and topology are back; the ids of the remade elements moved on.
    std::string why;
    EXPECT_TRUE(s.checkIntegrity(&why)) << why;
}

TEST(SolidEuler, SecondHistoryOnASolidIsRefused) {
    vz_Solid s;
    vz_SolidHistory first(&s);
    ErrorCapture cap;
    // The constructor reports the refusal and leaves the object detached; the solid stays with the
    // history it already had.
    vz_SolidHistory second(&s);
    EXPECT_TRUE(first.isAttached());
    EXPECT_FALSE(second.isAttached());
    EXPECT_EQ(s.getHistory(), &first);
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_SolidHistory", "vz_SolidHistory", 1,
                                               "Solid Error: the solid already has a history."));
}

}  // namespace
