// SPDX-License-Identifier: MIT
// Capture and export: draws a shape, saves the view as a PNG and the shape as
// STL and VRML files. Reports of the toolkit are dropped until an output is
// chosen, so the first thing this program does is send them to standard
// error; the deliberately refused field of view below shows what a report
// looks like.
//
//   capture_export [--frames N] [--screenshot FILE.png] [--out DIR]
// Writes DIR/capture.png, DIR/shape.stl and DIR/shape.wrl (DIR defaults to
// the current folder).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vz/base/vz_Error.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/window/vz_Window.h>

class Showcase : public vz_Scene {
public:
    Showcase() {
        camera.glPlace(0.0, 20.0, 60.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -1.0, -1.0);
        addModel(&lamp);
        model.assignMaterial(MatCopper);
        model.setDrawFlags(VZ_DRAW_FACES | VZ_DRAW_LINES);  // faces with their edges
        model.assignLineColor(0.2f, 0.1f, 0.0f);
        addModel(&model);
        setBackgroundColor(0.9f, 0.9f, 0.95f);

        vz_Perspective lens;
        lens.setFovy(0.0);  // refused and reported: the field of view must be positive
        lens.setFovy(0.7);
        setProjection(&lens);
    }
    vz_Sphere& getShape() { return shape; }
    const vz_Material& getMaterial() { return *model.getOwnMaterial(); }
    void step() { model.loRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.01); }

private:
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Sphere shape{8, 15.0};
    vz_Model camera, lamp{&light}, model{&shape};
};

int main(int argc, char** argv) {
    setErrorOutput(VZ_ERROR_STDERR);  // reports are dropped until an output is chosen

    int frames = 0;  // 0: until the window is closed
    std::string screenshot, dir = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
        if (std::string(argv[i]) == "--out") dir = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ capture and export");
    vz_Window view(0, 0, 400, 300, "view");
    window.end();
    initDefaultMaterials();

    Showcase scene;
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

    // Every write reports success or failure by its result.
    int failures = 0;
    auto check = [&failures](bool ok, const std::string& path) {
        std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
        if (!ok) ++failures;
    };
    if (window.shown()) {
        check(view.captureToFile(dir + "/capture.png", VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER),
              dir + "/capture.png");
    }
    check(scene.getShape().exportSTL(dir + "/shape.stl"), dir + "/shape.stl");
    check(scene.getShape().exportVRML(dir + "/shape.wrl", &scene.getMaterial(), true),
          dir + "/shape.wrl");
    if (!screenshot.empty()) {
        check(view.captureToFile(screenshot, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER), screenshot);
    }
    return failures == 0 ? 0 : 1;
}
