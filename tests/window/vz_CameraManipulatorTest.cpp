// SPDX-License-Identifier: MIT
// Camera manipulators on their own: no window, no GL. The scene's camera is
// moved through the manipulators' operations and events; what the camera
// then shows is worked out with the CPU view geometry and checked against
// plain plane tests in the camera's own axes.
#include <gtest/gtest.h>

#include <FL/Enumerations.H>

#include <cmath>
#include <vector>

#include <vz/model/vz_SphereBoundary.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/window/vz_FlyManipulator.h>
#include <vz/window/vz_OrbitManipulator.h>
#include <vz/window/vz_ViewGeometry.h>
#include <vz/window/vz_Window.h>

namespace {

// Bound for values that should agree up to double rounding. The scene's coordinates are around
// 100, so this leaves ample room; tests that chain many steps loosen it by a factor.
constexpr double kTight = 1e-9;

// Three models spread out, a camera looking at the middle one from +z.
struct World {
    // The scene, the models and the ray-pick callback are linked by the addresses of members, so a
    // World has to stay where it was built: copying or moving one would leave those pointers aimed
    // at the old object.
    World() {
        // Placed before it is focused, because the direction depends on where the camera stands.
        // The position is off the z axis, about 120.5 units from the origin, so the starting view
        // is slightly turned and tilted.
        camera.glPlace(10.0, 5.0, 120.0);
        camera.glFocus(0.0, 0.0, 0.0);
        scene.setCamera(&camera);
        cube.glPlace(-30.0, 0.0, 0.0);
        ball.glPlace(0.0, 0.0, 0.0);
        far.glPlace(25.0, 10.0, -40.0);
        // The sphere is shared with ball, so the size is changed on the model: radius 8 times
        // scale 2 gives 16 here, while ball stays at 8.
        far.setScale(2.0);
        for (vz_Model* m : {&cube, &ball, &far}) {
            m->setPickable(true);
            scene.addModel(m);
        }
    }
    // Puts a manipulator to work on the scene in a view of this size, with
    // the CPU ray pick as the point-under-cursor finder.
    void attach(vz_CameraManipulator& m, int width = 400, int height = 300) {
        // The manipulator is left with the scene's address and a callback that captures this.
        // Declare the World before the manipulator in a test, so that the manipulator is destroyed
        // first.
        m.setScene(&scene);
        m.setViewSize(width, height);
        m.setRayPick([this](const vz_Vector& o, const vz_Vector& d, vz_RayHit* hit) {
            return pick.pickRay(&scene, o, d, hit);
        });
    }
    // Built afresh on each call, so it reflects the camera and projection of that moment. The size
    // has to match the one given to attach, or the window coordinates of the two do not
    // correspond; the defaults are the same.
    vz_ViewGeometry view(int width = 400, int height = 300) const {
        return vz_ViewGeometry(&scene, width, height);
    }

    // Members end in reverse order of declaration: the models go before the shapes they point to,
    // and the scene goes last. The shapes also have to come first because the models' initializers
    // take their addresses.
    vz_Scene scene;
    vz_Block box{10.0, 10.0, 10.0};
    vz_Sphere sphere{12, 8.0};
    vz_Model camera, cube{&box}, ball{&sphere}, far{&sphere};
    vz_CpuPick pick;
};

// A snapshot by value, which stays put while the camera moves on. Position, direction and up fix
// the whole pose; comparing vectors avoids the trouble of different angles describing the same
// orientation.
struct Pose {
    vz_Vector position, direction, up;
};

Pose poseOf(const vz_Model& m) { return {m.getPos(), m.getDirVec(), m.getUpDirVec()}; }

// The tolerance holds for each component separately. Callers pass 0.0 where the value must not
// have changed at all, not even by rounding.
void expectNear(const vz_Vector& a, const vz_Vector& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectSamePose(const Pose& a, const Pose& b, double tolerance) {
    expectNear(a.position, b.position, tolerance);
    expectNear(a.direction, b.direction, tolerance);
    expectNear(a.up, b.up, tolerance);
}

// Button -1 stands for no button, as in drag and wheel events. A clicks value of 2 on a press
// marks the second press of a double click.
vz_InputEvent mouse(vz_EventKind kind, int x, int y, int button = -1, int modifiers = 0,
                    int clicks = 1) {
    vz_InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    e.modifiers = modifiers;
    e.clicks = clicks;
    return e;
}

// A drag of the given button from (x0, y0) to (x1, y1) in a few steps.
void drag(vz_CameraManipulator& m, int button, int modifiers, int x0, int y0, int x1, int y1) {
    // The press is what tells the manipulator which button and modifiers started the drag; the
    // drag events that follow carry no button.
    m.handleEvent(mouse(VZ_EVENT_PRESS, x0, y0, button, modifiers));
    // Multiplying before dividing keeps the integer steps even and makes the last one land on the
    // end point: from 150 to 230 the x values are 170, 190, 210 and 230. The release is then at
    // the same place and adds no motion.
    for (int i = 1; i <= 4; ++i) {
        m.handleEvent(mouse(VZ_EVENT_DRAG, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, -1,
                            modifiers));
    }
    m.handleEvent(mouse(VZ_EVENT_RELEASE, x1, y1, button, modifiers));
}

TEST(OrbitManipulator, TurntableKeepsTheDistanceAndNeverRolls) {
    World w;
    vz_OrbitManipulator orbit;
    w.attach(orbit);
    // Target and distance are taken once before the loop, so each pass is compared with the start
    // and small errors that add up over the 500 steps would show.
    const vz_Vector target = orbit.getTarget();
    const double distance = orbit.getDistance();
    for (int i = 0; i < 500; ++i) {
        // The vertical part runs through -3 to 3 and sums to zero over seven steps, so the pitch
        // wobbles instead of running into its limit, while the head keeps turning the same way.
        orbit.rotate(37.0, (i % 7) - 3.0);
        EXPECT_NEAR((w.camera.getPos() - target).length(), distance, 1e-9 * distance);
        // Compared exactly: the turntable is to leave the bank at zero, not merely close to it.
        EXPECT_EQ(w.camera.getOrientation().bank, 0.0);
        EXPECT_GT(w.camera.getUpDirVec().y, 0.0);  // the up side stays up
        // Going the orbit distance along the view direction must arrive at the target. The length
        // check above would pass for a camera on the right sphere that looks elsewhere.
        expectNear(w.camera.getPos() + w.camera.getDirVec() * distance, target, 1e-9 * distance);
    }
    // Pitch stops at the limit: the camera never goes over the top.
    orbit.rotate(0.0, -100000.0);
    // A negative vertical drag takes the camera below its target and raises the pitch, so the huge
    // step ends at the positive limit instead of turning the camera upside down.
    EXPECT_NEAR(w.camera.getOrientation().pitch, orbit.getPitchLimit(), 1e-12);
    EXPECT_GT(w.camera.getUpDirVec().y, 0.0);
}

TEST(OrbitManipulator, TrackballKeepsTheDistanceAndTheTarget) {
    World w;
    vz_OrbitManipulator orbit(VZ_ORBIT_TRACKBALL);
    w.attach(orbit);
    const vz_Vector target = orbit.getTarget();
    const double distance = orbit.getDistance();
    for (int i = 0; i < 200; ++i) {
        orbit.rotate(23.0, 41.0);  // through the poles and round again
        // Bank and up side are left unchecked here, unlike for the turntable: a trackball has no
        // pitch limit and may well be upside down after passing a pole.
        EXPECT_NEAR((w.camera.getPos() - target).length(), distance, 1e-9 * distance);
        expectNear(w.camera.getPos() + w.camera.getDirVec() * distance, target, 1e-8 * distance);
    }
}

TEST(OrbitManipulator, DragsToTheRightTurnTheCameraToTheLeftOfTheTarget) {
    for (vz_OrbitStyle style : {VZ_ORBIT_TURNTABLE, VZ_ORBIT_TRACKBALL}) {
        World w;
        // Moved onto the z axis before attaching, so that the signs of x and y alone tell which
        // way the camera went.
        w.camera.glPlace(0.0, 0.0, 100.0);
        w.camera.glFocus(0.0, 0.0, 0.0);
        vz_OrbitManipulator orbit(style);
        w.attach(orbit);
        orbit.rotate(50.0, 0.0);
        EXPECT_LT(w.camera.getPos().x, -1.0) << "style " << style;
        // The -50 takes back the horizontal turn of the first call, which leaves the vertical drag
        // to be judged by itself.
        orbit.rotate(-50.0, 60.0);  // dragging down looks from above
        EXPECT_GT(w.camera.getPos().y, 1.0) << "style " << style;
    }
}

// Every drag undone by the drag back, through the default bindings.
TEST(OrbitManipulator, ADragThenTheInverseDragReturnsToTheStart) {
    // One drag binding for each row, so a failure names the button and modifier that broke; the
    // modifiers are sent with the drag events as well as with the press.
    struct Case {
        const char* name;
        vz_OrbitStyle style;
        int button;
        int modifiers;
    };
    const Case cases[] = {
        {"turntable rotate", VZ_ORBIT_TURNTABLE, VZ_MOUSE_LEFT, VZ_MOD_NONE},
        {"trackball rotate", VZ_ORBIT_TRACKBALL, VZ_MOUSE_LEFT, VZ_MOD_NONE},
        {"right pan", VZ_ORBIT_TURNTABLE, VZ_MOUSE_RIGHT, VZ_MOD_NONE},
        {"shift-left pan", VZ_ORBIT_TURNTABLE, VZ_MOUSE_LEFT, VZ_MOD_SHIFT},
        {"middle zoom", VZ_ORBIT_TURNTABLE, VZ_MOUSE_MIDDLE, VZ_MOD_NONE},
        {"ctrl-left zoom", VZ_ORBIT_TRACKBALL, VZ_MOUSE_LEFT, VZ_MOD_CTRL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        vz_OrbitManipulator orbit(c.style);
        w.attach(orbit);
        const Pose start = poseOf(w.camera);
        const vz_Vector target = orbit.getTarget();
        drag(orbit, c.button, c.modifiers, 150, 120, 230, 60);
        // Guards against a binding that does nothing: without motion, the comparison with the
        // start would pass for free.
        EXPECT_GT((w.camera.getPos() - start.position).length(), 1.0);  // it did move
        // The drag back, from where the first ended, by the same steps reversed.
        orbit.handleEvent(mouse(VZ_EVENT_PRESS, 230, 60, c.button, c.modifiers));
        // Retraces the waypoints of drag backwards: (210, 75), (190, 90), (170, 105), (150, 120).
        // Rotations about different axes do not commute, so going back by another route could
        // leave a trackball turned even though the pointer is home.
        for (int i = 3; i >= 0; --i) {
            orbit.handleEvent(mouse(VZ_EVENT_DRAG, 150 + 80 * i / 4, 120 - 60 * i / 4, -1,
                                    c.modifiers));
        }
        orbit.handleEvent(mouse(VZ_EVENT_RELEASE, 150, 120, c.button, c.modifiers));
        expectSamePose(poseOf(w.camera), start, kTight * 100.0);
        expectNear(orbit.getTarget(), target, kTight * 100.0);
    }
}

TEST(OrbitManipulator, PanMovesCameraAndTargetTogetherWithThePointer) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "ortho" : "perspective");
        World w;
        if (ortho) {
            // 160 by 120 units on 400 by 300 pixels is 0.4 units a pixel both ways, so the pan of
            // 30 and -12 pixels below amounts to 12 and 4.8 units.
            const vz_Ortho box(-80.0, 80.0, -60.0, 60.0, 0.0, 1000.0);
            w.scene.setProjection(&box);
        }
        vz_OrbitManipulator orbit;
        w.attach(orbit);
        const vz_Vector target = orbit.getTarget();
        const vz_Vector position = w.camera.getPos();
        const vz_Vector direction = w.camera.getDirVec();
        vz_Vector before, after;
        // The old target is the point to watch: in perspective, a pan that matches the pointer at
        // the target's depth moves nearer points by more pixels and farther ones by fewer.
        ASSERT_TRUE(w.view().spaceToWindow(target, &before));
        orbit.pan(30.0, -12.0);
        ASSERT_TRUE(w.view().spaceToWindow(target, &after));
        // The old target follows the pointer; camera and target moved alike.
        EXPECT_NEAR(after.x - before.x, 30.0, 1e-9);
        EXPECT_NEAR(after.y - before.y, -12.0, 1e-9);
        // Equal shifts of camera and target mean that the distance and the line of sight are both
        // kept.
        expectNear(orbit.getTarget() - target, w.camera.getPos() - position, kTight);
        expectNear(w.camera.getDirVec(), direction, 0.0);  // panning never turns
    }
}

// The world point under the cursor stays under it while zooming, whether
// it is found on a face, on the scene's bounds or at the target's depth.
TEST(OrbitManipulator, ZoomKeepsThePointUnderTheCursorInPlace) {
    // The rayPick flag chooses how the point is found, and fractional notches show that the zoom
    // is continuous rather than in whole steps.
    struct Case {
        const char* name;
        bool ortho;
        bool rayPick;
        int x, y;
        double notches;
    };
    const Case cases[] = {
        {"face, in", false, true, 200, 150, 3.0},
        {"face, out", false, true, 190, 160, -2.0},
        {"bounds without a pick", false, false, 120, 140, 2.5},
        {"empty corner", false, true, 5, 5, 4.0},
        {"ortho, in", true, true, 60, 200, 3.0},
        {"ortho, out", true, false, 330, 40, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        if (c.ortho) {
            const vz_Ortho box(-80.0, 80.0, -60.0, 60.0, 0.0, 1000.0);
            w.scene.setProjection(&box);
        }
        vz_OrbitManipulator orbit;
        w.attach(orbit);
        // Has to follow attach, which installs the pick. Without one, pointUnder must still answer
        // from the scene's bounds.
        if (!c.rayPick) orbit.setRayPick(nullptr);
        vz_Vector point;
        // Asked before the zoom, since afterwards the same pixel could be answered with a
        // different point, and the test would compare the zoom with itself.
        ASSERT_TRUE(orbit.pointUnder(c.x, c.y, &point));
        const double before = (w.camera.getPos() - point).length();
        orbit.zoomAt(c.x, c.y, c.notches);
        vz_Vector onScreen;
        ASSERT_TRUE(w.view().spaceToWindow(point, &onScreen));
        EXPECT_NEAR(onScreen.x, c.x, 1e-6);
        EXPECT_NEAR(onScreen.y, c.y, 1e-6);
        // In perspective each notch multiplies the distance to the point by the zoom factor, so -2
        // notches divide it by the factor squared. In an orthographic view the eye's distance does
        // not set the scale, so only the screen position is checked.
        if (!c.ortho) {
            EXPECT_NEAR((w.camera.getPos() - point).length(),
                        before * std::pow(orbit.getZoomFactor(), c.notches), 1e-9 * before);
        }
    }
}

TEST(OrbitManipulator, WheelTowardsTheScreenZoomsIn) {
    World w;
    vz_OrbitManipulator orbit;
    w.attach(orbit);
    const double distance = orbit.getDistance();
    vz_InputEvent notch = mouse(VZ_EVENT_WHEEL, 200, 150);
    notch.wheelY = -1;  // away from the user
    EXPECT_TRUE(orbit.handleEvent(notch));
    // One wheel step of -1 counts as one whole notch inwards; the sign is turned round between the
    // event and zoomAt.
    EXPECT_NEAR(orbit.getDistance(), distance * orbit.getZoomFactor(), 1e-9 * distance);
    orbit.setWheelZoom(false);
    // With wheel zoom off the event is reported as not used, so a caller can tell it was left
    // alone.
    EXPECT_FALSE(orbit.handleEvent(notch));
}

TEST(OrbitManipulator, DoubleClickCentresOnThePickedPoint) {
    World w;
    vz_OrbitManipulator orbit;
    w.attach(orbit);
    vz_Vector cubeOnScreen;
    ASSERT_TRUE(w.view().spaceToWindow(w.cube.getPos(), &cubeOnScreen));
    const vz_Angle angle = w.camera.getOrientation();
    const double distance = orbit.getDistance();
    // Cut to whole pixels, as a real pointer would be. The picked point is therefore only near the
    // middle of the cube's face, which is why the target is checked by its depth and not against
    // the cube's centre.
    const int x = static_cast<int>(cubeOnScreen.x), y = static_cast<int>(cubeOnScreen.y);
    orbit.handleEvent(mouse(VZ_EVENT_PRESS, x, y, VZ_MOUSE_LEFT, 0, 1));
    orbit.handleEvent(mouse(VZ_EVENT_RELEASE, x, y, VZ_MOUSE_LEFT));
    // Only the clicks value of 2 separates this press from the first one; the release between them
    // ends the drag that the first press began.
    orbit.handleEvent(mouse(VZ_EVENT_PRESS, x, y, VZ_MOUSE_LEFT, 0, 2));
    vz_Vector centre;
    ASSERT_TRUE(w.view().spaceToWindow(orbit.getTarget(), &centre));
    EXPECT_NEAR(centre.x, 200.0, 1e-6);
    // For a view of height 300 that row is 300 - 1 - 150 = 149, while the column is simply 400 / 2
    // = 200.
    EXPECT_NEAR(centre.y, 149.0, 1e-6);  // the view axis meets row h - 1 - h / 2
    // The target lies on the cube's front face; orientation and distance kept.
    EXPECT_NEAR(orbit.getTarget().z, 5.0, 1e-6);
    EXPECT_NEAR(orbit.getDistance(), distance, 1e-6 * distance);
    // Exact, because centring shifts the camera sideways and does not turn it.
    EXPECT_EQ(w.camera.getOrientation().head, angle.head);
}

TEST(OrbitManipulator, BindingsCanBeChanged) {
    vz_OrbitManipulator orbit;
    // Bindings belong to the manipulator alone, so no scene is attached here.
    EXPECT_EQ(orbit.getDragAction(VZ_MOUSE_LEFT, VZ_MOD_NONE), VZ_ACTION_ROTATE);
    EXPECT_EQ(orbit.getDragAction(VZ_MOUSE_RIGHT, VZ_MOD_NONE), VZ_ACTION_PAN);
    EXPECT_EQ(orbit.getDragAction(VZ_MOUSE_LEFT, VZ_MOD_SHIFT), VZ_ACTION_PAN);
    EXPECT_EQ(orbit.getDragAction(VZ_MOUSE_RIGHT, VZ_MOD_ALT), VZ_ACTION_PAN);  // falls back
    orbit.bindDrag(VZ_MOUSE_RIGHT, VZ_MOD_NONE, VZ_ACTION_ZOOM);
    orbit.bindDrag(VZ_MOUSE_LEFT, VZ_MOD_SHIFT, VZ_ACTION_NONE);
    EXPECT_EQ(orbit.getDragAction(VZ_MOUSE_RIGHT, VZ_MOD_NONE), VZ_ACTION_ZOOM);
    // Binding shift-left to no action removes that entry rather than silencing it: the lookup
    // falls back to the plain left button, which still rotates.
    EXPECT_EQ(orbit.getDragAction(VZ_MOUSE_LEFT, VZ_MOD_SHIFT), VZ_ACTION_ROTATE);
}

TEST(CameraManipulator, TheApplicationCanPlaceTheCameraInBetween) {
    World w;
    vz_OrbitManipulator orbit;
    w.attach(orbit);
    orbit.rotate(40.0, 10.0);
    const double distance = orbit.getDistance();
    // The application moves the camera; the manipulator carries on from there.
    w.camera.glPlace(0.0, 50.0, 50.0);
    w.camera.glFocus(-30.0, 0.0, 0.0);
    // The target is not a remembered point but the spot ahead of the camera at the remembered
    // distance. The point focused on here is about 76.8 units away, and the manipulator does not
    // take that over as its distance.
    const vz_Vector ahead = w.camera.getPos() + w.camera.getDirVec() * distance;
    expectNear(orbit.getTarget(), ahead, 1e-9);
    orbit.rotate(15.0, 0.0);
    EXPECT_NEAR((w.camera.getPos() - ahead).length(), distance, 1e-9);
    expectNear(w.camera.getPos() + w.camera.getDirVec() * distance, ahead, 1e-9);
}

// Each model's world bounding sphere lies inside the four side planes (and
// between near and far) of the view after fitting, and the sphere around
// them all touches at least one side: the fit is tight, not merely far away.
TEST(CameraManipulator, FitToAllPutsEveryBoundingSphereInsideTheView) {
    // The shapes of window matter because the tighter side changes: the height limits a wide view
    // and the width a tall one.
    struct Case {
        const char* name;
        int width, height;
        bool ortho;
        vz_Vector look;  // direction of view kept by the fit
    };
    const Case cases[] = {
        {"wide perspective", 800, 300, false, vz_Vector(0.0, 0.0, -1.0)},
        {"tall perspective", 300, 800, false, vz_Vector(1.0, -0.5, -0.3)},
        {"square perspective", 400, 400, false, vz_Vector(-0.2, 0.9, 0.1)},
        {"wide ortho", 800, 300, true, vz_Vector(0.3, 0.2, -1.0)},
        {"tall ortho", 300, 800, true, vz_Vector(0.0, -1.0, 0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        if (c.ortho) {
            const vz_Ortho box(-5.0, 5.0, -5.0, 5.0, 0.0, 10.0);  // far too small at first
            w.scene.setProjection(&box);
        } else {
            const vz_Perspective lens(0.7, 50.0, 60.0);  // the planes cut the scene at first
            w.scene.setProjection(&lens);
        }
        // The look vectors are not of unit length, so the expected direction is normalized before
        // it is compared below.
        w.camera.glVec(c.look);
        vz_OrbitManipulator orbit;
        w.attach(orbit, c.width, c.height);
        ASSERT_TRUE(orbit.fitToAll());
        expectNear(w.camera.getDirVec(), [&] { vz_Vector d = c.look; d.unitize(); return d; }(),
                   1e-9);

        const vz_Vector eye = w.camera.getPos(), forward = w.camera.getDirVec();
        // With forward (0, 0, -1) and up (0, 1, 0) this cross product gives (1, 0, 0); the other
        // order would point left.
        const vz_Vector up = w.camera.getUpDirVec(), right = cross(forward, up);
        double nearPlane = 0.0, farPlane = 0.0, tan_v = 0.0, tan_h = 0.0;
        double halfWidth = 0.0, halfHeight = 0.0;
        if (c.ortho) {
            // Read again after the fit, since fitting replaces the near and far planes, and the
            // box as well in an orthographic view.
            const auto* box = dynamic_cast<const vz_Ortho*>(w.scene.getProjection());
            ASSERT_NE(box, nullptr);
            nearPlane = box->getNear(), farPlane = box->getFar();
            // Right and top serve as half sizes, which takes the fitted box to be symmetric about
            // the view axis.
            halfWidth = box->getRight(), halfHeight = box->getTop();
            EXPECT_NEAR(halfWidth / halfHeight, double(c.width) / c.height, 1e-12);
        } else {
            const auto* lens = dynamic_cast<const vz_Perspective*>(w.scene.getProjection());
            ASSERT_NE(lens, nullptr);
            nearPlane = lens->getNear(), farPlane = lens->getFar();
            // The field of view is vertical and in radians. The horizontal half-angle follows
            // through its tangent, not the angle itself: at 800 by 300 the tangent is 8/3 times as
            // large.
            tan_v = std::tan(lens->getFovy() / 2.0);
            tan_h = tan_v * c.width / c.height;
        }
        // Slack of each sphere to the nearest side plane.
        auto slack = [&](const vz_SphereBoundary& s) {
            // The result is positive for a sphere inside the sides, zero when it touches one and
            // negative when it sticks out. Each call also checks the sphere against the near and
            // far planes, so calling it is a test in itself.
            const vz_Vector d = s.getStartCenter() - eye;
            const double x = dot(d, right), y = dot(d, up), depth = dot(d, forward);
            const double r = s.getRadius();
            EXPECT_GE(depth - r, nearPlane - 1e-9);
            EXPECT_LE(depth + r, farPlane + 1e-9);
            if (c.ortho) return std::min(halfWidth - std::fabs(x), halfHeight - std::fabs(y)) - r;
            // Distance to the plane through the eye at half-angle atan(t).
            auto side = [&](double offset, double t) {
                // With depth 100, t = 0.75 and offset 15 this is (75 - 15) / 1.25 = 48, so a
                // sphere of radius 48 just touches. The absolute offset covers the opposite side
                // with the same formula.
                return (depth * t - std::fabs(offset)) / std::sqrt(1.0 + t * t);
            };
            return std::min(side(x, tan_h), side(y, tan_v)) - r;
        };
        for (const vz_Model* m : w.scene.getModels()) {
            vz_SphereBoundary s;
            ASSERT_TRUE(worldBoundingSphere(*m, &s));
            EXPECT_GE(slack(s), -1e-9);
        }
        vz_SphereBoundary all;
        ASSERT_TRUE(sceneBoundingSphere(w.scene, &all));
        // Zero in either direction: a positive slack would mean the camera stands too far back, a
        // negative one that the sphere is cut.
        EXPECT_NEAR(slack(all), 0.0, 1e-9 * all.getRadius());
    }
}

TEST(CameraManipulator, WorldBoundingSpheresFollowPlacementAndScale) {
    World w;
    vz_SphereBoundary s;
    ASSERT_TRUE(worldBoundingSphere(w.far, &s));
    expectNear(s.getStartCenter(), vz_Vector(25.0, 10.0, -40.0), 1e-9);
    EXPECT_NEAR(s.getRadius(), 16.0, 1e-5);  // radius 8, scale 2
    ASSERT_TRUE(worldBoundingSphere(w.cube, &s));
    EXPECT_NEAR(s.getRadius(), 5.0 * std::sqrt(3.0), 1e-5);  // half-diagonal of the box
    vz_Model lamp;  // no shape: no bounds
    // The false return is how callers learn that a model has nothing to frame.
    EXPECT_FALSE(worldBoundingSphere(lamp, &s));
    vz_SphereBoundary a, b, ab;
    a.setStartCenter(vz_Vector(0.0, 0.0, 0.0));
    a.setRadius(1.0);
    b.setStartCenter(vz_Vector(10.0, 0.0, 0.0));
    b.setRadius(3.0);
    // Along x the spheres cover -1 to 1 and 7 to 13. Together that is -1 to 13, so the centre is 6
    // and the radius 7; averaging the two centres would give 5 and miss.
    enclosingSphere(a, b, &ab);
    expectNear(ab.getStartCenter(), vz_Vector(6.0, 0.0, 0.0), 1e-12);
    EXPECT_NEAR(ab.getRadius(), 7.0, 1e-12);
}

TEST(CameraManipulator, FitToAModelFramesThatModelOnly) {
    World w;
    vz_OrbitManipulator orbit;
    w.attach(orbit);
    ASSERT_TRUE(orbit.fitToModel(w.far));
    expectNear(orbit.getTarget(), w.far.getPos(), 1e-9);
    const auto* lens = dynamic_cast<const vz_Perspective*>(w.scene.getProjection());
    ASSERT_NE(lens, nullptr);
    // The side planes touch the sphere at a tangent, so the sine applies and not the tangent: with
    // a 60 degree view, 16 / 0.5 = 32, whereas the tangent would give 27.7 and cut the sphere. The
    // view is wider than high, so the vertical angle decides.
    EXPECT_NEAR(orbit.getDistance(), 16.0 / std::sin(lens->getFovy() / 2.0), 1e-4);
}

TEST(CameraManipulator, TransitionsEndWhereTheJumpWouldHaveGone) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "ortho" : "perspective");
        // Two equal worlds, so the jump's result is at hand as the goal while the other is still
        // on its way.
        World jumpWorld, smoothWorld;
        if (ortho) {
            const vz_Ortho box(-5.0, 5.0, -5.0, 5.0, 0.0, 10.0);
            jumpWorld.scene.setProjection(&box);
            smoothWorld.scene.setProjection(&box);
        }
        vz_OrbitManipulator jump, smooth;
        jumpWorld.attach(jump);
        smoothWorld.attach(smooth);
        ASSERT_TRUE(jump.fitToAll());
        // Set before the fit, which then only plans the move; the camera travels in the calls to
        // advance.
        smooth.setTransitionTime(1.0);
        const Pose start = poseOf(smoothWorld.camera);
        ASSERT_TRUE(smooth.fitToAll());
        expectSamePose(poseOf(smoothWorld.camera), start, 0.0);  // nothing moves before time passes
        smooth.advance(0.5);
        EXPECT_TRUE(smooth.isInTransition());
        const double halfway = (smoothWorld.camera.getPos() - start.position).length();
        // Measuring from the smooth world's start is valid for both, as they began in the same
        // pose.
        const double whole = (jumpWorld.camera.getPos() - start.position).length();
        EXPECT_NEAR(halfway, whole / 2.0, whole * 1e-6);  // eased: half the way at half the time
        // The total is now 1.1 of 1.0 seconds. The excess must be cut off at the goal, not carried
        // beyond it.
        smooth.advance(0.6);
        EXPECT_FALSE(smooth.isInTransition());
        expectSamePose(poseOf(smoothWorld.camera), poseOf(jumpWorld.camera), 1e-9);
        if (ortho) {
            const auto* a = dynamic_cast<const vz_Ortho*>(jumpWorld.scene.getProjection());
            const auto* b = dynamic_cast<const vz_Ortho*>(smoothWorld.scene.getProjection());
            ASSERT_TRUE(a != nullptr && b != nullptr);
            // Exact equality: the last step has to set the goal's own box, not a blend that comes
            // close to it.
            EXPECT_EQ(b->getLeft(), a->getLeft());
            EXPECT_EQ(b->getTop(), a->getTop());
            EXPECT_EQ(b->getFar(), a->getFar());
        }
        // Home without a home set fits; with one it comes back.
        smooth.setTransitionTime(0.0);
        smooth.setHome();
        // Leaves the fitted view just stored as home, so that the return below has something to
        // undo.
        smooth.rotate(80.0, 20.0);
        ASSERT_TRUE(smooth.home());
        expectSamePose(poseOf(smoothWorld.camera), poseOf(jumpWorld.camera), 1e-9);
    }
}

TEST(CameraManipulator, TheApplicationMovingTheCameraStopsATransition) {
    World w;
    vz_OrbitManipulator orbit;
    w.attach(orbit);
    orbit.setTransitionTime(1.0);
    ASSERT_TRUE(orbit.fitToAll());
    orbit.advance(0.3);
    w.camera.glPlace(1.0, 2.0, 300.0);
    // The camera is no longer where the transition left it, so this step must give up the move
    // instead of blending on and overwriting the new position.
    orbit.advance(0.3);
    EXPECT_FALSE(orbit.isInTransition());
    expectNear(w.camera.getPos(), vz_Vector(1.0, 2.0, 300.0), 0.0);
}

// The code is a character for letter keys or an FLTK constant such as FL_Up; losing the focus has
// no key and passes 0.
vz_InputEvent key(vz_EventKind kind, int code) {
    vz_InputEvent e;
    e.kind = kind;
    e.key = code;
    return e;
}

TEST(FlyManipulator, HeldKeysMoveByTimeAndSpeed) {
    World w;
    vz_FlyManipulator fly;
    w.attach(fly);
    fly.setSpeed(10.0);
    const vz_Vector start = w.camera.getPos();
    const vz_Vector forward = w.camera.getDirVec();
    // A press only marks the key as held. Motion happens in advance, by speed times time: 10 * 0.5
    // = 5 units.
    fly.handleEvent(key(VZ_EVENT_KEY_PRESS, 'w'));
    fly.advance(0.5);
    expectNear(w.camera.getPos(), start + forward * 5.0, 1e-9);
    fly.handleEvent(key(VZ_EVENT_KEY_RELEASE, 'w'));
    fly.advance(1.0);
    expectNear(w.camera.getPos(), start + forward * 5.0, 1e-9);  // released: stands still
    // Walking stays level.
    fly.setWalking(true);
    // The camera looks slightly down, so 20 units along its true direction would lower it by about
    // 0.8; the height stays the same only if walking drops the vertical part.
    const double height = w.camera.getPos().y;
    fly.handleEvent(key(VZ_EVENT_KEY_PRESS, 'w'));
    fly.handleEvent(key(VZ_EVENT_KEY_PRESS, 'd'));
    fly.handleEvent(key(VZ_EVENT_KEY_PRESS, 'e'));
    fly.advance(2.0);
    EXPECT_NEAR(w.camera.getPos().y, height, 1e-9);
    EXPECT_GT((w.camera.getPos() - start).length(), 20.0);
    // Losing the focus stops every held key.
    fly.handleEvent(key(VZ_EVENT_UNFOCUS, 0));
    // Three keys are still down at this point. Their releases would go to another window once the
    // focus is lost, so without this rule the camera would drift on.
    const vz_Vector stopped = w.camera.getPos();
    fly.advance(1.0);
    expectNear(w.camera.getPos(), stopped, 0.0);
}

TEST(FlyManipulator, KeysCanBeRebound) {
    World w;
    vz_FlyManipulator fly;
    w.attach(fly);
    fly.setSpeed(2.0);
    fly.bindKey('w', VZ_FLY_NONE);
    fly.bindKey('i', VZ_FLY_FORWARD);
    EXPECT_EQ(fly.getKeyMove('w'), VZ_FLY_NONE);
    const vz_Vector start = w.camera.getPos();
    const vz_Vector forward = w.camera.getDirVec();
    fly.handleEvent(key(VZ_EVENT_KEY_PRESS, 'w'));
    fly.advance(1.0);
    // The key is held, but its move was taken away; it stays down for the rest of the test and
    // must add nothing later either.
    expectNear(w.camera.getPos(), start, 0.0);
    fly.handleEvent(key(VZ_EVENT_KEY_PRESS, 'i'));
    fly.handleEvent(key(VZ_EVENT_KEY_PRESS, FL_Up));  // a second key for the same move
    fly.handleEvent(key(VZ_EVENT_KEY_RELEASE, 'i'));
    fly.advance(1.0);  // still held by the arrow
    // Holding is tracked for each key, not for each move: releasing 'i' must not cancel the
    // forward move that the arrow still asks for. One second at speed 2 gives 2 units.
    expectNear(w.camera.getPos(), start + forward * 2.0, 1e-9);
}

TEST(FlyManipulator, SpeedFollowsTheSceneSizeAndLookingNeverRolls) {
    World w;
    vz_FlyManipulator fly;
    w.attach(fly);
    vz_SphereBoundary all;
    ASSERT_TRUE(sceneBoundingSphere(w.scene, &all));
    // Holds while no speed has been set. At half the radius a second, crossing the whole bounding
    // sphere takes four seconds, whatever the scene's size.
    EXPECT_NEAR(fly.getSpeed(), all.getRadius() / 2.0, 1e-12);
    const vz_Vector position = w.camera.getPos();
    drag(fly, VZ_MOUSE_LEFT, 0, 100, 100, 180, 40);
    expectNear(w.camera.getPos(), position, 0.0);  // looking turns, it does not move
    EXPECT_EQ(w.camera.getOrientation().bank, 0.0);
    EXPECT_NE(w.camera.getOrientation().head, 0.0);
}

}  // namespace
