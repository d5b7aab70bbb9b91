// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

// Error reporting and the text-output channel.
//
// Every toolkit failure is reported as (class, method, code, message) to one
// process-wide error store. The output mode decides whether a report is shown
// at once, queued until emitPendingError(), or dropped. Reporting never throws.

enum vz_ErrorOutput : int {
    VZ_ERROR_NONE = 0,          // reports are not even stored
    VZ_ERROR_ALERT = 1,         // modal alert box, at once
    VZ_ERROR_ALERT_QUEUED = 2,  // modal alert box, when emitted
    VZ_ERROR_STDERR = 3,
    VZ_ERROR_STDERR_QUEUED = 4,
    VZ_ERROR_STDOUT = 5,
    VZ_ERROR_STDOUT_QUEUED = 6,
    VZ_ERROR_WINDOW = 7,        // "VZ Error Window", at once
    VZ_ERROR_WINDOW_QUEUED = 8,
    VZ_ERROR_FILE = 9,          // the error log, only while one is open
};

enum vz_TextOutput : int {
    VZ_TEXT_NONE = 0,
    VZ_TEXT_STDOUT = 1,
    VZ_TEXT_STDERR = 2,
    VZ_TEXT_WINDOW = 3,  // "VZ PutStr Window"
    VZ_TEXT_FILE = 4,    // the text log, only while one is open
};

// Longest text produced by the formatting functions; longer results are cut.
constexpr int kErrorTextLimit = 1023;
constexpr int kTextLimit = 65535;

#if defined(__GNUC__)
#define VZ_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VZ_PRINTF_FORMAT(fmt, args)
#endif

VZ_EXPORT void putError(const std::string& className, const std::string& methodName, int code,
              const std::string& message);
VZ_EXPORT void putError(const std::string& className, const std::string& methodName, int code);
VZ_EXPORT void putError(const std::string& message);  // message only, no header line
VZ_EXPORT void putFormattedError(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);

VZ_EXPORT void setErrorOutput(int mode);  // any value is accepted
VZ_EXPORT int getErrorOutput();
VZ_EXPORT bool emitPendingError();  // outputs the oldest stored report
VZ_EXPORT bool openErrorLog(const std::string& path);  // appends; closes any previous log

VZ_EXPORT std::string formatText(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);

VZ_EXPORT void writeText(const std::string& text);
VZ_EXPORT void writeFormattedText(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);
VZ_EXPORT void setTextOutput(int output);
VZ_EXPORT int getTextOutput();
VZ_EXPORT bool openTextLog(const std::string& path);  // appends; closes any previous log
VZ_EXPORT void clearTextWindow();
