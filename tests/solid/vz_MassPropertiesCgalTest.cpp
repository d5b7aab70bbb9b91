// SPDX-License-Identifier: MIT
// Volumes and centroids checked against CGAL: its mesh volume and centroid
// on a surface mesh of the same triangles, and the volume summed in CGAL's
// exact kernel.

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
#include <vz/solid/vz_SolidTessellation.h>

#ifdef VZ_HAVE_CGAL

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

// A concave star-shaped cross-section swept along a slanted direction: its
// caps go through GLU, and no closed form is at hand.
std::vector<LoopList> slantedStarPrism() {
    // The top point with index i is the bottom point with index i plus the sweep, and the side
    // faces below rely on this pairing.
    std::vector<vz_Vector> bottom, top;
    const vz_Vector sweep(0.7, -0.4, 3.0);
    for (int i = 0; i < 14; ++i) {
        // Fourteen steps of pi/7 make one full turn without repeating the first point. Even
        // indices lie at radius 2.2 and odd ones at 0.9, so the seven inner points are reentrant
        // corners. The centre (5, -1) keeps the body away from the origin.
        const double t = kTestPi * i / 7;
        const double r = i % 2 ? 0.9 : 2.2;
        bottom.emplace_back(r * std::cos(t) + 5, r * std::sin(t) - 1, 2.0);
        top.push_back(bottom.back() + sweep);
    }
    std::vector<LoopList> faces{{facing(top, {0, 0, 1})}, {facing(bottom, {0, 0, -1})}};
    // The outline runs counter-clockwise about +Z and the sweep rises, so
    // each side (bottom i, bottom j, top j, top i) faces outward.
    for (std::size_t i = 0; i < bottom.size(); ++i) {
        // The remainder closes the ring: for i = 13, j is 0, which gives the side between the last
        // and the first point.
        const std::size_t j = (i + 1) % bottom.size();
        faces.push_back({{bottom[i], bottom[j], top[j], top[i]}});
    }
    return faces;
}

// One test body: the name labels failures through SCOPED_TRACE, and each entry of faces is one
// face given as its loops.
struct Body {
    const char* name;
    std::vector<LoopList> faces;
};

// Reference values for one triangle mesh. Volume, area and centroid come from CGAL's mesh
// functions in double precision, while exactVolume is rounded once, when the finished sum is
// turned into a double.
struct CgalMeasures {
    double volume, area;
    vz_Vector centroid;
    double exactVolume;  // the same tetrahedra summed in the exact kernel
};

// Builds a CGAL mesh from indexed triangles and measures it. The index count must be a multiple of
// three and the triangles must face outward, or the signed volume comes out negative. The checks
// are EXPECT and not ASSERT because GoogleTest's fatal assertions need a function returning void;
// after a failed check the measuring goes on.
CgalMeasures cgalMeasures(const std::vector<vz_Vector>& points, const std::vector<int>& triangles) {
    Mesh mesh;
    std::vector<Mesh::Vertex_index> vertices;
    // Handles are stored in the order of the points, so a triangle's index picks the matching mesh
    // vertex.
    for (const vz_Vector& p : points) vertices.push_back(mesh.add_vertex({p.x, p.y, p.z}));
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        // CGAL returns the null face when a triangle would break the mesh's manifold structure,
        // for instance when a neighbour already uses an edge in the same direction.
        EXPECT_TRUE(mesh.add_face(vertices[triangles[t]], vertices[triangles[t + 1]],
                                  vertices[triangles[t + 2]]) != Mesh::null_face());
    }
    // Volume and centroid have a meaning only for a closed surface.
    EXPECT_TRUE(CGAL::is_closed(mesh));
    const Kernel::Point_3 c = CGAL::Polygon_mesh_processing::centroid(mesh);
    Exact::FT exact(0);
    const Exact::Point_3 origin(0, 0, 0);
    // Each triangle spans a signed tetrahedron with the origin, positive where the triangle faces
    // away from the origin and negative where it faces it. On a closed surface the parts outside
    // the body cancel, so the origin need not lie inside.
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const vz_Vector& a = points[triangles[t]];
        const vz_Vector& b = points[triangles[t + 1]];
        const vz_Vector& d = points[triangles[t + 2]];
        exact += CGAL::volume(origin, Exact::Point_3(a.x, a.y, a.z), Exact::Point_3(b.x, b.y, b.z),
                              Exact::Point_3(d.x, d.y, d.z));
    }
    return {CGAL::Polygon_mesh_processing::volume(mesh), CGAL::Polygon_mesh_processing::area(mesh),
            {c.x(), c.y(), c.z()}, CGAL::to_double(exact)};
}

}  // namespace

// Measures each solid by two routes: vz_MassProperties takes the solid itself, while CGAL takes
// the triangles of a vz_SolidTessellation built from the same solid. The bounds are relative, so
// they hold for bodies of different size.
TEST(MassPropertiesCgal, EditedSolidsAgreeWithCgal) {
    const std::vector<vz_Vector> vase = {{0, 0, 0}, {1, 0, 1}, {1.5, 0, 1.5}, {0.6, 0, 2.5}, {0, 0, 2.5}};
    // The L has area 3 and a reentrant corner at (1, 1). Swept by (0.3, -0.5, 2) its volume is 3 *
    // 2 = 6, as the sideways part of the sweep adds nothing.
    const std::vector<vz_Vector> ell = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const struct {
        const char* name;
        // Holds lambdas and the plain function buildSweptHolePlate alike. The lambdas that capture
        // use vase and ell by reference, so they must run while this test's locals exist.
        std::function<void(vz_Solid&)> make;
    } cases[] = {
        {"polyhedral sphere", [](vz_Solid& s) { ASSERT_TRUE(vz_SolidEdit::makeSphere(&s, 2.0, 24, 12)); }},
        {"revolved vase", [&](vz_Solid& s) { ASSERT_TRUE(vz_SolidEdit::makeRevolution(&s, vase, 48)); }},
        {"slanted L extrusion",
         [&](vz_Solid& s) { ASSERT_TRUE(vz_SolidEdit::makeExtrusion(&s, ell, {0.3, -0.5, 2.0})); }},
        {"plate with a swept through-hole", buildSweptHolePlate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Solid solid;
        c.make(solid);
        vz_SolidTessellation mesh;
        ASSERT_TRUE(mesh.build(solid));
        const CgalMeasures want = cgalMeasures(mesh.getPositions(), mesh.getTriangles());
        vz_MassProperties mass;
        ASSERT_TRUE(mass.compute(solid));
        EXPECT_NEAR(mass.getVolume(), want.volume, 1e-12 * want.volume);
        // The bound against the exact sum is ten times tighter than the one against CGAL's
        // double-precision volume, which has rounding of its own.
        EXPECT_NEAR(mass.getVolume(), want.exactVolume, 1e-13 * want.volume);
        EXPECT_NEAR(mass.getArea(), want.area, 1e-12 * want.area);
        // A length to scale the centroid's error by. The cube root of the volume keeps the bound
        // above zero even for a centroid at the origin, and the distance term widens it for bodies
        // lying further out.
        const double size = std::cbrt(want.volume) + want.centroid.length();
        EXPECT_NEAR((mass.getCentroid() - want.centroid).length(), 0.0, 1e-12 * size);
    }
}

// Here both sides get the very same points and triangles, so a difference comes from the measuring
// and not from how a solid was cut into triangles.
TEST(MassPropertiesCgal, VolumeAndCentroidAgreeWithCgal) {
    const Body bodies[] = {
        {"box", boxFaces({-3, 1, 2}, {4, 2.5, 9})},
        {"cube with a through-hole", holedCubeFaces(5.0, 1.5)},
        {"hexagonal prism", prismFaces(6, 1.5, 4.0)},
        {"slanted star prism", slantedStarPrism()},
    };
    for (const Body& body : bodies) {
        SCOPED_TRACE(body.name);
        std::vector<vz_Vector> points;
        std::vector<int> triangles;
        triangulate(body.faces, points, triangles);

        Mesh mesh;
        std::vector<Mesh::Vertex_index> vertices;
        for (const vz_Vector& p : points) vertices.push_back(mesh.add_vertex({p.x, p.y, p.z}));
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            // The test body returns void, so a refused triangle can end the test here, before
            // anything is measured on a partial mesh.
            ASSERT_TRUE(mesh.add_face(vertices[triangles[t]], vertices[triangles[t + 1]],
                                      vertices[triangles[t + 2]]) != Mesh::null_face());
        }
        ASSERT_TRUE(CGAL::is_closed(mesh));
        const double volume = CGAL::Polygon_mesh_processing::volume(mesh);
        const Kernel::Point_3 centroid = CGAL::Polygon_mesh_processing::centroid(mesh);
        const double area = CGAL::Polygon_mesh_processing::area(mesh);

        // The same tetrahedra summed exactly.
        Exact::FT exact(0);
        const Exact::Point_3 origin(0, 0, 0);
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            const vz_Vector& a = points[triangles[t]];
            const vz_Vector& b = points[triangles[t + 1]];
            const vz_Vector& c = points[triangles[t + 2]];
            exact += CGAL::volume(origin, Exact::Point_3(a.x, a.y, a.z),
                                  Exact::Point_3(b.x, b.y, b.z), Exact::Point_3(c.x, c.y, c.z));
        }

        vz_MassProperties mass;
        ASSERT_TRUE(mass.compute(points, triangles));
        // A positive volume shows that the triangles are wound outward. It also keeps the relative
        // bounds below positive, without which EXPECT_NEAR could not pass.
        EXPECT_GT(volume, 0.0);
        EXPECT_NEAR(mass.getVolume(), volume, 1e-12 * volume);
        EXPECT_NEAR(mass.getVolume(), CGAL::to_double(exact), 1e-13 * volume);
        EXPECT_NEAR(mass.getArea(), area, 1e-12 * area);
        // For the box the volume is 7 * 1.5 * 7 = 73.5 and the centroid (0.5, 1.75, 5.5), so size
        // is about 4.19 + 5.79 = 9.98 and the bound about 1e-11.
        const double size =
            std::cbrt(volume) + vz_Vector(centroid.x(), centroid.y(), centroid.z()).length();
        EXPECT_NEAR(mass.getCentroid().x, centroid.x(), 1e-12 * size);
        EXPECT_NEAR(mass.getCentroid().y, centroid.y(), 1e-12 * size);
        EXPECT_NEAR(mass.getCentroid().z, centroid.z(), 1e-12 * size);
    }
}

#else

// The same two test names exist without CGAL, so a run lists them as skipped instead of leaving
// them out.
TEST(MassPropertiesCgal, VolumeAndCentroidAgreeWithCgal) {
    GTEST_SKIP() << "built without CGAL (Debian package libcgal-dev)";
}

TEST(MassPropertiesCgal, EditedSolidsAgreeWithCgal) {
    GTEST_SKIP() << "built without CGAL (Debian package libcgal-dev)";
}

#endif
