// SPDX-License-Identifier: MIT
// Many models with the view's frame statistics readout: a grid of boxes and
// spheres, every model turning each frame. Models share two shapes, each
// keeps its own placement and material. One call switches the readout on
// (frames per second over the last second, frame time, models, triangles,
// dropped redraws). For a screenshot the readout runs on a fixed-step clock
// of 60 frames a second, so the picture does not depend on the machine; the
// models turn by a fixed step each frame in any case.
//
//   many_models [--count N] [--frames N] [--screenshot FILE.png]
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/window/vz_Window.h>

class Crowd : public vz_Scene {
public:
    explicit Crowd(int count) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const double spacing = 6.0;
        const double half = 0.5 * spacing * (side - 1);
        camera.glPlace(0.0, 0.8 * half + 20.0, 1.6 * half + 30.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -2.0, -1.5);
        addModel(&lamp);

        const vz_Material* palette[] = {&MatRed, &MatAmber, &MatGreen, &MatSkyBlue, &MatViolet};
        for (int i = 0; i < count; ++i) {
            const int row = i / side, column = i % side;
            models.push_back(std::make_unique<vz_Model>(i % 2 ? static_cast<vz_Shape*>(&ball) : &box));
            vz_Model& m = *models.back();
            m.glPlace(column * spacing - half, 0.0, row * spacing - half);
            m.glSetAngle(0.1 * i, 0.0, 0.0);
            m.assignMaterial(*palette[(row + column) % 5]);
            addModel(&m);
        }
    }
    void step() {
        for (auto& m : models) m->loRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.03);
    }

private:
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Block box{3.0, 3.0, 3.0};
    vz_Sphere ball{8, 2.0};
    vz_Model camera, lamp{&light};
    std::vector<std::unique_ptr<vz_Model>> models;
};

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    int count = 400;
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--count") count = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ many models");
    vz_Window view(0, 0, 400, 300, "view");
    window.end();
    initDefaultMaterials();

    Crowd scene(count);
    view.attachScene(&scene);
    // The screenshot is the engine's own last frame, not the screen where
    // another window may lie over the view.
    view.setKeepShownFrame(!screenshot.empty());
    view.setStatisticsShown(true);
    if (!screenshot.empty()) {
        int tick = 0;
        view.getTextLayer().getStatistics().setClock([tick]() mutable { return tick++ / 60.0; });
    }
    window.show();
    view.show();

    // No frame wait here: the loop runs as fast as the drawing allows, so
    // the readout shows what a frame costs.
    for (int frame = 0; window.shown() && (frames == 0 || frame < frames); ++frame) {
        view.renderFrame(true);
        Fl::check();
        scene.step();
    }
    std::printf("%d models: %s\n", count, view.getTextLayer().getStatistics().getLines().c_str());
    if (!screenshot.empty() && !view.captureToFile(screenshot, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER)) {
        std::fprintf(stderr, "could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
