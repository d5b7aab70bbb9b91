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

#include "support/TestDisplay.h"

namespace {

constexpr const char* kDemoPath = VZ_DEMO_PATH;

constexpr const char* kFirstSceneCreated = "create ScC_Base\ncreate ScC_1\nnow  ScC_1\n";
constexpr const char* kSecondSceneCreated = "create ScC_Base\ncreate ScC_2\nnow  ScC_2\n";
constexpr const char* kFirstSceneDestroyed = "destroy ScC_1\ndestroy ScC_Base\n";
constexpr const char* kSecondSceneDestroyed = "destroy ScC_2\ndestroy ScC_Base\n";

bool commandAvailable(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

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

// A window's picture as xwd writes it: the big-endian XWD header, the colour
// table, then the rows of a Z pixmap. Only 32-bit pixels are understood.
class XwdPicture {
public:
    explicit XwdPicture(const std::string& data) : bytes(data) {
        if (bytes.size() < 100) return;
        const std::uint32_t headerSize = field(0);
        const std::uint32_t format = field(2);
        width = static_cast<int>(field(4));
        height = static_cast<int>(field(5));
        byteOrder = field(7);
        bitsPerPixel = field(11);
        bytesPerLine = field(12);
        masks[0] = field(14);
        masks[1] = field(15);
        masks[2] = field(16);
        const std::uint32_t colours = field(19);
        pixelStart = headerSize + colours * 12;
        valid = format == 2 && bitsPerPixel == 32 &&
                bytes.size() >= pixelStart + static_cast<std::size_t>(height) * bytesPerLine;
    }

    bool isValid() const { return valid; }

    Rgb at(int x, int y) const {
        Rgb c;
        if (!valid || x < 0 || y < 0 || x >= width || y >= height) return c;
        const std::size_t at = pixelStart + static_cast<std::size_t>(y) * bytesPerLine + x * 4u;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t byte = static_cast<unsigned char>(bytes[at + i]);
            v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
        }
        c.r = channel(v, masks[0]);
        c.g = channel(v, masks[1]);
        c.b = channel(v, masks[2]);
        return c;
    }

private:
    std::uint32_t field(int index) const {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[index * 4 + i]);
        return v;
    }
    static int channel(std::uint32_t v, std::uint32_t mask) {
        if (mask == 0) return 0;
        while ((mask & 1u) == 0) {
            mask >>= 1;
            v >>= 1;
        }
        return static_cast<int>(v & mask);
    }

    std::string bytes;
    bool valid = false;
    int width = 0;
    int height = 0;
    std::uint32_t byteOrder = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t bytesPerLine = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    std::size_t pixelStart = 0;
};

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
    std::string window = commandOutput("timeout 20 xdotool search --sync --name '^VZ TEST$'");
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "the demo window did not appear";

    // The first scene from outside: the amber cube in the middle of a black
    // view. Asked again until the view has been drawn.
    if (commandAvailable("xwd")) {
        Rgb centre;
        Rgb corner;
        for (int attempt = 0; attempt < 50 && !isAmber(centre); ++attempt) {
            const XwdPicture picture(commandOutput("xwd -silent -id " + window));
            ASSERT_TRUE(picture.isValid()) << "unexpected xwd picture format";
            centre = picture.at(256, 256);
            corner = picture.at(10, 10);
            if (!isAmber(centre)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(isAmber(centre)) << centre.r << "," << centre.g << "," << centre.b;
        EXPECT_TRUE(isBlack(corner)) << corner.r << "," << corner.g << "," << corner.b;
    }

    expected += std::string(kFirstSceneDestroyed) + kSecondSceneCreated;
    ASSERT_TRUE(pressUntilPrinted(demo, "2", expected)) << demo.output();
    expected += std::string(kSecondSceneDestroyed) + kFirstSceneCreated;
    ASSERT_TRUE(pressUntilPrinted(demo, "1", expected)) << demo.output();

    std::system(("xdotool windowclose " + window).c_str());
    int status = 0;
    ASSERT_TRUE(demo.waitForExit(status, 20.0)) << "the demo kept running after its window closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expected += kFirstSceneDestroyed;
    EXPECT_EQ(demo.output(), expected);
}
