// The demonstration program: a 512 x 512 window "VZ TEST" holding one GL view.
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

namespace {

class EmptyView : public Fl_Gl_Window {
public:
    EmptyView(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    }
    void draw() override {
        glViewport(0, 0, pixel_w(), pixel_h());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

}  // namespace

int main() {
    Fl_Window window(512, 512, "VZ TEST");
    EmptyView view(0, 0, 512, 512);
    window.end();
    window.show();
    view.show();
    return Fl::run();
}
