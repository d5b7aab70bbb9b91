// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "solid/SolidTestSupport.h"
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidDatabase.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include "support/ErrorCapture.h"

namespace {

// Builds solids from single Euler operators and from the compound edits of vz_SolidEdit, then
// checks element counts, signed volume, undo history and refused edits. Expected counts are listed
// as vertices, edges, faces, loops, shells and genus, and fit V - E + F - (L - F) = 2(S - G); the
// drilled block gives 16 - 24 + 10 - 2 = 0. Later calls use the ids that earlier ones returned in
// vz_EulerMade, so their order matters.
constexpr double kPi = 3.14159265358979323846;

// Signed volume by the divergence theorem over every loop fanned from its
// first corner (rings run the other way and subtract): positive when every
// face looks outwards.
double signedVolume(const vz_Solid& s) {
    double v = 0;
    std::vector<vz_Vector> p;
    for (const vz_Loop* l : s.getLoops()) {
        l->getPositions(p);
        // Each triangle adds the signed volume of its tetrahedron with the origin. For a unit cube
        // with one corner at the origin, the three faces through that corner add 0 and the others
        // 1/3 each. Writing the bound as i + 1 < size keeps out loops of fewer than three points
        // without unsigned wrap-around.
        for (std::size_t i = 1; i + 1 < p.size(); ++i) v += dot(p[0], cross(p[i], p[i + 1])) / 6;
    }
    return v;
}

// Finds where a face passes a vertex, as the id the Euler operators take. Without such a corner it
// gives -1 instead of dereferencing null, and the failure shows up at the ASSERT around the
// operator.
int halfEdgeFrom(const vz_Solid& s, int faceId, int vertexId) {
    const vz_HalfEdge* h = s.findCorner(faceId, vertexId);
    return h ? h->getId() : -1;
}

TEST(SolidEdit, CubeBuiltStepByStepHasTheCountsAfterEveryOperator) {
    vz_Solid s;
    vz_EulerMade made;
    ASSERT_TRUE(s.mvfs({0, 0, 0}, &made));
    const int f0 = made.face;
    expectSolid(s, {1, 0, 1, 1, 1, 0}, "mvfs");
    int v = made.vertex;
    const vz_Vector square[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};  // clockwise seen from +z
    // square[0] is already there from mvfs, so the wire grows from index 1. After i = 3 it has 4
    // vertices and 3 edges in one loop: 4 - 3 + 1 = 2.
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(s.mev(halfEdgeFrom(s, f0, v), square[i], &made));
        v = made.vertex;
        expectSolid(s, {i + 1, i, 1, 1, 1, 0}, "mev " + std::to_string(i));
    }
    // Close the square: the new face runs 0, 1, 2, 3 (looks down), the old one up.
    const int h0 = s.findVertex(0)->getHalfEdge()->getId();
    ASSERT_TRUE(s.mef(h0, halfEdgeFrom(s, f0, 3), &made));
    expectSolid(s, {4, 4, 2, 2, 1, 0}, "mef");
    const int up = f0;
    // Sweeping adds one vertex, two edges and one side face per corner: 4 + 4 vertices, 4 + 8
    // edges and 2 + 4 faces.
    ASSERT_TRUE(vz_SolidEdit::sweepFace(&s, up, {0, 0, 1}));
    expectSolid(s, {8, 12, 6, 6, 1, 0}, "sweep");
    EXPECT_TRUE(s.isClosed());
    EXPECT_NEAR(signedVolume(s), 1.0, 1e-12);
    for (const vz_Face* f : s.getFaces()) EXPECT_EQ(f->getOuterLoop()->getLength(), 4);
}

TEST(SolidEdit, ThroughHoleByKfmrhMakesGenusOne) {
    vz_Solid s;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 2, 2, 1));
    // The top face is the one whose corners all lie at z = 0.5.
    int top = -1;
    std::vector<vz_Vector> p;
    for (const vz_Face* f : s.getFaces()) {
        f->getOuterLoop()->getPositions(p);
        bool high = true;
        for (const vz_Vector& q : p) high = high && q.z > 0.4;
        if (high) top = f->getId();
    }
    ASSERT_GE(top, 0);
    const vz_Vertex* corner = s.findCorner(top, s.findFace(top)->getOuterLoop()->getHalfEdge()->getVertex()->getId())
                                  ->getVertex();
    vz_EulerMade made;
    // A bridge from the corner to an inner square, the square drawn
    // counter-clockwise seen from above, then the bridge killed.
    ASSERT_TRUE(s.mev(s.findCorner(top, corner->getId())->getId(), {-0.5, -0.5, 0.5}, &made));
    const int bridge = made.edge;
    const int q0 = made.vertex;
    const vz_Vector inner[] = {{0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}, {-0.5, 0.5, 0.5}};
    int at = q0;
    for (const vz_Vector& q : inner) {
        ASSERT_TRUE(s.mev(halfEdgeFrom(s, top, at), q, &made));
        at = made.vertex;
    }
    // The half-edge from q0 along the square, and the one from the last corner.
    const vz_HalfEdge* fromQ0 = nullptr;
    // Two half-edges leave q0, one back along the bridge and one to the first inner point, so a
    // lookup by face and vertex would not settle which is meant. The search relies on the mev
    // calls having given consecutive vertex ids.
    for (const vz_Edge* e : s.getEdges())
        for (int side = 0; side < 2; ++side) {
            const vz_HalfEdge* h = e->getHalfEdge(side);
            if (h->getVertex()->getId() == q0 && h->getNext()->getVertex()->getId() == q0 + 1) fromQ0 = h;
        }
    ASSERT_NE(fromQ0, nullptr);
    ASSERT_TRUE(s.mef(fromQ0->getId(), halfEdgeFrom(s, top, at), &made));
    const int innerFace = made.face;
    // Without the bridge the top's single loop falls into two, and q0 names the end whose part
    // becomes the ring: one edge less, one loop more.
    ASSERT_TRUE(s.kemr(bridge, q0, &made));
    expectSolid(s, {12, 16, 7, 8, 1, 0}, "inner square as a ring of the top");
    // Dig the square down through the block, then open the bottom.
    ASSERT_TRUE(vz_SolidEdit::sweepFace(&s, innerFace, {0, 0, -1}));
    int bottom = -1;
    for (const vz_Face* f : s.getFaces()) {
        f->getOuterLoop()->getPositions(p);
        bool low = true;
        for (const vz_Vector& q : p) low = low && q.z < -0.4;
        // The floor of the pit lies at z = -0.5 as well. Its id rules it out, and so would its
        // corners at |x| = 0.5, while the block's bottom reaches |x| = 1.
        if (low && f->getId() != innerFace && p.size() == 4 && std::fabs(p[0].x) > 0.9) bottom = f->getId();
    }
    ASSERT_GE(bottom, 0);
    // The pit's floor stops being a face and its loop becomes a ring of the bottom: 11 faces
    // become 10, the 12 loops stay. Both faces belong to one shell, so the genus rises to 1
    // instead of two shells merging.
    ASSERT_TRUE(s.kfmrh(bottom, innerFace));
    expectSolid(s, {16, 24, 10, 12, 1, 1}, "block with a through hole");
    EXPECT_NEAR(signedVolume(s), 2 * 2 * 1 - 1 * 1 * 1, 1e-12);
}

struct PrimitiveCase {
    const char* name;
    std::function<bool(vz_Solid*)> make;
    SolidCounts counts;
    // Zero or less means no exact value: the test then only brackets the volume, and tolerance is
    // not read.
    double volume;
    double tolerance;
};

// Sums n triangles around the centre, so r reaches to the corners, not to the flats. For n = 6, r
// = 2, h = 3: 0.5 * 6 * 4 * 0.866 * 3 = 31.18.
double prismVolume(int n, double r, double h) { return 0.5 * n * r * r * std::sin(2 * kPi / n) * h; }

TEST(SolidEdit, PrimitivesAreClosedOutwardAndOfTheirVolume) {
    const std::vector<vz_Vector> ell = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    // Same outline, opposite turn: the volume must still come out positive. The area is 2 + 1 = 3,
    // which times height 2 gives 6.
    std::vector<vz_Vector> reversedEll(ell.rbegin(), ell.rend());
    // A vase: cone below, cylinder above, flat top (volume by Pappus).
    const std::vector<vz_Vector> vase = {{0, 0, 0}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
    // The sphere's 56 edges are 8 meridians of 4 segments plus 3 rings of 8. The vase has 2 poles
    // and 2 rings of 64, so 130 vertices and 3 * 64 + 2 * 64 = 320 edges. Its 64-sided
    // cross-section encloses about 0.0067 less than the round body, hence the wide tolerance of
    // 0.01.
    const PrimitiveCase cases[] = {
        {"block", [](vz_Solid* s) { return vz_SolidEdit::makeBlock(s, 1, 2, 3); }, {8, 12, 6, 6, 1, 0}, 6, 1e-12},
        {"hexagonal prism", [](vz_Solid* s) { return vz_SolidEdit::makePrism(s, 6, 2, 3); },
         {12, 18, 8, 8, 1, 0}, prismVolume(6, 2, 3), 1e-9},
        {"concave extrusion", [&](vz_Solid* s) { return vz_SolidEdit::makeExtrusion(s, ell, {0, 0, 2}); },
         {12, 18, 8, 8, 1, 0}, 6, 1e-12},
        {"extrusion of a clockwise polygon",
         [&](vz_Solid* s) { return vz_SolidEdit::makeExtrusion(s, reversedEll, {0, 0, 2}); },
         {12, 18, 8, 8, 1, 0}, 6, 1e-12},
        // 8 meridians, 4 bands: 2 poles + 3 rings of 8.
        {"sphere", [](vz_Solid* s) { return vz_SolidEdit::makeSphere(s, 1, 8, 4); }, {26, 56, 32, 32, 1, 0}, -1, 0},
        {"vase", [&](vz_Solid* s) { return vz_SolidEdit::makeRevolution(s, vase, 64); },
         {130, 320, 192, 192, 1, 0}, kPi * (1.0 / 3 + 1) * 1, 0.01},
    };
    for (const PrimitiveCase& c : cases) {
        vz_Solid s;
        ASSERT_TRUE(c.make(&s)) << c.name;
        expectSolid(s, c.counts, c.name);
        EXPECT_TRUE(s.isClosed()) << c.name;
        if (c.volume > 0) {
            EXPECT_NEAR(signedVolume(s), c.volume, c.tolerance) << c.name;
        } else {
            EXPECT_GT(signedVolume(s), 0) << c.name;
            EXPECT_LT(signedVolume(s), 4 * kPi / 3) << c.name;
        }
    }
}

TEST(SolidEdit, GlueJoinsTwoBlocksAlongMatchingFaces) {
    vz_Solid s;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
    // Faces made after this point get ids from here on, which tells the two blocks apart below.
    const int firstFaces = s.getFaces().getNextId();
    ASSERT_TRUE(vz_SolidEdit::makeExtrusion(&s, {{-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}, {-0.5, 0.5, 0.5}},
                                            {0, 0, 1}));
    ASSERT_EQ(s.getShellCount(), 2);
    // The top of the first block and the bottom of the second.
    auto faceAt = [&](double z, bool second) {
        std::vector<vz_Vector> p;
        for (const vz_Face* f : s.getFaces()) {
            // Both faces sought lie at z = 0.5, so the plane alone cannot tell them apart; the id
            // range skips the other block.
            if ((f->getId() >= firstFaces) != second) continue;
            f->getOuterLoop()->getPositions(p);
            bool on = true;
            for (const vz_Vector& q : p) on = on && std::fabs(q.z - z) < 1e-12;
            if (on) return f->getId();
        }
        return -1;
    };
    const int top = faceAt(0.5, false), bottom = faceAt(0.5, true);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    vz_SolidHistory history(&s);
    const std::string before = dumpSolid(s);
    ErrorCapture cap;
    ASSERT_TRUE(vz_SolidEdit::glue(&s, top, bottom)) << cap.take();
    // Two blocks have 16 vertices, 24 edges and 12 faces. The seam merges 4 vertex pairs and 4
    // edge pairs and removes both glued faces, leaving 12, 20 and 10 in one shell.
    expectSolid(s, {12, 20, 10, 10, 1, 0}, "glued");
    EXPECT_NEAR(signedVolume(s), 2, 1e-12);
    EXPECT_EQ(history.getUndoCount(), 1);
    EXPECT_EQ(history.getUndoName(), "glue");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpSolid(s), before);
}

// Tries equal instead of reversed corner order, a face with itself, an unknown id and faces with
// common vertices. The reports are gathered over all calls and searched by text, so their order is
// not fixed.
TEST(SolidEdit, GlueRefusesFacesThatDoNotMatch) {
    vz_Solid s;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));  // the same place: faces match, not reversed
    const std::string before = dumpSolid(s);
    ErrorCapture cap;
    EXPECT_FALSE(vz_SolidEdit::glue(&s, 0, 6));  // the two bottoms: same order, not reversed
    EXPECT_FALSE(vz_SolidEdit::glue(&s, 0, 0));
    EXPECT_FALSE(vz_SolidEdit::glue(&s, 0, 99));
    EXPECT_FALSE(vz_SolidEdit::glue(&s, 0, 2));  // neighbours share vertices
    const std::string reports = cap.take();
    EXPECT_NE(reports.find("vz_SolidEdit::glue -- ErrorCode 1\nMatch Error"), std::string::npos) << reports;
    EXPECT_NE(reports.find("Topology Error: the faces share vertex"), std::string::npos) << reports;
    EXPECT_EQ(dumpSolid(s), before);
}

TEST(SolidEdit, EditsAreSingleCommandsInABoundedHistory) {
    vz_Solid s;
    // Attached to the empty solid, so making the block is itself a command and fills the first of
    // three places.
    vz_SolidHistory history(&s, 3);
    const std::string empty = dumpSolid(s);
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
    const std::string block = dumpSolid(s);
    ASSERT_TRUE(vz_SolidEdit::sweepFace(&s, 1, {0, 0, 1}));
    const std::string swept = dumpSolid(s);
    ASSERT_TRUE(vz_SolidEdit::moveVertex(&s, 0, {-1, -1, -1}));
    EXPECT_EQ(history.getUndoCount(), 3);
    EXPECT_EQ(history.getUndoName(), "");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpSolid(s), swept);
    EXPECT_EQ(history.getUndoName(), "sweep");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpSolid(s), block);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpSolid(s), empty);
    EXPECT_FALSE(history.undo());
    while (history.redo()) {}
    // A fourth command drops the oldest (the block).
    ASSERT_TRUE(s.moveVertex(0, {-2, -2, -2}));
    EXPECT_EQ(history.getUndoCount(), 3);
    // The three undos now stop at the block, because the command that made it can no longer be
    // undone.
    while (history.undo()) {}
    EXPECT_EQ(dumpSolid(s), block);
    // A new command after undo drops what could be redone.
    ASSERT_TRUE(history.redo());
    // At this point the sweep is redone and two moves still wait for redo; this new command
    // discards them.
    ASSERT_TRUE(s.moveVertex(1, {5, 5, 5}));
    EXPECT_FALSE(history.canRedo());
    // Lowering the limit trims at once: of the sweep and the move just made, one stays.
    history.setMaxCommands(1);
    EXPECT_EQ(history.getUndoCount(), 1);
}

TEST(SolidEdit, AnUncommittedTransactionRollsBack) {
    vz_Solid s;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
    vz_SolidHistory history(&s);
    const std::string before = dumpSolid(s);
    {
        // Nothing here commits t, so leaving the block undoes all that was done inside, and the
        // history gains no command.
        vz_SolidTransaction t(&s, "abandoned");
        ASSERT_TRUE(vz_SolidEdit::sweepFace(&s, 1, {0, 0, 1}));  // nested: joins the outer one
        ASSERT_TRUE(s.moveVertex(2, {9, 9, 9}));
        EXPECT_FALSE(history.undo());  // not while a transaction is open
        // Starts after the undo attempt, so the text compared below holds just the reports of
        // clear and buildFromArrays.
        ErrorCapture cap;
        s.clear();
        const vz_Vector points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const int tri[] = {0, 1, 2};
        EXPECT_FALSE(s.buildFromArrays(1, 3, tri, 3, points, 0));
        EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Solid", "clear", 1, "Edit Error: a transaction is open.") +
                                  ErrorCapture::report("vz_Solid", "buildFromArrays", 8,
                                                       "Edit Error: a transaction is open."));
    }
    EXPECT_EQ(dumpSolid(s), before);
    EXPECT_EQ(history.getUndoCount(), 0);
}

TEST(SolidEdit, EditsRefuseBadArgumentsAndLeaveTheSolidUnchanged) {
    const std::vector<vz_Vector> line = {{0, 0, 0}, {1, 0, 0}};
    const std::vector<vz_Vector> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<vz_Vector> twice = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The profile turns about the z axis, so its two end points have to lie at x = 0; this one
    // starts at x = 0.5.
    const std::vector<vz_Vector> offAxis = {{0.5, 0, 0}, {1, 0, 1}, {0, 0, 2}};
    struct Case {
        const char* name;
        std::function<bool(vz_Solid*)> edit;
    };
    const Case cases[] = {
        {"block of zero size", [](vz_Solid* s) { return vz_SolidEdit::makeBlock(s, 1, 0, 1); }},
        {"prism of two sides", [](vz_Solid* s) { return vz_SolidEdit::makePrism(s, 2, 1, 1); }},
        {"lamina of two points", [&](vz_Solid* s) { return vz_SolidEdit::makeLamina(s, line); }},
        {"lamina with a repeated point", [&](vz_Solid* s) { return vz_SolidEdit::makeLamina(s, twice); }},
        {"extrusion in its own plane",
         [&](vz_Solid* s) { return vz_SolidEdit::makeExtrusion(s, square, {1, 0, 0}); }},
        {"revolution with a pole off the axis",
         [&](vz_Solid* s) { return vz_SolidEdit::makeRevolution(s, offAxis, 8); }},
        {"sphere of one ring", [](vz_Solid* s) { return vz_SolidEdit::makeSphere(s, 1, 8, 1); }},
        {"sweep of a stale face", [](vz_Solid* s) { return vz_SolidEdit::sweepFace(s, 77, {0, 0, 1}); }},
        {"sweep by nothing", [](vz_Solid* s) { return vz_SolidEdit::sweepFace(s, 1, {0, 0, 0}); }},
        {"move to infinity",
         [](vz_Solid* s) { return vz_SolidEdit::moveVertex(s, 0, {INFINITY, 0, 0}); }},
        {"no solid", [](vz_Solid*) { return vz_SolidEdit::makeBlock(nullptr, 1, 1, 1); }},
    };
    // Each case gets a fresh block and a history attached after it, so a count of 0 shows that the
    // refused edit left no command.
    for (const Case& c : cases) {
        vz_Solid s;
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
        vz_SolidHistory history(&s);
        const std::string before = dumpSolid(s);
        ErrorCapture cap;
        EXPECT_FALSE(c.edit(&s)) << c.name;
        EXPECT_FALSE(cap.take().empty()) << c.name;
        EXPECT_EQ(dumpSolid(s), before) << c.name;
        EXPECT_EQ(history.getUndoCount(), 0) << c.name;
    }
}

TEST(SolidDatabase, CreatesFindsIteratesAndDestroysSolids) {
    vz_SolidDatabase db;
    vz_Solid* a = db.createSolid();
    vz_Solid* b = db.createSolid();
    EXPECT_EQ(a->getId(), 1);
    EXPECT_EQ(b->getId(), 2);
    EXPECT_EQ(a->getType(), VZ_SOLID);
    EXPECT_EQ(db.findSolid(2), b);
    EXPECT_EQ(db.getSolids(), (std::vector<vz_Solid*>{a, b}));
    ASSERT_TRUE(vz_SolidEdit::makeBlock(b, 1, 1, 1));
    vz_SolidHistory history(b);
    ASSERT_TRUE(b->moveVertex(0, {1, 1, 1}));
    EXPECT_TRUE(db.destroySolid(2));
    EXPECT_FALSE(history.isAttached());  // the history outlives its solid safely
    EXPECT_FALSE(history.undo());
    ErrorCapture cap;
    EXPECT_FALSE(db.destroySolid(2));
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_SolidDatabase", "destroySolid", 1, "Id Error: no solid 2."));
    EXPECT_EQ(db.findSolid(2), nullptr);
    // Ids are not reused: 2 stays free after the destroy and the next solid gets 3, so an old id
    // cannot name a new solid.
    EXPECT_EQ(db.createSolid()->getId(), 3);
    EXPECT_EQ(db.getSolidCount(), 2);
}

}  // namespace
