// vzview: shows model files and pictures.
//
//   vzview FILE... [--screenshot OUT] [--size WxH] [--view NAME] [--samples N]
//
// Every format the toolkit reads: the face-set readers (VRML 2.0, MQO, SMF,
// STL, DXF, ...), everything assimp reads (OBJ, glTF, PLY, 3DS, Collada,
// DirectX, BVH, FBX, ...), and BMP, PNG and JPEG pictures, shown on a
// rectangle. The content is framed to fill the view.
//
// With --screenshot the picture is drawn off-screen, with no display at all,
// written to OUT (PNG, JPEG or BMP by its extension), and the program ends:
// a thumbnail tool. A file that cannot be read ends it with its reader's
// report on standard error, exit status 1 and no picture.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/vz_Error.h"
#include "fileio/vz_FaceSetFileOps.h"
#include "material/vz_DefaultMaterials.h"
#include "model/vz_Model.h"
#include "offscreen/vz_OffscreenView.h"
#include "scene/vz_Projection.h"
#include "scene/vz_Scene.h"
#include "shape/vz_Light.h"
#include "vz_ViewerContent.h"
#include "vz_ViewerFraming.h"
#include "vz_Version.h"
#include "window/vz_Window.h"

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int kLargestSide = 16384;
constexpr double kFieldOfView = 0.6981317007977318;  // 40 degrees

const char* const kUsage =
    "usage: vzview FILE... [--screenshot OUT] [--size WxH] [--view NAME] [--samples N]\n"
    "\n"
    "Shows 3-D model files (OBJ, glTF/GLB, PLY, STL, 3DS, Collada, DirectX, BVH, FBX,\n"
    "DXF, VRML 2.0, MQO, SMF and the other formats the toolkit reads) and pictures\n"
    "(BMP, PNG, JPEG), framed to fill the view.\n"
    "\n"
    "  --screenshot OUT  draw one picture off-screen (no display needed), write it\n"
    "                    to OUT (.png, .jpg or .bmp) and exit\n"
    "  --size WxH        picture or window size in pixels (default 800x600)\n"
    "  --view NAME       iso (default; front for pictures), front, back, left, right,\n"
    "                    top or bottom\n"
    "  --samples N       multisampling with N samples per pixel (default 4, 0 off)\n"
    "  --help            this text\n"
    "  --version         the toolkit's version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or the picture not written,\n"
    "2 wrong arguments or no display for the window.\n";

struct Options {
    std::vector<std::string> files;
    std::string screenshot;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    int samples = 4;
    vz_ViewerDirection direction = VZ_VIEWER_ISO;
    bool directionGiven = false;
};

bool parseSize(const char* text, int* width, int* height) {
    int w = 0;
    int h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2) return false;
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) return false;
    *width = w;
    *height = h;
    return true;
}

// 0 to go on, otherwise the exit status.
int parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (arg == "--version") {
            std::printf("vzview %s\n", VZ_VERSION_STRING);
            return -1;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], &options.width, &options.height)) {
                std::fprintf(stderr, "vzview: --size takes WIDTHxHEIGHT, 1 to %d each\n", kLargestSide);
                return 2;
            }
        } else if (arg == "--view" && hasValue) {
            options.directionGiven = true;
            if (!parseViewerDirection(argv[++i], &options.direction)) {
                std::fprintf(stderr, "vzview: unknown view '%s'\n", argv[i]);
                return 2;
            }
        } else if (arg == "--samples" && hasValue) {
            options.samples = std::atoi(argv[++i]);
        } else if (arg == "--") {
            for (++i; i < argc; ++i) options.files.push_back(argv[i]);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "vzview: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            options.files.push_back(arg);
        }
    }
    if (options.files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

vz_ImageFileFormat formatOf(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return VZ_IMAGE_PNG;
    if (ext == "jpg" || ext == "jpeg") return VZ_IMAGE_JPEG;
    return VZ_IMAGE_BMP;
}

// The scene around the content: background, lights, camera and projection.
struct Stage {
    vz_Scene scene;
    vz_Model camera;
    vz_Light keyLight{VZ_LIGHTKIND_PARALLEL};
    vz_Light fillLight{VZ_LIGHTKIND_PARALLEL};
    vz_Model keyModel{&keyLight};
    vz_Model fillModel{&fillLight};
    vz_Perspective projection{kFieldOfView};

    Stage() {
        scene.setBackgroundColor(0.18f, 0.2f, 0.24f);
        scene.setCamera(&camera);
        vz_Material key;
        key.setDiffuse(0.85f, 0.85f, 0.85f);
        key.setSpecular(0.5f, 0.5f, 0.5f);
        key.setAmbient(0.45f, 0.45f, 0.45f);
        keyModel.assignMaterial(key);
        vz_Material fill;
        fill.setDiffuse(0.3f, 0.3f, 0.33f);
        fill.setSpecular(0.0f, 0.0f, 0.0f);
        fill.setAmbient(0.0f, 0.0f, 0.0f);
        fillModel.assignMaterial(fill);
        scene.addModel(&keyModel);
        scene.addModel(&fillModel);
    }
    ~Stage() {
        scene.removeModel(&keyModel);
        scene.removeModel(&fillModel);
        scene.setCamera(nullptr);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Frames the content and sets the lights from over the camera's
    // shoulders.
    void frame(const vz_ViewerContent& content, const Options& options, double aspect) {
        // Pictures are looked at straight on unless a view is asked for.
        const vz_ViewerDirection direction = content.hasOnlyPictures() && !options.directionGiven
                                                 ? VZ_VIEWER_FRONT
                                                 : options.direction;
        vz_Vector centre;
        double radius = 1.0;
        if (!content.getBounds(&centre, &radius)) centre = vz_Vector();
        double nearPlane = 0.1;
        double farPlane = 100.0;
        frameSphere(camera, direction, centre, radius, kFieldOfView, aspect, &nearPlane, &farPlane);
        projection = vz_Perspective(kFieldOfView, nearPlane, farPlane);
        scene.setProjection(&projection);
        const vz_Vector look = camera.getGlobalDirVec();
        const vz_Vector up = camera.getGlobalUpDirVec();
        const vz_Vector right(look.y * up.z - look.z * up.y, look.z * up.x - look.x * up.z,
                              look.x * up.y - look.y * up.x);
        keyModel.glVec(look - up * 0.6 + right * 0.5);
        fillModel.glVec(look + up * 0.4 - right * 0.7);
    }
};

bool loadAll(const Options& options, vz_ViewerContent& content) {
    bool all = true;
    for (const std::string& file : options.files) all = content.load(file) && all;
    return all;
}

int takeScreenshot(const Options& options) {
    vz_ViewerContent content;
    if (!loadAll(options, content)) return 1;
    Stage stage;
    content.addTo(stage.scene);
    stage.frame(content, options,
                static_cast<double>(options.width) / static_cast<double>(options.height));
    int status = 0;
    {
        vz_OffscreenView view(options.width, options.height, options.samples);
        if (!view.isReady()) {
            status = 1;
        } else {
            view.attachScene(&stage.scene);
            if (!view.renderFrame() ||
                !view.captureToFile(options.screenshot, formatOf(options.screenshot))) {
                std::fprintf(stderr, "vzview: cannot write %s\n", options.screenshot.c_str());
                status = 1;
            }
        }
    }
    content.removeFrom(stage.scene);
    return status;
}

int showWindow(const Options& options) {
    // FLTK would end the process on a missing display; say so instead.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "vzview: no display (DISPLAY is not set); use --screenshot OUT\n");
        return 2;
    }
    vz_ViewerContent content;
    const bool all = loadAll(options, content);
    if (content.getModels().empty()) return 1;
    Stage stage;
    content.addTo(stage.scene);
    stage.frame(content, options,
                static_cast<double>(options.width) / static_cast<double>(options.height));

    std::string title = "vzview";
    for (const std::string& file : content.getFiles()) title += " " + file;
    Fl_Window window(options.width, options.height);
    window.copy_label(title.c_str());
    vz_Window view(0, 0, options.width, options.height, "vzview");
    window.end();
    window.resizable(&view);
    view.attachScene(&stage.scene);
    window.show();
    view.show();
    while (window.visible()) {
        if (!view.renderFrame(true)) break;
        if (Fl::wait() == 0) break;
    }
    view.attachScene(nullptr);
    content.removeFrom(stage.scene);
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int parsed = parseOptions(argc, argv, options);
    if (parsed != 0) return parsed < 0 ? 0 : parsed;
    // Every reader's report goes to standard error at once.
    setErrorOutput(VZ_ERROR_STDERR);
    initDefaultMaterials();
    installFaceSetFileOps();  // the face sets' exports, also before any window exists
    return options.screenshot.empty() ? showWindow(options) : takeScreenshot(options);
}
