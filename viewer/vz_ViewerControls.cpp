// SPDX-License-Identifier: MIT
#include "vz_ViewerControls.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_ImageFileFormat.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include "vz_ViewerContent.h"
#include <vz/window/vz_InteractiveWindow.h>

namespace {

// A release this many pixels or fewer from its press is a click, not a drag.
constexpr int kClickSlop = 3;
// Pixels the frame statistics readout takes at the top of the view.
constexpr int kStatisticsHeight = 96;
// The help's key column: characters of each help line, and the pixels from
// it to the column of what the keys do.
constexpr std::size_t kHelpKeyColumns = 14;
constexpr int kHelpActionOffset = 112;

// Each line keeps its first 14 characters for the keys, padded with spaces, and a continued line
// starts with 14 spaces. The constructor cuts every line at that column, so a new entry has to
// keep to it.
const char* const kKeyHelp =
    "left drag     turn about the target\n"
    "right drag    pan (also shift + left drag)\n"
    "middle drag   zoom (also ctrl + left drag)\n"
    "wheel         zoom towards the pointer\n"
    "double click  centre the view on the point\n"
    "click         pick: model, face, vertex, edge, position; area, volume\n"
    "              and centroid of a closed mesh; a second pick: distance\n"
    "f / space     fit all / home\n"
    "m             orbit / fly (fly: W A S D Q E or arrows, shift: fast)\n"
    "1 / 2 / 3     faces / edges / points\n"
    "4             smooth / flat shading\n"
    "l / b         lighting / back faces\n"
    "g / k         ground grid with axes / next background\n"
    "i             frame statistics\n"
    "p / [ / ]     animation: play or pause / slower / faster\n"
    "n             clear the picks\n"
    "c             screenshot to vzview-N.png\n"
    "5 / 6 / 7 / 8 export the picked (else the largest) mesh to\n"
    "              STL / VRML 2.0 / DXF / MQO as NAME-export.EXT\n"
    "h             this help\n"
    "Esc           quit";

const float kBackgrounds[][3] = {{0.18f, 0.2f, 0.24f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}};
// Must equal the number of rows above: the background key steps through them modulo this count.
constexpr int kBackgroundCount = 4;

std::string onOff(const char* what, bool on) { return std::string(what) + (on ? " on" : " off"); }

// Four significant digits each, so 0.123456 reads 0.1235. A number takes 11 characters at most,
// which leaves the buffer ample room.
std::string formatPoint(const vz_Vector& p) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "(%.4g, %.4g, %.4g)", p.x, p.y, p.z);
    return buffer;
}

// Distance from p to the nearest point of the side from a to b. For p = (3, 1, 0), a = (0, 0, 0)
// and b = (2, 0, 0) the projection gives t = 6 / 4 = 1.5, clamped to 1, so the distance is
// measured to b and comes to about 1.414.
double segmentDistance(const vz_Vector& p, const vz_Vector& a, const vz_Vector& b) {
    const vz_Vector ab = b - a;
    const double length2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    double t = 0.0;
    // A side of no length leaves t at 0, which measures to a and avoids dividing by zero.
    if (length2 > 0.0) {
        const vz_Vector ap = p - a;
        t = std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / length2, 0.0, 1.0);
    }
    return (a + ab * t - p).length();
}

// Labels of picks ignore depth, so the model cannot cover them, and stay hidden until pickAt gives
// them text and a place.
void styleLabel(vz_Text& text) {
    text.setPixelSize(14);
    text.setColor(1.0f, 1.0f, 0.8f);
    text.setBackground(0.0f, 0.0f, 0.0f, 0.6f, 3);
    text.setAlignment(VZ_TEXT_LEFT, VZ_TEXT_BOTTOM);
    text.setPixelOffset(6, -6);
    text.setDepthTest(false);
    text.setVisible(false);
}

}  // namespace

const char* vz_ViewerControls::keyHelp() { return kKeyHelp; }

// Keeps references to the view, the scene, the content and both lights, so all of them must
// outlive this object. Models already in the content get their draw flags at the end; models
// loaded later keep their own until the next call of applyDrawFlags.
vz_ViewerControls::vz_ViewerControls(vz_InteractiveWindow& view, vz_Scene& scene,
                                     vz_ViewerContent& content, vz_Model& keyLight,
                                     vz_Model& fillLight, bool printing)
    : view(view), scene(scene), content(content), keyLight(keyLight), fillLight(fillLight),
      printing(printing) {
    orbit.setDoubleClickCentre(true);
    view.attachManipulator(&orbit);
    orbit.setHome();
    // The listener captures this, which is why its id is kept for the destructor to remove it.
    listenerId = view.addEventListener([this](const vz_InputEvent& e) { handle(e); });

    // The help in two columns, keys and what they do, each left-aligned
    // (the font is proportional), outlined to read on any background.
    std::string keys, actions;
    // Each round takes one line up to its newline. "wheel         zoom towards the pointer" gives
    // its first 14 characters to the keys and "zoom towards the pointer" to the actions. Both
    // texts get a line break every round, even when one part is blank, so their rows stay level.
    for (std::size_t at = 0; at < std::strlen(kKeyHelp);) {
        const char* line = kKeyHelp + at;
        const std::size_t length = std::strcspn(line, "\n");
        const std::string text(line, length);
        keys += (at == 0 ? "" : "\n") + text.substr(0, std::min<std::size_t>(kHelpKeyColumns, text.size()));
        actions += (at == 0 ? "" : "\n") + (text.size() > kHelpKeyColumns ? text.substr(kHelpKeyColumns) : std::string());
        // Steps over the newline; the last line has none, and at then lands on the terminating
        // zero and ends the loop.
        at += length + (line[length] == '\n' ? 1 : 0);
    }
    for (vz_Text* column : {&helpText, &helpActions}) {
        column->setPixelSize(14);
        column->setCorner(VZ_CORNER_TOP_LEFT, 8);
        column->setOutline(2, 0.0f, 0.0f, 0.0f, 0.85f);
        column->setVisible(false);
    }
    helpText.setText(keys);
    helpActions.setText(actions);
    // Both columns hang in the same corner; only this offset moves the actions to the right of the
    // keys.
    helpActions.setPixelOffset(kHelpActionOffset, 0);
    statusText.setPixelSize(14);
    statusText.setCorner(VZ_CORNER_BOTTOM_LEFT, 6);
    statusText.setBackground(0.0f, 0.0f, 0.0f, 0.5f, 3);
    statusText.setText("h: help");
    failureText.setPixelSize(14);
    failureText.setColor(1.0f, 0.45f, 0.4f);
    failureText.setBackground(0.0f, 0.0f, 0.0f, 0.7f, 3);
    // The same corner as the status line but a margin of 28 instead of 6, so the two do not lie on
    // each other.
    failureText.setCorner(VZ_CORNER_BOTTOM_LEFT, 28);
    failureText.setVisible(false);
    for (vz_Text& label : pickLabels) styleLabel(label);
    styleLabel(distanceLabel);
    view.addText(&helpText);
    view.addText(&helpActions);
    view.addText(&statusText);
    view.addText(&failureText);
    for (vz_Text& label : pickLabels) view.addText(&label);
    view.addText(&distanceLabel);
    buildGrid();
    applyDrawFlags();
}

// The listener and the manipulators refer to this object, so the view has to let go of them before
// the members are destroyed. The grid's models are members too and leave the scene if they are in
// it.
vz_ViewerControls::~vz_ViewerControls() {
    view.removeEventListener(listenerId);
    view.attachManipulator(nullptr);
    setLighting(true);  // the lights go back where the scene's owner expects them
    if (grid) {
        scene.removeModel(&gridModel);
        for (vz_Model& axis : axisModels) scene.removeModel(&axis);
    }
}

// Failures pile up: while earlier ones are visible the new text goes on a line below them. The
// error stream gets the new text only.
void vz_ViewerControls::showFailure(const std::string& text) {
    std::string shown = failureText.isVisible() ? failureText.getText() + "\n" + text : text;
    failureText.setText(shown);
    failureText.setVisible(true);
    std::fprintf(stderr, "vzview: %s\n", text.c_str());
}

void vz_ViewerControls::status(const std::string& text) {
    statusText.setText(text);
    if (printing) {
        std::printf("%s\n", text.c_str());
        // When the output goes to a pipe it is buffered in blocks; without the flush a program
        // reading along would get the line late.
        std::fflush(stdout);
    }
}

// Takes the seconds passed since the last call and must run once per frame, as the animation, a
// waiting screenshot and the camera report all advance here.
void vz_ViewerControls::beforeFrame(double seconds) {
    if (playing && content.hasAnimation()) {
        // Adds up scaled steps rather than scaling a total, so a change of speed carries on from
        // the present pose without a jump. At speed 2 a step of 0.016 seconds moves the animation
        // by 0.032. The sum may grow freely, as applyAnimation wraps it.
        animationTime += seconds * speed;
        content.applyAnimation(animationTime);
    }
    // Counts from the 1 set by takeScreenshot and only while the view is open: the calls make it
    // 2, 3 and 4, and the third one writes. The increment stands last in the condition so that it
    // does not run when nothing is pending.
    if (shotPending > 0 && view.isViewOpen() && ++shotPending > 3) writeScreenshot();
    // Labels of picks follow nothing: they stay at the picked world point.
    if (printing) {
        const vz_Model* camera = scene.getCamera();
        const vz_Vector position = camera != nullptr ? camera->getGlobalPos() : vz_Vector();
        // The flag gets the first position printed even if it equals the initial lastCamera. After
        // that only a change of position prints a line, so a resting camera does not flood the
        // output.
        if (!cameraReported || (position - lastCamera).length() > 1e-9) {
            std::printf("camera %.9g %.9g %.9g target distance %.9g\n", position.x, position.y,
                        position.z, orbit.getDistance());
            std::fflush(stdout);
            lastCamera = position;
            cameraReported = true;
        }
    }
}

// A waiting screenshot counts as movement because its counter advances only in beforeFrame: a
// caller that draws only while something moves would otherwise never reach the writing.
bool vz_ViewerControls::isMoving() const {
    return (playing && content.hasAnimation()) || flying || orbit.isInTransition() || shotPending > 0;
}

// A pick takes a press and a release of the left button close together; -1 in pressX means no
// press is waiting. After a press at (100, 100) a release at (103, 98) picks, and one at (104,
// 100) counts as a drag.
void vz_ViewerControls::handle(const vz_InputEvent& event) {
    switch (event.kind) {
    case VZ_EVENT_PRESS:
        pressX = event.x;
        pressY = event.y;
        if (event.clicks > 1) pressX = pressY = -1;  // a double click centres; no pick
        break;
    case VZ_EVENT_RELEASE:
        if (event.button == VZ_MOUSE_LEFT && pressX >= 0 && std::abs(event.x - pressX) <= kClickSlop &&
            std::abs(event.y - pressY) <= kClickSlop)
            pickAt(event.x, event.y);
        // Forgets the press after every release, so that one press cannot serve two picks.
        pressX = pressY = -1;
        break;
    case VZ_EVENT_KEY_PRESS:
        handleKey(event);
        break;
    default:
        break;
    }
}

void vz_ViewerControls::handleKey(const vz_InputEvent& event) {
    // Shift is missing from this list on purpose of use: it makes flying faster and may be held
    // while other keys are pressed.
    if (event.modifiers & (VZ_MOD_CTRL | VZ_MOD_ALT | VZ_MOD_META)) return;
    // While flying, the movement keys belong to the manipulator.
    if (flying && fly.getKeyMove(event.key) != VZ_FLY_NONE) return;
    switch (event.key) {
    case 'h':
        help = !help;
        helpText.setVisible(help);
        helpActions.setVisible(help);
        status(onOff("help", help));
        break;
    // The two manipulators have different types, so the choice between them needs a cast to their
    // common base.
    case 'f':
        (flying ? static_cast<vz_CameraManipulator&>(fly) : orbit).fitToAll();
        status("fit all");
        break;
    case ' ':
        (flying ? static_cast<vz_CameraManipulator&>(fly) : orbit).home();
        status("home");
        break;
    case 'm':
        useFly(!flying);
        break;
    // The keys 1 to 4 and b each flip one member and let applyDrawFlags work out every model's
    // flags from all of them, so the order in which they are pressed makes no difference.
    case '1':
        faces = !faces;
        applyDrawFlags();
        status(onOff("faces", faces));
        break;
    case '2':
        edges = !edges;
        applyDrawFlags();
        status(onOff("edges", edges));
        break;
    case '3':
        points = !points;
        applyDrawFlags();
        status(onOff("points", points));
        break;
    case '4':
        smooth = !smooth;
        applyDrawFlags();
        status(smooth ? "smooth shading" : "flat shading");
        break;
    case 'l':
        setLighting(!lighting);
        status(onOff("lighting", lighting));
        break;
    case 'b':
        backfaces = !backfaces;
        applyDrawFlags();
        status(onOff("back faces", backfaces));
        break;
    case 'g':
        grid = !grid;
        if (grid) {
            // Built anew each time it is shown, since an animation may have moved the models and
            // with them the bounds.
            buildGrid();
            scene.addModel(&gridModel);
            for (vz_Model& axis : axisModels) scene.addModel(&axis);
        } else {
            scene.removeModel(&gridModel);
            for (vz_Model& axis : axisModels) scene.removeModel(&axis);
        }
        status(onOff("grid", grid));
        break;
    case 'k': {
        background = (background + 1) % kBackgroundCount;
        const float* c = kBackgrounds[background];
        scene.setBackgroundColor(c[0], c[1], c[2]);
        status("background " + std::to_string(background));
        break;
    }
    case 'i':
        view.setStatisticsShown(!view.isStatisticsShown());
        // The readout sits at the top-left corner too: the help goes below it.
        helpText.setPixelOffset(0, view.isStatisticsShown() ? kStatisticsHeight : 0);
        // The call sets both directions at once, so the sideways offset has to be given again or
        // the actions would slide over the keys.
        helpActions.setPixelOffset(kHelpActionOffset, view.isStatisticsShown() ? kStatisticsHeight : 0);
        status(onOff("statistics", view.isStatisticsShown()));
        break;
    case 'n':
        clearPicks();
        status("picks cleared");
        break;
    case 'p':
        if (!content.hasAnimation()) {
            status("no animation");
            break;
        }
        playing = !playing;
        status(playing ? "animation playing" : "animation paused");
        break;
    case '[':
    case ']': {
        // Doubles or halves within 1/64 and 64: from 1, three presses of ] give 8. At a limit
        // further presses change nothing.
        speed = event.key == ']' ? std::min(speed * 2.0, 64.0) : std::max(speed / 2.0, 1.0 / 64.0);
        char text[64];
        std::snprintf(text, sizeof text, "animation speed %g", speed);
        status(text);
        break;
    }
    case 'c':
        takeScreenshot();
        break;
    case '5':
    case '6':
    case '7':
    case '8':
        // The digits turn into 0 to 3, the index exportModel uses for the extension and the
        // writer: 7 gives 2, DXF.
        exportModel(event.key - '5');
        break;
    default:
        break;
    }
}

void vz_ViewerControls::useFly(bool on) {
    flying = on;
    // The view follows one manipulator at a time, and handleKey goes by the flag to tell which, so
    // the two must change together.
    view.attachManipulator(flying ? static_cast<vz_CameraManipulator*>(&fly) : &orbit);
    if (flying) {
        // Fast enough to cross the model in a few seconds.
        vz_Vector centre;
        double radius = 1.0;
        // A model of a single point has radius 0, and the lower limit keeps the speed above zero
        // for it. With nothing loaded the speed stays as it was.
        if (content.getBounds(&centre, &radius)) fly.setSpeed(std::max(radius, 1e-6));
    }
    status(flying ? "fly" : "orbit");
}

// Sets the flags of every loaded model from the switches as a whole instead of changing single
// bits. Faces and edges on with back faces off gives VZ_DRAW_FACES and VZ_DRAW_LINES; with faces
// off the back face switch has no effect.
void vz_ViewerControls::applyDrawFlags() {
    int flags = 0;
    if (faces) flags |= backfaces ? VZ_DRAW_BOTH_FACES : VZ_DRAW_FACES;
    if (edges) flags |= VZ_DRAW_LINES;
    if (points) flags |= VZ_DRAW_POINTS;
    for (vz_Model* model : content.getModels()) {
        const vz_Shape* shape = model->getAttachedShape();
        if (shape == nullptr) continue;
        model->setSmoothShading(smooth);
        // Textured faces and pictures show their texture or nothing.
        if (dynamic_cast<const vz_IndexFaceSet*>(shape) == nullptr) {
            model->setDrawFlags(faces ? VZ_DRAW_TEXTURE : VZ_DRAW_NONE);
            continue;
        }
        model->setDrawFlags(static_cast<vz_DrawMode>(flags));
        // Colours are set only for what is drawn; a colour left from before does not show while
        // its flag is off.
        if (edges) model->assignLineColor(0.05f, 0.05f, 0.08f);
        if (points) model->assignPointColor(1.0f, 0.8f, 0.2f);
    }
}

void vz_ViewerControls::setLighting(bool on) {
    // A scene without lights is drawn unlit: every face in its own colour.
    if (on == lighting) return;
    lighting = on;
    if (on) {
        scene.addModel(&keyLight);
        scene.addModel(&fillLight);
    } else {
        scene.removeModel(&keyLight);
        scene.removeModel(&fillLight);
    }
}

// Works out the lines and axes from the present bounds but adds nothing to the scene; the g key
// does that.
void vz_ViewerControls::buildGrid() {
    vz_Vector centre;
    double radius = 1.0;
    // A single point has radius 0, whose logarithm is minus infinity: the step would be 0 and the
    // divisions below would fail. The negated comparison catches NaN as well.
    if (!content.getBounds(&centre, &radius) || !(radius > 0.0)) {
        centre = vz_Vector();
        radius = 1.0;
    }
    // A power of ten near the model's size per cell, ten cells each way,
    // on the plane under the model.
    const double step = std::pow(10.0, std::floor(std::log10(radius)));
    // Radius 35 gives a step of 10 and ceil(3.5) = 4 cells to each side, so the grid reaches 40
    // from its middle with 9 lines in each direction. As the radius lies between one and ten
    // steps, half runs from 1 to 10.
    const int half = static_cast<int>(std::ceil(radius / step));
    // The lowest height of the bounding sphere, so no point of the model lies below the grid.
    const double floorY = centre.y - radius;
    // Moves the middle to a whole multiple of the step so that lines run at round coordinates: a
    // centre at 37 with step 10 goes to 40.
    const double x0 = std::round(centre.x / step) * step;
    const double z0 = std::round(centre.z / step) * step;
    std::vector<vz_Vector> positions;
    std::vector<int> pairs;
    for (int i = -half; i <= half; ++i) {
        const double offset = i * step;
        const double extent = half * step;
        for (const auto& ends : {std::make_pair(vz_Vector(x0 + offset, floorY, z0 - extent),
                                                vz_Vector(x0 + offset, floorY, z0 + extent)),
                                 std::make_pair(vz_Vector(x0 - extent, floorY, z0 + offset),
                                                vz_Vector(x0 + extent, floorY, z0 + offset))}) {
            // Taken before the push, the size is the index of the point about to be added. Points
            // are not shared, so line n joins the points 2n and 2n + 1.
            pairs.push_back(static_cast<int>(positions.size()));
            positions.push_back(ends.first);
            pairs.push_back(static_cast<int>(positions.size()));
            positions.push_back(ends.second);
        }
    }
    gridLines.setSegments(positions, pairs);
    gridModel.assignLineColor(0.45f, 0.45f, 0.5f);
    // The axes start in the middle of the grid, which need not be the world's origin, and are as
    // long as the grid reaches to one side.
    const vz_Vector origin(x0, floorY, z0);
    const double length = half * step;
    const vz_Vector directions[3] = {vz_Vector(length, 0, 0), vz_Vector(0, length, 0), vz_Vector(0, 0, length)};
    for (int a = 0; a < 3; ++a) {
        axisLines[a].setPolyline({origin, origin + directions[a]});
        // Red for x, green for y and blue for z.
        axisModels[a].assignLineColor(a == 0 ? 0.95f : 0.1f, a == 1 ? 0.85f : 0.1f, a == 2 ? 0.95f : 0.1f);
        axisModels[a].setLineWidth(2.0);
    }
}

// The texts stay in the hidden labels until the next picks replace them. With the list empty, the
// next pick takes the first label again.
void vz_ViewerControls::clearPicks() {
    picks.clear();
    for (vz_Text& label : pickLabels) label.setVisible(false);
    distanceLabel.setVisible(false);
}

// Sends a ray from the camera through the pixel and reports what it meets, in the status line and
// on a label at the point. Without a camera, or when the pixel has no point in space, nothing
// changes.
void vz_ViewerControls::pickAt(int x, int y) {
    const vz_Model* camera = scene.getCamera();
    vz_Vector far;
    if (camera == nullptr || !view.windowToSpace(x, y, 1.0, &far)) return;
    const vz_Vector origin = camera->getGlobalPos();
    vz_RayHit hit;
    // A miss leaves the earlier picks and their labels standing.
    if (!view.pickRay(origin, far - origin, &hit) || hit.model == nullptr) {
        status("pick: nothing");
        return;
    }
    // A third pick starts over. This also keeps the index into pickLabels below at 0 or 1.
    if (picks.size() >= 2) clearPicks();
    const std::string name = content.getModelName(hit.model);
    std::string line = "pick " + (name.empty() ? std::string("model") : name);
    std::string label = name;
    const vz_IndexFaceSet* faceSet = faceSetOf(hit.model->getAttachedShape());
    // Pictures have no face set; they skip this part and report just their name and the position.
    if (faceSet != nullptr && hit.face >= 0 && hit.face < faceSet->getFaceCount()) {
        // The face's corner and side nearest the hit, in world coordinates.
        const vz_Matrix toWorld = hit.model->getGlobalTransform();
        // A negative index ends the face early: in a set with four corners per face, a triangle
        // has one in fourth place and counts 3.
        int corners = 0;
        while (corners < faceSet->getCornerCount() && faceSet->getFaceVertex(hit.face, corners) >= 0) ++corners;
        std::vector<vz_Vector> world;
        for (int c = 0; c < corners; ++c) {
            vz_Vector p = faceSet->getVertexPosition(faceSet->getFaceVertex(hit.face, c));
            p *= toWorld;
            world.push_back(p);
        }
        int nearestCorner = 0;
        int nearestSide = 0;
        // Starting from the largest double lets the first corner and side win at once; of equal
        // distances the first stays.
        double cornerDistance = std::numeric_limits<double>::max();
        double sideDistance = std::numeric_limits<double>::max();
        for (int c = 0; c < corners; ++c) {
            const double d = (world[c] - hit.point).length();
            if (d < cornerDistance) cornerDistance = d, nearestCorner = c;
            // Side c runs from corner c to the next, and the modulo closes the loop: in a triangle
            // side 2 joins the corners 2 and 0.
            const double s = segmentDistance(hit.point, world[c], world[(c + 1) % corners]);
            if (s < sideDistance) sideDistance = s, nearestSide = c;
        }
        const std::string faceText = "face " + std::to_string(hit.face);
        std::string vertexText, edgeText;
        // Without corners there is no vertex to name, and the modulo below would divide by zero.
        if (corners > 0) {
            vertexText = "vertex " + std::to_string(faceSet->getFaceVertex(hit.face, nearestCorner));
            edgeText = "edge " + std::to_string(faceSet->getFaceVertex(hit.face, nearestSide)) + "-" +
                       std::to_string(faceSet->getFaceVertex(hit.face, (nearestSide + 1) % corners));
        }
        line += " " + faceText + " " + vertexText + " " + edgeText;
        label += "\n" + faceText + "  " + vertexText + "  " + edgeText;
        // Closed meshes: their mass properties, in the model's own units.
        const MassFigures& mass = massOf(*faceSet);
        if (mass.closed) {
            char text[256];
            std::snprintf(text, sizeof text, "area %.5g  volume %.5g\ncentroid %s", mass.area, mass.volume,
                          formatPoint(mass.centroid).c_str());
            label += std::string("\n") + text;
            std::snprintf(text, sizeof text, " area %.6g volume %.6g centroid %s", mass.area, mass.volume,
                          formatPoint(mass.centroid).c_str());
            line += text;
        }
    }
    line += " at " + formatPoint(hit.point);
    label += "\n" + formatPoint(hit.point);
    // The number of picks before this one is added selects the label, so the push has to come
    // after this line.
    vz_Text& text = pickLabels[picks.size()];
    text.setText(label);
    text.setAnchor(hit.point);
    text.setVisible(true);
    picks.push_back({hit.model, hit.point});
    status(line);
    // Straight line distance in world units, shown halfway between the points. Its status replaces
    // the pick's on screen, but when printing both lines go out.
    if (picks.size() == 2) {
        const double distance = (picks[1].point - picks[0].point).length();
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "distance %.6g", distance);
        distanceLabel.setText(buffer);
        distanceLabel.setAnchor((picks[0].point + picks[1].point) * 0.5);
        distanceLabel.setVisible(true);
        status(buffer);
    }
}

// Works out each face set once and finds it again by its address, so further clicks on a large
// mesh cost no new solid. An entry is not renewed: code that changes a face set's vertices must
// also drop its entry.
const vz_ViewerControls::MassFigures& vz_ViewerControls::massOf(const vz_IndexFaceSet& faceSet) {
    const auto known = massCache.find(&faceSet);
    if (known != massCache.end()) return known->second;
    // Open or non-manifold meshes are no failure here: the solid's reports
    // about them stay unshown.
    MassFigures figures;
    vz_Solid solid;
    vz_MassProperties mass;
    const int errorOutput = getErrorOutput();
    setErrorOutput(VZ_ERROR_NONE);
    // Each step runs only if the one before succeeded, so closed also says that the figures could
    // be computed. No return may come between the two settings of the error output, or reports
    // would stay off for the whole program.
    figures.closed = faceSet.transferToSolid(&solid) && solid.isClosed() && mass.compute(solid);
    setErrorOutput(errorOutput);
    if (figures.closed) {
        figures.area = mass.getArea();
        figures.volume = mass.getVolume();
        figures.centroid = mass.getCentroid();
    }
    // The assignment yields the entry in the cache, so the reference returned does not point at
    // the local figures.
    return massCache[&faceSet] = figures;
}

// Only asks for the picture. Pressing the key again while one is waiting starts the count anew and
// still gives one file.
void vz_ViewerControls::takeScreenshot() {
    // The view keeps the next frame it draws; beforeFrame writes it.
    view.setKeepShownFrame(true);
    view.redraw();
    shotPending = 1;
}

void vz_ViewerControls::writeScreenshot() {
    // The number goes up even if the writing fails. The path has no directory, so the file lands
    // in the working directory.
    const std::string path = "vzview-" + std::to_string(++shotCount) + ".png";
    if (view.captureToFile(path, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER))
        status("screenshot " + path);
    else
        showFailure("cannot write " + path);
    // Done after success and failure alike; otherwise beforeFrame would try again on every frame.
    view.setKeepShownFrame(false);
    shotPending = 0;
}

void vz_ViewerControls::exportModel(int format) {
    static const char* const kExtensions[] = {"stl", "wrl", "dxf", "mqo"};
    // The picked model's faces, else the largest face set loaded.
    const vz_IndexFaceSet* chosen = nullptr;
    // The latest pick decides. If it hit a picture there is no face set, and the search below
    // takes over.
    if (!picks.empty()) chosen = faceSetOf(picks.back().model->getAttachedShape());
    if (chosen == nullptr) {
        for (const vz_Model* model : content.getModels()) {
            const vz_IndexFaceSet* faceSet = faceSetOf(model->getAttachedShape());
            // Only a larger face count replaces the choice, so of equally large sets the first
            // loaded wins.
            if (faceSet != nullptr && (chosen == nullptr || faceSet->getFaceCount() > chosen->getFaceCount()))
                chosen = faceSet;
        }
    }
    if (chosen == nullptr) {
        showFailure("nothing to export: no faces loaded");
        return;
    }
    std::string base = content.getFiles().empty() ? "model" : content.getFiles().front();
    const std::size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    // Cuts the last extension only: "models/car.v2.obj" becomes "car.v2" and is written as
    // "car.v2-export.stl". A dot at the very start is kept, since cutting there would leave no
    // name.
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    const std::string path = base + "-export." + kExtensions[format];
    // The export operations are not const; they only read the face set.
    auto* faceSet = const_cast<vz_IndexFaceSet*>(chosen);
    bool written = false;
    // The cases must stay in the order of kExtensions, or a file would get the wrong extension;
    // the default is MQO, index 3.
    switch (format) {
    case 0: written = faceSet->exportSTL(path); break;
    case 1: written = faceSet->exportVRML(path, nullptr, false); break;
    case 2: written = faceSet->exportDXF(path, false); break;
    default: written = faceSet->exportMQO(path); break;
    }
    if (written)
        status("exported " + path);
    else
        showFailure("cannot export " + path + " (see the report above)");
}
