// SPDX-License-Identifier: MIT
// The CPU pick against the GL selection pass it replaces, in the same run:
// a 5 x 5 pick at the view centre over N lit models (boxes and 8-division
// spheres), over 1000 models of growing spheres, the cost of building the
// face set's bounding-volume hierarchy against building the mesh itself and
// its bytes per triangle, the hierarchy over the models (its build against
// a frame, its bytes per model, the pick after one model or the camera
// moved), and the nearest-hit ray query.
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <GL/gl.h>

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
#include <vz/model/vz_Model.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/render/vz_PickData.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_MeshBVH.h>
#include <vz/shape/vz_Sphere.h>

namespace {

constexpr int kViewSize = 512;
constexpr int kPickSize = 5;

class PickView : public Fl_Gl_Window {
public:
    PickView() : Fl_Gl_Window(0, 0, kViewSize, kViewSize, "vzbench cpupick") {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    }
    void draw() override {}
};

template <class Fn>
__attribute__((noinline)) double timeEach(int reps, Fn&& fn) {
    glFinish();
    const auto start = BenchClock::now();
    for (int i = 0; i < reps; ++i) fn();
    glFinish();
    return secondsSince(start) / reps;
}

// Runs a and b interleaved, samples times each, reps per sample chosen from
// one trial so a sample lasts about sampleSeconds; medians in seconds.
template <class A, class B>
void interleave(int samples, double sampleSeconds, int maxReps, A&& a, B&& b, double& ta,
                double& tb) {
    const int repsA = std::max(1, std::min(maxReps, static_cast<int>(sampleSeconds / std::max(1e-9, timeEach(1, a)))));
    const int repsB = std::max(1, std::min(maxReps, static_cast<int>(sampleSeconds / std::max(1e-9, timeEach(1, b)))));
    std::vector<double> va, vb;
    for (int r = 0; r < samples; ++r) {
        if (r % 2 == 0) {
            va.push_back(timeEach(repsA, a));
            vb.push_back(timeEach(repsB, b));
        } else {
            vb.push_back(timeEach(repsB, b));
            va.push_back(timeEach(repsA, a));
        }
    }
    ta = median(va);
    tb = median(vb);
}

bool sameEntries(const vz_PickData& a, const vz_PickData& b) {
    if (a.getEntryCount() != b.getEntryCount()) return false;
    for (int i = 0; i < a.getEntryCount(); ++i)
        if (a.getEntryModel(i) != b.getEntryModel(i) || a.getEntryId(i) != b.getEntryId(i) ||
            a.getEntryType(i) != b.getEntryType(i))
            return false;
    return true;
}

// One pick case: CPU pick against GL selection (when withGl) on the scene;
// returns the CPU pick's median seconds.
double pickCase(const BenchOptions& opt, BenchResults& out, vz_GraphicsEngine& engine,
              BenchGridScene& scene, const std::string& item, const std::string& param, bool withGl) {
    engine.attachScene(&scene);
    engine.renderView();
    vz_PickData cpuData, glData;
    const int c = kViewSize / 2;
    auto cpuPick = [&] {
        engine.setPickMethod(VZ_PICK_CPU);
        engine.pickElements(&cpuData, kPickSize, c, c);
    };
    auto glPick = [&] {
        engine.setPickMethod(VZ_PICK_GL_SELECT);
        engine.pickElements(&glData, kPickSize, c, c);
    };
    const int samples = opt.quick ? 1 : opt.runs;
    const double sampleSeconds = opt.quick ? 0.0 : 0.05;
    double tc = 0.0, tg = -1.0;
    if (withGl) {
        interleave(samples, sampleSeconds, opt.quick ? 1 : 1000, cpuPick, glPick, tc, tg);
    } else {
        cpuPick();  // builds the hierarchies
        std::vector<double> v;
        const int reps = std::max(1, std::min(1000, static_cast<int>(sampleSeconds / std::max(1e-9, timeEach(1, cpuPick)))));
        for (int r = 0; r < samples; ++r) v.push_back(timeEach(reps, cpuPick));
        tc = median(v);
    }
    char note[96];
    if (withGl) {
        std::snprintf(note, sizeof note, "%d hits; floor: GL selection; %s", cpuData.getEntryCount(),
                      sameEntries(cpuData, glData) ? "same entries" : "ENTRIES DIFFER");
    } else {
        std::snprintf(note, sizeof note, "%d hits", cpuData.getEntryCount());
    }
    out.add({"cpupick", item, param, tc * 1e3, withGl ? tg * 1e3 : -1.0, "ms", note});
    engine.setPickMethod(VZ_PICK_CPU);
    engine.attachScene(nullptr);
    return tc;
}

// The hierarchy over the models of an N-model scene: rebuilding it (the pick
// after a change of the model list, here the last model listed again)
// against drawing one frame of the scene, its bytes per model, and the pick
// that follows a move of one model (a refit) or of the camera (a check of
// every model's placement stamp) against the pick of the unchanged scene.
void sceneCase(const BenchOptions& opt, BenchResults& out, vz_GraphicsEngine& engine, int n) {
    BenchGridScene scene(n, 8, false);
    engine.attachScene(&scene);
    engine.setPickMethod(VZ_PICK_CPU);
    engine.renderView();
    const int c = kViewSize / 2;
    const int samples = opt.quick ? 1 : opt.runs;
    const double sampleSeconds = opt.quick ? 0.0 : 0.05;
    const int maxReps = opt.quick ? 1 : 1000;
    vz_PickData data;
    double tBuild = 0.0, tFrame = 0.0;
    std::size_t bytes = 0;
    vz_CpuPick own;  // kept, as an engine keeps its own: the rebuild reuses its memory
    auto build = [&] {
        scene.addModel(scene.models.back().get());
        own.pick(&scene, kViewSize, kViewSize, kPickSize, c, c, vz_CpuPick::DrawState(), &data);
        bytes = own.getSceneByteCount();
    };
    auto frame = [&] { engine.renderView(); };
    interleave(samples, sampleSeconds, std::min(maxReps, 50), build, frame, tBuild, tFrame);
    char note[128];
    std::snprintf(note, sizeof note, "floor: one frame of the scene; %.0f bytes per model",
                  static_cast<double>(bytes) / std::max(1, n));
    out.add({"cpupick", "pick after a list change (rebuild)", "N=" + std::to_string(n),
             tBuild * 1e3, tFrame * 1e3, "ms", note});

    auto still = [&] { engine.pickElements(&data, kPickSize, c, c); };
    int k = 0;
    auto moved = [&] {
        // A different model each time, moved there and back over two picks.
        vz_Model& m = *scene.models[static_cast<std::size_t>((k / 2) * 7919 % n)];
        m.glShift(0.0, 0.0, k % 2 == 0 ? 0.01 : -0.01);
        ++k;
        engine.pickElements(&data, kPickSize, c, c);
    };
    double tMoved = 0.0, tStill = 0.0;
    interleave(samples, sampleSeconds, maxReps, moved, still, tMoved, tStill);
    out.add({"cpupick", "pick after one model moved", "N=" + std::to_string(n), tMoved * 1e3,
             tStill * 1e3, "ms", "floor: pick of the unchanged scene"});
    int j = 0;
    auto camera = [&] {
        scene.camera.glShift(0.0, 0.0, j++ % 2 == 0 ? 0.01 : -0.01);
        engine.pickElements(&data, kPickSize, c, c);
    };
    double tCamera = 0.0;
    interleave(samples, sampleSeconds, maxReps, camera, still, tCamera, tStill);
    out.add({"cpupick", "pick after the camera moved", "N=" + std::to_string(n), tCamera * 1e3,
             tStill * 1e3, "ms", "floor: pick of the unchanged scene"});
    // Every model moved between picks (an animated scene): the refit of
    // every box, against moving the models alone.
    int a = 0;
    auto moveAll = [&] {
        const double dz = a++ % 2 == 0 ? 0.01 : -0.01;
        for (auto& m : scene.models) m->glShift(0.0, 0.0, dz);
    };
    auto movedAll = [&] {
        moveAll();
        engine.pickElements(&data, kPickSize, c, c);
    };
    double tAll = 0.0, tMoves = 0.0;
    interleave(samples, sampleSeconds, maxReps, movedAll, moveAll, tAll, tMoves);
    out.add({"cpupick", "pick after every model moved", "N=" + std::to_string(n), tAll * 1e3,
             tMoves * 1e3, "ms", "floor: moving the models alone"});
    engine.attachScene(nullptr);
}

}  // namespace

void runCpuPickBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "cpupick\n");
    PickView view;
    view.show();
    Fl::check();
    view.make_current();
    vz_GraphicsEngine engine;
    engine.prepare(kViewSize, kViewSize);
    engine.setupGLState();

    // Pick time against N (GL selection up to 1000 models: beyond, one pass
    // takes seconds under software GL).
    const std::vector<int> sizes = opt.quick ? std::vector<int>{10, 100}
                                             : std::vector<int>{10, 100, 1000, 10000, 100000};
    double t1000 = -1.0, t10000 = -1.0;
    for (int n : sizes) {
        BenchGridScene scene(n, 8, false);
        const double t = pickCase(opt, out, engine, scene, "pick 5x5 at centre",
                                  "N=" + std::to_string(n), n <= 1000);
        if (n == 1000) t1000 = t;
        if (n == 10000) t10000 = t;
    }
    if (t1000 > 0.0 && t10000 > 0.0)
        out.add({"cpupick", "pick 5x5 at centre: N=10000 against N=1000", "N=10000", t10000 * 1e3,
                 t1000 * 1e3, "ms", "floor: the same pick at N=1000 (target: ratio <= 5)"});

    // The hierarchy over the models: build, memory, picks after moves.
    for (int n : opt.quick ? std::vector<int>{100} : std::vector<int>{1000, 10000, 100000})
        sceneCase(opt, out, engine, n);

    // Pick time against triangles per model, 1000 spheres.
    const std::vector<int> divisions = opt.quick ? std::vector<int>{4} : std::vector<int>{4, 8, 16, 32, 64};
    for (int d : divisions) {
        BenchGridScene scene(opt.quick ? 10 : 1000, d, true);
        pickCase(opt, out, engine, scene, "pick 5x5 over 1000 spheres",
                 "tri/model=" + std::to_string(scene.trianglesPerSphere()), d <= 4);
    }

    // Hierarchy build against mesh build, and its size.
    const std::vector<int> meshDivisions = opt.quick ? std::vector<int>{8} : std::vector<int>{8, 32, 128};
    for (int d : meshDivisions) {
        const int samples = opt.quick ? 1 : opt.runs;
        std::vector<double> tm, tb;
        std::size_t bytes = 0;
        int triangles = 0;
        for (int r = 0; r < samples; ++r) {
            vz_IndexFaceSet set;
            auto start = BenchClock::now();
            set.buildSphere(d, 1.0);
            tm.push_back(secondsSince(start));
            start = BenchClock::now();
            const vz_MeshBVH bvh(set);
            tb.push_back(secondsSince(start));
            bytes = bvh.getByteCount();
            triangles = set.getFaceCount();
        }
        char note[96];
        std::snprintf(note, sizeof note, "floor: buildSphere; %.1f bytes per triangle",
                      static_cast<double>(bytes) / std::max(1, triangles));
        out.add({"cpupick", "hierarchy build", "triangles=" + std::to_string(triangles),
                 median(tb) * 1e3, median(tm) * 1e3, "ms", note});
    }

    // The ray query through the view centre, 1000 models.
    {
        BenchGridScene scene(opt.quick ? 10 : 1000, 8, false);
        vz_CpuPick pick;
        vz_RayHit hit;
        bool found = false;
        auto ray = [&] {
            found = pick.pickRay(&scene, vz_Vector(0.01, 0.02, kCameraDistance),
                                 vz_Vector(0.0, 0.0, -1.0), &hit);
        };
        ray();
        const int reps = opt.quick ? 1 : 200;
        std::vector<double> v;
        for (int r = 0; r < (opt.quick ? 1 : opt.runs); ++r) v.push_back(timeEach(reps, ray));
        out.add({"cpupick", "ray query", "N=" + std::to_string(scene.models.size()),
                 median(v) * 1e6, -1.0, "us", found ? "hit" : "no hit"});
    }
    view.hide();
    Fl::check();
}
