// SPDX-License-Identifier: MIT
#include <vz/base/vz_Error.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <vz/base/vz_OutputSink.h>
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
    // Draining before the test as well as after it keeps reports left behind by other code in the
    // process from being counted here.
    void SetUp() override { drain(); }
    void TearDown() override { drain(); }

    static void drain() {
        // The mode must change before the loop, or the leftovers would be printed. Each
        // emitPendingError() removes one report and returns false once the store is empty.
        setErrorOutput(99);  // an unknown mode discards what it emits
        while (emitPendingError()) {
        }
        setErrorOutput(VZ_ERROR_NONE);
    }
};

// Restores the start state of the text channel after each test.
class TextChannel : public testing::Test {
protected:
    // The start state and the clean-up are the same, so a test does not depend on how the one
    // before it ended.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        releaseTextOutput();
        setTextOutput(VZ_TEXT_WINDOW);
    }
};

// The full text of one report as the streams and the log file receive it: header line, message,
// closing newline. A sink gets the same text without that last newline.
const char* const kPerspectiveReport = "vz_Perspective::setFovy -- ErrorCode 1\nFovy Angle Error.\n";

// Records what the error and text channels hand to the GUI side.
class RecordingSink : public vz_OutputSink {
public:
    // All calls are added to one string, so a single comparison checks their order as well as
    // their texts.
    void showAlert(const std::string& text) override { calls += "alert[" + text + "]"; }
    void appendError(const std::string& text) override { calls += "error[" + text + "]"; }
    void appendText(const std::string& text) override { calls += "text[" + text + "]"; }
    void clearText() override { calls += "clear"; }
    void releaseText() override { calls += "releaseText"; }
    void releaseErrors() override { calls += "releaseErrors"; }
    std::string calls;
};

// Installs a sink for the lifetime of the object and restores the one before.
class SinkScope {
public:
    // setOutputSink() returns the sink it replaces, which the destructor puts back. Scopes may
    // therefore be nested, provided they end in reverse order.
    explicit SinkScope(vz_OutputSink* sink) : previous(setOutputSink(sink)) {}
    ~SinkScope() { setOutputSink(previous); }
    // A copy would restore the previous sink a second time, possibly while another scope is
    // active.
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;

private:
    vz_OutputSink* previous;
};

}  // namespace

TEST_F(ErrorStore, ModeZeroStoresNothing) {
    putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
    putError("message only");
    putFormattedError("%d", 3);
    EXPECT_FALSE(emitPendingError());
    // Switching to a queued mode would bring stored reports to light, so the second check shows
    // that they were dropped when made, not just held back by mode 0.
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
        // Both streams are captured in either mode, so that the test also proves the other stream
        // stays empty.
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

// Collects three reports in silence, then emits them one per call. The fourth call returns false,
// which is how a caller's loop knows that it is done.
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
    // Ends the first capture before anything is emitted, so it holds just what putError() itself
    // wrote, which must be nothing.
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
    // An immediate mode emits one report per putError(), and it takes the oldest in the store.
    // With A and B waiting, adding C prints A and leaves B and C for the two calls below.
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
    // A report without a message still has its message line, which is why the text ends in two
    // newlines.
    EXPECT_EQ(GetCapturedStderr(), "just a message\nvz_Model::setShape -- ErrorCode 2\n\n");
}

// An unknown mode is kept as given and behaves like a queued one whose output goes nowhere:
// reports are counted and can be emitted, but nothing is printed. The fixture's drain() relies on
// this.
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
    // The report is made in a queued mode so that it is still pending when file mode is selected.
    // Emitting it then returns true although there is no log to write to.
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
        // The temporary stream closes at the end of this statement, so the line is in the file
        // before the log is opened.
        std::ofstream(log.path()) << "earlier run\n";
    }
    ASSERT_TRUE(openErrorLog(log.path()));
    setErrorOutput(VZ_ERROR_FILE);
    putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
    // The log is still open at this point, so the report has to reach the file by the time
    // putError() returns.
    EXPECT_EQ(log.read(), std::string("earlier run\n") + kPerspectiveReport);
}

TEST_F(ErrorStore, CallerTextIsNeverUsedAsAFormat) {
    ErrorCapture capture;
    // Conversions such as %s and %n would read or write through arguments that were not passed if
    // this text were used as a format. It must come out unchanged, whether given as message, class
    // or method.
    putError("100% %s %n");
    putError("vz_%s", "%n%n", 1, "%d%%");
    EXPECT_EQ(capture.take(), "100% %s %n\nvz_%s::%n%n -- ErrorCode 1\n%d%%\n");
}

TEST_F(ErrorStore, FormattedTextsAreCutAtTheirLimits) {
    // Must be longer than both limits tested in this file, or nothing would be cut.
    std::string longText(70000, 'x');
    EXPECT_EQ(formatText("%s", longText.c_str()), std::string(kErrorTextLimit, 'x'));
    EXPECT_EQ(formatText("%d-%s", 7, "ok"), "7-ok");

    ErrorCapture capture;
    putFormattedError("%s!", longText.c_str());
    // The cut also removes the "!" that follows the long text, while the newline is added
    // afterwards and does not count towards the limit.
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

    // The cast gives the list a single element type, which the loop needs. 5 and -3 are unknown
    // modes and must discard text just as VZ_TEXT_NONE does.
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

    // A failed open does not fall back to the earlier log: that one is closed first, so the text
    // written next is dropped without a message.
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

// The base module links no GUI: the window and alert modes reach whatever
// sink the window module (or the application) installed.
TEST_F(ErrorStore, WindowAndAlertModesGoToTheInstalledSink) {
    RecordingSink sink;
    // Declared after the sink, so it is destroyed first and the sink is uninstalled while it still
    // exists.
    SinkScope scope(&sink);
    setErrorOutput(VZ_ERROR_WINDOW);
    putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
    setErrorOutput(VZ_ERROR_ALERT);
    putError("50% off");
    // Unlike the two modes before it, this one holds the report back, so "queued" is missing from
    // the calls until emitPendingError() runs.
    setErrorOutput(VZ_ERROR_WINDOW_QUEUED);
    putError("queued");
    EXPECT_EQ(sink.calls,
              "error[vz_Perspective::setFovy -- ErrorCode 1\nFovy Angle Error.]alert[50% off]");
    EXPECT_TRUE(emitPendingError());
    // "error[queued]" has 13 characters, so this compares just the latest call.
    EXPECT_EQ(sink.calls.substr(sink.calls.size() - 13), "error[queued]");
}

TEST_F(TextChannel, WindowTextGoesToTheInstalledSink) {
    RecordingSink sink;
    SinkScope scope(&sink);
    writeText("alpha\nbeta");
    clearTextWindow();
    // Releasing the text output is passed on to the sink too, as the last entry in the calls
    // shows.
    releaseTextOutput();
    EXPECT_EQ(sink.calls, "text[alpha\nbeta]clearreleaseText");
}

// Without a sink (a program that does not link the window module) nothing the
// application asked to see is lost: it goes to a standard stream.
TEST_F(ErrorStore, WithoutASinkWindowAndAlertReportsGoToStandardError) {
    // Null uninstalls whatever sink is present, and the scope brings it back when the test ends.
    SinkScope scope(nullptr);
    struct Case {
        int mode;
    } const cases[] = {{VZ_ERROR_WINDOW}, {VZ_ERROR_ALERT}};
    for (const Case& c : cases) {
        setErrorOutput(c.mode);
        CaptureStderr();
        putError("vz_Perspective", "setFovy", 1, "Fovy Angle Error.");
        EXPECT_EQ(GetCapturedStderr(), kPerspectiveReport) << "mode " << c.mode;
    }
}

TEST_F(TextChannel, WithoutASinkWindowTextGoesToStandardOutput) {
    SinkScope scope(nullptr);
    setTextOutput(VZ_TEXT_WINDOW);
    CaptureStdout();
    writeText("shown");
    EXPECT_EQ(GetCapturedStdout(), "shown\n");
}
