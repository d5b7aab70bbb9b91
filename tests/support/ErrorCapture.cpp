// SPDX-License-Identifier: MIT
#include "support/ErrorCapture.h"

#include <vz/base/vz_Error.h>

// Opens the log before switching output to it; take() then returns only the text past the consumed
// offset, so with 100 bytes consumed and 140 in the log it returns the last 40 and moves the
// offset to 140.
ErrorCapture::ErrorCapture() {
    openErrorLog(log.path());
    setErrorOutput(VZ_ERROR_FILE);
}

ErrorCapture::~ErrorCapture() { setErrorOutput(VZ_ERROR_NONE); }

std::string ErrorCapture::take() {
    std::string text = log.read();
    std::string fresh = text.size() > consumed ? text.substr(consumed) : std::string();
    consumed = text.size();
    return fresh;
}

std::string ErrorCapture::report(const std::string& className, const std::string& methodName,
                                 int code, const std::string& message) {
    return className + "::" + methodName + " -- ErrorCode " + std::to_string(code) + "\n" +
           message + "\n";
}
