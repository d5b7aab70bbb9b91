// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/window/vz_CameraManipulator.h>

// What a drag does.
enum vz_CameraAction : int {
    // The drag does nothing.
    VZ_ACTION_NONE = 0,
    VZ_ACTION_ROTATE = 1,  // turn about the target
    VZ_ACTION_PAN = 2,     // move camera and target across the view
    VZ_ACTION_ZOOM = 3,    // dolly towards the target (drag up: closer)
};

// How rotating turns the camera.
enum vz_OrbitStyle : int {
    // About the world's vertical (y) axis and the camera's horizontal axis:
    // the camera never rolls, and its pitch stays within the pitch limit.
    VZ_ORBIT_TURNTABLE = 0,
    // Freely about the axis across the drag, through the target: any
    // orientation can be reached, roll included.
    VZ_ORBIT_TRACKBALL = 1,
};

// Turns, pans and zooms the camera about a target point. Default bindings:
// left drag rotates, right drag and shift + left drag pan, middle drag and
// ctrl + left drag zoom, the wheel zooms towards the point under the cursor,
// and a double click with the left button centres the view on the point
// under it.
class VZ_EXPORT vz_OrbitManipulator : public vz_CameraManipulator {
public:
    // The default bindings above, rotating in the given style.
    explicit vz_OrbitManipulator(vz_OrbitStyle style = VZ_ORBIT_TURNTABLE);

    // May be switched at any time; the next drag uses the new style.
    void setStyle(vz_OrbitStyle s) { style = s; }
    vz_OrbitStyle getStyle() const { return style; }

    // Binds a drag with the button (vz_MouseButton) and exactly these
    // modifiers (vz_ModifierKey bits) to an action; VZ_ACTION_NONE unbinds.
    void bindDrag(int button, int modifiers, vz_CameraAction action);
    // The action of a drag; a combination not bound takes the binding of the
    // button without modifiers.
    vz_CameraAction getDragAction(int button, int modifiers) const;
    // Whether the wheel zooms, and whether a left double click centres the
    // view; both on by default.
    void setWheelZoom(bool on) { wheelZoom = on; }
    bool getWheelZoom() const { return wheelZoom; }
    void setDoubleClickCentre(bool on) { doubleClickCentre = on; }
    bool getDoubleClickCentre() const { return doubleClickCentre; }

    // Radians the camera turns per pixel of drag (0.008 by default).
    void setRotateSpeed(double radiansPerPixel) { rotateSpeed = radiansPerPixel; }
    double getRotateSpeed() const { return rotateSpeed; }
    // The distance to the point zoomed at is multiplied by this per notch
    // towards it (and divided by it per notch away); ignored unless in (0, 1).
    void setZoomFactor(double perNotch);
    double getZoomFactor() const { return zoomFactor; }
    // Turntable: the largest pitch (radians) either way; ignored unless in (0, pi/2).
    void setPitchLimit(double radians);
    double getPitchLimit() const { return pitchLimit; }

    // What drags do, for the application to call as well. Pixels as the
    // pointer moved: x to the right, y downward.
    void rotate(double dx, double dy);
    void pan(double dx, double dy);
    // Notches towards (positive) or away from (negative) the world point
    // under window point (x, y); that point stays under (x, y). A
    // perspective moves the camera; an ortho view scales its box.
    void zoomAt(double x, double y, double notches);
    // The same towards the target (an ortho box: about its centre).
    void zoom(double notches);
    // Moves the target to the point under (x, y), keeping the camera's
    // orientation and distance (through a transition when one is set).
    bool centreOn(double x, double y);

    bool handleEvent(const vz_InputEvent& event) override;

private:
    struct Binding {
        int button;
        int modifiers;
        vz_CameraAction action;
    };

    vz_OrbitStyle style;
    std::vector<Binding> bindings;
    bool wheelZoom = true;
    bool doubleClickCentre = true;
    double rotateSpeed = 0.008;
    double zoomFactor = 0.85;
    double pitchLimit = 1.5533430342749532;  // 89 degrees
    // Pixels of drag that count as one zoom notch.
    static constexpr double kPixelsPerNotch = 20.0;

    // The drag in progress.
    vz_CameraAction dragAction = VZ_ACTION_NONE;
    int dragButton = -1;
    int lastX = 0;
    int lastY = 0;
};
