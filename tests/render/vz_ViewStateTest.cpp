// SPDX-License-Identifier: MIT
// The view state's matrices: equal to what the GL and GLU call sequence of
// the same convention builds (read back from a real context under Xvfb, up
// to GL's single precision), cached world matrices that follow placement
// changes anywhere up a parent chain, and chains deeper than any stack.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <vz/math/vz_Constants.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_ViewState.h>
#include <vz/scene/vz_Projection.h>
#include "support/GlTestView.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
// GL keeps its matrices in single precision: elements of magnitude up to
// about 100 (the translations below) round to within 1e-5.
constexpr double kSinglePrecision = 2e-5;

vz_Matrix readGl(GLenum which) {
    GLdouble gl[16];
    glGetDoublev(which, gl);
    vz_Matrix m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m[row][col] = gl[4 * col + row];
    return m;
}

double maxDifference(const vz_Matrix& a, const vz_Matrix& b) {
    double d = 0.0;
    for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(a.m[i] - b.m[i]));
    return d;
}

// The camera transform by GL calls: per link, rotate by bank about z, by
// -pitch about x, by head about y, translate by -position, then the parent.
void glCamera(const vz_Model* camera) {
    for (const vz_Model* c = camera; c != nullptr; c = c->getParentModel()) {
        const vz_Angle a = c->getOrientation();
        const vz_Vector p = c->getPos();
        glRotated(a.bank * kRadToDeg, 0.0, 0.0, 1.0);
        glRotated(-a.pitch * kRadToDeg, 1.0, 0.0, 0.0);
        glRotated(a.head * kRadToDeg, 0.0, 1.0, 0.0);
        glTranslated(-p.x, -p.y, -p.z);
    }
}

// The model transform by GL calls: the parent's first, then translate,
// -head about y, pitch about x, -bank about z, scale.
void glModel(const vz_Model* model) {
    std::vector<const vz_Model*> chain;
    for (const vz_Model* m = model; m != nullptr; m = m->getParentModel()) chain.push_back(m);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const vz_Model* m = *it;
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
}

class ViewStateGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        view = std::make_unique<GlTestView>(kWidth, kHeight);
    }
    void TearDown() override { view.reset(); }
    std::unique_ptr<GlTestView> view;
};

}  // namespace

TEST_F(ViewStateGlTest, ProjectionsAndPickMatrixEqualTheGluAndGlCalls) {
    vz_Perspective perspective(0.9, 0.5, 300.0);
    vz_Frustum frustum(-3.0, 5.0, -2.0, 4.5, 1.5, 900.0);
    vz_Ortho ortho(-40.0, 24.0, -10.0, 30.0, -5.0, 250.0);
    struct Case {
        const char* name;
        const vz_ProjectBase* projection;  // null: the default perspective
        void (*glCalls)();
        int pickSize;  // 0: no pick matrix
        int x, y;
    } cases[] = {
        {"perspective", &perspective, [] { gluPerspective(0.9 * kRadToDeg, 1.5, 0.5, 300.0); }, 0, 0, 0},
        {"frustum", &frustum, [] { glFrustum(-3.0, 5.0, -2.0, 4.5, 1.5, 900.0); }, 0, 0, 0},
        {"ortho", &ortho, [] { glOrtho(-40.0, 24.0, -10.0, 30.0, -5.0, 250.0); }, 0, 0, 0},
        {"default", nullptr, [] { gluPerspective(40.0, 1.5, 1.0, 6000.0); }, 0, 0, 0},
        {"picked perspective", &perspective, [] { gluPerspective(0.9 * kRadToDeg, 1.5, 0.5, 300.0); }, 5, 17, 50},
        {"picked ortho", &ortho, [] { glOrtho(-40.0, 24.0, -10.0, 30.0, -5.0, 250.0); }, 1, 95, 0},
    };
    double worst = 0.0;
    ASSERT_TRUE(view->runInContext([&] {
        for (const Case& c : cases) {
            GLint viewport[4] = {0, 0, kWidth, kHeight};
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            if (c.pickSize > 0)
                gluPickMatrix(c.x, static_cast<double>(kHeight) - c.y, c.pickSize, c.pickSize, viewport);
            c.glCalls();
            const vz_Matrix fromGl = readGl(GL_PROJECTION_MATRIX);
            vz_Matrix own = c.projection != nullptr
                                ? vz_ViewState::projectionMatrix(c.projection, kWidth, kHeight)
                                : vz_ViewState::defaultProjection(kWidth, kHeight);
            if (c.pickSize > 0) own = vz_ViewState::pickMatrix(c.pickSize, c.x, c.y, kWidth, kHeight) * own;
            const double d = maxDifference(own, fromGl);
            worst = std::max(worst, d);
            EXPECT_LT(d, kSinglePrecision) << c.name;
        }
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }));
    std::printf("largest projection element difference from the GL calls: %.3g\n", worst);
}

TEST_F(ViewStateGlTest, CameraAndParentedModelMatricesEqualTheGlRotateSequence) {
    vz_Model root, arm, hand, camera, rig;
    root.glPlace(12, -3, 40);
    root.glSetAngle(0.7, -0.3, 1.1);
    root.setScale(1.5);
    arm.setParentModel(&root, false);
    arm.glPlace(2, 5, -1);
    arm.glSetAngle(-2.4, 0.9, 0.2);
    arm.setScale(0.5, 2.0, 1.25);
    hand.setParentModel(&arm, false);
    hand.glPlace(-7, 0.5, 3);
    hand.glSetAngle(3.0, -1.2, -2.5);
    rig.glPlace(-20, 8, 90);
    rig.glSetAngle(0.4, 0.1, -0.2);
    camera.setParentModel(&rig, false);
    camera.glPlace(3, -1, 10);
    camera.glFocus(-15, -2, -30);
    double worst = 0.0;
    vz_ViewState state;
    ASSERT_TRUE(view->runInContext([&] {
        glMatrixMode(GL_MODELVIEW);
        for (const vz_Model* cam : {&rig, &camera}) {
            glLoadIdentity();
            glCamera(cam);
            const vz_Matrix viewGl = readGl(GL_MODELVIEW_MATRIX);
            const vz_Matrix viewOwn = vz_ViewState::viewMatrix(cam);
            worst = std::max(worst, maxDifference(viewOwn, viewGl));
            EXPECT_LT(maxDifference(viewOwn, viewGl), kSinglePrecision);
            for (const vz_Model* model : {&root, &arm, &hand}) {
                glPushMatrix();
                glModel(model);
                const vz_Matrix fromGl = readGl(GL_MODELVIEW_MATRIX);
                glPopMatrix();
                const double d = maxDifference(viewOwn * state.worldMatrix(model), fromGl);
                worst = std::max(worst, d);
                EXPECT_LT(d, kSinglePrecision);
            }
        }
        glLoadIdentity();
    }));
    std::printf("largest modelview element difference from the GL calls: %.3g\n", worst);
}

TEST(ViewState, WorldMatricesFollowAMoveAnywhereUpTheChain) {
    vz_Model a, b, c, other;
    b.setParentModel(&a, false);
    c.setParentModel(&b, false);
    b.glPlace(1, 0, 0);
    c.glPlace(0, 2, 0);
    vz_ViewState state;
    const auto expectOrigin = [&](const vz_Model& m, double x, double y, double z) {
        const vz_Matrix& w = state.worldMatrix(&m);
        EXPECT_NEAR(w[0][3], x, 1e-12);
        EXPECT_NEAR(w[1][3], y, 1e-12);
        EXPECT_NEAR(w[2][3], z, 1e-12);
    };
    expectOrigin(c, 1, 2, 0);
    a.glPlace(10, 0, 0);  // the root moves: the grandchild follows
    expectOrigin(c, 11, 2, 0);
    other.glPlace(5, 5, 5);  // an unrelated move changes nothing
    expectOrigin(c, 11, 2, 0);
    b.setScale(2.0);  // the middle link scales what hangs below it
    expectOrigin(c, 11, 4, 0);
    c.setParentModel(&other, false);  // a new parent
    expectOrigin(c, 5, 7, 5);
    c.setParentModel(nullptr, false);
    expectOrigin(c, 0, 2, 0);
}

namespace {

struct ChainWalk {
    vz_ViewState* state;
    const vz_Model* leaf;
    double y = 0.0;
};

void* walkChain(void* arg) {
    auto* walk = static_cast<ChainWalk*>(arg);
    walk->y = walk->state->worldMatrix(walk->leaf)[1][3];
    walk->y += vz_ViewState::viewMatrix(walk->leaf)[1][3];
    return nullptr;
}

}  // namespace

TEST(ViewState, ParentChainsAreWalkedWithoutRecursion) {
    // On a 64 KB stack, far less than one stack frame per link of the chain.
    constexpr int kDepth = 8000;
    std::vector<std::unique_ptr<vz_Model>> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(std::make_unique<vz_Model>());
        chain.back()->glPlace(0, 1, 0);
        if (i > 0) chain.back()->setParentModel(chain[static_cast<std::size_t>(i) - 1].get(), false);
    }
    vz_ViewState state;
    ChainWalk walk{&state, chain.back().get()};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, walkChain, &walk), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // World: kDepth units up; the view matrix undoes them.
    EXPECT_NEAR(walk.y, 0.0, 1e-6);
    EXPECT_NEAR(state.worldMatrix(chain.back().get())[1][3], kDepth, 1e-6);
    // Children die first, so no one is re-parented onto the root on the way.
    while (!chain.empty()) chain.pop_back();
}
