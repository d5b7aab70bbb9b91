// SPDX-License-Identifier: MIT
// Loads a model file of any common format and an image file, and shows the
// model turning with the image as its texture. The camera frames the model
// ("fit to all"), whatever its size; drag with the left button to turn
// around it, with the right button (or shift + left) to pan, turn the wheel
// to zoom towards the point under the pointer, double-click to centre on a
// point, press H to frame the model again.
//
//   load_model [MODEL [TEXTURE]] [--frames N] [--screenshot FILE]
//
// Without arguments it shows the crate in its assets folder. --frames ends
// the program after N drawn frames, --screenshot then saves the view (BMP,
// PNG or JPEG by the file's extension).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ModelImport.h>
#include <vz/image/vz_Image.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/model/vz_SphereBoundary.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Texture.h>
#include <vz/window/vz_InteractiveWindow.h>
#include <vz/window/vz_OrbitManipulator.h>
#include <vz/window/vz_ViewGeometry.h>

namespace {

constexpr int kWindowSize = 512;
constexpr double kTurnPerFrame = 0.01;  // radians

struct Options {
    std::string model = VZ_LOAD_MODEL_ASSETS "/crate.obj";
    std::string texture = VZ_LOAD_MODEL_ASSETS "/crate.png";
    int frames = -1;  // run until the window is closed
    std::string screenshot;
};

bool parseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() > 2) return false;
    if (!files.empty()) {
        options.model = files[0];
        options.texture = files.size() > 1 ? files[1] : std::string();
    }
    return true;
}

vz_ImageFileFormat formatOf(const std::string& path) {
    const std::string ext = path.substr(path.find_last_of('.') + 1);
    if (ext == "png" || ext == "PNG") return VZ_IMAGE_PNG;
    if (ext == "jpg" || ext == "jpeg" || ext == "JPG") return VZ_IMAGE_JPEG;
    return VZ_IMAGE_BMP;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [MODEL [TEXTURE]] [--frames N] [--screenshot FILE]\n", argv[0]);
        return 2;
    }
    setErrorOutput(VZ_ERROR_STDERR);  // reports of the readers go to the terminal
    initDefaultMaterials();

    // The model: one face set with a texture coordinate per vertex.
    vz_IFSTexture shape;
    std::vector<vz_TexCoord> uv;
    if (!importModelFile(options.model, shape.getFaceSet(), &uv)) return 1;

    // The texture: any BMP, PNG or JPEG file. The picture fills only part of
    // its power-of-two buffer, so the coordinates are scaled to that part.
    vz_Image image;
    if (!options.texture.empty()) {
        if (!loadTexture(options.texture, shape, image)) return 1;
        const float sx = static_cast<float>(image.getWidth()) / static_cast<float>(image.getBufferWidth());
        const float sy = static_cast<float>(image.getHeight()) / static_cast<float>(image.getBufferHeight());
        for (vz_TexCoord& t : uv) t = vz_TexCoord(t.x * sx, t.y * sy);
        shape.setSamplingMode(VZ_SAMPLING_LINEAR);
    }
    shape.setTexCoords(uv);
    // Without a texture the face set is shown as it is, in its own materials
    // when the file has any.
    const bool textured = !options.texture.empty();
    vz_IndexFaceSet& faces = shape.getFaceSet();

    vz_Scene scene;
    vz_Model camera;
    camera.glPlace(0.0, 12.0, 30.0);
    camera.glFocus(0.0, 0.0, 0.0);
    scene.setCamera(&camera);
    vz_Light light(VZ_LIGHTKIND_PARALLEL);
    vz_Model lightModel(&light);
    lightModel.glFocus(-1.0, -1.0, -2.0);
    lightModel.assignMaterial(MatLightGrey);
    scene.addModel(&lightModel);
    vz_Model model(textured ? static_cast<vz_Shape*>(&shape) : &faces);
    // The texture is multiplied by the lit surface: a white one shows its colours.
    vz_Material white;
    white.setDiffuse(1.0f, 1.0f, 1.0f);
    white.setAmbient(0.5f, 0.5f, 0.5f);
    model.assignMaterial(white);
    if (!textured && faces.getPaletteSize() > 0) model.setMaterialSource(VZ_MATSRC_SHAPE);
    model.setPickable(true);  // the point under the pointer is found on the model
    scene.addModel(&model);
    scene.setBackgroundColor(0.15f, 0.2f, 0.3f);

    Fl_Window window(kWindowSize, kWindowSize, "VZ load_model");
    vz_InteractiveWindow view(0, 0, kWindowSize, kWindowSize, "VZ Window");
    window.end();
    window.resizable(&view);
    view.setFollowWindow(true);  // a resized window keeps an undistorted picture
    view.setFramePacing(VZ_PACING_WAIT | VZ_PACING_SKIP);
    view.attachScene(&scene);
    // The screenshot is the engine's own last frame, not the screen where
    // another window may lie over the view.
    view.setKeepShownFrame(!options.screenshot.empty());
    vz_OrbitManipulator orbit;
    view.attachManipulator(&orbit);
    orbit.fitToAll();  // the model fills the view, a speck or a house alike
    // The model turns about the vertical line through its centre, so it
    // stays where the camera was pointed.
    vz_SphereBoundary bounds;
    vz_Vector centre;
    if (worldBoundingSphere(model, &bounds)) centre = bounds.getStartCenter();
    orbit.setHome();
    orbit.setTransitionTime(0.4);
    window.show();
    view.show();

    int drawn = 0;
    int result = 0;
    while (window.visible()) {
        if (!view.renderFrame(true)) break;
        if (Fl::check() == 0) break;
        if (!view.isViewOpen()) continue;
        view.takeEvents();
        if (view.wasKeyPressed('h')) orbit.home();
        model.glRotateWithVec(centre, VZ_AXIS_Y, kTurnPerFrame);
        if (options.frames >= 0 && ++drawn >= options.frames) {
            if (!options.screenshot.empty() &&
                !view.captureToFile(options.screenshot, formatOf(options.screenshot),
                                    VZ_CAPTURE_FRONT_BUFFER)) {
                std::fprintf(stderr, "cannot write %s\n", options.screenshot.c_str());
                result = 1;
            }
            break;
        }
    }
    scene.removeModel(&model);
    scene.removeModel(&lightModel);
    return result;
}
