// SPDX-License-Identifier: MIT
#include <vz/window/vz_OutputWindows.h>

#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <cstdio>
#include <string>

#include <vz/base/vz_OutputSink.h>
#include <vz/window/vz_ListWindow.h>

namespace {

// Whether a window can be shown: FLTK's own display, or one this process can
// open now. FLTK ends the process when it cannot open one, so this is asked
// before anything that would make it try.
bool displayReachable() {
    if (fl_display) return true;
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

class FltkOutputWindows final : public vz_OutputSink {
public:
    void showAlert(const std::string& text) override {
        if (headless()) return printInstead(text);
        fl_alert("%s", text.c_str());
    }
    void appendError(const std::string& text) override {
        if (headless()) return printInstead(text);
        errorWindow.append(text);
    }
    void appendText(const std::string& text) override {
        if (headless()) return printInstead(text);
        textWindow.append(text);
    }
    void clearText() override { textWindow.clear(); }
    void releaseText() override { textWindow.destroy(); }
    void releaseErrors() override { errorWindow.destroy(); }

    vz_ListWindow errorWindow{"VZ Error Window"};
    vz_ListWindow textWindow{"VZ PutStr Window"};

private:
    // Decided at the first output that needs a window, then kept: a display
    // that appears later is not looked for again.
    bool headless() {
        if (!decided) {
            decided = true;
            noDisplay = !displayReachable();
            if (noDisplay) {
                std::fprintf(stderr,
                             "vz_OutputWindows: No X Display, Window Output Goes To Standard "
                             "Error.\n");
            }
        }
        return noDisplay;
    }
    static void printInstead(const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }

    bool decided = false;
    bool noDisplay = false;
};

// Never destroyed: the error store and the text channel release the windows
// through it when they end at exit, whichever of the statics goes first.
FltkOutputWindows& outputWindows() {
    static FltkOutputWindows* windows = new FltkOutputWindows;
    return *windows;
}

}  // namespace

void installOutputWindows() {
    if (getOutputSink() != &outputWindows()) setOutputSink(&outputWindows());
}

Fl_Window* getErrorWindow() { return outputWindows().errorWindow.getWindow(); }
Fl_Window* getTextWindow() { return outputWindows().textWindow.getWindow(); }
