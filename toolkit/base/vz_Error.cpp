// SPDX-License-Identifier: MIT
#include <vz/base/vz_Error.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <vz/base/vz_ErrorCenter.h>
#include <vz/base/vz_OutputSink.h>

namespace {

// Set when the corresponding function-local static has been destroyed at exit;
// plain bools are never destroyed, so they can be read at any time.
bool g_errorCenterGone = false;
bool g_textChannelGone = false;

// The GUI side of the error and text output (not owned). A plain pointer,
// constant-initialised, so a module may install its sink during its own
// static construction, before or after the error store exists.
vz_OutputSink* g_outputSink = nullptr;

// Without a sink, what would be shown in a window or an alert box goes to a
// standard stream instead, one line per text as the other modes print it.
void printFallback(std::FILE* stream, const std::string& text) {
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
}

// Writes one line to a log and flushes it (a log is only useful if it
// survives a crash). The first line that does not reach the file (a full
// disk, a file-size limit) is told once on standard error; later lines go
// the same way silently until the log is opened again.
void writeLogLine(std::FILE* log, const std::string& path, bool& failed, const std::string& text) {
    // Cleared first, because a failing stream call need not set errno; a value still 0 afterwards
    // is told as "Unknown Error" and not as some older, unrelated failure.
    errno = 0;
    // Both calls are tested: fprintf may only fill the stream's buffer, so a full disk can show up
    // first in fflush.
    const bool written = std::fprintf(log, "%s\n", text.c_str()) >= 0 && std::fflush(log) == 0;
    if (written || failed) return;
    failed = true;
    // Saved before the fprintf to standard error, which may itself change errno.
    const int error = errno;
    std::fprintf(stderr, "%s: Log Write Failed (%s); later lines are lost.\n", path.c_str(),
                 error != 0 ? std::strerror(error) : "Unknown Error");
    std::fflush(stderr);
}

// State of the text output, kept in one function-local static that textChannel() hands out. The
// log file is open only between a successful openTextLog() and the next closeLog(), and logFile is
// null at all other times.
struct TextChannel {
    int output = VZ_TEXT_WINDOW;
    std::FILE* logFile = nullptr;  // owned
    std::string logPath;           // what logFile was opened as
    bool logFailed = false;        // a line was lost since the open

    ~TextChannel() {
        closeLog();
        if (g_outputSink) g_outputSink->releaseText();
        // From here on textChannel() answers null, so text written later in static destruction is
        // dropped instead of reaching a dead object.
        g_textChannelGone = true;
    }
    void closeLog() {
        if (logFile) std::fclose(logFile);
        // Nulling the pointer makes a second call harmless and lets writeText() drop file text
        // while no log is open.
        logFile = nullptr;
    }
};

// Builds the channel on the first call and returns null once it has been destroyed, so callers
// must test the result.
TextChannel* textChannel() {
    if (g_textChannelGone) return nullptr;
    static TextChannel channel;
    return &channel;
}

// Formats into a buffer of limit + 1 bytes, the extra one for the terminating null. A null format
// or a formatting error gives an empty string.
std::string formatV(size_t limit, const char* format, va_list args) {
    if (!format) return std::string();
    std::vector<char> buffer(limit + 1);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (n < 0) return std::string();
    // vsnprintf returns the length the full text would have had, not what it stored. With limit
    // 1023 and a 3000-character result, n is 3000 and the minimum keeps the 1023 characters really
    // in the buffer.
    return std::string(buffer.data(), std::min(static_cast<size_t>(n), limit));
}

// Takes ownership of the record; once the store is gone, the record is simply freed here.
void reportRecord(std::unique_ptr<vz_ErrorData> record) {
    if (vz_ErrorCenter* center = vz_ErrorCenter::instance()) center->report(std::move(record));
}

std::unique_ptr<vz_ErrorData> messageOnly(std::string message) {
    auto record = std::make_unique<vz_ErrorData>();
    record->message = std::move(message);
    record->withHeader = false;
    return record;
}

}  // namespace

// --- vz_ErrorBrowser ---------------------------------------------------------

vz_ErrorBrowser::~vz_ErrorBrowser() {
    // The browser is a member of the error store, so this runs after the body of ~vz_ErrorCenter
    // has set g_errorCenterGone; a report made by the sink during this call is dropped.
    if (g_outputSink) g_outputSink->releaseErrors();
}

void vz_ErrorBrowser::appendToWindow(const std::string& text) {
    if (g_outputSink)
        g_outputSink->appendError(text);
    else
        printFallback(stderr, text);
}

void vz_ErrorBrowser::showAlert(const std::string& text) {
    if (g_outputSink)
        g_outputSink->showAlert(text);
    else
        printFallback(stderr, text);
}

// --- vz_ErrorCenter ----------------------------------------------------------

vz_ErrorCenter* vz_ErrorCenter::instance() {
    // Tested before the static is touched, since a destroyed function-local static is not built
    // again.
    if (g_errorCenterGone) return nullptr;
    static vz_ErrorCenter center;
    return &center;
}

vz_ErrorCenter::~vz_ErrorCenter() {
    pending.clear();  // discarded without output
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
    logOpen = false;
    g_errorCenterGone = true;
}

// Every report passes through the queue, even in the immediate modes, which then call
// emitPending() at once. Queued and unknown modes leave the record stored until emitPendingError()
// is called.
void vz_ErrorCenter::report(std::unique_ptr<vz_ErrorData> record) {
    if (outputMode == VZ_ERROR_NONE) return;
    pending.push_back(std::move(record));
    switch (outputMode) {
        case VZ_ERROR_ALERT:
        case VZ_ERROR_STDERR:
        case VZ_ERROR_STDOUT:
        case VZ_ERROR_WINDOW:
        case VZ_ERROR_FILE:
            emitPending();
            break;
        default:
            break;
    }
}

bool vz_ErrorCenter::emitPending() {
    if (outputMode == VZ_ERROR_NONE || pending.empty()) return false;
    // The record leaves the queue before anything is shown, so a sink that reports or emits again
    // from inside its output call does not meet the same record twice.
    std::unique_ptr<vz_ErrorData> record = std::move(pending.front());
    pending.pop_front();

    std::string text;
    if (record->withHeader) {
        // For class "vz_IDAdmin", method "takeID" and code 1 this gives "vz_IDAdmin::takeID --
        // ErrorCode 1", with the message starting on the next line.
        text = record->className + "::" + record->methodName + " -- ErrorCode " +
               std::to_string(record->errorCode) + "\n";
    }
    text += record->message;
    record.reset();

    // An immediate mode and its queued twin share a branch, because report() has already settled
    // the timing; only the destination matters here.
    switch (outputMode) {
        case VZ_ERROR_ALERT:
        case VZ_ERROR_ALERT_QUEUED:
            browser.showAlert(text);
            break;
        case VZ_ERROR_STDERR:
        case VZ_ERROR_STDERR_QUEUED:
            std::fprintf(stderr, "%s\n", text.c_str());
            break;
        case VZ_ERROR_STDOUT:
        case VZ_ERROR_STDOUT_QUEUED:
            std::fprintf(stdout, "%s\n", text.c_str());
            // Standard output may be fully buffered when redirected, so the report is pushed out
            // now; standard error never is at start-up.
            std::fflush(stdout);
            break;
        case VZ_ERROR_WINDOW:
        case VZ_ERROR_WINDOW_QUEUED:
            browser.appendToWindow(text);
            break;
        case VZ_ERROR_FILE:
            if (logOpen && logFile) writeLogLine(logFile, logPath, logFailed, text);
            break;
        default:
            break;  // unknown modes consume reports silently
    }
    // True means that a record was consumed, even if file mode had no open log to write it to.
    return true;
}

// The previous log is closed before the new one is tried, so a failed open leaves no log at all.
// The output mode is not changed; VZ_ERROR_FILE must be chosen separately.
bool vz_ErrorCenter::openLog(const std::string& path) {
    if (logFile) std::fclose(logFile);
    logFile = std::fopen(path.c_str(), "a");
    logOpen = logFile != nullptr;
    logPath = path;
    logFailed = false;
    return logOpen;
}

// --- free functions ----------------------------------------------------------

void putError(const std::string& className, const std::string& methodName, int code,
              const std::string& message) {
    // Tested before the record is built, so dropped reports cost no string copies. The answer is
    // also VZ_ERROR_NONE once the store has been destroyed.
    if (getErrorOutput() == VZ_ERROR_NONE) return;
    auto record = std::make_unique<vz_ErrorData>();
    record->className = className;
    record->methodName = methodName;
    record->errorCode = code;
    record->message = message;
    reportRecord(std::move(record));
}

void putError(const std::string& className, const std::string& methodName, int code) {
    putError(className, methodName, code, std::string());
}

void putError(const std::string& message) {
    if (getErrorOutput() == VZ_ERROR_NONE) return;
    reportRecord(messageOnly(message));
}

void putFormattedError(const char* format, ...) {
    if (getErrorOutput() == VZ_ERROR_NONE) return;
    va_list args;
    va_start(args, format);
    std::string text = formatV(kErrorTextLimit, format, args);
    va_end(args);
    reportRecord(messageOnly(std::move(text)));
}

// Changes only what happens from now on: reports already queued stay stored and come out in
// whatever mode is set when they are emitted.
void setErrorOutput(int mode) {
    if (vz_ErrorCenter* center = vz_ErrorCenter::instance()) center->outputMode = mode;
}

int getErrorOutput() {
    vz_ErrorCenter* center = vz_ErrorCenter::instance();
    return center ? center->outputMode : VZ_ERROR_NONE;
}

bool emitPendingError() {
    vz_ErrorCenter* center = vz_ErrorCenter::instance();
    return center ? center->emitPending() : false;
}

bool openErrorLog(const std::string& path) {
    vz_ErrorCenter* center = vz_ErrorCenter::instance();
    return center ? center->openLog(path) : false;
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(kErrorTextLimit, format, args);
    va_end(args);
    return text;
}

void writeText(const std::string& text) {
    TextChannel* channel = textChannel();
    if (!channel) return;
    switch (channel->output) {
        case VZ_TEXT_STDOUT:
            // std::endl flushes as well as ending the line, so the text appears at once.
            std::cout << text << std::endl;
            break;
        case VZ_TEXT_STDERR:
            std::cerr << text << std::endl;
            break;
        case VZ_TEXT_WINDOW:
            if (g_outputSink)
                g_outputSink->appendText(text);
            else
                printFallback(stdout, text);
            break;
        case VZ_TEXT_FILE:
            if (channel->logFile) writeLogLine(channel->logFile, channel->logPath, channel->logFailed, text);
            break;
        default:
            break;
    }
}

// The text is formatted before the output mode is looked at, so each call allocates the 65536-byte
// buffer even in VZ_TEXT_NONE.
void writeFormattedText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(kTextLimit, format, args);
    va_end(args);
    writeText(text);
}

void setTextOutput(int output) {
    if (TextChannel* channel = textChannel()) channel->output = output;
}

int getTextOutput() {
    TextChannel* channel = textChannel();
    return channel ? channel->output : VZ_TEXT_NONE;
}

bool openTextLog(const std::string& path) {
    TextChannel* channel = textChannel();
    if (!channel) return false;
    // Closed first, so the old file is flushed before it may be opened again under the same path.
    channel->closeLog();
    channel->logFile = std::fopen(path.c_str(), "a");
    channel->logPath = path;
    channel->logFailed = false;
    return channel->logFile != nullptr;
}

void clearTextWindow() {
    if (g_outputSink) g_outputSink->clearText();
}

// Lets go of the sink's text window and the log, but keeps the channel and its mode, so later
// writeText() calls still work; file text is dropped until a log is opened again.
void releaseTextOutput() {
    if (g_outputSink) g_outputSink->releaseText();
    if (TextChannel* channel = textChannel()) channel->closeLog();
}

// Returns the former sink so that a caller can put it back. The sink is not owned and is still
// called by static destructors at exit, so it must outlive them or be replaced with null before it
// dies.
vz_OutputSink* setOutputSink(vz_OutputSink* sink) {
    vz_OutputSink* previous = g_outputSink;
    g_outputSink = sink;
    return previous;
}

vz_OutputSink* getOutputSink() { return g_outputSink; }
