// SPDX-License-Identifier: MIT
// Frame cost of the toolkit against independent floors: a raw-GL program
// with its own window, context and default GL state, and OpenSceneGraph on
// the same scene. Each contender runs in its own process (vzframe), with
// glibc's default heap and with the tuned heap; the runs are interleaved
// (every repetition goes through all contenders and both heaps) and the
// medians are reported. The last frame of every run is read back and
// compared with the raw program's picture. Every contender gets the same
// llvmpipe thread count (LP_NUM_THREADS, recorded in the output); a run that
// fails is counted and reported, never silently dropped.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchCommon.h"

namespace {

// The heap settings of a tuned run: no trimming of the heap top and large
// blocks kept out of mmap, so memory freed in a frame is reused in the next.
const char* const kTunedHeap =
    "glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432:"
    "glibc.malloc.top_pad=67108864";

// Order matters: runFrameBench reads its medians by position (0 raw, 1 raw-flat, 2 osg, 3 vz, 4
// vz-flat, 5 vz-floor, 6 raw-cull), so after a reorder or an insertion those indices have to be
// changed too. The strings also serve as the --who argument and as the stem of the picture file
// names.
const char* const kContenders[] = {"raw", "raw-flat", "osg", "vz", "vz-flat", "vz-floor", "raw-cull"};
constexpr int kContenderCount = sizeof(kContenders) / sizeof(kContenders[0]);

// Finds a program that lies next to the running binary, so the bench can be started from any
// working directory: for /opt/b/bench and the name vzframe the result is /opt/b/vzframe. When the
// link cannot be read the bare name comes back, and the shell started by popen then searches PATH
// for it.
std::string siblingProgram(const char* name) {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return name;
    // readlink does not terminate its result; the size passed above leaves one byte free for this
    // zero.
    path[n] = '\0';
    std::string dir(path);
    const std::size_t slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/" + name;
}

// The negative defaults mean "not measured". runContender returns them for a failed run, and
// runFrameBench tests ms to tell a failure from a time.
struct Timing {
    double ms = -1.0;   // clock per frame
    double cpu = -1.0;  // processor time of the process per frame
    double faults = -1.0;  // page faults per frame
};

// Runs one contender; negative times when it did not run.
Timing runContender(const std::string& program, const std::string& who, const char* kind, int n,
                    int size, bool tuned, double seconds, int frames,
                    const std::string& picture) {
    char cmd[8192];
    // env first drops any GLIBC_TUNABLES inherited from the caller, so that a default-heap run
    // really has the default heap; a tuned run sets it again later on the same command line. It
    // has to be in the environment before the program starts, because glibc reads it at startup.
    // For a default run the first two %s expand to nothing. The single quotes keep paths with
    // spaces in one piece.
    std::snprintf(cmd, sizeof cmd,
                  "env -u GLIBC_TUNABLES %s%s LP_NUM_THREADS=%d '%s' --who %s --scene %s --n %d "
                  "--size %d --seconds %.3f --frames %d --picture '%s' 2>/dev/null",
                  tuned ? "GLIBC_TUNABLES=" : "", tuned ? kTunedHeap : "", benchLlvmpipeThreads(),
                  program.c_str(), who.c_str(), kind, n, size, seconds, frames, picture.c_str());
    std::FILE* p = popen(cmd, "r");
    Timing t;
    if (p == nullptr) return t;
    char line[256];
    // The output is read to its end, and lines without all three figures are skipped. If several
    // lines match, the last one counts.
    while (std::fgets(line, sizeof line, p) != nullptr) {
        double ms = 0.0, cpu = 0.0, faults = 0.0;
        if (std::sscanf(line, "ms=%lf cpu=%lf faults=%lf", &ms, &cpu, &faults) == 3) {
            t.ms = ms;
            t.cpu = cpu;
            t.faults = faults;
        }
    }
    // The exit status is known only here. A contender that printed a time and then ended with an
    // error counts as failed, so its figures are thrown away.
    if (pclose(p) != 0) return Timing();
    return t;
}

// Returns the whole file as bytes. A file that cannot be opened gives the same empty vector as an
// empty one, and differingPixels takes both as a missing picture.
std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> data;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return data;
    unsigned char buf[65536];
    std::size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) data.insert(data.end(), buf, buf + got);
    std::fclose(fp);
    return data;
}

// Pixels whose colour differs by more than 1/255 in some channel; -1 when a
// picture is missing or the sizes differ.
int differingPixels(const std::string& a, const std::string& b) {
    const std::vector<unsigned char> pa = readFile(a);
    const std::vector<unsigned char> pb = readFile(b);
    if (pa.empty() || pa.size() != pb.size()) return -1;
    int count = 0;
    // The bytes are taken as packed triples, one per pixel, with no header. The bound i + 2 keeps
    // the inner loop within the data even if the size is no multiple of three.
    for (std::size_t i = 0; i + 2 < pa.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            // Both bytes are promoted to int before the subtraction, so a negative difference is
            // kept and abs works: 10 against 12 counts, 10 against 11 does not.
            if (std::abs(pa[i + c] - pb[i + c]) > 1) {
                ++count;
                // One differing channel is enough; leaving the loop here counts the pixel once
                // instead of up to three times.
                break;
            }
        }
    }
    return count;
}

// One measured case: a scene kind, its model count and the view size.
struct FrameCase {
    const char* kind;
    int n;
    int size;
};

// VZ_BENCH_N takes precedence over everything and gives a single grid case, then comes the quick
// list. VZ_BENCH_KINDS filters only the full list, which has 11 cases: four grid counts at two
// sizes, two static and one offscreen.
std::vector<FrameCase> frameCases(const BenchOptions& opt) {
    if (const char* only = std::getenv("VZ_BENCH_N")) return {{"grid", std::atoi(only), 512}};
    if (opt.quick) return {{"grid", 10, 64}, {"grid", 100, 64}, {"static", 100, 64}, {"offscreen", 1000, 64}};
    std::vector<FrameCase> cases;
    for (int size : {512, 64})
        for (int n : {10, 100, 1000, 4000}) cases.push_back({"grid", n, size});
    cases.push_back({"static", 1000, 512});
    cases.push_back({"static", 4000, 512});
    cases.push_back({"offscreen", 16000, 512});
    // VZ_BENCH_KINDS=offscreen,static measures the cases of those scene kinds only.
    if (const char* kinds = std::getenv("VZ_BENCH_KINDS")) {
        // The commas at both ends make the search match whole names: "offscreen,static" becomes
        // ",offscreen,static,", in which ",static," is found, while a kind given as "stat" selects
        // nothing. Spaces after a comma would prevent a match.
        const std::string wanted = std::string(",") + kinds + ",";
        std::vector<FrameCase> kept;
        for (const FrameCase& fc : cases)
            if (wanted.find(std::string(",") + fc.kind + ",") != std::string::npos) kept.push_back(fc);
        cases.swap(kept);
    }
    return cases;
}

// Keeps about three significant digits: 3.14159 gives 3.14, 31.4159 gives 31.4 and 314.159 gives
// 314. A negative value is the mark for "not measured" and prints as a dash.
std::string fmt(double v) {
    if (v < 0.0) return "-";
    char b[32];
    std::snprintf(b, sizeof b, v < 10.0 ? "%.2f" : v < 100.0 ? "%.1f" : "%.0f", v);
    return b;
}

// Prints a dash when either side was not measured; a zero divisor is caught by the same test.
std::string ratio(double a, double b) {
    if (a < 0.0 || b <= 0.0) return "-";
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", a / b);
    return t;
}

}  // namespace

// For each case this starts reps * 2 heaps * 7 contenders processes one after another, 42 in a
// full run, then reduces the samples to medians. The results go two ways: single rows into out,
// and a Markdown table collected in summary and printed at the end. Progress goes to stderr, apart
// from the table.
void runFrameBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "frame\n");
    const std::string program = siblingProgram("vzframe");
    // mkdtemp replaces the XXXXXX in place, so this has to be a writable array, and it must
    // outlive dir, which points into it.
    char dirTemplate[] = "/tmp/vzframe-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr) {
        std::fprintf(stderr, "frame: cannot make a temporary directory\n");
        return;
    }
    const int reps = opt.quick ? 1 : 3;
    const double seconds = opt.quick ? 0.05 : 1.0;
    const int minFrames = opt.quick ? 3 : 60;

    std::string summary =
        "| scene, N / px | heap | clock | raw arrays | OSG | toolkit arrays | toolkit flat | raw faceted | "
        "raw culled | arrays / raw | arrays / OSG | arrays / raw culled | flat / raw faceted | "
        "engine-context floor | px differ (arrays, flat, OSG, raw culled) | failed runs | load |\n"
        "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|---|\n";
    for (const FrameCase& fc : frameCases(opt)) {
        {
            const int n = fc.n;
            const int size = fc.size;
            const double loadBefore = benchLoadAverage();
            // Counted over both heaps together, which is why failures are reported out of 2 *
            // reps.
            int failed[kContenderCount] = {};
            // times[clock][heap][contender], clock 0 wall, 1 processor
            std::vector<double> times[2][2][kContenderCount];
            std::vector<double> faults[2][kContenderCount];  // [heap][contender]
            for (int r = 0; r < reps; ++r) {
                for (int heap = 0; heap < 2; ++heap) {
                    // Start each repetition with another contender, so no one
                    // always follows the same neighbour.
                    for (int j = 0; j < kContenderCount; ++j) {
                        // With r = 1 the order is raw-flat, osg, vz, vz-flat, vz-floor, raw-cull,
                        // raw. The index c, not j, selects the sample vectors, so the rotation
                        // does not mix up contenders.
                        const int c = (j + r) % kContenderCount;
                        // The repetition is not part of the name, so all repetitions of a
                        // contender on one heap share one file. The pic lambda below builds the
                        // same name and has to change with this one.
                        const std::string picture = std::string(dir) + "/" + kContenders[c] +
                                                    (heap == 1 ? "-tuned" : "-default") + ".rgb";
                        const Timing t = runContender(program, kContenders[c], fc.kind, n, size,
                                                      heap == 1, seconds, minFrames, picture);
                        // ms alone decides whether a run counts. The three figures are stored
                        // together, so the wall, cpu and fault samples of a contender have equal
                        // lengths.
                        if (t.ms > 0.0) {
                            times[0][heap][c].push_back(t.ms);
                            times[1][heap][c].push_back(t.cpu);
                            faults[heap][c].push_back(t.faults);
                        } else {
                            ++failed[c];
                        }
                    }
                }
            }
            const double loadAfter = benchLoadAverage();
            std::string failures;
            for (int c = 0; c < kContenderCount; ++c) {
                if (failed[c] == 0) continue;
                if (!failures.empty()) failures += ", ";
                failures += std::string(kContenders[c]) + " " + std::to_string(failed[c]) + "/" +
                            std::to_string(2 * reps);
                // A failure also becomes a result row, with the failed count in the place of the
                // toolkit's figure and the number of runs in the place of the floor.
                out.add({"frame", std::string("FAILED runs: ") + kContenders[c],
                         std::string(fc.kind) + " " + std::to_string(size) + "px N=" + std::to_string(n),
                         static_cast<double>(failed[c]), static_cast<double>(2 * reps), "runs",
                         "the contender exited with an error or printed no time"});
            }
            if (failures.empty()) failures = "none";
            char load[64];
            std::snprintf(load, sizeof load, "%.1f-%.1f", loadBefore, loadAfter);
            // The four rows are default/wall, default/cpu, tuned/wall and tuned/cpu, in that
            // order.
            for (int row = 0; row < 4; ++row) {
                const int heap = row / 2;
                const int clock = row % 2;
                const char* heapName = heap == 1 ? "tuned" : "default";
                const char* clockName = clock == 1 ? "cpu" : "wall";
                double med[kContenderCount];
                // A contender without one good run on this heap gets -1, which keeps median away
                // from an empty vector. Further down, fmt and ratio turn it into a dash and the
                // out.add conditions leave its rows out.
                for (int c = 0; c < kContenderCount; ++c)
                    med[c] = times[clock][heap][c].empty() ? -1.0 : median(times[clock][heap][c]);
                const auto pic = [&](const char* who) {
                    return std::string(dir) + "/" + who + (heap == 1 ? "-tuned" : "-default") + ".rgb";
                };
                // Each picture is compared with the raw program that draws the same shading: the
                // flat toolkit run against raw-flat, the others against raw. The pictures depend
                // on the heap but not on the clock, so the wall and cpu rows show equal counts.
                const int diffArrays = differingPixels(pic("vz"), pic("raw"));
                const int diffFlat = differingPixels(pic("vz-flat"), pic("raw-flat"));
                const int diffOsg = differingPixels(pic("osg"), pic("raw"));
                const int diffCull = differingPixels(pic("raw-cull"), pic("raw"));
                const std::string param = std::string(fc.kind) + " " + std::to_string(size) +
                                          "px N=" + std::to_string(n) + " " + heapName + " heap " +
                                          clockName;
                const double raw = med[0], rawFlat = med[1], osg = med[2], vz = med[3],
                             vzFlat = med[4], vzFloor = med[5], rawCull = med[6];
                const auto faultsOf = [&](int c) {
                    return faults[heap][c].empty() ? -1.0 : median(faults[heap][c]);
                };
                char note[160];
                std::snprintf(note, sizeof note,
                              "%d px differ from raw; page faults per frame %.0f (raw %.0f)",
                              diffArrays, faultsOf(3), faultsOf(0));
                // Result rows are added only if both sides were measured, unlike the table row
                // below, which is written in any case.
                if (vz > 0 && raw > 0) out.add({"frame", "arrays: toolkit / raw GL", param, vz, raw, "ms", note});
                std::snprintf(note, sizeof note, "%d px differ from raw faceted", diffFlat);
                if (vzFlat > 0 && rawFlat > 0)
                    out.add({"frame", "flat: toolkit / raw faceted", param, vzFlat, rawFlat, "ms", note});
                std::snprintf(note, sizeof note, "%d px differ from raw", diffOsg);
                if (osg > 0 && raw > 0) out.add({"frame", "OSG / raw GL", param, osg, raw, "ms", note});
                if (vz > 0 && osg > 0)
                    out.add({"frame", "arrays: toolkit / OSG", param, vz, osg, "ms", ""});
                std::snprintf(note, sizeof note, "raw culling by hand; %d px differ from raw", diffCull);
                if (vz > 0 && rawCull > 0)
                    out.add({"frame", "arrays: toolkit / raw GL culled", param, vz, rawCull, "ms", note});
                if (vz > 0 && vzFloor > 0)
                    out.add({"frame", "arrays: toolkit / engine-context floor", param, vz, vzFloor,
                             "ms", "raw loop in the toolkit's context and GL state"});
                // The cells have to follow the header of summary, whose column order is not that
                // of kContenders: raw faceted comes after the two toolkit columns.
                summary += std::string("| ") + fc.kind + ", " + std::to_string(n) + " / " +
                           std::to_string(size) + " | " + heapName +
                           " | " + clockName + " | " + fmt(raw) + " | " + fmt(osg) + " | " + fmt(vz) + " | " + fmt(vzFlat) +
                           " | " + fmt(rawFlat) + " | " + fmt(rawCull) + " | " + ratio(vz, raw) + " | " +
                           ratio(vz, osg) + " | " + ratio(vz, rawCull) + " | " + ratio(vzFlat, rawFlat) +
                           " | " + fmt(vzFloor) + " | " + std::to_string(diffArrays) + ", " +
                           std::to_string(diffFlat) + ", " + std::to_string(diffOsg) + ", " +
                           std::to_string(diffCull) + " | " + failures + " | " + load + " |\n";
            }
        }
    }
    // rmdir removes only an empty directory, so the pictures have to go first. For a picture that
    // was never written, remove just fails and the loop goes on.
    for (int c = 0; c < kContenderCount; ++c) {
        for (const char* h : {"-default", "-tuned"})
            std::remove((std::string(dir) + "/" + kContenders[c] + h + ".rgb").c_str());
    }
    rmdir(dir);
    std::printf("Frame cost, ms per frame (medians of %d interleaved runs of at least %.1f s and %d "
                "frames, each contender in its own process with LP_NUM_THREADS=%d; wall: clock "
                "time, cpu: processor time of the contender's process, all threads; load: the "
                "1-minute load average before and after the case on %d cores):\n\n%s\n",
                reps, seconds, minFrames, benchLlvmpipeThreads(), benchCores(), summary.c_str());
}
