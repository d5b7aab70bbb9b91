// SPDX-License-Identifier: MIT
// The C++ side of bench/python_compare.py: the same two workloads the script
// drives from Python, timed here without it.
//   vzbench_python_cpp   prints "build <seconds>" and "frame <seconds>"
// build: a 10,000-model grid scene made and torn down (best of 5);
// frame: one off-screen frame of the 1000-model grid scene (median of 5 runs
// of 200 frames, after 20 warm-up frames).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchGridScene.h"
#include <vz/fileio/vz_FaceSetFileOps.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/offscreen/vz_OffscreenView.h>

namespace {

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main() {
    installFaceSetFileOps();
    initDefaultMaterials();
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const double t0 = seconds();
        { BenchGridScene scene(10000); }
        best = std::min(best, seconds() - t0);
    }
    std::printf("build %.6f\n", best);

    vz_OffscreenView view(400, 300);
    BenchGridScene scene(1000);
    view.attachScene(&scene);
    for (int i = 0; i < 20; ++i) view.renderFrame();
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        const double t0 = seconds();
        for (int i = 0; i < 200; ++i) view.renderFrame();
        runs.push_back((seconds() - t0) / 200.0);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("frame %.6f\n", runs[2]);
    return 0;
}
