// SPDX-License-Identifier: MIT
// Pick cost of the graphics engine against a raw-GL selection pass over the
// same faces in the same window and context, runs interleaved. (The frame
// section runs each contender in its own process: FrameCompare.cpp.)
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "BenchGridScene.h"
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_Angle.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/render/vz_PickData.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr int kSphereDivision = 8;

// A GL window the benchmark draws into directly (make_current), outside
// FLTK's draw cycle, so nothing but the measured calls runs in the clock.
class BenchView : public Fl_Gl_Window {
public:
    BenchView(int x, int size) : Fl_Gl_Window(x, 0, size, size, "vzbench") {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    }
    void draw() override {}
};

void waitUntilShown(BenchView& view) {
    view.show();
    for (int i = 0; i < 100 && !view.shown(); ++i) Fl::wait(0.01);
    for (int i = 0; i < 20; ++i) Fl::wait(0.01);
}

// What the floor loop reads: plain records, prepared once.
struct FloorModel {
    double pos[3];
    double head, pitch, bank;  // degrees
    const vz_Material* material;
    const vz_IndexFaceSet* mesh;
    GLenum primitive;
    int indexCount;
};

struct Floor {
    std::vector<FloorModel> models;
    double cameraPos[3];
    double cameraHead, cameraPitch, cameraBank;
    GLfloat lightPos[4];
    const vz_Material* lightMaterial;
    vz_Color background;
};

Floor makeFloor(BenchGridScene& scene) {
    Floor f;
    for (auto& m : scene.models) {
        auto* set = dynamic_cast<vz_IndexFaceSet*>(m->getAttachedShape());
        set->updateVertexNormals();
        const vz_Vector p = m->getPos();
        const vz_Angle a = m->getOrientation();
        const bool quads = set->getFaceKind() == VZ_FACE_QUADS;
        f.models.push_back({{p.x, p.y, p.z}, a.head * kRadToDeg, a.pitch * kRadToDeg,
                            a.bank * kRadToDeg, m->getEffectiveMaterial(), set,
                            static_cast<GLenum>(quads ? GL_QUADS : GL_TRIANGLES),
                            set->getFaceCount() * (quads ? 4 : 3)});
    }
    const vz_Vector c = scene.camera.getPos();
    const vz_Angle ca = scene.camera.getOrientation();
    f.cameraPos[0] = c.x;
    f.cameraPos[1] = c.y;
    f.cameraPos[2] = c.z;
    f.cameraHead = ca.head * kRadToDeg;
    f.cameraPitch = ca.pitch * kRadToDeg;
    f.cameraBank = ca.bank * kRadToDeg;
    const vz_Vector d = scene.lightModel.getGlobalDirVec();
    f.lightPos[0] = static_cast<GLfloat>(-d.x);
    f.lightPos[1] = static_cast<GLfloat>(-d.y);
    f.lightPos[2] = static_cast<GLfloat>(-d.z);
    f.lightPos[3] = 0.0f;
    f.lightMaterial = scene.lightModel.getEffectiveMaterial();
    f.background = scene.getBackgroundColor();
    return f;
}

void floorCamera(const Floor& f) {
    glRotated(f.cameraBank, 0.0, 0.0, 1.0);
    glRotated(-f.cameraPitch, 1.0, 0.0, 0.0);
    glRotated(f.cameraHead, 0.0, 1.0, 0.0);
    glTranslated(-f.cameraPos[0], -f.cameraPos[1], -f.cameraPos[2]);
}

void floorTransform(const FloorModel& m) {
    glTranslated(m.pos[0], m.pos[1], m.pos[2]);
    glRotated(-m.head, 0.0, 1.0, 0.0);
    glRotated(m.pitch, 1.0, 0.0, 0.0);
    glRotated(-m.bank, 0.0, 0.0, 1.0);
}

// Seconds per frame of fn over `frames` frames, GL work included.
template <class Fn>
__attribute__((noinline)) double timeFrames(int frames, Fn&& fn) {
    glFinish();
    const auto start = BenchClock::now();
    for (int i = 0; i < frames; ++i) fn();
    glFinish();
    return secondsSince(start) / frames;
}

struct Views {
    std::unique_ptr<Fl_Window> top;
    BenchView* big = nullptr;
    BenchView* small = nullptr;
    vz_GraphicsEngine bigEngine;
    vz_GraphicsEngine smallEngine;
};

Views& views() {
    static Views v;
    if (!v.top) {
        v.top = std::make_unique<Fl_Window>(512 + 64 + 8, 512, "vzbench");
        v.big = new BenchView(0, 512);
        v.small = new BenchView(520, 64);
        v.top->end();
        v.top->show();
        waitUntilShown(*v.big);
        waitUntilShown(*v.small);
        // One engine per context, as a view has: two prepares in all, so
        // the engines keep trusting viewport and projection across frames.
        for (int k = 0; k < 2; ++k) {
            BenchView* view = k == 0 ? v.big : v.small;
            vz_GraphicsEngine& engine = k == 0 ? v.bigEngine : v.smallEngine;
            view->make_current();
            engine.prepare(view->w(), view->h());
            engine.setupGLState();
        }
    }
    return v;
}

std::vector<int> sceneSizes(const BenchOptions& opt) {
    // VZ_BENCH_N=1000 measures one scene size only (for profiling).
    if (const char* only = std::getenv("VZ_BENCH_N")) return {std::atoi(only)};
    if (opt.quick) return {10, 100};
    return {10, 100, 1000, 4000};
}

}  // namespace

// --- pick -------------------------------------------------------------------

namespace {

constexpr int kPickSize = 5;
constexpr int kSelectBufferSize = 2560;  // as the engine's

// The floor pick: a raw GL selection pass over the same faces with the same
// names (model index, then face index * 3), then a walk over the hit records.
int floorPick(const Floor& f, const vz_Perspective& p, int size, GLuint* buffer) {
    GLint vp[4] = {0, 0, size, size};
    glSelectBuffer(kSelectBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(size / 2.0, size - size / 2.0, kPickSize, kPickSize, vp);
    gluPerspective(p.getFovy() * kRadToDeg, 1.0, p.getNear(), p.getFar());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    floorCamera(f);
    GLuint name = 0;
    for (const FloorModel& m : f.models) {
        glLoadName(name++);
        glPushMatrix();
        floorTransform(m);
        const vz_FVector* pos = m.mesh->getPositions().data();
        const int* idx = m.mesh->getFaceIndices().data();
        const int corners = m.primitive == GL_QUADS ? 4 : 3;
        const int faces = m.indexCount / corners;
        for (int i = 0; i < faces; ++i) {
            glPushName(static_cast<GLuint>(i) * 3u);
            glBegin(GL_POLYGON);
            for (int c = 0; c < corners; ++c) glVertex3fv(&pos[idx[i * corners + c]].x);
            glEnd();
            glPopName();
        }
        glPopMatrix();
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const int hits = glRenderMode(GL_RENDER);
    int entries = 0;
    const GLuint* rec = buffer;
    for (int h = 0; h < hits; ++h) {
        const GLuint names = rec[0];
        entries += names > 0 ? 1 : 0;
        rec += 3 + names;
    }
    return entries;
}

}  // namespace

void runPickBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "pick\n");
    Views& v = views();
    BenchView* view = v.big;
    vz_GraphicsEngine& engine = v.bigEngine;
    view->make_current();
    std::vector<GLuint> buffer(kSelectBufferSize);
    // A selection pass over thousands of models takes seconds under
    // software GL: fewer samples than for frames.
    const double sampleSeconds = opt.quick ? 0.0 : 0.04;
    const int samples = opt.quick ? 1 : opt.runs;
    for (int n : sceneSizes(opt)) {
        BenchGridScene scene(n, kSphereDivision);
        const Floor floor = makeFloor(scene);
        engine.attachScene(&scene);
        engine.setVertexArrayMode(true);
        engine.renderView();
        const auto* persp = dynamic_cast<const vz_Perspective*>(scene.getProjection());
        vz_PickData data;
        const int c = view->w() / 2;
        auto enginePick = [&] { engine.pickElements(&data, kPickSize, c, c); };
        int floorHits = 0;
        auto floorPass = [&] { floorHits = floorPick(floor, *persp, view->w(), buffer.data()); };
        // The slower of the two sets the repetitions: the CPU pick takes
        // microseconds, a selection pass over thousands of models seconds.
        const double estimate = std::max(timeFrames(1, enginePick), timeFrames(1, floorPass));
        const int reps = std::max(1, std::min(50, static_cast<int>(sampleSeconds / estimate)));
        std::vector<double> te, tf;
        for (int r = 0; r < samples; ++r) {
            if (r % 2 == 0) {
                te.push_back(timeFrames(reps, enginePick));
                tf.push_back(timeFrames(reps, floorPass));
            } else {
                tf.push_back(timeFrames(reps, floorPass));
                te.push_back(timeFrames(reps, enginePick));
            }
        }
        char note[64];
        std::snprintf(note, sizeof note, "%d hits; floor %d", data.getEntryCount(), floorHits);
        out.add({"pick", "pick 5x5 at centre", "N=" + std::to_string(n), median(te) * 1e3,
                 median(tf) * 1e3, "ms", note});
        engine.attachScene(nullptr);
    }
}
