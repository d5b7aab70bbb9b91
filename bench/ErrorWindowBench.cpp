// SPDX-License-Identifier: MIT
// The error window under a long run of reports: 20,000 reports (two list
// lines each), with FLTK given a turn every 100 reports as a frame loop would.
// The floor is the per-line scroll the window used to do: a plain
// Fl_Multi_Browser that adds each line and then scrolls with
// bottomline(99999999), which walks the whole list. Prints the total and the
// cost of the first and the last 1000 reports of each, two interleaved rounds.
// Run under a display: scripts/with-display.sh build-bench/bench/vzbench_errorwindow

#include <FL/Fl.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/window/vz_OutputWindows.h>

namespace {

constexpr int kReports = 20000;
constexpr int kBatch = 100;
constexpr int kSlice = 1000;

using Clock = std::chrono::steady_clock;

struct Result {
    double totalMs = 0.0;
    double firstSliceMs = 0.0;
    double lastSliceMs = 0.0;
};

template <class Report>
Result run(Report report) {
    Result r;
    std::vector<double> slices;
    auto sliceStart = Clock::now();
    const auto start = sliceStart;
    for (int i = 0; i < kReports; ++i) {
        report(i);
        if ((i + 1) % kBatch == 0) Fl::check();
        if ((i + 1) % kSlice == 0) {
            const auto now = Clock::now();
            slices.push_back(std::chrono::duration<double, std::milli>(now - sliceStart).count());
            sliceStart = now;
        }
    }
    r.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    r.firstSliceMs = slices.front();
    r.lastSliceMs = slices.back();
    return r;
}

// The per-line scroll, as the window did it before.
Result runFloor() {
    Fl_Window window(320, 520, "per-line scroll");
    Fl_Multi_Browser browser(10, 10, 300, 500);
    window.end();
    window.show();
    Result r = run([&](int i) {
        const std::string header = "vz_Bench::report -- ErrorCode " + std::to_string(i) + "\t\t\t ";
        browser.add(header.c_str());
        browser.bottomline(99999999);
        browser.add("Bench Report.\t\t\t ");
        browser.bottomline(99999999);
    });
    window.hide();
    return r;
}

Result runToolkit() {
    setErrorOutput(VZ_ERROR_WINDOW);
    if (Fl_Window* window = getErrorWindow()) window->show();  // hidden by the previous round
    Result r = run([](int i) { putError("vz_Bench", "report", i, "Bench Report."); });
    setErrorOutput(VZ_ERROR_NONE);
    if (Fl_Window* window = getErrorWindow()) {
        static_cast<Fl_Multi_Browser*>(window->child(0))->clear();
        window->hide();
    }
    Fl::check();
    return r;
}

void print(const char* name, const Result& r) {
    std::printf("%-28s total %8.1f ms   first 1000: %7.2f ms   last 1000: %7.2f ms   last/first %.2f\n",
                name, r.totalMs, r.firstSliceMs, r.lastSliceMs, r.lastSliceMs / r.firstSliceMs);
}

}  // namespace

int main() {
    for (int round = 1; round <= 2; ++round) {
        std::printf("round %d (%d reports, FLTK turn every %d)\n", round, kReports, kBatch);
        const Result floor = runFloor();
        print("  per-line bottomline", floor);
        const Result toolkit = runToolkit();
        print("  error window (per batch)", toolkit);
        std::printf("  total ratio per-line / per-batch: %.1f\n", floor.totalMs / toolkit.totalMs);
    }
    return 0;
}
