// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include <vz/base/vz_Export.h>

// One stored report.
struct vz_ErrorData {
    std::string className;
    std::string methodName;
    int errorCode = -1;
    std::string message;
    bool withHeader = true;  // output starts with "class::method -- ErrorCode n"
};

// Shows reports in the "VZ Error Window" or in an alert box through the
// installed output sink (the window module's FLTK windows). The window is
// process-wide: there is one error window per process.
class VZ_EXPORT vz_ErrorBrowser {
public:
    vz_ErrorBrowser() = default;
    virtual ~vz_ErrorBrowser();
    vz_ErrorBrowser(const vz_ErrorBrowser&) = delete;
    vz_ErrorBrowser& operator=(const vz_ErrorBrowser&) = delete;

    void appendToWindow(const std::string& text);
    void showAlert(const std::string& text);
};

// The process-wide error store. Created on first use, so that objects in other
// translation units may report during their own static construction; reports
// made after it has been destroyed at exit are dropped.
class VZ_EXPORT vz_ErrorCenter {
public:
    static vz_ErrorCenter* instance();  // null once destroyed at exit

    vz_ErrorCenter() = default;
    ~vz_ErrorCenter();
    vz_ErrorCenter(const vz_ErrorCenter&) = delete;
    vz_ErrorCenter& operator=(const vz_ErrorCenter&) = delete;

    void report(std::unique_ptr<vz_ErrorData> record);
    bool emitPending();
    bool openLog(const std::string& path);

    int outputMode = 0;

private:
    std::deque<std::unique_ptr<vz_ErrorData>> pending;  // oldest first
    bool logOpen = false;
    std::FILE* logFile = nullptr;  // owned
    std::string logPath;           // what logFile was opened as
    bool logFailed = false;        // a line was lost since the open
    vz_ErrorBrowser browser;
};
