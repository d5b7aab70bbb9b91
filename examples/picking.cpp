// SPDX-License-Identifier: MIT
// Picking with the mouse: a left click picks the face under the pointer,
// paints it yellow, labels it in the view and prints what was hit. Only models marked pickable take
// part in a pick. Every click arrives, however short: the view records the
// input as events, and the loop reads them once per pass. A left drag turns
// the camera (an orbit manipulator), a right drag pans, the wheel zooms.
//
// A face is highlighted through the shape's palette: entry 0 is the
// highlight, every face starts with material id -1 (the model's own
// material), and the models take their colours from the shape.
//
//   picking [--frames N] [--screenshot FILE.png]
// A headless run picks at the view's centre after the last frame.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/render/vz_PickData.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/text/vz_Text.h>
#include <vz/window/vz_InteractiveWindow.h>
#include <vz/window/vz_OrbitManipulator.h>

class Pickable : public vz_Scene {
public:
    Pickable() {
        camera.glPlace(0.0, 0.0, 80.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -2.0, -3.0);
        addModel(&lamp);

        vz_Material highlight;
        highlight.setDiffuse(1.0f, 1.0f, 0.0f);
        highlight.setAmbient(0.6f, 0.6f, 0.0f);
        for (vz_IndexFaceSet* shape : {static_cast<vz_IndexFaceSet*>(&box), static_cast<vz_IndexFaceSet*>(&ball)}) {
            shape->pushPalette(highlight);
            for (int f = 0; f < shape->getFaceCount(); ++f) shape->setFaceMaterialID(f, -1);
        }
        cube.assignMaterial(MatTeal);
        cube.glPlace(-5.0, 0.0, 0.0);
        cube.glSetAngle(0.5, 0.4, 0.0);
        globe.assignMaterial(MatMagenta);
        globe.glPlace(18.0, 0.0, 0.0);
        for (vz_Model* m : {&cube, &globe}) {
            m->setMaterialSource(VZ_MATSRC_SHAPE);
            m->setPickable(true);  // models take no part in picking until marked
            addModel(m);
        }
        // The label of the picked face: above it, legible on any colour, and
        // never hidden by the face it names.
        label.setAlignment(VZ_TEXT_CENTER, VZ_TEXT_BOTTOM);
        label.setOutline(1);
        label.setDepthTest(false);
        label.setPixelOffset(0, -6);
        label.setVisible(false);
    }

    vz_Text& getLabel() { return label; }

    // Picks a 5 x 5 pixel area around window point (x, y) and highlights the
    // nearest face hit; the hits come in drawing order, not depth order.
    void pickAt(vz_Window& view, int x, int y) {
        vz_PickData hits;
        view.pickElements(&hits, 5, x, y);
        int nearest = -1;
        for (int i = 0; i < hits.getEntryCount(); ++i) {
            if (hits.getEntryType(i) != VZ_LOOP) continue;  // faces only
            if (nearest < 0 || hits.getEntryNear(i) < hits.getEntryNear(nearest)) nearest = i;
        }
        if (highlighted) highlighted->setFaceMaterialID(highlightedFace, -1);
        highlighted = nullptr;
        if (nearest < 0) {
            label.setVisible(false);
            std::printf("pick at (%d, %d): nothing\n", x, y);
            return;
        }
        vz_Model* model = hits.getEntryModel(nearest);
        highlighted = static_cast<vz_IndexFaceSet*>(model->getAttachedShape());
        highlightedFace = hits.getEntryId(nearest);
        highlighted->setFaceMaterialID(highlightedFace, 0);
        placeLabel(view, x, y, model);
        std::printf("pick at (%d, %d): %s, face %d, depth %.3f (%d hits)\n", x, y,
                    model == &cube ? "cube" : "sphere", highlightedFace, hits.getEntryNear(nearest),
                    hits.getEntryCount());
    }

    // The label hangs at the point of the face under the click, in the model's
    // own coordinates, so it turns with the model.
    void placeLabel(vz_Window& view, int x, int y, vz_Model* model) {
        vz_Vector nearPoint;
        vz_Vector farPoint;
        vz_RayHit hit;
        const vz_Vector eye = camera.getGlobalPos();
        vz_Vector onFace = model->getGlobalPos();
        if (view.windowToSpace(x, y, 1.0, &nearPoint) && view.windowToSpace(x, y, 2.0, &farPoint) &&
            view.pickRay(eye, farPoint - nearPoint, &hit) && hit.model == model) {
            onFace = hit.point;
        }
        onFace *= model->getGlobalInvTransform();
        label.setAnchorModel(model, onFace);
        label.setText(std::string(model == &cube ? "cube" : "sphere") + ", face " +
                      std::to_string(highlightedFace));
        label.setVisible(true);
    }

    void step() { globe.loRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.01); }

private:
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Block box{20.0, 20.0, 20.0};
    vz_Sphere ball{12, 9.0};
    vz_Model camera, lamp{&light}, cube{&box}, globe{&ball};
    vz_Text label;
    vz_IndexFaceSet* highlighted = nullptr;
    int highlightedFace = -1;
};

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    Fl_Window window(400, 300, "VZ picking: click a face");
    vz_InteractiveWindow view(0, 0, 400, 300, "view");
    window.end();
    window.resizable(&view);
    view.setFollowWindow(true);
    initDefaultMaterials();

    Pickable scene;
    view.attachScene(&scene);
    view.addText(&scene.getLabel());
    // The screenshot is the engine's own last frame, not the screen where
    // another window may lie over the view.
    view.setKeepShownFrame(!screenshot.empty());
    vz_OrbitManipulator orbit;
    view.attachManipulator(&orbit);
    window.show();
    view.show();

    int pressX = -1, pressY = -1;  // where the left button went down
    for (int frame = 0; window.shown() && (frames == 0 || frame < frames); ++frame) {
        view.renderFrame(true);
        Fl::wait(1.0 / 60.0);
        for (const vz_InputEvent& e : view.takeEvents()) {
            if (e.button != VZ_MOUSE_LEFT) continue;
            if (e.kind == VZ_EVENT_PRESS) pressX = e.x, pressY = e.y;
            // A click, not the end of a drag that turned the camera.
            if (e.kind == VZ_EVENT_RELEASE && e.x == pressX && e.y == pressY) {
                scene.pickAt(view, e.x, e.y);
            }
        }
        scene.step();
    }
    if (frames > 0) {
        scene.pickAt(view, view.w() / 2, view.h() / 2);  // the headless click
        view.renderFrame(true);  // the front capture takes what is on show: show the highlight
        Fl::check();
    }
    if (!screenshot.empty() && !view.captureToFile(screenshot, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER)) {
        std::fprintf(stderr, "could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
