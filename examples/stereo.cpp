// SPDX-License-Identifier: MIT
// Stereo that falls back to mono: the view asks for quad-buffered stereo and
// gives each eye its own camera, two children of the main camera set a
// little apart and turned in towards the focus. Where the GL offers no
// stereo (as under Xvfb) the view stays mono and draws with the main camera;
// the program says which it got.
//
//   stereo [--frames N] [--screenshot FILE.png]
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/window/vz_Window.h>

class StereoScene : public vz_Scene {
public:
    StereoScene() {
        camera.glPlace(0.0, 10.0, 60.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);
        // Eyes 1.5 units either side of the main camera, aimed at its focus.
        const double eyeOffset[2] = {-1.5, 1.5};
        for (int eye = 0; eye < 2; ++eye) {
            eyes[eye].setParentModel(&camera, false);
            eyes[eye].glPlace(eyeOffset[eye], 0.0, 0.0);
            eyes[eye].glFocus(0.0, 0.0, -camera.getGlobalPos().length());
            setStereoCamera(eye, &eyes[eye]);
        }
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -1.0, -2.0);
        addModel(&lamp);
        cube.assignMaterial(MatGreen);
        cube.glPlace(-10.0, 0.0, 0.0);
        globe.assignMaterial(MatSkyBlue);
        globe.setSmoothShading(true);
        globe.glPlace(10.0, 0.0, -10.0);
        addModel(&cube);
        addModel(&globe);
    }
    void step() { cube.loRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.02); }

private:
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Block box{12.0, 12.0, 12.0};
    vz_Sphere ball{16, 7.0};
    vz_Model camera, eyes[2], lamp{&light}, cube{&box}, globe{&ball};
};

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ stereo");
    vz_Window view(0, 0, 400, 300, "view");
    window.end();
    initDefaultMaterials();

    StereoScene scene;
    view.attachScene(&scene);
    // The screenshot is the engine's own last frame, not the screen where
    // another window may lie over the view.
    view.setKeepShownFrame(!screenshot.empty());
    window.show();
    view.show();
    view.setStereo(true);  // stays off when the GL has no stereo visual
    std::printf("%s\n", view.isStereo() ? "stereo: quad-buffered, one camera per eye"
                                        : "stereo not available: drawing mono");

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
