// SPDX-License-Identifier: MIT
#include <FL/Fl.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <string>

#include <vz/base/vz_Error.h>
#include <vz/base/vz_OutputSink.h>
#include <vz/window/vz_ListWindow.h>
#include "window/WindowTestSupport.h"
#include <vz/window/vz_OutputWindows.h>

namespace {

// Leaves the process-wide store empty and silent before and after each test,
// with the windows installed as the sink and none of them left over.
class ErrorStore : public testing::Test {
protected:
    void SetUp() override {
        drain();
        windowtest::releaseOutputWindows();
    }
    void TearDown() override {
        drain();
        windowtest::releaseOutputWindows();
    }

    static void drain() {
        setErrorOutput(99);  // an unknown mode discards what it emits
        while (emitPendingError()) {
        }
        setErrorOutput(VZ_ERROR_NONE);
    }
};

// Restores the start state of the text channel after each test.
class TextChannel : public testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override {
        windowtest::releaseOutputWindows();
        releaseTextOutput();
        setTextOutput(VZ_TEXT_WINDOW);
    }
};

vz_ListBrowser* listOf(Fl_Window* window) {
    return dynamic_cast<vz_ListBrowser*>(window->child(0));
}

std::string browserText(Fl_Window* window) {
    vz_ListBrowser* browser = listOf(window);
    std::string all;
    for (int i = 1; i <= browser->size(); ++i) all += std::string("[") + browser->text(i) + "]";
    return all;
}

// Lets FLTK map and draw the list, as the frame loop does; a newly shown
// window needs a few round trips to the server before it is drawn.
void drawPending(vz_ListBrowser* list) {
    for (int i = 0; i < 100 && list->isScrollPending(); ++i) {
        Fl::wait(0.02);
        Fl::flush();
    }
}

}  // namespace

// A view installs the windows as the sink; linking the module alone does
// not (see vz_HeadlessOutputTest.cpp).
TEST(OutputWindows, AViewInstallsThemAsTheSink) {
    setOutputSink(nullptr);
    {
        Fl_Window top(64, 64, "holder");
        vz_Window view(0, 0, 64, 64, "view");
        top.end();
        EXPECT_NE(getOutputSink(), nullptr);
    }
    vz_OutputSink* const installed = getOutputSink();
    setOutputSink(nullptr);
    installOutputWindows();
    EXPECT_EQ(getOutputSink(), installed) << "one sink, whoever installs it";

    // A sink of the program's own stays when a view is made.
    struct Quiet final : vz_OutputSink {
        void showAlert(const std::string&) override {}
        void appendError(const std::string&) override {}
        void appendText(const std::string&) override {}
        void clearText() override {}
        void releaseText() override {}
        void releaseErrors() override {}
    } quiet;
    setOutputSink(&quiet);
    {
        Fl_Window top(64, 64, "holder");
        vz_Window view(0, 0, 64, 64, "view");
        top.end();
        EXPECT_EQ(getOutputSink(), &quiet);
    }
    installOutputWindows();
    EXPECT_EQ(getOutputSink(), installed);
}

// The two list windows need an X display: these run under Xvfb.
TEST_F(ErrorStore, ErrorWindowAddsOneLinePerTextLineWithTheSuffix) {
    setErrorOutput(VZ_ERROR_WINDOW);
    putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
    Fl_Window* window = getErrorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->label(), "VZ Error Window");
    EXPECT_EQ(window->w(), 320);
    EXPECT_EQ(window->h(), 520);
    EXPECT_TRUE(window->shown());
    EXPECT_EQ(browserText(window),
              "[vz_Perspective::setFovy -- ErrorCode 1\t\t\t ][Fovy Angle Error.\t\t\t ]");

    // A message ending in a line break adds no empty trailing line.
    putError("two\nlines\n");
    EXPECT_EQ(listOf(window)->size(), 4);

    // A window the user closed stays hidden while lines are still added.
    window->hide();
    setErrorOutput(VZ_ERROR_WINDOW_QUEUED);
    putError("queued");
    EXPECT_EQ(listOf(window)->size(), 4);
    EXPECT_TRUE(emitPendingError());
    EXPECT_EQ(listOf(window)->size(), 5);
    EXPECT_FALSE(window->shown());
}

TEST_F(TextChannel, TextWindowCollectsLinesAndIsReleasedWithTheLastView) {
    setTextOutput(VZ_TEXT_WINDOW);
    writeText("alpha\nbeta\n");
    writeText("gamma");
    Fl_Window* window = getTextWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->label(), "VZ PutStr Window");
    EXPECT_EQ(browserText(window), "[alpha\t\t\t ][beta\t\t\t ][gamma\t\t\t ]");

    clearTextWindow();
    EXPECT_EQ(browserText(window), "");

    releaseTextOutput();
    EXPECT_EQ(getTextWindow(), nullptr);
    writeText("again");  // a new window is made on the next line
    ASSERT_NE(getTextWindow(), nullptr);
    EXPECT_EQ(browserText(getTextWindow()), "[again\t\t\t ]");
}

// A batch of reports scrolls the list once, when it is drawn; the last line
// is then in view. Scrolling per line walked the whole list every time.
TEST_F(ErrorStore, ErrorWindowScrollsOncePerBatchToTheLastLine) {
    setErrorOutput(VZ_ERROR_WINDOW);
    putError("first");
    Fl_Window* window = getErrorWindow();
    ASSERT_NE(window, nullptr);
    vz_ListBrowser* list = listOf(window);
    drawPending(list);
    const long before = list->getScrollCount();

    for (int i = 0; i < 2000; ++i) putFormattedError("report %d", i);
    EXPECT_EQ(list->getScrollCount(), before) << "no scroll while the batch is made";
    EXPECT_TRUE(list->isScrollPending());
    drawPending(list);
    EXPECT_EQ(list->getScrollCount(), before + 1);
    EXPECT_FALSE(list->isScrollPending());
    EXPECT_TRUE(list->displayed(list->size()));
    EXPECT_FALSE(list->displayed(2));

    putError("one more");
    drawPending(list);
    EXPECT_EQ(list->getScrollCount(), before + 2);
    EXPECT_TRUE(list->displayed(list->size()));
    EXPECT_STREQ(list->text(list->size()), "one more\t\t\t ");
}

// The scroll lands where bottomline() puts the last line.
TEST_F(TextChannel, TextWindowScrollEndsWhereBottomLineWould) {
    for (int i = 0; i < 300; ++i) writeFormattedText("line %d", i);
    Fl_Window* window = getTextWindow();
    ASSERT_NE(window, nullptr);
    vz_ListBrowser* list = listOf(window);
    drawPending(list);
    const int scrolled = list->position();
    EXPECT_GT(scrolled, 0);
    list->topline(1);
    list->bottomline(list->size());
    EXPECT_EQ(list->position(), scrolled);
}
