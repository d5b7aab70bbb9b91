// SPDX-License-Identifier: MIT
// Text over a scene: HUD lines in window pixels and labels that follow
// models. The title and the key sit at window corners and ignore the camera;
// each planet carries a label that stays beside it at the same pixel size
// while the camera circles, hidden by the sun when it passes behind it; the
// sun's label ignores depth and always shows.
//
//   text [--frames N] [--screenshot FILE.png]
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/text/vz_Text.h>
#include <vz/window/vz_Window.h>

class Orrery : public vz_Scene {
public:
    Orrery() {
        setBackgroundColor(0.05f, 0.07f, 0.12f);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -1.0, -2.0);
        addModel(&lamp);
        sun.assignMaterial(MatAmber);
        addModel(&sun);
        inner.assignMaterial(MatSkyBlue);
        inner.glPlace(14.0, 0.0, 0.0);
        addModel(&inner);
        outer.assignMaterial(MatRed);
        outer.glPlace(-6.0, 0.0, -22.0);
        addModel(&outer);
        place(0.0);
    }
    // The camera circles the sun at a fixed height.
    void place(double angle) {
        camera.glPlace(60.0 * std::sin(angle), 14.0, 60.0 * std::cos(angle));
        camera.glFocus(0.0, 0.0, 0.0);
    }

private:
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Sphere sunShape{24, 8.0};
    vz_Sphere smallShape{16, 3.0};
    vz_Model camera, lamp{&light};

public:  // after the shapes they show
    vz_Model sun{&sunShape}, inner{&smallShape}, outer{&smallShape};
};

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ text");
    vz_Window view(0, 0, 400, 300, "view");
    window.end();
    initDefaultMaterials();
    Orrery scene;
    view.attachScene(&scene);

    // HUD: window pixels, whatever the camera does.
    vz_Text title("Orrery — labels follow their models");
    title.setPixelSize(16);
    title.setCorner(VZ_CORNER_TOP_LEFT, 8);
    vz_Text key("the camera circles the sun\nlabels: 14 px, depth tested");
    key.setPixelSize(12);
    key.setColor(0.9f, 0.9f, 0.6f);
    key.setBackground(0.0f, 0.0f, 0.0f, 0.5f, 4);
    key.setCorner(VZ_CORNER_BOTTOM_RIGHT, 8);

    // Labels: above each planet, centred, outlined for any background.
    vz_Text innerLabel("Mercure é"), outerLabel("Größe → 3"), sunLabel("Sun");
    for (vz_Text* label : {&innerLabel, &outerLabel, &sunLabel}) {
        label->setPixelSize(14);
        label->setOutline(1);
    }
    innerLabel.setAnchorModel(&scene.inner, vz_Vector(0.0, 3.5, 0.0));
    outerLabel.setAnchorModel(&scene.outer, vz_Vector(0.0, 3.5, 0.0));
    sunLabel.setAnchorModel(&scene.sun, vz_Vector(0.0, 0.0, 0.0));
    for (vz_Text* label : {&innerLabel, &outerLabel})
        label->setAlignment(VZ_TEXT_CENTER, VZ_TEXT_BOTTOM);
    sunLabel.setAlignment(VZ_TEXT_CENTER, VZ_TEXT_MIDDLE);
    sunLabel.setDepthTest(false);  // always on top
    sunLabel.setBackground(0.2f, 0.1f, 0.0f, 0.7f, 3);
    for (vz_Text* t : {&title, &key, &innerLabel, &outerLabel, &sunLabel}) view.addText(t);

    window.show();
    view.show();
    for (int frame = 0; window.shown() && (frames == 0 || frame < frames); ++frame) {
        view.renderFrame(true);
        Fl::wait(1.0 / 60.0);
        scene.place(0.02 * frame);
    }
    if (!screenshot.empty() && !view.captureToFile(screenshot, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER)) {
        std::fprintf(stderr, "could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
