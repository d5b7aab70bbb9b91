// SPDX-License-Identifier: MIT
// The CPU pick against the GL selection pass (Mesa llvmpipe under Xvfb) over
// thousands of random scenes: models of every shape kind, sizes, parents,
// scales (mirroring ones too), draw modes, overlays and projections, each
// picked at random window points with random pick sizes. Both must report
// the same elements in the same order with the same depths. Between picks
// the scene changes at random (models move, turn, scale and change parent,
// meshes change, models come, go, change draw flags or shape, the camera
// moves), so the CPU pick's cached hierarchy over the models must notice
// every change that matters.
//
// The selection pass works in single precision, the CPU pick in double, so
// an element within rounding of the pick volume's border (or a face seen
// within rounding of edge-on) may go either way. Such cases are told apart
// from real differences by picking twice more on the CPU, with the volume
// widened and narrowed by a small margin: GL's entries must contain the
// narrow pick's and lie within the wide pick's, in order.
//
// VZ_PICK_SCENES sets the number of scenes (default 1500; 300 under the
// sanitizers, which run several times slower).
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "PickComparison.h"
#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/render/vz_PickData.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Point.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/shape/vz_Texture.h>
#include "support/GlTestView.h"

#if defined(__SANITIZE_ADDRESS__)
#define VZ_PICK_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VZ_PICK_SLOW_BUILD 1
#endif
#endif

using pickcompare::Entry;
using pickcompare::entriesOf;

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;
constexpr int kPicksPerScene = 6;
constexpr int kScenesPerFrame = 25;
// Widening and narrowing of the pick volume that covers single-precision
// rounding: a fraction of the pick area's half-size.
constexpr double kRoundingMargin = 2e-3;
// Hit depths: GL stores them as single-precision products scaled to 32 bits.
constexpr double kDepthTolerance = 1e-4;
// Picks with more hits than the selection buffer holds are not compared.
constexpr int kSelectBufferHits = 512;
// Pick size and spacing of the CPU-only sweep over the whole view.
constexpr int kSweepStep = 20;

int sceneCount() {
    if (const char* s = std::getenv("VZ_PICK_SCENES")) {
        const int n = std::atoi(s);
        if (n > 0) return n;
    }
#ifdef VZ_PICK_SLOW_BUILD
    return 300;
#else
    return 1500;
#endif
}

// One random scene and everything it owns.
class RandomScene {
public:
    explicit RandomScene(std::mt19937& rng) : rng(rng) {
        image.resizeImage(64, 64, true);
        buildProjection();
        buildCamera();
        const int models = pickInt(2, 8);
        for (int i = 0; i < models; ++i) addModel();
    }
    ~RandomScene() {
        // Children before parents, all before their shapes.
        while (!models.empty()) models.pop_back();
    }
    vz_Scene scene;

    // One random change of the kinds a cached hierarchy over the models
    // must notice (or may ignore, like a moving camera). Returns its kind.
    int mutate() {
        const int kind = pickInt(0, 10);
        vz_Model* m = models.empty() ? nullptr
                                     : models[static_cast<std::size_t>(pickInt(0, static_cast<int>(models.size()) - 1))].get();
        switch (kind) {
            case 0:
                if (m) m->glShift(pickReal(-6, 6), pickReal(-6, 6), pickReal(-6, 6));
                break;
            case 1:
                if (m) m->glSetAngle(pickReal(-3.2, 3.2), pickReal(-1.5, 1.5), pickReal(-3.2, 3.2));
                break;
            case 2:
                if (m) m->setScale(pickReal(0.3, 3.0) * (chance(0.2) ? -1.0 : 1.0));
                break;
            case 3:
                if (m && models.size() > 1) {
                    vz_Model* p = models[static_cast<std::size_t>(pickInt(0, static_cast<int>(models.size()) - 1))].get();
                    if (chance(0.3)) {
                        m->detachFromParent(chance(0.5));
                    } else {
                        m->setParentModel(p, chance(0.5));  // refused for a cycle
                    }
                }
                break;
            case 4: {
                // A vertex of a face set (or a texture's face set) moves far.
                vz_IndexFaceSet* set = nullptr;
                for (int tries = 0; tries < 4 && set == nullptr && !shapes.empty(); ++tries) {
                    vz_Shape* shape = shapes[static_cast<std::size_t>(pickInt(0, static_cast<int>(shapes.size()) - 1))].get();
                    if (auto* ifs = dynamic_cast<vz_IFSTexture*>(shape)) set = &ifs->getFaceSet();
                    else set = dynamic_cast<vz_IndexFaceSet*>(shape);
                }
                if (set && set->getVertexCount() > 0)
                    set->moveVertex(pickInt(0, set->getVertexCount() - 1),
                                    vz_Vector(pickReal(-12, 12), pickReal(-12, 12), pickReal(-12, 12)));
                break;
            }
            case 5:
                addModel();
                break;
            case 6:
                if (m) {
                    // Out of the scene, or gone altogether (children stay).
                    if (chance(0.5)) {
                        scene.removeModel(m);
                        scene.removeOverlayModel(m);
                    } else {
                        for (auto it = models.begin(); it != models.end(); ++it)
                            if (it->get() == m) {
                                models.erase(it);
                                break;
                            }
                    }
                }
                break;
            case 7:
                if (m) {
                    m->setDrawFlags(static_cast<vz_DrawMode>(m->getDrawFlags() ^ (1u << pickInt(0, 5))));
                    if (chance(0.3)) m->setPickable(!m->isPickable());
                }
                break;
            case 8:
                if (m && !shapes.empty()) m->attachShape(shapes[static_cast<std::size_t>(pickInt(0, static_cast<int>(shapes.size()) - 1))].get());
                break;
            case 9:
                if (camera) camera->glShift(pickReal(-1, 1), pickReal(-1, 1), pickReal(-1, 1));
                break;
            default:
                // Listed again: to the end of its list.
                if (m) scene.addModel(m);
                break;
        }
        return kind;
    }

private:
    int pickInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    double pickReal(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    bool chance(double p) { return pickReal(0.0, 1.0) < p; }

    void buildProjection() {
        switch (pickInt(0, 2)) {
            case 0:
                projection.reset(new vz_Perspective(pickReal(0.5, 1.4), pickReal(0.5, 4.0),
                                                    pickReal(40.0, 120.0)));
                break;
            case 1: {
                const double n = pickReal(0.5, 3.0);
                const double w = n * pickReal(0.3, 1.0);
                const double off = w * pickReal(-0.3, 0.3);
                projection.reset(new vz_Frustum(-w + off, w + off, -0.75 * w, 0.75 * w, n,
                                                pickReal(40.0, 120.0)));
                break;
            }
            default: {
                const double w = pickReal(8.0, 30.0);
                projection.reset(new vz_Ortho(-w, w, -0.75 * w, 0.75 * w, pickReal(-5.0, 2.0),
                                              pickReal(30.0, 80.0)));
                break;
            }
        }
        scene.setProjection(projection.get());
    }

    void buildCamera() {
        if (!chance(0.8)) return;
        cameraParent.reset(new vz_Model);
        camera.reset(new vz_Model);
        camera->glPlace(pickReal(-2, 2), pickReal(-2, 2), pickReal(-2, 2));
        camera->glSetAngle(pickReal(-0.3, 0.3), pickReal(-0.3, 0.3), pickReal(-0.5, 0.5));
        if (chance(0.3)) {
            cameraParent->glPlace(pickReal(-1, 1), pickReal(-1, 1), pickReal(-1, 1));
            cameraParent->glSetAngle(pickReal(-0.2, 0.2), pickReal(-0.2, 0.2), 0.0);
            camera->setParentModel(cameraParent.get(), false);
        }
        scene.setCamera(camera.get());
    }

    vz_Shape* makeShape(bool& isTexture) {
        isTexture = false;
        switch (pickInt(0, 9)) {
            case 0:
            case 1:
                shapes.emplace_back(new vz_Block(pickReal(1, 8), pickReal(1, 8), pickReal(1, 8)));
                break;
            case 2:
            case 3:
                shapes.emplace_back(new vz_Sphere(pickInt(2, 3), pickReal(1, 5)));
                break;
            case 4: {
                // Random triangles or quadrilaterals, planar or not.
                auto* set = new vz_IndexFaceSet;
                const int corners = pickInt(3, 4);
                const int faces = pickInt(1, 5);
                std::vector<vz_Vector> points;
                std::vector<std::vector<int>> list;
                for (int f = 0; f < faces; ++f) {
                    std::vector<int> face;
                    for (int k = 0; k < corners; ++k) {
                        points.emplace_back(pickReal(-4, 4), pickReal(-4, 4), pickReal(-2, 2));
                        face.push_back(static_cast<int>(points.size()));
                    }
                    list.push_back(face);
                }
                // A vertex no face uses.
                points.emplace_back(pickReal(-4, 4), pickReal(-4, 4), pickReal(-2, 2));
                set->buildFromLists(&points, &list, nullptr, false);
                shapes.emplace_back(set);
                break;
            }
            case 5: {
                auto* set = new vz_IndexFaceSet;
                if (chance(0.5)) {
                    set->buildCone(pickInt(3, 8), pickReal(1, 4), pickReal(1, 6));
                } else {
                    set->buildDisc(pickInt(3, 8), pickReal(1, 4));
                }
                shapes.emplace_back(set);
                break;
            }
            case 6: {
                std::vector<vz_Vector> points;
                const int n = pickInt(3, 30);
                for (int i = 0; i < n; ++i)
                    points.emplace_back(pickReal(-4, 4), pickReal(-4, 4), pickReal(-4, 4));
                auto* set = new vz_Point(&points);
                set->removePoint(pickInt(0, n - 1));
                for (int i = 0; i < n; ++i)
                    if (chance(0.2)) set->setPointDrawn(i, false);
                shapes.emplace_back(set);
                break;
            }
            default: {
                isTexture = true;
                vz_Texture* texture = nullptr;
                switch (pickInt(0, 3)) {
                    case 0:
                        texture = new vz_RectTexture(static_cast<float>(pickReal(1, 8)),
                                                     static_cast<float>(pickReal(1, 8)));
                        break;
                    case 1: {
                        auto* tri = new vz_TriTexture;
                        tri->setTriangle({pickReal(-4, 4), pickReal(-4, 4), pickReal(-1, 1)},
                                         {pickReal(-4, 4), pickReal(-4, 4), pickReal(-1, 1)},
                                         {pickReal(-4, 4), pickReal(-4, 4), pickReal(-1, 1)},
                                         {0, 0}, {1, 0}, {0, 1});
                        texture = tri;
                        break;
                    }
                    case 2: {
                        auto* mesh = new vz_MeshTexture;
                        std::vector<vz_Vector> p;
                        std::vector<vz_TexCoord> t;
                        for (int i = 0; i < 9; ++i) {
                            p.emplace_back(pickReal(-4, 4), pickReal(-4, 4), pickReal(-1, 1));
                            t.emplace_back(0.5, 0.5);
                        }
                        mesh->setMesh(p, t);
                        texture = mesh;
                        break;
                    }
                    default: {
                        auto* ifs = new vz_IFSTexture;
                        ifs->getFaceSet().buildBox(pickReal(1, 6), pickReal(1, 6), pickReal(1, 6));
                        ifs->setTexCoords(std::vector<vz_TexCoord>(8, vz_TexCoord(0.5, 0.5)));
                        texture = ifs;
                        break;
                    }
                }
                texture->setImage(&image);
                shapes.emplace_back(texture);
                break;
            }
        }
        return shapes.back().get();
    }

    void addModel() {
        bool isTexture = false;
        vz_Shape* shape = makeShape(isTexture);
        models.emplace_back(new vz_Model(shape));
        vz_Model& m = *models.back();
        // In front of the camera, some across or behind the near plane.
        const double z = chance(0.1) ? pickReal(-3.0, 2.0) : pickReal(-50.0, -3.0);
        const double spread = std::max(2.0, 0.4 * std::fabs(z));
        m.glPlace(pickReal(-spread, spread), pickReal(-spread, spread), z);
        m.glSetAngle(pickReal(-3.2, 3.2), pickReal(-1.5, 1.5), pickReal(-3.2, 3.2));
        if (chance(0.3)) m.setScale(pickReal(0.5, 2.0));
        if (chance(0.2)) {
            auto factor = [&] { return pickReal(0.5, 2.0) * (chance(0.25) ? -1.0 : 1.0); };
            m.setScale(factor(), factor(), factor());
        }
        if (models.size() > 1 && chance(0.25))
            m.setParentModel(models[static_cast<std::size_t>(pickInt(0, static_cast<int>(models.size()) - 2))].get(), false);

        static const vz_DrawMode kFaceModes[] = {VZ_DRAW_NONE, VZ_DRAW_FACES, VZ_DRAW_FACES,
                                                 VZ_DRAW_BACK_FACES, VZ_DRAW_BOTH_FACES};
        std::uint32_t flags = kFaceModes[pickInt(0, 4)];
        if (chance(0.35)) flags |= VZ_DRAW_POINTS;
        if (chance(0.35)) flags |= VZ_DRAW_LINES;
        if (isTexture && chance(0.85)) flags |= VZ_DRAW_TEXTURE;
        m.setDrawFlags(static_cast<vz_DrawMode>(flags));
        m.setPickable(chance(0.85));
        vz_Material material;
        material.setAmbient(static_cast<float>(pickReal(0.2, 1.0)), 0.5f, 0.5f);
        m.assignMaterial(material);
        if (chance(0.1)) {
            scene.addOverlayModel(&m);
        } else {
            scene.addModel(&m);
        }
    }

    std::mt19937& rng;
    vz_Image image;
    std::unique_ptr<vz_ProjectBase> projection;
    std::unique_ptr<vz_Model> cameraParent;
    std::unique_ptr<vz_Model> camera;
    std::vector<std::unique_ptr<vz_Shape>> shapes;
    std::vector<std::unique_ptr<vz_Model>> models;
};

using pickcompare::depthError;

// GL's clipper hands the pieces of a face cut by the pick volume on with a
// polygon offset of their own; the depths of such a face agree less closely.
constexpr double kClippedFaceDepthTolerance = 2e-3;

bool depthMatches(double gl, double cpu, double tolerance) {
    return depthError(gl, cpu) <= tolerance;
}

// Whether the pick volume cuts the element: its depths change when the
// volume is widened or narrowed.
bool isCut(const Entry& e, const std::vector<Entry>& wide, const std::vector<Entry>& narrow) {
    const Entry* w = pickcompare::find(wide, e);
    const Entry* n = pickcompare::find(narrow, e);
    if (w == nullptr || n == nullptr) return true;
    return std::fabs(w->nearDepth - n->nearDepth) > 1e-9 ||
           std::fabs(w->farDepth - n->farDepth) > 1e-9;
}

struct Tally {
    int picks = 0;
    int compared = 0;
    int exact = 0;       // identical elements to the exact CPU pick
    int rounding = 0;    // differ from the exact pick only within the margins
    int overflow = 0;    // too many hits for the selection buffer
    int changes = 0;     // random changes of the scene between picks
    int sweeps = 0;      // CPU picks of the cached hierarchy against a fresh one
    int entries = 0;
    double maxDepthError = 0.0;  // over the picks identical to the exact one
};

TEST(CpuPickDifferential, RandomScenesGiveTheEntriesOfTheGlSelectionPass) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    const std::uint32_t savedGeneration = vz_GraphicsEngine::contextGeneration;
    vz_GraphicsEngine::contextGeneration = 0;
    GlTestView view(kWidth, kHeight);
    vz_GraphicsEngine engine;
    engine.prepare(kWidth, kHeight);
    vz_CpuPick cpu;
    std::mt19937 rng(20261215);
    Tally tally;
    int failures = 0;
    const int scenes = sceneCount();
    bool glReady = false;

    for (int done = 0; done < scenes && failures < 5;) {
        const int batch = std::min(kScenesPerFrame, scenes - done);
        ASSERT_TRUE(view.runInContext([&] {
            if (!glReady) {
                engine.setupGLState();
                glReady = true;
            }
            for (int s = 0; s < batch && failures < 5; ++s, ++done) {
                RandomScene scene(rng);
                engine.attachScene(&scene.scene);
                engine.renderView();
                for (int p = 0; p < kPicksPerScene; ++p) {
                    bool changed = p == 0;  // a new scene, perhaps where the last one stood
                    if (p > 0 && std::uniform_int_distribution<int>(0, 1)(rng) == 1) {
                        scene.mutate();
                        ++tally.changes;
                        changed = true;
                    }
                    const int x = std::uniform_int_distribution<int>(-3, kWidth + 3)(rng);
                    const int y = std::uniform_int_distribution<int>(-3, kHeight + 3)(rng);
                    static const int kSizes[] = {1, 2, 3, 4, 5, 8, 12, 20};
                    const int size = kSizes[std::uniform_int_distribution<int>(0, 7)(rng)];
                    ++tally.picks;

                    const vz_CpuPick::DrawState cull = vz_GraphicsEngine::currentDrawState();
                    vz_PickData exactData, wideData, narrowData, engineData, glData;
                    cpu.setMargin(0.0);
                    cpu.pick(&scene.scene, kWidth, kHeight, size, x, y, cull, &exactData);
                    cpu.setMargin(kRoundingMargin);
                    cpu.pick(&scene.scene, kWidth, kHeight, size, x, y, cull, &wideData);
                    cpu.setMargin(-kRoundingMargin);
                    cpu.pick(&scene.scene, kWidth, kHeight, size, x, y, cull, &narrowData);
                    engine.setPickMethod(VZ_PICK_CPU);
                    engine.pickElements(&engineData, size, x, y);
                    engine.setPickMethod(VZ_PICK_GL_SELECT);
                    engine.pickElements(&glData, size, x, y);

                    // After a change, the cached hierarchy against one built
                    // afresh, over the whole view: a stale one would miss
                    // what moved.
                    vz_CpuPick afresh;
                    for (int gy = 0; changed && gy < kHeight; gy += kSweepStep)
                        for (int gx = 0; gx < kWidth; gx += kSweepStep) {
                            vz_PickData cached, fresh;
                            cpu.setMargin(0.0);
                            cpu.pick(&scene.scene, kWidth, kHeight, kSweepStep, gx + kSweepStep / 2,
                                     gy + kSweepStep / 2, cull, &cached);
                            afresh.pick(&scene.scene, kWidth, kHeight, kSweepStep, gx + kSweepStep / 2,
                                        gy + kSweepStep / 2, cull, &fresh);
                            ++tally.sweeps;
                            if (!pickcompare::sameEntries(entriesOf(cached), entriesOf(fresh), 0.0)) {
                                ++failures;
                                ADD_FAILURE() << "scene " << done << ": the cached hierarchy misses at ("
                                              << gx << ", " << gy << ")\ncached " << pickcompare::describe(entriesOf(cached))
                                              << "\nfresh  " << pickcompare::describe(entriesOf(fresh));
                            }
                        }
                    // The same for the ray query, from random points in front.
                    for (int r = 0; changed && r < 8; ++r) {
                        std::uniform_real_distribution<double> u(-20.0, 20.0);
                        const vz_Vector origin(u(rng), u(rng), 0.5 * u(rng) + 10.0);
                        const vz_Vector target(u(rng), u(rng), -30.0);
                        const vz_Vector direction = target - origin;
                        vz_RayHit cachedHit, freshHit;
                        const bool cachedFound = cpu.pickRay(&scene.scene, origin, direction, &cachedHit);
                        const bool freshFound = afresh.pickRay(&scene.scene, origin, direction, &freshHit);
                        ++tally.sweeps;
                        if (cachedFound != freshFound || cachedHit.model != freshHit.model ||
                            cachedHit.face != freshHit.face || cachedHit.distance != freshHit.distance) {
                            ++failures;
                            ADD_FAILURE() << "scene " << done << ": the cached hierarchy's ray query differs";
                        }
                    }
                    const std::vector<Entry> exact = entriesOf(exactData);
                    const std::vector<Entry> wide = entriesOf(wideData);
                    const std::vector<Entry> narrow = entriesOf(narrowData);
                    const std::vector<Entry> gl = entriesOf(glData);
                    EXPECT_TRUE(pickcompare::sameEntries(entriesOf(engineData), exact, 0.0));
                    if (static_cast<int>(wide.size()) >= kSelectBufferHits) {
                        ++tally.overflow;
                        continue;
                    }
                    ++tally.compared;
                    tally.entries += static_cast<int>(gl.size());
                    bool ok = pickcompare::isSubsequence(gl, wide) &&
                              pickcompare::isSubsequence(narrow, gl);
                    for (const Entry& e : gl) {
                        const Entry* c = pickcompare::find(exact, e);
                        if (c == nullptr) c = pickcompare::find(wide, e);
                        if (c == nullptr) continue;
                        const double tolerance = e.type == VZ_LOOP && isCut(e, wide, narrow)
                                                     ? kClippedFaceDepthTolerance
                                                     : kDepthTolerance;
                        if (!depthMatches(e.nearDepth, c->nearDepth, tolerance) ||
                            !depthMatches(e.farDepth, c->farDepth, tolerance)) {
                            // A clipped part that differs by rounding moves its depth too.
                            if (pickcompare::sameElements(gl, exact) ||
                                pickcompare::find(narrow, e) != nullptr) {
                                ok = false;
                                std::printf("depth of %d/%d: GL %.7f..%.7f CPU %.7f..%.7f\n", e.id,
                                            e.type, e.nearDepth, e.farDepth, c->nearDepth,
                                            c->farDepth);
                            }
                        }
                    }
                    if (pickcompare::sameElements(gl, exact)) {
                        ++tally.exact;
                        for (std::size_t i = 0; i < gl.size(); ++i)
                            if (gl[i].type != VZ_LOOP || !isCut(gl[i], wide, narrow))
                            tally.maxDepthError = std::max(
                                {tally.maxDepthError, depthError(gl[i].nearDepth, exact[i].nearDepth),
                                 depthError(gl[i].farDepth, exact[i].farDepth)});
                    } else if (ok) {
                        ++tally.rounding;
                    }
                    if (!ok) {
                        ++failures;
                        ADD_FAILURE() << "scene " << done << " pick " << size << " at (" << x
                                      << ", " << y << ")\nGL     " << pickcompare::describe(gl)
                                      << "\nexact  " << pickcompare::describe(exact)
                                      << "\nwide   " << pickcompare::describe(wide)
                                      << "\nnarrow " << pickcompare::describe(narrow);
                    }
                }
                engine.attachScene(nullptr);
            }
        }));
    }
    vz_GraphicsEngine::contextGeneration = savedGeneration;
    std::printf("[ pick    ] %d scenes, %d picks (%d changes between them): %d compared "
                "(%d entries), %d identical, %d within rounding, %d beyond the selection "
                "buffer; depths within %.2g; %d sweep picks against a fresh hierarchy\n",
                scenes, tally.picks, tally.changes, tally.compared, tally.entries, tally.exact,
                tally.rounding, tally.overflow, tally.maxDepthError, tally.sweeps);
    RecordProperty("identical", tally.exact);
    RecordProperty("withinRounding", tally.rounding);
    EXPECT_EQ(failures, 0);
    // Rounding decides only the rare element that touches the border.
    EXPECT_GE(tally.exact * 100, tally.compared * 98);
    // The scenes must actually hit things: about one entry per pick.
    EXPECT_GT(2 * tally.entries, tally.compared);
}

}  // namespace
