// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

// Error reporting and the text-output channel.
//
// Every toolkit failure is reported as (class, method, code, message) to one
// process-wide error store. The output mode decides whether a report is shown
// at once, queued until emitPendingError(), or dropped. Reporting never throws.

// Where reports go. VZ_ERROR_NONE is the start-up mode: until an output is
// chosen, the toolkit's reports are dropped. An unknown mode stores reports
// and drops each as it is emitted.
enum vz_ErrorOutput : int {
    VZ_ERROR_NONE = 0,          // reports are not even stored
    VZ_ERROR_ALERT = 1,         // modal alert box, at once
    VZ_ERROR_ALERT_QUEUED = 2,  // modal alert box, when emitted
    // Standard error or standard output, one line per report: at once, or
    // each when emitPendingError() is called.
    VZ_ERROR_STDERR = 3,
    VZ_ERROR_STDERR_QUEUED = 4,
    VZ_ERROR_STDOUT = 5,
    VZ_ERROR_STDOUT_QUEUED = 6,
    // The error window, through the window module's output sink (standard
    // error without one).
    VZ_ERROR_WINDOW = 7,        // "VZ Error Window", at once
    VZ_ERROR_WINDOW_QUEUED = 8,
    // Appended to the file openErrorLog() opened, one line per report.
    VZ_ERROR_FILE = 9,          // the error log, only while one is open
};

// Where writeText() goes. VZ_TEXT_WINDOW is the start-up mode; without the
// window module's output sink, window text goes to standard output.
enum vz_TextOutput : int {
    // Dropped, standard output or standard error (one line per text).
    VZ_TEXT_NONE = 0,
    VZ_TEXT_STDOUT = 1,
    VZ_TEXT_STDERR = 2,
    // The text window (standard output without the window module's sink).
    VZ_TEXT_WINDOW = 3,  // "VZ PutStr Window"
    // Appended to the file openTextLog() opened.
    VZ_TEXT_FILE = 4,    // the text log, only while one is open
};

// Longest texts: kErrorTextLimit for error reports and formatText(),
// kTextLimit for writeFormattedText(); longer results are cut.
constexpr int kErrorTextLimit = 1023;
constexpr int kTextLimit = 65535;

#if defined(__GNUC__)
#define VZ_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VZ_PRINTF_FORMAT(fmt, args)
#endif

// Reports a failure: the header "class::method -- ErrorCode n", then the
// message on the next line (no message in the second form; the third is the
// message alone). Does nothing in mode VZ_ERROR_NONE; stored until emitted in
// the queued modes.
VZ_EXPORT void putError(const std::string& className, const std::string& methodName, int code,
              const std::string& message);
VZ_EXPORT void putError(const std::string& className, const std::string& methodName, int code);
VZ_EXPORT void putError(const std::string& message);  // message only, no header line
// A message-only report formatted as printf does; cut at kErrorTextLimit
// characters.
VZ_EXPORT void putFormattedError(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);

// The error output mode (a vz_ErrorOutput value); VZ_ERROR_NONE at start.
VZ_EXPORT void setErrorOutput(int mode);  // any value is accepted
VZ_EXPORT int getErrorOutput();
// Outputs the oldest stored report in the current mode; false when none
// is stored or the mode is VZ_ERROR_NONE.
VZ_EXPORT bool emitPendingError();  // outputs the oldest stored report
// Opens the error log for VZ_ERROR_FILE, appending; false when it cannot be
// opened. Each line is flushed; a lost line is told once on standard error.
VZ_EXPORT bool openErrorLog(const std::string& path);  // appends; closes any previous log

// printf-style formatting into a string, cut at kErrorTextLimit characters.
VZ_EXPORT std::string formatText(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);

// Writes one line of text in the text output mode.
VZ_EXPORT void writeText(const std::string& text);
// Writes one line formatted as printf does, cut at kTextLimit characters.
VZ_EXPORT void writeFormattedText(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);
// The text output mode (a vz_TextOutput value); VZ_TEXT_WINDOW at start.
VZ_EXPORT void setTextOutput(int output);
VZ_EXPORT int getTextOutput();
// Opens the text log for VZ_TEXT_FILE, appending; false when it cannot be
// opened.
VZ_EXPORT bool openTextLog(const std::string& path);  // appends; closes any previous log
// Removes every line from the text window, if there is one.
VZ_EXPORT void clearTextWindow();
