#include "window/vz_OutputWindows.h"

#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "base/vz_OutputSink.h"
#include "window/vz_ListWindow.h"

namespace {

class FltkOutputWindows final : public vz_OutputSink {
public:
    void showAlert(const std::string& text) override { fl_alert("%s", text.c_str()); }
    void appendError(const std::string& text) override { errorWindow.append(text); }
    void appendText(const std::string& text) override { textWindow.append(text); }
    void clearText() override { textWindow.clear(); }
    void releaseText() override { textWindow.destroy(); }
    void releaseErrors() override { errorWindow.destroy(); }

    vz_ListWindow errorWindow{"VZ Error Window"};
    vz_ListWindow textWindow{"VZ PutStr Window"};
};

// Never destroyed: the error store and the text channel release the windows
// through it when they end at exit, whichever of the statics goes first.
FltkOutputWindows& outputWindows() {
    static FltkOutputWindows* windows = new FltkOutputWindows;
    return *windows;
}

// Installs the windows during static construction of any program that links
// this file.
const bool g_installed = (installOutputWindows(), true);

}  // namespace

void installOutputWindows() {
    if (getOutputSink() != &outputWindows()) setOutputSink(&outputWindows());
}

Fl_Window* getErrorWindow() { return outputWindows().errorWindow.getWindow(); }
Fl_Window* getTextWindow() { return outputWindows().textWindow.getWindow(); }

extern "C" void vz_linkOutputWindows() { static_cast<void>(g_installed); }
