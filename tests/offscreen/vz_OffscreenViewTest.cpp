// SPDX-License-Identifier: MIT
// The off-screen view with no display: frames, captures, resizing,
// multisampling, picking and the window queries, textures per view, and the
// report when no off-screen GL exists.
#include <vz/offscreen/vz_OffscreenView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_PickData.h>
#include <vz/render/vz_Plane.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/shape/vz_Texture.h>
#include <vz/text/vz_Text.h>
#include <vz/text/vz_TextLayer.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// Wider than high, so a projection that ignored the proportions of the view would stretch the ball
// visibly.
constexpr int kWidth = 120;
constexpr int kHeight = 80;

// Without lights a model shows its ambient colour flat: every covered pixel
// is exactly that colour.
vz_Material glowing(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(r, g, b);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    m.setEmission(r, g, b);
    return m;
}

// Starts inverted, with left beyond right, so the first pixel found sets all four edges through
// min and max. Without such a pixel the width and height are large negative numbers, which is why
// count should be checked first.
struct Extent {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int count = 0;
    // Both edges are covered pixels, hence the added one: left 3 and right 5 make a width of 3.
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where the picture is reddish (red well above green and blue).
Extent redExtent(const vz_Image& image) {
    Extent e;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const int r = image.getR(x, y);
            // The wide limits also let in rim pixels that are blended more than half with red, so
            // the extent of a multisampled ball stays close to that of a plain one.
            if (r > 128 && image.getG(x, y) < 64 && image.getB(x, y) < 64) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                ++e.count;
            }
        }
    return e;
}

// Pixels that are neither background nor the full colour: the blended
// edges a multisampled picture has.
int partialPixels(const vz_Image& image) {
    // Works on red alone, so it suits just the pictures of a red object on black. The margins of 8
    // at both ends absorb rounding.
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const int r = image.getR(x, y);
            if (r > 8 && r < 247) ++n;
        }
    return n;
}

// Shared scene for the view tests: one red ball on black, straight ahead of the origin. Each test
// makes its own view and attaches the scene to it.
class OffscreenView : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests need not ask again
        // whether a view can be made.
        ASSERT_TRUE(vz_OffscreenView::isAvailable()) << "no off-screen GL in this process";
        scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
        ball.assignMaterial(glowing(1.0f, 0.0f, 0.0f));
        ball.setDrawFlags(VZ_DRAW_FACES);
        ball.setPickable(true);
        // With radius 8 the ball's nearest point lies at z = -42, the value behind the plane and
        // ray checks below.
        ball.glPlace(0, 0, -50);
        scene.addModel(&ball);
    }

    vz_Scene scene;
    // Declared before the ball that points to it, so it exists when the ball is built and is
    // destroyed after it.
    vz_Sphere sphere{24, 8.0};
    vz_Model ball{&sphere};
};

TEST_F(OffscreenView, DrawsTheSceneIntoAPictureOfItsSize) {
    vz_OffscreenView view(kWidth, kHeight);
    ASSERT_TRUE(view.isReady());
    EXPECT_NE(view.describeContext().find(" | "), std::string::npos) << view.describeContext();
    view.attachScene(&scene);
    ASSERT_TRUE(view.renderFrame());
    EXPECT_EQ(view.getFrameCount(), 1);
    vz_Image image;
    ASSERT_TRUE(view.captureImage(&image));
    ASSERT_EQ(image.getWidth(), kWidth);
    ASSERT_EQ(image.getHeight(), kHeight);
    const Extent red = redExtent(image);
    ASSERT_GT(red.count, 0);
    // A round ball in the middle of the picture.
    EXPECT_NEAR((red.left + red.right) / 2.0, kWidth / 2.0, 1.0);
    EXPECT_NEAR((red.top + red.bottom) / 2.0, kHeight / 2.0, 1.0);
    // Equal width and height in a picture of 120 by 80 show that the projection takes the view's
    // proportions into account.
    EXPECT_NEAR(red.width(), red.height(), 1);
    EXPECT_EQ(image.getR(0, 0), 0);
}

TEST_F(OffscreenView, QueriesAndPicksAgreeWithThePicture) {
    vz_OffscreenView view(kWidth, kHeight);
    view.attachScene(&scene);
    ASSERT_TRUE(view.renderFrame());

    vz_Vector onScreen;
    // The ball's centre lies on the line of sight, so it must project to the middle of the window.
    ASSERT_TRUE(view.spaceToWindow(vz_Vector(0, 0, -50), &onScreen));
    EXPECT_NEAR(onScreen.x, kWidth / 2.0, 1.0);
    EXPECT_NEAR(onScreen.y, kHeight / 2.0, 1.0);

    vz_Vector inSpace;
    // The third argument is the depth in front of the viewer: 50 leads back to z = -50, undoing
    // the projection above.
    ASSERT_TRUE(view.windowToSpace(kWidth / 2.0, kHeight / 2.0, 50.0, &inSpace));
    EXPECT_NEAR(inSpace.z, -50.0, 0.01);
    EXPECT_NEAR(inSpace.x, 0.0, 0.5);

    vz_Vector onPlane;
    vz_Plane plane;
    // This plane faces the viewer and touches the front of the ball, so the exact z = -42 can be
    // expected whatever the pixel.
    ASSERT_TRUE(plane.defineByNormal(vz_Vector(0, 0, -42), vz_Vector(0, 0, 1)));
    ASSERT_TRUE(view.windowToPlane(kWidth / 2.0, kHeight / 2.0, plane, &onPlane));
    EXPECT_NEAR(onPlane.z, -42.0, 1e-6);

    vz_PickData hits;
    view.pickElements(&hits, 3, kWidth / 2, kHeight / 2);
    ASSERT_GT(hits.getEntryCount(), 0);
    EXPECT_EQ(hits.getEntryModel(0), &ball);
    // A pixel near the corner, where there is only background. The same hit list is used again, so
    // the entries of the first pick must be cleared even when nothing is hit.
    view.pickElements(&hits, 3, 2, 2);
    EXPECT_EQ(hits.getEntryCount(), 0);

    vz_RayHit hit;
    ASSERT_TRUE(view.pickRay(vz_Vector(0, 0, 0), vz_Vector(0, 0, -1), &hit));
    EXPECT_EQ(hit.model, &ball);
    // From the origin to the front of the ball is 50 - 8 = 42.
    EXPECT_NEAR(hit.distance, 42.0, 0.2);
}

TEST_F(OffscreenView, AResizedViewDrawsAtItsNewSizeWithTheBallStillRound) {
    vz_OffscreenView view(kWidth, kHeight);
    view.attachScene(&scene);
    ASSERT_TRUE(view.renderFrame());
    // Changes the proportions as well as the size, from 3:2 to 3:1. A projection or a drawing
    // surface kept from the first frame would squash the ball or put it off centre.
    view.resizeView(180, 60);
    EXPECT_EQ(view.getViewWidth(), 180);
    EXPECT_EQ(view.getViewHeight(), 60);
    ASSERT_TRUE(view.renderFrame());
    vz_Image image;
    ASSERT_TRUE(view.captureImage(&image));
    ASSERT_EQ(image.getWidth(), 180);
    ASSERT_EQ(image.getHeight(), 60);
    const Extent red = redExtent(image);
    EXPECT_NEAR((red.left + red.right) / 2.0, 90.0, 1.0);
    EXPECT_NEAR((red.top + red.bottom) / 2.0, 30.0, 1.0);
    EXPECT_NEAR(red.width(), red.height(), 1);
}

TEST_F(OffscreenView, MultisamplingBlendsTheEdgesAndFallsBackWhenAskedForOne) {
    vz_OffscreenView plain(kWidth, kHeight);
    vz_OffscreenView smooth(kWidth, kHeight, 4);
    // Without a third argument the view is not multisampled and reports zero samples, not one.
    EXPECT_EQ(plain.getSamples(), 0);
    ASSERT_EQ(smooth.getSamples(), 4);
    vz_Image a;
    vz_Image b;
    for (auto* view : {&plain, &smooth}) view->attachScene(&scene);
    ASSERT_TRUE(plain.renderFrame());
    ASSERT_TRUE(plain.captureImage(&a));
    ASSERT_TRUE(smooth.renderFrame());
    ASSERT_TRUE(smooth.captureImage(&b));
    // With one sample a pixel is either fully red or black, so no value in between may occur.
    EXPECT_EQ(partialPixels(a), 0);
    EXPECT_GT(partialPixels(b), 20);
    // The same ball, only its rim differs.
    EXPECT_NEAR(redExtent(a).count, redExtent(b).count, redExtent(a).count / 10);
}

TEST_F(OffscreenView, CaptureToFileWritesWhatTheCaptureHolds) {
    vz_OffscreenView view(kWidth, kHeight);
    view.attachScene(&scene);
    ASSERT_TRUE(view.renderFrame());
    vz_Image captured;
    ASSERT_TRUE(view.captureImage(&captured));
    TempFile file(".png");
    ASSERT_TRUE(view.captureToFile(file.path(), VZ_IMAGE_PNG));
    vz_Image read;
    ASSERT_TRUE(readImagePNG(file.path(), read));
    ASSERT_EQ(read.getWidth(), kWidth);
    ASSERT_EQ(read.getHeight(), kHeight);
    // Steps of 7 and 5 cover the whole picture with 12 rows of 24 points instead of all 9600
    // pixels.
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 5) {
            // PNG stores pixels without loss, so the values must match exactly, not just closely.
            ASSERT_EQ(read.getR(x, y), captured.getR(x, y)) << x << "," << y;
            ASSERT_EQ(read.getG(x, y), captured.getG(x, y)) << x << "," << y;
        }
    EXPECT_FALSE(view.captureImage(nullptr));
}

TEST_F(OffscreenView, ASceneDestroyedWhileAttachedLeavesTheClearColour) {
    vz_OffscreenView view(kWidth, kHeight);
    {
        vz_Scene blue;
        blue.setBackgroundColor(0.0f, 0.0f, 1.0f);
        view.attachScene(&blue);
        ASSERT_TRUE(view.renderFrame());
        vz_Image image;
        ASSERT_TRUE(view.captureImage(&image));
        EXPECT_EQ(image.getB(3, 3), 255);
    }
    // The scene left its block while still attached, so the view must have dropped its pointer by
    // now. The next frame would otherwise draw a destroyed scene.
    EXPECT_EQ(view.getAttachedScene(), nullptr);
    EXPECT_TRUE(view.renderFrame());
}

// Textures belong to the engine of each view: a second view draws the same
// textured model with its own, and the first one's going leaves them be.
TEST_F(OffscreenView, EachViewKeepsItsOwnTextures) {
    vz_Image picture(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) picture.setRGB(x, y, 0, 200, 0);
    vz_RectTexture rect(30.0f, 30.0f);
    rect.setImage(&picture);
    // Replacing puts the texture's colour into the picture unchanged by material or light, so the
    // green value 200 can be compared exactly at the end.
    rect.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model model(&rect);
    model.setDrawFlags(VZ_DRAW_TEXTURE);
    model.glPlace(0, 0, -40);
    vz_Scene textured;
    textured.addModel(&model);

    // Held by pointer so that it can be destroyed in the middle of the test while the second view
    // lives on.
    auto first = std::make_unique<vz_OffscreenView>(64, 64);
    vz_OffscreenView second(64, 64);
    first->attachScene(&textured);
    second.attachScene(&textured);
    ASSERT_TRUE(first->renderFrame());
    ASSERT_TRUE(second.renderFrame());
    EXPECT_GT(first->getTextureBytes(), 0);
    EXPECT_GT(second.getTextureBytes(), 0);
    first.reset();
    // Draws again after the first view has gone. Had the two shared a texture, it would have been
    // deleted along with that view.
    ASSERT_TRUE(second.renderFrame());
    vz_Image image;
    ASSERT_TRUE(second.captureImage(&image));
    EXPECT_EQ(image.getG(32, 32), 200);
    EXPECT_EQ(image.getR(32, 32), 0);
}

// A text layer given to the view's engine draws there as in a window: the
// glyph texture is made in the view's EGL context and goes with the view.
TEST_F(OffscreenView, ATextLayerOnTheEngineDrawsItsTexts) {
    vz_OffscreenView view(kWidth, kHeight);
    view.attachScene(&scene);
    auto owned = std::make_unique<vz_TextLayer>();
    // Taken before ownership moves to the engine. Moving the pointer leaves the layer itself where
    // it is, so the reference stays valid for as long as the engine keeps the layer.
    vz_TextLayer& layer = *owned;
    view.getEngine().setFrameLayer(std::move(owned));
    vz_Text text("Hy");
    text.setPixelSize(20);
    text.setColor(0.0f, 1.0f, 0.0f);
    text.setWindowPosition(4, 4);
    layer.addText(&text);
    ASSERT_TRUE(view.renderFrame());
    ASSERT_TRUE(text.wasDrawn());
    // GL never hands out the texture name 0, so any other value shows that the glyph texture was
    // made.
    EXPECT_NE(layer.getTextureName(), 0u);
    EXPECT_GT(layer.getQuadCount(), 0u);
    int left = 0, top = 0, width = 0, height = 0;
    text.getDrawnBox(&left, &top, &width, &height);
    vz_Image image;
    ASSERT_TRUE(view.captureImage(&image));
    int green = 0, outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            // Passes over the background and the red ball, leaving only clearly green pixels,
            // which can come from nothing but the text.
            if (image.getG(x, y) < 128 || image.getR(x, y) > 64) continue;
            const bool inBox = x >= left && x < left + width && y >= top && y < top + height;
            // Raises one of the two counters depending on where the pixel lies, so text drawn
            // beyond its reported box shows up in outside.
            ++(inBox ? green : outside);
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(outside, 0);
    // The ball is still drawn under the text.
    EXPECT_GT(redExtent(image).count, 100);
}

// Without EGL's surfaceless display the view reports once, draws nothing and
// captures nothing, and picking by ray still answers. The child process
// runs this test binary with an EGL that finds no driver.
TEST(OffscreenViewWithoutEgl, ReportsAndFailsEveryFrameAndCapture) {
    // The test plays two parts. The first run starts this binary again with the variable set, and
    // that second run takes this branch and returns at its end, so it never starts a further
    // process.
    if (std::getenv("VZ_OFFSCREEN_CHILD") != nullptr) {
        // Sends the report to standard error, which the command redirects into the pipe that the
        // first process reads.
        setErrorOutput(VZ_ERROR_STDERR);
        vz_Scene scene;
        vz_Sphere sphere(12, 5.0);
        vz_Model ball(&sphere);
        ball.setDrawFlags(VZ_DRAW_FACES);
        ball.setPickable(true);
        ball.glPlace(0, 0, -20);
        scene.addModel(&ball);
        vz_OffscreenView view(32, 32);
        view.attachScene(&scene);
        vz_Image image;
        vz_RayHit hit;
        // Everything that needs GL must fail while the ray still finds the ball, since picking by
        // ray works on the scene's geometry without a drawn frame.
        const bool ok = !view.isReady() && !view.renderFrame() && !view.captureImage(&image) &&
                        view.pickRay(vz_Vector(0, 0, 0), vz_Vector(0, 0, -1), &hit) &&
                        hit.model == &ball;
        std::fprintf(stderr, ok ? "child: as expected\n" : "child: unexpected\n");
        return;
    }
    // The path names the process by number because popen runs the command through a shell, where
    // /proc/self/exe would mean another program. The filter limits the second run to this one
    // test.
    const std::string command =
        "VZ_OFFSCREEN_CHILD=1 __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json "
        "/proc/" + std::to_string(getpid()) +
        "/exe --gtest_filter=OffscreenViewWithoutEgl.* 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, child) != nullptr) output += buffer;
    // Zero means that the second run ended normally with its test passed. An unexpected result
    // there is only printed, not failed, so the search for the confirming line below is needed
    // too.
    EXPECT_EQ(pclose(child), 0) << output;
    EXPECT_NE(output.find("No Off-Screen Display (EGL Without Mesa's Surfaceless Platform)."),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("child: as expected"), std::string::npos) << output;
}

}  // namespace
