// SPDX-License-Identifier: MIT
// A small program outside the toolkit's tree, built against the installed
// toolkit: draws one frame of a lit red ball, captures it to the PNG file
// named on the command line and checks its centre, exports the ball as STL
// and shows a report in the error window. Exit code 0 when all of it worked.

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <string>

#include <vz/base/vz_Error.h>
#include <vz/image/vz_Image.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/vz_Version.h>
#include <vz/window/vz_OutputWindows.h>
#include <vz/window/vz_Window.h>

#if VZ_VERSION < 10000
#error "the version header says less than 1.0.0"
#endif

namespace {

class Ball : public vz_Scene {
public:
    Ball() {
        camera.glPlace(0.0, 0.0, 100.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0, 1.0, 1.0);
        lamp.assignMaterial(white);  // a light shines in its model's colours
        lamp.attachShape(&light);
        lamp.glPlace(0.0, 0.0, 100.0);
        lamp.glFocus(0.0, 0.0, 0.0);
        addModel(&lamp);
        ball.attachShape(&sphere);
        ball.assignMaterial(MatRed);
        addModel(&ball);
    }
    vz_Sphere& getSphere() { return sphere; }

private:
    vz_Model camera, lamp, ball;
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Sphere sphere{8, 20.0};
};

int fail(const char* what) {
    std::fprintf(stderr, "smoke_app: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: smoke_app SCREENSHOT.png EXPORT.stl");
    std::printf("VZ %s\n", VZ_VERSION_STRING);

    Fl_Window window(256, 256, "VZ install check");
    vz_Window view(0, 0, 256, 256, "view");
    window.end();
    initDefaultMaterials();
    Ball scene;
    view.attachScene(&scene);
    window.show();
    view.show();
    for (int i = 0; i < 20; ++i) {
        view.renderFrame(true);
        Fl::wait(0.02);
    }

    if (!view.captureToFile(argv[1], VZ_IMAGE_PNG, VZ_CAPTURE_SCREEN))
        return fail("capture to file failed");
    vz_Image picture;
    if (!view.captureImage(&picture, VZ_CAPTURE_SCREEN)) return fail("capture failed");
    const int r = picture.getR(128, 128), g = picture.getG(128, 128), b = picture.getB(128, 128);
    std::printf("centre pixel %d %d %d\n", r, g, b);
    if (r < 100 || g > r / 2 || b > r / 2) return fail("the ball is not red in the middle");

    // The view installed the face set's file operations.
    if (!scene.getSphere().exportSTL(argv[2])) return fail("STL export failed");

    // And the error windows.
    setErrorOutput(VZ_ERROR_WINDOW);
    putError("smoke_app", "main", 1, "Shown In The Error Window.");
    if (!getErrorWindow()) return fail("no error window");
    std::printf("ok\n");
    return 0;
}
