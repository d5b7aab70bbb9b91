// SPDX-License-Identifier: MIT
// Mesh generation and normals (time per vertex across sphere divisions) and
// export throughput of the four writers against printf floors that print the
// same numbers with the same formats.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BenchCommon.h"
#include <vz/math/vz_FVector.h>
#include <vz/shape/vz_Sphere.h>

namespace {

long fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The first usable choice wins: VZ_BENCH_SCRATCH, /dev/shm if it is a directory, TMPDIR, then
// /tmp. A variable that is set but empty counts as unset.
std::string scratchDir() {
    // Memory-backed when possible: the figures are about formatting, not disks.
    const char* t = std::getenv("VZ_BENCH_SCRATCH");
    if (t != nullptr && *t != '\0') return t;
    struct stat st;
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) return "/dev/shm";
    t = std::getenv("TMPDIR");
    return t != nullptr && *t != '\0' ? t : "/tmp";
}

// --- floors: the same numbers through the same printf formats, read
// straight from the arrays ---------------------------------------------------

struct Mesh {
    // The arrays are referred to and not copied, so the sphere they come from must not be rebuilt
    // while a Mesh is in use. Face f takes the entries f * corners to f * corners + corners - 1 of
    // idx.
    const std::vector<vz_FVector>& pos;
    const std::vector<int>& idx;
    int faces;
    int corners;
};

// Writes each face as a fan of triangles around its first corner, since an STL facet has exactly
// three vertices. A quad 0 1 2 3 becomes 0 1 2 and 0 2 3; a triangle passes through the inner loop
// once.
void floorSTL(const Mesh& m, std::FILE* fp) {
    std::fputs("solid design\n", fp);
    for (int f = 0; f < m.faces; ++f) {
        const int* c = &m.idx[static_cast<std::size_t>(f) * m.corners];
        for (int last = 2; last < m.corners; ++last) {
            const int facet[3] = {c[0], c[last - 1], c[last]};
            double p[3][3];
            for (int k = 0; k < 3; ++k) {
                const vz_FVector& v = m.pos[facet[k]];
                p[k][0] = v.x;
                p[k][1] = v.y;
                p[k][2] = v.z;
            }
            // The cross product of two successive edges gives a normal that follows the corner
            // order. For (0,0,0), (1,0,0), (0,1,0) the edges are u = (1,0,0) and w = (-1,1,0), and
            // n is (0,0,1).
            const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double w[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
            double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                           u[0] * w[1] - u[1] * w[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A triangle with no area has a normal of almost zero length; it is printed as it is,
            // since dividing by that length could write nan or inf into the file.
            if (len > 1e-12) {
                n[0] /= len;
                n[1] /= len;
                n[2] /= len;
            }
            std::fprintf(fp, " facet normal %e %e %e\n", n[0], n[1], n[2]);
            std::fputs("  outer loop\n", fp);
            for (int k = 0; k < 3; ++k) std::fprintf(fp, "   vertex %e %e %e\n", p[k][0], p[k][1], p[k][2]);
            std::fputs("  endloop\n", fp);
            std::fputs(" endfacet\n", fp);
        }
    }
    std::fputs("endsolid design\n", fp);
}

void floorVRML(const Mesh& m, std::FILE* fp) {
    std::fputs("#VRML V2.0 utf8\n\nTransform {\n\tchildren [\n", fp);
    const int n = static_cast<int>(m.pos.size());
    for (int v = 0; v < n; ++v) {
        const vz_FVector& p = m.pos[v];
        std::fprintf(fp, "\t\t\t\t\t\t%f %f %f%s\n", static_cast<double>(p.x),
                     static_cast<double>(p.y), static_cast<double>(p.z), v + 1 < n ? "," : "");
    }
    // Each face is a run of indices closed by -1, so the triangle 0 1 2 prints as "0, 1, 2, -1,".
    // The last face goes without the final comma, as does the last point above.
    for (int f = 0; f < m.faces; ++f) {
        std::fputs("\t\t\t\t\t\t", fp);
        for (int c = 0; c < m.corners; ++c) std::fprintf(fp, "%d, ", m.idx[f * m.corners + c]);
        std::fputs(f + 1 < m.faces ? "-1,\n" : "-1\n", fp);
    }
    std::fputs("\t]\n}\n", fp);
}

void floorDXF(const Mesh& m, std::FILE* fp) {
    std::fputs(" 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Vezarin ToolKit\n", fp);
    for (int f = 0; f < m.faces; ++f) {
        std::fputs(" 0\n3DFACE\n 8\nlayer1\n", fp);
        for (int k = 0; k < m.corners; ++k) {
            const vz_FVector& p = m.pos[m.idx[f * m.corners + k]];
            // The corner number is the second digit of the group code: corner 1 writes x, y and z
            // under 11, 21 and 31.
            std::fprintf(fp, " 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", k, static_cast<double>(p.x), k,
                         static_cast<double>(p.y), k, static_cast<double>(p.z));
        }
        // A 3DFACE has four corners, so a triangle repeats its third corner as the fourth, under
        // the codes 13, 23 and 33.
        if (m.corners == 3) {
            const vz_FVector& p = m.pos[m.idx[f * m.corners + 2]];
            std::fprintf(fp, " 13\n%f\n 23\n%f\n 33\n%f\n", static_cast<double>(p.x),
                         static_cast<double>(p.y), static_cast<double>(p.z));
        }
    }
    std::fputs(" 0\nENDSEC\n 0\nEOF\n", fp);
}

void floorMQO(const Mesh& m, std::FILE* fp) {
    std::fputs("Metasequoia Document\nFormat Text Ver 1.0\n\n", fp);
    std::fputs("Material 1 {\n\t\"mate0\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) "
               "emi(0.000) spc(0.000) power(5.00)\n}\n", fp);
    std::fputs("Object \"obj1\" {\n", fp);
    std::fprintf(fp, "\tvertex %d {\n", static_cast<int>(m.pos.size()));
    for (const vz_FVector& p : m.pos) {
        std::fprintf(fp, "\t\t%.4f %.4f %.4f\n", static_cast<double>(p.x),
                     static_cast<double>(p.y), static_cast<double>(p.z));
    }
    std::fputs("\t}\n", fp);
    std::fprintf(fp, "\tface %d {\n", m.faces);
    for (int f = 0; f < m.faces; ++f) {
        // The stride is a fixed 3 and not m.corners, so this floor needs a mesh of triangles.
        const int* c = &m.idx[static_cast<std::size_t>(f) * 3];
        // The corners are written last to first, which turns the winding around: the face 0 1 2
        // prints as V(2 1 0).
        std::fprintf(fp, "\t\t3 V(%d %d %d) M(%d)\n", c[2], c[1], c[0], -1);
    }
    std::fputs("\t}\n}\nEof\n", fp);
}

}  // namespace

// Takes the build and the normal update as separate samples for each division and divides both by
// the vertex count, so that spheres of different sizes can be compared.
void runMeshBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "mesh\n");
    const std::vector<int> divisions =
        opt.quick ? std::vector<int>{4, 16} : std::vector<int>{4, 8, 16, 32, 64, 128};
    const int runs = opt.quick ? 1 : std::max(opt.runs, 5);
    for (int d : divisions) {
        vz_Sphere sphere(1, 10.0);
        std::vector<double> build, normals;
        int vertices = 0;
        for (int r = 0; r < runs; ++r) {
            // Enough repetitions per sample for a few milliseconds.
            const int reps = std::max(1, 4096 / (d * d));
            auto start = BenchClock::now();
            for (int i = 0; i < reps; ++i) sphere.buildSphere(d, 10.0);
            build.push_back(secondsSince(start) / reps);
            // Read after the build, since the count depends on d; it bounds the loop below and is
            // the divisor for both rows.
            vertices = sphere.getVertexCount();
            // The build computes every normal; moving every vertex (in place)
            // makes the next update recompute all of them again.
            double t = 0.0;
            for (int i = 0; i < reps; ++i) {
                for (int v = 0; v < vertices; ++v) sphere.moveVertex(v, sphere.getVertexPosition(v));
                // The clock starts again after the moves, so that only updateVertexNormals is
                // timed. The moves have to be repeated before each update, or later passes would
                // find nothing to recompute.
                start = BenchClock::now();
                sphere.updateVertexNormals();
                t += secondsSince(start);
            }
            normals.push_back(t / reps);
        }
        const std::string param = "div " + std::to_string(d) + " (" + std::to_string(vertices) + " v)";
        // Seconds per build become nanoseconds per vertex: 1 ms for 1,000 vertices is 1,000 ns.
        // The -1 says that there is no floor to compare with.
        out.add({"mesh", "sphere build", param, median(build) * 1e9 / vertices, -1.0, "ns/vertex", ""});
        out.add({"mesh", "vertex normals", param, median(normals) * 1e9 / vertices, -1.0, "ns/vertex",
                 "all moved: face + vertex normals"});
    }
}

// Writes one sphere through each toolkit writer and its floor in turn, so both see the same data
// and the same directory.
void runExportBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "export\n");
    // 112 divisions: 16 * 112^2 - 8 * 112 = 199,808 triangles.
    const int division = opt.quick ? 16 : 112;
    const int runs = opt.quick ? 1 : opt.runs;
    vz_Sphere sphere(division, 10.0);
    // Brings the normals up to date before any clock runs, so that pending work is not charged to
    // the first export.
    sphere.updateVertexNormals();
    const Mesh mesh{sphere.getPositions(), sphere.getFaceIndices(), sphere.getFaceCount(),
                    sphere.getCornerCount()};
    const std::string dir = scratchDir();
    const std::string param = std::to_string(sphere.getFaceCount()) + " triangles";

    // Pairs a toolkit writer with its floor, so a new format needs just one more row in the table
    // below. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Format {
        const char* name;
        const char* ext;
        bool (*engine)(vz_Sphere&, const std::string&);
        void (*floor)(const Mesh&, std::FILE*);
    };
    const Format formats[] = {
        {"STL", "stl", [](vz_Sphere& s, const std::string& f) { return s.exportSTL(f); }, floorSTL},
        {"VRML", "wrl",
         [](vz_Sphere& s, const std::string& f) { return s.exportVRML(f, nullptr, true); },
         floorVRML},
        {"DXF", "dxf", [](vz_Sphere& s, const std::string& f) { return s.exportDXF(f, false); },
         floorDXF},
        {"MQO", "mqo", [](vz_Sphere& s, const std::string& f) { return s.exportMQO(f); }, floorMQO},
    };
    for (const Format& fmt : formats) {
        const std::string engineFile = dir + "/vzbench-engine." + fmt.ext;
        const std::string floorFile = dir + "/vzbench-floor." + fmt.ext;
        std::vector<double> te, tf;
        for (int r = 0; r < runs; ++r) {
            auto start = BenchClock::now();
            if (!fmt.engine(sphere, engineFile)) std::fprintf(stderr, "export %s failed\n", fmt.name);
            te.push_back(secondsSince(start));
            start = BenchClock::now();
            // Opening and closing the file are inside the timed span, as they are for the
            // toolkit's writer. fclose matters most, because it writes out what is still in the
            // stdio buffer.
            std::FILE* fp = std::fopen(floorFile.c_str(), "w");
            if (fp != nullptr) {
                fmt.floor(mesh, fp);
                std::fclose(fp);
            }
            tf.push_back(secondsSince(start));
        }
        // The sizes are taken after the last run and have to be read before the files are removed
        // below.
        const double bytes = static_cast<double>(fileSize(engineFile));
        const double floorBytes = static_cast<double>(fileSize(floorFile));
        char note[96];
        std::snprintf(note, sizeof note, "%.1f MB file; floor %.1f MB", bytes / 1e6,
                      floorBytes / 1e6);
        // Throughput: higher is better, so the ratio column (toolkit / floor)
        // reads as time ratio only after inversion; the time rows carry it.
        out.add({"export", std::string(fmt.name) + " time", param, median(te) * 1e3,
                 median(tf) * 1e3, "ms", note});
        // Each side is divided by its own median time and uses its own file size, so files of
        // unequal length still give fair rates: 20 MB in 0.1 s is 200 MB/s.
        out.add({"export", std::string(fmt.name) + " throughput", param,
                 bytes / 1e6 / median(te), floorBytes / 1e6 / median(tf), "MB/s", ""});
        std::remove(engineFile.c_str());
        std::remove(floorFile.c_str());
    }
}
