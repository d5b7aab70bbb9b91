// SPDX-License-Identifier: MIT
// The interactive view under Xvfb: input made by the X server itself
// (pointer warps, XTEST through xdotool) reaches the application as events
// with the frame loop of the README (renderFrame, then Fl::wait for about a
// frame), none lost however fast it comes; the view follows its window;
// multisampling; and the picture after a scripted orbit, pan and zoom.
//
// The tests that point or type hold the display's input lock, so test
// programs running side by side do not move each other's pointer.
#include <gtest/gtest.h>
// After GoogleTest: X11 defines None as a macro.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ImageWriters.h>
#include "support/TestDisplay.h"
#include <vz/window/vz_InteractiveWindow.h>
#include <vz/window/vz_OrbitManipulator.h>
#include <vz/window/vz_ViewGeometry.h>

namespace {

bool xdotoolAvailable() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

void pump(double seconds) {
    const int steps = static_cast<int>(seconds / 0.01) + 1;
    for (int i = 0; i < steps; ++i) Fl::wait(0.01);
}

template <class Pred>
bool pumpUntil(Pred done, double seconds = 10.0) {
    const int steps = static_cast<int>(seconds / 0.01);
    for (int i = 0; i < steps && !done(); ++i) Fl::wait(0.01);
    return done();
}

vz_Material flat(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);  // ambient only: an exact colour without lights
    m.setDiffuse(0.0f, 0.0f, 0.0f);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    m.setEmission(r, g, b);
    return m;
}

// A lit scene: a sphere at the origin and a box beside it, camera on +z.
struct Stage : vz_Scene {
    Stage() {
        camera.glPlace(0.0, 0.0, 100.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -1.0, -2.0);
        addModel(&lamp);
        vz_Material red;
        red.setDiffuse(0.9f, 0.1f, 0.1f);
        ball.assignMaterial(red);
        ball.setSmoothShading(true);
        ball.setPickable(true);
        addModel(&ball);
        vz_Material teal;
        teal.setDiffuse(0.1f, 0.7f, 0.7f);
        cube.assignMaterial(teal);
        cube.glPlace(18.0, -4.0, 0.0);
        cube.glSetAngle(0.5, 0.3, 0.0);
        cube.setPickable(true);
        addModel(&cube);
        setBackgroundColor(0.1f, 0.1f, 0.2f);
    }
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Sphere sphere{24, 10.0};
    vz_Block box{8.0, 8.0, 8.0};
    vz_Model camera, lamp{&light}, ball{&sphere}, cube{&box};
};

// A shown top-level window holding an interactive view that fills it. Input
// tests place it where the other programs' input tests place theirs; the
// others at the left, where nothing else is shown while they hold both locks.
struct Shown {
    static constexpr int kInputX = 660;
    static constexpr int kInputY = 420;
    static constexpr int kPictureX = 0;
    static constexpr int kPictureY = 420;

    Shown(int width, int height, bool resizable = false, int x = kPictureX, int y = kPictureY) {
        top = std::make_unique<Fl_Window>(x, y, width, height, "vz interactive test");
        view = std::make_unique<vz_InteractiveWindow>(0, 0, width, height, "view");
        top->end();
        if (resizable) top->resizable(view.get());
        top->show();
        view->show();
        view->attachScene(&stage);
        frame();
        pump(0.05);
    }
    ~Shown() {
        view.reset();
        top.reset();
        pump(0.05);
    }
    // One pass of the README's loop.
    void frame() {
        view->renderFrame(true);
        Fl::wait(1.0 / 60.0);
    }
    // Redraws and waits until the frame is on show.
    void draw() {
        view->redraw();
        Fl::flush();
        pump(0.05);
    }
    void pointAt(int x, int y) const {
        XWarpPointer(fl_display, None, RootWindow(fl_display, fl_screen), 0, 0, 0, 0,
                     top->x() + x, top->y() + y);
        XSync(fl_display, False);
        pump(0.1);
    }
    // Runs the README's loop, collecting events, until done says so (or
    // after a long time, when something was lost).
    template <class Done>
    std::vector<vz_InputEvent> collect(Done done) {
        std::vector<vz_InputEvent> all;
        for (int i = 0; i < 1200 && !done(all); ++i) {
            frame();
            const std::vector<vz_InputEvent>& batch = view->takeEvents();
            all.insert(all.end(), batch.begin(), batch.end());

        }
        return all;
    }

    Stage stage;
    std::unique_ptr<Fl_Window> top;
    std::unique_ptr<vz_InteractiveWindow> view;
};

int count(const std::vector<vz_InputEvent>& events, vz_EventKind kind) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [kind](const vz_InputEvent& e) { return e.kind == kind; }));
}

class InteractiveInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testdisplay::displayAvailable()) GTEST_SKIP() << testdisplay::kNoDisplayMessage;
        if (!xdotoolAvailable()) GTEST_SKIP() << "xdotool is not installed: input is not simulated";
        lock = std::make_unique<testdisplay::DisplayLock>(testdisplay::kInputLock);
        shown = std::make_unique<Shown>(300, 200, false, Shown::kInputX, Shown::kInputY);
        shown->pointAt(150, 100);
        shown->view->takeEvents();
    }
    void TearDown() override {
        shown.reset();
        lock.reset();
    }
    // Starts an xdotool command that runs while the loop goes on.
    static void inBackground(const std::string& arguments) {
        ASSERT_EQ(std::system(("xdotool " + arguments + " &").c_str()), 0);
    }

    std::unique_ptr<testdisplay::DisplayLock> lock;
    std::unique_ptr<Shown> shown;
};

TEST_F(InteractiveInput, InstantaneousClicksAreNeverLost) {
    inBackground("click --repeat 20 --delay 0 1");  // back to back
    const std::vector<vz_InputEvent> events = shown->collect(
        [](const std::vector<vz_InputEvent>& e) { return count(e, VZ_EVENT_RELEASE) >= 20; });
    EXPECT_EQ(count(events, VZ_EVENT_PRESS), 20);
    EXPECT_EQ(count(events, VZ_EVENT_RELEASE), 20);
    int held = 0;
    for (const vz_InputEvent& e : events) {
        if (e.kind == VZ_EVENT_PRESS) {
            EXPECT_EQ(e.button, VZ_MOUSE_LEFT);
            EXPECT_EQ(e.buttons, VZ_BUTTON_LEFT_BIT);
            EXPECT_GE(e.clicks, 1);
            EXPECT_EQ(held++, 0) << "a press before the previous release";
        }
        if (e.kind == VZ_EVENT_RELEASE) {
            EXPECT_EQ(e.buttons, 0);
            EXPECT_EQ(held--, 1);
        }
        if (e.kind == VZ_EVENT_PRESS || e.kind == VZ_EVENT_RELEASE) {
            EXPECT_EQ(e.x, 150);
            EXPECT_EQ(e.y, 100);
        }
    }
}

TEST_F(InteractiveInput, FastWheelNotchesAreNeverLost) {
    inBackground("click --repeat 5 --delay 0 5");  // button 5: towards the user
    const std::vector<vz_InputEvent> events = shown->collect(
        [](const std::vector<vz_InputEvent>& e) { return count(e, VZ_EVENT_WHEEL) >= 5; });
    EXPECT_EQ(count(events, VZ_EVENT_WHEEL), 5);
    int notches = 0;
    for (const vz_InputEvent& e : events)
        if (e.kind == VZ_EVENT_WHEEL) notches += e.wheelY;
    EXPECT_EQ(notches, 5);
}

TEST_F(InteractiveInput, KeysArriveWithTheirModifiersTextAndReleases) {
    // A click gives the view the keyboard focus, which key releases need.
    ASSERT_EQ(std::system("xdotool click 1"), 0);
    shown->collect([](const std::vector<vz_InputEvent>& e) { return count(e, VZ_EVENT_RELEASE) > 0; });
    inBackground("key shift+a ctrl+b F5");
    const std::vector<vz_InputEvent> events = shown->collect([](const std::vector<vz_InputEvent>& e) {
        return std::any_of(e.begin(), e.end(), [](const vz_InputEvent& k) {
            return k.kind == VZ_EVENT_KEY_RELEASE && k.key == FL_F + 5;
        });
    });
    struct Expected {
        vz_EventKind kind;
        int key;
        int modifiers;  // -1: not checked (xdotool lets go of the modifier first)
        const char* text;
    };
    const Expected expected[] = {
        {VZ_EVENT_KEY_PRESS, 'a', VZ_MOD_SHIFT, "A"},
        {VZ_EVENT_KEY_RELEASE, 'a', -1, nullptr},
        {VZ_EVENT_KEY_PRESS, 'b', VZ_MOD_CTRL, nullptr},
        {VZ_EVENT_KEY_RELEASE, 'b', -1, nullptr},
        {VZ_EVENT_KEY_PRESS, FL_F + 5, VZ_MOD_NONE, nullptr},
        {VZ_EVENT_KEY_RELEASE, FL_F + 5, VZ_MOD_NONE, nullptr},
    };
    // In this order, each once, among the modifier keys' own events.
    std::size_t at = 0;
    for (const Expected& x : expected) {
        const auto it = std::find_if(events.begin() + at, events.end(), [&](const vz_InputEvent& e) {
            return e.kind == x.kind && e.key == x.key;
        });
        ASSERT_NE(it, events.end()) << "key " << x.key << " kind " << x.kind;
        if (x.modifiers >= 0) {
            EXPECT_EQ(it->modifiers, x.modifiers) << "key " << x.key;
        }
        if (x.text != nullptr) {
            EXPECT_EQ(it->text, x.text);
        }
        at = static_cast<std::size_t>(it - events.begin()) + 1;
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [&](const vz_InputEvent& e) { return e.kind == x.kind && e.key == x.key; }),
                  1)
            << "key " << x.key << " recorded more than once";
    }
}

TEST_F(InteractiveInput, ARealDragTurnsTheCameraThroughTheManipulator) {
    vz_OrbitManipulator orbit;
    shown->view->attachManipulator(&orbit);
    const vz_Vector start = shown->stage.camera.getPos();
    inBackground("mousedown 1 sleep 0.05 mousemove_relative 40 0 sleep 0.05 mousemove_relative 40 10 sleep 0.05 mouseup 1");
    const std::vector<vz_InputEvent> events = shown->collect(
        [](const std::vector<vz_InputEvent>& e) { return count(e, VZ_EVENT_RELEASE) > 0; });
    ASSERT_GE(count(events, VZ_EVENT_DRAG), 1);
    for (const vz_InputEvent& e : events)
        if (e.kind == VZ_EVENT_DRAG) {
            EXPECT_EQ(e.buttons, VZ_BUTTON_LEFT_BIT);
        }
    EXPECT_LT(shown->stage.camera.getPos().x, start.x - 1.0);  // turned to the left of the target
    EXPECT_NEAR((shown->stage.camera.getPos()).length(), 100.0, 1e-9);
    shown->view->attachManipulator(nullptr);
}

// Batches, edges and listeners, fed by hand: no display input involved.
TEST(InteractiveEvents, BatchesEdgesAndListenersSeeEveryEventInOrder) {
    vz_InteractiveWindow view(0, 0, 100, 100, "not shown");
    std::vector<int> heard;
    const int id = view.addEventListener([&](const vz_InputEvent& e) { heard.push_back(e.kind); });
    vz_InputEvent press;
    press.kind = VZ_EVENT_PRESS;
    press.button = VZ_MOUSE_LEFT;
    vz_InputEvent release = press;
    release.kind = VZ_EVENT_RELEASE;
    vz_InputEvent wheel;
    wheel.kind = VZ_EVENT_WHEEL;
    wheel.wheelY = -2;
    vz_InputEvent key;
    key.kind = VZ_EVENT_KEY_PRESS;
    key.key = 'x';
    for (const vz_InputEvent& e : {press, release, wheel, wheel, key}) view.recordEvent(e);
    EXPECT_FALSE(view.wasButtonPressed(VZ_MOUSE_LEFT));  // nothing taken yet
    const std::vector<vz_InputEvent>& batch = view.takeEvents();
    ASSERT_EQ(batch.size(), 5u);
    EXPECT_EQ(heard, (std::vector<int>{VZ_EVENT_PRESS, VZ_EVENT_RELEASE, VZ_EVENT_WHEEL,
                                       VZ_EVENT_WHEEL, VZ_EVENT_KEY_PRESS}));
    EXPECT_TRUE(view.wasButtonPressed(VZ_MOUSE_LEFT));
    EXPECT_TRUE(view.wasButtonReleased(VZ_MOUSE_LEFT));
    EXPECT_FALSE(view.wasButtonPressed(VZ_MOUSE_RIGHT));
    EXPECT_TRUE(view.wasKeyPressed('x'));
    EXPECT_FALSE(view.wasKeyReleased('x'));
    EXPECT_EQ(view.getWheelNotches(), -4);
    EXPECT_TRUE(view.removeEventListener(id));
    EXPECT_FALSE(view.removeEventListener(id));
    view.recordEvent(key);
    EXPECT_EQ(heard.size(), 5u);
    EXPECT_TRUE(view.takeEvents().size() == 1 && !view.wasButtonPressed(VZ_MOUSE_LEFT));
    EXPECT_TRUE(view.takeEvents().empty());
}

TEST(InteractiveEvents, AnUntakenQueueKeepsTheNewestEventsAndCountsTheRest) {
    vz_InteractiveWindow view(0, 0, 100, 100, "not shown");
    vz_InputEvent move;
    move.kind = VZ_EVENT_MOVE;
    for (std::size_t i = 0; i < kEventQueueLimit + 5; ++i) {
        move.x = static_cast<int>(i);
        view.recordEvent(move);
    }
    EXPECT_EQ(view.getDroppedEventCount(), 5u);
    const std::vector<vz_InputEvent>& batch = view.takeEvents();
    ASSERT_EQ(batch.size(), kEventQueueLimit);
    EXPECT_EQ(batch.front().x, 5);
    EXPECT_EQ(batch.back().x, static_cast<int>(kEventQueueLimit + 4));
}

TEST(InteractiveEvents, AManipulatorAndItsViewMayEndInEitherOrder) {
    Stage stage;
    vz_InputEvent wheel;
    wheel.kind = VZ_EVENT_WHEEL;
    wheel.wheelY = -1;
    {
        vz_InteractiveWindow view(0, 0, 100, 100, "not shown");
        view.attachScene(&stage);
        {
            vz_OrbitManipulator orbit;
            view.attachManipulator(&orbit);
            EXPECT_EQ(view.getManipulator(), &orbit);
        }
        EXPECT_EQ(view.getManipulator(), nullptr);  // it left the view
        view.recordEvent(wheel);
    }
    vz_OrbitManipulator orbit;
    {
        vz_InteractiveWindow view(0, 0, 100, 100, "not shown");
        view.attachScene(&stage);
        view.attachManipulator(&orbit);
        EXPECT_NE(orbit.getHolder(), nullptr);
    }
    EXPECT_EQ(orbit.getHolder(), nullptr);
    vz_Vector point;
    EXPECT_TRUE(orbit.pointUnder(50, 50, &point));  // the view is gone: the scene's bounds answer
    vz_InteractiveWindow a(0, 0, 100, 100, "a"), b(0, 0, 100, 100, "b");
    a.attachManipulator(&orbit);
    b.attachManipulator(&orbit);
    EXPECT_EQ(a.getManipulator(), nullptr);  // one view at a time
    EXPECT_EQ(b.getManipulator(), &orbit);
}

class InteractiveView : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testdisplay::displayAvailable()) GTEST_SKIP() << testdisplay::kNoDisplayMessage;
        // In the order the capture tests take them. The input lock keeps the
        // pointer still and the input tests' windows away while a large
        // window is shown.
        captureLock = std::make_unique<testdisplay::DisplayLock>(testdisplay::kCaptureLock);
        inputLock = std::make_unique<testdisplay::DisplayLock>(testdisplay::kInputLock);
    }
    void TearDown() override {
        shown.reset();
        inputLock.reset();
        captureLock.reset();
    }
    std::unique_ptr<testdisplay::DisplayLock> captureLock;
    std::unique_ptr<testdisplay::DisplayLock> inputLock;
    std::unique_ptr<Shown> shown;
};

// The bounding box of the pixels that are not background.
struct Extent {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Extent extentOf(const vz_Image& image, int bgR, int bgG, int bgB) {
    Extent e;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            if (std::abs(image.getR(x, y) - bgR) + std::abs(image.getG(x, y) - bgG) +
                    std::abs(image.getB(x, y) - bgB) <= 6)
                continue;
            e.left = std::min(e.left, x), e.right = std::max(e.right, x);
            e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
        }
    return e;
}

TEST_F(InteractiveView, AResizeReachesTheViewportWhenFollowing) {
    for (bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "following" : "not following");
        shown = std::make_unique<Shown>(400, 400, true);
        shown->stage.removeModel(&shown->stage.cube);
        shown->stage.ball.assignMaterial(flat(1.0f, 1.0f, 1.0f));
        shown->stage.setBackgroundColor(0.0f, 0.0f, 0.0f);
        shown->view->setFollowWindow(follow);
        shown->view->takeEvents();
        shown->top->resize(shown->top->x(), shown->top->y(), 900, 600);
        pump(0.1);
        shown->draw();
        vz_Image image;
        ASSERT_TRUE(shown->view->captureImage(&image, VZ_CAPTURE_FRONT_BUFFER));
        const std::vector<vz_InputEvent>& events = shown->view->takeEvents();
        const auto resize = std::find_if(events.begin(), events.end(), [](const vz_InputEvent& e) {
            return e.kind == VZ_EVENT_RESIZE;
        });
        ASSERT_NE(resize, events.end());
        EXPECT_EQ(resize->width, 900);
        EXPECT_EQ(resize->height, 600);
        if (!follow) {
            // A view left alone keeps drawing at the size it was given.
            EXPECT_EQ(image.getWidth(), 400);
            shown.reset();
            continue;
        }
        ASSERT_EQ(image.getWidth(), 900);
        ASSERT_EQ(image.getHeight(), 600);
        const Extent e = extentOf(image, 0, 0, 0);
        const double width = e.right - e.left + 1, height = e.bottom - e.top + 1;
        EXPECT_NEAR(width, height, 2.0);  // round, not stretched
        EXPECT_NEAR((e.left + e.right) / 2.0, 449.5, 1.5);
        EXPECT_NEAR((e.top + e.bottom) / 2.0, 299.5, 1.5);
        // The vertical field of view is kept: the ball keeps its height in pixels
        // scaled by 600 / 400.
        const double radius = 10.0, distance = 100.0, fovy = 0.6981317007977318;
        const double expected = 600.0 * radius / (distance * std::tan(fovy / 2.0));
        EXPECT_NEAR(height, expected, 3.0);
        shown.reset();
    }
}

TEST_F(InteractiveView, AnOrthoBoxKeepsItsScaleWhenTheViewIsResized) {
    shown = std::make_unique<Shown>(400, 300, true);
    const vz_Ortho box(-40.0, 40.0, -30.0, 30.0, 0.0, 1000.0);
    shown->stage.setProjection(&box);
    shown->view->setFollowWindow(true);
    shown->top->resize(shown->top->x(), shown->top->y(), 600, 200);
    pump(0.1);
    const auto* now = dynamic_cast<const vz_Ortho*>(shown->stage.getProjection());
    ASSERT_NE(now, nullptr);
    EXPECT_DOUBLE_EQ(now->getLeft(), -60.0);
    EXPECT_DOUBLE_EQ(now->getRight(), 60.0);
    EXPECT_DOUBLE_EQ(now->getBottom(), -20.0);
    EXPECT_DOUBLE_EQ(now->getTop(), 20.0);
}

// The CPU view geometry the manipulators use agrees with the engine's GL queries.
TEST_F(InteractiveView, CpuGeometryAgreesWithTheEngine) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "ortho" : "perspective");
        shown = std::make_unique<Shown>(320, 240);
        if (ortho) {
            const vz_Ortho box(-50.0, 30.0, -20.0, 40.0, 1.0, 500.0);
            shown->stage.setProjection(&box);
        }
        shown->stage.camera.glPlace(30.0, 20.0, 90.0);
        shown->stage.camera.glFocus(0.0, 0.0, 0.0);
        shown->stage.camera.loSetAngle(0.0, 0.0, 0.3);
        shown->draw();
        const vz_ViewGeometry cpu(&shown->stage, 320, 240);
        for (const vz_Vector& p : {vz_Vector(0.0, 0.0, 0.0), vz_Vector(10.0, -5.0, 3.0),
                                   vz_Vector(-20.0, 15.0, -30.0)}) {
            vz_Vector gl, mine;
            ASSERT_TRUE(shown->view->spaceToWindow(p, &gl));
            ASSERT_TRUE(cpu.spaceToWindow(p, &mine));
            EXPECT_NEAR(mine.x, gl.x, 1e-4);  // GL keeps its matrices in floats
            EXPECT_NEAR(mine.y, gl.y, 1e-4);
            EXPECT_NEAR(mine.z, gl.z, 1e-6);
            // The ray through that window point passes through p.
            vz_Vector origin, direction;
            ASSERT_TRUE(cpu.windowToRay(gl.x, gl.y, &origin, &direction));
            const vz_Vector off = (p - origin).rejectFrom(direction);
            EXPECT_LT(off.length(), 1e-4);
        }
        shown.reset();
    }
}

TEST_F(InteractiveView, MultisamplingSmoothsEdgesOrFallsBack) {
    // Pixels along the edges of a tilted white box on black that are neither.
    auto mixedPixels = [](const vz_Image& image) {
        int mixed = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x) {
                const int r = image.getR(x, y);
                if (r > 20 && r < 235) ++mixed;
            }
        return mixed;
    };
    int counts[2] = {0, 0};
    for (int samples : {0, 4}) {
        shown = std::make_unique<Shown>(200, 200);
        shown->stage.removeModel(&shown->stage.ball);
        shown->stage.cube.glPlace(0.0, 0.0, 0.0);
        shown->stage.cube.glSetAngle(0.0, 0.0, 0.4);
        shown->stage.cube.assignMaterial(flat(1.0f, 1.0f, 1.0f));
        shown->stage.setBackgroundColor(0.0f, 0.0f, 0.0f);
        const bool got = shown->view->setMultisample(samples);
        EXPECT_EQ(got, samples > 0 && shown->view->getSampleCount() > 0);
        if (samples > 0 && !got) {
            EXPECT_EQ(shown->view->getSampleCount(), 0);
            EXPECT_TRUE(shown->view->shown());  // fell back, still on show
            GTEST_SKIP() << "the display offers no multisampled visual";
        }
        if (samples > 0) {
            EXPECT_GE(shown->view->getSampleCount(), 2);
        }
        pumpUntil([&] { return shown->view->isViewOpen(); });
        // The window's pixels are read as the display holds them: a window
        // of another test program passing over this one for a moment spoils
        // one reading, not the next ones.
        for (int attempt = 0; attempt < 5; ++attempt) {
            shown->draw();
            vz_Image image;
            ASSERT_TRUE(shown->view->captureImage(&image, VZ_CAPTURE_FRONT_BUFFER));
            counts[samples > 0] = mixedPixels(image);
            const bool expected = samples > 0 ? counts[1] >= 40 : counts[0] <= 4;
            if (expected) break;
            pump(0.2);
        }
        shown.reset();
    }
    EXPECT_LE(counts[0], 4);
    EXPECT_GE(counts[1], 40);  // the box's four edges, about 25 pixels each
}

// Compares a picture whole with tests/window/reference/<name>.png: at most
// 0.5 % of the pixels may differ by more than 6 in a channel (the lit sphere
// goes through float rounding). On a mismatch the picture is written to
// $VZ_TEST_OUTPUT (default /tmp/vz-reference-diffs); VZ_UPDATE_REFERENCES=1
// writes it as the new reference instead.
::testing::AssertionResult matchesReference(const vz_Image& actual, const std::string& name) {
    std::string dir = __FILE__;
    dir = dir.substr(0, dir.find_last_of('/')) + "/reference";
    const std::string path = dir + "/" + name + ".png";
    const char* update = std::getenv("VZ_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        if (!writeImagePNG(path, actual)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    vz_Image expected;
    if (!readImagePNG(path, expected)) return ::testing::AssertionFailure() << "no reference " << path;
    const char* out = std::getenv("VZ_TEST_OUTPUT");
    const std::string failed = std::string(out != nullptr ? out : "/tmp/vz-reference-diffs") + "/" + name + ".png";
    if (expected.getWidth() != actual.getWidth() || expected.getHeight() != actual.getHeight()) {
        writeImagePNG(failed, actual);
        return ::testing::AssertionFailure() << "size differs from " << path << "; picture in " << failed;
    }
    long differing = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x) {
            const int d = std::max({std::abs(actual.getR(x, y) - expected.getR(x, y)),
                                    std::abs(actual.getG(x, y) - expected.getG(x, y)),
                                    std::abs(actual.getB(x, y) - expected.getB(x, y))});
            if (d > 6) ++differing;
        }
    const long allowed = static_cast<long>(0.005 * actual.getWidth() * actual.getHeight());
    if (differing <= allowed) return ::testing::AssertionSuccess();
    writeImagePNG(failed, actual);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << path
                                         << "; picture in " << failed;
}

// A scripted orbit, pan and zoom, fed as events through the view to an
// orbit manipulator, ends in a known picture.
TEST_F(InteractiveView, OrbitPanAndZoomEndInTheReferencePicture) {
    shown = std::make_unique<Shown>(320, 240);
    // The capture takes the engine's own last frame, never the screen where
    // another program's window may lie over this one.
    shown->view->setKeepShownFrame(true);
    vz_OrbitManipulator orbit;
    shown->view->attachManipulator(&orbit);
    auto send = [&](vz_EventKind kind, int x, int y, int button = -1, int wheel = 0) {
        vz_InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = button;
        e.clicks = 1;
        e.wheelY = wheel;
        shown->view->recordEvent(e);
    };
    send(VZ_EVENT_PRESS, 100, 100, VZ_MOUSE_LEFT);  // orbit
    for (int i = 1; i <= 10; ++i) send(VZ_EVENT_DRAG, 100 + 8 * i, 100 + 3 * i);
    send(VZ_EVENT_RELEASE, 180, 130, VZ_MOUSE_LEFT);
    send(VZ_EVENT_PRESS, 160, 120, VZ_MOUSE_RIGHT);  // pan
    for (int i = 1; i <= 5; ++i) send(VZ_EVENT_DRAG, 160 - 6 * i, 120 + 2 * i);
    send(VZ_EVENT_RELEASE, 130, 130, VZ_MOUSE_RIGHT);
    for (int i = 0; i < 3; ++i) send(VZ_EVENT_WHEEL, 200, 110, -1, -1);  // zoom in at a point
    shown->draw();
    vz_Image image;
    ASSERT_TRUE(shown->view->captureImage(&image, VZ_CAPTURE_FRONT_BUFFER));
    EXPECT_TRUE(matchesReference(image, "orbit-pan-zoom"));
    shown->view->attachManipulator(nullptr);
}

}  // namespace
