// SPDX-License-Identifier: MIT
// The demonstration program: one 512 x 512 window "VZ TEST" holding a 3-D
// view. Key 2 shows the second scene, key 1 the first; closing the window
// ends the program.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <memory>

#include "ScC_1.h"
#include "ScC_2.h"
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/window/vz_Window.h>

namespace {

constexpr int kWindowSize = 512;
constexpr int kFrameInterval = 16;  // milliseconds

std::unique_ptr<ScC_Base> makeScene(int index) {
    if (index == 1) return std::make_unique<ScC_2>();
    return std::make_unique<ScC_1>();
}

}  // namespace

int main() {
    Fl_Window window(kWindowSize, kWindowSize, "VZ TEST");
    vz_Window view(0, 0, kWindowSize, kWindowSize, "VZ Window");
    window.end();

    initDefaultMaterials();
    view.setFramePacing(VZ_PACING_WAIT | VZ_PACING_SKIP);
    view.setFrameInterval(kFrameInterval);

    std::unique_ptr<ScC_Base> scene = makeScene(0);
    int requestedIndex = 0;
    int currentIndex = 0;
    view.attachScene(scene.get());

    window.show();
    view.show();

    for (;;) {
        if (!window.visible()) {
            // Nothing is drawn or animated while the window is hidden.
            if (Fl::wait() == 0) break;
            continue;
        }
        if (!view.renderFrame(true)) break;
        // The scheduled redraw happens in here.
        if (Fl::check() == 0) break;
        if (!view.isViewOpen()) continue;

        if (requestedIndex != currentIndex) {
            // The old scene goes first, so at most one scene exists at a time.
            scene.reset();
            scene = makeScene(requestedIndex);
            view.attachScene(scene.get());
            currentIndex = requestedIndex;
        }
        if (view.isKeyPressed('1', false)) requestedIndex = 0;
        if (view.isKeyPressed('2', false)) requestedIndex = 1;
        scene->onFrame();
    }

    scene.reset();
    return 0;
}
