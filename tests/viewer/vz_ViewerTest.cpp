// SPDX-License-Identifier: MIT
// vzview run as a user runs it, with no X display: one picture of a file of
// each format the readers know, compared whole with its reference; refused
// files, wrong arguments and a missing display end with a report and no
// picture.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <cstdlib>
#include <string>

#include "support/ReferenceImage.h"
#include "support/TempFile.h"

namespace {

const std::string kFiles = VZ_VIEWER_TEST_FILES;

struct ViewerRun {
    int status = -1;     // exit status, -1 when the program did not exit
    std::string output;  // standard output and standard error together
};

ViewerRun runViewer(const std::string& arguments) {
    const std::string command = std::string("env -u DISPLAY ") + VZ_VIEWER_PATH + " " + arguments + " 2>&1";
    ViewerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

struct FormatCase {
    const char* file;
    const char* reference;
    const char* options;
};

// Test names and failures show the file.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.file; }

// One file per reader route: assimp's formats, the face set's own readers
// and a picture.
const FormatCase kFormats[] = {
    {"crate.obj", "vzview/obj", ""},
    {"two_objects.dae", "vzview/collada", ""},
    {"pyramid.gltf", "vzview/gltf", ""},
    {"wedge.x", "vzview/directx", ""},
    {"tetra.ply", "vzview/ply", ""},
    {"arm.bvh", "vzview/bvh", "--view front"},
    {"binary_square.stl", "vzview/stl", "--view front"},
    {"faces.dxf", "vzview/dxf", ""},
    {"transform_use.wrl", "vzview/vrml", ""},
    {"two_objects.mqo", "vzview/mqo", ""},
    {"pentagon.smf", "vzview/smf", "--view front"},
    {"crate.png", "vzview/picture", ""},
};

class ViewerScreenshot : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ViewerScreenshot, DrawsTheFileFramedWithNoDisplay) {
    const FormatCase& c = GetParam();
    TempFile shot(".png");
    const ViewerRun run = runViewer(kFiles + "/" + c.file + " --size 160x120 " + c.options +
                              " --screenshot " + shot.path());
    ASSERT_EQ(run.status, 0) << run.output;
    ReferenceImage::Picture picture;
    ASSERT_TRUE(ReferenceImage::readPng(shot.path(), picture));
    EXPECT_TRUE(ReferenceImage::matches(picture, c.reference));
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ViewerScreenshot, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             std::string name = info.param.reference + 7;  // after "vzview/"
                             return name;
                         });

TEST(Viewer, ARefusedFileEndsWithTheReadersReportAndNoPicture) {
    const std::string shot = std::string(::testing::TempDir()) + "vzview-refused.png";
    std::remove(shot.c_str());
    TempFile broken(".obj");
    {
        FILE* f = std::fopen(broken.path().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("v 0 0 0\nv 1 0 0\nf 1 2 9 x\n", f);
        std::fclose(f);
    }
    const struct {
        std::string file;
        const char* report;
    } cases[] = {
        {kFiles + "/no-such-file.obj", "No Such File."},
        {broken.path(), broken.path().c_str()},
    };
    for (const auto& c : cases) {
        const ViewerRun run = runViewer(kFiles + "/crate.obj " + c.file + " --screenshot " + shot);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.report), std::string::npos) << run.output;
        EXPECT_FALSE(exists(shot)) << c.file;
    }
}

TEST(Viewer, ArgumentsAndTheMissingDisplayAreAnswered) {
    const struct {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--help", 0, "usage: vzview FILE..."},
        {"--help", 0, "h             this help"},  // the window's keys too
        {"", 2, "usage: vzview FILE..."},
        {"--frobnicate x.obj", 2, "unknown option '--frobnicate'"},
        {"--size 0x10 --screenshot x.png x.obj", 2, "--size takes WIDTHxHEIGHT"},
        {"--view sideways --screenshot x.png x.obj", 2, "unknown view 'sideways'"},
        {"x.obj", 2, "no display (DISPLAY is not set); use --screenshot OUT"},
    };
    for (const auto& c : cases) {
        const ViewerRun run = runViewer(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

}  // namespace
