// SPDX-License-Identifier: MIT
// vzbench: what the toolkit costs against raw floors.
//
//   vzbench [--quick] [--csv FILE] [--only SECTION[,SECTION...]]
//
// Sections: frame, scene, pick, cpupick, mesh, export, read, math, pacing, curve,
// solid. The table goes to
// standard output (Markdown), progress to standard error. GL sections need
// an X display (scripts/with-display.sh provides Xvfb).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchCommon.h"
#include <vz/fileio/vz_FaceSetFileOps.h>
#include <vz/material/vz_DefaultMaterials.h>

void runCurveBench(const BenchOptions& opt, BenchResults& out);  // CurveBench.cpp
void runSolidBench(const BenchOptions& opt, BenchResults& out);  // SolidBench.cpp

namespace {

bool wanted(const std::string& only, const char* section) {
    if (only.empty()) return true;
    const std::string list = "," + only + ",";
    return list.find(std::string(",") + section + ",") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions opt;
    std::string csv;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            opt.quick = true;
            opt.runs = 1;
        } else if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) {
            csv = argv[++i];
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            opt.runs = std::atoi(argv[++i]);
            if (opt.runs < 1) opt.runs = 1;
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--runs N] [--csv FILE] [--only SECTIONS]\n",
                         argv[0]);
            return 2;
        }
    }

    // Pin llvmpipe's raster threads before any GL context exists, for this
    // process and every contender it starts, and record the figure with the
    // machine's load.
    char threads[16];
    std::snprintf(threads, sizeof threads, "%d", benchLlvmpipeThreads());
    setenv("LP_NUM_THREADS", threads, 1);
    initDefaultMaterials();
    installFaceSetFileOps();  // the export and read sections use the face set's file operations
    BenchResults results;
    results.add({"machine", "llvmpipe threads (LP_NUM_THREADS)", "", static_cast<double>(benchLlvmpipeThreads()),
                 -1.0, "threads", ""});
    results.add({"machine", "cores", "", static_cast<double>(benchCores()), -1.0, "cores", ""});
    results.add({"machine", "load average (1 min) at the start", "", benchLoadAverage(), -1.0, "", ""});
    if (wanted(only, "math")) runMathBench(opt, results);
    if (wanted(only, "mesh")) runMeshBench(opt, results);
    if (wanted(only, "export")) runExportBench(opt, results);
    if (wanted(only, "read")) runReadBench(opt, results);
    if (wanted(only, "frame")) runFrameBench(opt, results);
    if (wanted(only, "scene")) runSceneBench(opt, results);
    if (wanted(only, "pick")) runPickBench(opt, results);
    if (wanted(only, "cpupick")) runCpuPickBench(opt, results);
    if (wanted(only, "pacing")) runPacingBench(opt, results);
    if (wanted(only, "curve")) runCurveBench(opt, results);
    if (wanted(only, "solid")) runSolidBench(opt, results);

    results.add({"machine", "load average (1 min) at the end", "", benchLoadAverage(), -1.0, "", ""});
    results.printTable();
    if (!csv.empty() && !results.writeCsv(csv)) {
        std::fprintf(stderr, "cannot write %s\n", csv.c_str());
        return 1;
    }
    return 0;
}
