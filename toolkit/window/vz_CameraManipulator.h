// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Angle.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_SphereBoundary.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/window/vz_InputEvent.h>

class vz_CameraManipulator;
class vz_DisplayLink;
class vz_Model;
class vz_ViewGeometry;

// Something that keeps a plain pointer to a manipulator (the view it is
// attached to). The manipulator calls manipulatorDestroyed at the start of
// its destruction; the holder must then drop its pointer.
class VZ_EXPORT vz_ManipulatorHolder {
public:
    // Called once, while the manipulator is being destroyed; the holder must
    // not use it afterwards.
    virtual void manipulatorDestroyed(vz_CameraManipulator* manipulator) = 0;

protected:
    // Not deleted through this interface.
    ~vz_ManipulatorHolder() = default;
};

// Moves the camera of a scene in answer to input events. The camera model
// is moved only through its placement operations (glPlace, glSetAngle,
// glShift, glRotateWithVec), so it stays an ordinary model; the application
// may place it itself at any time, and the manipulator then carries on from
// the pose it finds (keeping its distance to the point it turns about).
//
// A manipulator knows the scene it drives (the scene's camera and
// projection), the size of the view it works in and, optionally, a ray pick
// for the point under the cursor (a view's pickRay). vz_InteractiveWindow
// sets all three when a manipulator is attached; without a window, set them
// directly.
//
// The camera is expected to hang under no parent: the manipulator places it
// in its parent's coordinates, which are then world coordinates.
class VZ_EXPORT vz_CameraManipulator {
public:
    // A world-space ray pick: true with hit filled for the nearest face on the
    // ray origin + t * direction (t >= 0), as vz_Window::pickRay answers.
    using RayPick = std::function<bool(const vz_Vector& origin, const vz_Vector& direction,
                                       vz_RayHit* hit)>;

    // No scene, no view size and no ray pick: it moves nothing until a scene
    // is set.
    vz_CameraManipulator() = default;
    // Leaves the view it is attached to.
    virtual ~vz_CameraManipulator();
    vz_CameraManipulator(const vz_CameraManipulator&) = delete;
    vz_CameraManipulator& operator=(const vz_CameraManipulator&) = delete;

    // Not owned; must outlive its use here (null detaches).
    void setScene(vz_DisplayLink* scene);
    vz_DisplayLink* getScene() const { return scene; }
    void setViewSize(int width, int height);
    int getViewWidth() const { return viewWidth; }
    int getViewHeight() const { return viewHeight; }
    // Finds the nearest face on a world ray; empty falls back to the scene's bounds.
    void setRayPick(RayPick pick) { rayPick = std::move(pick); }
    // The one holder of a pointer to the manipulator (a view sets itself
    // when the manipulator is attached). A new holder makes the previous one
    // drop its pointer, so a manipulator is attached to one view at a time.
    void setHolder(vz_ManipulatorHolder* newHolder);
    vz_ManipulatorHolder* getHolder() const { return holder; }

    // One event, in the order they happened. True when the camera moved.
    virtual bool handleEvent(const vz_InputEvent& event) = 0;
    // Advances what runs in time (a transition, held movement keys) by this
    // many seconds; the view calls it before every frame.
    virtual void advance(double seconds);

    // The point the camera turns about and zooms towards by default: in
    // front of the camera, along its view direction, at getDistance().
    vz_Vector getTarget();
    double getDistance();
    // Turns the camera to look at the point from where it stands.
    bool setTarget(const vz_Vector& point);

    // Frames the spheres: the camera keeps its direction and moves so that
    // the sphere around them fills the view (the narrower of the vertical
    // and horizontal field for a perspective; the ortho box is resized around
    // it, keeping the view's aspect). The near and far planes are widened
    // when they would cut into the sphere. False (nothing moves) without a
    // scene or bounds.
    bool fitToAll();                       // every model the scene lists
    bool fitToModel(const vz_Model& model);  // one model's world bounding sphere
    bool fitToSphere(const vz_SphereBoundary& sphere);
    // Remembers the camera's pose (and target) as home; home() returns there,
    // or fits to all when no home was set.
    void setHome();
    bool home();
    // Seconds fit, home and centring take to move the camera there (0, the
    // default, moves it at once). Position and target move linearly, the
    // orientation by slerp, both eased in and out.
    void setTransitionTime(double seconds) { transitionTime = seconds > 0.0 ? seconds : 0.0; }
    double getTransitionTime() const { return transitionTime; }
    bool isInTransition() const { return transition.active; }

    // The world point under window point (x, y): the nearest face along the
    // view line found by the ray pick, else where the line enters the
    // scene's bounding sphere, else the line's point at the target's depth.
    bool pointUnder(double x, double y, vz_Vector* out);

protected:
    // The scene's camera, or null without a scene.
    vz_Model* getCamera() const;
    // Brings the target up to date with the camera: when the camera was
    // moved by someone else since the manipulator last placed it, the target
    // becomes the point at the kept distance in front of it, and a running
    // transition stops.
    void followCamera();
    // Records the camera's pose as the manipulator's own, after it moved it.
    void notePose();
    // Places the camera at position with the orientation angle.
    void placeCamera(const vz_Vector& position, const vz_Angle& angle);
    // Moves the camera to a pose, through a transition when one is set.
    void moveTo(const vz_Vector& position, const vz_Angle& angle, const vz_Vector& newTarget);
    // The scene's bounding sphere, or false.
    bool sceneBounds(vz_SphereBoundary* out) const;
    vz_ViewGeometry geometry() const;

    vz_Vector target;       // the point turned about, in world coordinates
    double distance = 0.0;  // camera to target; kept when the application moves the camera

private:
    struct Transition {
        bool active = false;
        double elapsed = 0.0;
        vz_Vector fromPosition, toPosition, fromTarget, toTarget;
        vz_Angle fromAngle, toAngle;
        bool box = false;  // an ortho box changes too: left, right, bottom, top, near, far
        double fromBox[6] = {};
        double toBox[6] = {};
    };

    vz_DisplayLink* scene = nullptr;  // not owned
    vz_ManipulatorHolder* holder = nullptr;  // not owned; told when the manipulator dies
    int viewWidth = 0;
    int viewHeight = 0;
    RayPick rayPick;
    bool posed = false;  // the manipulator has seen the camera's pose since setScene
    vz_Vector lastPosition;
    vz_Angle lastAngle;
    bool homeSet = false;
    vz_Vector homePosition, homeTarget;
    vz_Angle homeAngle;
    double transitionTime = 0.0;
    Transition transition;
};
