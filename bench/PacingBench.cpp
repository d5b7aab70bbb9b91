// SPDX-License-Identifier: MIT
// The demonstration program's pacing: its frame loop, run for a fixed time
// in each scene, counting the frames drawn and the redraws the pacing
// dropped to keep the schedule.
#include <cstdio>

#include "BenchCommon.h"

#ifdef VZ_BENCH_HAVE_DEMO
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <memory>

#include "ScC_1.h"
#include "ScC_2.h"
#include <vz/window/vz_Window.h>

namespace {

constexpr int kWindowSize = 512;
constexpr int kFrameInterval = 16;  // milliseconds, as the demo

class CountingView : public vz_Window {
public:
    using vz_Window::vz_Window;
    int frames = 0;
    double longestGap = 0.0;  // seconds between consecutive frames drawn
    int lateFrames = 0;       // drawn more than one interval after the one before

    void restart() {
        frames = 0;
        longestGap = 0.0;
        lateFrames = 0;
        last = BenchClock::now();
    }

protected:
    void afterFrame() override {
        const double gap = secondsSince(last);
        last = BenchClock::now();
        ++frames;
        if (gap > longestGap) longestGap = gap;
        if (gap * 1000.0 > kFrameInterval) ++lateFrames;
    }

private:
    BenchClock::time_point last = BenchClock::now();
};

}  // namespace

void runPacingBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "pacing\n");
    const double seconds = opt.quick ? 1.0 : 10.0;
    Fl_Window window(kWindowSize, kWindowSize, "VZ TEST");
    CountingView view(0, 0, kWindowSize, kWindowSize, "VZ Window");
    window.end();
    view.setFramePacing(VZ_PACING_WAIT | VZ_PACING_SKIP);
    view.setFrameInterval(kFrameInterval);
    window.show();
    view.show();

    for (int index = 0; index < 2; ++index) {
        std::unique_ptr<ScC_Base> scene;
        if (index == 0) {
            scene = std::make_unique<ScC_1>();
        } else {
            scene = std::make_unique<ScC_2>();
        }
        view.attachScene(scene.get());
        // The demo's loop, as in its main.
        for (int i = 0; i < 20 && !view.isViewOpen(); ++i) {
            view.renderFrame(true);
            Fl::check();
        }
        view.restart();
        int dropped = 0;
        int previous = view.getDroppedFrames();
        const auto start = BenchClock::now();
        while (secondsSince(start) < seconds) {
            if (!view.renderFrame(true)) break;
            if (Fl::check() == 0) break;
            const int d = view.getDroppedFrames();
            if (d > previous) dropped += d - previous;
            previous = d;
            scene->onFrame();
        }
        const double elapsed = secondsSince(start);
        const char* name = index == 0 ? "scene 1 (cube)" : "scene 2 (sphere)";
        char param[48];
        std::snprintf(param, sizeof param, "%.0f s, 16 ms", elapsed);
        // The schedule asks for 62.5 frames a second at most; the pacing
        // waits only for intervals above its 25 ms margin, so at 16 ms the
        // loop draws as fast as it can and "holding the schedule" means no
        // gap between frames longer than the interval.
        out.add({"pacing", std::string(name) + " frames/s", param, view.frames / elapsed, -1.0,
                 "fps", "schedule: 62.5 fps; no wait below the 25 ms margin"});
        out.add({"pacing", std::string(name) + " dropped", param, static_cast<double>(dropped),
                 -1.0, "frames", "redraws skipped by the pacing"});
        out.add({"pacing", std::string(name) + " late", param,
                 static_cast<double>(view.lateFrames), -1.0, "frames",
                 "drawn over 16 ms after the previous one"});
        out.add({"pacing", std::string(name) + " longest gap", param, view.longestGap * 1e3,
                 -1.0, "ms", ""});
        view.attachScene(nullptr);
    }
    window.hide();
    Fl::check();
}

#else

void runPacingBench(const BenchOptions&, BenchResults&) {
    std::fprintf(stderr, "pacing: skipped (built without the demo scenes)\n");
}

#endif
