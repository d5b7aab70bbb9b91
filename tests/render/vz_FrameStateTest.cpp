// SPDX-License-Identifier: MIT
// The engine's per-frame GL state: polygon offset and smoothing only where
// they are needed, the model transform as one matrix, and the vertex-array
// route of flat-shaded faces. Frames are drawn for real under Xvfb (Mesa
// llvmpipe) and read back.
#include <FL/Enumerations.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/math/vz_Matrix.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include "support/GlTestView.h"

namespace render_test {
namespace {

constexpr int kSize = 64;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

vz_Material flatColour(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0f, 0.0f, 0.0f);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

// Draws frames of the engine in the view and checks that they drew.
void render(GlTestView& view, vz_GraphicsEngine& engine, int frames = 1) {
    ASSERT_TRUE(view.renderEngine(engine, frames));
    EXPECT_EQ(view.glError(), 0u);
}

// Shows the view, sets up the engine's GL state in its new context and
// returns the depth buffer's bits.
int setUpView(GlTestView& view, vz_GraphicsEngine& engine) {
    GLint bits = 0;
    EXPECT_TRUE(view.runInContext([&] {
        engine.setupGLState();
        glGetIntegerv(GL_DEPTH_BITS, &bits);
    }));
    return bits;
}

}  // namespace

// --- polygon offset ----------------------------------------------------------

TEST(FrameState, EdgesOverFacesStayVisibleOnDepthBuffersOf24And32Bits) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    // A stencil buffer brings Mesa's 24-bit depth visual; without one it
    // picks the 32-bit depth buffer.
    struct Case {
        int mode;
        int depthBits;
    } const cases[] = {
        {FL_RGB | FL_DOUBLE | FL_DEPTH | FL_STENCIL, 24},
        {FL_RGB | FL_DOUBLE | FL_DEPTH, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth bits " + std::to_string(c.depthBits));
        GlTestView view(kSize, kSize);
        view.mode(c.mode);
        vz_GraphicsEngine engine;
        engine.prepare(kSize, kSize);
        const int bits = setUpView(view, engine);
        if (bits != c.depthBits) {
            ADD_FAILURE() << "no visual with a " << c.depthBits << "-bit depth buffer (got " << bits
                          << ")";
            continue;
        }

        // A disc facing the viewer, where the offset's slope part adds
        // nothing and its units alone must lift the edges (rim and spokes,
        // none of them behind a face) over the grey faces at their depths.
        vz_Scene scene;
        vz_IndexFaceSet disc;
        ASSERT_TRUE(disc.buildDisc(3, 12.0));
        vz_Model model(&disc);
        model.glPlace(0, 0, -50);
        model.glSetAngle(0.0, 0.0, 0.2);
        model.assignMaterial(flatColour(0.5f, 0.5f, 0.5f));
        model.assignLineColor(1.0f, 1.0f, 1.0f);
        scene.addModel(&model);
        engine.attachScene(&scene);
        const Rgba white = GlTestView::rgb(1, 1, 1);

        model.setDrawFlags(VZ_DRAW_LINES);
        render(view, engine);
        const int alone = view.countNear(white, 0);
        model.setDrawFlags(
            static_cast<vz_DrawMode>(VZ_DRAW_FACES | VZ_DRAW_BOTH_FACES | VZ_DRAW_LINES));
        render(view, engine);
        EXPECT_GT(alone, 60);
        EXPECT_EQ(view.countNear(white, 0), alone);
        // The grey faces are there between the edges.
        EXPECT_GT(view.countNear(GlTestView::rgb(0.5f, 0.5f, 0.5f), kRounding), 200);
        EXPECT_EQ(engine.getPolygonOffsetUnits(), c.depthBits > 24 ? 256.0f : 1.0f);
        engine.attachScene(nullptr);
    }
}

TEST(FrameState, OffsetAndSmoothingAreOffAfterFacesAloneAndAfterTheFrame) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    GlTestView view(kSize, kSize);
    vz_GraphicsEngine engine;
    engine.prepare(kSize, kSize);
    vz_Scene scene;
    vz_Block block(10, 10, 10);
    vz_Model edged(&block);
    edged.glPlace(-8, 0, -50);
    edged.setDrawFlags(static_cast<vz_DrawMode>(VZ_DRAW_FACES | VZ_DRAW_LINES | VZ_DRAW_POINTS));
    vz_Model plain(&block);
    plain.glPlace(8, 0, -50);
    plain.setDrawFlags(VZ_DRAW_FACES);
    scene.addModel(&edged);
    scene.addModel(&plain);
    engine.attachScene(&scene);
    GLboolean offset = GL_TRUE, pointSmooth = GL_TRUE, lineSmooth = GL_TRUE;
    ASSERT_TRUE(view.drawFrames(1, [&](int, bool newContext) {
        if (newContext) engine.setupGLState();
        engine.renderView();
        offset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
        pointSmooth = glIsEnabled(GL_POINT_SMOOTH);
        lineSmooth = glIsEnabled(GL_LINE_SMOOTH);
    }));
    EXPECT_EQ(view.glError(), 0u);
    EXPECT_FALSE(offset);
    EXPECT_FALSE(pointSmooth);
    EXPECT_FALSE(lineSmooth);
    engine.attachScene(nullptr);
}

// --- model transform ------------------------------------------------------------

namespace {

// Records the modelview matrix GL holds while the model is drawn, and the one
// that translate, three rotations and scale per level of the parent chain
// build from the identity.
class RecordingModel : public vz_Model {
public:
    using vz_Model::vz_Model;
    void beforeDraw() override {
        glGetDoublev(GL_MODELVIEW_MATRIX, seen);
        glPushMatrix();
        glLoadIdentity();
        applySequence(this);
        glGetDoublev(GL_MODELVIEW_MATRIX, sequence);
        glPopMatrix();
        drawn = true;
    }
    static void applySequence(const vz_Model* m) {
        if (m->getParentModel() != nullptr) applySequence(m->getParentModel());
        const vz_Vector p = m->getPos();
        const vz_Angle a = m->getOrientation();
        glTranslated(p.x, p.y, p.z);
        glRotated(-a.head * kRadToDeg, 0.0, 1.0, 0.0);
        glRotated(a.pitch * kRadToDeg, 1.0, 0.0, 0.0);
        glRotated(-a.bank * kRadToDeg, 0.0, 0.0, 1.0);
        if (m->isScaled()) {
            const double s = m->getScaleFactor();
            glScaled(m->getAxisScale(VZ_AXIS_X) * s, m->getAxisScale(VZ_AXIS_Y) * s,
                     m->getAxisScale(VZ_AXIS_Z) * s);
        }
    }
    GLdouble seen[16] = {};
    GLdouble sequence[16] = {};
    bool drawn = false;
};

}  // namespace

TEST(FrameState, ModelviewWhileDrawingIsTheModelsGlobalTransform) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    GlTestView view(kSize, kSize);
    vz_GraphicsEngine engine;
    engine.prepare(kSize, kSize);
    vz_Block block(2, 2, 2);

    vz_Model parent(&block);
    parent.glPlace(3, -2, -30);
    parent.glSetAngle(0.4, -0.3, 0.9);
    parent.setScale(1.5);
    vz_Model middle(&block);
    middle.setParentModel(&parent, false);
    middle.glPlace(1, 2, -3);
    middle.glSetAngle(-1.1, 0.2, 0.0);
    middle.setScale(0.5, 2.0, 1.25);

    struct Case {
        const char* what;
        vz_Model* parent;
        double head, pitch, bank;
        double scale, sx, sy, sz;
    } const cases[] = {
        {"unturned, unscaled", nullptr, 0, 0, 0, 1, 1, 1, 1},
        {"head, pitch and bank", nullptr, 0.7, -0.4, 1.3, 1, 1, 1, 1},
        {"uniformly scaled", nullptr, 0.2, 0.3, -0.5, 2.5, 1, 1, 1},
        {"scaled per axis", nullptr, -2.0, 1.0, 0.4, 1.2, 0.5, 3.0, 1.5},
        {"under a turned, scaled parent", &parent, 0.3, 0.6, -0.9, 1, 1, 1, 1},
        {"two levels down, scaled itself", &middle, 1.7, -1.2, 2.2, 0.8, 1.0, 2.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vz_Scene scene;
        RecordingModel model(&block);
        if (c.parent != nullptr) model.setParentModel(c.parent, false);
        model.glPlace(-4, 5, -20);
        model.glSetAngle(c.head, c.pitch, c.bank);
        model.setScale(c.scale);
        model.setScale(c.sx, c.sy, c.sz);
        scene.addModel(&model);
        engine.attachScene(&scene);
        render(view, engine);
        ASSERT_TRUE(model.drawn);
        // The scene's camera sits at the origin looking along -z: the
        // modelview holds the model's transform alone.
        const vz_Matrix global = model.getGlobalTransform();
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                const double gl = model.seen[4 * col + row];
                // GL keeps its matrices in single precision.
                const double tolerance = 1e-6 * std::max(1.0, std::fabs(global[row][col]));
                EXPECT_NEAR(gl, global[row][col], tolerance) << "row " << row << ", col " << col;
                EXPECT_NEAR(gl, model.sequence[4 * col + row], tolerance)
                    << "row " << row << ", col " << col;
            }
        }
        engine.attachScene(nullptr);
        model.setParentModel(nullptr, false);
    }
}

// --- flat faces as arrays ---------------------------------------------------------

TEST(FrameState, FlatFacesAsArraysShowTheSamePictureAsImmediateMode) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    GlTestView view(kSize, kSize);
    vz_GraphicsEngine engine;
    engine.prepare(kSize, kSize);

    vz_Scene scene;
    Light sun(VZ_LIGHTKIND_PARALLEL, 1.0f);
    sun.model.glFocus(-1, -2, -3);
    scene.addModel(&sun.model);
    Light lamp(VZ_LIGHTKIND_POINT, 0.6f);
    lamp.model.glPlace(10, 10, -20);
    scene.addModel(&lamp.model);
    vz_Sphere sphere(6, 9.0);
    vz_Block block(12, 12, 12);
    vz_Model ball(&sphere);
    ball.glPlace(-10, 0, -60);
    ball.assignMaterial(litMaterial(1.0f, 0.6f, 0.2f));
    vz_Model box(&block);
    box.glPlace(10, 0, -60);
    box.glSetAngle(0.6, 0.5, 0.1);
    box.assignMaterial(litMaterial(0.3f, 0.8f, 1.0f));
    // Both faces, as the edges are drawn over them: the offset and culling
    // state of the route must not matter either.
    box.setDrawFlags(static_cast<vz_DrawMode>(VZ_DRAW_FACES | VZ_DRAW_BOTH_FACES | VZ_DRAW_LINES));
    scene.addModel(&ball);
    scene.addModel(&box);
    engine.attachScene(&scene);
    ASSERT_FALSE(ball.isSmoothShading());

    const auto compare = [&](const char* what, Picture& arrays) {
        SCOPED_TRACE(what);
        engine.setVertexArrayMode(false);
        render(view, engine);
        const Picture immediate = capture(view);
        engine.setVertexArrayMode(true);
        render(view, engine);
        arrays = capture(view);
        ASSERT_EQ(arrays.size(), immediate.size());
        int differing = 0;
        for (std::size_t i = 0; i < arrays.size(); ++i) {
            const Rgba& a = arrays[i];
            const Rgba& b = immediate[i];
            if (std::abs(a.r - b.r) > kRounding || std::abs(a.g - b.g) > kRounding ||
                std::abs(a.b - b.b) > kRounding)
                ++differing;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(countNotBackground(view), 800);
    };
    Picture before, after;
    compare("as built", before);
    // Moved vertices reach the flat copy: the pictures change and still agree.
    for (int v = 0; v < 4; ++v) {
        const vz_Vector p = block.getVertexPosition(v);
        block.moveVertex(v, p * 1.3);
    }
    compare("after vertices moved", after);
    EXPECT_NE(before, after);
}

}  // namespace render_test
