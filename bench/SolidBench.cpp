// SPDX-License-Identifier: MIT
// Solids: ns per face of tessellation and mass properties from 10^2 to 10^6
// faces (linear if the figures stay flat), the volume of the same mesh next
// to CGAL's Polygon_mesh_processing::volume, and GLU's own cost next to the
// tessellator's on faces with holes, and the union of two spheres next to
// CGAL's corefinement.
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include <vz/base/vz_Error.h>
#include <vz/curve/vz_Curve.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_PolygonTessellator.h>
#include <vz/solid/vz_SolidBoolean.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include <vz/solid/vz_SolidTessellation.h>
#include <vz/solid/vz_TubeSweep.h>

#ifdef VZ_BENCH_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

// Times the toolkit's solid operations on generated shapes and adds a row for each to the shared
// results under the "solid" heading. runSolidBench walks through torus meshes of growing size,
// then faces with holes, sweeps along a curve and two unions, handing the work over as lambdas.
// Those with a peer or floor go through compare, the rest through measure; both make an untimed
// call first, let nsPerItem repeat the work until a time budget is spent, and keep the median. The
// lambdas capture scratch buffers and shapes by reference, so these must be built before the
// timing call and outlive it. Undo and redo are timed by a loop of their own, because the sweep
// before them must stay off the clock.
constexpr double kPi = 3.14159265358979323846;

// A closed torus of 4k x k quadrilaterals, each counter-clockwise seen from
// outside: positions and the quads' corners.
struct TorusMesh {
    // Stored ring by ring: the point at step i around the torus and step j around the tube has
    // index i * nv + j.
    std::vector<vz_Vector> points;
    // Four indices per quad, so quads.size() / 4 is the face count.
    std::vector<int> quads;
    std::vector<int> triangles;  // each quad split along its first diagonal
};

TorusMesh torus(int faces) {
    // 4k * k should come near the requested count, so k is the rounded root of faces / 4. A
    // request for 100 gives k = 5 and exactly 20 x 5 = 100 quads; 1000 gives k = 16 and 64 x 16 =
    // 1024. Callers therefore take the real count from the mesh and not from their request.
    const int k = std::max(2, static_cast<int>(std::lround(std::sqrt(faces / 4.0))));
    const int nu = 4 * k, nv = k;
    TorusMesh m;
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // u runs around the ring of radius 3 and v around the tube of radius 1. Neither
            // reaches 2 pi: the seam has no duplicate points, and the quads close it by wrapping
            // their indices.
            const double u = 2 * kPi * i / nu, v = 2 * kPi * j / nv;
            m.points.emplace_back((3 + std::cos(v)) * std::cos(u), (3 + std::cos(v)) * std::sin(u),
                                  std::sin(v));
        }
    }
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // The modulo joins the last ring and the last tube step to the first. With nu = 20 and
            // nv = 5, the quad at i = 19, j = 4 has corners 99, 4, 0, 95. Going along u first and
            // then along v is what turns the normal outward; swapping b and d would flip it.
            const int a = i * nv + j, b = ((i + 1) % nu) * nv + j;
            const int c = ((i + 1) % nu) * nv + (j + 1) % nv, d = i * nv + (j + 1) % nv;
            m.quads.insert(m.quads.end(), {a, b, c, d});
            // Both triangles share the diagonal a-c and keep the quad's winding, so they enclose a
            // volume of the same sign.
            m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
        }
    }
    return m;
}

// Runs fn often enough to take about `budget` seconds; ns per item.
template <class Fn>
double nsPerItem(Fn&& fn, double items, double budget) {
    // The body runs before the budget is tested, so reps is at least 1 and the division below is
    // defined even when one call outlasts the budget.
    int reps = 0;
    const auto start = BenchClock::now();
    do {
        fn();
        ++reps;
    } while (secondsSince(start) < budget);
    // Elapsed time is spread over all items of all repetitions: 0.05 s for 25 runs over 10,000
    // faces is 200 ns per face. With items set to 1e6 the same formula yields milliseconds per
    // call, which the sweep rows use.
    return secondsSince(start) * 1e9 / (items * reps);
}

// Interleaved toolkit / floor runs; medians.
template <class Mine, class Floor>
void compare(BenchResults& out, const BenchOptions& opt, const std::string& item,
             const std::string& param, double items, Mine&& mine, Floor&& floor,
             const std::string& note) {
    // Outside quick mode at least five runs are made even if fewer were asked for, so that the
    // median can shrug off an outlier.
    const int runs = opt.quick ? 1 : std::max(opt.runs, 5);
    const double budget = opt.quick ? 0.002 : 0.05;
    std::vector<double> e, f;
    // One untimed call of each side first, so that buffers grown on first use and cold caches do
    // not count against the first run.
    mine();
    floor();
    for (int r = 0; r < runs; ++r) {
        // The two sides alternate within each run, so a slow drift in the machine's load falls on
        // both and not on one.
        e.push_back(nsPerItem(mine, items, budget));
        f.push_back(nsPerItem(floor, items, budget));
    }
    out.add({"solid", item, param, median(e), median(f), "ns/face", note});
}

template <class Mine>
void measure(BenchResults& out, const BenchOptions& opt, const std::string& item,
             const std::string& param, double items, Mine&& mine, const std::string& note,
             const std::string& unit = "ns/face") {
    const int runs = opt.quick ? 1 : std::max(opt.runs, 5);
    const double budget = opt.quick ? 0.002 : 0.05;
    std::vector<double> e;
    mine();
    for (int r = 0; r < runs; ++r) e.push_back(nsPerItem(mine, items, budget));
    // The -1.0 stands where compare puts the floor's median: this row has none.
    out.add({"solid", item, param, median(e), -1.0, unit, note});
}

// The torus as a solid (one quadrilateral face per quad).
void buildTorusSolid(const TorusMesh& mesh, vz_Solid& solid) {
    solid.buildFromArrays(static_cast<int>(mesh.quads.size() / 4), 4, mesh.quads.data(),
                          static_cast<int>(mesh.points.size()), mesh.points.data(), 0);
}

// Solid-level work on the torus solid: conversion to a face set and mass
// properties per face, and the undo of one face sweep, which should cost the
// same on a small and a large solid.
void solidSizeBench(const BenchOptions& opt, BenchResults& out, const TorusMesh& mesh,
                    const std::string& param) {
    vz_Solid solid;
    buildTorusSolid(mesh, solid);
    const double faces = solid.getFaceCount();
    measure(out, opt, "solid to face set", param, faces,
            [&] {
                // Built anew in each call, so the figure includes filling an empty face set and
                // destroying it.
                vz_IndexFaceSet faceSet;
                vz_solidToFaceSet(solid, faceSet);
                benchmark::DoNotOptimize(faceSet.getFaceCount());
            },
            "vz_solidToFaceSet: every face tessellated, face set built");
    vz_MassProperties mass;
    measure(out, opt, "mass properties of a solid", param, faces,
            [&] {
                mass.compute(solid);
                benchmark::DoNotOptimize(mass.getVolume());
            },
            "integrity check, tessellation and the sums");

    // One sweep of a face then its undo, timed undo by undo: the solid's
    // size must not show.
    vz_SolidHistory history(&solid);
    // The middle face is quad i = 2k, j = 0 of the torus, on its outer rim. The same number picks
    // the face in the solid and its corners in the mesh arrays, so the two must be numbered alike.
    const int face = solid.getFaceCount() / 2;
    const vz_Vector& a = mesh.points[static_cast<std::size_t>(mesh.quads[4 * face])];
    const vz_Vector& c = mesh.points[static_cast<std::size_t>(mesh.quads[4 * face + 2])];
    // a and c are opposite corners, so this is 0.02 times the midpoint of the diagonal. On the
    // outer rim a position vector points away from the torus, hence outward. For 100 faces the
    // face is number 50 and the offset about (-0.071, -0.010, 0.010).
    const vz_Vector offset = (a + c) * 0.01;  // outward enough, off the face's plane
    const int cycles = opt.quick ? 20 : 2000;
    std::vector<double> undo, redo;
    for (int r = 0; r < (opt.quick ? 1 : std::max(opt.runs, 5)); ++r) {
        double undone = 0.0, redone = 0.0;
        for (int i = 0; i < cycles; ++i) {
            // The sweep is made outside the timed stretches; it only gives the history something
            // to undo. If it is refused the function returns without undo and redo rows, while the
            // rows added above stay.
            if (!vz_SolidEdit::sweepFace(&solid, face, offset)) {
                std::fprintf(stderr, "solid: the sweep was refused\n");
                return;
            }
            auto start = BenchClock::now();
            history.undo();
            undone += secondsSince(start);
            start = BenchClock::now();
            history.redo();
            redone += secondsSince(start);
            // Untimed: it takes back the redo so that the next cycle sweeps the same unswept face.
            // Without it the sweeps would pile up and the solid would grow with each cycle.
            history.undo();
        }
        // Each run gives the mean over its cycles, and the median is then taken over the runs.
        // Every undo and redo is clocked separately, so the cost of reading the clock is part of
        // both figures.
        undo.push_back(undone * 1e9 / cycles);
        redo.push_back(redone * 1e9 / cycles);
    }
    out.add({"solid", "undo of one face sweep", param, median(undo), -1.0, "ns",
             "a quad face swept: 4 vertices, 8 edges, 4 faces; O(edit) if flat in the face count"});
    out.add({"solid", "redo of one face sweep", param, median(redo), -1.0, "ns", ""});
}

std::string facesText(int faces) {
    char text[32];
    std::snprintf(text, sizeof text, "%d faces", faces);
    return text;
}

// A raw GLU triangulation as a user would write it: callbacks that collect
// vertex data, the winding rule and the normal set once.
struct RawGlu {
    // Created by the member initialiser, before the constructor body registers the callbacks on
    // it.
    GLUtesselator* tess = gluNewTess();
    // The vertex pointers GLU hands back, three in a row for each triangle. They point into the
    // caller's coordinate buffer and are not owned here.
    std::vector<void*> out;
    // GLU's _DATA callbacks also receive the pointer given to gluTessBeginPolygon, here the RawGlu
    // itself, which lets a static function reach the right list.
    static void GLAPIENTRY vertex(void* data, void* self) {
        static_cast<RawGlu*>(self)->out.push_back(data);
    }
    // Empty but needed: with an edge flag callback registered GLU emits separate triangles only,
    // never fans or strips. That is why begin may ignore the primitive kind and out can be read in
    // threes.
    static void GLAPIENTRY edge(GLboolean, void*) {}
    static void GLAPIENTRY begin(GLenum, void*) {}
    static void GLAPIENTRY end(void*) {}
    RawGlu() {
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&vertex));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&edge));
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&begin));
        gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&end));
        // Odd winding leaves a hole open whichever way its contour runs: inside it the winding
        // number is 0 for opposite directions and 2 for equal ones, both even. No combine callback
        // is set, so contours given to this object must not cross.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    }
    ~RawGlu() { gluDeleteTess(tess); }
    // The destructor deletes the tessellator, so a copy would delete it a second time.
    RawGlu(const RawGlu&) = delete;
    RawGlu& operator=(const RawGlu&) = delete;
};

}  // namespace

void runSolidBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "solid\n");
    const std::vector<int> sizes = opt.quick ? std::vector<int>{100, 10000}
                                             : std::vector<int>{100, 1000, 10000, 100000, 1000000};

    for (int requested : sizes) {
        const TorusMesh mesh = torus(requested);
        // The count actually built, which labels the rows and divides the times; it can differ
        // from the requested one.
        const int faces = static_cast<int>(mesh.quads.size() / 4);
        const std::string param = facesText(faces);

        // Quadrilateral faces: the tessellator's checks and convex split
        // against a plain split of each quad along its first diagonal.
        vz_PolygonTessellator tessellator;
        std::vector<vz_Vector> loop(4);
        const std::vector<int> sizes4{4};
        std::vector<int> split;
        compare(out, opt, "tessellate quad faces", param, faces,
                [&] {
                    long count = 0;
                    for (std::size_t f = 0; f < mesh.quads.size(); f += 4) {
                        // Gathering the four positions is inside the timed work on this side,
                        // whereas the floor below handles indices alone.
                        for (int c = 0; c < 4; ++c) loop[c] = mesh.points[mesh.quads[f + c]];
                        tessellator.tessellate(loop, sizes4);
                        count += tessellator.getTriangleCount();
                    }
                    benchmark::DoNotOptimize(count);
                },
                [&] {
                    // clear keeps the capacity, so after the untimed first call the floor no
                    // longer allocates.
                    split.clear();
                    for (std::size_t f = 0; f < mesh.quads.size(); f += 4) {
                        const int* q = &mesh.quads[f];
                        split.insert(split.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
                    }
                    benchmark::DoNotOptimize(split.data());
                },
                "floor: plain first-diagonal split (no checks)");

        // Mass properties of the triangulated torus; CGAL's volume of the
        // same triangles as the peer.
        vz_MassProperties mass;
        // Collects the results of every volume run so that the compiler cannot drop the work; the
        // total itself means nothing.
        double sink = 0.0;
#ifdef VZ_BENCH_HAVE_CGAL
        using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
        CGAL::Surface_mesh<Kernel::Point_3> cgalMesh;
        std::vector<CGAL::Surface_mesh<Kernel::Point_3>::Vertex_index> vertices;
        // Handles are stored in the order of mesh.points, so the triangle indices can look them up
        // directly.
        for (const vz_Vector& p : mesh.points) vertices.push_back(cgalMesh.add_vertex({p.x, p.y, p.z}));
        for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
            cgalMesh.add_face(vertices[mesh.triangles[t]], vertices[mesh.triangles[t + 1]],
                              vertices[mesh.triangles[t + 2]]);
        }
        auto cgalVolume = [&] {
            sink += CGAL::Polygon_mesh_processing::volume(cgalMesh);
            benchmark::DoNotOptimize(sink);
        };
        // These rows count triangles, two per quad, so 10,000 quads give 20,000 items. Their times
        // are not per quad like those of the rows around them.
        const double triangles = static_cast<double>(mesh.triangles.size() / 3);
        compare(out, opt, "volume (vs CGAL PMP::volume)", param, triangles,
                [&] {
                    sink += vz_MassProperties::meshVolume(mesh.points, mesh.triangles);
                    benchmark::DoNotOptimize(sink);
                },
                cgalVolume, "per triangle; floor: CGAL 5.5 on a Surface_mesh of the same triangles");
        compare(out, opt, "mass properties (vs CGAL volume)", param, triangles,
                [&] {
                    mass.compute(mesh.points, mesh.triangles);
                    sink += mass.getVolume();
                    benchmark::DoNotOptimize(sink);
                },
                cgalVolume,
                "per triangle: area, volume, centroid, inertia; floor: CGAL volume alone");
#else
        measure(out, opt, "mass properties", param, static_cast<double>(mesh.triangles.size() / 3),
                [&] {
                    mass.compute(mesh.points, mesh.triangles);
                    sink += mass.getVolume();
                    benchmark::DoNotOptimize(sink);
                },
                "per triangle (built without CGAL: no peer)");
#endif
        solidSizeBench(opt, out, mesh, param);
    }

    // Faces with a hole go through GLU: the tessellator next to the same GLU
    // calls made directly.
    const int holed = opt.quick ? 1000 : 100000;
    std::vector<vz_Vector> points;
    for (int f = 0; f < holed; ++f) {
        // Each face gets its own height and width so that no two are alike. The width grows from 4
        // to about 44 at 100,000 faces, while the hole stays between 1 and 3 and so always lies
        // inside.
        const double z = 0.001 * f, s = 1.0 + 0.0001 * f;
        // Four outer corners counter-clockwise, then four hole corners clockwise. Both timed sides
        // rely on this layout of eight points per face, the hole in the last four.
        for (auto p : {vz_Vector(0, 0, z), vz_Vector(4 * s, 0, z), vz_Vector(4 * s, 4, z),
                       vz_Vector(0, 4, z), vz_Vector(1, 1, z), vz_Vector(1, 3, z),
                       vz_Vector(3, 3, z), vz_Vector(3, 1, z)}) {
            points.push_back(p);
        }
    }
    vz_PolygonTessellator tessellator;
    RawGlu raw;
    std::vector<vz_Vector> face(8);
    const std::vector<int> loops{4, 4};
    // Coordinates of one face for GLU: 8 points of 3 doubles.
    std::vector<double> xyz(24);
    compare(out, opt, "tessellate faces with a hole", facesText(holed), holed,
            [&] {
                long count = 0;
                for (int f = 0; f < holed; ++f) {
                    std::copy(points.begin() + 8 * f, points.begin() + 8 * f + 8, face.begin());
                    tessellator.tessellate(face, loops);
                    count += tessellator.getTriangleCount();
                }
                benchmark::DoNotOptimize(count);
            },
            [&] {
                long count = 0;
                for (int f = 0; f < holed; ++f) {
                    raw.out.clear();
                    gluTessBeginPolygon(raw.tess, &raw);
                    for (int l = 0; l < 2; ++l) {
                        gluTessBeginContour(raw.tess);
                        for (int c = 0; c < 4; ++c) {
                            const vz_Vector& p = points[8 * f + 4 * l + c];
                            // Every corner needs a slot of its own, since GLU holds the pointer
                            // until the polygon ends and hands it back to the vertex callback.
                            // Corner 2 of the hole is point 6 and takes xyz[18] to xyz[20].
                            double* q = &xyz[3 * (4 * l + c)];
                            q[0] = p.x, q[1] = p.y, q[2] = p.z;
                            // The first q supplies the coordinates, the second is the vertex data
                            // that ends up in raw.out.
                            gluTessVertex(raw.tess, q, q);
                        }
                        gluTessEndContour(raw.tess);
                    }
                    gluTessEndPolygon(raw.tess);
                    // This adds vertices, 24 for a face of 8 triangles, where the other side adds
                    // triangles. The sums are not compared; they only keep the results in use.
                    count += static_cast<long>(raw.out.size());
                }
                benchmark::DoNotOptimize(count);
            },
            "8 points, 8 triangles; floor: the same GLU calls made directly");

    // A sweep along a curve: a 64-point circle carried along a cubic of 100
    // spans (a wave on a helix) with rotation-minimising frames, into a new
    // solid each time (one command of Euler operators).
    std::vector<vz_Vector> profile;
    // The first point is not repeated at the end; the profile closes from point 63 back to point
    // 0.
    for (int i = 0; i < 64; ++i) profile.emplace_back(0.2 * std::cos(2 * kPi * i / 64), 0.2 * std::sin(2 * kPi * i / 64), 0);
    std::vector<vz_Vector> path;
    // A cubic has three spans fewer than control points, so 103 give 100. t ends at 15.3 radians,
    // roughly two and a half turns of the helix.
    for (int i = 0; i < 103; ++i) {
        const double t = 0.15 * i;
        path.emplace_back(5 * std::cos(t), 5 * std::sin(t), 0.5 * t + 0.3 * std::sin(3 * t));
    }
    vz_Curve curve;
    curve.setUniformBSpline(3, path);  // 103 points, 100 spans
    std::vector<double> rings;
    for (double tolerance : {1e-2, 1e-3}) {
        // Only the size of this list is used, for the row labels. The sweeps below receive the
        // curve and the tolerance, not the list.
        curve.tessellate(tolerance, &rings);
        measure(out, opt, "sweep 64-point profile along 100-span cubic",
                formatText("tol %g, %d rings", tolerance, static_cast<int>(rings.size())), 1e6,
                [&] {
                    vz_Solid s;
                    vz_SolidEdit::sweepAlongCurve(&s, profile, curve, tolerance);
                    benchmark::DoNotOptimize(s.getFaceCount());
                },
                "rotation-minimising frames, sides cut into triangles", "ms/sweep");
        // The same rings straight into a capped tube face set (no solid).
        measure(out, opt, "tube face set of the same sweep",
                formatText("tol %g, %d rings", tolerance, static_cast<int>(rings.size())), 1e6,
                [&] {
                    vz_IndexFaceSet tube;
                    vz_TubeSweep::sweep(tube, profile, curve, tolerance);
                    benchmark::DoNotOptimize(tube.getFaceCount());
                },
                "vz_TubeSweep: capped, vertex normals from the frames", "ms/sweep");
    }

    // The union of two 10,000-face spheres (100 meridians, 100 bands), the
    // second moved and turned, against CGAL's corefinement of the same
    // triangles (interleaved; CGAL's time includes copying its inputs, which
    // corefinement changes).
    vz_Solid ball, other;
    vz_SolidEdit::makeSphere(&ball, 1.0, 100, 100);
    vz_SolidEdit::makeSphere(&other, 1.0, 100, 100);
    {
        // A turn of 0.3 radians about the y axis followed by a shift of (0.7, 0.2, 0.1). The
        // centres end up about 0.73 apart, less than the two radii together, so the unit spheres
        // do intersect.
        const double c = std::cos(0.3), sn = std::sin(0.3);
        std::vector<int> ids;
        // Ids are gathered first so that the moves do not happen while the solid's vertex list is
        // being walked.
        for (const vz_Vertex* v : other.getVertices()) ids.push_back(v->getId());
        for (int id : ids) {
            // A copy of the old position: the new x and z each depend on both old ones. The sphere
            // is whole again only once every vertex has been moved, so nothing should use it in
            // between.
            const vz_Vector p = other.findVertex(id)->getPosition();
            other.moveVertex(id, vz_Vector(c * p.x - sn * p.z + 0.7, p.y + 0.2, sn * p.x + c * p.z + 0.1));
        }
    }
    // Time is divided by the faces of both inputs, not by those of the result.
    const double ballFaces = ball.getFaceCount() + other.getFaceCount();
    const auto unionOfBalls = [&] {
        vz_Solid result;
        vz_SolidBoolean::compute(ball, other, VZ_SOLID_UNION, &result);
        benchmark::DoNotOptimize(result.getFaceCount());
    };
#ifdef VZ_BENCH_HAVE_CGAL
    using SphereKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using SphereMesh = CGAL::Surface_mesh<SphereKernel::Point_3>;
    // CGAL gets triangles, so the solid is tessellated first. Vertices are added in the order of
    // the positions, which lets the triangle indices serve for both lists.
    const auto toMesh = [](const vz_Solid& solid) {
        vz_SolidTessellation t;
        t.build(solid);
        SphereMesh m;
        std::vector<SphereMesh::Vertex_index> v;
        for (const vz_Vector& p : t.getPositions()) v.push_back(m.add_vertex({p.x, p.y, p.z}));
        const std::vector<int>& tri = t.getTriangles();
        for (std::size_t i = 0; i < tri.size(); i += 3) m.add_face(v[tri[i]], v[tri[i + 1]], v[tri[i + 2]]);
        return m;
    };
    // Converted once, ahead of the timing, so the tessellation does not count towards CGAL's
    // figure.
    const SphereMesh meshA = toMesh(ball), meshB = toMesh(other);
    compare(out, opt, "union of two spheres", "2 x 10k faces", ballFaces, unionOfBalls,
            [&] {
                SphereMesh a = meshA, b = meshB, result;
                CGAL::Polygon_mesh_processing::corefine_and_compute_union(a, b, result);
                benchmark::DoNotOptimize(result.number_of_faces());
            },
            "exact predicates, faces merged back; peer: CGAL corefine_and_compute_union (Epick)");
#else
    measure(out, opt, "union of two spheres", "2 x 10k faces", ballFaces, unionOfBalls,
            "exact predicates, faces merged back");
#endif

    // Touching solids take the exact rational way: a 1,000-sided prism
    // standing on a block (its base in the block's top face), united.
    vz_Solid plate, post;
    vz_SolidEdit::makeBlock(&plate, 4, 4, 1);
    vz_SolidEdit::makePrism(&post, 1000, 1.0, 2.0);
    {
        std::vector<int> ids;
        for (const vz_Vertex* v : post.getVertices()) ids.push_back(v->getId());
        // Every base vertex has the same amount added to its z, so the base stays flat and lands
        // in the plane of the block's top. 0.25, 0.125 and 0.5 are exact in binary, so the offsets
        // themselves carry no rounding error.
        for (int id : ids) post.moveVertex(id, post.findVertex(id)->getPosition() + vz_Vector(0.25, 0.125, 0.5));
    }
    const double postFaces = plate.getFaceCount() + post.getFaceCount();
    // Starts from an empty result each time and leaves plate and post to be used again by the next
    // repetition.
    const auto unionOnPlate = [&] {
        vz_Solid result;
        vz_SolidBoolean::compute(plate, post, VZ_SOLID_UNION, &result);
        benchmark::DoNotOptimize(result.getFaceCount());
    };
#ifdef VZ_BENCH_HAVE_CGAL
    // The contact stays coplanar in these meshes too, so the peer faces the same touching case.
    const SphereMesh plateMesh = toMesh(plate), postMesh = toMesh(post);
    compare(out, opt, "union of a prism standing on a block", "1,000 sides, coplanar base", postFaces, unionOnPlate,
            [&] {
                SphereMesh a = plateMesh, b = postMesh, result;
                CGAL::Polygon_mesh_processing::corefine_and_compute_union(a, b, result);
                benchmark::DoNotOptimize(result.number_of_faces());
            },
            "exact rational arithmetic for the contact; peer: CGAL corefine_and_compute_union (Epick)");
#else
    measure(out, opt, "union of a prism standing on a block", "1,000 sides, coplanar base", postFaces, unionOnPlate,
            "exact rational arithmetic for the contact");
#endif
}
