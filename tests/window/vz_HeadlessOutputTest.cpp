// SPDX-License-Identifier: MIT
// A program that links the whole toolkit runs without an X display: the
// window module's error and text windows are installed only by a view, and
// with no display they fall back to standard error after one line saying so,
// instead of FLTK ending the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TempFile.h"

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProgramRun runHeadless(const std::string& mode) {
    TempFile out, err;
    // No display at all, whatever the test itself runs under.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") +
                                VZ_HEADLESS_OUTPUT_PATH + " " + mode + " >" + out.path() +
                                " 2>" + err.path();
    const int status = std::system(command.c_str());
    ProgramRun run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = out.read();
    run.err = err.read();
    return run;
}

const std::string kNotInstalled =
    "vz_IndexFaceSet::exportSTL -- ErrorCode 1\nModel File Operations Not Installed.\n";
const std::string kNoDisplay =
    "vz_OutputWindows: No X Display, Window Output Goes To Standard Error.\n";

}  // namespace

TEST(HeadlessOutput, WithoutAViewTheWindowModesPrintAsTheBaseModuleAloneDoes) {
    const ProgramRun run = runHeadless("plain");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kNotInstalled + "text one\nexport before refused\nend\n");
    EXPECT_EQ(run.err, "report one\n");
}

TEST(HeadlessOutput, AViewWithoutADisplaySendsTheWindowOutputToStandardErrorAfterOneNotice) {
    const ProgramRun run = runHeadless("view");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, kNoDisplay + "text one\nreport one\ntext two\nreport two\n");
    // The view also installed the model file writers.
    EXPECT_EQ(run.out, kNotInstalled + "export after the view written\nexport before refused\nend\n");
}
