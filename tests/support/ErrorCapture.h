// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "support/TempFile.h"

// Routes error reports to a temporary log file for the lifetime of the object,
// so a test can read back exactly what the toolkit reported. Restores output
// mode 0 (reports dropped) afterwards.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Everything reported since construction or the previous take().
    std::string take();

    // The text one report with a header produces in the log.
    static std::string report(const std::string& className, const std::string& methodName,
                              int code, const std::string& message);

private:
    TempFile log;
    std::size_t consumed = 0;
};
