// SPDX-License-Identifier: MIT
// Every operation that changes a model's world transform stamps a newer
// placement revision on the model (a parent change included), so caches of
// world positions (the CPU pick's hierarchy over models) notice it; draw
// flags, pickable switches and shapes advance their own kinds.
#include <gtest/gtest.h>

#include <functional>

#include <vz/base/vz_Revision.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_Block.h>

namespace {

// One row of the table: a label for failure messages and the change to make. The second model is
// there for changes that need a parent; the others ignore it.
struct Case {
    const char* name;
    std::function<void(vz_Model& m, vz_Model& other)> change;
};

// A new operation that alters the world transform belongs in this table, since the test below
// covers just what is listed here.
const Case kPlacementChanges[] = {
    {"glPlace", [](vz_Model& m, vz_Model&) { m.glPlace(1.0, 2.0, 3.0); }},
    {"glShift", [](vz_Model& m, vz_Model&) { m.glShift(1.0, 0.0, 0.0); }},
    {"loShift", [](vz_Model& m, vz_Model&) { m.loShift(0.0, 1.0, 0.0); }},
    {"glSetAngle", [](vz_Model& m, vz_Model&) { m.glSetAngle(0.3, 0.2, 0.1); }},
    {"loSetAngle", [](vz_Model& m, vz_Model&) { m.loSetAngle(0.3, 0.0, 0.0); }},
    {"glFocus", [](vz_Model& m, vz_Model&) { m.glFocus(5.0, 1.0, 0.0); }},
    {"glVec", [](vz_Model& m, vz_Model&) { m.glVec(1.0, 0.0, -1.0); }},
    {"glUpvec", [](vz_Model& m, vz_Model&) { m.glUpvec(1.0, 1.0, 0.0); }},
    {"glRotate", [](vz_Model& m, vz_Model&) { m.glRotate(1.0, 0.0, 0.0, VZ_AXIS_Y, 0.5); }},
    {"loRotateWithVec", [](vz_Model& m, vz_Model&) { m.loRotateWithVec(0.0, 0.0, 1.0, VZ_AXIS_X, 0.5); }},
    {"setScale", [](vz_Model& m, vz_Model&) { m.setScale(2.0); }},
    {"setScale per axis", [](vz_Model& m, vz_Model&) { m.setScale(1.0, 2.0, 3.0); }},
    {"prdScale", [](vz_Model& m, vz_Model&) { m.prdScale(0.5, VZ_AXIS_Z); }},
    {"restoreSnapshot",
     [](vz_Model& m, vz_Model&) {
         // The shift puts the placement away from the snapshot, so that restoring really changes
         // something. The final stamp must be the one made by the restore.
         m.takeSnapshot();
         m.glShift(1.0, 0.0, 0.0);
         m.restoreSnapshot();
     }},
    {"setParentModel", [](vz_Model& m, vz_Model& other) { m.setParentModel(&other, false); }},
};

TEST(PlacementRevision, EveryPlacementChangeStampsANewerRevision) {
    for (const Case& c : kPlacementChanges) {
        SCOPED_TRACE(c.name);
        // Fresh models for each row, so no change depends on what an earlier row left behind.
        vz_Model parent;
        vz_Model m;
        const std::uint64_t before = m.getPlacementRevision();
        const std::uint64_t latest = vz_Revision::latest(vz_Revision::PLACEMENT);
        c.change(m, parent);
        EXPECT_GT(m.getPlacementRevision(), before);
        // Being newer than the model's own old stamp is not enough. The new one must also exceed
        // the latest stamp of any model, so a cache that remembers a single number notices the
        // change.
        EXPECT_GT(m.getPlacementRevision(), latest);
        EXPECT_EQ(vz_Revision::latest(vz_Revision::PLACEMENT), m.getPlacementRevision());
    }
}

TEST(PlacementRevision, LeavingAParentStampsTheChildAndMovingTheParentStampsOnlyTheParent) {
    vz_Model parent;
    vz_Model child;
    ASSERT_TRUE(child.setParentModel(&parent, true));
    const std::uint64_t childBefore = child.getPlacementRevision();
    // Moving a parent does not walk down to its descendants. Whoever caches world positions
    // therefore has to consider the stamps of a model's ancestors as well as its own.
    parent.glShift(0.0, 1.0, 0.0);
    // The child's world transform changed through its parent's stamp.
    EXPECT_EQ(child.getPlacementRevision(), childBefore);
    EXPECT_GT(parent.getPlacementRevision(), childBefore);
    // Leaving without keeping the world pose does not touch the local placement, but the world
    // transform changes, so a stamp is due.
    child.detachFromParent(false);
    EXPECT_GT(child.getPlacementRevision(), parent.getPlacementRevision());
}

TEST(PlacementRevision, DrawFlagsPickableAndShapesAdvanceTheirOwnKinds) {
    vz_Block box(1.0, 1.0, 1.0);
    vz_Model m;
    // The latest stamp belongs to the whole process, so it is read again before each step instead
    // of being compared with a fixed number.
    std::uint64_t drawing = vz_Revision::latest(vz_Revision::DRAWING);
    m.setPickable(true);
    EXPECT_GT(vz_Revision::latest(vz_Revision::DRAWING), drawing);
    drawing = vz_Revision::latest(vz_Revision::DRAWING);
    m.setPickable(true);  // no change, no stamp
    EXPECT_EQ(vz_Revision::latest(vz_Revision::DRAWING), drawing);
    m.setDrawFlags(VZ_DRAW_LINES);
    EXPECT_GT(vz_Revision::latest(vz_Revision::DRAWING), drawing);

    const std::uint64_t attachment = vz_Revision::latest(vz_Revision::ATTACHMENT);
    m.attachShape(&box);
    EXPECT_GT(vz_Revision::latest(vz_Revision::ATTACHMENT), attachment);

    const std::uint64_t bounds = vz_Revision::latest(vz_Revision::BOUNDS);
    box.moveVertex(0, vz_Vector(5.0, 5.0, 5.0));
    EXPECT_GT(vz_Revision::latest(vz_Revision::BOUNDS), bounds);
    // The mesh carries the very number that was handed out for this change, so the shape's own
    // revision and the global one agree.
    EXPECT_EQ(box.getMeshRevision(), vz_Revision::latest(vz_Revision::BOUNDS));
}

TEST(PlacementRevision, AShapeDestroyedWhileAttachedAdvancesTheAttachmentKind) {
    vz_Model m;
    std::uint64_t attachment = 0;
    {
        vz_Block box(1.0, 1.0, 1.0);
        m.attachShape(&box);
        // Read after attaching, so the advance caused by the attachment itself cannot satisfy the
        // check below.
        attachment = vz_Revision::latest(vz_Revision::ATTACHMENT);
    }
    // The dying shape has to clear the model's pointer, which would otherwise dangle from the end
    // of the block on.
    EXPECT_EQ(m.getAttachedShape(), nullptr);
    EXPECT_GT(vz_Revision::latest(vz_Revision::ATTACHMENT), attachment);
}

}  // namespace
