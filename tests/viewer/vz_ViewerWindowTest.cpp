// SPDX-License-Identifier: MIT
// vzview's window as a user meets it under Xvfb: started with its actions
// printed to a pipe (--print-actions), driven by real pointer and key input
// (xdotool, XTEST), looked at from outside and closed through its window.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/ShellCommand.h"
#include "support/TestDisplay.h"

namespace {

const std::string kFiles = VZ_VIEWER_TEST_FILES;
constexpr const char* kXWindowPath = VZ_XWINDOW_PATH;
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Where the window tests that move the pointer put their windows, away from
// the screen's origin and from the windows of tests that do not.
constexpr const char* kPosition = "660,420";

using shellcommand::commandAvailable;
using shellcommand::commandOutput;

void xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

// vzview with its standard output and error on a pipe, its window found
// and, at the end, closed as a window manager closes it (killed if it stays).
class Viewer {
public:
    // Runs in the folder `directory` (the files it writes go there).
    Viewer(const std::vector<std::string>& arguments, const std::string& directory) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            if (chdir(directory.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(VZ_VIEWER_PATH));
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VZ_VIEWER_PATH, argv.data());
            _exit(127);
        }
        close(fds[1]);
        fd = fds[0];
    }
    ~Viewer() {
        finish();
        if (fd >= 0) close(fd);
    }

    // Closes the window as a window manager does, waits for the program to
    // end (killing it after ten seconds) and reads the rest of its output.
    // The exit status, or -1 when it did not exit by itself.
    int finish() {
        if (!window.empty()) std::system((std::string(kXWindowPath) + " close " + window).c_str());
        window.clear();
        if (pid <= 0) return status;
        int raw = 0;
        pid_t done = 0;
        for (int i = 0; i < 200 && (done = waitpid(pid, &raw, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done != pid) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        } else if (WIFEXITED(raw)) {
            status = WEXITSTATUS(raw);
        }
        pid = -1;
        while (readSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(500))) {
        }
        return status;
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Waits for the window titled so; false when it did not appear.
    bool findWindow(const std::string& title) {
        window = commandOutput(std::string(kXWindowPath) + " find '" + title + "' 20");
        window = window.substr(0, window.find('\n'));
        return !window.empty();
    }
    const std::string& getWindow() const { return window; }

    // Reads until a line holding `text` has appeared after the read mark
    // (then moves the mark past it) or the time is up; gives that line.
    bool waitForLine(const std::string& text, std::string* line = nullptr, double seconds = 3.0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        for (;;) {
            const std::size_t at = output.find(text, mark);
            if (at != std::string::npos) {
                const std::size_t end = output.find('\n', at);
                if (end != std::string::npos) {
                    const std::size_t start = output.rfind('\n', at);
                    const std::size_t from = start == std::string::npos ? 0 : start + 1;
                    if (line != nullptr) *line = output.substr(from, end - from);
                    mark = end + 1;
                    return true;
                }
            }
            if (!readSome(until)) return false;
        }
    }
    // Skips everything printed so far.
    void skipPrinted() {
        while (readSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(300))) {
        }
        mark = output.size();
    }
    const std::string& getOutput() const { return output; }

private:
    bool readSome(std::chrono::steady_clock::time_point until) {
        if (fd < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[1024];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid = -1;
    int fd = -1;
    int status = -1;
    std::string window;
    std::string output;
    std::size_t mark = 0;
};

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// The window's own picture as vz_xwindow snapshot writes it (binary PPM).
std::string snapshotOf(const std::string& window) {
    char name[] = "/tmp/vz_viewer_shot_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return std::string();
    close(fd);
    const std::string data =
        std::system((std::string(kXWindowPath) + " snapshot " + window + " " + name).c_str()) == 0
            ? commandOutput(std::string("cat ") + name)
            : std::string();
    std::remove(name);
    return data;
}

// One pixel of it.
Rgb pixelOf(const std::string& window, int x, int y) {
    const std::string data = snapshotOf(window);
    Rgb c;
    int width = 0, height = 0, maximum = 0, consumed = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3) return c;
    const std::size_t at = static_cast<std::size_t>(consumed) + 1 + (static_cast<std::size_t>(y) * width + x) * 3;
    if (x >= width || y >= height || at + 2 >= data.size()) return c;
    c.r = static_cast<unsigned char>(data[at]);
    c.g = static_cast<unsigned char>(data[at + 1]);
    c.b = static_cast<unsigned char>(data[at + 2]);
    return c;
}

// The three numbers of the last "(x, y, z)" on a line.
bool pointOf(const std::string& line, double out[3]) {
    const std::size_t at = line.rfind('(');
    return at != std::string::npos && std::sscanf(line.c_str() + at, "(%lf, %lf, %lf)", &out[0], &out[1], &out[2]) == 3;
}

// "camera X Y Z target distance D"
bool cameraOf(const std::string& line, double position[3], double* distance) {
    return std::sscanf(line.c_str(), "camera %lf %lf %lf target distance %lf", &position[0], &position[1],
                       &position[2], distance) == 4;
}

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testdisplay::displayAvailable()) GTEST_SKIP() << testdisplay::kNoDisplayMessage;
        if (!commandAvailable("xdotool")) GTEST_SKIP() << "xdotool is not installed: input is not simulated";
        lock = std::make_unique<testdisplay::DisplayLock>(testdisplay::kInputLock);
        mkdir(workFolder().c_str(), 0700);
    }
    void TearDown() override {
        if (viewer) finishWith(0);
        rmdir(workFolder().c_str());  // empty by now: each test removes what the viewer wrote
        lock.reset();
    }
    // Ends the viewer through its window: it must exit by itself with the
    // status, and without a sanitizer's or the runtime's complaint.
    void finishWith(int expected) {
        EXPECT_EQ(viewer->finish(), expected) << viewer->getOutput();
        for (const char* complaint : {"Sanitizer", "runtime error", "Segmentation"})
            EXPECT_EQ(viewer->getOutput().find(complaint), std::string::npos) << viewer->getOutput();
        viewer.reset();
    }

    // The viewer's working folder, where its screenshots and exports go: one
    // per test process, so that test runs at the same time on one machine
    // never meet in each other's files.
    static std::string workFolder() {
        return ::testing::TempDir() + "vzview-window-" + std::to_string(getpid()) + "/";
    }

    // Starts vzview on the file and waits until its view answers a click
    // (into the empty corner, which also gives the view the keyboard focus).
    void open(const std::string& file, const std::string& view) {
        const std::string path = kFiles + "/" + file;
        viewer = std::make_unique<Viewer>(std::vector<std::string>{
            path, "--print-actions", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
            "--view", view, "--samples", "0", "--position", kPosition}, workFolder());
        ASSERT_TRUE(viewer->findWindow("vzview " + path)) << "the window did not appear";
        std::string line;
        ASSERT_TRUE(viewer->waitForLine("camera ", &line, 10.0)) << viewer->getOutput();
        ASSERT_TRUE(cameraOf(line, startCamera, &startDistance)) << line;
        bool answered = false;
        for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
            click(3, 3);
            answered = viewer->waitForLine("pick: nothing", nullptr, 0.5);
        }
        ASSERT_TRUE(answered) << viewer->getOutput();
        viewer->skipPrinted();
    }
    void click(int x, int y) {
        xdotool("mousemove --window " + viewer->getWindow() + " " + std::to_string(x) + " " +
                std::to_string(y) + " click 1");
    }
    void key(const std::string& name) { xdotool("keydown " + name + " sleep 0.1 keyup " + name); }

    std::unique_ptr<testdisplay::DisplayLock> lock;
    std::unique_ptr<Viewer> viewer;
    double startCamera[3] = {};  // where the camera stood when the view opened
    double startDistance = 0.0;
};

TEST_F(ViewerWindow, KeysToggleWhatTheySay) {
    open("crate.obj", "front");
    const struct {
        const char* key;
        const char* says;
    } cases[] = {
        {"2", "edges on"},     {"2", "edges off"},     {"3", "points on"},   {"4", "flat shading"},
        {"l", "lighting off"}, {"l", "lighting on"},   {"b", "back faces off"}, {"g", "grid on"},
        {"g", "grid off"},     {"h", "help on"},       {"h", "help off"},    {"i", "statistics on"},
        {"p", "no animation"}, {"1", "faces off"},
    };
    for (const auto& c : cases) {
        key(c.key);
        EXPECT_TRUE(viewer->waitForLine(c.says)) << "key " << c.key << "\n" << viewer->getOutput();
    }
    // With faces off the crate is gone: the middle of the view shows the
    // background (0.18, 0.2, 0.24).
    Rgb middle;
    for (int attempt = 0; attempt < 20; ++attempt) {
        middle = pixelOf(viewer->getWindow(), kWidth / 2, kHeight / 2);
        if (std::abs(middle.r - 46) <= 2 && std::abs(middle.g - 51) <= 2 && std::abs(middle.b - 61) <= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NEAR(middle.r, 46, 2);
    EXPECT_NEAR(middle.g, 51, 2);
    EXPECT_NEAR(middle.b, 61, 2);
}

TEST_F(ViewerWindow, DragTurnsAboutTheTargetAndTheWheelZooms) {
    open("crate.obj", "front");
    // Looking straight along -z at the crate.
    EXPECT_NEAR(startCamera[0], 0.0, 1e-6);
    EXPECT_GT(startCamera[2], 5.0);
    // A left drag to the right turns the camera about its target: it moves
    // round (off the z axis), the distance stays.
    xdotool("mousemove --window " + viewer->getWindow() + " 200 150 mousedown 1 mousemove --window " +
            viewer->getWindow() + " 260 150 sleep 0.2 mouseup 1");
    std::string line;
    ASSERT_TRUE(viewer->waitForLine("camera ", &line)) << viewer->getOutput();
    double turned[3];
    double distance = 0.0;
    ASSERT_TRUE(cameraOf(line, turned, &distance)) << line;
    EXPECT_GT(std::fabs(turned[0]), 1.0) << line;
    EXPECT_NEAR(distance, startDistance, 1e-6 * startDistance) << line;
    viewer->skipPrinted();
    // Wheel notches towards the user move it back, away from the user closer.
    const struct {
        const char* button;
        bool farther;
    } notches[] = {{"5", true}, {"4", false}};
    for (const auto& n : notches) {
        xdotool("click " + std::string(n.button));
        ASSERT_TRUE(viewer->waitForLine("camera ", &line)) << viewer->getOutput();
        double after[3];
        double newDistance = 0.0;
        ASSERT_TRUE(cameraOf(line, after, &newDistance)) << line;
        if (n.farther) {
            EXPECT_GT(newDistance, distance * 1.01) << line;
        } else {
            EXPECT_LT(newDistance, distance * 0.99) << line;
        }
        viewer->skipPrinted();
        distance = newDistance;
    }
    // Space goes home: back where the view opened.
    key("space");
    ASSERT_TRUE(viewer->waitForLine("home")) << viewer->getOutput();
    ASSERT_TRUE(viewer->waitForLine("camera ", &line)) << viewer->getOutput();
    double home[3];
    ASSERT_TRUE(cameraOf(line, home, &distance)) << line;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(home[i], startCamera[i], 1e-6 * startDistance) << line;
}

TEST_F(ViewerWindow, AClickOnAFaceNamesItAndTwoClicksGiveTheirDistance) {
    // tetra.ply: corners 0 (origin), 1 (x), 2 (y), 3 (z); face 0 lies in
    // z = 0, face 1 in y = 0, face 2 in x = 0. Each view looks at one of
    // them straight on; the click lands inside it, off its slanted edge.
    const struct {
        const char* view;
        int dx, dy;  // from the middle of the view
        const char* face;
        int axis;    // the coordinate that is 0 on that face
    } cases[] = {{"back", 30, 30, "face 0 ", 2}, {"bottom", -30, 30, "face 1 ", 1}, {"left", -30, 30, "face 2 ", 0}};
    for (const auto& c : cases) {
        open("tetra.ply", c.view);
        std::string first, second;
        click(kWidth / 2 + c.dx, kHeight / 2 + c.dy);
        ASSERT_TRUE(viewer->waitForLine("pick ", &first)) << viewer->getOutput();
        EXPECT_NE(first.find(c.face), std::string::npos) << c.view << ": " << first;
        double p[3];
        ASSERT_TRUE(pointOf(first, p)) << first;
        EXPECT_NEAR(p[c.axis], 0.0, 1e-4) << first;
        click(kWidth / 2 + c.dx / 3, kHeight / 2 + c.dy / 3);
        ASSERT_TRUE(viewer->waitForLine("pick ", &second)) << viewer->getOutput();
        double q[3];
        ASSERT_TRUE(pointOf(second, q)) << second;
        std::string distanceLine;
        ASSERT_TRUE(viewer->waitForLine("distance ", &distanceLine)) << viewer->getOutput();
        double distance = 0.0;
        ASSERT_EQ(std::sscanf(distanceLine.c_str(), "distance %lf", &distance), 1);
        EXPECT_NEAR(distance, std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                        (p[2] - q[2]) * (p[2] - q[2])),
                    1e-3 * (1.0 + distance));
        EXPECT_GT(distance, 0.01);
        finishWith(0);
    }
}

TEST_F(ViewerWindow, AClosedMeshShowsItsVolume) {
    // The tetrahedron of tetra.ply is closed: a pick gives its mass properties.
    open("tetra.ply", "front");
    click(kWidth / 2, kHeight / 2);
    std::string line;
    ASSERT_TRUE(viewer->waitForLine("pick ", &line)) << viewer->getOutput();
    double area = 0.0;
    double volume = 0.0;
    const std::size_t at = line.find(" area ");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " area %lf volume %lf", &area, &volume), 2) << line;
    EXPECT_NEAR(area, 1.5 + std::sqrt(3.0) / 2.0, 1e-5);
    EXPECT_NEAR(volume, 1.0 / 6.0, 1e-5);
}

TEST_F(ViewerWindow, AnAnimationPlaysPausesAndChangesSpeed) {
    open("arm.bvh", "front");
    // Playing, the arm moves between two pictures; paused, it stays.
    bool moved = false;
    for (int attempt = 0; attempt < 10 && !moved; ++attempt) {
        const std::string before = snapshotOf(viewer->getWindow());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        moved = !before.empty() && before != snapshotOf(viewer->getWindow());
    }
    EXPECT_TRUE(moved) << "the animation does not play";
    key("p");
    ASSERT_TRUE(viewer->waitForLine("animation paused")) << viewer->getOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string paused = snapshotOf(viewer->getWindow());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(paused, snapshotOf(viewer->getWindow())) << "a paused animation moved";
    const struct {
        const char* key;
        const char* says;
    } cases[] = {{"bracketright", "animation speed 2"}, {"bracketleft", "animation speed 1"},
                 {"bracketleft", "animation speed 0.5"}, {"p", "animation playing"}};
    for (const auto& c : cases) {
        key(c.key);
        EXPECT_TRUE(viewer->waitForLine(c.says)) << c.key << "\n" << viewer->getOutput();
    }
}

TEST_F(ViewerWindow, ScreenshotAndExportKeysWriteTheirFiles) {
    const std::string folder = workFolder();
    const struct {
        const char* key;
        const char* says;
        const char* file;
        const char* holds;  // in the file's first bytes
    } cases[] = {
        {"c", "screenshot vzview-1.png", "vzview-1.png", "\x89PNG"},
        {"5", "exported tetra-export.stl", "tetra-export.stl", "solid"},
        {"6", "exported tetra-export.wrl", "tetra-export.wrl", "#VRML V2.0"},
        {"7", "exported tetra-export.dxf", "tetra-export.dxf", "SECTION"},
        {"8", "exported tetra-export.mqo", "tetra-export.mqo", "Metasequoia"},
    };
    for (const auto& c : cases) std::remove((folder + c.file).c_str());
    open("tetra.ply", "front");
    for (const auto& c : cases) {
        key(c.key);
        ASSERT_TRUE(viewer->waitForLine(c.says)) << c.key << "\n" << viewer->getOutput();
        const std::string data = commandOutput("head -c 64 '" + folder + c.file + "'");
        EXPECT_NE(data.find(c.holds), std::string::npos) << c.file << ": " << data;
        std::remove((folder + c.file).c_str());
    }
}

TEST_F(ViewerWindow, AFileItCannotReadIsReportedInTheWindowAndTheRestShown) {
    const std::string crate = kFiles + "/crate.obj";
    const std::string missing = kFiles + "/no-such-file.obj";
    viewer = std::make_unique<Viewer>(
        std::vector<std::string>{crate, missing, "--size", "400x300", "--samples", "0", "--position", kPosition},
        workFolder());
    ASSERT_TRUE(viewer->findWindow("vzview " + crate)) << "the window did not appear\n" << viewer->getOutput();
    // The reader's report, and the viewer's own line, on standard error.
    EXPECT_TRUE(viewer->waitForLine("No Such File.")) << viewer->getOutput();
    EXPECT_TRUE(viewer->waitForLine("vzview: cannot read " + missing)) << viewer->getOutput();
    // The failure line over the view: red text near the bottom-left corner.
    bool red = false;
    for (int attempt = 0; attempt < 30 && !red; ++attempt) {
        const std::string data = snapshotOf(viewer->getWindow());
        int width = 0, height = 0, maximum = 0, consumed = 0;
        if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) == 3) {
            const std::size_t start = static_cast<std::size_t>(consumed) + 1;
            for (int y = height - 90; y < height && !red; ++y)
                for (int x = 0; x < width / 2 && !red; ++x) {
                    const std::size_t at = start + (static_cast<std::size_t>(y) * width + x) * 3;
                    if (at + 2 >= data.size()) break;
                    const int r = static_cast<unsigned char>(data[at]);
                    const int g = static_cast<unsigned char>(data[at + 1]);
                    const int b = static_cast<unsigned char>(data[at + 2]);
                    red = r > 240 && g > 95 && g < 135 && b > 85 && b < 120;  // (1, 0.45, 0.4)
                }
        }
        if (!red) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(red) << "no failure line in the view";
    finishWith(1);  // a file was not read
}

TEST_F(ViewerWindow, ADoubleClickCentresTheViewOnThePointUnderIt) {
    open("tetra.ply", "back");
    const int x = kWidth / 2 + 40;
    const int y = kHeight / 2 + 30;
    xdotool("mousemove --window " + viewer->getWindow() + " " + std::to_string(x) + " " + std::to_string(y) +
            " click --repeat 2 --delay 80 1");
    // The first click of the two picks the point.
    std::string line;
    ASSERT_TRUE(viewer->waitForLine("pick ", &line)) << viewer->getOutput();
    double point[3];
    ASSERT_TRUE(pointOf(line, point)) << line;
    ASSERT_TRUE(viewer->waitForLine("camera ")) << viewer->getOutput();
    // Now it lies in the middle of the view.
    viewer->skipPrinted();
    key("n");
    ASSERT_TRUE(viewer->waitForLine("picks cleared")) << viewer->getOutput();
    click(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(viewer->waitForLine("pick ", &line)) << viewer->getOutput();
    double middle[3];
    ASSERT_TRUE(pointOf(line, middle)) << line;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(middle[i], point[i], 0.01) << line;
}

TEST_F(ViewerWindow, FlyingMovesTheCameraForwardWhileTheKeyIsHeld) {
    open("crate.obj", "front");
    key("m");
    ASSERT_TRUE(viewer->waitForLine("fly")) << viewer->getOutput();
    xdotool("keydown w sleep 0.5 keyup w");
    // Printed after every camera line of the flight.
    key("n");
    ASSERT_TRUE(viewer->waitForLine("picks cleared")) << viewer->getOutput();
    const std::string& output = viewer->getOutput();
    const std::size_t last = output.rfind("camera ", output.rfind("picks cleared"));
    ASSERT_NE(last, std::string::npos) << output;
    double position[3];
    double distance = 0.0;
    ASSERT_TRUE(cameraOf(output.substr(last), position, &distance)) << output.substr(last);
    // Forward, along -z, towards the crate, and nowhere else.
    EXPECT_LT(position[2], startCamera[2] - 0.5) << output.substr(last);
    EXPECT_NEAR(position[0], startCamera[0], 1e-6 * startDistance);
    EXPECT_NEAR(position[1], startCamera[1], 1e-6 * startDistance);
}

}  // namespace
