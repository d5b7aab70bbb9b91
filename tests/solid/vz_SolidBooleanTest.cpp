// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "solid/SolidTestSupport.h"
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include <vz/solid/vz_SolidPredicates.h>
#include "support/ErrorCapture.h"

namespace {

// Turns the solid by angle about the unit axis, then moves it by offset.
void place(vz_Solid* s, vz_Vector axis, double angle, const vz_Vector& offset) {
    // Callers pass axes of other lengths, such as (0.3, 0.5, 0.8), so the axis is scaled to length
    // one here. The rotation formula below needs that, and a zero axis would divide by zero.
    axis = axis * (1.0 / axis.length());
    const double c = std::cos(angle), sn = std::sin(angle);
    // The ids are collected first, so the walk over the vertex list is finished before the first
    // vertex moves.
    std::vector<int> ids;
    for (const vz_Vertex* v : s->getVertices()) ids.push_back(v->getId());
    for (int id : ids) {
        const vz_Vector p = s->findVertex(id)->getPosition();
        // Rodrigues' rotation formula. About z it takes (1, 0, 0) to (c, sn, 0). At angle 0 the
        // cosine is exactly 1 and the sine exactly 0, so r equals p without rounding. The touching
        // tests rely on this to keep their coordinates on the grid.
        const vz_Vector r = p * c + cross(axis, p) * sn + axis * (dot(axis, p) * (1 - c));
        // A failed ASSERT returns from this helper alone. The calling test runs on with a partly
        // moved solid, though it is already marked as failed.
        ASSERT_TRUE(s->moveVertex(id, r + offset));
    }
}

// An empty solid counts as volume 0 without asking vz_MassProperties, so empty intersections can
// be compared like other results. The check is an EXPECT because gtest's ASSERT macros need a
// function that returns void.
double volumeOf(const vz_Solid& s) {
    if (s.isEmpty()) return 0.0;
    vz_MassProperties m;
    EXPECT_TRUE(m.compute(s));
    return m.getVolume();
}

void expectValid(const vz_Solid& s, const std::string& what) {
    SCOPED_TRACE(what);
    // An empty solid passes here, so a test that wants a non-empty result has to find that out
    // through its volume, shell or face counts.
    if (s.isEmpty()) return;
    std::string why;
    EXPECT_TRUE(s.checkIntegrity(&why)) << why;
    EXPECT_TRUE(s.eulerCharacteristicHolds());
    EXPECT_TRUE(s.isClosed());
}

// A copy of a solid whose faces have no rings, through the array build.
void copyOuterLoops(const vz_Solid& from, vz_Solid* to) {
    // A block turns into eight positions, six corner counts of 4 and 24 indices. The map takes a
    // vertex id to its place in pos. It is sized by the next free id rather than by the vertex
    // count, so gaps in the ids do no harm, and unused ids keep -1.
    std::vector<vz_Vector> pos;
    std::vector<int> corners, idx;
    std::vector<int> map(static_cast<std::size_t>(from.getVertices().getNextId()), -1);
    for (const vz_Vertex* x : from.getVertices()) {
        map[static_cast<std::size_t>(x->getId())] = static_cast<int>(pos.size());
        pos.push_back(x->getPosition());
    }
    for (const vz_Face* f : from.getFaces()) {
        const vz_HalfEdge* h = f->getOuterLoop()->getHalfEdge();
        int n = 0;
        // Follows the loop once round until it is back at its first half-edge. The test comes last
        // because the walk starts on the very half-edge that ends it. Inner loops are not visited,
        // so a face with a ring would lose its hole.
        do {
            idx.push_back(map[static_cast<std::size_t>(h->getVertex()->getId())]);
            ++n;
            h = h->getNext();
        } while (h != f->getOuterLoop()->getHalfEdge());
        corners.push_back(n);
    }
    ASSERT_TRUE(to->buildFromArrays(static_cast<int>(corners.size()), corners.data(), idx.data(),
                                    static_cast<int>(pos.size()), pos.data()));
}

// The result of one boolean on copies made by the two makers.
struct Result {
    bool ok;
    double volume;
    int shells, genus, faces;
};

// The result of combine lands in a, which is then checked and measured; b just supplies the other
// shape. Both solids are built afresh on each call, so table cases cannot affect one another. The
// caller has to look at ok before it trusts the numbers, since they are read from a even after a
// refusal.
Result combined(const std::function<void(vz_Solid*)>& makeA, const std::function<void(vz_Solid*)>& makeB,
                vz_SolidBooleanKind kind) {
    vz_Solid a, b;
    makeA(&a);
    makeB(&b);
    const bool ok = vz_SolidEdit::combine(&a, &b, kind);
    expectValid(a, "result");
    return {ok, volumeOf(a), a.getShellCount(), a.getGenus(), a.getFaceCount()};
}

TEST(SolidPredicates, Orient3dIsExactWhereRoundingFails) {
    const vz_Vector a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // This fixes the sign convention: a, b, c run counterclockwise seen from +z, and a point below
    // their plane gives 1, one above it -1.
    EXPECT_EQ(vz_SolidPredicates::orient3d(a, b, c, {0.3, 0.3, -1}), 1);
    EXPECT_EQ(vz_SolidPredicates::orient3d(a, b, c, {0.3, 0.3, 1}), -1);
    // Points on a plane through far-away points, where a rounded determinant
    // gives noise: the tiny offsets must still decide.
    const vz_Vector p(1e8 + 0.5, 1e8 + 0.25, 3.0), q(1e8 + 1.5, 1e8 + 0.75, 3.0), r(1e8 - 2.0, 1e8 + 3.0, 3.0);
    // The coordinates near 1e8 are multiples of 0.25 and so exact in a double, which makes the
    // four points truly coplanar. The next two checks move the last point by one floating-point
    // step, about 4.4e-16 at 3.0, while products of the coordinates reach about 1e16.
    EXPECT_EQ(vz_SolidPredicates::orient3d(p, q, r, {1e8 + 7.0, 1e8 - 5.0, 3.0}), 0);
    EXPECT_EQ(vz_SolidPredicates::orient3d(p, q, r, {1e8 + 7.0, 1e8 - 5.0, std::nextafter(3.0, 4.0)}), -1);
    EXPECT_EQ(vz_SolidPredicates::orient3d(p, q, r, {1e8 + 7.0, 1e8 - 5.0, std::nextafter(3.0, 2.0)}), 1);
    // Four points on one plane, not axis-aligned: 0.1 steps are not exact in
    // binary, so the exact answer is the sign of the rounding itself; it must
    // agree with itself under an even permutation.
    const vz_Vector s(0.1, 0.2, 0.3), t(0.4, 0.5, 0.6), u(0.7, 0.8, 1.0), w(0.3, 0.1, 0.9);
    EXPECT_EQ(vz_SolidPredicates::orient3d(s, t, u, w), vz_SolidPredicates::orient3d(t, u, s, w));
    // Swapping two points is an odd permutation, so the sign must flip, whereas the cyclic shift
    // in the check before must keep it.
    EXPECT_EQ(vz_SolidPredicates::orient3d(s, t, u, w), -vz_SolidPredicates::orient3d(t, s, u, w));
}

TEST(SolidBoolean, KnownCasesHaveTheirVolumeShellsAndGenus) {
    // These makers return a lambda that runs later, from the case table. It captures by value
    // because the parameters of the outer call are gone by then.
    const auto block = [](double sx, double sy, double sz, vz_Vector at, double turn) {
        return [=](vz_Solid* s) {
            ASSERT_TRUE(vz_SolidEdit::makeBlock(s, sx, sy, sz));
            place(s, {0.3, 0.5, 0.8}, turn, at);
        };
    };
    const auto prism = [](int sides, double r, double h, vz_Vector at) {
        return [=](vz_Solid* s) {
            ASSERT_TRUE(vz_SolidEdit::makePrism(s, sides, r, h));
            // Turning about z keeps the prism upright with its base at the height in at. Its ends
            // therefore stay parallel to the top and bottom of an unturned block.
            place(s, {0, 0, 1}, 0.1, at);
        };
    };
    const auto sphere = [](double r, vz_Vector at) {
        return [=](vz_Solid* s) {
            ASSERT_TRUE(vz_SolidEdit::makeSphere(s, r, 12, 6));
            place(s, {1, 0.2, 0.1}, 0.3, at);
        };
    };
    vz_Solid probe;
    ASSERT_TRUE(vz_SolidEdit::makePrism(&probe, 16, 0.5, 4));
    // Measured on an unplaced prism, as a rigid move does not change the volume. The block is 4 by
    // 4 by 2, so 32, and spans z from -1 to 1. The prism spans -2 to 2, so half of it lies inside,
    // which is why the cases below use prismVolume / 2.
    const double prismVolume = volumeOf(probe);
    struct Case {
        const char* what;
        std::function<void(vz_Solid*)> a, b;
        vz_SolidBooleanKind kind;
        // A negative volume means that the volume is not compared; shells and genus still are.
        double volume;
        int shells, genus;
    };
    const Case cases[] = {
        // A prism right through a block: a hole, genus 1; the block's top and
        // bottom become faces with a ring each.
        {"block minus prism through it", block(4, 4, 2, {0, 0, 0}, 0.0), prism(16, 0.5, 4, {0.1, 0.05, -2}),
         VZ_SOLID_DIFFERENCE, 32.0 - prismVolume / 2, 1, 1},
        {"block union prism through it", block(4, 4, 2, {0, 0, 0}, 0.0), prism(16, 0.5, 4, {0.1, 0.05, -2}),
         VZ_SOLID_UNION, 32.0 + prismVolume / 2, 1, 0},
        {"block and prism through it", block(4, 4, 2, {0, 0, 0}, 0.0), prism(16, 0.5, 4, {0.1, 0.05, -2}),
         VZ_SOLID_INTERSECTION, prismVolume / 2, 1, 0},
        // A sphere inside a block: a cavity, two shells.
        {"block minus sphere inside", block(4, 4, 4, {0, 0, 0}, 0.2), sphere(1, {0.1, 0.2, 0.3}),
         VZ_SOLID_DIFFERENCE, -1, 2, 0},
        {"block union sphere inside", block(4, 4, 4, {0, 0, 0}, 0.2), sphere(1, {0.1, 0.2, 0.3}), VZ_SOLID_UNION,
         64.0, 1, 0},
        // Apart: the union keeps both, the intersection is empty.
        {"blocks apart, union", block(1, 1, 1, {0, 0, 0}, 0.3), block(1, 1, 1, {5, 0, 0}, 0.7), VZ_SOLID_UNION, 2.0,
         2, 0},
        {"blocks apart, intersection", block(1, 1, 1, {0, 0, 0}, 0.3), block(1, 1, 1, {5, 0, 0}, 0.7),
         VZ_SOLID_INTERSECTION, 0.0, 0, 0},
        {"block minus a larger block around it", block(1, 1, 1, {0, 0, 0}, 0.3), block(3, 3, 3, {0.1, 0, 0}, 0.5),
         VZ_SOLID_DIFFERENCE, 0.0, 0, 0},
        // A slab right through a block cuts it in two.
        {"block minus slab through it", block(4, 4, 2, {0, 0, 0}, 0.0), block(0.5, 6, 6, {0.3, 0.01, 0.02}, 0.05),
         VZ_SOLID_DIFFERENCE, -1, 2, 0},
        // Two turned blocks through each other.
        {"crossed blocks", block(4, 1, 1, {0, 0, 0}, 0.1), block(1, 4, 1.2, {0.05, 0.02, 0.03}, 0.2),
         VZ_SOLID_UNION, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = combined(c.a, c.b, c.kind);
        ASSERT_TRUE(r.ok);
        if (c.volume >= 0) {
            // The tolerance grows with the expected volume but never drops to zero: 1e-9 for an
            // empty result, about 3.3e-8 for a volume of 32.
            EXPECT_NEAR(r.volume, c.volume, 1e-9 * (1 + c.volume));
        }
        EXPECT_EQ(r.shells, c.shells);
        EXPECT_EQ(r.genus, c.genus);
    }
}

// Solids that touch: faces in one plane, edges on edges or faces, corners
// on corners. Each result is valid, has its volume, shells, genus and (where
// coplanar pieces merge) its face count, and undo gives the operand back.
TEST(SolidBoolean, TouchingSolidsGiveValidResults) {
    // With an angle of 0.0 place is a pure shift, so faces meant to coincide do so exactly. The
    // block is centred on at: the 2 by 2 by 2 cube at the origin spans -1 to 1 on each axis.
    const auto block = [](double sx, double sy, double sz, vz_Vector at) {
        return [=](vz_Solid* s) {
            ASSERT_TRUE(vz_SolidEdit::makeBlock(s, sx, sy, sz));
            place(s, {0, 0, 1}, 0.0, at);
        };
    };
    // The plate in the cases below spans z from -0.5 to 0.5, so a tube with z0 = -0.5 and h = 1
    // has both ends flush with it.
    const auto tube = [](double z0, double h) {
        return [=](vz_Solid* s) {
            ASSERT_TRUE(vz_SolidEdit::makePrism(s, 8, 0.8, h));
            place(s, {0, 0, 1}, 0.0, {0.1, 0.2, z0});
        };
    };
    // A wedge whose lower edge lies along y at x = 0, z = 1.
    const auto wedge = [](vz_Solid* s) {
        // The triangle has base 2 and height 1, so area 1, and the extrusion of length 2 gives
        // volume 2. Hence 8 + 2 = 10 for the union with the cube, and 6 + 5 = 11 faces in two
        // shells, since the solids share just a line.
        ASSERT_TRUE(vz_SolidEdit::makeExtrusion(s, {{0, -1, 1}, {1, -1, 2}, {-1, -1, 2}}, {0, 2, 0}));
    };
    // An upright prism through the cube whose corner edge at x = 1 lies in
    // the cube's side.
    const auto touchingTube = [](vz_Solid* s) {
        ASSERT_TRUE(vz_SolidEdit::makePrism(s, 8, 0.5, 2));
        place(s, {0, 0, 1}, 0.0, {0.5, 0, -1});
    };
    vz_Solid probe, probe2;
    ASSERT_TRUE(vz_SolidEdit::makePrism(&probe, 8, 0.8, 1));
    ASSERT_TRUE(vz_SolidEdit::makePrism(&probe2, 8, 0.5, 2));
    // The probes have the height of the plate and of the cube they are combined with, so their
    // full volumes enter the expected values, not half as in the test above.
    const double tubeVolume = volumeOf(probe), touchingVolume = volumeOf(probe2);
    const auto cube = block(2, 2, 2, {0, 0, 0});
    // Serves as both operands of the identical cases. The same steps run twice, so the two balls
    // get matching coordinates even though the turn rounds them.
    const auto turnedBall = [](vz_Solid* s) {
        ASSERT_TRUE(vz_SolidEdit::makeSphere(s, 1.3, 12, 6));
        place(s, {0.3, 0.5, 0.8}, 0.7, {0.1, 0.2, 0.3});
    };
    vz_Solid ball;
    turnedBall(&ball);
    const double ballVolume = volumeOf(ball);
    struct Case {
        const char* what;
        std::function<void(vz_Solid*)> a, b;
        vz_SolidBooleanKind kind;
        double volume;
        // The counts assume that coplanar neighbours merge. Two cubes side by side give 6 faces;
        // shifted along y, just their tops and bottoms merge, so 12 - 2 = 10. The pocket adds four
        // walls and a floor to the block's six, making 11. The hole touching a side has 8 walls,
        // the cube's top and bottom, three whole sides and two halves of the fourth: 15.
        int shells, genus, faces;  // faces -1: not checked
    };
    const Case cases[] = {
        {"stacked, union", cube, block(2, 2, 2, {0, 0, 2}), VZ_SOLID_UNION, 16, 1, 0, 6},
        {"stacked, difference", cube, block(2, 2, 2, {0, 0, 2}), VZ_SOLID_DIFFERENCE, 8, 1, 0, 6},
        {"stacked, intersection", cube, block(2, 2, 2, {0, 0, 2}), VZ_SOLID_INTERSECTION, 0, 0, 0, 0},
        {"stacked and shifted, union", cube, block(2, 2, 2, {1, 0.5, 2}), VZ_SOLID_UNION, 16, 1, 0, 12},
        {"side by side, union", cube, block(2, 2, 2, {2, 0, 0}), VZ_SOLID_UNION, 16, 1, 0, 6},
        {"side by side and shifted, union", cube, block(2, 2, 2, {2, 1, 0}), VZ_SOLID_UNION, 16, 1, 0, 10},
        {"overlapping flush, union", cube, block(2, 2, 2, {1, 0, 0}), VZ_SOLID_UNION, 12, 1, 0, 6},
        {"overlapping flush, intersection", cube, block(2, 2, 2, {1, 0, 0}), VZ_SOLID_INTERSECTION, 4, 1, 0, 6},
        {"overlapping flush, difference", cube, block(2, 2, 2, {1, 0, 0}), VZ_SOLID_DIFFERENCE, 4, 1, 0, 6},
        {"pocket flush with the top", block(4, 4, 2, {0, 0, 0}), block(2, 2, 1, {0, 0, 0.5}), VZ_SOLID_DIFFERENCE, 28,
         1, 0, 11},
        {"plate minus a flush tube", block(4, 4, 1, {0, 0, 0}), tube(-0.5, 1), VZ_SOLID_DIFFERENCE, 16 - tubeVolume, 1,
         1, 14},
        {"plate union a flush tube", block(4, 4, 1, {0, 0, 0}), tube(-0.5, 1), VZ_SOLID_UNION, 16, 1, 0, 6},
        {"plate and a flush tube", block(4, 4, 1, {0, 0, 0}), tube(-0.5, 1), VZ_SOLID_INTERSECTION, tubeVolume, 1, 0,
         10},
        {"sharing an edge, union", cube, block(2, 2, 2, {2, 2, 0}), VZ_SOLID_UNION, 16, 2, 0, 12},
        {"sharing an edge, intersection", cube, block(2, 2, 2, {2, 2, 0}), VZ_SOLID_INTERSECTION, 0, 0, 0, 0},
        {"sharing an edge, difference", cube, block(2, 2, 2, {2, 2, 0}), VZ_SOLID_DIFFERENCE, 8, 1, 0, 6},
        {"sharing a corner, union", cube, block(2, 2, 2, {2, 2, 2}), VZ_SOLID_UNION, 16, 2, 0, 12},
        {"sharing a corner, difference", cube, block(2, 2, 2, {2, 2, 2}), VZ_SOLID_DIFFERENCE, 8, 1, 0, 6},
        {"an edge on a face, union", cube, wedge, VZ_SOLID_UNION, 10, 2, 0, 11},
        {"an edge on a face, difference", cube, wedge, VZ_SOLID_DIFFERENCE, 8, 1, 0, 6},
        // The wall between hole and side has no thickness along the line:
        // each side keeps its own edge there, so no handle goes round the
        // hole (genus 0) and the side is two faces.
        {"a hole touching a side along a line", cube, touchingTube, VZ_SOLID_DIFFERENCE, 8 - touchingVolume, 1, 0,
         15},
        {"a tube touching a side along a line, union", cube, touchingTube, VZ_SOLID_UNION, 8, 1, 0, 6},
        {"a tube touching a side along a line, intersection", cube, touchingTube, VZ_SOLID_INTERSECTION, touchingVolume,
         1, 0, 10},
        // Turned and moved alike: every face coincides, off any grid.
        {"identical turned spheres, union", turnedBall, turnedBall, VZ_SOLID_UNION, ballVolume, 1, 0, -1},
        {"identical turned spheres, intersection", turnedBall, turnedBall, VZ_SOLID_INTERSECTION, ballVolume, 1, 0,
         -1},
        {"identical turned spheres, difference", turnedBall, turnedBall, VZ_SOLID_DIFFERENCE, 0, 0, 0, 0},
        {"identical, union", cube, cube, VZ_SOLID_UNION, 8, 1, 0, 6},
        {"identical, intersection", cube, cube, VZ_SOLID_INTERSECTION, 8, 1, 0, 6},
        {"identical, difference", cube, cube, VZ_SOLID_DIFFERENCE, 0, 0, 0, 0},
        {"inside touching the top, union", block(1, 1, 1, {0, 0, 0.5}), cube, VZ_SOLID_UNION, 8, 1, 0, 6},
        {"inside touching the top, intersection", block(1, 1, 1, {0, 0, 0.5}), cube, VZ_SOLID_INTERSECTION, 1, 1, 0, 6},
        {"inside touching the top, difference", block(1, 1, 1, {0, 0, 0.5}), cube, VZ_SOLID_DIFFERENCE, 0, 0, 0, 0},
        {"inside touching a corner, difference", cube, block(1, 1, 1, {0.5, 0.5, 0.5}), VZ_SOLID_DIFFERENCE, 7, 1, 0,
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vz_Solid a, b;
        c.a(&a);
        c.b(&b);
        // The history is attached after the operand is built, so the single undo below concerns
        // combine. The dump taken next is the state that undo has to restore.
        vz_SolidHistory history(&a);
        const std::string before = dumpSolid(a);
        ASSERT_TRUE(vz_SolidEdit::combine(&a, &b, c.kind));
        expectValid(a, "result");
        EXPECT_NEAR(volumeOf(a), c.volume, 1e-9 * (1 + c.volume));
        EXPECT_EQ(a.getShellCount(), c.shells);
        EXPECT_EQ(a.getGenus(), c.genus);
        if (c.faces >= 0) {
            EXPECT_EQ(a.getFaceCount(), c.faces);
        }
        // Undo comes last because it replaces the result that the checks above read.
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(dumpSolid(a), before);
    }
}

TEST(SolidBoolean, PiercedFacesBecomeOneFaceWithARing) {
    vz_Solid a, b;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&a, 4, 4, 2));
    ASSERT_TRUE(vz_SolidEdit::makePrism(&b, 8, 0.5, 4));
    place(&b, {0, 0, 1}, 0.05, {0.1, 0.2, -2});
    ASSERT_TRUE(vz_SolidEdit::combine(&a, &b, VZ_SOLID_DIFFERENCE));
    // Six block faces (top and bottom with a ring) and the eight sides of the hole.
    EXPECT_EQ(a.getFaceCount(), 14);
    // Fourteen outer loops, one for each face, plus one ring in the top and one in the bottom.
    EXPECT_EQ(a.getLoopCount(), 16);
    EXPECT_EQ(a.getVertexCount(), 8 + 16);
    // The counts fit the Euler formula with rings. There are 24 vertices, 12 + 24 edges, 14 faces
    // and 2 rings, and 24 - 36 + 14 - 2 = 0, which is 2 * (shells - genus) with one shell and
    // genus 1.
    EXPECT_EQ(a.getGenus(), 1);
}

// Random pairs of blocks, prisms and spheres, turned and moved: every result
// valid, and the volumes satisfy inclusion-exclusion.
TEST(SolidBoolean, RandomPairsAreValidAndTheirVolumesAddUp) {
    // The seed repeats the run on one platform, but the standard leaves the algorithm of
    // uniform_real_distribution open, and the order in which function arguments are evaluated too.
    // Other toolchains may build other solids, so the checks below are relations between volumes,
    // not stored numbers.
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Shape 0 is a block, 1 a prism with 3 to 12 sides, and the rest a sphere. The generator is
    // captured by reference, so an added or removed draw changes the solids of later rounds as
    // well.
    const auto make = [&](int shape, vz_Solid* s) {
        std::uniform_real_distribution<double> size(0.5, 2.0);
        switch (shape) {
            case 0: ASSERT_TRUE(vz_SolidEdit::makeBlock(s, size(rng), size(rng), size(rng))); break;
            case 1: ASSERT_TRUE(vz_SolidEdit::makePrism(s, 3 + static_cast<int>(rng() % 10), size(rng), size(rng))); break;
            default: ASSERT_TRUE(vz_SolidEdit::makeSphere(s, size(rng), 5 + static_cast<int>(rng() % 8), 3 + static_cast<int>(rng() % 5))); break;
        }
        // The small addition to z gives the axis a length even if all three draws are zero; place
        // divides by that length. The angle lies between -3 and 3 radians.
        place(s, {unit(rng), unit(rng), unit(rng) + 1e-3}, 3.0 * unit(rng), {unit(rng), unit(rng), unit(rng)});
    };
    int done = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        vz_Solid a, b;
        make(static_cast<int>(rng() % 3), &a);
        make(static_cast<int>(rng() % 3), &b);
        const double va = volumeOf(a), vb = volumeOf(b);
        // Indexed like kinds: union, difference, intersection. The values start unset, and a
        // refused combine skips the round before they are read.
        double v[3];
        bool ok = true;
        const vz_SolidBooleanKind kinds[3] = {VZ_SOLID_UNION, VZ_SOLID_DIFFERENCE, VZ_SOLID_INTERSECTION};
        for (int k = 0; k < 3 && ok; ++k) {
            vz_Solid copy;
            // combine overwrites its first operand, so each kind starts from a new copy of a.
            // Blocks, prisms and spheres have no faces with rings, which copyOuterLoops requires.
            copyOuterLoops(a, &copy);
            ok = vz_SolidEdit::combine(&copy, &b, kinds[k]);
            if (!ok) break;
            expectValid(copy, "result");
            v[k] = volumeOf(copy);
            // The difference is left out because it may rightly have a hole, as when a prism
            // passes right through a block.
            if (kinds[k] != VZ_SOLID_DIFFERENCE && !copy.isEmpty()) {
                // Convex operands: an intersection is convex; a union of
                // overlapping convex solids has no hole.
                EXPECT_EQ(copy.getGenus(), 0);
            }
        }
        if (!ok) continue;  // a touching pair, refused with a report
        ++done;
        const double scale = 1.0 + va + vb;
        // Inclusion-exclusion: the union has the volume of both operands less the part counted
        // twice, and the difference loses just that shared part. For solids that lie apart, v[2]
        // is 0 and the union is the plain sum.
        EXPECT_NEAR(v[0], va + vb - v[2], 1e-9 * scale);
        EXPECT_NEAR(v[1], va - v[2], 1e-9 * scale);
        // Allows for rounding when the intersection is empty or tiny. The next check bounds it
        // from above, since a common part cannot exceed the smaller operand.
        EXPECT_GE(v[2], -1e-12);
        EXPECT_LE(v[2], std::min(va, vb) + 1e-9 * scale);
    }
    // At most five of the 60 rounds may be refused. Without this bound, a combine that refused
    // every pair would pass.
    EXPECT_GE(done, 55);
}

// Random blocks on an integer grid, so faces coincide, edges lie on edges
// and corners on corners on purpose: every result valid, its volume the one
// of the boxes' own arithmetic, the intersection one block or nothing, and
// undo exact.
TEST(SolidBoolean, RandomGridBlocksWithCoincidentFacesAreExact) {
    std::mt19937 rng(20261220);
    struct Box {
        int low[3], size[3];
    };
    const auto make = [&](const Box& b, vz_Solid* s) {
        ASSERT_TRUE(vz_SolidEdit::makeBlock(s, b.size[0], b.size[1], b.size[2]));
        // makeBlock centres the block on the origin, so it moves by its low corner plus half its
        // size. Low 1 and size 3 give centre 2.5 and the span 1 to 4. Halves are exact in binary,
        // so the corners land exactly on the grid.
        place(s, {0, 0, 1}, 0.0,
              {b.low[0] + 0.5 * b.size[0], b.low[1] + 0.5 * b.size[1], b.low[2] + 0.5 * b.size[2]});
    };
    const vz_SolidBooleanKind kinds[3] = {VZ_SOLID_UNION, VZ_SOLID_DIFFERENCE, VZ_SOLID_INTERSECTION};
    int touching = 0;
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        Box ba, bb;
        double common = 1.0;
        bool meets = true;
        for (int k = 0; k < 3; ++k) {
            ba.low[k] = static_cast<int>(rng() % 3);
            bb.low[k] = static_cast<int>(rng() % 3);
            ba.size[k] = 1 + static_cast<int>(rng() % 3);
            bb.size[k] = 1 + static_cast<int>(rng() % 3);
            // The overlap on one axis runs from the larger low end to the smaller high end: 0..2
            // and 1..4 share 1..2, length 1. Across a gap hi - lo is negative and is clamped to 0;
            // otherwise gaps on two axes would multiply to a positive volume.
            const int lo = std::max(ba.low[k], bb.low[k]);
            const int hi = std::min(ba.low[k] + ba.size[k], bb.low[k] + bb.size[k]);
            common *= std::max(0, hi - lo);
            // Stays true while the boxes overlap or touch on every axis; one gap makes it false
            // for good.
            meets = meets && hi >= lo;
            // Adds one for an axis where the boxes meet end to end or share a low or a high plane.
            // It counts axes, not rounds, so a round can add up to three.
            touching += hi == lo || ba.low[k] == bb.low[k] || ba.low[k] + ba.size[k] == bb.low[k] + bb.size[k];
        }
        const double va = ba.size[0] * ba.size[1] * ba.size[2], vb = bb.size[0] * bb.size[1] * bb.size[2];
        // In the order of kinds. A box 0..2 on every axis has volume 8 and one 1..4 has 27; they
        // share 1, so the three values are 34, 7 and 1.
        const double want[3] = {va + vb - common, va - common, common};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            vz_Solid a, b;
            make(ba, &a);
            make(bb, &b);
            vz_SolidHistory history(&a);
            const std::string before = dumpSolid(a);
            ASSERT_TRUE(vz_SolidEdit::combine(&a, &b, kinds[k]));
            expectValid(a, "result");
            EXPECT_NEAR(volumeOf(a), want[k], 1e-12);
            if (kinds[k] == VZ_SOLID_INTERSECTION) {
                // Two boxes along the axes share either a box, with six faces, or no volume at
                // all. Mere touching must give an empty solid, not a flat one.
                EXPECT_EQ(a.getFaceCount(), common > 0 ? 6 : 0);
            }
            // Shells are checked for a real overlap, which gives one, and for a gap, which gives
            // two. Boxes that touch without common volume are left out: a shared face joins them
            // into one shell, a shared edge or corner leaves two.
            if (kinds[k] == VZ_SOLID_UNION && common > 0) {
                EXPECT_EQ(a.getShellCount(), 1);
                EXPECT_EQ(a.getGenus(), 0);
            }
            if (kinds[k] == VZ_SOLID_UNION && !meets) {
                EXPECT_EQ(a.getShellCount(), 2);
            }
            ASSERT_TRUE(history.undo());
            EXPECT_EQ(dumpSolid(a), before);
        }
    }
    // Out of 240 axes drawn, so the random boxes are known to hit the coincident planes this test
    // is about.
    EXPECT_GE(touching, 60);
}

TEST(SolidBoolean, UndoGivesBackTheOperandExactlyAndRedoTheResult) {
    vz_Solid a, b;
    vz_SolidHistory history(&a);
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&a, 2, 2, 2));
    ASSERT_TRUE(vz_SolidEdit::makeSphere(&b, 1.2, 10, 5));
    place(&b, {0.2, 0.3, 1}, 0.4, {0.9, 0.4, 0.3});
    const std::string before = dumpSolid(a);
    // Kept to show that combine leaves its second operand unchanged.
    const std::string other = dumpSolid(b);
    ASSERT_TRUE(vz_SolidEdit::combine(&a, &b, VZ_SOLID_DIFFERENCE));
    EXPECT_EQ(history.getUndoName(), "difference");
    const std::string after = dumpSolid(a);
    // Without a real change, the undo and redo comparisons below would hold trivially.
    EXPECT_NE(after, before);
    EXPECT_EQ(dumpSolid(b), other);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpSolid(a), before);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(dumpSolid(a), after);
    // Undo walks back through everything.
    ASSERT_TRUE(history.undo());
    // Compares with a block built on its own, with no history attached, rather than with a dump
    // taken from a itself.
    vz_Solid fresh;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&fresh, 2, 2, 2));
    EXPECT_EQ(dumpSolid(a), dumpSolid(fresh));
}

TEST(SolidBoolean, RefusalsReportAndLeaveTheSolidAsItWas) {
    ErrorCapture errors;
    // A tetrahedron with three of its four faces. The slanted one through points 1, 2 and 3 is
    // left off, so its three edges have a face on one side alone.
    const auto open = [](vz_Solid* s) {
        const vz_Vector p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const int idx[] = {0, 2, 1, 0, 1, 3, 0, 3, 2};
        ASSERT_TRUE(s->buildFromArrays(3, 3, idx, 4, p, 0));
    };
    struct Case {
        const char* what;
        std::function<void(vz_Solid*)> b;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"open operand", open, 3, "Operand Error: the second solid is not closed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vz_Solid a, b;
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&a, 2, 2, 2));
        vz_SolidHistory history(&a);
        c.b(&b);
        // Discards anything reported while the operands were built, so the comparison below sees
        // the report of combine alone.
        errors.take();
        const std::string before = dumpSolid(a);
        EXPECT_FALSE(vz_SolidEdit::combine(&a, &b, VZ_SOLID_UNION));
        EXPECT_EQ(errors.take(), ErrorCapture::report("vz_SolidEdit", "combine", c.code, c.message));
        EXPECT_EQ(dumpSolid(a), before);
        // A refused call must not leave an undo step, or the user's next undo would appear to do
        // nothing.
        EXPECT_EQ(history.getUndoCount(), 0);
    }
    vz_Solid a;
    ASSERT_TRUE(vz_SolidEdit::makeBlock(&a, 1, 1, 1));
    // One object given as both operands is refused, whereas two separate solids of the same shape
    // are accepted, as the identical cases above show.
    EXPECT_FALSE(vz_SolidEdit::combine(&a, &a, VZ_SOLID_UNION));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_SolidEdit", "combine", 1, "Solid Error: the same solid twice."));
}

}  // namespace
