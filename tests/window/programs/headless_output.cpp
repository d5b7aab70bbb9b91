// SPDX-License-Identifier: MIT
// A program that links the whole toolkit and runs without an X display, as a
// converter or a batch job would. The test of the window module runs it with
// DISPLAY unset and reads what it printed.
//   headless_output plain   writeText and a window-mode report, no view made
//   headless_output view    the same after constructing a view (never shown),
//                           plus a file export and a second batch of output
#include <FL/Fl_Window.H>

#include <cstdio>
#include <string>

#include <vz/base/vz_Error.h>
#include <vz/shape/vz_Block.h>
#include <vz/window/vz_Window.h>

namespace {

void writeBoth(const char* tag) {
    writeText(std::string("text ") + tag);  // text output starts at the text window
    setErrorOutput(VZ_ERROR_WINDOW);
    putError(std::string("report ") + tag);
    setErrorOutput(VZ_ERROR_NONE);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    vz_Block block(1.0, 1.0, 1.0);
    setErrorOutput(VZ_ERROR_STDOUT);
    const bool exportedBefore = block.exportSTL("/dev/null");
    setErrorOutput(VZ_ERROR_NONE);
    if (mode == "plain") {
        writeBoth("one");
    } else if (mode == "view") {
        Fl_Window top(64, 64, "never shown");
        vz_Window view(0, 0, 64, 64, "view");
        top.end();
        writeBoth("one");
        writeBoth("two");
        std::printf("export after the view %s\n", block.exportSTL("/dev/null") ? "written" : "refused");
    } else {
        return 2;
    }
    std::printf("export before %s\n", exportedBefore ? "written" : "refused");
    std::printf("end\n");
    return 0;
}
