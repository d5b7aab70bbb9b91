#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

class Fl_Window;
class Fl_Multi_Browser;

// One stored report.
struct vz_ErrorData {
    std::string className;
    std::string methodName;
    int errorCode = -1;
    std::string message;
    bool withHeader = true;  // output starts with "class::method -- ErrorCode n"
};

// A top-level window holding a scrolling list of lines, created and shown on
// first use. Used for the error window and for the text-output window.
class vz_ListWindow {
public:
    explicit vz_ListWindow(const char* title) : title(title) {}
    ~vz_ListWindow() { destroy(); }
    vz_ListWindow(const vz_ListWindow&) = delete;
    vz_ListWindow& operator=(const vz_ListWindow&) = delete;

    // Adds every line of text ("\n"-separated; an empty remainder after the
    // last newline adds nothing), each with the suffix "\t\t\t ", and scrolls
    // the last line into view.
    void append(const std::string& text);
    void clear();
    void destroy();

    Fl_Window* getWindow() const { return window; }
    Fl_Multi_Browser* getBrowser() const { return browser; }

private:
    const char* title;
    Fl_Window* window = nullptr;       // owned; destroys the browser with it
    Fl_Multi_Browser* browser = nullptr;
};

// Shows reports in the "VZ Error Window" or in an alert box. The window is
// class-wide state: there is one error window per process.
class vz_ErrorBrowser {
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
class vz_ErrorCenter {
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
    vz_ErrorBrowser browser;
};

// Closes the text-output window and the text log. The last 3-D view calls it
// when it is destroyed.
void releaseTextOutput();

// The text-output window, or null when it has not been created yet.
Fl_Window* getTextWindow();
// The error window, or null when it has not been created yet.
Fl_Window* getErrorWindow();
