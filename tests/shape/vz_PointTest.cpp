// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Point.h>

#include <gtest/gtest.h>

#include <climits>
#include <type_traits>
#include <vector>

#include "support/ErrorCapture.h"

namespace {

// Checks a point set and the array that holds its positions. The array hands out integer ids that
// also index its buffer, reuses removed ids and doubles its capacity when it runs out of room. On
// top of that the set keeps a drawn flag and a colour id per point, with summaries that must stay
// right when ids are removed and reused. Scripts of push and remove steps drive the id tests:
// run() checks the result of each step as it goes, and walk() lists the ids in use. The order of
// steps matters, since the id a push returns depends on the removals before it.
static_assert(!std::is_copy_constructible_v<vz_Point> && !std::is_copy_assignable_v<vz_Point>,
              "a copied point set would point at its source's palette");

// One step of a push/remove script: a push expects the id it gets, a remove
// the result it returns.
struct Step {
    enum Kind { Push, Remove } kind;
    int id;
    // Read only for removes. The default fits one that succeeds; a remove that must be refused
    // sets it to false.
    bool removed = true;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

// Runs a script on a point set, pushing (id, 0, 0) so positions can be
// checked against ids afterwards.
void run(vz_Point& set, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (s.kind == Step::Push) {
            EXPECT_EQ(set.pushPoint(vz_Vector(s.id, 0, 0)), s.id);
        } else {
            EXPECT_EQ(set.removePoint(s.id), s.removed) << "remove " << s.id;
        }
    }
}

// nextInUse returns the first id in use above its argument, so the walk starts from -1. It returns
// -1 again when none is left, which ends the loop; an empty array yields an empty list.
std::vector<int> walk(const vz_Array<vz_FVector>& a) {
    std::vector<int> ids;
    for (int id = a.nextInUse(-1); id != -1; id = a.nextInUse(id)) ids.push_back(id);
    return ids;
}

vz_Point threePoints() {
    const std::vector<vz_Vector> v = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // Returned as a temporary, which is constructed directly in the caller's object. A named local
    // could not be returned instead, since the type has no copy constructor to fall back on.
    return vz_Point(&v);
}

constexpr Step P(int id) { return {Step::Push, id}; }
constexpr Step R(int id, bool removed = true) { return {Step::Remove, id, removed}; }

}  // namespace

TEST(PointArray, AppendDoublesTheBufferOnlyWhenANewHighestIdNeedsRoom) {
    vz_Array<vz_FVector> a;
    EXPECT_EQ(a.getCapacity(), 0);
    EXPECT_EQ(a.getData(), nullptr);
    // Entry i is the capacity after id i was handed out. It changes only at ids 0, 1, 2, 4 and 8,
    // where the new id equals the old capacity: id 4 no longer fits in 4, so the buffer goes to 8.
    const int capacityAfter[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(a.append(vz_FVector(float(i), float(-i), 0.5f)), i);
        EXPECT_EQ(a.getCapacity(), capacityAfter[i]) << "after id " << i;
    }
    // Growth copied every earlier element.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(a.at(i)->x, float(i));
        EXPECT_EQ(a.at(i)->y, float(-i));
    }
    // Reused ids never grow it.
    ASSERT_TRUE(a.remove(3));
    ASSERT_TRUE(a.remove(8));
    // 8 was removed last and comes back first, then 3. Both lie within the existing 16 elements.
    EXPECT_EQ(a.append(vz_FVector()), 8);
    EXPECT_EQ(a.append(vz_FVector()), 3);
    EXPECT_EQ(a.getCapacity(), 16);
}

TEST(PointArray, ResetIdsKeepsTheBufferAndClearReleasesIt) {
    vz_Array<vz_FVector> a;
    for (int i = 0; i < 5; ++i) a.append(vz_FVector());
    const vz_FVector* buffer = a.getData();
    a.resetIds();
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_FALSE(a.isInUse(0));
    EXPECT_EQ(a.append(vz_FVector(7, 8, 9)), 0);
    // Five appends had brought the capacity to 8. The same address and capacity after the reset
    // show that only the ids were forgotten, not the storage.
    EXPECT_EQ(a.getData(), buffer);
    EXPECT_EQ(a.getCapacity(), 8);

    a.clear();
    EXPECT_EQ(a.getCapacity(), 0);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_EQ(a.append(vz_FVector()), 0);
    // After clear() growth starts over from a single element.
    EXPECT_EQ(a.getCapacity(), 1);
}

TEST(PointArray, WalkVisitsTheIdsInUseInIncreasingOrder) {
    vz_Array<vz_FVector> a;
    EXPECT_EQ(a.nextInUse(-1), -1);
    for (int i = 0; i < 6; ++i) a.append(vz_FVector());
    a.remove(0);
    a.remove(2);
    a.remove(5);
    EXPECT_EQ(walk(a), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(a.nextInUse(4), -1);   // the highest in use
    EXPECT_EQ(a.nextInUse(9), -1);   // beyond every id
    // An argument below -1 acts like -1. The answer is 1 because id 0 was removed.
    EXPECT_EQ(a.nextInUse(-7), 1);
    EXPECT_EQ(a.getCount(), 3);
}

TEST(PointArray, CopiesDoNotShareTheBuffer) {
    vz_Array<vz_FVector> a;
    a.append(vz_FVector(1, 2, 3));
    vz_Array<vz_FVector> b = a;
    // Changing an element and appending cover both ways in which a shared buffer or count would
    // show in a.
    b.at(0)->x = 9;
    b.append(vz_FVector());
    EXPECT_EQ(a.at(0)->x, 1.0f);
    EXPECT_NE(a.getData(), b.getData());
    EXPECT_EQ(a.getCount(), 1);
}

TEST(Point, IdsAreReusedLastRemovedFirst) {
    // In "last removed first", ids 2 and then 0 are freed, so the pushes get 0, then 2, and then
    // the new id 3. A refused remove must leave the freed ids alone: if the second R(0) in "double
    // remove refused" freed 0 again, two pushes would both get 0 instead of 0 and 1.
    const Script scripts[] = {
        {"three pushes", {P(0), P(1), P(2)}},
        {"middle reused", {P(0), P(1), P(2), R(1), P(1), P(3)}},
        {"last removed first", {P(0), P(1), P(2), R(2), R(0), P(0), P(2), P(3)}},
        {"double remove refused", {P(0), R(0), R(0, false), P(0), P(1)}},
        {"unknown ids refused", {P(0), R(-1, false), R(1, false), R(INT_MAX, false), P(1)}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        vz_Point set;
        run(set, script.steps);
        // Each point is still at the position it was pushed with.
        for (int id : walk(set.getPoints())) EXPECT_EQ(set.getPoint(id)->x, float(id));
    }
}

TEST(Point, GapFreeOnlyWhileTheIdsInUseAreZeroToCountMinusOne) {
    // Removing 2 from {0, 1, 2} leaves {0, 1}, which has no gap, while removing 1 leaves {0, 2},
    // which has one. An empty set counts as free of gaps, including one emptied by removals.
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool gapFree;
        int count;
    } cases[] = {
        {"empty", {}, true, 0},
        {"three", {P(0), P(1), P(2)}, true, 3},
        {"highest removed", {P(0), P(1), P(2), R(2)}, true, 2},
        {"middle removed", {P(0), P(1), P(2), R(1)}, false, 2},
        {"first removed", {P(0), P(1), P(2), R(0)}, false, 2},
        {"gap filled again", {P(0), P(1), P(2), R(1), P(1)}, true, 3},
        {"all removed", {P(0), P(1), R(0), R(1)}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Point set;
        run(set, c.steps);
        EXPECT_EQ(set.getPoints().isGapFree(), c.gapFree);
        EXPECT_EQ(set.getPointCount(), c.count);
    }
}

TEST(Point, HiddenCountFollowsThePointsInUse) {
    vz_Point set = threePoints();
    EXPECT_TRUE(set.isAllDrawn());
    set.setPointDrawn(1, false);
    set.setPointDrawn(1, false);  // already hidden: counted once
    EXPECT_FALSE(set.isAllDrawn());
    EXPECT_FALSE(set.isPointDrawn(1));
    EXPECT_TRUE(set.isPointDrawn(0));
    set.setPointDrawn(1, true);
    EXPECT_TRUE(set.isAllDrawn());

    set.setPointDrawn(2, false);
    // The point is removed while hidden, so it must leave the hidden count too. Otherwise
    // isAllDrawn would stay false with no hidden point left.
    ASSERT_TRUE(set.removePoint(2));
    EXPECT_TRUE(set.isAllDrawn());
    EXPECT_FALSE(set.isPointDrawn(2));
    set.setPointDrawn(2, false);  // not in use: ignored
    EXPECT_TRUE(set.isAllDrawn());
    EXPECT_EQ(set.pushPoint(vz_Vector()), 2);
    EXPECT_TRUE(set.isPointDrawn(2));  // a reused id starts drawn
    EXPECT_TRUE(set.isAllDrawn());
}

TEST(Point, ColoredCountFollowsThePointsInUse) {
    vz_Point set = threePoints();
    EXPECT_EQ(set.getPointColorId(0), -1);
    EXPECT_TRUE(set.isAllUncolored());
    set.setPointColorId(0, 3);
    set.setPointColorId(0, 5);  // recolouring counts once
    // 0 is a real colour id, so the point counts as coloured.
    set.setPointColorId(1, 0);
    EXPECT_EQ(set.getPointColorId(0), 5);
    EXPECT_EQ(set.getPointColorId(1), 0);
    // A negative colour id takes the colour away and reads back as -1. Point 0 still has colour 5,
    // so the set is not yet uncoloured.
    set.setPointColorId(1, -9);
    EXPECT_EQ(set.getPointColorId(1), -1);
    EXPECT_FALSE(set.isAllUncolored());

    ASSERT_TRUE(set.removePoint(0));
    // -2 stands for an id that is not in use, as distinct from -1 for a point in use without a
    // colour.
    EXPECT_EQ(set.getPointColorId(0), -2);
    EXPECT_TRUE(set.isAllUncolored());
    set.setPointColorId(0, 4);  // not in use: ignored
    EXPECT_TRUE(set.isAllUncolored());
    EXPECT_EQ(set.pushPoint(vz_Vector()), 0);
    EXPECT_EQ(set.getPointColorId(0), -1);  // a reused id starts uncoloured
    EXPECT_EQ(set.getPointColorId(-1), -2);
    EXPECT_EQ(set.getPointColorId(99), -2);
}

TEST(Point, PositionsAreStoredInSinglePrecisionByIdInUse) {
    vz_Point set = threePoints();
    // 0.1 has no exact binary form, so the comparison with 0.1f below holds only if the value was
    // rounded to single precision.
    EXPECT_TRUE(set.setPoint(1, vz_Vector(0.1, -2.5, 1e10)));
    const vz_FVector* p = set.getPoint(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 0.1f);
    EXPECT_EQ(p->y, -2.5f);
    EXPECT_EQ(p->z, 1e10f);
    EXPECT_EQ(set.getPoints().getData() + 1, p);  // the buffer is indexed by id

    set.removePoint(1);
    // Setting a position does not bring a removed id back into use; only a push does.
    EXPECT_FALSE(set.setPoint(1, vz_Vector()));
    // 1 was just removed and 3 is the first id past the end; the others are negative or far out of
    // range.
    for (int id : {1, -1, 3, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(set.getPoint(id), nullptr);
        EXPECT_FALSE(set.setPoint(id, vz_Vector()));
        EXPECT_FALSE(set.isPointDrawn(id));
    }
}

TEST(Point, SetPointsReplacesTheSetOrRefusesAsItsArgumentsSay) {
    const vz_Vector two[] = {{4, 0, 0}, {5, 0, 0}};
    const std::vector<vz_Vector> four = {{6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}};
    // Null means different things in the two forms: the array form empties the set, while the
    // count form leaves it alone and still returns true. Only a negative count returns false. Rows
    // ending in {0, 1, 2} are those where the starting points stay.
    const struct {
        const char* name;
        int count;             // -2: the array form
        const vz_Vector* raw;  // count form
        const std::vector<vz_Vector>* array;
        bool result;
        std::vector<float> xs;  // positions of ids 0, 1, ... afterwards
    } cases[] = {
        {"count form", 2, two, nullptr, true, {4, 5}},
        {"count form, zero", 0, two, nullptr, true, {}},
        {"count form, negative", -1, two, nullptr, false, {0, 1, 2}},
        {"count form, negative and null", -1, nullptr, nullptr, false, {0, 1, 2}},
        {"count form, null", 2, nullptr, nullptr, true, {0, 1, 2}},
        {"array form", -2, nullptr, &four, true, {6, 7, 8, 9}},
        {"array form, null", -2, nullptr, nullptr, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Point set = threePoints();
        set.removePoint(1);
        set.pushPoint(vz_Vector(1, 0, 0));  // id 1 again
        // One hidden and one coloured point give a replacement something to clear, and a call that
        // changes nothing something to keep.
        set.setPointDrawn(0, false);
        set.setPointColorId(2, 1);
        const bool result = c.count == -2 ? set.setPoints(c.array) : set.setPoints(c.count, c.raw);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(set.getPointCount(), int(c.xs.size()));
        EXPECT_TRUE(set.getPoints().isGapFree());
        for (int id = 0; id < int(c.xs.size()); ++id) EXPECT_EQ(set.getPoint(id)->x, c.xs[id]);
        // A size of 3 identifies the untouched set, because no replacement in the table has three
        // points. A new row that replaces the set with three points would break this test.
        const bool kept = c.xs.size() == 3;
        EXPECT_EQ(set.isAllDrawn(), !kept);
        EXPECT_EQ(set.isAllUncolored(), !kept);
        // New points take fresh ids after the set was replaced.
        EXPECT_EQ(set.pushPoint(vz_Vector()), int(c.xs.size()));
    }
}

TEST(Point, NewSetHasItsTypeOwnPaletteAndTheGivenPoints) {
    const vz_Point empty;
    EXPECT_EQ(empty.getType(), VZ_POINT);
    EXPECT_EQ(empty.getPointCount(), 0);
    ASSERT_NE(empty.getPalette(), nullptr);
    EXPECT_EQ(empty.getPaletteSize(), 0);
    EXPECT_EQ(empty.getMaterialMode(), VZ_SHAPEMAT_NONE);

    const vz_Point three = threePoints();
    EXPECT_EQ(walk(three.getPoints()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(three.getPoint(2)->x, 2.0f);
    EXPECT_NE(three.getPalette(), empty.getPalette());
    EXPECT_TRUE(three.isAllDrawn());
    EXPECT_TRUE(three.isAllUncolored());
}

TEST(Point, ResetEmptiesTheSetKeepsTheBufferAndClearsThePaletteOnRequest) {
    for (bool clearPalette : {false, true}) {
        SCOPED_TRACE(clearPalette);
        vz_Point set = threePoints();
        set.pushPalette(vz_Material());
        set.setPointDrawn(0, false);
        set.setPointColorId(1, 0);
        const vz_FVector* buffer = set.getPoints().getData();
        set.reset(clearPalette);
        EXPECT_EQ(set.getPointCount(), 0);
        EXPECT_TRUE(set.isAllDrawn());
        EXPECT_TRUE(set.isAllUncolored());
        EXPECT_EQ(set.getPaletteSize(), clearPalette ? 0 : 1);
        // Pushing the material switched the mode, and reset leaves it so even when it empties the
        // palette.
        EXPECT_EQ(set.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
        EXPECT_EQ(set.pushPoint(vz_Vector()), 0);
        // Ids start again from 0, and the new point goes into the buffer the first three points
        // used.
        EXPECT_EQ(set.getPoints().getData(), buffer);
    }
}

TEST(Point, RefusedOperationsReportNothing) {
    ErrorCapture cap;
    // In an empty set the ids 0, 4 and 2 are not in use, and -1 is a negative count, so none of
    // the calls below can take effect. Callers learn of a refusal only from a return value, where
    // there is one.
    vz_Point set;
    set.removePoint(0);
    set.setPoint(4, vz_Vector());
    set.setPoints(-1, nullptr);
    set.setPointDrawn(2, false);
    set.setPointColorId(2, 1);
    EXPECT_EQ(cap.take(), "");
}
