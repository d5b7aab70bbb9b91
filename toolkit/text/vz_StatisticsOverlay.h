// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <functional>
#include <string>

#include <vz/base/vz_Export.h>
#include <vz/render/vz_FrameStatistics.h>
#include <vz/text/vz_Text.h>

// The frame statistics readout of a view: frames per second over a sliding
// window of the last kWindowSeconds, the mean and longest frame time in it,
// the models and triangles of the last frame and the redraws the view's
// pacing dropped. Each frame costs a clock reading, a few hundred bytes of
// formatting and the readout's glyphs (about 80 quads).
class VZ_EXPORT vz_StatisticsOverlay {
public:
    // Length of the sliding window, in seconds.
    static constexpr double kWindowSeconds = 1.0;

    // No frames yet (all figures 0); the readout's text is 13 pixels, white on
    // a 55 % black box, 4 pixels in from the top-left corner.
    vz_StatisticsOverlay();

    // One finished frame at clock time `seconds`: frame is what it drew,
    // droppedTotal the redraws dropped so far. Reformats the readout.
    void recordFrame(double seconds, const vz_FrameStatistics& frame, long long droppedTotal);
    // The clock recordFrame is fed from by the text layer (seconds, steady);
    // null restores the steady clock. A fixed-step clock makes the readout,
    // and so a screenshot, independent of the machine.
    void setClock(std::function<double()> clock);
    // The time on the clock in use, in seconds.
    double now() const;

    // Frames per second, mean and longest frame interval (milliseconds) over
    // the window; 0 until two frames were recorded.
    double getFramesPerSecond() const { return fps; }
    double getMeanFrameMilliseconds() const { return meanMs; }
    double getMaxFrameMilliseconds() const { return maxMs; }
    // The readout's lines, as last formatted.
    const std::string& getLines() const { return text.getText(); }
    // The block drawn (top-left corner, white on a translucent box); the
    // application may restyle or move it.
    vz_Text& getText() { return text; }

private:
    std::deque<double> times;  // clock times of the frames in the window, oldest first
    std::function<double()> clock;  // empty: the steady clock
    double fps = 0.0, meanMs = 0.0, maxMs = 0.0;
    vz_Text text;
};
