// SPDX-License-Identifier: MIT
#include <vz/text/vz_StatisticsOverlay.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

// Turns the clock times of recent frames into rates and formats them as the lines of a text block.
// recordFrame adds a time, drops those that have left the window, recomputes the figures and
// replaces the text. It does not read the clock itself, so its caller must pass times from one
// steady source, such as now, which uses the clock given to setClock if there is one.
vz_StatisticsOverlay::vz_StatisticsOverlay() {
    text.setPixelSize(13);
    text.setCorner(VZ_CORNER_TOP_LEFT, 4);
    text.setColor(1.0f, 1.0f, 1.0f, 1.0f);
    text.setBackground(0.0f, 0.0f, 0.0f, 0.55f, 4);
}

void vz_StatisticsOverlay::setClock(std::function<double()> c) { clock = std::move(c); }

double vz_StatisticsOverlay::now() const {
    if (clock) return clock();
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void vz_StatisticsOverlay::recordFrame(double seconds, const vz_FrameStatistics& frame,
                                       long long droppedTotal) {
    times.push_back(seconds);
    // Keep one frame older than the window, so its interval counts too.
    while (times.size() > 2 && seconds - times[1] > kWindowSeconds) times.pop_front();
    const std::size_t n = times.size();
    if (n >= 2) {
        const double span = times.back() - times.front();
        // n times bound n - 1 intervals: 61 frames spanning 1 second give 60 fps and a mean of
        // 16.67 ms. Equal times give 0 instead of a division by zero.
        fps = span > 0.0 ? (n - 1) / span : 0.0;
        meanMs = 1000.0 * span / (n - 1);
        maxMs = 0.0;
        for (std::size_t i = 1; i < n; ++i) maxMs = std::max(maxMs, 1000.0 * (times[i] - times[i - 1]));
    }
    char lines[256];
    std::snprintf(lines, sizeof lines,
                  "%.1f fps\nframe %.2f ms (max %.2f)\nmodels %d drawn, %d culled\n"
                  "triangles %lld\ndropped %lld",
                  fps, meanMs, maxMs, frame.drawnModels, frame.culledModels, frame.triangles,
                  droppedTotal);
    text.setText(lines);
}
