// SPDX-License-Identifier: MIT
// Building, tearing down and moving big scenes, against OpenSceneGraph doing
// the same through its own interface (where it is installed), runs
// interleaved, medians reported:
//   build     N models: create, attach the shared shape, place, add to the
//             scene (OSG: a MatrixTransform with the shared Geometry, its
//             matrix set, added to the root group)
//   teardown  the N models destroyed while listed (OSG: the root's children
//             removed, which frees them)
//   turn      every model turned to a new heading and tilt (glSetAngle, as
//             the frame benchmark turns them; OSG: setMatrix of the same
//             rotations and shift)
//   shared    N models attached to one shape, then the shape destroyed
//             (every model loses it)
//   palette   20,000 materials pushed onto one palette (floor: push_back of
//             the same materials into a std::vector)
// The build and teardown rows at 10 N against N show whether the cost is
// linear (10 means linear).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>

#ifdef VZ_BENCH_HAVE_OSG
#include <osg/Geometry>
#include <osg/Group>
#include <osg/MatrixTransform>
#endif

namespace {

constexpr double kSpacing = 3.0;

struct Grid {
    explicit Grid(int n) : side(std::max(1, static_cast<int>(std::ceil(std::sqrt(double(n)))))) {}
    double x(int i) const { return kSpacing * (i % side); }
    double y(int i) const { return kSpacing * (i / side); }
    int side;
};

struct VzScene {
    vz_Scene scene;
    std::vector<vz_Model*> models;  // owned; deleted by teardown
};

double vzBuild(const vz_Block& box, int n, VzScene& s) {
    const Grid g(n);
    s.models.reserve(static_cast<std::size_t>(n));
    const auto start = BenchClock::now();
    for (int i = 0; i < n; ++i) {
        auto* m = new vz_Model();
        m->attachShape(const_cast<vz_Block*>(&box));
        m->glPlace(g.x(i), g.y(i), 0.0);
        s.scene.addModel(m);
        s.models.push_back(m);
    }
    return secondsSince(start);
}

double vzTeardown(VzScene& s) {
    const auto start = BenchClock::now();
    for (vz_Model* m : s.models) delete m;
    const double t = secondsSince(start);
    s.models.clear();
    return t;
}

double vzTurn(VzScene& s, int frame) {
    const auto start = BenchClock::now();
    for (std::size_t i = 0; i < s.models.size(); ++i)
        s.models[i]->glSetAngle(-(0.1 * double(i) + 0.01 * frame), 0.37 + 0.05 * double(i % 7), 0.0);
    return secondsSince(start);
}

#ifdef VZ_BENCH_HAVE_OSG

osg::ref_ptr<osg::Geometry> osgBox() {
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    for (int i = 0; i < 8; ++i) v->push_back(osg::Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    g->setVertexArray(v.get());
    g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 8));
    return g;
}

double osgBuild(osg::Geometry* box, int n, osg::ref_ptr<osg::Group>& root,
                std::vector<osg::MatrixTransform*>& transforms) {
    const Grid g(n);
    transforms.reserve(static_cast<std::size_t>(n));
    const auto start = BenchClock::now();
    root = new osg::Group;
    for (int i = 0; i < n; ++i) {
        osg::ref_ptr<osg::MatrixTransform> t = new osg::MatrixTransform;
        t->addChild(box);
        t->setMatrix(osg::Matrixd::translate(g.x(i), g.y(i), 0.0));
        root->addChild(t.get());
        transforms.push_back(t.get());
    }
    return secondsSince(start);
}

double osgTeardown(osg::ref_ptr<osg::Group>& root, std::vector<osg::MatrixTransform*>& transforms) {
    const auto start = BenchClock::now();
    root->removeChildren(0, root->getNumChildren());
    root = nullptr;
    const double t = secondsSince(start);
    transforms.clear();
    return t;
}

double osgTurn(std::vector<osg::MatrixTransform*>& transforms, int frame) {
    const Grid g(static_cast<int>(transforms.size()));
    const auto start = BenchClock::now();
    for (std::size_t i = 0; i < transforms.size(); ++i) {
        const int k = static_cast<int>(i);
        transforms[i]->setMatrix(osg::Matrixd::rotate(0.37 + 0.05 * double(i % 7), osg::X_AXIS) *
                                 osg::Matrixd::rotate(0.1 * double(i) + 0.01 * frame, osg::Y_AXIS) *
                                 osg::Matrixd::translate(g.x(k), g.y(k), 0.0));
    }
    return secondsSince(start);
}

#endif

std::string ratioNote(double a, double b) {
    char t[64];
    std::snprintf(t, sizeof t, "%.1f x the time of N/10", b > 0.0 ? a / b : -1.0);
    return t;
}

}  // namespace

void runSceneBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "scene\n");
    // Seven repetitions: the 10,000-model runs last a millisecond or two,
    // which a loaded machine moves by tens of per cent.
    const int reps = opt.quick ? 1 : std::max(7, opt.runs);
    const std::vector<int> sizes = opt.quick ? std::vector<int>{1000, 10000}
                                             : std::vector<int>{10000, 100000};
    const vz_Block box(2.0, 2.0, 2.0);
    double lastBuild[2] = {-1.0, -1.0}, lastTeardown[2] = {-1.0, -1.0};
    for (int n : sizes) {
        std::vector<double> vb, vt, vm, ob, ot, om;
        for (int r = 0; r < reps; ++r) {
            // Interleaved: the toolkit first on even repetitions, OSG on odd.
            for (int who = 0; who < 2; ++who) {
                const bool toolkit = (who + r) % 2 == 0;
                if (toolkit) {
                    VzScene s;
                    vb.push_back(vzBuild(box, n, s));
                    double turn = 0.0;
                    for (int f = 0; f < 3; ++f) turn += vzTurn(s, f);
                    vm.push_back(turn / 3.0);
                    vt.push_back(vzTeardown(s));
                }
#ifdef VZ_BENCH_HAVE_OSG
                else {
                    osg::ref_ptr<osg::Geometry> geometry = osgBox();
                    osg::ref_ptr<osg::Group> root;
                    std::vector<osg::MatrixTransform*> transforms;
                    ob.push_back(osgBuild(geometry.get(), n, root, transforms));
                    double turn = 0.0;
                    for (int f = 0; f < 3; ++f) turn += osgTurn(transforms, f);
                    om.push_back(turn / 3.0);
                    ot.push_back(osgTeardown(root, transforms));
                }
#endif
            }
        }
        const std::string param = "N=" + std::to_string(n);
        const double floorOf[3] = {ob.empty() ? -1.0 : median(ob) * 1e3,
                                   ot.empty() ? -1.0 : median(ot) * 1e3,
                                   om.empty() ? -1.0 : median(om) * 1e3};
        const char* osgNote = ob.empty() ? "OpenSceneGraph not in this build" : "floor: OpenSceneGraph";
        const double build = median(vb) * 1e3, teardown = median(vt) * 1e3;
        const bool second = n == sizes.back() && sizes.size() == 2;
        out.add({"scene", "build N models", param, build, floorOf[0], "ms",
                 second ? std::string(osgNote) + "; " + ratioNote(build, lastBuild[0]) : osgNote});
        out.add({"scene", "tear down N models", param, teardown, floorOf[1], "ms",
                 second ? std::string(osgNote) + "; " + ratioNote(teardown, lastTeardown[0]) : osgNote});
        out.add({"scene", "turn every model", param, median(vm) * 1e3, floorOf[2], "ms",
                 std::string(osgNote) + " setMatrix"});
        if (second && !ob.empty()) {
            out.add({"scene", "OSG build, 10 N against N", param, median(ob) * 1e3, lastBuild[1], "ms", ""});
            out.add({"scene", "OSG teardown, 10 N against N", param, median(ot) * 1e3, lastTeardown[1],
                     "ms", ""});
        }
        lastBuild[0] = build;
        lastTeardown[0] = teardown;
        lastBuild[1] = floorOf[0];
        lastTeardown[1] = floorOf[1];
    }

    // One shape shown by N models: attaching, then the shape's end.
    {
        const int n = sizes.back();
        std::vector<double> attach, destroy;
        for (int r = 0; r < reps; ++r) {
            std::vector<std::unique_ptr<vz_Model>> models;
            for (int i = 0; i < n; ++i) models.emplace_back(new vz_Model());
            auto shape = std::make_unique<vz_Block>(1.0, 1.0, 1.0);
            auto start = BenchClock::now();
            for (auto& m : models) m->attachShape(shape.get());
            attach.push_back(secondsSince(start));
            start = BenchClock::now();
            shape.reset();
            destroy.push_back(secondsSince(start));
        }
        out.add({"scene", "attach N models to one shape", "N=" + std::to_string(n),
                 median(attach) * 1e3, -1.0, "ms", ""});
        out.add({"scene", "destroy a shape shown by N models", "N=" + std::to_string(n),
                 median(destroy) * 1e3, -1.0, "ms", ""});
    }

    // A palette grown one material at a time.
    {
        const int pushes = opt.quick ? 2000 : 20000;
        std::vector<double> tp, tf;
        for (int r = 0; r < reps; ++r) {
            vz_Block shape(1.0, 1.0, 1.0);
            auto start = BenchClock::now();
            for (int i = 0; i < pushes; ++i) shape.pushPalette(MatAmber);
            tp.push_back(secondsSince(start));
            std::vector<vz_Material> plain;
            start = BenchClock::now();
            for (int i = 0; i < pushes; ++i) plain.push_back(MatAmber);
            tf.push_back(secondsSince(start));
        }
        out.add({"scene", "pushPalette", std::to_string(pushes) + " pushes", median(tp) * 1e3,
                 median(tf) * 1e3, "ms", "floor: std::vector push_back"});
    }
}
