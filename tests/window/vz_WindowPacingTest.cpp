// SPDX-License-Identifier: MIT
// Frame pacing of the view, driven by a scripted clock and a scripted event
// wait, so no test sleeps and the 32-bit wrap of the clock can be reached.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include <vz/window/vz_Clock.h>
#include <vz/window/vz_Window.h>

namespace {

std::uint32_t g_now = 0;
int g_clockReads = 0;
std::vector<double> g_waits;
// Milliseconds one wait lets pass; 0 waits out the whole timeout.
std::uint32_t g_waitStep = 0;

std::uint32_t scriptedClock() {
    ++g_clockReads;
    return g_now;
}

void scriptedWait(double seconds) {
    g_waits.push_back(seconds);
    const auto full = static_cast<std::uint32_t>(seconds * 1000.0 + 0.5);
    g_now += (g_waitStep != 0 && g_waitStep < full) ? g_waitStep : full;
}

constexpr std::uint32_t kNearWrap = 0xFFFFFFF8u;  // 8 ms before the clock wraps

struct Step {
    std::uint32_t time;          // clock when renderFrame(true) is called
    bool redraw;                 // a redraw is scheduled
    int dropped;                 // getDroppedFrames afterwards
    std::vector<double> waits;   // timeouts handed to the event wait, in seconds
    std::uint32_t timeAfter;     // clock when renderFrame returns
};

struct Scenario {
    const char* name;
    int mode;
    int interval;
    std::uint32_t start;     // clock when pacing is switched on
    std::uint32_t waitStep;  // see g_waitStep
    std::vector<Step> steps;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

const Scenario kScenarios[] = {
    {"SkipDropsLateFramesUntilTheScheduleCatchesUp", VZ_PACING_SKIP, 16, 1000, 0,
     {
         {1040, false, 1, {}, 1040},  // 40 ms late: 16 x 1 < 40
         {1041, false, 2, {}, 1041},  // 16 x 2 < 41
         {1047, true, 0, {}, 1047},   // 16 x 3 >= 47: drawn, the count starts over
         {1063, true, 0, {}, 1063},   // exactly one interval later is in time
         {1080, false, 1, {}, 1080},  // 17 ms after the last frame
     }},
    {"SkipMeasuresAcrossTheClockWrap", VZ_PACING_SKIP, 16, kNearWrap, 0,
     {
         {kNearWrap + 2u, true, 0, {}, kNearWrap + 2u},  // 2 ms: in time
         {6u, true, 0, {}, 6u},                          // 12 ms, across the wrap
         {30u, false, 1, {}, 30u},                       // 24 ms: late
         {38u, true, 0, {}, 38u},                        // 32 ms, within two intervals
     }},
    {"WaitSleepsUntilShortlyBeforeTheFrameIsDue", VZ_PACING_WAIT, 100, 1000, 0,
     {
         {1010, true, 0, {0.065}, 1075},  // ends 25 ms before the due time
         {1075, true, 0, {0.075}, 1150},
         {1300, true, 0, {}, 1300},       // already late: no wait
     }},
    {"WaitReturningEarlyWaitsAgainForTheRest", VZ_PACING_WAIT, 100, 1000, 20,
     {
         {1010, true, 0, {0.065, 0.045, 0.025, 0.005}, 1075},
     }},
    {"WaitNeverSleepsWithAnIntervalWithinTheMargin", VZ_PACING_WAIT, 25, 1000, 0,
     {
         {1000, true, 0, {}, 1000},
         {1001, true, 0, {}, 1001},
     }},
    {"WaitMeasuresAcrossTheClockWrap", VZ_PACING_WAIT, 100, kNearWrap, 0,
     {
         {kNearWrap + 4u, true, 0, {0.071}, 67u},  // due at 92 after the wrap
     }},
    {"WaitAfterALateFrameNearTheWrapDoesNotWait", VZ_PACING_WAIT, 100, 0xFFFFFF00u, 0,
     {
         // 240 ms late; the due time lies before the wrap and the reading after
         // it. A sum compared across the wrap would ask for a 49-day wait.
         {0xFFFFFFF0u, true, 0, {}, 0xFFFFFFF0u},
         {8u, true, 0, {0.051}, 59u},  // 24 ms after that frame: due in 76
     }},
    {"SkipAndWaitTogetherWaitForAFrameInTime", VZ_PACING_WAIT | VZ_PACING_SKIP, 100, 1000, 0,
     {
         {1010, true, 0, {0.065}, 1075},
         {1200, false, 1, {}, 1200},  // 125 ms: late, skipped without waiting
         {1270, true, 0, {}, 1270},   // 195 ms is within two intervals; already due
     }},
};

}  // namespace

class WindowPacing : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        g_now = 0;
        g_clockReads = 0;
        g_waits.clear();
        g_waitStep = 0;
        setFrameClock(scriptedClock);
        setFrameWait(scriptedWait);
    }
    void TearDown() override {
        setFrameClock(nullptr);
        setFrameWait(nullptr);
    }
};

TEST_P(WindowPacing, FollowsTheSchedule) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    const Scenario& s = GetParam();
    windowtest::ShownView<> shown;
    vz_Window& view = *shown.view;
    ASSERT_TRUE(view.isViewOpen());

    view.setFrameInterval(s.interval);
    g_now = s.start;
    g_waitStep = s.waitStep;
    view.setFramePacing(s.mode);
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        const Step& step = s.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        g_now = step.time;
        g_waits.clear();
        view.clear_damage();
        EXPECT_TRUE(view.renderFrame(true));
        EXPECT_EQ(view.damage() != 0, step.redraw);
        EXPECT_EQ(view.getDroppedFrames(), step.dropped);
        ASSERT_EQ(g_waits.size(), step.waits.size());
        for (std::size_t w = 0; w < g_waits.size(); ++w) {
            EXPECT_NEAR(g_waits[w], step.waits[w], 1e-9);
        }
        EXPECT_EQ(g_now, step.timeAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowPacing, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WindowPacing, ModeZeroRedrawsOnEveryCallWithoutReadingTheClock) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    windowtest::ShownView<> shown;
    vz_Window& view = *shown.view;
    view.setFrameInterval(16);
    g_clockReads = 0;
    for (std::uint32_t t : {0u, 1u, 500u, kNearWrap}) {
        g_now = t;
        view.clear_damage();
        EXPECT_TRUE(view.renderFrame(true));
        EXPECT_NE(view.damage(), 0);
        EXPECT_EQ(view.getDroppedFrames(), 0);
    }
    EXPECT_EQ(g_clockReads, 0);
    EXPECT_TRUE(g_waits.empty());
}

TEST_F(WindowPacing, NotDrawingTouchesNothing) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    windowtest::ShownView<> shown;
    vz_Window& view = *shown.view;
    view.setFrameInterval(16);
    g_now = 1000;
    view.setFramePacing(VZ_PACING_WAIT | VZ_PACING_SKIP);
    g_clockReads = 0;
    g_now = 1100;
    view.clear_damage();
    EXPECT_TRUE(view.renderFrame(false));
    EXPECT_EQ(view.damage(), 0);
    EXPECT_EQ(g_clockReads, 0);
    EXPECT_EQ(view.getDroppedFrames(), 0);
}

TEST_F(WindowPacing, SwitchingPacingOnRestartsTheScheduleFromNow) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    windowtest::ShownView<> shown;
    vz_Window& view = *shown.view;
    view.setFrameInterval(16);
    g_now = 1000;
    view.setFramePacing(VZ_PACING_SKIP);
    g_now = 5000;
    view.setFramePacing(VZ_PACING_SKIP);  // the frame schedule starts at 5000 now
    g_now = 5010;
    view.clear_damage();
    EXPECT_TRUE(view.renderFrame(true));
    EXPECT_NE(view.damage(), 0);
    EXPECT_EQ(view.getDroppedFrames(), 0);
}
