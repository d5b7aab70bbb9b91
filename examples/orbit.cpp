// SPDX-License-Identifier: MIT
// A red ball circling the viewing axis, lit by one white parallel light.
//
// A light takes its colours from the material of the model that carries it:
// ambient, diffuse and specular. A light model left with the default material
// (ambient 0.3, no diffuse) gives no diffuse light, and the ball would look
// dark grey; the lamp below gets a white material.
//
// The view records input as events and hands them to an orbit manipulator:
// drag with the left button to turn about the centre, with the right button
// (or shift + left) to pan, turn the wheel to zoom towards the pointer; H
// brings the camera home. The view follows its window when it is resized.
//
//   orbit [--frames N] [--screenshot FILE.png]
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/window/vz_InteractiveWindow.h>
#include <vz/window/vz_OrbitManipulator.h>

class Orbit : public vz_Scene {
public:
    Orbit() {
        camera.glPlace(0.0, 0.0, 100.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);

        vz_Material white;  // the light's colour
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        white.setSpecular(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -1.0, -2.0);  // a parallel light shines along its direction
        addModel(&lamp);

        ball.assignMaterial(MatRed);
        ball.setSmoothShading(true);
        ball.glPlace(15.0, 0.0, 0.0);
        addModel(&ball);
    }
    // One fixed step per frame, so N frames always end in the same picture.
    void step() { ball.glRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Z, 0.02); }

private:
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Sphere sphere{16, 5.0};
    vz_Model camera, lamp{&light}, ball{&sphere};
};

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ orbit");
    vz_InteractiveWindow view(0, 0, 400, 300, "view");
    window.end();
    window.resizable(&view);
    view.setFollowWindow(true);  // resizing the window keeps the picture undistorted
    initDefaultMaterials();      // the forty named materials are grey until then

    Orbit scene;
    view.attachScene(&scene);
    // The screenshot is the engine's own last frame, not the screen where
    // another window may lie over the view.
    view.setKeepShownFrame(!screenshot.empty());
    vz_OrbitManipulator orbit;  // left drag turns, right drag pans, the wheel zooms
    view.attachManipulator(&orbit);
    orbit.setHome();
    window.show();
    view.show();

    for (int frame = 0; window.shown() && (frames == 0 || frame < frames); ++frame) {
        view.renderFrame(true);  // schedules the redraw
        Fl::wait(1.0 / 60.0);    // draws it and handles events for about a frame
        for (const vz_InputEvent& e : view.takeEvents()) {  // everything since the last pass
            if (e.kind == VZ_EVENT_KEY_PRESS && e.key == 'h') orbit.home();
        }
        scene.step();
    }
    if (!screenshot.empty() && !view.captureToFile(screenshot, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER)) {
        std::fprintf(stderr, "could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
