// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <vz/curve/vz_Curve.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_TubeSweep.h>
#include "support/ErrorCapture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The face set keeps float positions: sums over a mesh agree to about this.
constexpr double kFloatRelative = 2e-6;

std::vector<vz_Vector> regularPolygon(int n, double radius) {
    std::vector<vz_Vector> p;
    for (int i = 0; i < n; ++i) p.emplace_back(radius * std::cos(2 * kPi * i / n), radius * std::sin(2 * kPi * i / n), 0);
    return p;
}

double polygonArea(const std::vector<vz_Vector>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) a += cross(p[i], p[(i + 1) % p.size()]).z / 2;
    return std::fabs(a);
}

double perimeter(const std::vector<vz_Vector>& p) {
    double l = 0;
    for (std::size_t i = 0; i < p.size(); ++i) l += (p[(i + 1) % p.size()] - p[i]).length();
    return l;
}

vz_Vector corner(const vz_IndexFaceSet& mesh, int face, int k) {
    return mesh.getVertexPosition(mesh.getFaceVertex(face, k));
}

double meshArea(const vz_IndexFaceSet& mesh) {
    double a = 0;
    for (int f = 0; f < mesh.getFaceCount(); ++f) {
        const vz_Vector p = corner(mesh, f, 0), q = corner(mesh, f, 1), r = corner(mesh, f, 2);
        a += cross(q - p, r - p).length() / 2;
    }
    return a;
}

// The divergence theorem on a closed mesh of outward triangles: the sum of
// the tetrahedra from the origin.
double meshVolume(const vz_IndexFaceSet& mesh) {
    double v = 0;
    for (int f = 0; f < mesh.getFaceCount(); ++f) v += dot(corner(mesh, f, 0), cross(corner(mesh, f, 1), corner(mesh, f, 2))) / 6;
    return v;
}

// The caps sit on vertices of their own (their normals differ from the
// rim's), at the rim's positions to the bit: merged by position, the mesh
// handed to a solid must be a valid closed surface, every edge on two faces
// of opposite direction, manifold vertices, integrity and the
// Euler-Poincare relation with the given genus.
void expectClosedSurface(const vz_IndexFaceSet& mesh, int genus) {
    std::map<std::tuple<float, float, float>, int> index;
    std::vector<int> merged(static_cast<std::size_t>(mesh.getVertexCount()));
    std::vector<vz_Vector> positions;
    for (int v = 0; v < mesh.getVertexCount(); ++v) {
        const vz_FVector& p = mesh.getPositions()[static_cast<std::size_t>(v)];
        const auto at = index.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(positions.size()));
        if (at.second) positions.push_back(mesh.getVertexPosition(v));
        merged[static_cast<std::size_t>(v)] = at.first->second;
    }
    std::vector<int> faces;
    for (int i : mesh.getFaceIndices()) faces.push_back(merged[static_cast<std::size_t>(i)]);
    vz_Solid solid;
    ASSERT_TRUE(solid.buildFromArrays(mesh.getFaceCount(), 3, faces.data(), static_cast<int>(positions.size()),
                                      positions.data(), 0));
    std::string why;
    EXPECT_TRUE(solid.checkIntegrity(&why)) << why;
    EXPECT_TRUE(solid.isClosed());
    EXPECT_TRUE(solid.eulerCharacteristicHolds());
    EXPECT_EQ(solid.getShellCount(), 1);
    EXPECT_EQ(solid.getGenus(), genus);
}

// The helix of the solid sweep's tests: a whole turn, clamped to its own
// end tangents so that the Frenet frame does not spin at the ends.
vz_Curve helixCurve() {
    std::vector<vz_Vector> path;
    for (int i = 0; i <= 64; ++i) {
        const double t = 2 * kPi * i / 64;
        path.emplace_back(3 * std::cos(t), 3 * std::sin(t), 0.8 * t);
    }
    double chord = 0;
    for (std::size_t i = 1; i < path.size(); ++i) chord += (path[i] - path[i - 1]).length();
    const vz_Vector tangent = vz_Vector(0, 3, 0.8) / std::sqrt(9.64);
    vz_Curve helix;
    EXPECT_TRUE(helix.interpolateCubic(path, VZ_CURVEEND_CLAMPED, VZ_CURVEPARAM_CHORD, tangent * chord,
                                       tangent * chord));
    return helix;
}

// Length of the curve by composite Simpson on |C'(u)|.
double simpsonLength(const vz_Curve& c, int intervals) {
    const double a = c.getStart(), b = c.getEnd(), h = (b - a) / intervals;
    const auto speed = [&](double u) {
        vz_Vector p, d;
        c.evaluate(u, &p, &d);
        return d.length();
    };
    double sum = speed(a) + speed(b);
    for (int i = 1; i < intervals; ++i) sum += speed(a + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

TEST(TubeSweep, CircleAlongALineIsTheCylinderOpenOrCapped) {
    vz_Curve line;
    ASSERT_TRUE(line.setBezier({{1, 2, 3}, {1, 2, 4}, {1, 2, 6}, {1, 2, 8}}));
    for (bool clockwise : {false, true}) {
        std::vector<vz_Vector> profile = regularPolygon(64, 0.5);
        if (clockwise) std::reverse(profile.begin(), profile.end());
        const double a = polygonArea(profile), side = perimeter(profile) * 5.0;
        for (vz_TubeEnds ends : {VZ_TUBE_OPEN, VZ_TUBE_CAPPED}) {
            vz_TubeOptions options;
            options.ends = ends;
            vz_IndexFaceSet tube;
            ASSERT_TRUE(vz_TubeSweep::sweep(tube, profile, line, 1e-6, options));
            EXPECT_EQ(tube.getFaceKind(), VZ_FACE_TRIANGLES);
            // Per span between rings 64 quadrilaterals in two triangles each,
            // and each cap 62 triangles (a fan).
            std::vector<double> rings;
            ASSERT_TRUE(line.tessellate(1e-6, &rings));
            const int sides = 128 * static_cast<int>(rings.size() - 1);
            EXPECT_EQ(tube.getFaceCount(), ends == VZ_TUBE_CAPPED ? sides + 2 * 62 : sides);
            EXPECT_NEAR(meshArea(tube) / (ends == VZ_TUBE_CAPPED ? side + 2 * a : side), 1.0, kFloatRelative);
            if (ends == VZ_TUBE_CAPPED) {
                EXPECT_NEAR(meshVolume(tube) / (a * 5.0), 1.0, kFloatRelative) << clockwise;
                expectClosedSurface(tube, 0);
                // The 64-gon is the circle to its own sampling.
                EXPECT_NEAR(meshVolume(tube) / (kPi * 0.25 * 5.0), 1.0, 2e-3);
            } else {
                // Open ends: the solid closes the two boundary cycles with filler faces.
                vz_Solid s;
                ASSERT_TRUE(tube.transferToSolid(&s));
                EXPECT_FALSE(s.isClosed());
                EXPECT_EQ(s.getFaceCount(), tube.getFaceCount() + 2);
            }
        }
    }
}

TEST(TubeSweep, TubeAlongAHelixMatchesTheIntegralAndTheSolidSweep) {
    const vz_Curve helix = helixCurve();
    const double length = simpsonLength(helix, 20000);
    ASSERT_NEAR(length / helix.arcLength(1e-10), 1.0, 1e-9);
    const std::vector<vz_Vector> profile = regularPolygon(48, 0.4);
    const double a = polygonArea(profile);
    for (vz_CurveFrameKind kind : {VZ_CURVEFRAME_ROTATION_MINIMISING, VZ_CURVEFRAME_FRENET}) {
        vz_TubeOptions options;
        options.frames = kind;
        vz_IndexFaceSet tube;
        ASSERT_TRUE(vz_TubeSweep::sweep(tube, profile, helix, 1e-5, options));
        expectClosedSurface(tube, 0);
        // A tube's volume is the profile's area times the length of the
        // path through its centroid; its wall the perimeter times it.
        EXPECT_NEAR(meshVolume(tube) / (a * length), 1.0, 2e-4) << kind;
        EXPECT_NEAR(meshArea(tube) / (perimeter(profile) * length + 2 * a), 1.0, 2e-4) << kind;
        // The same rings as the solid sweep: the same volume and area, to
        // the face set's float positions.
        vz_Solid solid;
        ASSERT_TRUE(vz_SolidEdit::sweepAlongCurve(&solid, profile, helix, 1e-5, kind));
        vz_MassProperties mass;
        ASSERT_TRUE(mass.compute(solid));
        EXPECT_NEAR(meshVolume(tube) / mass.getVolume(), 1.0, kFloatRelative) << kind;
        EXPECT_NEAR(meshArea(tube) / mass.getArea(), 1.0, kFloatRelative) << kind;
    }
}

TEST(TubeSweep, NormalsAreUnitOutwardAndAgreeWithTheFaces) {
    const vz_Curve helix = helixCurve();
    const int n = 48;
    const double radius = 0.4;
    std::vector<double> params;
    ASSERT_TRUE(helix.tessellate(1e-4, &params));
    for (vz_CurveFrameKind kind : {VZ_CURVEFRAME_ROTATION_MINIMISING, VZ_CURVEFRAME_FRENET}) {
        std::vector<vz_CurveFrame> frames;
        ASSERT_TRUE(helix.framesAt(params, kind, &frames));
        vz_TubeOptions options;
        options.frames = kind;
        vz_IndexFaceSet tube;
        ASSERT_TRUE(vz_TubeSweep::sweep(tube, regularPolygon(n, radius), helix, 1e-4, options));
        const int sideVertices = static_cast<int>(frames.size()) * n;
        ASSERT_EQ(tube.getVertexCount(), sideVertices + 2 * n);
        double worst = 0;
        for (int v = 0; v < tube.getVertexCount(); ++v) {
            const vz_Vector normal = tube.getVertexNormal(v);
            ASSERT_NEAR(normal.length(), 1.0, 1e-6) << v;
            // A side vertex's normal runs from the ring's centre through it
            // (a circle around the path); a cap's along the path.
            const bool side = v < sideVertices;
            const vz_CurveFrame& f = side ? frames[static_cast<std::size_t>(v / n)]
                                          : (v < sideVertices + n ? frames.front() : frames.back());
            const vz_Vector expected =
                side ? (tube.getVertexPosition(v) - f.point) / radius
                     : (v < sideVertices + n ? -f.tangent : f.tangent);
            worst = std::max(worst, (normal - expected).length());
        }
        EXPECT_LT(worst, 1e-5) << kind;
        // Every face turns the way its corners' normals point: outward.
        tube.updateFaceNormals();
        for (int f = 0; f < tube.getFaceCount(); ++f)
            for (int k = 0; k < 3; ++k)
                ASSERT_GT(dot(tube.getFaceNormal(f), tube.getVertexNormal(tube.getFaceVertex(f, k))), 0.9)
                    << kind << " face " << f;
        // Drawing refreshes normals; the set ones stay.
        tube.updateNormals();
        EXPECT_NEAR((tube.getVertexNormal(0) - (tube.getVertexPosition(0) - frames[0].point) / radius).length(), 0.0,
                    1e-5);
    }
}

TEST(TubeSweep, ProfileCornersBeyondTheCreaseAngleStaySharp) {
    vz_Curve line;
    ASSERT_TRUE(line.setBezier({{0, 0, 0}, {0, 0, 2}}));
    const std::vector<vz_Vector> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    struct Case {
        double crease;
        int columns;        // vertices per ring
        double axisWeight;  // |component| of a side normal along N or B
    } cases[] = {{0.5, 8, 1.0}, {kPi, 4, std::sqrt(0.5)}};
    for (const Case& c : cases) {
        vz_TubeOptions options;
        options.creaseAngle = c.crease;
        options.ends = VZ_TUBE_OPEN;
        vz_IndexFaceSet tube;
        ASSERT_TRUE(vz_TubeSweep::sweep(tube, square, line, 1e-6, options));
        ASSERT_EQ(tube.getVertexCount(), 2 * c.columns);
        for (int v = 0; v < tube.getVertexCount(); ++v) {
            const vz_Vector normal = tube.getVertexNormal(v);
            EXPECT_NEAR(normal.z, 0.0, 1e-7);
            EXPECT_NEAR(std::max(std::fabs(normal.x), std::fabs(normal.y)), c.axisWeight, 1e-6) << c.crease;
            // Outward: away from the axis.
            const vz_Vector p = tube.getVertexPosition(v);
            EXPECT_GT(normal.x * p.x + normal.y * p.y, 0.0);
        }
        EXPECT_NEAR(meshArea(tube), 8.0 * 2.0, 1e-5);
    }
}

TEST(TubeSweep, ProfileFaceWithAHoleMakesAPipeWithAWall) {
    vz_Curve arc;  // a quarter circle of radius 4 in the XZ plane
    const double s = std::sqrt(0.5);
    ASSERT_TRUE(arc.setNurbs(2, {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, {1, s, 1}, {0, 0, 0, 1, 1, 1}));
    const std::vector<vz_Vector> outer = regularPolygon(40, 1.0);
    for (bool holeClockwise : {false, true}) {
        std::vector<vz_Vector> inner = regularPolygon(40, 0.6);
        if (holeClockwise) std::reverse(inner.begin(), inner.end());
        vz_IndexFaceSet pipe;
        ASSERT_TRUE(vz_TubeSweep::sweep(pipe, {outer, inner}, arc, 1e-5));
        expectClosedSurface(pipe, 1);
        const double length = kPi / 2 * 4;
        EXPECT_NEAR(meshVolume(pipe) / ((polygonArea(outer) - polygonArea(inner)) * length), 1.0, 2e-4);
        EXPECT_NEAR(meshArea(pipe) / ((perimeter(outer) + perimeter(inner)) * length +
                                      2 * (polygonArea(outer) - polygonArea(inner))),
                    1.0, 2e-4);
        // The hole's wall faces into the hole: towards the path. The path
        // is the circle of radius 4 about Y, so a point's distance from the
        // path follows from its own distance from the Y axis.
        for (int v = 0; v < pipe.getVertexCount(); ++v) {
            const vz_Vector p = pipe.getVertexPosition(v);
            const double fromAxis = std::hypot(p.x, p.z);
            const vz_Vector onPath(p.x * 4 / fromAxis, 0, p.z * 4 / fromAxis);
            const vz_Vector away = p - onPath;
            const double d = away.length();
            const vz_Vector normal = pipe.getVertexNormal(v);
            if (std::fabs(d - 0.6) < 1e-4 && std::fabs(dot(normal, away)) > 0.5 * d) {
                EXPECT_LT(dot(normal, away), 0.0) << v;  // the inner wall
            }
            if (std::fabs(d - 1.0) < 1e-4 && std::fabs(dot(normal, away)) > 0.5 * d) {
                EXPECT_GT(dot(normal, away), 0.0) << v;  // the outer wall
            }
        }
    }
}

TEST(TubeSweep, BadSweepsAreRefusedAndLeaveTheFaceSet) {
    vz_Curve line;
    ASSERT_TRUE(line.setBezier({{0, 0, 0}, {0, 0, 1}}));
    vz_Curve still;
    ASSERT_TRUE(still.setBezier({{0, 0, 0}, {0, 0, 0}}));
    vz_Curve far;
    ASSERT_TRUE(far.setBezier({{0, 0, 0}, {1e300, 0, 1e300}}));
    const vz_Curve empty;
    const double nan = std::nan("");
    vz_TubeOptions negative;
    negative.creaseAngle = -1;
    struct Case {
        const char* name;
        std::vector<std::vector<vz_Vector>> loops;
        const vz_Curve* curve;
        vz_TubeOptions options;
        const char* message;
    };
    const Case cases[] = {
        {"no loop", {}, &line, {}, "Point Count Error: fewer than 3 points."},
        {"two points", {{{0, 0, 0}, {1, 0, 0}}}, &line, {}, "Point Count Error: fewer than 3 points."},
        {"hole of two points", {regularPolygon(5, 1), {{0, 0, 0}, {0.1, 0, 0}}}, &line, {},
         "Point Count Error: fewer than 3 points."},
        {"not finite", {{{0, 0, 0}, {1, nan, 0}, {1, 1, 0}}}, &line, {}, "Position Error: not finite."},
        {"repeated point", {{{0, 0, 0}, {1, 0, 0}, {1, 0, 7}, {1, 1, 0}}}, &line, {},
         "Degenerate Error: points 1 and 2 of loop 0 coincide."},
        {"collinear", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 5}}}, &line, {}, "Degenerate Error: the profile has no area."},
        {"empty curve", {regularPolygon(5, 1)}, &empty, {}, "Curve Error: the curve is empty."},
        {"curve standing still", {regularPolygon(5, 1)}, &still, {},
         "Curve Error: the curve gives no frames there (its own report came first)."},
        {"beyond float range", {regularPolygon(5, 1)}, &far, {},
         "Position Error: a position of the tube is not finite as a float."},
        {"negative crease", {regularPolygon(5, 1)}, &line, negative,
         "Argument Error: the crease angle is not a finite angle of at least 0."},
    };
    for (const Case& c : cases) {
        vz_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.buildBox(1, 2, 3));
        const std::vector<int> indices = mesh.getFaceIndices();
        ErrorCapture errors;
        EXPECT_FALSE(vz_TubeSweep::sweep(mesh, c.loops, *c.curve, 1e-3, c.options)) << c.name;
        const std::string reports = errors.take();
        EXPECT_NE(reports.find(ErrorCapture::report("vz_TubeSweep", "sweep", 1, c.message)), std::string::npos)
            << c.name << "\n" << reports;
        EXPECT_EQ(mesh.getVertexCount(), 8) << c.name;
        EXPECT_EQ(mesh.getFaceIndices(), indices) << c.name;
    }
}

}  // namespace
