// SPDX-License-Identifier: MIT
// The view widget under Xvfb: construction, drawing through the hooks, the
// frame-loop answers, stereo falling back, and the last view releasing the
// text output.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include <vz/base/vz_Error.h>
#include <vz/scene/vz_Scene.h>
#include "support/StreamCapture.h"
#include "support/TempFile.h"
#include <vz/window/vz_OutputWindows.h>
#include <vz/window/vz_Window.h>

using windowtest::ShownView;

namespace {

// Records the hooks in the order they run, with the GL state each one sees,
// and the centre pixel of every frame read back from the back buffer.
class RecordingView : public vz_Window {
public:
    using vz_Window::vz_Window;

    // Each entry is a hook name plus + or - for culling. Entries pile up across frames until a
    // test clears the list.
    std::vector<std::string> calls;
    std::array<unsigned char, 4> centre{};
    // Raised as the last step of afterFrame, so once a new count is seen, centre already holds
    // that frame's pixel.
    int frames = 0;

protected:
    void beforeInit() override { record("beforeInit"); }
    void afterInit() override { record("afterInit"); }
    void beforeFrame() override { record("beforeFrame"); }
    void afterFrame() override {
        record("afterFrame");
        glReadBuffer(GL_BACK);
        // pixel_w() and pixel_h() count device pixels, as glReadPixels does; w() and h() could
        // differ on a scaled display. One RGBA pixel of unsigned bytes fills the four elements of
        // centre exactly.
        glReadPixels(pixel_w() / 2, pixel_h() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
        ++frames;
    }
    void beforeLeftEye() override { record("beforeLeftEye"); }
    void afterLeftEye() override { record("afterLeftEye"); }
    void beforeRightEye() override { record("beforeRightEye"); }
    void afterRightEye() override { record("afterRightEye"); }

private:
    // Culling is part of the state the engine sets up on a new context.
    void record(const char* hook) {
        // glIsEnabled needs a current GL context, so the hooks can be recorded only while one is
        // bound. Culling is off by default in GL, which is why a fresh context gives
        // "beforeInit-".
        calls.push_back(std::string(hook) + (glIsEnabled(GL_CULL_FACE) ? "+" : "-"));
    }
};

// redraw() only marks the view as damaged; the drawing happens while pumpUntil runs the event
// loop. The count is taken first so that only a frame finished after this call ends the wait.
// Callers assert the result, since centre and calls would otherwise be from an older frame.
bool drawAgain(RecordingView& view) {
    const int before = view.frames;
    view.redraw();
    return windowtest::pumpUntil([&] { return view.frames > before; });
}

// Everything the process writes to standard error while it lives.
class StderrCapture : public StreamCapture {
public:
    // Descriptor 2 is standard error.
    StderrCapture() : StreamCapture(2) {}
};

}  // namespace

TEST(Window, ConstructionKeepsTheGeometryAndItsOwnLabelAndStartsIdle) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    const int countBefore = vz_Window::getInstanceCount();
    // An FLTK window becomes the current group when constructed, so widgets made before end()
    // become its children. That is how the view gets its parent here.
    Fl_Window top(320, 240, "holder");
    auto label = std::make_unique<std::string>("VZ Window");
    auto view = std::make_unique<vz_Window>(5, 6, 70, 80, *label);
    top.end();
    // Changing and then freeing the string shows that the view holds its own copy of the label: a
    // kept pointer would no longer lead to "VZ Window".
    label->assign("overwritten");
    label.reset();

    EXPECT_EQ(view->getType(), VZ_WINDOW);
    EXPECT_STREQ(view->label(), "VZ Window");
    EXPECT_EQ(view->parent(), &top);
    EXPECT_EQ(view->x(), 5);
    EXPECT_EQ(view->y(), 6);
    EXPECT_EQ(view->w(), 70);
    EXPECT_EQ(view->h(), 80);
    EXPECT_EQ(view->mode(), FL_RGB | FL_DOUBLE | FL_DEPTH);
    EXPECT_FALSE(view->isViewOpen());
    EXPECT_EQ(view->getFramePacing(), VZ_PACING_OFF);
    EXPECT_EQ(view->getFrameInterval(), kDefaultFrameInterval);
    EXPECT_EQ(view->getDroppedFrames(), 0);
    EXPECT_FALSE(view->isStereo());
    EXPECT_EQ(vz_Window::getInstanceCount(), countBefore + 1);
    view.reset();
    EXPECT_EQ(vz_Window::getInstanceCount(), countBefore);
}

TEST(Window, RenderFrameFailsForAViewOutsideAnyWindow) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    // With no current group the constructor has nothing to add the view to, whatever an earlier
    // test left current. Clearing it again afterwards keeps later widgets from being added to this
    // view, which lives on the stack.
    Fl_Group::current(nullptr);
    vz_Window view(0, 0, 40, 30, "alone");
    Fl_Group::current(nullptr);
    EXPECT_EQ(view.parent(), nullptr);
    EXPECT_FALSE(view.renderFrame(true));
    EXPECT_FALSE(view.renderFrame(false));
}

TEST(Window, NegativeFrameIntervalIsIgnored) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    // The window is declared before the view so that the view is destroyed first and leaves its
    // parent. In the other order the group would delete a child that lives on the stack.
    Fl_Window top(100, 100, "holder");
    vz_Window view(0, 0, 100, 100, "view");
    top.end();
    view.setFrameInterval(40);
    // The interval stays at 40 after -5, while 0 is accepted below, so the lowest valid value is
    // 0.
    view.setFrameInterval(-5);
    EXPECT_EQ(view.getFrameInterval(), 40);
    view.setFrameInterval(0);
    EXPECT_EQ(view.getFrameInterval(), 0);
    view.setFramePacing(7);  // stored as given; only the two low bits act
    EXPECT_EQ(view.getFramePacing(), 7);
}

TEST(Window, DrawRunsTheHooksAroundTheEngineAndSetsUpNewContextsOnce) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    ShownView<RecordingView> shown;
    RecordingView& view = *shown.view;
    ASSERT_TRUE(view.isViewOpen());
    // The engine's setup runs between the two init hooks: beforeInit still sees culling off, and
    // afterInit and the frame hooks see it on.
    const std::vector<std::string> first = {"beforeInit-", "afterInit+", "beforeFrame+",
                                            "afterFrame+"};
    // The view may already have drawn more than one frame, so only the first four calls are
    // compared. The size check keeps begin() + 4 inside the vector.
    ASSERT_GE(view.calls.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(view.calls.begin(), view.calls.begin() + 4), first);

    view.calls.clear();
    ASSERT_TRUE(drawAgain(view));
    // A further frame in a context already set up runs no init hooks.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"beforeFrame+", "afterFrame+"}));

    // A context FLTK no longer trusts is set up again before the frame.
    view.calls.clear();
    // invalidate() marks the context as not valid but does not replace it. Culling is therefore
    // still on when setup starts again, giving "beforeInit+" where the first frame had
    // "beforeInit-".
    view.invalidate();
    ASSERT_TRUE(drawAgain(view));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"beforeInit+", "afterInit+", "beforeFrame+",
                                                     "afterFrame+"}));
}

TEST(Window, DrawShowsTheAttachedSceneAndNothingOnceDetached) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    ShownView<RecordingView> shown;
    RecordingView& view = *shown.view;
    // The scene has no models, so the centre pixel shows the background alone: 0, 0, 1 reads back
    // as 0, 0, 255 with full alpha.
    vz_Scene scene;
    scene.setBackgroundColor(0.0f, 0.0f, 1.0f);

    view.attachScene(&scene);
    ASSERT_TRUE(drawAgain(view));
    EXPECT_EQ(view.centre, (std::array<unsigned char, 4>{0, 0, 255, 255}));

    view.attachScene(nullptr);
    ASSERT_TRUE(drawAgain(view));
    // A detached view still draws frames, or drawAgain would not have succeeded. The pixel must be
    // opaque black, not the blue left from the scene.
    EXPECT_EQ(view.centre, (std::array<unsigned char, 4>{0, 0, 0, 255}));
}

TEST(Window, RenderViewDrawsOneFrameInTheCurrentContext) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    ShownView<> shown;
    vz_Window& view = *shown.view;
    vz_Scene scene;
    scene.setBackgroundColor(1.0f, 0.0f, 0.0f);
    view.attachScene(&scene);
    // renderView() is called directly here, not through FLTK's draw handling, so the test has to
    // bind the context itself. The glReadPixels below relies on the same binding.
    view.make_current();
    view.renderView();
    std::array<unsigned char, 4> pixel{};
    glReadBuffer(GL_BACK);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<unsigned char, 4>{255, 0, 0, 255}));
    // The scene is declared after the view and so is destroyed before it; detaching first leaves
    // the view with no scene by then.
    view.attachScene(nullptr);
}

TEST(Window, IsViewOpenOnceDrawnAndStaysOpenWhileHidden) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    Fl_Window top(200, 200, "holder");
    vz_Window view(0, 0, 200, 200, "view");
    top.end();
    // Running the event loop before show() checks that events alone do not open the view.
    windowtest::pump(0.05);
    EXPECT_FALSE(view.isViewOpen());
    top.show();
    view.show();
    ASSERT_TRUE(windowtest::pumpUntil([&] { return view.isViewOpen(); }));
    top.hide();
    windowtest::pump(0.05);
    EXPECT_TRUE(view.isViewOpen());
}

TEST(Window, ResizeViewMovesAndResizesTheWidget) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    ShownView<RecordingView> shown;
    RecordingView& view = *shown.view;
    view.resizeView(10, 20, 100, 80);
    EXPECT_EQ(view.x(), 10);
    EXPECT_EQ(view.y(), 20);
    EXPECT_EQ(view.w(), 100);
    EXPECT_EQ(view.h(), 80);
    view.calls.clear();
    ASSERT_TRUE(drawAgain(view));
    ASSERT_FALSE(view.calls.empty());
    // The + shows that culling was already on, so the setup was repeated in a context that had
    // been set up before.
    EXPECT_EQ(view.calls.front(), "beforeInit+");  // a resized context is set up again
}

TEST(Window, StereoFallsBackToMonoWithoutAStereoVisualAndKeepsTheViewShown) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    // The fallback can only be seen where no stereo visual exists; elsewhere setStereo(true) could
    // succeed and the checks below would not apply.
    if (Fl_Gl_Window::can_do(FL_RGB | FL_DOUBLE | FL_DEPTH | FL_STEREO)) {
        GTEST_SKIP() << "this display offers a stereo visual";
    }
    ShownView<RecordingView> shown;
    RecordingView& view = *shown.view;
    // The capture starts before setStereo so that anything written during the fallback is caught.
    // The fallback is expected to be silent.
    StderrCapture err;
    view.setStereo(true);
    EXPECT_EQ(err.take(), "");
    EXPECT_FALSE(view.isStereo());
    EXPECT_EQ(view.mode() & FL_STEREO, 0);
    EXPECT_TRUE(view.shown());
    view.calls.clear();
    ASSERT_TRUE(drawAgain(view));
    EXPECT_EQ(view.calls.back(), "afterFrame+");  // mono frames, no eye hooks

    view.setStereo(false);
    EXPECT_FALSE(view.isStereo());
    EXPECT_TRUE(view.shown());
}

TEST(Window, LastViewGoingAwayReleasesTheTextWindowAndTextLog) {
    ASSERT_TRUE(windowtest::displayAvailable()) << windowtest::kNoDisplayMessage;
    // The release happens when the count drops to 0, so a view still alive from elsewhere would
    // keep the checks at the end from holding.
    ASSERT_EQ(vz_Window::getInstanceCount(), 0);
    installOutputWindows();  // what a view would have done; none is alive yet
    TempFile log(".txt");
    ASSERT_TRUE(openTextLog(log.path()));
    // "before" goes to the log and "shown" to the text window, so the log read at the end tells
    // the two outputs apart.
    setTextOutput(VZ_TEXT_FILE);
    writeText("before");
    setTextOutput(VZ_TEXT_WINDOW);
    writeText("shown");
    ASSERT_NE(getTextWindow(), nullptr);

    Fl_Window top(200, 100, "holder");
    auto a = std::make_unique<vz_Window>(0, 0, 100, 100, "a");
    auto b = std::make_unique<vz_Window>(100, 0, 100, 100, "b");
    top.end();
    EXPECT_EQ(vz_Window::getInstanceCount(), 2);
    // The count goes from 2 to 1 and the text window stays; only the next reset, from 1 to 0,
    // releases it.
    a.reset();
    EXPECT_NE(getTextWindow(), nullptr);
    b.reset();
    EXPECT_EQ(vz_Window::getInstanceCount(), 0);
    EXPECT_EQ(getTextWindow(), nullptr);

    setTextOutput(VZ_TEXT_FILE);
    writeText("after");  // the log is closed: nothing arrives
    // The output choice outlives this test, so it is set back to none for whatever runs next in
    // the process.
    setTextOutput(VZ_TEXT_NONE);
    // The one line written while the log was open and selected is there, with the newline that
    // writeText added.
    EXPECT_EQ(log.read(), "before\n");
}
