// SPDX-License-Identifier: MIT
// Includes <GL/glew.h> and every toolkit header in the order
// VZ_CHECK_GLEW_FIRST says, draws one off-screen frame of a lit red block and,
// in the view's context, asks GL through GLEW's declarations what drew it and
// what the middle pixel is. Exit code 0 when all of it worked; with no
// off-screen GL on the machine it only prints GLEW's version.

#if VZ_CHECK_GLEW_FIRST
#include <GL/glew.h>
#include "vz_all_headers.h"
#else
#include "vz_all_headers.h"
#include <GL/glew.h>
#endif

#include <cstdio>
#include <string>
#include <type_traits>

// The toolkit's GL aliases are GL's own types, whichever header declared them.
static_assert(std::is_same<vz_GLenum, GLenum>::value, "vz_GLenum is GLenum");
static_assert(std::is_same<vz_GLfloat, GLfloat>::value, "vz_GLfloat is GLfloat");
static_assert(std::is_same<vz_GLubyte, GLubyte>::value, "vz_GLubyte is GLubyte");

namespace {

class BlockScene : public vz_Scene {
public:
    BlockScene() {
        camera.glPlace(0.0, 0.0, 100.0);
        camera.glFocus(0.0, 0.0, 0.0);
        setCamera(&camera);
        vz_Material white;
        white.setDiffuse(1.0, 1.0, 1.0);
        lamp.assignMaterial(white);  // a light shines in its model's colours
        lamp.attachShape(&light);
        lamp.glPlace(0.0, 0.0, 100.0);
        lamp.glFocus(0.0, 0.0, 0.0);
        addModel(&lamp);
        block.attachShape(&box);
        block.assignMaterial(MatRed);
        addModel(&block);
    }

private:
    vz_Model camera, lamp, block;
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Block box{40.0, 40.0, 40.0};
};

// Reads GL in the view's own context, after the frame is drawn.
class GlewView : public vz_OffscreenView {
public:
    GlewView() : vz_OffscreenView(64, 64) {}
    std::string renderer;
    GLubyte middle[4] = {0, 0, 0, 0};

protected:
    void afterFrame() override {
        const GLubyte* name = glGetString(GL_RENDERER);
        renderer = name ? reinterpret_cast<const char*>(name) : "";
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
    }
};

int fail(const char* what) {
    std::fprintf(stderr, "glew_consumer: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    std::printf("GLEW %s, <GL/glew.h> %s the toolkit's headers\n",
                reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)),
                VZ_CHECK_GLEW_FIRST ? "before" : "after");
    if (!vz_OffscreenView::isAvailable()) {
        std::printf("no off-screen GL here: built and linked only\n");
        return 0;
    }
    initDefaultMaterials();
    BlockScene scene;
    GlewView view;
    view.attachScene(&scene);
    if (!view.renderFrame()) return fail("the frame was not drawn");
    std::printf("renderer %s, middle pixel %d %d %d\n", view.renderer.c_str(), view.middle[0],
                view.middle[1], view.middle[2]);
    if (view.renderer.empty()) return fail("GL named no renderer");
    if (view.middle[0] < 100 || view.middle[1] > view.middle[0] / 2 || view.middle[2] > view.middle[0] / 2)
        return fail("the block is not red in the middle");
    return 0;
}
