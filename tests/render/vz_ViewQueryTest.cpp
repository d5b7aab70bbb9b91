// SPDX-License-Identifier: MIT
// View queries for real, under Xvfb (Mesa llvmpipe): window <-> space
// conversions against the projection GL has loaded, the view line meeting a
// plane, and capture of the colour buffer into an image.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/render/vz_Plane.h>
#include "ViewQueryTestSupport.h"

using viewquery::flatMaterial;
using viewquery::kSize;
using viewquery::Near;
using viewquery::orthoDepth;
using viewquery::Square;
using viewquery::ViewQueryFixture;

namespace {

// Conversions go through float GL matrices read back as doubles.
constexpr double kPositionTolerance = 1e-3;
constexpr double kDepthTolerance = 1e-6;

const vz_Vector kUntouched(-777, -777, -777);

using ViewQueryTest = ViewQueryFixture;

// A camera off the axes, turned toward the origin, under a perspective.
class ViewQueryPerspectiveTest : public ViewQueryFixture {
protected:
    void SetUp() override {
        ViewQueryFixture::SetUp();
        camera.glPlace(20, 10, 60);
        camera.glFocus(0, 0, 0);
        scene.setCamera(&camera);
        scene.setProjection(&perspective);
        engine.attachScene(&scene);
    }
    vz_Model camera;
    vz_Perspective perspective;
};

}  // namespace

TEST_F(ViewQueryTest, SpaceToWindowPlacesPointsUnderTheOrthographicView) {
    engine.attachScene(&scene);
    struct Case {
        vz_Vector space;
        vz_Vector window;
    } cases[] = {
        {{0, 0, -50}, {32, 31, orthoDepth(50)}},
        {{-32, 32, -1}, {0, -1, 0}},
        {{10, -10, -101}, {42, 41, 1}},
        {{-20.5, 7.25, -26}, {11.5, 23.75, orthoDepth(26)}},
    };
    for (const Case& c : cases) {
        vz_Vector out = kUntouched;
        inFrame([&] { EXPECT_TRUE(engine.spaceToWindow(c.space, &out)); });
        EXPECT_TRUE(Near(out, c.window, kPositionTolerance));
    }
}

TEST_F(ViewQueryTest, WindowToPlaneMeetsTheViewLineWithThePlane) {
    engine.attachScene(&scene);
    vz_Plane facing;
    ASSERT_TRUE(facing.defineByNormal(vz_Vector(0, 0, -50), vz_Vector(0, 0, 1)));
    vz_Plane tilted;  // x + (z + 50) = 0
    ASSERT_TRUE(tilted.defineByNormal(vz_Vector(0, 0, -50), vz_Vector(1, 0, 1)));
    struct Case {
        const vz_Plane* plane;
        double x, y;
        vz_Vector expected;
    } cases[] = {
        {&facing, 42, 21, {10, 10, -50}},
        {&facing, 0, 0, {-32, 31, -50}},
        {&facing, 32.5, 40.5, {0.5, -9.5, -50}},
        {&tilted, 42, 21, {10, 10, -60}},
        {&tilted, 22, 31, {-10, 0, -40}},
    };
    for (const Case& c : cases) {
        vz_Vector out = kUntouched;
        inFrame([&] { EXPECT_TRUE(engine.windowToPlane(c.x, c.y, *c.plane, &out)); });
        EXPECT_TRUE(Near(out, c.expected, kPositionTolerance)) << c.x << ", " << c.y;
    }

    // Every view line of an orthographic view runs parallel to a plane
    // containing the viewing axis.
    vz_Plane alongView;
    ASSERT_TRUE(alongView.defineByNormal(vz_Vector(5, 0, 0), vz_Vector(1, 0, 0)));
    vz_Vector out = kUntouched;
    inFrame([&] { EXPECT_FALSE(engine.windowToPlane(10, 10, alongView, &out)); });
    EXPECT_TRUE(Near(out, kUntouched, 0));
}

TEST_F(ViewQueryPerspectiveTest, WindowToSpaceAndSpaceToWindowAreInverse) {
    const vz_Vector eye = camera.getGlobalPos();
    struct Case {
        double x, y, distance;
    } cases[] = {{32, 31, 40}, {0, 0, 30}, {63, 10, 100}, {5.5, 40.25, 72.5}, {50, 63, 2}};
    for (const Case& c : cases) {
        vz_Vector space = kUntouched;
        vz_Vector window = kUntouched;
        inFrame([&] {
            ASSERT_TRUE(engine.windowToSpace(c.x, c.y, c.distance, &space));
            ASSERT_TRUE(engine.spaceToWindow(space, &window));
        });
        EXPECT_NEAR((space - eye).length(), c.distance, kPositionTolerance);
        EXPECT_NEAR(window.x, c.x, kPositionTolerance) << c.x << ", " << c.y;
        EXPECT_NEAR(window.y, c.y, kPositionTolerance) << c.x << ", " << c.y;
    }
}

TEST_F(ViewQueryPerspectiveTest, ASpacePointComesBackFromItsWindowPointAndDistance) {
    // The camera looks at the origin, which therefore lies at the centre.
    const vz_Vector eye = camera.getGlobalPos();
    for (const vz_Vector& p : {vz_Vector(0, 0, 0), vz_Vector(-7, 3, 12), vz_Vector(15, -4, -30)}) {
        vz_Vector window = kUntouched;
        vz_Vector back = kUntouched;
        inFrame([&] {
            ASSERT_TRUE(engine.spaceToWindow(p, &window));
            ASSERT_TRUE(engine.windowToSpace(window.x, window.y, (p - eye).length(), &back));
        });
        EXPECT_GT(window.z, 0.0);
        EXPECT_LT(window.z, 1.0);
        EXPECT_TRUE(Near(back, p, kPositionTolerance));
    }
    vz_Vector centre = kUntouched;
    inFrame([&] { ASSERT_TRUE(engine.spaceToWindow(vz_Vector(0, 0, 0), &centre)); });
    EXPECT_NEAR(centre.x, 32, kPositionTolerance);
    EXPECT_NEAR(centre.y, 31, kPositionTolerance);
}

TEST_F(ViewQueryPerspectiveTest, WindowToSpaceAtDistanceZeroIsTheCamera) {
    vz_Vector out = kUntouched;
    inFrame([&] { ASSERT_TRUE(engine.windowToSpace(3, 50, 0.0, &out)); });
    EXPECT_TRUE(Near(out, vz_Vector(20, 10, 60), kPositionTolerance));
}

TEST_F(ViewQueryPerspectiveTest, WindowToPlaneFindsTheGroundUnderAWindowPoint) {
    vz_Plane ground;  // y = -5, seen from above
    ASSERT_TRUE(ground.defineByNormal(vz_Vector(0, -5, 0), vz_Vector(0, 1, 0)));
    for (auto [x, y] : {std::pair{32.0, 50.0}, {10.0, 60.0}, {60.0, 45.5}}) {
        vz_Vector hit = kUntouched;
        vz_Vector window = kUntouched;
        inFrame([&] {
            ASSERT_TRUE(engine.windowToPlane(x, y, ground, &hit));
            ASSERT_TRUE(engine.spaceToWindow(hit, &window));
        });
        EXPECT_NEAR(hit.y, -5, kPositionTolerance);
        EXPECT_NEAR(window.x, x, kPositionTolerance);
        EXPECT_NEAR(window.y, y, kPositionTolerance);
    }
}

TEST_F(ViewQueryPerspectiveTest, ConversionsLeaveTheModelviewAsTheyFoundIt) {
    inFrame([&] {
        GLdouble before[16];
        GLdouble after[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, before);
        vz_Vector out;
        vz_Plane plane;
        EXPECT_TRUE(engine.windowToSpace(10, 10, 50, &out));
        EXPECT_TRUE(engine.windowToPlane(10, 10, plane, &out));
        EXPECT_TRUE(engine.spaceToWindow(vz_Vector(1, 2, 3), &out));
        glGetDoublev(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;
    });
}

TEST_F(ViewQueryTest, ConversionsNeedingTheCameraFailWithoutAScene) {
    // spaceToWindow needs no scene: it uses the projection GL has loaded,
    // here the default 40-degree perspective, without a camera.
    vz_Plane plane;
    vz_Vector space = kUntouched;
    vz_Vector onPlane = kUntouched;
    vz_Vector window = kUntouched;
    inFrame([&] {
        EXPECT_FALSE(engine.windowToSpace(32, 32, 10, &space));
        EXPECT_FALSE(engine.windowToPlane(32, 32, plane, &onPlane));
        EXPECT_TRUE(engine.spaceToWindow(vz_Vector(0, 0, -50), &window));
    });
    EXPECT_TRUE(Near(space, kUntouched, 0));
    EXPECT_TRUE(Near(onPlane, kUntouched, 0));
    EXPECT_TRUE(Near(window, vz_Vector(32, 31, window.z), kPositionTolerance));
}

TEST_F(ViewQueryTest, ConversionsRefuseAPointInTheCameraPlaneAndANullResult) {
    engine.attachScene(&scene);
    vz_Perspective perspective;
    scene.setProjection(&perspective);
    vz_Plane plane;
    vz_Vector out = kUntouched;
    inFrame([&] {
        // A point level with the camera has no place in a perspective view.
        EXPECT_FALSE(engine.spaceToWindow(vz_Vector(5, 5, 0), &out));
        EXPECT_FALSE(engine.spaceToWindow(vz_Vector(0, 0, -5), nullptr));
        EXPECT_FALSE(engine.windowToSpace(1, 1, 1, nullptr));
        EXPECT_FALSE(engine.windowToPlane(1, 1, plane, nullptr));
    });
    EXPECT_TRUE(Near(out, kUntouched, 0));
}

TEST_F(ViewQueryTest, AnEmptyViewHasNoWindowPointsAndCapturesNoPixels) {
    engine.attachScene(&scene);
    engine.resizeView(0, 0);
    vz_Plane plane;
    vz_Vector out = kUntouched;
    vz_Image image(8, 8);
    bool captured = false;
    inFrame([&] {
        EXPECT_FALSE(engine.windowToSpace(0, 0, 10, &out));
        EXPECT_FALSE(engine.windowToPlane(0, 0, plane, &out));
        EXPECT_FALSE(engine.spaceToWindow(vz_Vector(0, 0, -50), &out));
        captured = engine.captureImage(&image, true);
    });
    EXPECT_TRUE(Near(out, kUntouched, 0));
    EXPECT_TRUE(captured);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
}

TEST_F(ViewQueryTest, ConversionsUseTheEnginesViewWhateverGlHoldsAtTheCall) {
    engine.attachScene(&scene);
    // A stray 16-pixel viewport and identity projection would put x = 0 at
    // the middle of those 16 pixels; the engine's own matrices put it at the
    // middle of the view, whether it trusts GL's state to survive or not.
    for (std::uint32_t generation : {1u, 3u}) {
        vz_Vector out = kUntouched;
        inFrame([&] {
            vz_GraphicsEngine::contextGeneration = generation;
            glViewport(0, 0, 16, 16);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            EXPECT_TRUE(engine.spaceToWindow(vz_Vector(0, 0, -0.5), &out));
            vz_GraphicsEngine::contextGeneration = 1;
            engine.resizeView(kSize, kSize);  // restore the view for the next frame
        });
        EXPECT_NEAR(out.x, 32, kPositionTolerance) << "generation " << generation;
    }
}

namespace {

// A red square at the top left and a green one at the bottom right of a
// blue background: the picture tells top from bottom and left from right.
class ViewQueryCaptureTest : public ViewQueryFixture {
protected:
    void SetUp() override {
        ViewQueryFixture::SetUp();
        scene.setBackgroundColor(0, 0, 1);
        scene.addModel(&topLeft.model);
        scene.addModel(&bottomRight.model);
        engine.attachScene(&scene);
    }

    // Every pixel of the image against the view's own read-back of its
    // last frame.
    ::testing::AssertionResult showsViewPicture(const vz_Image& image) {
        if (image.getWidth() != kSize || image.getHeight() != kSize)
            return ::testing::AssertionFailure()
                   << "image is " << image.getWidth() << " x " << image.getHeight();
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const GlTestView::Rgba p = view.pixel(x, y);
                if (image.getR(x, y) != p.r || image.getG(x, y) != p.g ||
                    image.getB(x, y) != p.b || image.getA(x, y) != 255)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << image.getR(x, y) << " "
                           << image.getG(x, y) << " " << image.getB(x, y) << " "
                           << image.getA(x, y) << ", view shows " << p;
            }
        }
        return ::testing::AssertionSuccess();
    }

    static void expectOrientation(const vz_Image& image) {
        struct Spot {
            int x, y, r, g, b;
        } spots[] = {{12, 12, 255, 0, 0}, {52, 52, 0, 255, 0}, {52, 12, 0, 0, 255}};
        for (const Spot& s : spots) {
            EXPECT_EQ(image.getR(s.x, s.y), s.r) << s.x << ", " << s.y;
            EXPECT_EQ(image.getG(s.x, s.y), s.g) << s.x << ", " << s.y;
            EXPECT_EQ(image.getB(s.x, s.y), s.b) << s.x << ", " << s.y;
        }
    }

    Square topLeft{-20, 20, -50, 8, flatMaterial(1, 0, 0)};
    Square bottomRight{20, -20, -50, 8, flatMaterial(0, 1, 0)};
};

}  // namespace

TEST_F(ViewQueryCaptureTest, TheBackBufferHoldsTheFrameJustDrawnTopRowFirst) {
    vz_Image image;
    bool captured = false;
    inFrame([&] { captured = engine.captureImage(&image, true); });
    ASSERT_TRUE(captured);
    EXPECT_TRUE(showsViewPicture(image));
    expectOrientation(image);
}

TEST_F(ViewQueryCaptureTest, TheFrontBufferCaptureDeliversThePictureOnShow) {
    // Keeping the shown frame is what lets the engine answer on its own: a
    // swapped front buffer reads back black under software GL.
    engine.setKeepShownFrame(true);
    ASSERT_TRUE(view.renderEngine(engine, 2));
    // After the swap, outside any draw, as an application's capture runs;
    // the back buffer holds something else by now.
    view.make_current();
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    vz_Image image(10, 7);
    ASSERT_TRUE(engine.captureImage(&image, false));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(showsViewPicture(image));
    expectOrientation(image);
}

TEST_F(ViewQueryCaptureTest, AnImageOfTheViewSizeIsReusedAndANullImageRefused) {
    vz_Image image(kSize, kSize);
    image.fillColor(9, 9, 9, 9);
    const std::uint8_t* storage = image.getPixelData();
    bool captured = false;
    bool refused = true;
    inFrame([&] {
        captured = engine.captureImage(&image, true);
        refused = !engine.captureImage(nullptr, true) && !engine.captureImage(nullptr, false);
    });
    EXPECT_TRUE(captured);
    EXPECT_TRUE(refused);
    EXPECT_EQ(image.getPixelData(), storage);
    EXPECT_TRUE(showsViewPicture(image));
}

namespace {

// Counts the frames that draw it.
class CountingModel : public vz_Model {
public:
    using vz_Model::vz_Model;
    void beforeDraw() override { ++draws; }
    int draws = 0;
};

}  // namespace

// A front capture is the frame on show, taken without drawing the scene
// again: a model moved since the last frame is captured where the screen
// shows it, no model hook runs and the scene's fog flag is not used up.
TEST_F(ViewQueryCaptureTest, TheFrontBufferCaptureDoesNotDrawTheSceneAgain) {
    vz_IndexFaceSet unitSquare;
    const std::vector<vz_Vector> corners = {{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {-4, 4, 0}};
    const std::vector<std::vector<int>> faces = {{1, 2, 3, 4}};
    ASSERT_TRUE(unitSquare.buildFromLists(&corners, &faces, nullptr, false));
    CountingModel counted(&unitSquare);
    counted.setDrawFlags(VZ_DRAW_FACES);
    counted.assignMaterial(flatMaterial(1, 1, 1));
    counted.glPlace(0, 0, -40);
    scene.addModel(&counted);
    engine.setKeepShownFrame(true);
    ASSERT_TRUE(view.renderEngine(engine, 1));
    const int drawsShown = counted.draws;
    const GlTestView::Rgba centreShown = view.pixel(kSize / 2, kSize / 2);

    counted.glPlace(100, 100, -40);  // off the view, no frame drawn since
    scene.setFogMode(1);
    ASSERT_TRUE(scene.takeFogChanged());
    scene.setFogMode(0);  // changed again: the flag is up, waiting for a frame
    view.make_current();
    vz_Image image;
    ASSERT_TRUE(engine.captureImage(&image, false));
    EXPECT_TRUE(showsViewPicture(image));
    EXPECT_EQ(image.getR(kSize / 2, kSize / 2), centreShown.r);
    EXPECT_EQ(image.getG(kSize / 2, kSize / 2), 255);  // the white square, where it was shown
    EXPECT_EQ(counted.draws, drawsShown);
    EXPECT_TRUE(scene.takeFogChanged());

    // Keeping off: nothing is kept, and still nothing is drawn for a capture.
    engine.setKeepShownFrame(false);
    ASSERT_TRUE(engine.captureImage(&image, false));
    EXPECT_EQ(counted.draws, drawsShown);
}
