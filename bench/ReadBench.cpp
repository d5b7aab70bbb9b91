// SPDX-License-Identifier: MIT
// Read throughput of the hand-written model readers on a 199,808-triangle
// sphere, against assimp reading the same file (where it reads the format)
// and against a floor that only freads the file and strtods every number in
// it. The toolkit's time includes everything an import does: parsing,
// welding STL/DXF corners, and the face set's build with its edge list and
// normals. assimp runs with no post-processing (a triangle soup), joining
// identical vertices (an indexed mesh), and joining with smooth normals.
// Binary STL also has a welding floor: fread and a std::unordered_map weld
// into index arrays, what a user who wants an indexed mesh writes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchCommon.h"
#include "benchmark/benchmark.h"
#include <vz/math/vz_FVector.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Sphere.h>

#ifdef VZ_BENCH_HAVE_ASSIMP
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

namespace {

long sizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::string scratch() {
    const char* t = std::getenv("VZ_BENCH_SCRATCH");
    if (t != nullptr && *t != '\0') return t;
    struct stat st;
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) return "/dev/shm";
    return "/tmp";
}

std::vector<char> slurp(const std::string& path) {
    std::vector<char> bytes;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return bytes;
    std::fseek(fp, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(fp)) + 1);
    std::fseek(fp, 0, SEEK_SET);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size() - 1, fp);
    bytes.resize(got + 1);
    bytes.back() = '\0';
    std::fclose(fp);
    return bytes;
}

// The floor of a text format: fread the file, then strtod every number.
double floorText(const std::string& path) {
    const std::vector<char> bytes = slurp(path);
    const char* p = bytes.data();
    const char* end = p + bytes.size() - 1;
    double sum = 0.0;
    while (p < end) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            char* next;
            sum += std::strtod(p, &next);
            p = next > p ? next : p + 1;
        } else {
            ++p;
        }
    }
    benchmark::DoNotOptimize(sum);
    return sum;
}

// The floor of binary STL: fread the file and load every float.
double floorBinarySTL(const std::string& path) {
    const std::vector<char> bytes = slurp(path);
    double sum = 0.0;
    for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        float v[12];
        std::memcpy(v, &bytes[at], sizeof v);
        for (float f : v) sum += f;
    }
    benchmark::DoNotOptimize(sum);
    return sum;
}

// The floor of binary STL for an indexed mesh, as a user who wants one writes
// it: fread the file, give equal corners one vertex through a
// std::unordered_map keyed on the three floats, and fill the position and
// index arrays. No edges, no normals.
struct CornerKey {
    float x, y, z;
    bool operator==(const CornerKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CornerKeyHash {
    std::size_t operator()(const CornerKey& k) const {
        const std::hash<float> h;
        std::size_t seed = h(k.x);
        seed ^= h(k.y) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
        seed ^= h(k.z) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
        return seed;
    }
};

std::size_t floorWeldedSTL(const std::string& path) {
    const std::vector<char> bytes = slurp(path);
    if (bytes.size() < 85) return 0;
    std::uint32_t count;
    std::memcpy(&count, &bytes[80], 4);
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    indices.reserve(3 * static_cast<std::size_t>(count));
    std::unordered_map<CornerKey, std::uint32_t, CornerKeyHash> seen;
    // At most three vertices per facet; a closed mesh has about half as
    // many vertices as facets, so this is a generous guess.
    seen.reserve(count);
    for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        float v[12];
        std::memcpy(v, &bytes[at], sizeof v);
        for (int k = 0; k < 3; ++k) {
            const CornerKey key{v[3 + 3 * k], v[4 + 3 * k], v[5 + 3 * k]};
            const auto found = seen.try_emplace(key, static_cast<std::uint32_t>(seen.size()));
            if (found.second) {
                positions.push_back(key.x);
                positions.push_back(key.y);
                positions.push_back(key.z);
            }
            indices.push_back(found.first->second);
        }
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(indices.data());
    return positions.size() / 3;
}

bool writeBinarySTL(const vz_IndexFaceSet& s, const std::string& path) {
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    char header[80] = "binary STL for the read benchmark";
    std::fwrite(header, 1, sizeof header, fp);
    const std::uint32_t count = static_cast<std::uint32_t>(s.getFaceCount());
    std::fwrite(&count, 4, 1, fp);
    for (int f = 0; f < s.getFaceCount(); ++f) {
        float v[12] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const vz_FVector& p = s.getPositions()[static_cast<std::size_t>(s.getFaceVertex(f, k))];
            v[3 + 3 * k] = p.x;
            v[4 + 3 * k] = p.y;
            v[5 + 3 * k] = p.z;
        }
        std::fwrite(v, sizeof v, 1, fp);
        std::fputc(0, fp);
        std::fputc(0, fp);
    }
    return std::fclose(fp) == 0;
}

bool writeSMF(const vz_IndexFaceSet& s, const std::string& path) {
    std::FILE* fp = std::fopen(path.c_str(), "w");
    if (fp == nullptr) return false;
    for (const vz_FVector& p : s.getPositions()) {
        std::fprintf(fp, "v %f %f %f\n", static_cast<double>(p.x), static_cast<double>(p.y),
                     static_cast<double>(p.z));
    }
    for (int f = 0; f < s.getFaceCount(); ++f) {
        std::fprintf(fp, "f %d %d %d\n", s.getFaceVertex(f, 0) + 1, s.getFaceVertex(f, 1) + 1,
                     s.getFaceVertex(f, 2) + 1);
    }
    return std::fclose(fp) == 0;
}

// What assimp is asked to do besides reading.
enum class AssimpWork {
    None,     // a triangle soup: three vertices per face, nothing shared
    Join,     // equal vertices joined: the indexed mesh the welding floor makes
    JoinAll,  // joined and smooth vertex normals, nearer the face set's build
};

// assimp's time, or a negative value when it does not read the file.
double assimpSeconds(const std::string& path, AssimpWork work) {
#ifdef VZ_BENCH_HAVE_ASSIMP
    unsigned flags = 0u;
    if (work != AssimpWork::None) flags |= aiProcess_JoinIdenticalVertices;
    if (work == AssimpWork::JoinAll) flags |= aiProcess_GenSmoothNormals;
    const auto start = BenchClock::now();
    const aiScene* scene = aiImportFile(path.c_str(), flags);
    const double t = secondsSince(start);
    if (scene == nullptr) return -1.0;
    aiReleaseImport(scene);
    return t;
#else
    (void)path;
    (void)work;
    return -1.0;
#endif
}

}  // namespace

void runReadBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "read\n");
    const int division = opt.quick ? 16 : 112;
    const int runs = opt.quick ? 1 : opt.runs;
    vz_Sphere sphere(division, 10.0);
    const std::string param = std::to_string(sphere.getFaceCount()) + " triangles";
    const std::string dir = scratch();

    struct Format {
        const char* name;
        const char* ext;
        bool (*write)(vz_Sphere&, const std::string&);
        bool (*read)(vz_IndexFaceSet&, const std::string&);
        bool binary;
    };
    const Format formats[] = {
        {"STL ASCII", "stl", [](vz_Sphere& s, const std::string& f) { return s.exportSTL(f); },
         [](vz_IndexFaceSet& s, const std::string& f) { return s.importSTL(f); }, false},
        {"STL binary", "stl", [](vz_Sphere& s, const std::string& f) { return writeBinarySTL(s, f); },
         [](vz_IndexFaceSet& s, const std::string& f) { return s.importSTL(f); }, true},
        {"VRML", "wrl", [](vz_Sphere& s, const std::string& f) { return s.exportVRML(f, nullptr, true); },
         [](vz_IndexFaceSet& s, const std::string& f) { return s.importVRML(f); }, false},
        {"DXF", "dxf", [](vz_Sphere& s, const std::string& f) { return s.exportDXF(f, false); },
         [](vz_IndexFaceSet& s, const std::string& f) { return s.importDXF(f); }, false},
        {"MQO", "mqo", [](vz_Sphere& s, const std::string& f) { return s.exportMQO(f); },
         [](vz_IndexFaceSet& s, const std::string& f) { return s.importMQO(f, 0); }, false},
        {"SMF", "smf", [](vz_Sphere& s, const std::string& f) { return writeSMF(s, f); },
         [](vz_IndexFaceSet& s, const std::string& f) { return s.importSMF(f); }, false},
    };
    for (const Format& fmt : formats) {
        const std::string file = dir + "/vzbench-read." + fmt.ext;
        if (!fmt.write(sphere, file)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            continue;
        }
        const double megabytes = static_cast<double>(sizeOf(file)) / 1e6;
        std::vector<double> ours, theirs, theirsJoin, theirsSame, floor, floorWelded;
        bool assimpReads = true;
        int ourVertices = -1;
        std::size_t floorVertices = 0;
        for (int r = 0; r < runs; ++r) {
            vz_IndexFaceSet s;
            auto start = BenchClock::now();
            if (!fmt.read(s, file)) std::fprintf(stderr, "reading %s failed\n", fmt.name);
            ours.push_back(secondsSince(start));
            ourVertices = s.getVertexCount();
            if (assimpReads) {
                const double t = assimpSeconds(file, AssimpWork::None);
                assimpReads = t >= 0.0;
                if (assimpReads) {
                    theirs.push_back(t);
                    theirsJoin.push_back(assimpSeconds(file, AssimpWork::Join));
                    theirsSame.push_back(assimpSeconds(file, AssimpWork::JoinAll));
                }
            }
            start = BenchClock::now();
            if (fmt.binary) {
                floorBinarySTL(file);
            } else {
                floorText(file);
            }
            floor.push_back(secondsSince(start));
            if (fmt.binary) {
                start = BenchClock::now();
                floorVertices = floorWeldedSTL(file);
                floorWelded.push_back(secondsSince(start));
            }
        }
        char note[128];
        std::snprintf(note, sizeof note, "%.1f MB file; floor: fread + %s", megabytes,
                      fmt.binary ? "float loads" : "strtod of every number");
        out.add({"read", std::string(fmt.name) + " vs floor", param, megabytes / median(ours),
                 megabytes / median(floor), "MB/s", note});
        if (!floorWelded.empty()) {
            // Both must end with the same mesh, or they did not do the same work.
            const bool same = ourVertices >= 0 && static_cast<std::size_t>(ourVertices) == floorVertices;
            if (!same) {
                std::fprintf(stderr, "%s: the import made %d vertices, the welding floor %zu\n",
                             fmt.name, ourVertices, floorVertices);
            }
            out.add({"read", std::string(fmt.name) + " vs welding floor", param,
                     megabytes / median(ours), megabytes / median(floorWelded), "MB/s",
                     same ? "floor: fread, std::unordered_map weld, index arrays; same vertex count"
                          : "floor: fread, std::unordered_map weld, index arrays; VERTEX COUNTS DIFFER"});
        }
        if (assimpReads && !theirs.empty()) {
            out.add({"read", std::string(fmt.name) + " vs assimp", param,
                     megabytes / median(ours), megabytes / median(theirs), "MB/s",
                     "floor column: assimp, no post-processing"});
            out.add({"read", std::string(fmt.name) + " vs assimp joining", param,
                     megabytes / median(ours), megabytes / median(theirsJoin), "MB/s",
                     "floor column: assimp joining identical vertices"});
            out.add({"read", std::string(fmt.name) + " vs assimp welding", param,
                     megabytes / median(ours), megabytes / median(theirsSame), "MB/s",
                     "floor column: assimp joining vertices, smooth normals"});
        } else {
            out.add({"read", std::string(fmt.name) + " vs assimp", param, megabytes / median(ours),
                     -1.0, "MB/s", "assimp does not read this format"});
        }
        std::remove(file.c_str());
    }

    // The part of every read that is not parsing: the face set's build from
    // the lists (vertex copy, edge list, every normal), lists included.
    std::vector<vz_Vector> points;
    for (int v = 0; v < sphere.getVertexCount(); ++v) points.push_back(sphere.getVertexPosition(v));
    std::vector<double> build;
    for (int r = 0; r < runs; ++r) {
        const auto start = BenchClock::now();
        std::vector<std::vector<int>> faces;
        faces.reserve(static_cast<std::size_t>(sphere.getFaceCount()));
        for (int f = 0; f < sphere.getFaceCount(); ++f) {
            faces.push_back({sphere.getFaceVertex(f, 0) + 1, sphere.getFaceVertex(f, 1) + 1,
                             sphere.getFaceVertex(f, 2) + 1});
        }
        vz_IndexFaceSet s;
        s.prepareBuild();
        s.buildFromLists(&points, &faces, nullptr, false);
        build.push_back(secondsSince(start));
    }
    out.add({"read", "face set build alone", param, median(build) * 1e3, -1.0, "ms",
             "lists, buildFromLists: edges and normals; part of every read above"});
}
