// SPDX-License-Identifier: MIT
// The demonstration program as a user meets it: started with its standard
// output on a pipe, driven by real key presses on the X display, looked at
// from outside, closed through its window, and judged by its exit code and
// every line it printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/ShellCommand.h"
#include "support/TestDisplay.h"

namespace {

constexpr const char* kDemoPath = VZ_DEMO_PATH;
// Finds, reads and closes windows without a window manager (tools/).
constexpr const char* kXWindowPath = VZ_XWINDOW_PATH;

constexpr const char* kFirstSceneCreated = "create ScC_Base\ncreate ScC_1\nnow  ScC_1\n";
constexpr const char* kSecondSceneCreated = "create ScC_Base\ncreate ScC_2\nnow  ScC_2\n";
constexpr const char* kFirstSceneDestroyed = "destroy ScC_1\ndestroy ScC_Base\n";
constexpr const char* kSecondSceneDestroyed = "destroy ScC_2\ndestroy ScC_Base\n";

using shellcommand::commandAvailable;
using shellcommand::commandOutput;

// Pointer, keyboard and window stacking are shared by every program on the
// display; test programs that use them take this lock in turn.
class DisplayInputLock : public testdisplay::DisplayLock {
public:
    DisplayInputLock() : testdisplay::DisplayLock(testdisplay::kInputLock) {}
};

// The demo with its standard output on a pipe. A demo still running when the
// test ends is killed.
class DemoProcess {
public:
    DemoProcess() = default;
    ~DemoProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) close(fd);
    }
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(kDemoPath, kDemoPath, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd = fds[0];
        return true;
    }

    // Reads until the output so far ends with `tail`, the pipe closes or the
    // time is up.
    bool readUntilEndsWith(const std::string& tail, double seconds) {
        const auto until = deadline(seconds);
        while (!endsWith(tail)) {
            if (!readSome(until)) break;
        }
        return endsWith(tail);
    }

    // Waits for the exit and reads what is left on the pipe. False when the
    // demo is still running after the given time.
    bool waitForExit(int& status, double seconds) {
        const auto until = deadline(seconds);
        for (;;) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                break;
            }
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        while (readSome(deadline(2.0))) {
        }
        return true;
    }

    const std::string& output() const { return text; }

private:
    static std::chrono::steady_clock::time_point deadline(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    }
    bool endsWith(const std::string& tail) const {
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    // False at end of file or when the time is up.
    bool readSome(std::chrono::steady_clock::time_point until) {
        if (fd < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[1024];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            close(fd);
            fd = -1;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid = -1;
    int fd = -1;
    std::string text;
};

// Presses a key as a user would (XTEST), which is what the demo's key
// polling sees.
void pressKey(const char* key) {
    std::system((std::string("xdotool keydown ") + key + "; sleep 0.2; xdotool keyup " + key)
                    .c_str());
}

// Presses the key until the expected lines have appeared: keys are ignored
// until the view has been drawn once, and pressing again is harmless because
// asking for the scene already shown rebuilds nothing.
bool pressUntilPrinted(DemoProcess& demo, const char* key, const std::string& tail) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        pressKey(key);
        if (demo.readUntilEndsWith(tail, 2.0)) return true;
    }
    return false;
}

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// A window's picture as vz_xwindow snapshot writes it: a binary PPM (P6,
// maximum 255), rows from the top.
class PpmPicture {
public:
    explicit PpmPicture(const std::string& data) {
        int maximum = 0;
        int consumed = 0;
        if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3 ||
            maximum != 255 || width <= 0 || height <= 0) {
            return;
        }
        pixels = data.substr(static_cast<std::size_t>(consumed) + 1);  // one white-space byte
        valid = pixels.size() >= static_cast<std::size_t>(width) * height * 3;
    }

    bool isValid() const { return valid; }

    Rgb at(int x, int y) const {
        Rgb c;
        if (!valid || x < 0 || y < 0 || x >= width || y >= height) return c;
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        c.r = static_cast<unsigned char>(pixels[at]);
        c.g = static_cast<unsigned char>(pixels[at + 1]);
        c.b = static_cast<unsigned char>(pixels[at + 2]);
        return c;
    }

private:
    std::string pixels;
    bool valid = false;
    int width = 0;
    int height = 0;
};

// The demo window's own picture, whatever lies over it on the display.
PpmPicture snapshotOf(const std::string& window) {
    char name[] = "/tmp/vz_demo_shot_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return PpmPicture("");
    close(fd);
    std::string data;
    if (std::system((std::string(kXWindowPath) + " snapshot " + window + " " + name).c_str()) == 0) {
        if (std::FILE* f = std::fopen(name, "rb")) {
            char buffer[65536];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
            std::fclose(f);
        }
    }
    std::remove(name);
    return PpmPicture(data);
}

// Amber: strong red, less green, hardly any blue; lit faces vary in
// brightness as the cube turns.
bool isAmber(const Rgb& c) { return c.r >= 80 && c.g > c.b + 30 && c.r > c.g && c.b <= 60; }
bool isBlack(const Rgb& c) { return c.r >= 0 && c.r <= 8 && c.g <= 8 && c.b <= 8; }

}  // namespace

TEST(DemoEndToEnd, KeysSwitchScenesAndClosingTheWindowEndsWithResultZero) {
    ASSERT_TRUE(testdisplay::displayAvailable()) << testdisplay::kNoDisplayMessage;
    if (!commandAvailable("xdotool")) {
        GTEST_SKIP() << "xdotool is not installed: the demo cannot be driven";
    }
    DisplayInputLock lock;
    DemoProcess demo;
    ASSERT_TRUE(demo.start());

    std::string expected = kFirstSceneCreated;
    ASSERT_TRUE(demo.readUntilEndsWith(expected, 10.0)) << demo.output();
    // The lines above are printed before the window is shown: wait for it
    // to be mapped, looking at every window on the display through errors
    // from windows that other tests close meanwhile.
    std::string window = commandOutput(std::string(kXWindowPath) + " find 'VZ TEST' 20");
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "the demo window did not appear";

    // The first scene from outside: the amber cube in the middle of a black
    // view. Asked again until the view has been drawn.
    Rgb centre;
    Rgb corner;
    for (int attempt = 0; attempt < 30 && !isAmber(centre); ++attempt) {
        const PpmPicture picture = snapshotOf(window);
        ASSERT_TRUE(picture.isValid()) << "no picture of the demo window";
        centre = picture.at(256, 256);
        corner = picture.at(10, 10);
        if (!isAmber(centre)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(isAmber(centre)) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_TRUE(isBlack(corner)) << corner.r << "," << corner.g << "," << corner.b;

    expected += std::string(kFirstSceneDestroyed) + kSecondSceneCreated;
    ASSERT_TRUE(pressUntilPrinted(demo, "2", expected)) << demo.output();
    expected += std::string(kSecondSceneDestroyed) + kFirstSceneCreated;
    ASSERT_TRUE(pressUntilPrinted(demo, "1", expected)) << demo.output();

    // As a window manager closes a window: the demo hears WM_DELETE_WINDOW
    // and ends its window itself.
    ASSERT_EQ(std::system((std::string(kXWindowPath) + " close " + window).c_str()), 0);
    int status = 0;
    ASSERT_TRUE(demo.waitForExit(status, 20.0)) << "the demo kept running after its window closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expected += kFirstSceneDestroyed;
    EXPECT_EQ(demo.output(), expected);
}
