// SPDX-License-Identifier: MIT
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

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_FaceSetFileOps.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/model/vz_Model.h>
#include <vz/offscreen/vz_OffscreenView.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include "vz_ViewerContent.h"
#include "vz_ViewerFraming.h"
#include <vz/vz_Version.h>
#include <vz/window/vz_Clock.h>
#include <vz/window/vz_InteractiveWindow.h>
#include "vz_ViewerControls.h"

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int kLargestSide = 16384;
constexpr double kFieldOfView = 0.6981317007977318;  // 40 degrees

const char* const kUsage =
    "usage: vzview FILE... [--screenshot OUT] [--size WxH] [--view NAME] [--samples N]\n"
    "              [--position X,Y] [--print-actions]\n"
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
    "  --position X,Y    window: its top-left corner on the screen\n"
    "  --print-actions   window: write every action, pick and camera move to\n"
    "                    standard output, one line each\n"
    "  --help            this text\n"
    "  --version         the toolkit's version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or the picture not written,\n"
    "2 wrong arguments or no display for the window.\n";

const char* const kKeysTitle = "\nIn the window:\n";

struct Options {
    std::vector<std::string> files;
    std::string screenshot;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    int samples = 4;
    vz_ViewerDirection direction = VZ_VIEWER_ISO;
    bool directionGiven = false;
    bool printActions = false;
    bool positioned = false;  // x, y given
    int x = 0;
    int y = 0;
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
            std::fputs(kKeysTitle, stdout);
            std::fputs(vz_ViewerControls::keyHelp(), stdout);
            std::fputs("\n", stdout);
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
        } else if (arg == "--position" && hasValue) {
            char tail = 0;
            if (std::sscanf(argv[++i], "%d,%d%c", &options.x, &options.y, &tail) != 2) {
                std::fprintf(stderr, "vzview: --position takes X,Y\n");
                return 2;
            }
            options.positioned = true;
        } else if (arg == "--print-actions") {
            options.printActions = true;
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

// Loads one file with standard error going to a temporary file meanwhile,
// then hands what the readers wrote on to standard error and gives it back.
bool loadReporting(vz_ViewerContent& content, const std::string& file, std::string* report) {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = capture != nullptr ? dup(STDERR_FILENO) : -1;
    if (saved >= 0) dup2(fileno(capture), STDERR_FILENO);
    const bool loaded = content.load(file);
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    report->clear();
    if (capture != nullptr) {
        std::rewind(capture);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) report->append(buffer, n);
        std::fclose(capture);
    }
    std::fputs(report->c_str(), stderr);
    return loaded;
}

// The last few non-empty lines of a report, for the view's failure line.
std::string lastLines(const std::string& text, int count) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::string out;
    const std::size_t first = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0;
    for (std::size_t i = first; i < lines.size(); ++i) out += "\n  " + lines[i];
    return out;
}

int showWindow(const Options& options) {
    // FLTK would end the process on a missing display; say so instead.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "vzview: no display (DISPLAY is not set); use --screenshot OUT\n");
        return 2;
    }
    vz_ViewerContent content;
    std::vector<std::string> failures;
    for (const std::string& file : options.files) {
        std::string report;
        if (!loadReporting(content, file, &report))
            failures.push_back("cannot read " + file + lastLines(report, 3));
        else if (!report.empty())  // read, with complaints (a missing texture, ...)
            failures.push_back(file + ":" + lastLines(report, 3));
    }
    Stage stage;
    content.addTo(stage.scene);
    stage.frame(content, options,
                static_cast<double>(options.width) / static_cast<double>(options.height));

    std::string title = "vzview";
    for (const std::string& file : content.getFiles()) title += " " + file;
    if (content.getFiles().empty()) title += " (nothing loaded)";
    int status = content.getFiles().size() == options.files.size() ? 0 : 1;
    {
        Fl_Window window(options.width, options.height);
        window.copy_label(title.c_str());
        if (options.positioned) window.position(options.x, options.y);
        vz_InteractiveWindow view(0, 0, options.width, options.height, "vzview");
        window.end();
        window.resizable(&view);
        if (options.samples > 1) view.setMultisample(options.samples);
        view.setFollowWindow(true);
        view.setFrustumCulling(true);
        // While something moves, frames at the default interval, never ahead of it.
        view.setFramePacing(VZ_PACING_WAIT);
        view.attachScene(&stage.scene);
        vz_ViewerControls controls(view, stage.scene, content, stage.keyModel, stage.fillModel,
                                   options.printActions);
        for (const std::string& failure : failures) controls.showFailure(failure);
        window.show();
        view.show();
        std::uint32_t last = readFrameClock();
        while (window.visible()) {
            const std::uint32_t now = readFrameClock();
            controls.beforeFrame((now - last) / 1000.0);
            last = now;
            if (!view.renderFrame(true)) break;
            // Idle, the loop waits for input; moving, it draws on (paced by the view).
            if (controls.isMoving()) {
                Fl::check();
            } else if (Fl::wait() == 0) {
                break;
            }
        }
        view.attachScene(nullptr);
    }
    content.removeFrom(stage.scene);
    return status;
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
