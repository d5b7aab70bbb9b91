// SPDX-License-Identifier: MIT
// Curves: a NURBS curve with its control polygon, a Catmull-Rom spline
// through a few points, and a red ball moving along the NURBS at constant
// speed, by arc length rather than by parameter.
//
//   vzcurves [--frames N] [--screenshot FILE]
//
// With --frames the program draws N frames and ends; with --screenshot it
// then writes the last frame to FILE (PNG for .png, JPEG for .jpg, else BMP).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vz/curve/vz_CurveShape.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/model/vz_Model.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/window/vz_Window.h>

namespace {

constexpr int kWindowSize = 512;
constexpr double kSpeed = 12.0;  // units per second along the curve
constexpr double kFrameSeconds = 0.016;

// The view counts the frames it completes and writes the picture of one of
// them once it is complete.
class CurveView : public vz_Window {
public:
    using vz_Window::vz_Window;
    std::string shotPath;
    long shotFrame = 0;  // 1-based; 0 for none
    bool shotWritten = false;
    long framesDrawn = 0;

protected:
    void afterFrame() override {
        ++framesDrawn;
        if (framesDrawn != shotFrame) return;
        vz_ImageFileFormat format = VZ_IMAGE_BMP;
        const std::string ext = shotPath.size() >= 4 ? shotPath.substr(shotPath.size() - 4) : "";
        if (ext == ".png") format = VZ_IMAGE_PNG;
        if (ext == ".jpg") format = VZ_IMAGE_JPEG;
        shotWritten = captureToFile(shotPath, format, VZ_CAPTURE_BACK_BUFFER);
    }
};

// A closed loop of eight weighted control points (cubic, clamped ends that meet).
vz_Curve flowerCurve() {
    const std::vector<vz_Vector> p = {{30, 0, 0},   {30, 25, 0},   {5, 10, 5},   {-25, 30, 0}, {-30, 0, -5},
                                      {-25, -30, 0}, {5, -10, 5}, {30, -25, 0}, {30, 0, 0}};
    const std::vector<double> w = {1, 0.8, 2.5, 0.8, 1, 0.8, 2.5, 0.8, 1};
    const std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6};
    vz_Curve c;
    c.setNurbs(3, p, w, knots);
    return c;
}

vz_Curve throughPoints() {
    vz_Curve c;
    c.interpolateCatmullRom({{-35, -35, 0}, {-20, -28, 0}, {-5, -38, 0}, {10, -30, 0}, {25, -36, 0}, {38, -30, 0}},
                            VZ_CURVEPARAM_CENTRIPETAL);
    return c;
}

class CurveScene : public vz_Scene {
public:
    CurveScene() {
        setCamera(&camera);
        camera.glPlace(0.0, 0.0, 125.0);
        camera.glFocus(0.0, 0.0, 0.0);
        lightModel.attachShape(&light);
        lightModel.assignMaterial(MatLightGrey);
        addModel(&lightModel);

        path.setCurve(flowerCurve());
        pathModel.attachShape(&path);
        pathModel.assignLineColor(1.0f, 0.75f, 0.1f);
        pathModel.setLineWidth(2.0);
        addModel(&pathModel);
        polygonModel.attachShape(&path.getControlPolygon());
        polygonModel.assignLineColor(0.45f, 0.45f, 0.5f);
        addModel(&polygonModel);

        spline.setCurve(throughPoints());
        splineModel.attachShape(&spline);
        splineModel.assignLineColor(0.2f, 0.8f, 0.9f);
        splineModel.setLineWidth(2.0);
        addModel(&splineModel);

        ballModel.attachShape(&ball);
        ballModel.assignMaterial(MatRed);
        addModel(&ballModel);
        length = path.getCurve().arcLength(1e-6);
        place();
    }
    CurveScene(const CurveScene&) = delete;
    CurveScene& operator=(const CurveScene&) = delete;

    // Equal steps of arc length: the ball keeps its speed through the tight
    // turns, where the parameter runs slowly, and along the wide arcs.
    void onFrame() {
        travelled += kSpeed * kFrameSeconds;
        if (travelled > length) travelled -= length;
        place();
    }

private:
    void place() {
        const vz_Curve& c = path.getCurve();
        const vz_Vector p = c.pointAt(c.parameterAtLength(travelled, 1e-6));
        ballModel.glPlace(p.x, p.y, p.z);
    }

    vz_Model camera;
    vz_Model lightModel;
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_CurveShape path;
    vz_Model pathModel;
    vz_Model polygonModel;
    vz_CurveShape spline;
    vz_Model splineModel;
    vz_Sphere ball{8, 2.0};
    vz_Model ballModel;
    double length = 0.0;
    double travelled = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
    long frames = -1;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            shot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--screenshot FILE]\n", argv[0]);
            return 2;
        }
    }
    if (!shot.empty() && frames < 1) frames = 1;

    Fl_Window window(kWindowSize, kWindowSize, "VZ Curves");
    CurveView view(0, 0, kWindowSize, kWindowSize, "VZ Curves View");
    window.end();
    initDefaultMaterials();
    view.setFramePacing(VZ_PACING_WAIT | VZ_PACING_SKIP);
    view.setFrameInterval(static_cast<int>(kFrameSeconds * 1000));

    CurveScene scene;
    view.attachScene(&scene);
    window.show();
    view.show();

    if (frames > 0) {
        // A counted run draws every frame as fast as it can, one animation
        // step per completed frame; it gives up if the view never draws.
        view.shotPath = shot;
        view.shotFrame = shot.empty() ? 0 : frames;
        for (long pass = 0; window.visible() && view.framesDrawn < frames; ++pass) {
            if (pass > 1000 + 100 * frames) {
                std::fprintf(stderr, "the view did not draw\n");
                return 1;
            }
            const long before = view.framesDrawn;
            view.redraw();
            Fl::wait(0.01);
            if (view.framesDrawn > before) scene.onFrame();
        }
    } else {
        while (window.visible()) {
            if (!view.renderFrame(true)) break;
            if (Fl::check() == 0) break;
            if (!view.isViewOpen()) continue;
            scene.onFrame();
        }
    }
    view.attachScene(nullptr);
    if (!shot.empty() && !view.shotWritten) {
        std::fprintf(stderr, "could not write %s\n", shot.c_str());
        return 1;
    }
    return 0;
}
