// SPDX-License-Identifier: MIT
#include "support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "support/ErrorCapture.h"

// Forks, runs the call in the child under the limits, and sends one string back through a pipe:
// '1' or '0' for the result, then the captured reports. The parent reads to end of file before it
// waits, so a long message cannot leave the child stuck on a full pipe. A failed pipe or fork
// gives a default result with finished false.
ChildResult runInChild(const std::function<bool()>& call, const ChildLimits& limits) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    // Pending stdio output would otherwise be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (child == 0) {
        ::close(ends[0]);
        std::string message;
        {
            ErrorCapture capture;  // its log stays far below any limit set here
            ::alarm(limits.seconds);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{limits.fileSizeBytes, limits.fileSizeBytes};
            ::setrlimit(RLIMIT_FSIZE, &size);
            const bool result = call();
            message = std::string(result ? "1" : "0") + capture.take();
        }
        std::size_t sent = 0;
        while (sent < message.size()) {
            const ssize_t n = ::write(ends[1], message.data() + sent, message.size() - sent);
            if (n <= 0) ::_exit(3);
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    // The parent's own write end must be closed by now, or read would never report end of file.
    std::string message;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) message.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildResult out;
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    out.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !message.empty();
    if (out.finished) {
        out.result = message[0] == '1';
        out.reports = message.substr(1);
    }
    return out;
}
