// SPDX-License-Identifier: MIT
#include <vz/model/vz_Tree.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vz/math/vz_HVector.h>
#include <vz/model/vz_Model.h>
#include "support/ErrorCapture.h"
#include "vz_ModelChecks.h"

using model_test::angleNear;
using model_test::isIdentity;
using model_test::kPi;
using model_test::vecNear;

namespace {

// Built during static initialisation before anything in this file uses the
// model tree. Unless another translation unit built the tree earlier, they
// are destroyed after it at exit, and must then leave it alone.
vz_Model outlivingParent;
// Takes serial number 2 by being declared second. The numbering test further down expects 1 and 2
// for these two models and 3 and 4 for the family below, so the order of declarations matters.
vz_Model outlivingChild;

// Joins the model tree during static initialisation, building the tree if it
// does not exist yet.
struct StaticFamily {
    // Declared ahead of the child, so it gets the lower serial number and is still alive when the
    // child is destroyed, since members go in reverse order.
    vz_Model parent;
    vz_Model child;
    StaticFamily() { child.setParentModel(&parent, false); }
};
// Has to stay below the two outliving models. Its constructor reaches the tree, and they can only
// outlive a tree that was built after them.
StaticFamily staticFamily;

// Mirrors the name a model's node carries in the tree: the model with serial number 4 has the node
// "m4". The lookups below depend on this pattern.
std::string nodeName(const vz_Model& m) { return "m" + std::to_string(m.getModelID()); }

// Gives null for a model that has not yet had a parent operation, so tests that dereference the
// result must have parented or detached the model first.
vz_TreeData* nodeOf(const vz_Model& m) { return getModelTree()->findNodeByName(nodeName(m)); }

// Passing null starts the walk and passing the last child continues it. The node must not be null,
// and its children must not change during the loop, because each step resumes from the previous
// child.
std::vector<std::string> childNames(const vz_TreeData* node) {
    std::vector<std::string> names;
    for (vz_TreeData* c = node->nextChildNode(nullptr); c; c = node->nextChildNode(c))
        names.push_back(c->getNodeName());
    return names;
}

// Walks the same way as childNames but through the models' own interface, so it also checks that
// nodes lead back to the right models.
std::vector<vz_Model*> children(const vz_Model& m) {
    std::vector<vz_Model*> result;
    for (vz_Model* c = m.nextChild(nullptr); c; c = m.nextChild(c)) result.push_back(c);
    return result;
}

// Counts its destructions, to see which node deletes its object.
struct CountedObject : vz_TreeBaseObject {
    // Binds the member to the caller's variable, not to a copy, so several objects can add to one
    // count and the test can read it after they are gone.
    explicit CountedObject(int& deaths) : deaths(deaths) {}
    ~CountedObject() override { ++deaths; }
    int& deaths;
};

}  // namespace

// --- the tree container ------------------------------------------------------

TEST(Tree, AddNodeKeepsLevelsAndMaxLevelsAndRefusesForeignParents) {
    vz_Tree tree("top");
    vz_Tree other("other");
    vz_TreeData* root = tree.getRootNode();
    EXPECT_EQ(root->getNodeName(), "top");
    EXPECT_EQ(root->getParentNode(), nullptr);
    // Resulting shape: top holds a and c, and a holds b.
    vz_TreeData* a = tree.addNode(root, "a");
    vz_TreeData* b = tree.addNode(a, "b");
    vz_TreeData* c = tree.addNode(root, "c");
    EXPECT_EQ(b->getParentNode(), a);
    EXPECT_EQ((std::vector<int>{root->getLevel(), a->getLevel(), b->getLevel(), c->getLevel()}),
              (std::vector<int>{0, 1, 2, 1}));
    // The maximum level is the deepest level found in a node's subtree, counted from the root.
    // Adding b at level 2 raises a and top to 2, while c has nothing below it and stays at its own
    // level 1.
    EXPECT_EQ((std::vector<int>{root->getMaxLevel(), a->getMaxLevel(), b->getMaxLevel(),
                                c->getMaxLevel()}),
              (std::vector<int>{2, 2, 2, 1}));
    // A parent from another tree or a null parent yields null, and no node is made.
    EXPECT_EQ(tree.addNode(other.getRootNode(), "x"), nullptr);
    EXPECT_EQ(tree.addNode(nullptr, "x"), nullptr);
    EXPECT_TRUE(tree.ownsNode(b));
    EXPECT_FALSE(other.ownsNode(b));
    EXPECT_FALSE(tree.ownsNode(nullptr));
}

TEST(Tree, RemoveNodeDeletesTheWholeSubtreeWithTheObjectsItOwns) {
    vz_Tree tree("top");
    int deaths = 0;
    vz_TreeData* hub = tree.addNode(tree.getRootNode(), "hub");
    vz_TreeData* keep = tree.addNode(tree.getRootNode(), "keep");
    // Lives on the stack, so the node must not own it. It is destroyed at the end of the test,
    // after the last check of the count, and the node that refers to it has been removed by then.
    CountedObject kept(deaths);
    keep->setNodeObject(&kept, false);
    for (const char* name : {"s1", "s2", "s3"}) {
        vz_TreeData* sub = tree.addNode(hub, name);
        sub->setNodeObject(new CountedObject(deaths), true);
        // The inner call returns the new node, which becomes the parent for the outer one. With
        // hub at level 1 and s1 at 2, this puts s1a at 3 and s1b at 4.
        tree.addNode(tree.addNode(sub, std::string(name) + "a"), std::string(name) + "b");
    }
    EXPECT_EQ(tree.getRootNode()->getMaxLevel(), 4);
    // The root cannot be removed, and neither can a node that belongs to another tree. Both calls
    // must leave everything in place for the real removal that follows.
    EXPECT_FALSE(tree.removeNode(tree.getRootNode()));
    vz_Tree other("other");
    EXPECT_FALSE(other.removeNode(hub));

    // Takes ten nodes at once: hub and three chains of three. Only s1, s2 and s3 carry owned
    // objects, hence three deaths.
    EXPECT_TRUE(tree.removeNode(hub));
    EXPECT_EQ(deaths, 3);
    std::vector<std::string> left;
    for (vz_TreeData* n = tree.nextNode(nullptr); n; n = tree.nextNode(n))
        left.push_back(n->getNodeName());
    EXPECT_EQ(left, (std::vector<std::string>{"top", "keep"}));
    // The maximum has to shrink again as well: with the deep chains gone, keep at level 1 is the
    // deepest node, so the value falls from 4 to 1.
    EXPECT_EQ(tree.getRootNode()->getMaxLevel(), 1);
    EXPECT_FALSE(tree.removeNode(hub));  // gone: refused without being read
    EXPECT_TRUE(tree.removeNode(keep));
    EXPECT_EQ(deaths, 3);  // not owned, not deleted
}

TEST(Tree, ReplacingAnOwnedObjectDeletesItAndResetDeletesTheRest) {
    // Declared before the tree so that it is destroyed later; an object deleted by the tree's
    // destructor would still find its counter.
    int deaths = 0;
    vz_Tree tree("top");
    vz_TreeData* n = tree.addNode(tree.getRootNode(), "n");
    auto* first = new CountedObject(deaths);
    n->setNodeObject(first, true);
    // Deleting the old object before comparing the pointers would leave the node holding a
    // dangling one.
    n->setNodeObject(first, true);  // the same object again is kept
    EXPECT_EQ(deaths, 0);
    n->setNodeObject(new CountedObject(deaths), true);
    EXPECT_EQ(deaths, 1);
    // Resetting replaces the root too, so n and any earlier root pointer are dead after this line
    // and the root must be fetched again.
    tree.resetTree("fresh");
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(tree.getRootNode()->getNodeName(), "fresh");
    EXPECT_EQ(tree.nextNode(tree.getRootNode()), nullptr);
}

TEST(Tree, ReparentRefusesCyclesAndAppendsTheSubtreeWithNewLevels) {
    vz_Tree tree("top");
    vz_TreeData* root = tree.getRootNode();
    // Starting shape: top holds a and d, a leads to b and then c, and d leads to e.
    vz_TreeData* a = tree.addNode(root, "a");
    vz_TreeData* b = tree.addNode(a, "b");
    vz_TreeData* c = tree.addNode(b, "c");
    vz_TreeData* d = tree.addNode(root, "d");
    vz_TreeData* e = tree.addNode(d, "e");
    struct Refusal {
        vz_TreeData* newParent;
        vz_TreeData* node;
    };
    vz_Tree other("other");
    // In order: a under itself, under its grandchild, under its child, the root under another
    // node, a parent from a different tree, and a null node. The first three would close a loop
    // that no walk to the root could leave.
    for (const Refusal& r : {Refusal{a, a}, Refusal{c, a}, Refusal{b, a}, Refusal{a, root},
                             Refusal{other.getRootNode(), a}, Refusal{a, nullptr}}) {
        EXPECT_FALSE(tree.reparentNode(r.newParent, r.node));
    }
    EXPECT_EQ(b->getParentNode(), a);

    // e sits at level 2, so b moves to level 3 and takes c along to 4. The old branch must shrink
    // (a drops from 3 to 1) while d and the root grow to 4.
    EXPECT_TRUE(tree.reparentNode(e, b));
    EXPECT_EQ(b->getParentNode(), e);
    EXPECT_EQ((std::vector<int>{b->getLevel(), c->getLevel(), c->getMaxLevel()}),
              (std::vector<int>{3, 4, 4}));
    EXPECT_EQ(a->getMaxLevel(), 1);
    EXPECT_EQ(root->getMaxLevel(), 4);
    EXPECT_EQ(d->getMaxLevel(), 4);

    EXPECT_TRUE(tree.reparentNode(root, a));  // already there: moves to the end
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"d", "a"}));
}

TEST(Tree, IteratesNodesChildrenAndSiblings) {
    vz_Tree tree("top");
    vz_TreeData* root = tree.getRootNode();
    vz_TreeData* a = tree.addNode(root, "a");
    vz_TreeData* a1 = tree.addNode(a, "x");
    // Shares its name with a1 on purpose: names need not be unique, and a search by name returns
    // just one of the nodes.
    vz_TreeData* b = tree.addNode(root, "x");
    EXPECT_EQ(tree.findNodeByName("x"), a1);  // the first in creation order
    EXPECT_EQ(tree.findNodeByName("y"), nullptr);
    EXPECT_EQ(tree.nextNode(nullptr), root);
    // nextNode goes on from a nested node to the next one in the whole tree, whereas nextChildNode
    // and nextSiblingNode stay on one level.
    EXPECT_EQ(tree.nextNode(a1), b);
    EXPECT_EQ(tree.nextNode(b), nullptr);
    EXPECT_EQ(root->nextChildNode(nullptr), a);
    EXPECT_EQ(root->nextChildNode(a), b);
    EXPECT_EQ(root->nextChildNode(b), nullptr);
    EXPECT_EQ(root->nextChildNode(a1), nullptr);  // not a child
    EXPECT_EQ(a->nextSiblingNode(), b);
    EXPECT_EQ(b->nextSiblingNode(), nullptr);
    EXPECT_EQ(root->nextSiblingNode(), nullptr);
    EXPECT_EQ(a1->nextChildNode(nullptr), nullptr);
}

TEST(Tree, PrintWritesOneIndentedLinePerNode) {
    vz_Tree tree("modelTree");
    tree.addNode(tree.addNode(tree.getRootNode(), "m1"), "m2");
    ErrorCapture cap;
    tree.Print();
    // The number after each name is the maximum level, not the node's own: m1 is at level 1 but
    // prints 2 because m2 lies below it. The tabs show the node's own level.
    EXPECT_EQ(cap.take(), "(modelTree, 2)\n\t(m1, 2)\n\t\t(m2, 2)\n");
}

TEST(Tree, ADerivedTreeMakesItsOwnNodes) {
    struct TaggedNode : vz_TreeData {
        using vz_TreeData::vz_TreeData;
    };
    struct TaggedTree : vz_Tree {
        // The reset is needed because a virtual call made while the base constructor runs cannot
        // reach makeNode below. The root made there would be a plain node; resetting once the base
        // is complete makes it again through the override.
        TaggedTree() : vz_Tree("top") { resetTree("top"); }
        vz_TreeData* makeNode(vz_Tree* t, const std::string& name, vz_TreeData* parent) override {
            return new TaggedNode(t, name, parent);
        }
    };
    TaggedTree tree;
    // The cast succeeds only for nodes that came from the override, first for the root and then
    // for an added node.
    EXPECT_NE(dynamic_cast<TaggedNode*>(tree.getRootNode()), nullptr);
    EXPECT_NE(dynamic_cast<TaggedNode*>(tree.addNode(tree.getRootNode(), "n")), nullptr);
}

// --- models in the model tree -------------------------------------------------

TEST(ModelTree, ModelsBuiltDuringStaticInitialisationCountFromOneAndJoinTheTree) {
    // These numbers hold only while no other model is constructed earlier in the same process.
    EXPECT_EQ(outlivingParent.getModelID(), 1u);
    EXPECT_EQ(outlivingChild.getModelID(), 2u);
    EXPECT_EQ(staticFamily.parent.getModelID(), 3u);
    EXPECT_EQ(staticFamily.child.getModelID(), 4u);
    EXPECT_EQ(staticFamily.child.getParentModel(), &staticFamily.parent);
    ASSERT_NE(nodeOf(staticFamily.child), nullptr);
    EXPECT_EQ(nodeOf(staticFamily.child)->getParentNode(), nodeOf(staticFamily.parent));
    EXPECT_EQ(getModelTree()->getRootNode()->getNodeName(), "modelTree");
}

TEST(ModelTree, ModelsOutlivingTheTreeLeaveItAloneAtExit) {
    // The check is the orderly exit of this process: the tree's destruction
    // unhooks both models, whose own destruction then finds no node.
    EXPECT_TRUE(outlivingChild.setParentModel(&outlivingParent, false));
    // The link is deliberately left standing, so that the tree is destroyed while both models are
    // still hooked into it.
    EXPECT_EQ(outlivingParent.nextChild(nullptr), &outlivingChild);
}

TEST(ModelTree, AModelEntersTheTreeOnlyWithItsFirstParentOperation) {
    vz_Model m;
    // Asking for children or for the world position must not create a node as a side effect; the
    // lookup below confirms that there is none yet.
    EXPECT_EQ(m.nextChild(nullptr), nullptr);
    m.getGlobalPos();
    EXPECT_EQ(nodeOf(m), nullptr);
    // Setting no parent still counts as a parent operation: it succeeds and gives the model a node
    // directly under the root.
    EXPECT_TRUE(m.setParentModel(nullptr, false));
    vz_TreeData* node = nodeOf(m);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParentNode(), getModelTree()->getRootNode());
    // The node's object is the link from the tree back to the model, and walking the children as
    // models depends on it.
    auto* link = dynamic_cast<vz_ModelTreeObject*>(node->getNodeObject());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getModel(), &m);
}

TEST(ModelTree, DeletingAModelRemovesItsNodeAndLeavesUntouchedModelsOut) {
    auto untouched = std::make_unique<vz_Model>();
    auto member = std::make_unique<vz_Model>();
    vz_Model parent;
    member->setParentModel(&parent, false);
    // Saved now because the model, and with it the serial number, is gone by the time the name is
    // looked up.
    const std::string name = nodeName(*member);
    untouched.reset();
    member.reset();
    EXPECT_EQ(getModelTree()->findNodeByName(name), nullptr);
    EXPECT_EQ(parent.nextChild(nullptr), nullptr);
}

TEST(ModelTree, ParentingKeepsTheLocalPlacementOrTheWorldPose) {
    struct Case {
        bool keepGlobal;
        vz_Vector local;
        vz_Vector world;
    };
    // The parent is at x = 10 and the child at x = 1. Keeping the local placement gives a world
    // position of 10 + 1 = 11; keeping the world pose rewrites the local position to 1 - 10 = -9.
    const Case cases[] = {{false, {1, 0, 0}, {11, 0, 0}}, {true, {-9, 0, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepGlobal);
        vz_Model parent, child;
        parent.glPlace(10.0, 0.0, 0.0);
        child.glPlace(1.0, 0.0, 0.0);
        EXPECT_TRUE(child.setParentModel(&parent, c.keepGlobal));
        EXPECT_EQ(child.getParentModel(), &parent);
        EXPECT_TRUE(vecNear(child.getPos(), c.local));
        EXPECT_TRUE(vecNear(child.getGlobalPos(), c.world));
    }
}

TEST(ModelTree, KeepingTheWorldPoseSurvivesTurnedMovedAndScaledParents) {
    vz_Model first, second, child;
    first.glPlace(3.0, -2.0, 5.0);
    first.glSetAngle(0.7, -0.3, 0.4);
    first.setScale(2.0);
    second.glPlace(-4.0, 1.0, 0.5);
    second.glSetAngle(-1.1, 0.2, -0.6);
    // From here second inherits the turn, shift and scale of first, so a child of second passes
    // through both transforms.
    second.setParentModel(&first, false);
    child.glPlace(1.0, 2.0, 3.0);
    child.glSetAngle(0.25, 0.5, -0.75);
    // Recorded while the child has no parent, when its local pose is also its world pose. Each
    // later step is compared with these two values.
    const vz_Vector pos = child.getGlobalPos();
    const vz_Angle orientation = child.getGlobalOrientation();

    auto expectSameWorldPose = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(vecNear(child.getGlobalPos(), pos));
        EXPECT_TRUE(angleNear(child.getGlobalOrientation(), orientation));
    };
    EXPECT_TRUE(child.setParentModel(&first, true));
    expectSameWorldPose("under the scaled parent");
    // Adopting null reports success, unlike releasing null, which is refused.
    EXPECT_TRUE(child.adoptChild(nullptr, true));
    EXPECT_TRUE(second.adoptChild(&child, true));  // leaves the first parent, joins the second
    expectSameWorldPose("re-parented");
    EXPECT_EQ(child.getParentModel(), &second);
    EXPECT_EQ(childNames(nodeOf(second)), (std::vector<std::string>{nodeName(child)}));
    // The child must be gone from its old parent's list, leaving only second there.
    EXPECT_EQ(childNames(nodeOf(first)), (std::vector<std::string>{nodeName(second)}));
    child.detachFromParent(true);
    expectSameWorldPose("detached");
    // Without a parent the local position is the world position again, so the detached child must
    // have the recorded value as its own placement.
    EXPECT_TRUE(vecNear(child.getPos(), pos));
    EXPECT_EQ(nodeOf(child)->getParentNode(), getModelTree()->getRootNode());
}

TEST(ModelTree, WorldQueriesFollowTheParentsTurnAndScale) {
    vz_Model parent, child;
    parent.glPlace(3.0, 0.0, 0.0);
    parent.glSetAngle(kPi / 2, 0.0, 0.0);
    child.glPlace(0.0, 0.0, -1.0);
    child.setParentModel(&parent, false);
    // The quarter turn takes -z to +x, so the child's offset (0, 0, -1) becomes (1, 0, 0), and the
    // parent's x = 3 makes it 4. The viewing direction turns the same way.
    EXPECT_TRUE(vecNear(child.getGlobalPos(), vz_Vector(4.0, 0.0, 0.0)));
    EXPECT_TRUE(vecNear(child.getGlobalDirVec(), vz_Vector(1.0, 0.0, 0.0)));
    EXPECT_TRUE(angleNear(child.getGlobalOrientation(), vz_Angle(kPi / 2, 0.0, 0.0)));
    EXPECT_TRUE(angleNear(parent.getGlobalOrientation(), vz_Angle(kPi / 2, 0.0, 0.0)));

    vz_Model scaled, offset;
    scaled.glPlace(0.0, 5.0, 0.0);
    scaled.setScale(2.0);
    offset.glPlace(1.0, 0.0, 0.0);
    offset.setParentModel(&scaled, false);
    // The parent's scale doubles the offset from 1 to 2 before its own y = 5 is added. The up
    // direction passes through the same scale and comes out with length 2.
    EXPECT_TRUE(vecNear(offset.getGlobalPos(), vz_Vector(2.0, 5.0, 0.0)));
    EXPECT_TRUE(vecNear(offset.getGlobalUpDirVec(), vz_Vector(0.0, 2.0, 0.0)));  // not normalised
    const vz_HVector rigidOrigin = offset.getGlobalRigidTransform() * vz_HVector(0, 0, 0, 1);
    EXPECT_TRUE(vecNear(rigidOrigin.getXYZ(), vz_Vector(1.0, 5.0, 0.0)));  // scale ignored
}

TEST(ModelTree, GlobalInversesUndoTheGlobalTransforms) {
    vz_Model parent, child;
    parent.glPlace(1.0, -2.0, 3.0);
    parent.glSetAngle(0.4, 0.3, -0.2);
    // Uneven on purpose: an inverse that divided by one common factor, or ignored the scale, would
    // pass with an even scale of 1 but fail here.
    parent.setScale(1.5, 0.5, 2.0);
    child.glPlace(-3.0, 0.5, 2.0);
    child.glSetAngle(-0.8, 0.1, 0.6);
    child.setParentModel(&parent, false);
    EXPECT_TRUE(isIdentity(child.getGlobalInvRigidTransform() * child.getGlobalRigidTransform()));
    EXPECT_TRUE(isIdentity(child.getGlobalInvTransform() * child.getGlobalTransform()));
}

TEST(ModelTree, AModelCannotHangUnderItselfOrItsDescendants) {
    vz_Model top, a, b, c;
    a.setParentModel(&top, false);
    b.setParentModel(&a, false);
    c.setParentModel(&b, false);
    // A refused call is not free of effects: the model leaves its current parent before the new
    // one is examined, so a ends up without a parent although the call returns false.
    EXPECT_FALSE(a.setParentModel(&a, false));
    EXPECT_EQ(a.getParentModel(), nullptr);  // it left its parent first
    EXPECT_EQ(nodeOf(a)->getParentNode(), getModelTree()->getRootNode());
    EXPECT_FALSE(a.setParentModel(&c, false));
    // The same loop attempted from the other side; adopting has to refuse it just as setting the
    // parent does.
    EXPECT_FALSE(c.adoptChild(&a, false));
    EXPECT_EQ(a.getParentModel(), nullptr);
    EXPECT_EQ(c.getParentModel(), &b);
    // The levels followed a when it left top: a is now at 1, b at 2 and c at 3, where c was at 4
    // before.
    EXPECT_EQ(nodeOf(c)->getLevel(), 3);
}

TEST(ModelTree, ReleaseChildNeedsToBeTheParent) {
    vz_Model p1, p2, child, loner;
    child.glPlace(1.0, 0.0, 0.0);
    p1.glPlace(10.0, 0.0, 0.0);
    child.setParentModel(&p1, false);
    // The refused calls all ask to keep the world pose. The child's unchanged local position below
    // shows that nothing is recalculated before the parent is checked.
    EXPECT_FALSE(p2.releaseChild(&child, true));
    EXPECT_FALSE(p1.releaseChild(nullptr, true));
    EXPECT_FALSE(p1.releaseChild(&loner, true));
    EXPECT_EQ(child.getParentModel(), &p1);
    EXPECT_TRUE(vecNear(child.getPos(), vz_Vector(1.0, 0.0, 0.0)));
    EXPECT_TRUE(p1.releaseChild(&child, true));
    EXPECT_EQ(child.getParentModel(), nullptr);
    // Keeping the world pose turns the local x = 1 under a parent at 10 into 11.
    EXPECT_TRUE(vecNear(child.getPos(), vz_Vector(11.0, 0.0, 0.0)));
    EXPECT_EQ(p1.nextChild(nullptr), nullptr);
}

TEST(ModelTree, ChildrenComeInAttachOrderAndAreReleasedTogether) {
    vz_Model parent, a, b, c, stranger;
    parent.glPlace(0.0, 4.0, 0.0);
    // Attached in a different order from their declaration, so the expected b, a, c can only come
    // from the order of attachment.
    parent.adoptChild(&b, false);
    parent.adoptChild(&a, false);
    parent.adoptChild(&c, false);
    EXPECT_EQ(children(parent), (std::vector<vz_Model*>{&b, &a, &c}));
    // Continuing from a model that is not a child ends the walk instead of starting it again.
    EXPECT_EQ(parent.nextChild(&stranger), nullptr);
    parent.releaseAllChildren(true);
    EXPECT_EQ(parent.nextChild(nullptr), nullptr);
    for (vz_Model* m : {&a, &b, &c}) {
        EXPECT_EQ(m->getParentModel(), nullptr);
        // The children sat at the parent's origin, so keeping their world pose leaves each at the
        // parent's own position.
        EXPECT_TRUE(vecNear(m->getPos(), vz_Vector(0.0, 4.0, 0.0)));
    }
}

TEST(ModelTree, DeletingAParentLeavesItsChildrenAtTheirLocalPlacement) {
    auto parent = std::make_unique<vz_Model>();
    vz_Model a, b;
    parent->glPlace(10.0, 0.0, 0.0);
    parent->glSetAngle(1.0, 0.0, 0.0);
    for (vz_Model* m : {&a, &b}) {
        m->glPlace(1.0, 0.0, 0.0);
        m->setParentModel(parent.get(), false);
    }
    // Removing a node takes its whole subtree, so the children's nodes have to move to the root
    // before the parent's node goes. The world pose is not kept: the shift by 10 and the turn
    // vanish, and the local (1, 0, 0) becomes the world position.
    parent.reset();
    for (vz_Model* m : {&a, &b}) {
        EXPECT_EQ(m->getParentModel(), nullptr);
        EXPECT_TRUE(vecNear(m->getGlobalPos(), vz_Vector(1.0, 0.0, 0.0)));
        EXPECT_EQ(nodeOf(*m)->getParentNode(), getModelTree()->getRootNode());
    }
}

TEST(ModelTree, RemovingAModelsNodeFromOutsideUnhooksTheModels) {
    vz_Model parent, child;
    child.setParentModel(&parent, false);
    const std::string childName = nodeName(child);
    // Takes the child's node as well, because it lies in the parent's subtree. Both models must
    // then forget their nodes, or their next call would use deleted ones.
    EXPECT_TRUE(getModelTree()->removeNode(nodeOf(parent)));
    EXPECT_EQ(getModelTree()->findNodeByName(childName), nullptr);
    EXPECT_EQ(child.getParentModel(), nullptr);
    EXPECT_EQ(parent.nextChild(nullptr), nullptr);
    // Both come back with fresh nodes on their next parent operation.
    EXPECT_TRUE(child.setParentModel(&parent, false));
    // The new node has the old name because the name comes from the model's serial number, which
    // does not change.
    EXPECT_EQ(childNames(nodeOf(parent)), (std::vector<std::string>{childName}));
}

TEST(ModelTree, PrintShowsModelNodesByTheirSerialNumbers) {
    vz_Model m1, m2;
    m2.setParentModel(&m1, false);
    ErrorCapture cap;
    nodeOf(m1)->Print();
    // Printing begins at m1, yet the indentation still counts from the tree's root: one tab for
    // level 1 and two for level 2.
    EXPECT_EQ(cap.take(), "\t(" + nodeName(m1) + ", 2)\n\t\t(" + nodeName(m2) + ", 2)\n");
}
