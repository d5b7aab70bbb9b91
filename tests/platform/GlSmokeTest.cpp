// SPDX-License-Identifier: MIT
// The headless GL path every rendering test relies on: an Fl_Gl_Window under
// Xvfb gets a Mesa context, draws, and glReadPixels reads the back buffer.
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

class ClearView : public Fl_Gl_Window {
public:
    ClearView() : Fl_Gl_Window(0, 0, 64, 48, "smoke") { mode(FL_RGB | FL_DOUBLE | FL_DEPTH); }

    void draw() override {
        glViewport(0, 0, pixel_w(), pixel_h());
        glClearColor(0.25f, 0.5f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadBuffer(GL_BACK);
        glReadPixels(pixel_w() / 2, pixel_h() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        drawn = true;
    }

    std::array<unsigned char, 4> pixel{};
    bool drawn = false;
};

}  // namespace

TEST(GlSmoke, ClearedBackBufferReadsBackTheClearColour) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display: run the tests under Xvfb";
    ClearView view;
    view.show();
    for (int i = 0; i < 200 && !view.drawn; ++i) Fl::wait(0.05);
    ASSERT_TRUE(view.drawn);
    EXPECT_NEAR(view.pixel[0], 64, 1);
    EXPECT_NEAR(view.pixel[1], 128, 1);
    EXPECT_EQ(view.pixel[2], 255);
    EXPECT_EQ(view.pixel[3], 255);
}
