// SPDX-License-Identifier: MIT
// Capture, picking and window/space conversions of the view under Xvfb, the
// screen copy with its pixel decoding, and capture to image files.
//
// The screen copy reads what the screen shows, whichever window lies on top.
// The shown views of this file therefore sit in a corner of the screen no
// other test uses, and hold a lock for the display while they are shown, so
// capture tests started in parallel never cover each other.
// GoogleTest comes before the X headers, whose macros (None) would break it.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "fileio/ImageFileTestSupport.h"
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_PickData.h>
#include <vz/render/vz_Plane.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"
#include "support/TestDisplay.h"
#include <vz/window/vz_ScreenCapture.h>
#include <vz/window/vz_Window.h>

using windowtest::ShownView;

namespace {

using DisplayLock = testdisplay::DisplayLock;

// Screen places of the capture tests' top-level windows: away from the
// other window tests and from the origin where unplaced windows appear, and
// pulled in on a screen too small to hold them there (the tests run on any
// display a developer has).
constexpr int kCaptureTopX = 960;
constexpr int kCaptureTopY = 700;
int captureTopX() {
    fl_open_display();
    return std::max(0, std::min(kCaptureTopX, Fl::w() - ShownView<>::kTopWidth));
}
int captureTopY() {
    fl_open_display();
    return std::max(0, std::min(kCaptureTopY, Fl::h() - ShownView<>::kTopHeight));
}
// A top-level window reaching over the right edge of the screen, whatever
// its width: only the first 40 columns of its view are on the screen.
constexpr int kVisibleEdgeColumns = 40;
int edgeTopX() {
    fl_open_display();
    return Fl::w() - ShownView<>::kViewX - kVisibleEdgeColumns;
}

struct Rgba {
    int r, g, b, a;
};
constexpr Rgba kBackground = {0, 0, 255, 255};
constexpr Rgba kBox = {255, 0, 0, 255};
constexpr Rgba kOffScreen = {0, 0, 0, 255};

::testing::AssertionResult pixelIs(const vz_Image& image, int x, int y, const Rgba& c) {
    const Rgba p = {image.getR(x, y), image.getG(x, y), image.getB(x, y), image.getA(x, y)};
    if (p.r == c.r && p.g == c.g && p.b == c.b && p.a == c.a) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.r << " "
                                         << p.g << " " << p.b << " " << p.a << ", expected " << c.r
                                         << " " << c.g << " " << c.b << " " << c.a;
}

// Pixels whose bytes differ between two pictures of the same size; -1 when
// the sizes differ.
int differingPixels(const vz_Image& a, const vz_Image& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            if (a.getR(x, y) != b.getR(x, y) || a.getG(x, y) != b.getG(x, y) ||
                a.getB(x, y) != b.getB(x, y) || a.getA(x, y) != b.getA(x, y)) {
                ++count;
            }
        }
    }
    return count;
}

// Counts its frames and can capture its back buffer at the end of one, where
// the frame is complete and not yet swapped.
class CaptureView : public vz_Window {
public:
    using vz_Window::vz_Window;

    int frames = 0;
    bool captureNextFrame = false;
    bool frameCaptured = false;
    vz_Image frameImage;

protected:
    void afterFrame() override {
        ++frames;
        if (captureNextFrame) {
            frameCaptured = captureImage(&frameImage, VZ_CAPTURE_BACK_BUFFER);
            captureNextFrame = false;
        }
    }
};

vz_Material unlitColour(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(r, g, b);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

}  // namespace

// A blue background with a red 10-unit box up and to the left of the view's
// centre, unlit, seen by the default camera (at the origin, looking along
// -z). The box's front face lies in the plane z = kFrontZ.
class WindowCapture : public ::testing::Test {
protected:
    static constexpr double kBoxX = -8.0;
    static constexpr double kBoxY = 5.0;
    static constexpr double kBoxZ = -60.0;
    static constexpr double kFrontZ = kBoxZ + 5.0;

    void SetUp() override {
        if (!windowtest::displayAvailable()) GTEST_SKIP() << windowtest::kNoDisplayMessage;
        box.buildBox(10.0, 10.0, 10.0);
        boxModel.attachShape(&box);
        boxModel.assignMaterial(unlitColour(1.0f, 0.0f, 0.0f));
        boxModel.glPlace(kBoxX, kBoxY, kBoxZ);
        boxModel.setPickable(true);
        scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
        scene.addModel(&boxModel);
        lock = std::make_unique<DisplayLock>(testdisplay::kCaptureLock);
    }
    void TearDown() override {
        shown.reset();
        lock.reset();
    }

    // Shows the view with the scene and draws one frame of it.
    CaptureView& show(int topX = captureTopX(), int topY = captureTopY()) {
        shown = std::make_unique<ShownView<CaptureView>>(topX, topY);
        view().attachScene(&scene);
        EXPECT_TRUE(drawFrame());
        return view();
    }
    bool drawFrame() {
        const int before = view().frames;
        view().redraw();
        return windowtest::pumpUntil([&] { return view().frames > before; });
    }
    CaptureView& view() { return *shown->view; }
    int width() const { return ShownView<CaptureView>::kViewWidth; }
    int height() const { return ShownView<CaptureView>::kViewHeight; }

    // Where the centre of the box's front face appears.
    void boxPoint(int& x, int& y) {
        vz_Vector w;
        ASSERT_TRUE(view().spaceToWindow(vz_Vector(kBoxX, kBoxY, kFrontZ), &w));
        x = static_cast<int>(std::lround(w.x));
        y = static_cast<int>(std::lround(w.y));
    }

    vz_Block box{1.0, 1.0, 1.0};
    vz_Model boxModel;
    vz_Scene scene;
    std::unique_ptr<DisplayLock> lock;
    std::unique_ptr<ShownView<CaptureView>> shown;
};

TEST_F(WindowCapture, EverySourceShowsTheDrawnPictureTopRowFirst) {
    show();
    int bx = 0;
    int by = 0;
    boxPoint(bx, by);
    // Up and to the left: window rows count from the top.
    ASSERT_LT(bx, width() / 2);
    ASSERT_LT(by, height() / 2);

    const struct {
        vz_CaptureSource source;
        const char* name;
    } sources[] = {{VZ_CAPTURE_FRONT_BUFFER, "front"},
                   {VZ_CAPTURE_BACK_BUFFER, "back"},
                   {VZ_CAPTURE_SCREEN, "screen"}};
    vz_Image first;
    for (const auto& s : sources) {
        SCOPED_TRACE(s.name);
        vz_Image image;
        ASSERT_TRUE(view().captureImage(&image, s.source));
        ASSERT_EQ(image.getWidth(), width());
        ASSERT_EQ(image.getHeight(), height());
        EXPECT_TRUE(pixelIs(image, bx, by, kBox));
        // The same place mirrored top to bottom, and the corners.
        EXPECT_TRUE(pixelIs(image, bx, height() - 1 - by, kBackground));
        EXPECT_TRUE(pixelIs(image, 0, 0, kBackground));
        EXPECT_TRUE(pixelIs(image, width() - 1, height() - 1, kBackground));
        // Software GL draws exactly, and the screen shows what it drew, at
        // the window's real place.
        if (first.getWidth() == 0) {
            first.copyImage(image);
        } else {
            EXPECT_EQ(differingPixels(image, first), 0);
        }
    }

    // The back buffer read at the end of a frame, before the swap.
    view().captureNextFrame = true;
    ASSERT_TRUE(drawFrame());
    ASSERT_TRUE(view().frameCaptured);
    EXPECT_EQ(differingPixels(view().frameImage, first), 0);
}

// The front capture is the picture on show, not a new frame: a model moved
// since the last frame is captured where the screen shows it, and no frame
// (hence no model or view hook) runs for it.
TEST_F(WindowCapture, FrontCaptureShowsAModelMovedSinceTheLastFrameWhereTheScreenShowsIt) {
    show();
    int bx = 0;
    int by = 0;
    boxPoint(bx, by);
    vz_Image screen;
    ASSERT_TRUE(view().captureImage(&screen, VZ_CAPTURE_SCREEN));
    ASSERT_TRUE(pixelIs(screen, bx, by, kBox));

    const int framesBefore = view().frames;
    boxModel.glPlace(-kBoxX, -kBoxY, kBoxZ);  // the mirror place; no frame drawn
    vz_Image front;
    ASSERT_TRUE(view().captureImage(&front, VZ_CAPTURE_FRONT_BUFFER));
    EXPECT_EQ(view().frames, framesBefore);
    EXPECT_TRUE(pixelIs(front, bx, by, kBox));
    EXPECT_TRUE(pixelIs(front, width() - 1 - bx, height() - 1 - by, kBackground));
    EXPECT_EQ(differingPixels(front, screen), 0);

    // The next frame shows the new place, and so does the capture after it.
    ASSERT_TRUE(drawFrame());
    ASSERT_TRUE(view().captureImage(&front, VZ_CAPTURE_FRONT_BUFFER));
    EXPECT_TRUE(pixelIs(front, bx, by, kBackground));
    EXPECT_TRUE(pixelIs(front, width() - 1 - bx, height() - 1 - by, kBox));
}

TEST_F(WindowCapture, CaptureResizesTheImageToTheView) {
    show();
    vz_Image image(3, 700);
    image.fillColor(9, 9, 9, 9);
    for (vz_CaptureSource source : {VZ_CAPTURE_FRONT_BUFFER, VZ_CAPTURE_SCREEN}) {
        ASSERT_TRUE(view().captureImage(&image, source));
        EXPECT_EQ(image.getWidth(), width());
        EXPECT_EQ(image.getHeight(), height());
        EXPECT_TRUE(pixelIs(image, width() - 1, 0, kBackground));
    }
}

TEST_F(WindowCapture, CaptureToFileWritesTheViewInEachFormat) {
    show();
    int bx = 0;
    int by = 0;
    boxPoint(bx, by);
    vz_Image expected;
    ASSERT_TRUE(view().captureImage(&expected, VZ_CAPTURE_BACK_BUFFER));

    const struct {
        vz_ImageFileFormat format;
        imagefiletest::Picture (*read)(const std::string&);
        bool lossless;
    } cases[] = {
        {VZ_IMAGE_BMP, imagefiletest::readBmp, true},
        {VZ_IMAGE_PNG, imagefiletest::readPng, true},
        {VZ_IMAGE_JPEG, imagefiletest::readJpeg, false},
        {static_cast<vz_ImageFileFormat>(7), imagefiletest::readBmp, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        TempFile file;
        ASSERT_TRUE(view().captureToFile(file.path(), c.format, VZ_CAPTURE_BACK_BUFFER));
        const imagefiletest::Picture pic = c.read(file.path());
        ASSERT_TRUE(pic.ok);
        if (c.lossless) {
            EXPECT_EQ(imagefiletest::maxDifference(pic, expected, 0, 0, width(), height(), true),
                      0);
        } else {
            // Flat colour around the box's centre and in a corner.
            EXPECT_LE(imagefiletest::maxDifference(pic, expected, bx - 2, by - 2, bx + 3, by + 3,
                                                   false),
                      8);
            EXPECT_LE(imagefiletest::maxDifference(pic, expected, 0, 0, 8, 8, false), 8);
            // libjpeg's first luminance quantiser at quality 80.
            EXPECT_EQ(pic.lumaQuantizer, 6);
        }
    }

    EXPECT_FALSE(view().captureToFile("/tmp/vz-no-such-directory/view.png", VZ_IMAGE_PNG,
                                      VZ_CAPTURE_SCREEN));
    EXPECT_FALSE(view().captureToFile("/dev/full", VZ_IMAGE_BMP, VZ_CAPTURE_SCREEN));
}

// A capture that cannot be written whole (here a file-size limit, lowered
// for this process only while the capture runs) leaves the old file byte for
// byte and reports why.
TEST_F(WindowCapture, AFailedCaptureLeavesTheOldFileAndReports) {
    show();
    TempFile file;
    const std::string old(100 * 1024, 'v');
    {
        std::FILE* f = std::fopen(file.path().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
    }
    ErrorCapture errors;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    lowered.rlim_cur = 4096;  // the capture's BMP is larger; the report log stays below
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const bool written = view().captureToFile(file.path(), VZ_IMAGE_BMP, VZ_CAPTURE_BACK_BUFFER);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(file.read(), old);
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_ImageWriters", "writeImageBMP", 2,
                                                  file.path() + ": Write Failed (File too large)."));
}

TEST_F(WindowCapture, CapturedFilesReadBackThroughTheImageReaders) {
    show();
    vz_Image expected;
    ASSERT_TRUE(view().captureImage(&expected, VZ_CAPTURE_BACK_BUFFER));
    const struct {
        vz_ImageFileFormat format;
        bool (*read)(const std::string&, vz_Image&);
        bool lossless;
    } cases[] = {
        {VZ_IMAGE_BMP, readImageBMP, true},
        {VZ_IMAGE_PNG, readImagePNG, true},
        {VZ_IMAGE_JPEG, readImageJPEG, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        TempFile file;
        ASSERT_TRUE(view().captureToFile(file.path(), c.format, VZ_CAPTURE_BACK_BUFFER));
        vz_Image read;
        ASSERT_TRUE(c.read(file.path(), read));
        ASSERT_EQ(read.getWidth(), expected.getWidth());
        ASSERT_EQ(read.getHeight(), expected.getHeight());
        int worst = 0;
        long long sum = 0;
        for (int y = 0; y < read.getHeight(); ++y) {
            for (int x = 0; x < read.getWidth(); ++x) {
                for (int k = 0; k < 3; ++k) {
                    const int a = k == 0 ? read.getR(x, y) : k == 1 ? read.getG(x, y) : read.getB(x, y);
                    const int b = k == 0 ? expected.getR(x, y)
                                         : k == 1 ? expected.getG(x, y) : expected.getB(x, y);
                    worst = std::max(worst, std::abs(a - b));
                    sum += std::abs(a - b);
                }
                // Only PNG keeps alpha; the others read back opaque.
                EXPECT_EQ(read.getA(x, y), c.format == VZ_IMAGE_PNG ? expected.getA(x, y) : 255);
            }
        }
        if (c.lossless) {
            EXPECT_EQ(worst, 0);
        } else {
            // JPEG smears the hard red/blue edges (its colour is stored at
            // half resolution) but keeps the picture within a few steps on
            // average.
            EXPECT_LE(static_cast<double>(sum) / (3.0 * read.getWidth() * read.getHeight()), 4.0);
        }
    }
}

TEST_F(WindowCapture, ScreenCopyOfAViewReachingOffTheScreenIsBlackBeyondTheEdge) {
    show();
    // FLTK keeps a window it shows on the screen; moved later, it stays where
    // it was put.
    shown->top->position(edgeTopX(), captureTopY());
    windowtest::pump(0.05);
    ASSERT_TRUE(drawFrame());
    ASSERT_EQ(shown->top->x(), edgeTopX());
    vz_Image image;
    ASSERT_TRUE(view().captureImage(&image, VZ_CAPTURE_SCREEN));
    ASSERT_EQ(image.getWidth(), width());
    for (int y : {0, height() - 1}) {
        EXPECT_TRUE(pixelIs(image, 0, y, kBackground));
        EXPECT_TRUE(pixelIs(image, kVisibleEdgeColumns - 1, y, kBackground));
        EXPECT_TRUE(pixelIs(image, kVisibleEdgeColumns, y, kOffScreen));
        EXPECT_TRUE(pixelIs(image, width() - 1, y, kOffScreen));
    }
}

TEST_F(WindowCapture, HiddenViewCapturesAndConvertsNothing) {
    show();
    shown->top->hide();
    windowtest::pump(0.05);
    ASSERT_FALSE(view().shown());

    vz_Image image(4, 4);
    for (vz_CaptureSource source :
         {VZ_CAPTURE_FRONT_BUFFER, VZ_CAPTURE_BACK_BUFFER, VZ_CAPTURE_SCREEN}) {
        EXPECT_FALSE(view().captureImage(&image, source)) << source;
        EXPECT_EQ(image.getWidth(), 4);
        EXPECT_FALSE(view().captureImage(nullptr, source)) << source;
    }
    TempFile file;
    EXPECT_FALSE(view().captureToFile(file.path(), VZ_IMAGE_PNG, VZ_CAPTURE_SCREEN));

    vz_Vector out(1.0, 2.0, 3.0);
    vz_Plane plane;
    EXPECT_FALSE(view().windowToSpace(10.0, 10.0, 5.0, &out));
    EXPECT_FALSE(view().windowToPlane(10.0, 10.0, plane, &out));
    EXPECT_FALSE(view().spaceToWindow(vz_Vector(0.0, 0.0, -10.0), &out));
    EXPECT_EQ(out.x, 1.0);
    vz_PickData data;
    data.appendEntry(&boxModel, 1, VZ_LOOP, 0.0, 1.0);
    view().pickElements(&data, 5, 10, 10);
    EXPECT_EQ(data.getEntryCount(), 0);
}

TEST_F(WindowCapture, ConversionsFollowTheViewLineThroughAWindowPoint) {
    show();
    int bx = 0;
    int by = 0;
    boxPoint(bx, by);

    // Back from the window point onto the plane of the box's front face.
    vz_Plane front;
    ASSERT_TRUE(front.defineByNormal(vz_Vector(0.0, 0.0, kFrontZ), vz_Vector(0.0, 0.0, 1.0)));
    vz_Vector w;
    ASSERT_TRUE(view().spaceToWindow(vz_Vector(kBoxX, kBoxY, kFrontZ), &w));
    EXPECT_GT(w.z, 0.0);
    EXPECT_LT(w.z, 1.0);
    vz_Vector p;
    ASSERT_TRUE(view().windowToPlane(w.x, w.y, front, &p));
    EXPECT_NEAR(p.x, kBoxX, 1e-6);
    EXPECT_NEAR(p.y, kBoxY, 1e-6);
    EXPECT_NEAR(p.z, kFrontZ, 1e-6);

    // Along the same line from the camera at the origin.
    vz_Vector s;
    ASSERT_TRUE(view().windowToSpace(w.x, w.y, 0.0, &s));
    EXPECT_NEAR(s.length(), 0.0, 1e-9);
    const double distance = vz_Vector(kBoxX, kBoxY, kFrontZ).length();
    ASSERT_TRUE(view().windowToSpace(w.x, w.y, distance, &s));
    EXPECT_NEAR(s.x, kBoxX, 1e-6);
    EXPECT_NEAR(s.y, kBoxY, 1e-6);
    EXPECT_NEAR(s.z, kFrontZ, 1e-6);

    // Without a scene there is no view line.
    view().attachScene(nullptr);
    EXPECT_FALSE(view().windowToSpace(w.x, w.y, 1.0, &s));
    EXPECT_FALSE(view().windowToPlane(w.x, w.y, front, &p));
}

TEST_F(WindowCapture, PickAtAWindowPointFindsTheBoxOnlyWhereItIsDrawn) {
    show();
    int bx = 0;
    int by = 0;
    boxPoint(bx, by);

    vz_PickData data;
    view().pickElements(&data, 1, bx, by);
    ASSERT_GE(data.getEntryCount(), 1);
    bool face = false;
    for (int i = 0; i < data.getEntryCount(); ++i) {
        EXPECT_EQ(data.getEntryModel(i), &boxModel);
        face = face || data.getEntryType(i) == VZ_LOOP;
    }
    EXPECT_TRUE(face);

    view().pickElements(&data, 1, bx, height() - 1 - by);
    EXPECT_EQ(data.getEntryCount(), 0);
    view().pickElements(nullptr, 1, bx, by);  // ignored

    // The pick leaves the ordinary projection: the next frame is unchanged.
    vz_Image before;
    ASSERT_TRUE(view().captureImage(&before, VZ_CAPTURE_BACK_BUFFER));
    ASSERT_TRUE(drawFrame());
    vz_Image after;
    ASSERT_TRUE(view().captureImage(&after, VZ_CAPTURE_BACK_BUFFER));
    EXPECT_EQ(differingPixels(before, after), 0);
}

TEST_F(WindowCapture, PickWithoutAPointWaitsForAClickAndPicksThere) {
    if (!windowtest::xdotoolAvailable()) GTEST_SKIP() << windowtest::kNoXdotoolMessage;
    // The pointer is shared with the input tests.
    DisplayLock input(testdisplay::kInputLock);
    show();
    int bx = 0;
    int by = 0;
    boxPoint(bx, by);
    windowtest::warpPointer(shown->screenX(bx), shown->screenY(by));
    ASSERT_TRUE(windowtest::run(
        "(sleep 0.3; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1) >/dev/null 2>&1 &"));
    vz_PickData data;
    view().pickElements(&data, 3);
    ASSERT_GE(data.getEntryCount(), 1);
    EXPECT_EQ(data.getEntryModel(0), &boxModel);
    windowtest::pump(0.6);  // the button goes up again
}

// --- the screen copy itself ---------------------------------------------------

namespace {

int lastXErrorCode = 0;
int noteXError(Display*, XErrorEvent* event) {
    lastXErrorCode = event->error_code;
    return 0;
}

}  // namespace

TEST(WindowCaptureScreen, FailsCleanlyForNoWindowAZeroSizeOrAVanishedWindow) {
    if (!windowtest::displayAvailable()) GTEST_SKIP() << windowtest::kNoDisplayMessage;
    fl_open_display();
    Window root = RootWindow(fl_display, fl_screen);
    Window gone = XCreateSimpleWindow(fl_display, root, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(fl_display, gone);
    XSync(fl_display, False);

    XErrorHandler saved = XSetErrorHandler(noteXError);
    lastXErrorCode = 0;
    vz_Image image(2, 2);
    image.fillColor(7, 7, 7, 7);
    EXPECT_FALSE(captureScreenArea(0, 10, 10, &image));
    EXPECT_FALSE(captureScreenArea(root, 0, 10, &image));
    EXPECT_FALSE(captureScreenArea(root, 10, -1, &image));
    EXPECT_FALSE(captureScreenArea(root, 10, 10, nullptr));
    // The server refuses requests about a destroyed window; the copy keeps
    // those errors to itself.
    EXPECT_FALSE(captureScreenArea(gone, 10, 10, &image));
    EXPECT_EQ(lastXErrorCode, 0);
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getR(0, 0), 7);
    // ... and puts back the handler it found.
    EXPECT_EQ(XSetErrorHandler(saved), &noteXError);
}

TEST(WindowCaptureScreen, DecodesPixelsByTheirMasksAndByteOrder) {
    struct Case {
        const char* name;
        int bitsPerPixel;
        bool msbFirst;
        unsigned long red, green, blue;
        std::vector<std::uint8_t> bytes;  // one pixel
        Rgba expected;
    } cases[] = {
        {"32-bit xRGB, low byte first", 32, false, 0xFF0000, 0xFF00, 0xFF, {0x30, 0x20, 0x10, 0x00},
         {0x10, 0x20, 0x30, 255}},
        {"32-bit xRGB, high byte first", 32, true, 0xFF0000, 0xFF00, 0xFF, {0x00, 0x10, 0x20, 0x30},
         {0x10, 0x20, 0x30, 255}},
        {"24-bit xBGR", 24, false, 0xFF, 0xFF00, 0xFF0000, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 255}},
        // 5-6-5: red 31 (full), green 32 of 63, blue 1 of 31.
        {"16-bit 565", 16, false, 0xF800, 0x07E0, 0x001F, {0x01, 0xFC}, {255, 130, 8, 255}},
        // 3-3-2: red 4 of 7, green 7, blue 0.
        {"8-bit 332", 8, false, 0xE0, 0x1C, 0x03, {0x9C}, {146, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vz_ScreenPixels pixels;
        pixels.data = c.bytes.data();
        pixels.width = 1;
        pixels.height = 1;
        pixels.bytesPerLine = static_cast<int>(c.bytes.size());
        pixels.bitsPerPixel = c.bitsPerPixel;
        pixels.mostSignificantByteFirst = c.msbFirst;
        pixels.redMask = c.red;
        pixels.greenMask = c.green;
        pixels.blueMask = c.blue;
        vz_Image image(2, 2);
        ASSERT_TRUE(decodeScreenPixels(pixels, &image, 1, 1));
        EXPECT_TRUE(pixelIs(image, 1, 1, c.expected));
        EXPECT_TRUE(pixelIs(image, 0, 0, {0, 0, 0, 0}));
    }
}

TEST(WindowCaptureScreen, DecodingKeepsRowsApartAndClipsToThePicture) {
    // Two rows of two 32-bit pixels with two bytes of padding per row.
    const std::uint8_t bytes[] = {1, 0, 0, 0, 2, 0, 0, 0, 9, 9,  //
                                  3, 0, 0, 0, 4, 0, 0, 0, 9, 9};
    vz_ScreenPixels pixels;
    pixels.data = bytes;
    pixels.width = 2;
    pixels.height = 2;
    pixels.bytesPerLine = 10;
    pixels.bitsPerPixel = 32;
    pixels.redMask = 0xFF0000;
    pixels.greenMask = 0xFF00;
    pixels.blueMask = 0xFF;

    vz_Image image(2, 2);
    ASSERT_TRUE(decodeScreenPixels(pixels, &image, 0, 0));
    EXPECT_EQ(image.getB(0, 0), 1);
    EXPECT_EQ(image.getB(1, 0), 2);
    EXPECT_EQ(image.getB(0, 1), 3);
    EXPECT_EQ(image.getB(1, 1), 4);

    // Placed up and left by one pixel, only the last pixel lands in the picture.
    vz_Image clipped(2, 2);
    ASSERT_TRUE(decodeScreenPixels(pixels, &clipped, -1, -1));
    EXPECT_EQ(clipped.getB(0, 0), 4);
    EXPECT_EQ(clipped.getA(0, 0), 255);
    EXPECT_EQ(clipped.getA(1, 0), 0);
    EXPECT_EQ(clipped.getA(0, 1), 0);
}

TEST(WindowCaptureScreen, UndecodablePixelsLeaveTheImageAlone) {
    const std::uint8_t bytes[8] = {};
    vz_ScreenPixels good;
    good.data = bytes;
    good.width = 2;
    good.height = 1;
    good.bytesPerLine = 8;
    good.bitsPerPixel = 32;
    good.redMask = 0xFF0000;
    good.greenMask = 0xFF00;
    good.blueMask = 0xFF;

    const struct {
        const char* name;
        void (*spoil)(vz_ScreenPixels&);
    } cases[] = {
        {"pixel size", [](vz_ScreenPixels& p) { p.bitsPerPixel = 12; }},
        {"empty mask", [](vz_ScreenPixels& p) { p.greenMask = 0; }},
        {"mask wider than the pixel", [](vz_ScreenPixels& p) {
             p.bitsPerPixel = 16;
             p.bytesPerLine = 4;
             p.redMask = 0xFF0000;
         }},
        {"short rows", [](vz_ScreenPixels& p) { p.bytesPerLine = 7; }},
        {"no data", [](vz_ScreenPixels& p) { p.data = nullptr; }},
        {"negative size", [](vz_ScreenPixels& p) { p.height = -1; }},
    };
    for (const auto& c : cases) {
        vz_ScreenPixels pixels = good;
        c.spoil(pixels);
        vz_Image image(2, 1);
        image.fillColor(7, 7, 7, 7);
        EXPECT_FALSE(decodeScreenPixels(pixels, &image, 0, 0)) << c.name;
        EXPECT_TRUE(pixelIs(image, 0, 0, {7, 7, 7, 7})) << c.name;
    }
    EXPECT_FALSE(decodeScreenPixels(good, nullptr, 0, 0));
}
