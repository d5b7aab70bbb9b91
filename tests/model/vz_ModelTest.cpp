// SPDX-License-Identifier: MIT
#include <vz/model/vz_Model.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <vz/material/vz_Color.h>
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_Shape.h>
#include "support/ErrorCapture.h"
#include "vz_ModelChecks.h"

using model_test::angleNear;
using model_test::kPi;
using model_test::vecNear;

namespace {

// A single model's behaviour is checked from its defaults, through the shape and appearance it is
// given, to its pose snapshots and contact tests. Materials and colours are looked up along the
// parent chain, so those tests link models first and then assign at different levels. Snapshots
// tie the later tests together: a restore goes back to the stored pose or part of the way, and the
// swept contact tests derive motion from the stored and the current positions. Both therefore need
// takeSnapshot to be called before the model is moved. The helper here lets plain numbers stand in
// a table of shape kinds.
vz_ObjectType kind(int value) { return static_cast<vz_ObjectType>(value); }

}  // namespace

TEST(Model, SerialNumbersCountUpAndAreNeverReused) {
    auto first = std::make_unique<vz_Model>();
    vz_Model second;
    // Read before the reset, since the object is gone afterwards. With n here, the others must be
    // n + 1 and n + 2: destroying the first model does not free its number for the third.
    const std::uint32_t gone = first->getModelID();
    first.reset();
    vz_Model third;
    EXPECT_EQ(second.getModelID(), gone + 1);
    EXPECT_EQ(third.getModelID(), gone + 2);
}

TEST(Model, StartsWithDefaultSwitchesAndItsOwnDefaultMaterial) {
    // Being const, the model exercises the const getters.
    const vz_Model m;
    EXPECT_EQ(m.getType(), VZ_MODEL);
    EXPECT_EQ(m.getAttachedShape(), nullptr);
    EXPECT_EQ(m.getDrawFlags(), VZ_DRAW_NONE);
    EXPECT_EQ(m.getMaterialSource(), VZ_MATSRC_MODEL);
    EXPECT_EQ(m.getPointSize(), 1.0);
    EXPECT_EQ(m.getLineWidth(), 1.0);
    EXPECT_FALSE(m.isPickable() || m.isSmoothShading() || m.isDrawReversed());
    EXPECT_EQ(m.getAuxValue(), 0);
    EXPECT_EQ(m.getBoundaryRadius(), 0.0);
    ASSERT_NE(m.getOwnMaterial(), nullptr);
    EXPECT_TRUE(*m.getOwnMaterial() == vz_Material());
    EXPECT_EQ(m.getEffectiveMaterial(), m.getOwnMaterial());
    EXPECT_EQ(m.getOwnLineColor(), nullptr);
    // Colours differ from the material here: a model starts without any, so with no parent to ask
    // the effective colour is null, while the effective material falls back to the model's own.
    EXPECT_EQ(m.getEffectiveLineColor(), nullptr);
    EXPECT_EQ(m.getEffectivePointColor(), nullptr);
    EXPECT_EQ(m.getParentModel(), nullptr);
}

TEST(Model, ShapeKindChoosesTheDefaultDrawMode) {
    struct Case {
        int kind;
        vz_DrawMode mode;
    };
    const Case cases[] = {
        {VZ_SPHERE, VZ_DRAW_FACES},
        {VZ_BLOCK, VZ_DRAW_FACES},
        {VZ_INDEXFACESET, VZ_DRAW_FACES},
        {VZ_POINT, VZ_DRAW_POINTS},
        {VZ_RECTTEXTURE, VZ_DRAW_TEXTURE},
        {VZ_TRITEXTURE, VZ_DRAW_TEXTURE},
        {VZ_MESHTEXTURE, VZ_DRAW_TEXTURE},
        {VZ_IFSTEXTURE, VZ_DRAW_TEXTURE},
        {VZ_LIGHT, VZ_DRAW_NONE},
        {VZ_SHAPE, VZ_DRAW_NONE},
        {VZ_TEXTURE, VZ_DRAW_NONE},
        // kinds of the solid-modelling shapes
        {6, VZ_DRAW_FACES},
        {10, VZ_DRAW_FACES},
        {14, VZ_DRAW_FACES},
        {15, VZ_DRAW_FACES},
        {46, VZ_DRAW_FACES},
        {7, VZ_DRAW_LINES},
        {8, VZ_DRAW_LINES},
        {13, VZ_DRAW_LINES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vz_Shape shape(kind(c.kind));
        const vz_Model built(&shape);
        EXPECT_EQ(built.getDrawFlags(), c.mode);
        EXPECT_EQ(built.getAttachedShape(), &shape);
        vz_Model attached;
        // No row expects this combination, so the check after attaching proves that the mode was
        // overwritten, also in the rows that end at VZ_DRAW_NONE.
        attached.setDrawFlags(VZ_DRAW_TEXTURE | VZ_DRAW_POINTS);
        attached.attachShape(&shape);
        EXPECT_EQ(attached.getDrawFlags(), c.mode);
    }
}

TEST(Model, OnlyAShapeOfANewKindResetsTheDrawMode) {
    vz_Shape block1(VZ_BLOCK), block2(VZ_BLOCK), sphere(VZ_SPHERE), light(VZ_LIGHT);
    vz_Model m;
    m.attachShape(&block1);
    m.setDrawFlags(VZ_DRAW_FACES | VZ_DRAW_LINES);
    m.attachShape(&block2);
    // 0x06 is VZ_DRAW_FACES | VZ_DRAW_LINES as set above: going from one block to another keeps
    // the caller's choice, whereas the sphere below brings back its own default.
    EXPECT_EQ(m.getDrawFlags(), 0x06u);
    EXPECT_EQ(m.getAttachedShape(), &block2);
    m.attachShape(&sphere);
    EXPECT_EQ(m.getDrawFlags(), VZ_DRAW_FACES);
    m.attachShape(&light);
    EXPECT_EQ(m.getDrawFlags(), VZ_DRAW_NONE);
    m.setDrawFlags(VZ_DRAW_BOTH_FACES);
    // Detaching leaves the draw mode alone; only attaching a shape can reset it.
    m.attachShape(nullptr);
    EXPECT_EQ(m.getAttachedShape(), nullptr);
    EXPECT_EQ(m.getDrawFlags(), VZ_DRAW_BOTH_FACES);
    // With no shape in between, a light is a new kind again.
    m.attachShape(&light);
    EXPECT_EQ(m.getDrawFlags(), VZ_DRAW_NONE);
}

TEST(Model, SizeSettersIgnoreValuesUpToTheTolerance) {
    struct Case {
        double value;
        double stored;
    };
    // The limit itself is refused: 1e-8 leaves the default of 1.0 in place, and 2e-8 is stored as
    // given. Zero and negative values fall under the same rule.
    const Case cases[] = {{0.0, 1.0}, {-2.0, 1.0}, {1e-8, 1.0}, {2e-8, 2e-8}, {3.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        vz_Model m;
        m.setPointSize(c.value);
        m.setLineWidth(c.value);
        EXPECT_EQ(m.getPointSize(), c.stored);
        EXPECT_EQ(m.getLineWidth(), c.stored);
    }
}

TEST(Model, EffectiveMaterialComesFromTheNearestAssignedModelUpTheChain) {
    vz_Model root, middle, leaf;
    middle.setParentModel(&root, false);
    leaf.setParentModel(&middle, false);
    // Each model owns a material from the start, but an unassigned one does not count in the
    // search, so the leaf's lookup passes two models and ends at the root.
    EXPECT_EQ(leaf.getEffectiveMaterial(), root.getOwnMaterial());

    vz_Material red;
    red.setDiffuse(1.0f, 0.0f, 0.0f);
    middle.assignMaterial(red);
    EXPECT_EQ(leaf.getEffectiveMaterial(), middle.getOwnMaterial());
    EXPECT_TRUE(*leaf.getEffectiveMaterial() == red);

    // This material equals the default in content, yet it stops the search at the leaf: what
    // counts is that one was assigned, not whether it differs.
    leaf.assignMaterial(vz_Material());
    EXPECT_EQ(leaf.getEffectiveMaterial(), leaf.getOwnMaterial());
    const vz_Model& constLeaf = leaf;
    EXPECT_EQ(constLeaf.getEffectiveMaterial(), leaf.getOwnMaterial());
}

TEST(Model, EffectiveColoursComeFromTheNearestModelWithOneOrAreNull) {
    struct Kind {
        const char* what;
        void (vz_Model::*assign)(float, float, float);
        // The non-const signature selects the non-const overload of the getter; the tests of a
        // const model use the other one.
        vz_Color* (vz_Model::*own)();
        vz_Color* (vz_Model::*effective)();
    };
    const Kind kinds[] = {
        {"line", &vz_Model::assignLineColor, &vz_Model::getOwnLineColor,
         &vz_Model::getEffectiveLineColor},
        {"point", &vz_Model::assignPointColor, &vz_Model::getOwnPointColor,
         &vz_Model::getEffectivePointColor},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        vz_Model root, leaf;
        leaf.setParentModel(&root, false);
        // With no colour anywhere up the chain the result is null, so callers have to check it
        // before use.
        EXPECT_EQ((leaf.*k.effective)(), nullptr);
        (root.*k.assign)(0.0f, 0.5f, 1.0f);
        // Pointers are compared, so the leaf must hand out the root's own colour object and not an
        // equal one.
        EXPECT_EQ((leaf.*k.effective)(), (root.*k.own)());
        (leaf.*k.assign)(1.0f, 0.0f, 0.0f);
        EXPECT_EQ((leaf.*k.effective)(), (leaf.*k.own)());
        EXPECT_TRUE(*(leaf.*k.own)() == vz_Color(1.0f, 0.0f, 0.0f));
    }
}

TEST(Model, AssignedColoursAreOpaqueAndRefusedValuesAreReportedByTheColour) {
    vz_Model m;
    // A null colour is ignored, and no colour object is created for it.
    m.assignLineColor(static_cast<const vz_Color*>(nullptr));
    m.assignPointColor(static_cast<const vz_Color*>(nullptr));
    EXPECT_EQ(m.getOwnLineColor(), nullptr);
    EXPECT_EQ(m.getOwnPointColor(), nullptr);

    vz_Color halfClear(0.1f, 0.2f, 0.3f);
    halfClear.setA(0.5f);
    m.assignLineColor(&halfClear);
    ASSERT_NE(m.getOwnLineColor(), nullptr);
    // The alpha of 0.5 is replaced by 1 while the red component is kept as given.
    EXPECT_EQ(m.getOwnLineColor()->getA(), 1.0f);
    EXPECT_EQ(m.getOwnLineColor()->getR(), 0.1f);

    ErrorCapture cap;
    const std::string refused = ErrorCapture::report("vz_Color", "init", 1, "Color Value Error,");
    m.assignLineColor(2.0f, 0.0f, 0.0f);  // keeps the previous colour
    EXPECT_EQ(cap.take(), refused);
    EXPECT_TRUE(*m.getOwnLineColor() == vz_Color(0.1f, 0.2f, 0.3f));
    // No point colour existed before this call, so one is created first and the refused values
    // then leave it at its default. The getter therefore returns a colour, not null, even though
    // the assignment failed.
    m.assignPointColor(0.0f, -1.0f, 0.0f);  // the colour stays as created
    EXPECT_EQ(cap.take(), refused);
    ASSERT_NE(m.getOwnPointColor(), nullptr);
    EXPECT_TRUE(*m.getOwnPointColor() == vz_Color());
}

TEST(Model, RestoreSnapshotNeedsASnapshotAndReturnsToItExactly) {
    vz_Model m;
    // Without a snapshot both forms report false.
    EXPECT_FALSE(m.restoreSnapshot());
    EXPECT_FALSE(m.restoreSnapshot(0.5));
    m.glPlace(1.0, 2.0, 3.0);
    m.glSetAngle(0.3, 0.2, 0.1);
    m.takeSnapshot();
    m.glPlace(-5.0, 0.0, 9.0);
    m.glSetAngle(-1.0, 0.5, 0.0);
    m.setScale(2.0);
    EXPECT_TRUE(m.restoreSnapshot());
    // The tolerance of 0.0 requires the stored values themselves, not ones recomputed from a
    // matrix with rounding.
    EXPECT_TRUE(vecNear(m.getPos(), vz_Vector(1.0, 2.0, 3.0), 0.0));
    EXPECT_TRUE(angleNear(m.getOrientation(), vz_Angle(0.3, 0.2, 0.1), 0.0));
    EXPECT_EQ(m.getScaleFactor(), 2.0);  // scale is not part of a snapshot

    // A second model posed by the same two calls shows what the vectors and the rigid transform
    // must be after the restore, so stale derived state would be noticed. The transform is
    // compared with ==, without tolerance.
    vz_Model reference;
    reference.glPlace(1.0, 2.0, 3.0);
    reference.glSetAngle(0.3, 0.2, 0.1);
    EXPECT_TRUE(vecNear(m.getDirVec(), reference.getDirVec()));
    EXPECT_TRUE(vecNear(m.getUpDirVec(), reference.getUpDirVec()));
    EXPECT_TRUE(m.getRigidTransform() == reference.getRigidTransform());
}

TEST(Model, RestoreSnapshotAtTInterpolatesFromTheSnapshotToNow) {
    struct Case {
        double t;
        bool done;
        double x;     // position afterwards
        double head;  // heading afterwards
    };
    // The snapshot is at the origin with heading 0 and the current pose at x = 10 with heading
    // pi/2, so t = 0.25 gives 2.5 and pi/8. Values up to about zero, 5e-9 included, are refused
    // and leave the current pose; just above 1 there is a small margin, so 1 + 5e-9 is accepted
    // and 1.5 is not.
    const Case cases[] = {
        {-0.5, false, 10.0, kPi / 2},      {0.0, false, 10.0, kPi / 2},
        {5e-9, false, 10.0, kPi / 2},      {0.25, true, 2.5, kPi / 8},
        {0.5, true, 5.0, kPi / 4},         {1.0, true, 10.0, kPi / 2},
        {1.0 + 5e-9, true, 10.0, kPi / 2}, {1.5, false, 10.0, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // A new model for each row, because a successful restore changes the current pose that the
        // next interpolation would start from.
        vz_Model m;
        m.takeSnapshot();
        m.glPlace(10.0, 0.0, 0.0);
        m.glSetAngle(kPi / 2, 0.0, 0.0);
        EXPECT_EQ(m.restoreSnapshot(c.t), c.done);
        // The tolerance is wider than the default because t = 1 + 5e-9 may carry x to 10 + 5e-8.
        EXPECT_TRUE(vecNear(m.getPos(), vz_Vector(c.x, 0.0, 0.0), 1e-7));
        EXPECT_TRUE(angleNear(m.getOrientation(), vz_Angle(c.head, 0.0, 0.0), 1e-7));
        // The direction must follow the interpolated heading h as (sin h, 0, -cos h); heading 0
        // looks along -z.
        EXPECT_TRUE(
            vecNear(m.getDirVec(), vz_Vector(std::sin(c.head), 0.0, -std::cos(c.head)), 1e-7));
    }
}

TEST(Model, RepeatedInterpolationCompoundsAndKeepsTheSnapshot) {
    vz_Model m;
    m.takeSnapshot();
    m.glPlace(8.0, 0.0, 0.0);
    EXPECT_TRUE(m.restoreSnapshot(0.5));
    // Each call interpolates between the unchanged snapshot and the pose left by the previous
    // call, so x goes 8, 4, 2 and not 8, 4, 4.
    EXPECT_TRUE(m.restoreSnapshot(0.5));
    EXPECT_TRUE(vecNear(m.getPos(), vz_Vector(2.0, 0.0, 0.0)));
    EXPECT_TRUE(m.restoreSnapshot());
    EXPECT_TRUE(vecNear(m.getPos(), vz_Vector(0.0, 0.0, 0.0)));
}

TEST(Model, TouchingComparesTheSumOfRadiiWithTheWorldDistance) {
    struct Case {
        double distance;
        double radiusA;
        double radiusB;
        bool touching;
    };
    const Case cases[] = {
        {3.0, 1.0, 2.0, true},  // 9 >= 9
        {3.01, 1.0, 2.0, false},
        {0.0, 0.0, 0.0, true},  // coincident points touch
        {2.5, 0.0, 3.0, true},  // 0 and -1 are ignored: the radii stay 0 and 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        vz_Model a, b;
        a.setBoundaryRadius(c.radiusA);
        // A negative radius must leave the earlier one in place. If -1 were stored, the first row
        // would compare a sum of 1 with a distance of 3 and fail.
        a.setBoundaryRadius(-1.0);
        b.setBoundaryRadius(c.radiusB);
        b.glPlace(0.0, c.distance, 0.0);
        EXPECT_EQ(a.isTouching(&b), c.touching);
        EXPECT_EQ(b.isTouching(&a), c.touching);
    }
    vz_Model a;
    EXPECT_FALSE(a.isTouching(nullptr));
}

TEST(Model, TouchingUsesWorldPositionsOfChildren) {
    vz_Model parent, child, other;
    parent.glPlace(10.0, 0.0, 0.0);
    child.setParentModel(&parent, false);  // local origin, world (10, 0, 0)
    other.glPlace(10.0, 1.5, 0.0);
    child.setBoundaryRadius(1.0);
    other.setBoundaryRadius(1.0);
    // The world distance is 1.5 and the radii add up to 2. With local positions the child would
    // sit at the origin, more than 10 away, and the test would fail.
    EXPECT_TRUE(child.isTouching(&other));
    EXPECT_FALSE(parent.isTouching(&other));  // radius 0 at (10, 0, 0)
}

TEST(Model, SweptTestsFollowTheRelativeMotionSinceTheSnapshots) {
    struct Case {
        const char* what;
        vz_Vector aFrom, aTo, bFrom, bTo;
        bool touching;
        double time;
    };
    // The radii add up to 2 and the paths pass 1.5 apart, so contact begins sqrt(4 - 2.25) =
    // sqrt(1.75) before the closest point at x = 5. Divided by the 10 units travelled, that is
    // about 0.368.
    const double nearMiss = (5.0 - std::sqrt(1.75)) / 10.0;
    // Time runs from 0 at the snapshots to 1 at the current positions, but the answer is not
    // limited to that span: -0.1 means contact began before the snapshots, and 8.0 lies far ahead
    // yet still counts as touching. Without contact the time is that of the closest approach, 0.5
    // in the first row, and without relative motion it is 0.
    const Case cases[] = {
        {"passes by at distance 3", {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 3, 0}, false, 0.5},
        {"passes by at distance 1.5",
         {0, 0, 0},
         {10, 0, 0},
         {5, 1.5, 0},
         {5, 1.5, 0},
         true,
         nearMiss},
        {"touching at the snapshot", {0, 0, 0}, {10, 0, 0}, {1, 0, 0}, {1, 0, 0}, true, -0.1},
        {"parallel, apart", {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}, false, 0.0},
        {"parallel, touching", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, true, 0.0},
        {"meets beyond now", {0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {10, 0, 0}, true, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vz_Model a, b;
        a.setBoundaryRadius(1.0);
        b.setBoundaryRadius(1.0);
        a.glPlace(c.aFrom);
        b.glPlace(c.bFrom);
        // The snapshots have to lie between the two placements: they fix the start of the motion,
        // and the later glPlace calls its end.
        a.takeSnapshot();
        b.takeSnapshot();
        a.glPlace(c.aTo);
        b.glPlace(c.bTo);
        EXPECT_EQ(a.isSweptTouching(&b), c.touching);
        EXPECT_EQ(b.isSweptTouching(&a), c.touching);
        EXPECT_NEAR(a.getSweptContactTime(&b), c.time, 1e-12);
        EXPECT_NEAR(b.getSweptContactTime(&a), c.time, 1e-12);
    }
}

TEST(Model, SweptTestsNeedTwoSnapshots) {
    vz_Model a, b;
    b.glPlace(0.5, 0.0, 0.0);
    // Only one model gets a snapshot. The spheres overlap both then and now, so the false results
    // below come from the missing snapshot and not from the distance.
    a.takeSnapshot();
    a.glPlace(1.0, 0.0, 0.0);
    a.setBoundaryRadius(1.0);
    b.setBoundaryRadius(1.0);
    EXPECT_FALSE(a.isSweptTouching(&b));
    EXPECT_FALSE(b.isSweptTouching(&a));
    EXPECT_FALSE(a.isSweptTouching(nullptr));
    // 0.0 is also a valid time for models without relative motion, so the number alone does not
    // tell whether a contact time could be worked out.
    EXPECT_EQ(a.getSweptContactTime(&b), 0.0);
    EXPECT_EQ(b.getSweptContactTime(&a), 0.0);
    EXPECT_EQ(a.getSweptContactTime(nullptr), 0.0);
}
