// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <vector>

#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_LineSet.h>
#include <vz/text/vz_Text.h>
#include <vz/window/vz_FlyManipulator.h>
#include <vz/window/vz_InputEvent.h>
#include <vz/window/vz_OrbitManipulator.h>

class vz_InteractiveWindow;
class vz_IndexFaceSet;
class vz_Scene;
class vz_ViewerContent;

// What the viewer's window does with the user's input: the camera (orbit or
// fly), the display toggles, picking and measuring, animation playback,
// screenshots and exports, and the texts over the view (help, status line,
// failures, the pick labels).
//
// With printing on, every action also goes to standard output as one line
// ("edges on", "pick NAME face 3 ...", "camera X Y Z"), so scripts and tests
// can follow what the window does.
class vz_ViewerControls {
public:
    // None of the arguments is owned; all must outlive the controls.
    vz_ViewerControls(vz_InteractiveWindow& view, vz_Scene& scene, vz_ViewerContent& content,
                      vz_Model& keyLight, vz_Model& fillLight, bool printing);
    ~vz_ViewerControls();
    vz_ViewerControls(const vz_ViewerControls&) = delete;
    vz_ViewerControls& operator=(const vz_ViewerControls&) = delete;

    // Lines shown at the bottom of the view until the next action, and
    // written to standard error (the readers have written their own reports
    // there already).
    void showFailure(const std::string& text);
    // Once per frame before drawing: animation, labels, camera report.
    void beforeFrame(double seconds);

    // Whether the next frames change by themselves (an animation playing,
    // a camera flying or in a transition, a screenshot waiting): the loop
    // then draws on without waiting for input.
    bool isMoving() const;

    // The key help as the on-screen help and --help list it.
    static const char* keyHelp();

private:
    void handle(const vz_InputEvent& event);
    void handleKey(const vz_InputEvent& event);
    void pickAt(int x, int y);
    void clearPicks();
    void applyDrawFlags();
    void setLighting(bool on);
    void buildGrid();
    void takeScreenshot();
    void writeScreenshot();
    void exportModel(int format);
    void status(const std::string& text);  // the status line (and stdout when printing)
    void useFly(bool on);

    // Area, volume and centroid of a closed mesh through the solid module,
    // worked out at its first pick and kept: a skinned mesh keeps the
    // figures of the pose it had then.
    struct MassFigures {
        bool closed = false;
        double area = 0.0;
        double volume = 0.0;
        vz_Vector centroid;
    };
    const MassFigures& massOf(const vz_IndexFaceSet& faceSet);

    vz_InteractiveWindow& view;
    vz_Scene& scene;
    vz_ViewerContent& content;
    vz_Model& keyLight;   // taken out of the scene while lighting is off
    vz_Model& fillLight;
    const bool printing;
    int listenerId = 0;

    vz_OrbitManipulator orbit;
    vz_FlyManipulator fly;
    bool flying = false;

    bool faces = true, edges = false, points = false, smooth = true, lighting = true;
    bool backfaces = true;  // back faces drawn too
    bool grid = false;
    int background = 0;
    bool help = false;
    bool playing = true;
    double speed = 1.0;
    double animationTime = 0.0;
    int shotCount = 0;
    int shotPending = 0;  // loop turns since a screenshot was asked for (0: none)
    vz_Vector lastCamera;
    bool cameraReported = false;

    // Where a press went down: a release there (no drag) picks.
    int pressX = -1, pressY = -1;

    struct Pick {
        vz_Model* model = nullptr;  // not owned: the content's
        vz_Vector point;
    };
    std::vector<Pick> picks;  // at most two: the second gives the distance

    std::map<const vz_IndexFaceSet*, MassFigures> massCache;  // keys not owned: the content's

    vz_Text helpText;     // the keys' column
    vz_Text helpActions;  // what they do
    vz_Text statusText;
    vz_Text failureText;
    vz_Text pickLabels[2];
    vz_Text distanceLabel;

    // The ground grid and the axes; in the scene while grid is on.
    vz_LineSet gridLines;
    vz_LineSet axisLines[3];
    vz_Model gridModel{&gridLines};
    vz_Model axisModels[3] = {vz_Model(&axisLines[0]), vz_Model(&axisLines[1]), vz_Model(&axisLines[2])};
};
