// SPDX-License-Identifier: MIT
// Picking for real: the engine draws the scene in GL selection mode around a
// window point (Mesa llvmpipe under Xvfb) and decodes the hit records into
// models, element ids and kinds and window depths.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include <vz/render/vz_PickData.h>
#include "ViewQueryTestSupport.h"

using viewquery::flatMaterial;
using viewquery::orthoDepth;
using viewquery::Square;
using viewquery::ViewQueryFixture;

namespace {

// Hits of the same primitive keep the depth the vertices had; llvmpipe
// reports them exactly, the tolerance only covers float rounding.
constexpr double kDepthTolerance = 1e-4;

class PickTest : public ViewQueryFixture {
protected:
    // Picks inside a drawn frame, as the view widget's pick does.
    vz_PickData pick(int size, int x, int y) {
        vz_PickData data;
        inFrame([&] { engine.pickElements(&data, size, x, y); });
        return data;
    }
};

struct Entry {
    vz_Model* model;
    int id;
    vz_ObjectType type;
};

std::vector<Entry> entriesOf(const vz_PickData& data) {
    std::vector<Entry> out;
    for (int i = 0; i < data.getEntryCount(); ++i)
        out.push_back({data.getEntryModel(i), data.getEntryId(i), data.getEntryType(i)});
    return out;
}

::testing::AssertionResult sameEntries(const std::vector<Entry>& actual,
                                       const std::vector<Entry>& expected) {
    auto describe = [](const std::vector<Entry>& list) {
        std::ostringstream s;
        for (const Entry& e : list)
            s << "(model " << static_cast<const void*>(e.model) << ", id " << e.id << ", type "
              << e.type << ") ";
        return s.str();
    };
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].model == expected[i].model && actual[i].id == expected[i].id &&
               actual[i].type == expected[i].type;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "entries " << describe(actual) << "expected "
                                         << describe(expected);
}

// A model whose draw hook draws a square of its own, larger than its shape,
// under a name stack
// that differs from the renderers' two names, before the renderers draw.
class HookModel : public vz_Model {
public:
    enum Kind { kModelNameOnly, kThreeNames, kUnknownModelName };
    HookModel(vz_Shape* shape, Kind kind) : vz_Model(shape), kind(kind) {}
    void beforeDraw() override {
        switch (kind) {
            case kModelNameOnly:
                drawSquare();
                break;
            case kThreeNames:
                glPushName(7);
                glPushName(8);
                drawSquare();
                glPopName();
                glPopName();
                break;
            case kUnknownModelName:
                // This is the only model: its own pick name is 0.
                glLoadName(1000);
                glPushName(0);
                drawSquare();
                glPopName();
                glLoadName(0);
                break;
        }
    }

private:
    static void drawSquare() {
        glBegin(GL_QUADS);
        glVertex3d(-12, -12, 0);
        glVertex3d(12, -12, 0);
        glVertex3d(12, 12, 0);
        glVertex3d(-12, 12, 0);
        glEnd();
    }
    Kind kind;
};

}  // namespace

TEST(PickData, StartsEmptyAndAnswersNeutrallyOutOfRange) {
    vz_PickData data;
    EXPECT_EQ(data.getType(), VZ_PICKDATA);
    EXPECT_EQ(data.getEntryCount(), 0);
    vz_Model model;
    data.appendEntry(&model, 7, VZ_EDGE, 0.25, 0.5);
    ASSERT_EQ(data.getEntryCount(), 1);
    for (int i : {-1, 1}) {
        EXPECT_EQ(data.getEntryModel(i), nullptr) << i;
        EXPECT_EQ(data.getEntryId(i), -1) << i;
        EXPECT_EQ(data.getEntryType(i), VZ_BASEOBJECT) << i;
        EXPECT_EQ(data.getEntryNear(i), 0.0) << i;
        EXPECT_EQ(data.getEntryFar(i), 0.0) << i;
    }
    EXPECT_EQ(data.getEntryModel(0), &model);
    EXPECT_EQ(data.getEntryId(0), 7);
    EXPECT_EQ(data.getEntryType(0), VZ_EDGE);
    EXPECT_EQ(data.getEntryNear(0), 0.25);
    EXPECT_EQ(data.getEntryFar(0), 0.5);
}

TEST(PickData, CopiesAreIndependentAndClearingEmptiesEveryArray) {
    vz_Model a;
    vz_Model b;
    vz_PickData data;
    data.appendEntry(&a, 1, VZ_LOOP, 0.1, 0.2);
    data.appendEntry(&b, 2, VZ_VERTEX, 0.3, 0.4);
    vz_PickData copy(data);
    vz_PickData assigned;
    assigned.appendEntry(&b, 9, VZ_EDGE, 0.9, 0.9);
    assigned = data;
    data.clearEntries();
    EXPECT_EQ(data.getEntryCount(), 0);
    EXPECT_EQ(data.getEntryModel(0), nullptr);
    for (const vz_PickData* c : {&copy, &assigned}) {
        EXPECT_EQ(c->getType(), VZ_PICKDATA);
        ASSERT_EQ(c->getEntryCount(), 2);
        EXPECT_EQ(c->getEntryModel(1), &b);
        EXPECT_EQ(c->getEntryId(1), 2);
        EXPECT_EQ(c->getEntryType(1), VZ_VERTEX);
        EXPECT_EQ(c->getEntryNear(1), 0.3);
        EXPECT_EQ(c->getEntryFar(1), 0.4);
    }
}

// A 20-unit square 50 units ahead, drawn with faces, points and lines.
// Faces are drawn before points and points before lines, so hits come in
// that order.
TEST_F(PickTest, FindsTheFaceEdgeOrVertexUnderTheWindowPoint) {
    Square sq(0, 0, -50, 10, flatMaterial(1, 0, 0),
              VZ_DRAW_FACES | VZ_DRAW_POINTS | VZ_DRAW_LINES);
    scene.addModel(&sq.model);
    engine.attachScene(&scene);
    vz_Model* m = &sq.model;
    struct Case {
        const char* where;
        int x, y;
        std::vector<Entry> expected;
    } cases[] = {
        {"inside the face", 32, 32, {{m, 0, VZ_LOOP}}},
        {"on the bottom edge", 32, 42, {{m, 0, VZ_LOOP}, {m, 0, VZ_EDGE}}},
        {"on the left edge", 22, 32, {{m, 0, VZ_LOOP}, {m, 1, VZ_EDGE}}},
        {"at the top-right vertex", 42, 22,
         {{m, 0, VZ_LOOP}, {m, 2, VZ_VERTEX}, {m, 2, VZ_EDGE}, {m, 3, VZ_EDGE}}},
        {"at the bottom-left vertex", 22, 42,
         {{m, 0, VZ_LOOP}, {m, 0, VZ_VERTEX}, {m, 0, VZ_EDGE}, {m, 1, VZ_EDGE}}},
        {"beside the square", 5, 5, {}},
    };
    for (const Case& c : cases) {
        const vz_PickData data = pick(3, c.x, c.y);
        EXPECT_TRUE(sameEntries(entriesOf(data), c.expected)) << c.where;
        for (int i = 0; i < data.getEntryCount(); ++i) {
            EXPECT_NEAR(data.getEntryNear(i), orthoDepth(50), kDepthTolerance) << c.where;
            EXPECT_NEAR(data.getEntryFar(i), orthoDepth(50), kDepthTolerance) << c.where;
        }
    }
}

TEST_F(PickTest, OverlappingModelsComeInDrawingOrderWithTheirOwnDepths) {
    // The far square is registered first, so it is drawn and reported first
    // although the near one covers it.
    Square far(0, 0, -80, 10, flatMaterial(1, 0, 0));
    Square near(0, 0, -20, 10, flatMaterial(0, 1, 0));
    scene.addModel(&far.model);
    scene.addModel(&near.model);
    engine.attachScene(&scene);
    const vz_PickData data = pick(1, 32, 32);
    ASSERT_TRUE(sameEntries(entriesOf(data),
                            {{&far.model, 0, VZ_LOOP}, {&near.model, 0, VZ_LOOP}}));
    EXPECT_NEAR(data.getEntryNear(0), orthoDepth(80), kDepthTolerance);
    EXPECT_NEAR(data.getEntryNear(1), orthoDepth(20), kDepthTolerance);
    EXPECT_GT(data.getEntryNear(0), data.getEntryNear(1));
}

TEST_F(PickTest, ModelsThatAreNotPickableGiveNoEntryAndDoNotShiftTheOthers) {
    Square back(0, 0, -80, 10, flatMaterial(1, 0, 0));
    Square cover(0, 0, -20, 10, flatMaterial(0, 1, 0));
    Square front(0, 0, -10, 10, flatMaterial(0, 0, 1));
    cover.model.setPickable(false);
    for (Square* s : {&back, &cover, &front}) scene.addModel(&s->model);
    engine.attachScene(&scene);
    const vz_PickData data = pick(1, 32, 32);
    EXPECT_TRUE(sameEntries(entriesOf(data),
                            {{&back.model, 0, VZ_LOOP}, {&front.model, 0, VZ_LOOP}}));
    EXPECT_NEAR(data.getEntryNear(1), orthoDepth(10), kDepthTolerance);
}

TEST_F(PickTest, PicksOfNothingLeaveNoEntries) {
    Square sq(0, 0, -50, 10, flatMaterial(1, 0, 0));
    scene.addModel(&sq.model);
    vz_Model stale;
    struct Case {
        const char* what;
        vz_DisplayLink* link;
        int size;
    } cases[] = {
        {"no scene attached", nullptr, 3},
        {"a pick area of no pixels", &scene, 0},
        {"a negative pick area", &scene, -4},
    };
    for (const Case& c : cases) {
        engine.attachScene(c.link);
        vz_PickData data;
        data.appendEntry(&stale, 1, VZ_EDGE, 0.0, 0.0);
        inFrame([&] { engine.pickElements(&data, c.size, 32, 32); });
        EXPECT_EQ(data.getEntryCount(), 0) << c.what;
    }
    engine.attachScene(&scene);
    inFrame([&] { engine.pickElements(nullptr, 3, 32, 32); });  // ignored, no crash
}

TEST_F(PickTest, ALaterPickReplacesTheEntriesOfAnEarlierOne) {
    Square left(-16, 0, -50, 8, flatMaterial(1, 0, 0));
    Square right(16, 0, -50, 8, flatMaterial(0, 1, 0));
    scene.addModel(&left.model);
    scene.addModel(&right.model);
    engine.attachScene(&scene);
    vz_PickData data;
    inFrame([&] {
        engine.pickElements(&data, 1, 16, 32);
        engine.pickElements(&data, 1, 48, 32);
    });
    EXPECT_TRUE(sameEntries(entriesOf(data), {{&right.model, 0, VZ_LOOP}}));
}

TEST_F(PickTest, APickLeavesTheOrdinaryViewInPlace) {
    // A small square off-centre: with the pick matrix left loaded, the next
    // frame would show it magnified around the pick point.
    Square sq(-16, 16, -50, 4, flatMaterial(1, 0, 0));
    scene.addModel(&sq.model);
    engine.attachScene(&scene);
    inFrame([] {});
    const std::vector<std::uint8_t> before = view.pictureRgba();
    vz_PickData data;
    inFrame([&] { engine.pickElements(&data, 3, 16, 16); });
    ASSERT_EQ(data.getEntryCount(), 1);
    inFrame([] {});
    EXPECT_EQ(view.pictureRgba(), before);
    EXPECT_TRUE(view.isNear(16, 16, GlTestView::rgb(1, 0, 0)));
}

TEST_F(PickTest, HitsBeyondTheSelectionBufferGiveNoEntries) {
    // n squares stacked along the view axis in one face set: every face is
    // a hit record of five words, and the buffer holds 2560 words. The CPU
    // pick has no such buffer and delivers every hit.
    struct Case {
        vz_PickMethod method;
        int faces;
        int expectedEntries;
    } cases[] = {{VZ_PICK_GL_SELECT, 512, 512},
                 {VZ_PICK_GL_SELECT, 513, 0},
                 {VZ_PICK_CPU, 513, 513}};
    for (const Case& c : cases) {
        engine.setPickMethod(c.method);
        std::vector<vz_Vector> positions;
        std::vector<std::vector<int>> faces;
        for (int f = 0; f < c.faces; ++f) {
            const double z = -0.1 * f;
            for (auto [x, y] : {std::pair{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})
                positions.emplace_back(x, y, z);
            faces.push_back({4 * f + 1, 4 * f + 2, 4 * f + 3, 4 * f + 4});
        }
        vz_IndexFaceSet stack;
        ASSERT_TRUE(stack.buildFromLists(&positions, &faces, nullptr, false));
        vz_Model model(&stack);
        model.glPlace(0, 0, -10);
        model.assignMaterial(flatMaterial(1, 0, 0));
        model.setDrawFlags(VZ_DRAW_FACES);
        model.setPickable(true);
        vz_Scene local;
        local.setProjection(&ortho);
        local.addModel(&model);
        engine.attachScene(&local);
        vz_PickData data;
        inFrame([&] { engine.pickElements(&data, 1, 32, 32); });
        ASSERT_EQ(data.getEntryCount(), c.expectedEntries) << c.faces << " faces";
        if (c.expectedEntries > 0) {
            EXPECT_EQ(data.getEntryId(c.expectedEntries - 1), c.faces - 1);
            EXPECT_EQ(data.getEntryModel(c.expectedEntries - 1), &model);
        }
        engine.attachScene(nullptr);
    }
}

TEST_F(PickTest, RecordsWithOtherNameStacksAreSkippedWithoutDisturbingTheRest) {
    struct Case {
        const char* what;
        HookModel::Kind kind;
    } cases[] = {
        {"a primitive under the model name only", HookModel::kModelNameOnly},
        {"a primitive under three names", HookModel::kThreeNames},
        {"a primitive under a model name no model has", HookModel::kUnknownModelName},
    };
    for (const Case& c : cases) {
        Square sq(0, 0, -50, 10, flatMaterial(1, 0, 0), VZ_DRAW_FACES | VZ_DRAW_POINTS);
        HookModel model(&sq.set, c.kind);
        model.glPlace(0, 0, -50);
        model.assignMaterial(flatMaterial(1, 0, 0));
        model.setDrawFlags(VZ_DRAW_FACES | VZ_DRAW_POINTS);
        model.setPickable(true);
        vz_Scene local;
        local.setProjection(&ortho);
        local.addModel(&model);
        engine.attachScene(&local);
        vz_PickData data;
        // At the top-right vertex: the hook's square, the face and the vertex.
        inFrame([&] { engine.pickElements(&data, 3, 42, 22); });
        EXPECT_TRUE(sameEntries(entriesOf(data), {{&model, 0, VZ_LOOP}, {&model, 2, VZ_VERTEX}}))
            << c.what;
        engine.attachScene(nullptr);
    }
}

// Window points anywhere in int are flipped to GL rows without overflow (the
// sanitizer build saw "viewHeight - y" overflow near INT_MIN); points far off
// the view find nothing, and the view still picks normally afterwards.
TEST_F(PickTest, WindowPointsAtTheEndsOfIntFindNothingWithoutOverflow) {
    Square sq(0, 0, -50, 10, flatMaterial(1, 0, 0));
    scene.addModel(&sq.model);
    engine.attachScene(&scene);
    const int points[][2] = {{32, INT_MIN}, {32, INT_MIN + 1}, {32, INT_MAX},
                             {INT_MIN, 32}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const auto& p : points) {
        EXPECT_EQ(pick(3, p[0], p[1]).getEntryCount(), 0) << p[0] << ", " << p[1];
    }
    EXPECT_GT(pick(3, 32, 32).getEntryCount(), 0);
}
