// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <vz/math/vz_Vector.h>
#include "solid/SolidGeometryTestShapes.h"
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include "support/ErrorCapture.h"

namespace {

// A rotation (unit axis, angle) and an offset applied to a body.
struct Motion {
    // Must have length 1, since turn() does not normalize it; another length would scale and
    // distort the body.
    vz_Vector axis;
    double angle;
    vz_Vector offset;
    // Rodrigues' rotation formula: the part of p along the axis stays and the rest turns by the
    // angle. About +Z by a quarter turn, (1, 0, 0) becomes (0, 1, 0). The offset is left out on
    // purpose of the result, so the method also serves for directions and tensor columns; callers
    // add it for points.
    vz_Vector turn(const vz_Vector& p) const {
        const double c = std::cos(angle), s = std::sin(angle);
        return p * c + cross(axis, p) * s + axis * (dot(axis, p) * (1 - c));
    }
};

// Compares the measures of a moved body with the closed forms of the body at rest. Area and volume
// must not change, the centroid is turned and shifted, and the inertia tensor is only turned. As
// the offset does not enter the tensor, the inertia has to be taken about the centroid.
void expectMeasures(const vz_MassProperties& mass, const Measures& want, const Motion& motion) {
    const double scale = std::pow(want.volume, 1.0 / 3.0);
    EXPECT_NEAR(mass.getArea(), want.area, 1e-12 * want.area);
    EXPECT_NEAR(mass.getVolume(), want.volume, 1e-12 * want.volume);
    const vz_Vector centroid = motion.turn(want.centroid) + motion.offset;
    // The bound grows with the distance moved, because coordinates far out carry larger rounding
    // errors. For the offset (1000, -2000, 500), of length about 2291, it is about 2.3e-8.
    EXPECT_NEAR(mass.getCentroid().x, centroid.x, 1e-11 * (scale + motion.offset.length()));
    EXPECT_NEAR(mass.getCentroid().y, centroid.y, 1e-11 * (scale + motion.offset.length()));
    EXPECT_NEAR(mass.getCentroid().z, centroid.z, 1e-11 * (scale + motion.offset.length()));
    // The tensor turns with the body: J' = R J R^T, column by column.
    vz_Vector column[3];
    for (int j = 0; j < 3; ++j) {
        // Turning column j of J gives column j of R J, the first half of the product.
        column[j] = motion.turn(vz_Vector(want.inertia[0][j], want.inertia[1][j], want.inertia[2][j]));
    }
    // The trace serves as the scale, so off-diagonal entries whose expected value is zero still
    // get a usable bound. For the unit cube it is 3 * 1/6 = 0.5, which allows 5e-10.
    const double size = want.inertia[0][0] + want.inertia[1][1] + want.inertia[2][2];
    for (int i = 0; i < 3; ++i) {
        // Gathers row i of R J across the three columns. Turning that row multiplies by R^T from
        // the right and so yields row i of R J R^T.
        vz_Vector row(column[0].x, column[1].x, column[2].x);
        if (i == 1) row = vz_Vector(column[0].y, column[1].y, column[2].y);
        if (i == 2) row = vz_Vector(column[0].z, column[1].z, column[2].z);
        const vz_Vector turned = motion.turn(row);
        const double got[3] = {mass.getInertia(i, 0), mass.getInertia(i, 1), mass.getInertia(i, 2)};
        EXPECT_NEAR(got[0], turned.x, 1e-9 * size) << "row " << i;
        EXPECT_NEAR(got[1], turned.y, 1e-9 * size) << "row " << i;
        EXPECT_NEAR(got[2], turned.z, 1e-9 * size) << "row " << i;
    }
}

// A body at rest with its expected measures; a Motion is applied afterwards, to the points and to
// the measures separately.
struct Body {
    const char* name;
    std::vector<LoopList> faces;
    Measures measures;
};

// The box from (-1, 0, 1) to (1, 3, 6) shows how the entries fit: sides 2, 3 and 5, centroid (0,
// 1.5, 3.5). The solid test below looks at faces 0 and 4 to find bodies with rings, so the order
// of the faces matters as well.
std::vector<Body> bodies() {
    return {
        {"unit cube", boxFaces({0, 0, 0}, {1, 1, 1}), boxMeasures(1, 1, 1, {0.5, 0.5, 0.5})},
        {"box 2 x 3 x 5", boxFaces({-1, 0, 1}, {1, 3, 6}), boxMeasures(2, 3, 5, {0, 1.5, 3.5})},
        {"cube with a through-hole", holedCubeFaces(4.0, 2.0), holedCubeMeasures(4.0, 2.0)},
        {"hexagonal prism", prismFaces(6, 1.5, 4.0), prismMeasures(6, 1.5, 4.0)},
        {"40-gon prism", prismFaces(40, 2.0, 0.5), prismMeasures(40, 2.0, 0.5)},
    };
}

// The first motion leaves the body in place, and the solid tests use it as kMotions[0], so it must
// stay first. The other axes are divided by their lengths, as turn() needs unit axes. The last
// motion carries the body far from the origin.
const Motion kMotions[] = {
    {{0, 0, 1}, 0.0, {0, 0, 0}},
    {vz_Vector(2, -1, 3) / std::sqrt(14.0), 1.1, {0, 0, 0}},
    {vz_Vector(1, 1, 1) / std::sqrt(3.0), -0.4, {1000, -2000, 500}},
};

}  // namespace

TEST(MassProperties, MeshMeasuresMatchClosedFormsWhereverTheBodyLies) {
    for (const Body& body : bodies()) {
        std::vector<vz_Vector> points;
        std::vector<int> triangles;
        triangulate(body.faces, points, triangles);
        for (const Motion& motion : kMotions) {
            SCOPED_TRACE(std::string(body.name) + ", offset " + std::to_string(motion.offset.x));
            // Each motion starts from a fresh copy of the resting points, so motions and their
            // rounding do not build up.
            std::vector<vz_Vector> moved = points;
            for (vz_Vector& p : moved) p = motion.turn(p) + motion.offset;
            vz_MassProperties mass;
            ASSERT_TRUE(mass.compute(moved, triangles));
            expectMeasures(mass, body.measures, motion);
            // meshVolume gets a bound that widens with the offset: 1e-9 relative in place and
            // about 2.3e-6 for the farthest motion. The volume from compute() is held to 1e-12
            // everywhere by expectMeasures.
            EXPECT_NEAR(vz_MassProperties::meshVolume(moved, triangles), body.measures.volume,
                        1e-9 * body.measures.volume * (1 + motion.offset.length()));
        }
    }
}

TEST(MassProperties, InertiaIsSymmetricWithPositiveDiagonal) {
    std::vector<vz_Vector> points;
    std::vector<int> triangles;
    triangulate(holedCubeFaces(3.0, 1.0), points, triangles);
    // The vector (0, 3, 4) has length 5, so the division gives a unit axis. Turning about it makes
    // the products of inertia differ from zero, without which the symmetry check would compare
    // zeros.
    const Motion motion{vz_Vector(0, 3, 4) / 5.0, 0.9, {0, 0, 0}};
    for (vz_Vector& p : points) p = motion.turn(p);
    vz_MassProperties mass;
    ASSERT_TRUE(mass.compute(points, triangles));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(mass.getInertia(i, i), 0.0);
        // Compared exactly: the two mirrored entries have to be the same double, not merely close.
        for (int j = 0; j < 3; ++j) EXPECT_EQ(mass.getInertia(i, j), mass.getInertia(j, i));
    }
    EXPECT_NE(mass.getInertia(1, 2), 0.0);  // turned off its axes
    // A row or column outside 0 to 2 reads as zero.
    EXPECT_EQ(mass.getInertia(3, 0), 0.0);
    EXPECT_EQ(mass.getInertia(0, -1), 0.0);
}

TEST(MassProperties, BadMeshesAreRefusedWithAReportAndZeroMeasures) {
    std::vector<vz_Vector> cube;
    std::vector<int> triangles;
    triangulate(boxFaces({0, 0, 0}, {1, 1, 1}), cube, triangles);
    std::vector<int> inverted = triangles;
    // Swapping two corners reverses each triangle, so the unit cube's signed volume becomes -1.
    // The refusal is the same as for a volume of zero.
    for (std::size_t t = 0; t < inverted.size(); t += 3) std::swap(inverted[t + 1], inverted[t + 2]);
    std::vector<int> outside = triangles;
    // The cube's eight points have indices 0 to 7, so 8 is the first one past the end.
    outside[4] = 8;
    std::vector<int> negative = triangles;
    negative[0] = -1;
    std::vector<int> partial = triangles;
    // One index fewer leaves a count that is not a multiple of three.
    partial.pop_back();
    // Used with the triangles (0, 1, 2) and (0, 2, 1), these points form two opposite sides of one
    // sheet: the areas are real, but the volumes cancel.
    const std::vector<vz_Vector> flat{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The points are borrowed from the vectors above, which must outlive the table, while each
    // case owns its altered triangle list.
    struct Bad {
        const char* name;
        const std::vector<vz_Vector>* points;
        std::vector<int> triangles;
        int code;
        const char* message;
    };
    const Bad cases[] = {
        {"corner beyond the positions", &cube, outside, 3, "Index Error."},
        {"negative corner", &cube, negative, 3, "Index Error."},
        {"incomplete triangle", &cube, partial, 3, "Index Error."},
        {"inside out", &cube, inverted, 4, "Empty Volume."},
        {"a flat pair of triangles", &flat, {0, 1, 2, 0, 2, 1}, 4, "Empty Volume."},
        {"no triangles", &cube, {}, 4, "Empty Volume."},
    };
    ErrorCapture errors;
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        vz_MassProperties mass;
        // A good mesh is measured first, so that the zeros checked below show that a refusal
        // clears the earlier results.
        ASSERT_TRUE(mass.compute(cube, triangles));
        EXPECT_FALSE(mass.compute(*c.points, c.triangles));
        // take() has to empty the capture as well as return it, since each case expects exactly
        // its own report.
        EXPECT_EQ(errors.take(),
                  ErrorCapture::report("vz_MassProperties", "compute", c.code, c.message));
        EXPECT_EQ(mass.getArea(), 0.0);
        EXPECT_EQ(mass.getVolume(), 0.0);
        EXPECT_EQ(mass.getCentroid(), vz_Vector());
        EXPECT_EQ(mass.getInertia(0, 0), 0.0);
    }
}

TEST(MassProperties, SolidMeasuresMatchClosedForms) {
    for (const Body& body : bodies()) {
        // Skips the holed cube, whose faces 0 and 4 carry more than one loop. The same shape is
        // tested below in two forms of its own.
        if (body.faces[0].size() > 1 || body.faces[4].size() > 1) continue;  // rings: below
        SCOPED_TRACE(body.name);
        vz_Solid solid;
        buildSolid(body.faces, solid);
        vz_MassProperties mass;
        ASSERT_TRUE(mass.compute(solid));
        expectMeasures(mass, body.measures, kMotions[0]);
    }
    SCOPED_TRACE("cube with a through-hole, faces cut around the hole");
    vz_Solid holed;
    buildSolid(holedCubeQuadFaces(4.0, 2.0), holed);
    // Genus 1 stands for the one through-hole, which shows that the faces were joined around it
    // and not closed across it.
    EXPECT_EQ(holed.getGenus(), 1);
    vz_MassProperties mass;
    ASSERT_TRUE(mass.compute(holed));
    expectMeasures(mass, holedCubeMeasures(4.0, 2.0), kMotions[0]);

    SCOPED_TRACE("cube with a through-hole, rings in the top and bottom faces");
    vz_Solid ringed;
    buildRingHoledCube(4.0, 2.0, ringed);
    // Six outer faces and four hole walls make 10; each has an outer loop and two carry a ring,
    // hence 12 loops. With 16 vertices and 24 edges, 16 - 24 + 10 - 2 rings = 0 = 2 (1 - genus),
    // so the genus is 1.
    EXPECT_EQ(ringed.getFaceCount(), 10);
    EXPECT_EQ(ringed.getLoopCount(), 12);
    EXPECT_EQ(ringed.getGenus(), 1);
    ASSERT_TRUE(mass.compute(ringed));
    expectMeasures(mass, holedCubeMeasures(4.0, 2.0), kMotions[0]);
}

TEST(MassProperties, OpenEmptyOrUntessellableSolidsAreRefused) {
    // A box without its top: the array build closes it with a filler face.
    std::vector<LoopList> open = boxFaces({0, 0, 0}, {1, 1, 1});
    // Face 4 of boxFaces is the top.
    open.erase(open.begin() + 4);
    vz_Solid openBox;
    buildSolid(open, openBox);
    // Stops here if the box counts as closed, since the refusal expected below would then have no
    // cause.
    ASSERT_FALSE(openBox.isClosed());
    // A cube with one corner lifted out of its three faces' planes.
    std::vector<LoopList> bent = boxFaces({0, 0, 0}, {1, 1, 1});
    // The corner belongs to three faces, each with its own copy of the point, and all three copies
    // must move alike for the faces still to meet there. The exact comparison works because 1 has
    // an exact double.
    for (LoopList& face : bent) {
        for (vz_Vector& p : face[0]) {
            if (p == vz_Vector(1, 1, 1)) p = vz_Vector(1.2, 1.3, 1.1);
        }
    }
    vz_Solid bentCube;
    buildSolid(bent, bentCube);
    vz_Solid empty;

    ErrorCapture errors;
    vz_MassProperties mass;
    EXPECT_FALSE(mass.compute(openBox));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_MassProperties", "compute", 1, "Open Solid."));
    // A solid without faces gives the same report as an open one.
    EXPECT_FALSE(mass.compute(empty));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_MassProperties", "compute", 1, "Open Solid."));
    // The bent cube is closed, so it passes the first check and fails in the tessellation. Each
    // level adds its own report, the innermost first.
    EXPECT_FALSE(mass.compute(bentCube));
    EXPECT_EQ(errors.take(),
              ErrorCapture::report("vz_PolygonTessellator", "tessellate", 3, "Non-Planar Face.") +
                  ErrorCapture::report("vz_SolidTessellation", "build", 2, "Tessellation Error.") +
                  ErrorCapture::report("vz_MassProperties", "compute", 2, "Tessellation Error."));
    EXPECT_EQ(mass.getVolume(), 0.0);
}

TEST(MassProperties, SolidsMadeByEditingOperationsMatchClosedForms) {
    // The L has area 3 and outline length 8. Extruded by 2 it has a surface of 2 * 3 + 8 * 2 = 22
    // and a volume of 6, the sum of a 2 x 1 x 2 and a 1 x 1 x 2 box.
    const std::vector<vz_Vector> ell = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const struct {
        const char* name;
        std::function<void(vz_Solid&)> make;
        // Compound shapes are given as boxes weighted 1 or -1, plus the surface area. For the
        // plate, the 4 x 4 x 2 block has area 64; the two 2 x 2 openings take away 8 and the four
        // walls of the hole add 16, which makes 72. The volume is 32 - 8 = 24.
        Measures measures;
    } cases[] = {
        {"block", [](vz_Solid& s) { ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 2, 3, 4)); },
         boxMeasures(2, 3, 4, {0, 0, 0})},
        {"hexagonal prism", [](vz_Solid& s) { ASSERT_TRUE(vz_SolidEdit::makePrism(&s, 6, 1.5, 4)); },
         prismMeasures(6, 1.5, 4)},
        {"concave L extruded", [&](vz_Solid& s) { ASSERT_TRUE(vz_SolidEdit::makeExtrusion(&s, ell, {0, 0, 2})); },
         boxSum({{{0, 0, 0}, {2, 1, 2}, 1}, {{0, 1, 0}, {1, 2, 2}, 1}}, 2 * 3 + 8 * 2)},
        {"block with its top swept up",
         [](vz_Solid& s) {
             // The block reaches from -1 to 1 in z. Moving its top from z = 1 up by 1 gives height
             // 3 and a centroid at z = 0.5.
             ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 2, 2, 2));
             ASSERT_TRUE(vz_SolidEdit::sweepFace(&s, faceAtHeight(s, 1.0, 0.5), {0, 0, 1}));
         },
         boxMeasures(2, 2, 3, {0, 0, 0.5})},
        {"plate with a swept through-hole", buildSweptHolePlate,
         boxSum({{{-2, -2, -1}, {2, 2, 1}, 1}, {{-1, -1, -1}, {1, 1, 1}, -1}}, 64 - 8 + 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Solid solid;
        c.make(solid);
        vz_MassProperties mass;
        ASSERT_TRUE(mass.compute(solid));
        expectMeasures(mass, c.measures, kMotions[0]);
    }
}

namespace {

TEST(MassProperties, PrincipalAxesOfATurnedBoxAreItsEdgesWithTheirMoments) {
    // A 1 x 2 x 3 box turned off the axes and moved: its principal moments
    // are V / 12 (b^2 + c^2) and so on, about axes along its edges.
    std::vector<vz_Vector> points;
    std::vector<int> triangles;
    triangulate(boxFaces({0, 0, 0}, {1, 2, 3}), points, triangles);
    // The axis (1, 2, 2) / 3 has length 1. The offset is large compared with the box, so moments
    // taken about the origin instead of the centroid would fail by a wide margin.
    const Motion motion{vz_Vector(1, 2, 2) / 3.0, 0.7, {5, -4, 100}};
    for (vz_Vector& p : points) p = motion.turn(p) + motion.offset;
    vz_MassProperties mass;
    ASSERT_TRUE(mass.compute(points, triangles));
    struct Expected {
        double moment;
        vz_Vector edge;
    };
    // With V = 6 the moments are 2.5, 5 and 6.5, and index 0 has to be the smallest. It belongs to
    // the longest edge, along z, as the mass lies closest to that axis.
    const Expected expected[] = {{6.0 / 12 * (1 + 4), {0, 0, 1}}, {6.0 / 12 * (1 + 9), {0, 1, 0}},
                                 {6.0 / 12 * (4 + 9), {1, 0, 0}}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mass.getPrincipalMoment(i), expected[i].moment, 1e-11) << i;
        // An axis may point either way along its edge, so the absolute value is compared. For two
        // unit vectors, 1 means parallel.
        EXPECT_NEAR(std::fabs(dot(mass.getPrincipalAxis(i), motion.turn(expected[i].edge))), 1.0, 1e-12) << i;
        EXPECT_NEAR(mass.getPrincipalAxis(i).length(), 1.0, 1e-14) << i;
    }
    // A triple product of +1 means that the axes are perpendicular and form a right-handed frame;
    // a mirrored frame would give -1.
    EXPECT_NEAR(dot(cross(mass.getPrincipalAxis(0), mass.getPrincipalAxis(1)), mass.getPrincipalAxis(2)), 1.0, 1e-14);
    // The tensor is the axes' frame with the moments on its diagonal.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Rebuilds entry (r, c) as the sum of moment * a_r * a_c over the three axes. This
            // ties each moment to its own axis, and the sign of an axis drops out because it
            // enters twice.
            double sum = 0;
            for (int i = 0; i < 3; ++i) {
                const vz_Vector a = mass.getPrincipalAxis(i);
                const double ar = r == 0 ? a.x : r == 1 ? a.y : a.z, ac = c == 0 ? a.x : c == 1 ? a.y : a.z;
                sum += mass.getPrincipalMoment(i) * ar * ac;
            }
            EXPECT_NEAR(sum, mass.getInertia(r, c), 1e-11) << r << c;
        }
    // An index outside 0 to 2 gives a zero moment and a zero vector.
    EXPECT_EQ(mass.getPrincipalMoment(3), 0.0);
    EXPECT_TRUE(mass.getPrincipalAxis(-1) == vz_Vector());
}

}  // namespace
