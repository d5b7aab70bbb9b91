// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_PolygonTessellator.h>
#include "support/ErrorCapture.h"

namespace {

using Loops = std::vector<std::vector<vz_Vector>>;

// Placements of the plane z = 0 in space: as it is, and turned about a
// skew axis and moved away from the origin.
struct Placement {
    const char* name;
    vz_Vector axis;  // unit
    double angle;
    vz_Vector offset;
    // Turns p about the axis by Rodrigues' formula and then adds the offset. It therefore maps
    // points; a direction is found as the difference of two mapped points.
    vz_Vector apply(const vz_Vector& p) const {
        const double c = std::cos(angle), s = std::sin(angle);
        return p * c + cross(axis, p) * s + axis * (dot(axis, p) * (1 - c)) + offset;
    }
};

// The upright placement turns the plane z = 0 a quarter turn about x, so the normal (0, 0, 1)
// becomes (0, -1, 0), up to rounding.
const Placement kPlacements[] = {
    {"flat", {0, 0, 1}, 0.0, {0, 0, 0}},
    {"tilted", vz_Vector(1, 2, 3) / std::sqrt(14.0), 0.7, {10, -5, 3}},
    {"upright", {1, 0, 0}, 3.14159265358979323846 / 2, {0, 0, -2}},
};

std::vector<vz_Vector> xy(std::initializer_list<std::pair<double, double>> points) {
    std::vector<vz_Vector> loop;
    for (const auto& p : points) loop.emplace_back(p.first, p.second, 0.0);
    return loop;
}

// Alternates outer and inner points counter-clockwise, starting with an outer one on the x axis.
// Equal radii give a regular polygon, so star(3, 1, 1) is a hexagon.
std::vector<vz_Vector> star(int tips, double outer, double inner) {
    std::vector<vz_Vector> loop;
    for (int i = 0; i < 2 * tips; ++i) {
        const double t = 3.14159265358979323846 * i / tips;
        const double r = i % 2 ? inner : outer;
        loop.emplace_back(r * std::cos(t), r * std::sin(t), 0.0);
    }
    return loop;
}

// Runs along the base to the right and comes back over the teeth from right to left, which keeps
// the loop counter-clockwise. Tooth i spans x from 2i + 1 to 2i + 2 up to y = 3, with a gap floor
// at y = 1 to its left. comb(6) has 26 points and area 12 + 6 * 2 = 24.
std::vector<vz_Vector> comb(int teeth) {
    std::vector<vz_Vector> loop{{0, 0, 0}, {2.0 * teeth, 0, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        loop.emplace_back(2.0 * i + 2, 3, 0);
        loop.emplace_back(2.0 * i + 1, 3, 0);
        loop.emplace_back(2.0 * i + 1, 1, 0);
        loop.emplace_back(2.0 * i, 1, 0);
    }
    return loop;
}

// Shoelace formula, positive for a counter-clockwise loop. The remainder joins the last point to
// the first. For the square of side 2 the terms are 0, 4, 4 and 0, so the result is 4.
double signedArea2d(const std::vector<vz_Vector>& loop) {
    double a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const vz_Vector& p = loop[i];
        const vz_Vector& q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Even-odd test: counts the edges crossed by a ray from (x, y) towards +x, and an odd count means
// inside. It works for concave loops and either direction. A point exactly on an edge may fall to
// either side, so callers should pass points away from the outline.
bool insideLoop(const std::vector<vz_Vector>& loop, double x, double y) {
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const vz_Vector& a = loop[i];
        const vz_Vector& b = loop[j];
        // The first condition holds only for an edge with ends on different sides of the ray's
        // line. It therefore also protects the division, as a.y and b.y then differ, and a corner
        // shared by two edges is counted consistently.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

struct Case {
    const char* name;
    Loops loops;  // in the plane z = 0, outer loop counter-clockwise
};

// Other tests use entry 7, the square with a hole, by its index, so new cases belong after it.
const Case kCases[] = {
    {"triangle", {xy({{0, 0}, {1, 0}, {0, 1}})}},
    {"square", {xy({{0, 0}, {2, 0}, {2, 2}, {0, 2}})}},
    {"hexagon", {star(3, 1.0, 1.0)}},
    {"L shape", {xy({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})}},
    {"arrowhead", {xy({{0, 0}, {2, 1}, {4, 0}, {2, 3}})}},
    {"five-pointed star", {star(5, 2.0, 0.8)}},
    {"comb", {comb(6)}},
    {"square with a hole", {xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                            xy({{1, 1}, {1, 3}, {3, 3}, {3, 1}})}},
    {"hole running the same way as the outline",
     {xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), xy({{1, 1}, {3, 1}, {3, 3}, {1, 3}})}},
    {"two holes", {xy({{0, 0}, {6, 0}, {6, 4}, {0, 4}}), xy({{1, 1}, {1, 2}, {2, 2}, {2, 1}}),
                   xy({{4, 2}, {4, 3}, {5, 3}, {5, 2}})}},
    {"L shape with a hole", {xy({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}),
                             xy({{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}})}},
    {"star with a hole", {star(5, 2.0, 0.8), star(5, 0.3, 0.2)}},
};

// The points of the loops one after the other.
std::vector<vz_Vector> flatten(const Loops& loops) {
    // The tessellator's triangle indices count through the loops in this same order, so an index
    // can be looked up directly in the result.
    std::vector<vz_Vector> all;
    for (const auto& loop : loops) all.insert(all.end(), loop.begin(), loop.end());
    return all;
}

}  // namespace

TEST(PolygonTessellator, TrianglesCoverTheFaceInsideItsOutlineAndOutsideItsHoles) {
    vz_PolygonTessellator tessellator;
    for (const Case& c : kCases) {
        // Area and point count of the face, from the plane data.
        double area = std::fabs(signedArea2d(c.loops[0]));
        int points = 0;
        for (std::size_t i = 0; i < c.loops.size(); ++i) {
            // The absolute value makes the direction of a hole irrelevant. The square with a hole
            // gives 16 - 4 = 12 either way round.
            if (i > 0) area -= std::fabs(signedArea2d(c.loops[i]));
            points += static_cast<int>(c.loops[i].size());
        }
        // Keeps the points in the plane z = 0, in the same order as the placed ones, so a triangle
        // found in space can be checked in two dimensions.
        const std::vector<vz_Vector> flat = flatten(c.loops);
        for (const Placement& place : kPlacements) {
            SCOPED_TRACE(std::string(c.name) + ", " + place.name);
            Loops placed = c.loops;
            for (auto& loop : placed) {
                for (auto& p : loop) p = place.apply(p);
            }
            // The difference cancels the offset and leaves the turned unit normal.
            const vz_Vector normal = place.apply(vz_Vector(0, 0, 1)) - place.apply(vz_Vector());
            const std::vector<vz_Vector> all = flatten(placed);

            ASSERT_TRUE(tessellator.tessellate(placed));
            // These loops do not cross, so the input points must suffice.
            EXPECT_TRUE(tessellator.getAddedPoints().empty());
            EXPECT_NEAR(dot(tessellator.getNormal(), normal), 1.0, 1e-12);
            // A polygon of n points and h holes has n + 2h - 2 triangles.
            const int holes = static_cast<int>(c.loops.size()) - 1;
            // The square with a hole has 8 points and 1 hole, hence 8 + 2 - 2 = 8 triangles.
            ASSERT_EQ(tessellator.getTriangleCount(), points + 2 * holes - 2);

            double sum = 0;
            const std::vector<int>& t = tessellator.getTriangles();
            for (std::size_t i = 0; i < t.size(); i += 3) {
                // A bad index ends the test here, before it is used to read the point list.
                for (int k = 0; k < 3; ++k) ASSERT_TRUE(t[i + k] >= 0 && t[i + k] < points);
                const vz_Vector& a = all[t[i]];
                const vz_Vector& b = all[t[i + 1]];
                const vz_Vector& d = all[t[i + 2]];
                // The area is signed along the normal, so a triangle wound the wrong way counts as
                // negative instead of hiding in the sum.
                const double part = 0.5 * dot(cross(b - a, d - a), normal);
                // GLU may join three points on a line (here across holes) into
                // a triangle of no area; none may run against the normal.
                EXPECT_GE(part, -1e-12 * area) << "triangle " << i / 3 << " runs against the normal";
                sum += part;
                // Its centre inside the outline and outside every hole (a
                // triangle of no area may lie along the outline).
                if (part < 1e-9 * area) continue;
                const vz_Vector m = (flat[t[i]] + flat[t[i + 1]] + flat[t[i + 2]]) / 3.0;
                EXPECT_TRUE(insideLoop(c.loops[0], m.x, m.y));
                for (std::size_t h = 1; h < c.loops.size(); ++h) {
                    EXPECT_FALSE(insideLoop(c.loops[h], m.x, m.y));
                }
            }
            // A gap would leave the sum short and an overlap would push it over. The 1 in the
            // bound keeps it from shrinking too far for small faces.
            EXPECT_NEAR(sum, area, 1e-12 * (1 + area));
            EXPECT_NEAR(tessellator.getArea(), area, 1e-12 * (1 + area));
        }
    }
}

TEST(PolygonTessellator, FlatInputMatchesLoopsInput) {
    vz_PolygonTessellator byLoops, byList;
    const Case& c = kCases[7];
    ASSERT_TRUE(byLoops.tessellate(c.loops));
    // The flat form takes all points in one list and the size of each loop, here 4 for the outline
    // and 4 for the hole. The triangles must match in order too, not only as a set.
    ASSERT_TRUE(byList.tessellate(flatten(c.loops), {4, 4}));
    EXPECT_EQ(byLoops.getTriangles(), byList.getTriangles());
}

TEST(PolygonTessellator, AHoleTouchingTheOutlineKeepsTheTouchingPoint) {
    // The hole's corner lies on the outline's corner (0, 0): the two input
    // points merge, and the merged point keeps an input index.
    const Loops loops{xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), xy({{0, 0}, {1, 2}, {2, 1}})};
    vz_PolygonTessellator tessellator;
    ASSERT_TRUE(tessellator.tessellate(loops));
    EXPECT_TRUE(tessellator.getAddedPoints().empty());
    // The hole (0, 0), (1, 2), (2, 1) has area |1 * 1 - 2 * 2| / 2 = 1.5.
    EXPECT_NEAR(tessellator.getArea(), 16.0 - 1.5, 1e-12);
    // The two loops give 4 + 3 = 7 points, so valid indices are 0 to 6, and either copy of the
    // shared corner will do.
    for (int i : tessellator.getTriangles()) EXPECT_TRUE(i >= 0 && i < 7);
}

TEST(PolygonTessellator, CrossingLoopsAddTheirCrossingPoints) {
    // A second loop sticking out of the outline: with the odd rule the
    // overlap is a hole and the part outside joins the face, and the edges
    // cross at (4, 1) and (4, 3), which become new points after the inputs.
    const Loops loops{xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), xy({{3, 1}, {5, 1}, {5, 3}, {3, 3}})};
    vz_PolygonTessellator tessellator;
    ASSERT_TRUE(tessellator.tessellate(loops));
    ASSERT_EQ(tessellator.getAddedPoints().size(), 2u);
    std::vector<vz_Vector> added = tessellator.getAddedPoints();
    // The order in which the crossings are found does not matter to the test, so they are sorted
    // by y first.
    if (added[0].y > added[1].y) std::swap(added[0], added[1]);
    EXPECT_EQ(added[0], vz_Vector(4, 1, 0));
    EXPECT_EQ(added[1], vz_Vector(4, 3, 0));
    // The overlap from x = 3 to 4 takes away 1 * 2 = 2, and the part from x = 4 to 5 adds the
    // same.
    EXPECT_NEAR(tessellator.getArea(), 16.0 - 2.0 + 2.0, 1e-12);
    // Eight input points come first, so the two added ones have indices 8 and 9.
    for (int i : tessellator.getTriangles()) EXPECT_TRUE(i >= 0 && i < 10);
}

TEST(PolygonTessellator, BadFacesAreRefusedWithAReportAndNoTriangles) {
    struct Bad {
        const char* name;
        Loops loops;
        int code;
        const char* message;
    };
    // The two-point face also lies on a line but expects code 1, so the point count has to be
    // checked before degeneracy. Holes are held to the same rules as the outline, and a loop
    // beside the outline's plane counts as non-planar even if it is flat in itself.
    const Bad cases[] = {
        {"no loop", {}, 1, "Too Few Points."},
        {"two points", {xy({{0, 0}, {1, 0}})}, 1, "Too Few Points."},
        {"a hole of two points", {xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), xy({{1, 1}, {2, 2}})},
         1, "Too Few Points."},
        {"points on a line", {xy({{0, 0}, {1, 0}, {2, 0}, {3, 0}})}, 2, "Degenerate Loop."},
        {"one point thrice", {xy({{1, 1}, {1, 1}, {1, 1}})}, 2, "Degenerate Loop."},
        {"a folded outline", {xy({{0, 0}, {2, 0}, {1, 0}})}, 2, "Degenerate Loop."},
        {"a hole on a line", {xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), xy({{1, 1}, {2, 2}, {3, 3}})},
         2, "Degenerate Loop."},
        {"a lifted corner", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.01}, {0, 1, 0}}}, 3, "Non-Planar Face."},
        {"a hole beside the plane",
         {xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), {{1, 1, 0.5}, {1, 2, 0.5}, {2, 2, 0.5}}},
         3, "Non-Planar Face."},
    };
    ErrorCapture errors;
    vz_PolygonTessellator tessellator;
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the tessellator with a good result, so that the empty list and zero area below
        // show that a refusal clears it.
        ASSERT_TRUE(tessellator.tessellate(kCases[7].loops));
        // Drops anything captured so far, so the comparison below sees the refused call alone.
        errors.take();
        EXPECT_FALSE(tessellator.tessellate(c.loops));
        EXPECT_EQ(errors.take(),
                  ErrorCapture::report("vz_PolygonTessellator", "tessellate", c.code, c.message));
        EXPECT_TRUE(tessellator.getTriangles().empty());
        EXPECT_EQ(tessellator.getArea(), 0.0);
    }
    // Point count and loop sizes that disagree.
    EXPECT_FALSE(tessellator.tessellate(flatten(kCases[7].loops), {4, 5}));
    EXPECT_EQ(errors.take(),
              ErrorCapture::report("vz_PolygonTessellator", "tessellate", 1, "Too Few Points."));
}

TEST(PolygonTessellator, PlanarityToleranceIsRelativeToTheFaceSize) {
    const double size = 1000.0;
    // One corner lies 1e-5 off a face of size 1000, a ratio of 1e-8. The default tolerance accepts
    // that but refuses the lifted corner of the test above, 0.01 on a unit square.
    const Loops slightly{{{0, 0, 0}, {size, 0, 0}, {size, size, 1e-5}, {0, size, 0}}};
    vz_PolygonTessellator tessellator;
    EXPECT_TRUE(tessellator.tessellate(slightly));  // 1e-8 of the size off the plane
    ErrorCapture errors;
    ASSERT_TRUE(tessellator.setPlanarityTolerance(1e-10));
    EXPECT_FALSE(tessellator.tessellate(slightly));
    // Zero and NaN are refused and leave the tolerance set before in force, as the check of 1e-10
    // below shows.
    EXPECT_FALSE(tessellator.setPlanarityTolerance(0.0));
    EXPECT_FALSE(tessellator.setPlanarityTolerance(std::nan("")));
    EXPECT_EQ(tessellator.getPlanarityTolerance(), 1e-10);
    // No take() comes in between, so the capture holds all three reports joined in the order of
    // the calls.
    EXPECT_EQ(errors.take(),
              ErrorCapture::report("vz_PolygonTessellator", "tessellate", 3, "Non-Planar Face.") +
                  ErrorCapture::report("vz_PolygonTessellator", "setPlanarityTolerance", 1,
                                       "Tolerance Error.") +
                  ErrorCapture::report("vz_PolygonTessellator", "setPlanarityTolerance", 1,
                                       "Tolerance Error."));
}
