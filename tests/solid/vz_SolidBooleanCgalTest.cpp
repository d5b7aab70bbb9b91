// SPDX-License-Identifier: MIT
// Boolean volumes checked against CGAL's corefinement on surface meshes of
// the same triangles.

// GCC's sanitizer builds see a maybe-uninitialized pair deep in CGAL's
// corefinement (a false positive); the pragma comes before every include so
// that it covers the library code instantiated here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidTessellation.h>
#include "support/ErrorCapture.h"

#ifdef VZ_HAVE_CGAL

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

Mesh toMesh(const vz_Solid& s) {
    vz_SolidTessellation t;
    EXPECT_TRUE(t.build(s));
    Mesh mesh;
    std::vector<Mesh::Vertex_index> vertices;
    for (const vz_Vector& p : t.getPositions()) vertices.push_back(mesh.add_vertex({p.x, p.y, p.z}));
    const std::vector<int>& tri = t.getTriangles();
    for (std::size_t i = 0; i < tri.size(); i += 3)
        mesh.add_face(vertices[static_cast<std::size_t>(tri[i])], vertices[static_cast<std::size_t>(tri[i + 1])],
                      vertices[static_cast<std::size_t>(tri[i + 2])]);
    return mesh;
}

void place(vz_Solid* s, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    vz_Vector axis(unit(rng), unit(rng), unit(rng) + 1e-3);
    axis = axis * (1.0 / axis.length());
    const double angle = 3.0 * unit(rng), c = std::cos(angle), sn = std::sin(angle);
    const vz_Vector offset(unit(rng), unit(rng), unit(rng));
    std::vector<int> ids;
    for (const vz_Vertex* v : s->getVertices()) ids.push_back(v->getId());
    for (int id : ids) {
        const vz_Vector p = s->findVertex(id)->getPosition();
        ASSERT_TRUE(s->moveVertex(id, p * c + cross(axis, p) * sn + axis * (dot(axis, p) * (1 - c)) + offset));
    }
}

// Combines a copy of a with b in each of the three ways and, where CGAL's
// corefinement accepts the same triangles, compares the volumes.
void compareAll(const vz_Solid& a, const vz_Solid& b, int& compared) {
    const vz_SolidBooleanKind kinds[] = {VZ_SOLID_UNION, VZ_SOLID_DIFFERENCE, VZ_SOLID_INTERSECTION};
    for (vz_SolidBooleanKind kind : kinds) {
        SCOPED_TRACE(kind);
        Mesh ma = toMesh(a), mb = toMesh(b), out;
        const bool cgal = kind == VZ_SOLID_UNION          ? PMP::corefine_and_compute_union(ma, mb, out)
                          : kind == VZ_SOLID_DIFFERENCE ? PMP::corefine_and_compute_difference(ma, mb, out)
                                                        : PMP::corefine_and_compute_intersection(ma, mb, out);
        // The operand again, as its triangles (combine replaces it).
        vz_Solid copy;
        vz_SolidTessellation ta;
        ASSERT_TRUE(ta.build(a));
        ASSERT_TRUE(copy.buildFromArrays(static_cast<int>(ta.getTriangles().size() / 3), 3, ta.getTriangles().data(),
                                         static_cast<int>(ta.getPositions().size()), ta.getPositions().data(), 0));
        ErrorCapture errors;
        ASSERT_TRUE(vz_SolidEdit::combine(&copy, &b, kind)) << errors.take();
        if (!cgal) continue;
        double mine = 0.0;
        if (!copy.isEmpty()) {
            vz_MassProperties m;
            ASSERT_TRUE(m.compute(copy));
            mine = m.getVolume();
        }
        const double theirs = out.number_of_faces() ? PMP::volume(out) : 0.0;
        EXPECT_NEAR(mine, theirs, 1e-9 * (1.0 + std::fabs(theirs)));
        ++compared;
    }
}

// Moves the solid by offset (exactly, for offsets on a grid).
void shift(vz_Solid* s, const vz_Vector& offset) {
    std::vector<int> ids;
    for (const vz_Vertex* v : s->getVertices()) ids.push_back(v->getId());
    for (int id : ids) ASSERT_TRUE(s->moveVertex(id, s->findVertex(id)->getPosition() + offset));
}

}  // namespace

TEST(SolidBooleanCgal, VolumesAgreeWithCorefinement) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> size(0.6, 2.0);
    int compared = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        vz_Solid a, b;
        ASSERT_TRUE(vz_SolidEdit::makeSphere(&a, size(rng), 9 + round % 5, 5 + round % 3));
        if (round % 2) {
            ASSERT_TRUE(vz_SolidEdit::makeBlock(&b, size(rng), size(rng), size(rng)));
        } else {
            ASSERT_TRUE(vz_SolidEdit::makePrism(&b, 5 + round % 7, size(rng), size(rng)));
        }
        place(&a, rng);
        place(&b, rng);
        compareAll(a, b, compared);
    }
    EXPECT_GE(compared, 60);
}

// Touching pairs: blocks on an integer grid (coincident faces, edges on
// edges, corners on corners) and prisms flush with a plate.
TEST(SolidBooleanCgal, TouchingVolumesAgreeWithCorefinement) {
    std::mt19937 rng(11);
    int compared = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        vz_Solid a, b;
        int size[2][3], low[2][3];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 2; ++i) {
                size[i][k] = 1 + static_cast<int>(rng() % 3);
                low[i][k] = static_cast<int>(rng() % 3);
            }
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&a, size[0][0], size[0][1], size[0][2]));
        shift(&a, {low[0][0] + 0.5 * size[0][0], low[0][1] + 0.5 * size[0][1], low[0][2] + 0.5 * size[0][2]});
        if (round % 4 == 3) {
            // A prism standing on the grid, its ends in grid planes.
            ASSERT_TRUE(vz_SolidEdit::makePrism(&b, 5 + round % 6, 0.4 + 0.1 * (round % 5), size[1][2]));
            shift(&b, {low[1][0] + 0.5, low[1][1] + 0.5, static_cast<double>(low[1][2])});
        } else {
            ASSERT_TRUE(vz_SolidEdit::makeBlock(&b, size[1][0], size[1][1], size[1][2]));
            shift(&b, {low[1][0] + 0.5 * size[1][0], low[1][1] + 0.5 * size[1][1], low[1][2] + 0.5 * size[1][2]});
        }
        compareAll(a, b, compared);
    }
    EXPECT_GE(compared, 60);
}

// The named touching cases of the boolean tests, where CGAL accepts them.
TEST(SolidBooleanCgal, NamedTouchingCasesAgreeWithCorefinement) {
    struct Case {
        const char* what;
        double a[3], b[3];  // block sizes (0: an upright 8-sided prism of radius 0.8)
        vz_Vector at;       // where the second solid's centre (a prism's base) goes
    };
    const Case cases[] = {
        {"stacked", {2, 2, 2}, {2, 2, 2}, {0, 0, 2}},
        {"stacked and shifted", {2, 2, 2}, {2, 2, 2}, {1, 0.5, 2}},
        {"side by side and shifted", {2, 2, 2}, {2, 2, 2}, {2, 1, 0}},
        {"overlapping flush", {2, 2, 2}, {2, 2, 2}, {1, 0, 0}},
        {"pocket flush with the top", {4, 4, 2}, {2, 2, 1}, {0, 0, 0.5}},
        {"plate and a flush tube", {4, 4, 1}, {0, 0, 1}, {0.1, 0.2, -0.5}},
        {"sharing an edge", {2, 2, 2}, {2, 2, 2}, {2, 2, 0}},
        {"sharing a corner", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
        {"identical", {2, 2, 2}, {2, 2, 2}, {0, 0, 0}},
        {"inside touching a corner", {2, 2, 2}, {1, 1, 1}, {0.5, 0.5, 0.5}},
    };
    int compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vz_Solid a, b;
        ASSERT_TRUE(vz_SolidEdit::makeBlock(&a, c.a[0], c.a[1], c.a[2]));
        if (c.b[0] > 0) {
            ASSERT_TRUE(vz_SolidEdit::makeBlock(&b, c.b[0], c.b[1], c.b[2]));
        } else {
            ASSERT_TRUE(vz_SolidEdit::makePrism(&b, 8, 0.8, c.b[2]));
        }
        shift(&b, c.at);
        compareAll(a, b, compared);
    }
    EXPECT_GE(compared, 25);
}

#endif
