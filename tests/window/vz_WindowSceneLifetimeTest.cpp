// SPDX-License-Identifier: MIT
// A view never draws through a dangling pointer: a scene destroyed while
// attached detaches itself, and a model or shape destroyed while its scene is
// shown is simply no longer drawn.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "WindowTestSupport.h"
#include <vz/material/vz_Material.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/window/vz_Window.h>

using windowtest::ShownView;

namespace {

// Reads the centre pixel of every frame from the back buffer.
class CentreView : public vz_Window {
public:
    using vz_Window::vz_Window;
    std::array<unsigned char, 4> centre{};
    int frames = 0;

protected:
    void afterFrame() override {
        glReadBuffer(GL_BACK);
        glReadPixels(pixel_w() / 2, pixel_h() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
        ++frames;
    }
};

bool drawAgain(CentreView& view) {
    const int before = view.frames;
    view.redraw();
    return windowtest::pumpUntil([&] { return view.frames > before; });
}

// A red box in front of the camera, lit by a white parallel light, on a blue
// background; the shape and the box model are separate so a test can destroy
// either.
struct BoxScene {
    BoxScene() {
        vz_Material white;
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        lamp->assignMaterial(white);
        lamp->glPlace(0.0, 0.0, 10.0);
        lamp->glFocus(0.0, 0.0, 0.0);
        scene->addModel(lamp.get());
        vz_Material red;
        red.setDiffuse(1.0f, 0.0f, 0.0f);
        box->assignMaterial(red);
        scene->addModel(box.get());
        camera->glPlace(0.0, 0.0, 20.0);
        camera->glFocus(0.0, 0.0, 0.0);
        scene->setCamera(camera.get());
        scene->setBackgroundColor(0.0f, 0.0f, 1.0f);
    }
    std::unique_ptr<vz_Block> block = std::make_unique<vz_Block>(10.0, 10.0, 10.0);
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    std::unique_ptr<vz_Model> lamp = std::make_unique<vz_Model>(&light);
    std::unique_ptr<vz_Model> box = std::make_unique<vz_Model>(block.get());
    std::unique_ptr<vz_Model> camera = std::make_unique<vz_Model>();
    std::unique_ptr<vz_Scene> scene = std::make_unique<vz_Scene>();
};

// Lit red with a little white from the default ambient and specular terms.
bool isRed(const std::array<unsigned char, 4>& p) { return p[0] > 200 && p[1] < 100 && p[2] < 100; }
bool isBlue(const std::array<unsigned char, 4>& p) { return p[0] < 10 && p[1] < 10 && p[2] > 245; }

}  // namespace

TEST(WindowSceneLifetime, AModelOrShapeDestroyedWhileShownIsNoLongerDrawn) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    struct Case {
        const char* name;
        void (*destroy)(BoxScene&);
    };
    const Case cases[] = {
        {"box model", [](BoxScene& s) { s.box.reset(); }},
        {"box shape", [](BoxScene& s) { s.block.reset(); }},
        {"box model and shape", [](BoxScene& s) {
             s.block.reset();
             s.box.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownView<CentreView> shown;
        BoxScene s;
        shown.view->attachScene(s.scene.get());
        ASSERT_TRUE(drawAgain(*shown.view));
        EXPECT_TRUE(isRed(shown.view->centre));
        c.destroy(s);
        ASSERT_TRUE(drawAgain(*shown.view));
        EXPECT_TRUE(isBlue(shown.view->centre));
    }
}

TEST(WindowSceneLifetime, TheCameraModelDestroyedWhileShownFallsBackToTheDefaultCamera) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    ShownView<CentreView> shown;
    BoxScene s;
    shown.view->attachScene(s.scene.get());
    const vz_Model* const gone = s.camera.get();
    s.camera.reset();
    EXPECT_NE(s.scene->getCamera(), gone);
    // Would load the destroyed camera's transform without the fix.
    ASSERT_TRUE(drawAgain(*shown.view));
}

TEST(WindowSceneLifetime, ASceneDestroyedWhileAttachedDetachesItself) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    ShownView<CentreView> shown;
    BoxScene s;
    shown.view->attachScene(s.scene.get());
    ASSERT_TRUE(drawAgain(*shown.view));
    EXPECT_TRUE(isRed(shown.view->centre));
    s.scene.reset();
    EXPECT_EQ(shown.view->getAttachedScene(), nullptr);
    ASSERT_TRUE(drawAgain(*shown.view));  // would read the destroyed scene without the fix
    EXPECT_FALSE(isRed(shown.view->centre));
}

TEST(WindowSceneLifetime, AViewDestroyedFirstOrDetachedIsNotToldOfTheScenesEnd) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    BoxScene s;
    {
        ShownView<CentreView> shown;
        shown.view->attachScene(s.scene.get());
        ASSERT_TRUE(drawAgain(*shown.view));
    }
    ShownView<CentreView> other;
    vz_Scene second;
    other.view->attachScene(s.scene.get());
    other.view->attachScene(&second);  // switching scenes leaves the first
    EXPECT_EQ(other.view->getAttachedScene(), &second);
    s.scene.reset();  // must not reach either view
    EXPECT_EQ(other.view->getAttachedScene(), &second);
}
