#include "base/vz_Error.h"

#include <FL/Fl.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/vz_ErrorCenter.h"
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Leaves the process-wide store empty and silent before and after each test.
class ErrorStore : public testing::Test {
protected:
    void SetUp() override { drain(); }
    void TearDown() override { drain(); }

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
        releaseTextOutput();
        setTextOutput(VZ_TEXT_WINDOW);
    }
};

const char* const kPerspectiveReport = "vz_Perspective::setFovy -- ErrorCode 1\nFovy Angle Error.\n";

std::string browserText(Fl_Window* window) {
    auto* browser = static_cast<Fl_Multi_Browser*>(window->child(0));
    std::string all;
    for (int i = 1; i <= browser->size(); ++i) all += std::string("[") + browser->text(i) + "]";
    return all;
}

}  // namespace

TEST_F(ErrorStore, ModeZeroStoresNothing) {
    putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
    putError("message only");
    putFormattedError("%d", 3);
    EXPECT_FALSE(emitPendingError());
    setErrorOutput(VZ_ERROR_STDERR_QUEUED);
    EXPECT_FALSE(emitPendingError()) << "reports made in mode 0 must not have been stored";
}

TEST_F(ErrorStore, ImmediateModesPrintEachReportAtOnce) {
    struct Case {
        int mode;
        bool toStderr;
    } cases[] = {{VZ_ERROR_STDERR, true}, {VZ_ERROR_STDOUT, false}};
    for (const Case& c : cases) {
        setErrorOutput(c.mode);
        CaptureStderr();
        CaptureStdout();
        putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
        std::string out = GetCapturedStdout();
        std::string err = GetCapturedStderr();
        EXPECT_EQ(c.toStderr ? err : out, kPerspectiveReport) << "mode " << c.mode;
        EXPECT_EQ(c.toStderr ? out : err, "") << "mode " << c.mode;
        EXPECT_FALSE(emitPendingError());
    }
}

TEST_F(ErrorStore, QueuedModeHoldsReportsUntilEmittedOldestFirst) {
    setErrorOutput(VZ_ERROR_STDERR_QUEUED);
    CaptureStderr();
    putError("A", "first", 1, "one.");
    putError("B", "second", 2, "two.");
    putError("C", "third", 3, "three.");
    EXPECT_EQ(GetCapturedStderr(), "");

    CaptureStderr();
    EXPECT_TRUE(emitPendingError());
    EXPECT_TRUE(emitPendingError());
    EXPECT_TRUE(emitPendingError());
    EXPECT_FALSE(emitPendingError());
    EXPECT_EQ(GetCapturedStderr(),
              "A::first -- ErrorCode 1\none.\n"
              "B::second -- ErrorCode 2\ntwo.\n"
              "C::third -- ErrorCode 3\nthree.\n");
}

TEST_F(ErrorStore, QueuedStdoutModePrintsWhenEmitted) {
    setErrorOutput(VZ_ERROR_STDOUT_QUEUED);
    CaptureStdout();
    putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
    std::string before = GetCapturedStdout();
    CaptureStdout();
    EXPECT_TRUE(emitPendingError());
    EXPECT_EQ(before, "");
    EXPECT_EQ(GetCapturedStdout(), kPerspectiveReport);
}

TEST_F(ErrorStore, SwitchingToAnImmediateModeOutputsTheOldestPendingReportFirst) {
    setErrorOutput(VZ_ERROR_STDERR_QUEUED);
    putError("A", "first", 1, "one.");
    putError("B", "second", 1, "two.");
    setErrorOutput(VZ_ERROR_STDERR);
    CaptureStderr();
    putError("C", "third", 1, "three.");
    EXPECT_EQ(GetCapturedStderr(), "A::first -- ErrorCode 1\none.\n");
    CaptureStderr();
    EXPECT_TRUE(emitPendingError());
    EXPECT_TRUE(emitPendingError());
    EXPECT_FALSE(emitPendingError());
    EXPECT_EQ(GetCapturedStderr(), "B::second -- ErrorCode 1\ntwo.\nC::third -- ErrorCode 1\nthree.\n");
}

TEST_F(ErrorStore, MessageOnlyAndHeaderOnlyReports) {
    setErrorOutput(VZ_ERROR_STDERR);
    CaptureStderr();
    putError("just a message");
    putError("vz_Model", "setShape", 2);
    EXPECT_EQ(GetCapturedStderr(), "just a message\nvz_Model::setShape -- ErrorCode 2\n\n");
}

TEST_F(ErrorStore, UnknownModesStoreReportsAndDiscardThemWhenEmitted) {
    for (int mode : {12, -1}) {
        setErrorOutput(mode);
        EXPECT_EQ(getErrorOutput(), mode);
        CaptureStdout();
        CaptureStderr();
        putError("A", "a", 1, "one.");
        putError("B", "b", 1, "two.");
        EXPECT_TRUE(emitPendingError());
        EXPECT_TRUE(emitPendingError());
        EXPECT_FALSE(emitPendingError());
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(GetCapturedStdout(), "");
    }
}

TEST_F(ErrorStore, FileModeWithoutALogConsumesReportsSilently) {
    EXPECT_FALSE(openErrorLog("/nonexistent-directory/vz.log"));
    setErrorOutput(VZ_ERROR_STDERR_QUEUED);
    putError("A", "a", 1, "one.");
    setErrorOutput(VZ_ERROR_FILE);
    CaptureStderr();
    EXPECT_TRUE(emitPendingError());
    EXPECT_FALSE(emitPendingError());
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(ErrorStore, ErrorLogIsOpenedForAppending) {
    TempFile log;
    {
        std::ofstream(log.path()) << "earlier run\n";
    }
    ASSERT_TRUE(openErrorLog(log.path()));
    setErrorOutput(VZ_ERROR_FILE);
    putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
    EXPECT_EQ(log.read(), std::string("earlier run\n") + kPerspectiveReport);
}

TEST_F(ErrorStore, CallerTextIsNeverUsedAsAFormat) {
    ErrorCapture capture;
    putError("100% %s %n");
    putError("vz_%s", "%n%n", 1, "%d%%");
    EXPECT_EQ(capture.take(), "100% %s %n\nvz_%s::%n%n -- ErrorCode 1\n%d%%\n");
}

TEST_F(ErrorStore, FormattedTextsAreCutAtTheirLimits) {
    std::string longText(70000, 'x');
    EXPECT_EQ(formatText("%s", longText.c_str()), std::string(kErrorTextLimit, 'x'));
    EXPECT_EQ(formatText("%d-%s", 7, "ok"), "7-ok");

    ErrorCapture capture;
    putFormattedError("%s!", longText.c_str());
    EXPECT_EQ(capture.take(), std::string(kErrorTextLimit, 'x') + "\n");

}

TEST_F(TextChannel, WritesToTheSelectedDestination) {
    EXPECT_EQ(getTextOutput(), VZ_TEXT_WINDOW) << "the text window is the start state";

    setTextOutput(VZ_TEXT_STDOUT);
    CaptureStdout();
    writeText("to stdout");
    EXPECT_EQ(GetCapturedStdout(), "to stdout\n");

    setTextOutput(VZ_TEXT_STDERR);
    CaptureStderr();
    writeFormattedText("%s %d", "to stderr", 2);
    EXPECT_EQ(GetCapturedStderr(), "to stderr 2\n");

    for (int discard : {int(VZ_TEXT_NONE), 5, -3}) {
        setTextOutput(discard);
        CaptureStdout();
        CaptureStderr();
        writeText("nowhere");
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(GetCapturedStdout(), "");
    }
}

TEST_F(TextChannel, TextLogAppendsAndIsSilentWhenItCannotBeOpened) {
    TempFile log;
    {
        std::ofstream(log.path()) << "kept\n";
    }
    ASSERT_TRUE(openTextLog(log.path()));
    setTextOutput(VZ_TEXT_FILE);
    writeText("100% done");
    EXPECT_EQ(log.read(), "kept\n100% done\n");

    EXPECT_FALSE(openTextLog("/nonexistent-directory/text.log"));
    writeText("lost");
    EXPECT_EQ(log.read(), "kept\n100% done\n") << "the previous log was closed";
}

TEST_F(TextChannel, FormattedTextIsCutAtItsLimit) {
    TempFile log;
    ASSERT_TRUE(openTextLog(log.path()));
    setTextOutput(VZ_TEXT_FILE);
    std::string longText(70000, 'x');
    writeFormattedText("%s", longText.c_str());
    EXPECT_EQ(log.read(), std::string(kTextLimit, 'x') + "\n");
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
    EXPECT_EQ(static_cast<Fl_Multi_Browser*>(window->child(0))->size(), 4);

    // A window the user closed stays hidden while lines are still added.
    window->hide();
    setErrorOutput(VZ_ERROR_WINDOW_QUEUED);
    putError("queued");
    EXPECT_EQ(static_cast<Fl_Multi_Browser*>(window->child(0))->size(), 4);
    EXPECT_TRUE(emitPendingError());
    EXPECT_EQ(static_cast<Fl_Multi_Browser*>(window->child(0))->size(), 5);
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
