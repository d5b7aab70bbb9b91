// SPDX-License-Identifier: MIT
// Fog, transparency and an overlay: a row of pillars fades into linear fog,
// a glass ball in front is drawn with alpha blending, and a crosshair hangs
// under the camera as an overlay model, drawn last and without depth test so
// it stays on top of everything.
//
// Transparent models go after the opaque ones in the list: blending mixes a
// face with what is already drawn behind it.
//
//   fog_overlay [--frames N] [--screenshot FILE.png]
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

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

class FogScene : public vz_Scene {
public:
    FogScene() {
        camera.glPlace(0.0, 12.0, 40.0);
        camera.glFocus(0.0, 4.0, -60.0);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -2.0, -1.0);
        addModel(&lamp);

        // Fog and background share one colour, so far things vanish into it.
        setBackgroundColor(0.7f, 0.75f, 0.8f);
        setFogColor(0.7f, 0.75f, 0.8f, 1.0f);
        setFogMode(VZ_FOG_LINEAR);
        setFogRange(30.0, 160.0);

        for (int i = 0; i < 8; ++i) {
            for (double side : {-12.0, 12.0}) {
                pillars.push_back(std::make_unique<vz_Model>(&pillar));
                vz_Model& m = *pillars.back();
                m.glPlace(side, 0.0, -20.0 * i);
                m.assignMaterial(MatBrick());
                addModel(&m);
            }
        }

        setBlending(true);
        vz_Material glass;
        glass.setDiffuse(0.3f, 0.6f, 1.0f);
        glass.setSpecular(1.0f, 1.0f, 1.0f);
        glass.setAlpha(0.4f);
        bubble.assignMaterial(glass);
        bubble.setSmoothShading(true);
        bubble.glPlace(0.0, 8.0, 5.0);
        addModel(&bubble);  // after the opaque models

        // The crosshair hangs under the camera, so it keeps its place on screen.
        for (vz_Model* bar : {&barH, &barV}) {
            bar->setParentModel(&camera, false);
            bar->glPlace(0.0, 0.0, -30.0);
            bar->assignMaterial(MatLemon);
            addOverlayModel(bar);
        }
    }
    void step() { bubble.glRotateWithVec(0.0, 8.0, -10.0, VZ_AXIS_Y, 0.02); }

private:
    static vz_Material MatBrick() {
        vz_Material m;
        m.setDiffuse(0.7f, 0.35f, 0.25f);
        return m;
    }
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Block pillar{4.0, 24.0, 4.0};
    vz_Sphere ball{16, 5.0};
    vz_Block horizontal{3.0, 0.2, 0.2};
    vz_Block vertical{0.2, 3.0, 0.2};
    vz_Model camera, lamp{&light}, bubble{&ball}, barH{&horizontal}, barV{&vertical};
    std::vector<std::unique_ptr<vz_Model>> pillars;
};

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ fog, transparency and an overlay");
    vz_Window view(0, 0, 400, 300, "view");
    window.end();
    initDefaultMaterials();

    FogScene scene;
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
