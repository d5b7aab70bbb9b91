// SPDX-License-Identifier: MIT
// The view's text: the statistics readout counts the redraws pacing
// dropped, and texts added to the view are drawn in its frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "WindowTestSupport.h"
#include <vz/text/vz_Text.h>
#include <vz/window/vz_Clock.h>
#include <vz/window/vz_Window.h>

namespace {
std::uint32_t g_textClock = 0;
std::uint32_t textClock() { return g_textClock; }
// Puts the system clock back whatever the test's outcome.
struct ScriptedClock {
    ScriptedClock() { setFrameClock(textClock); }
    ~ScriptedClock() { setFrameClock(nullptr); }
};
}  // namespace

TEST(WindowText, ReadoutCountsTheRedrawsPacingDropped) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    windowtest::ShownView<> shown;
    vz_Window& view = *shown.view;
    vz_Text hud("hud");
    view.addText(&hud);
    view.setStatisticsShown(true);
    ScriptedClock scripted;
    g_textClock = 1000;
    view.setFrameInterval(16);
    view.setFramePacing(VZ_PACING_SKIP);
    // 100 ms late: skipped until interval x skips covers the delay (6 skips).
    for (std::uint32_t t = 1100; t <= 1106; ++t) {
        g_textClock = t;
        view.renderFrame(true);
    }
    EXPECT_EQ(view.getTotalDroppedFrames(), 6);
    EXPECT_EQ(view.getDroppedFrames(), 0);
    windowtest::pumpUntil([&] { return hud.wasDrawn(); });
    EXPECT_TRUE(hud.wasDrawn());
    const std::string lines = view.getTextLayer().getStatistics().getLines();
    EXPECT_NE(lines.find("dropped 6"), std::string::npos) << lines;
}
