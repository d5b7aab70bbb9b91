// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <vz/curve/vz_Curve.h>
#include "solid/SolidTestSupport.h"
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include "support/ErrorCapture.h"

namespace {

// Checks solids swept along a curve or turned about Z against volumes and areas known from
// geometry. The helpers build a polygon profile and measure its area and perimeter, and the
// expected values come from these measures of the polygon, not of the ideal circle, which allows
// tight tolerances on straight sweeps. The remaining tests cover undo and redo of a sweep and the
// refusal of bad input, where the solid's dump must stay the same.
constexpr double kPi = 3.14159265358979323846;

// Points run counter-clockwise in the plane z = 0 from (radius, 0, 0). The first point is not
// repeated at the end, so code that walks the edges has to wrap around.
std::vector<vz_Vector> regularPolygon(int n, double radius) {
    std::vector<vz_Vector> p;
    for (int i = 0; i < n; ++i) p.emplace_back(radius * std::cos(2 * kPi * i / n), radius * std::sin(2 * kPi * i / n), 0);
    return p;
}

// Shoelace sum over the x and y coordinates, signed: positive for a counter-clockwise polygon,
// negative once it is reversed. The unit square from the origin gives 0 + 0.5 + 0.5 + 0 = 1.
double polygonArea(const std::vector<vz_Vector>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) a += cross(p[i], p[(i + 1) % p.size()]).z / 2;
    return a;
}

double perimeter(const std::vector<vz_Vector>& p) {
    double l = 0;
    // The modulo brings in the closing edge from the last point back to the first.
    for (std::size_t i = 0; i < p.size(); ++i) l += (p[(i + 1) % p.size()] - p[i]).length();
    return l;
}

void expectClosedGenusZero(const vz_Solid& s) {
    std::string why;
    EXPECT_TRUE(s.checkIntegrity(&why)) << why;
    EXPECT_TRUE(s.eulerCharacteristicHolds());
    EXPECT_TRUE(s.isClosed());
    EXPECT_EQ(s.getShellCount(), 1);
    EXPECT_EQ(s.getGenus(), 0);
}

TEST(SolidSweep, CircleAlongAStraightLineIsTheCylinderAndUndoesAsOneCommand) {
    // Both orientations of the profile, along a line and a straight cubic.
    for (bool clockwise : {false, true}) {
        std::vector<vz_Vector> profile = regularPolygon(64, 0.5);
        if (clockwise) std::reverse(profile.begin(), profile.end());
        vz_Curve line;
        // The control points climb steadily from z = 3 to z = 8, so the path is 5 long and never
        // turns back, but their uneven spacing makes its speed vary along the way.
        ASSERT_TRUE(line.setBezier({{1, 2, 3}, {1, 2, 4}, {1, 2, 6}, {1, 2, 8}}));
        vz_Solid s;
        vz_SolidHistory history(&s);
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
        const std::string before = dumpSolid(s);
        ASSERT_TRUE(vz_SolidEdit::sweepAlongCurve(&s, profile, line, 1e-6));
        std::string why;
        EXPECT_TRUE(s.checkIntegrity(&why)) << why;
        // The sweep adds a shell beside the block's and does not replace it, which is why the sums
        // below include the block's volume of 1 and area of 6.
        EXPECT_EQ(s.getShellCount(), 2);
        vz_MassProperties mass;
        ASSERT_TRUE(mass.compute(s));
        // The reversed profile has a negative signed area. For the 64-gon the size is about
        // 0.78414 against 0.78540 for the circle, so the expected volume is about 4.9207.
        const double a = std::fabs(polygonArea(profile));
        EXPECT_NEAR(mass.getVolume(), 1.0 + a * 5.0, 1e-12);
        EXPECT_NEAR(mass.getArea(), 6.0 + 2 * a + perimeter(profile) * 5.0, 1e-11);
        // A straight sweep has flat sides: no face was cut into triangles.
        for (const vz_Face* f : s.getFaces()) EXPECT_NE(f->getOuterLoop()->getLength(), 3);

        const std::string after = dumpSolid(s);
        EXPECT_EQ(history.getUndoName(), "sweep along curve");
        // One undo must take back the whole sweep and still leave the block, which was a command
        // of its own.
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(dumpSolid(s), before);
        ASSERT_TRUE(history.redo());
        EXPECT_EQ(dumpSolid(s), after);
    }
}

TEST(SolidSweep, TubeAlongAHelixEnclosesProfileAreaTimesLength) {
    // A tube's volume is its profile's area times the length of the path
    // through the profile's centroid, its area the perimeter times it.
    std::vector<vz_Vector> path;
    for (int i = 0; i <= 64; ++i) {
        const double t = 2 * kPi * i / 64;
        path.emplace_back(3 * std::cos(t), 3 * std::sin(t), 0.8 * t);
    }
    // Clamped to the helix's own end tangents: a natural end would have no
    // curvature, where the Frenet frame spins.
    double chord = 0;
    for (std::size_t i = 1; i < path.size(); ++i) chord += (path[i] - path[i - 1]).length();
    // The derivative of the path at t = 0 is (0, 3, 0.8), whose squared length is 9 + 0.64 = 9.64.
    // Multiplying this unit tangent by the chord sum gives an end derivative about as long as the
    // path, as a curve run over a unit parameter range has.
    const vz_Vector tangent0 = vz_Vector(0, 3, 0.8) / std::sqrt(9.64);
    const vz_Vector tangent1 = tangent0;  // a whole turn later
    vz_Curve helix;
    ASSERT_TRUE(helix.interpolateCubic(path, VZ_CURVEEND_CLAMPED, VZ_CURVEPARAM_CHORD, tangent0 * chord,
                                       tangent1 * chord));
    // The helix bends with a radius of 9.64 / 3, about 3.2, so a tube of radius 0.4 does not fold
    // over itself on the inner side.
    const std::vector<vz_Vector> profile = regularPolygon(48, 0.4);
    // How the profile turns about the path does not affect volume or area, so both kinds of frame
    // must meet the same figures.
    for (vz_CurveFrameKind kind : {VZ_CURVEFRAME_ROTATION_MINIMISING, VZ_CURVEFRAME_FRENET}) {
        vz_Solid s;
        ASSERT_TRUE(vz_SolidEdit::sweepAlongCurve(&s, profile, helix, 1e-5, kind));
        expectClosedGenusZero(s);
        vz_MassProperties mass;
        ASSERT_TRUE(mass.compute(s));
        const double length = helix.arcLength(1e-10);
        // Compared as a ratio, so the tolerance is relative; it leaves room for the curved path
        // being replaced by straight spans.
        EXPECT_NEAR(mass.getVolume() / (polygonArea(profile) * length), 1.0, 2e-4) << kind;
        EXPECT_NEAR(mass.getArea() / (perimeter(profile) * length + 2 * polygonArea(profile)), 1.0, 2e-4) << kind;
        // The centroid of a tube around a whole turn lies on the axis.
        EXPECT_NEAR(std::hypot(mass.getCentroid().x, mass.getCentroid().y), 0.0, 2e-3) << kind;
    }
}

TEST(SolidSweep, RevolutionOfACurveProfileIsTheSolidOfRevolution) {
    // A half circle from pole to pole turned about Z: the sphere.
    vz_Curve half;
    const double s = std::sqrt(0.5);
    // Two quadratic quarter arcs meet at (1, 0, 0), where the knot 1 is doubled. The weight
    // sqrt(0.5) on the two corner control points is what makes the arcs exact circles.
    ASSERT_TRUE(half.setNurbs(2, {{0, 0, -1}, {1, 0, -1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {1, s, 1, s, 1},
                              {0, 0, 0, 1, 1, 2, 2, 2}));
    vz_Solid solid;
    ASSERT_TRUE(vz_SolidEdit::makeRevolution(&solid, half, 1e-4, 256));
    expectClosedGenusZero(solid);
    vz_MassProperties mass;
    ASSERT_TRUE(mass.compute(solid));
    // A 256-sided ring with its corners on the circle encloses about 1e-4 less than the circle,
    // some 4e-4 of the sphere's 4.18879, so the tolerance has to be wider than in the straight
    // sweep.
    EXPECT_NEAR(mass.getVolume(), 4.0 / 3.0 * kPi, 2e-3);
}

TEST(SolidSweep, BadSweepsAreRefusedAndLeaveTheSolid) {
    vz_Curve line;
    ASSERT_TRUE(line.setBezier({{0, 0, 0}, {0, 0, 1}}));
    vz_Curve still;
    // With both control points equal the derivative is zero everywhere, so the curve has no
    // direction to build a frame from.
    ASSERT_TRUE(still.setBezier({{0, 0, 0}, {0, 0, 0}}));
    const vz_Curve empty;
    struct Case {
        const char* name;
        std::function<bool(vz_Solid*)> sweep;
        const char* message;
    };
    // The collinear profile does bend in z, at (2, 0, 5), yet it is refused: its points lie on one
    // line in x and y, and its area is taken there. The lambdas hold the curves by reference, so
    // the curves must outlive this table.
    const Case cases[] = {
        {"two points", [&](vz_Solid* s) { return vz_SolidEdit::sweepAlongCurve(s, {{0, 0, 0}, {1, 0, 0}}, line, 1e-3); },
         "Point Count Error: fewer than 3 points."},
        {"collinear profile",
         [&](vz_Solid* s) { return vz_SolidEdit::sweepAlongCurve(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 5}}, line, 1e-3); },
         "Degenerate Error: the profile has no area."},
        {"empty curve", [&](vz_Solid* s) { return vz_SolidEdit::sweepAlongCurve(s, regularPolygon(5, 1), empty, 1e-3); },
         "Curve Error: the curve is empty."},
        {"curve standing still",
         [&](vz_Solid* s) { return vz_SolidEdit::sweepAlongCurve(s, regularPolygon(5, 1), still, 1e-3); },
         "Curve Error: the curve gives no frames there (its own report came first)."},
    };
    for (const Case& c : cases) {
        vz_Solid s;
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&s, 1, 1, 1));
        const std::string before = dumpSolid(s);
        ErrorCapture errors;
        EXPECT_FALSE(c.sweep(&s)) << c.name;
        const std::string reports = errors.take();
        // Searched for and not compared whole, because the curve may put a report of its own
        // before this one, as the last message says.
        EXPECT_NE(reports.find(ErrorCapture::report("vz_SolidEdit", "sweepAlongCurve", 1, c.message)), std::string::npos)
            << c.name << "\n" << reports;
        EXPECT_EQ(dumpSolid(s), before) << c.name;
    }
}

}  // namespace
