// SPDX-License-Identifier: MIT
// A small planet system built as a model tree: the planets hang under
// turning pivots, the moon under its planet. Turning a parent carries its
// children along. Every model that should be drawn is added to the scene
// itself, children included; the pivots carry no shape and are not added.
//
//   planets [--frames N] [--screenshot FILE.png]
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/window/vz_Window.h>

class Planets : public vz_Scene {
public:
    Planets() {
        camera.glPlace(0.0, 45.0, 95.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);

        // A point light in the sun's centre; its colour is the lamp's material.
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 0.9f);
        white.setAmbient(0.1f, 0.1f, 0.1f);
        lamp.assignMaterial(white);
        addModel(&lamp);

        vz_Material glow;  // the sun shines by itself
        glow.setEmission(1.0f, 0.8f, 0.2f);
        sun.assignMaterial(glow);
        addModel(&sun);

        // keepGlobal false: the child's placement is read in the parent's frame.
        earthOrbit.setParentModel(&sun, false);
        earth.setParentModel(&earthOrbit, false);
        earth.glPlace(25.0, 0.0, 0.0);
        earth.assignMaterial(MatBlue);
        addModel(&earth);

        moon.setParentModel(&earth, false);
        moon.glPlace(6.0, 0.0, 0.0);
        moon.setScale(0.4);
        moon.assignMaterial(MatLightGrey);
        addModel(&moon);

        marsOrbit.setParentModel(&sun, false);
        mars.setParentModel(&marsOrbit, false);
        mars.glPlace(-40.0, 0.0, 0.0);
        mars.setScale(0.7);
        mars.assignMaterial(MatOrange);
        addModel(&mars);
        for (vz_Model* m : {&sun, &earth, &moon, &mars}) m->setSmoothShading(true);
    }
    // Fixed steps per frame: the picture depends on the frame count only.
    void step() {
        earthOrbit.loRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.02);
        marsOrbit.loRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.012);
        earth.loRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.08);  // carries the moon round
    }

private:
    vz_Light light{VZ_LIGHTKIND_POINT};
    vz_Sphere ball{16, 4.0};
    vz_Sphere bigBall{20, 8.0};
    vz_Model camera, lamp{&light}, sun{&bigBall};
    vz_Model earthOrbit, earth{&ball}, moon{&ball};
    vz_Model marsOrbit, mars{&ball};
};

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ planets");
    vz_Window view(0, 0, 400, 300, "view");
    window.end();
    initDefaultMaterials();

    Planets scene;
    view.attachScene(&scene);
    // The screenshot is the engine's own last frame, not the screen where
    // another window may lie over the view.
    view.setKeepShownFrame(!screenshot.empty());
    window.show();
    view.show();

    for (int frame = 0; window.shown() && (frames == 0 || frame < frames); ++frame) {
        view.renderFrame(true);
        Fl::wait(1.0 / 60.0);
        scene.step();
    }
    if (!screenshot.empty() && !view.captureToFile(screenshot, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER)) {
        std::fprintf(stderr, "could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
