// SPDX-License-Identifier: MIT
#include <vz/model/vz_Model.h>

#include <string>
#include <vector>

#include <vz/base/vz_Revision.h>
#include <vz/material/vz_Color.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_Quaternion.h>
#include <vz/math/vz_Tolerance.h>
#include <vz/model/vz_SphereBoundary.h>
#include <vz/model/vz_Tree.h>
#include <vz/shape/vz_Shape.h>

namespace {

// Constant-initialised, so models built during static initialisation in any
// translation unit count from 1 as well.
std::uint32_t nextModelSerial = 1;

// The draw mode a shape kind starts with. The bare numbers are the kinds of
// the solid-modelling shapes, which have no enumerators here.
vz_DrawMode defaultDrawMode(vz_ObjectType kind) {
    switch (static_cast<int>(kind)) {
        case VZ_SPHERE:
        case VZ_BLOCK:
        case VZ_INDEXFACESET:
        case 6:
        case 10:
        case 14:
        case 15:
        case 46:
            return VZ_DRAW_FACES;
        case 7:
        case 8:
        case 13:
        case VZ_LINESET:
            return VZ_DRAW_LINES;
        case VZ_POINT:
            return VZ_DRAW_POINTS;
        case VZ_RECTTEXTURE:
        case VZ_TRITEXTURE:
        case VZ_MESHTEXTURE:
        case VZ_IFSTEXTURE:
            return VZ_DRAW_TEXTURE;
        default:
            return VZ_DRAW_NONE;
    }
}

// Walks the parent chain to the first model whose member is set, or to the
// top of the chain. Parent links never form a cycle: the tree refuses them.
template <typename Model, typename Has>
Model* firstWith(Model* model, Has has) {
    while (!has(*model) && model->getParentModel()) model = model->getParentModel();
    return model;
}

vz_HVector asPoint(const vz_Vector& v) { return vz_HVector(v, 1.0); }
vz_HVector asDirection(const vz_Vector& v) { return vz_HVector(v, 0.0); }

}  // namespace

vz_Model::vz_Model(vz_Shape* s) : vz_MatrixAdmin(VZ_MODEL), material(new vz_Material()) {
    attachShape(s);
    id = nextModelSerial++;
}

vz_Model::~vz_Model() {
    watchers.notifyAll([this](vz_ModelWatcher* watcher) { watcher->modelDestroyed(this); });
    if (shape) shape->removeWatcher(this);
    lineColor.reset();
    pointColor.reset();
    if (inTree) {
        releaseAllChildren(false);
        detachFromParent(false);
        // Removing the node deletes its vz_ModelTreeObject, which clears
        // treeNode and inTree through forgetTreeNode.
        if (vz_Tree* tree = getModelTree()) tree->removeNode(treeNode);
        treeNode = nullptr;
        inTree = false;
    }
    material.reset();
}

void vz_Model::beforeDraw() {}
void vz_Model::afterDraw() {}
void vz_Model::beforeTextureDraw(unsigned int*) {}

// --- shape and drawing switches ------------------------------------------------

void vz_Model::attachShape(vz_Shape* s) {
    if (s && !(shape && shape->getType() == s->getType())) setDrawFlags(defaultDrawMode(s->getType()));
    if (s == shape) return;
    if (shape) shape->removeWatcher(this);
    shape = s;
    if (shape) shape->addWatcher(this);
    vz_Revision::advance(vz_Revision::ATTACHMENT);
}

void vz_Model::shapeDestroyed(vz_Shape* s) {
    if (shape != s) return;
    shape = nullptr;
    vz_Revision::advance(vz_Revision::ATTACHMENT);
}

void vz_Model::setDrawFlags(vz_DrawMode mode) {
    if (mode == drawMode) return;
    drawMode = mode;
    vz_Revision::advance(vz_Revision::DRAWING);
}

void vz_Model::setPickable(bool flag) {
    if (flag == pickable) return;
    pickable = flag;
    vz_Revision::advance(vz_Revision::DRAWING);
}

void vz_Model::setPointSize(double size) {
    if (size > kScaleTolerance) pointSize = size;
}

void vz_Model::setLineWidth(double width) {
    if (width > kScaleTolerance) lineWidth = width;
}

// --- material and colours ------------------------------------------------------

void vz_Model::assignMaterial(const vz_Material& m) {
    *material = m;
    materialAssigned = true;
}

vz_Material* vz_Model::getEffectiveMaterial() {
    return firstWith(this, [](const vz_Model& m) { return m.materialAssigned; })->material.get();
}

const vz_Material* vz_Model::getEffectiveMaterial() const {
    return firstWith(this, [](const vz_Model& m) { return m.materialAssigned; })->material.get();
}

void vz_Model::assignLineColor(const vz_Color* color) {
    if (color) assignLineColor(color->getR(), color->getG(), color->getB());
}

void vz_Model::assignLineColor(float r, float g, float b) {
    if (!lineColor) lineColor.reset(new vz_Color());
    lineColor->set(r, g, b, 1.0f);
}

vz_Color* vz_Model::getEffectiveLineColor() {
    return firstWith(this, [](const vz_Model& m) { return m.lineColor != nullptr; })
        ->lineColor.get();
}

const vz_Color* vz_Model::getEffectiveLineColor() const {
    return firstWith(this, [](const vz_Model& m) { return m.lineColor != nullptr; })
        ->lineColor.get();
}

void vz_Model::assignPointColor(const vz_Color* color) {
    if (color) assignPointColor(color->getR(), color->getG(), color->getB());
}

void vz_Model::assignPointColor(float r, float g, float b) {
    if (!pointColor) pointColor.reset(new vz_Color());
    pointColor->set(r, g, b, 1.0f);
}

vz_Color* vz_Model::getEffectivePointColor() {
    return firstWith(this, [](const vz_Model& m) { return m.pointColor != nullptr; })
        ->pointColor.get();
}

const vz_Color* vz_Model::getEffectivePointColor() const {
    return firstWith(this, [](const vz_Model& m) { return m.pointColor != nullptr; })
        ->pointColor.get();
}

// --- snapshot and contact tests ------------------------------------------------

void vz_Model::takeSnapshot() {
    snapPosition = position;
    snapGlobalPosition = asPoint(getGlobalPos());
    snapAngle = angle;
    snapTaken = true;
}

bool vz_Model::restoreSnapshot() {
    if (!snapTaken) return false;
    angle = snapAngle;
    position = snapPosition;
    vectorsFromAngle();
    refreshTransform(false);
    return true;
}

bool vz_Model::restoreSnapshot(double t) {
    if (!snapTaken) return false;
    // t = 0 is refused as well: restoreSnapshot() returns there exactly.
    if (t < kScaleTolerance || t > 1.0 + kScaleTolerance) return false;
    vz_Quaternion atSnapshot;
    vz_Quaternion now;
    atSnapshot.buildEuler(snapAngle);
    now.buildEuler(angle);
    angle = slerp(atSnapshot, now, t).toAngle();
    position = asPoint(t * position.getXYZ() + (1.0 - t) * snapPosition.getXYZ());
    vectorsFromAngle();
    refreshTransform(false);
    return true;
}

void vz_Model::setBoundaryRadius(double radius) {
    if (radius > 0.0) boundaryRadius = radius;
}

namespace {

// The model's bounding sphere moving from its world position at the snapshot
// to its world position now.
vz_SphereBoundary sweptSphere(double radius, const vz_Vector& atSnapshot, const vz_Vector& now) {
    vz_SphereBoundary sphere;
    sphere.setRadius(radius);
    sphere.setStartCenter(atSnapshot);
    sphere.setEndCenter(now);
    return sphere;
}

}  // namespace

bool vz_Model::isTouching(const vz_Model* other) const {
    if (!other) return false;
    const vz_Vector here = getGlobalPos();
    const vz_Vector there = other->getGlobalPos();
    return sweptSphere(boundaryRadius, here, here)
        .overlaps(sweptSphere(other->boundaryRadius, there, there));
}

bool vz_Model::isSweptTouching(const vz_Model* other) const {
    if (!other || !snapTaken || !other->snapTaken) return false;
    return sweptSphere(boundaryRadius, snapGlobalPosition.getXYZ(), getGlobalPos())
        .sweptOverlaps(sweptSphere(other->boundaryRadius, other->snapGlobalPosition.getXYZ(),
                                   other->getGlobalPos()));
}

double vz_Model::getSweptContactTime(const vz_Model* other) const {
    if (!other || !snapTaken || !other->snapTaken) return 0.0;
    return sweptSphere(boundaryRadius, snapGlobalPosition.getXYZ(), getGlobalPos())
        .sweptContactTime(sweptSphere(other->boundaryRadius, other->snapGlobalPosition.getXYZ(),
                                      other->getGlobalPos()));
}

// --- model tree ----------------------------------------------------------------

bool vz_Model::ensureTreeNode() {
    if (inTree) return true;
    vz_Tree* tree = getModelTree();
    if (!tree) return false;
    vz_TreeData* node = tree->addNode(tree->getRootNode(), "m" + std::to_string(id));
    if (!node) return false;
    auto* link = new vz_ModelTreeObject();
    link->setModel(this);
    link->linkedModel = this;
    node->setNodeObject(link, true);
    treeNode = node;
    inTree = true;
    parent = nullptr;
    return true;
}

void vz_Model::forgetTreeNode() {
    treeNode = nullptr;
    inTree = false;
    if (parent) notePlacementChange();
    parent = nullptr;
}

void vz_Model::placeFromFrame(const vz_Matrix& m) {
    // Refusals of the vector setters are reported by them and leave that
    // part of the pose as it was.
    glPlace((m * vz_HVector(0.0, 0.0, 0.0, 1.0)).getXYZ());
    glVec((m * vz_HVector(0.0, 0.0, -1.0, 0.0)).getXYZ());
    glUpvec((m * vz_HVector(0.0, 1.0, 0.0, 0.0)).getXYZ());
}

bool vz_Model::setParentModel(vz_Model* newParent, bool keepGlobal) {
    if (!ensureTreeNode()) return false;
    if (!newParent) {
        detachFromParent(keepGlobal);
        return true;
    }
    if (parent) detachFromParent(keepGlobal);
    if (!newParent->ensureTreeNode()) return false;
    vz_Tree* tree = getModelTree();
    if (!tree->reparentNode(newParent->treeNode, treeNode)) return false;
    parent = newParent;
    notePlacementChange();
    if (keepGlobal) {
        // Without a parent until now, the own transform is the world transform.
        placeFromFrame(newParent->getGlobalInvTransform() * getTransform());
    }
    return true;
}

void vz_Model::detachFromParent(bool keepGlobal) {
    if (!ensureTreeNode() || !parent) return;
    vz_Tree* tree = getModelTree();
    tree->reparentNode(tree->getRootNode(), treeNode);
    if (keepGlobal) placeFromFrame(getGlobalTransform());
    parent = nullptr;
    notePlacementChange();
}

bool vz_Model::adoptChild(vz_Model* child, bool keepGlobal) {
    return child ? child->setParentModel(this, keepGlobal) : true;
}

namespace {

vz_Model* modelOf(const vz_TreeData* node) {
    if (!node) return nullptr;
    auto* link = dynamic_cast<vz_ModelTreeObject*>(node->getNodeObject());
    return link ? link->getModel() : nullptr;
}

}  // namespace

bool vz_Model::releaseChild(vz_Model* child, bool keepGlobal) {
    if (!child || child->parent != this || !child->inTree || !modelOf(child->treeNode))
        return false;
    child->detachFromParent(keepGlobal);
    return true;
}

void vz_Model::releaseAllChildren(bool keepGlobal) {
    if (!inTree) return;
    // Detaching moves a child's node away, so collect the children first.
    std::vector<vz_TreeData*> childNodes;
    for (vz_TreeData* c = treeNode->nextChildNode(nullptr); c; c = treeNode->nextChildNode(c)) {
        childNodes.push_back(c);
    }
    for (vz_TreeData* c : childNodes) {
        vz_Model* child = modelOf(c);
        if (!child) break;
        child->detachFromParent(keepGlobal);
    }
}

vz_Model* vz_Model::nextChild(const vz_Model* prev) const {
    if (!inTree) return nullptr;
    if (!prev) return modelOf(treeNode->nextChildNode(nullptr));
    return prev->inTree ? modelOf(prev->treeNode->nextSiblingNode()) : nullptr;
}

namespace {

// The ancestors of a model, nearest first. The world matrices are products
// along this chain, taken in the order a recursion up the chain would take
// them (so the rounding is the same), without a stack frame per ancestor.
std::vector<const vz_Model*> ancestorsOf(const vz_Model* model) {
    std::vector<const vz_Model*> chain;
    for (const vz_Model* m = model->getParentModel(); m; m = m->getParentModel()) chain.push_back(m);
    return chain;
}

}  // namespace

vz_Matrix vz_Model::getGlobalTransform() const {
    if (!parent) return getTransform();
    const std::vector<const vz_Model*> chain = ancestorsOf(this);
    vz_Matrix global = chain.back()->getTransform();
    for (std::size_t i = chain.size() - 1; i-- > 0;) global = global * chain[i]->getTransform();
    return global * getTransform();
}

vz_Matrix vz_Model::getGlobalInvTransform() const {
    if (!parent) return getInvTransform();
    const std::vector<const vz_Model*> chain = ancestorsOf(this);
    vz_Matrix global = chain.back()->getInvTransform();
    for (std::size_t i = chain.size() - 1; i-- > 0;) global = chain[i]->getInvTransform() * global;
    return getInvTransform() * global;
}

vz_OrthoMatrix vz_Model::getGlobalRigidTransform() const {
    if (!parent) return rigid;
    const std::vector<const vz_Model*> chain = ancestorsOf(this);
    vz_OrthoMatrix global = chain.back()->rigid;
    for (std::size_t i = chain.size() - 1; i-- > 0;) global = global * chain[i]->rigid;
    return global * rigid;
}

vz_OrthoMatrix vz_Model::getGlobalInvRigidTransform() const {
    if (!parent) return getInvRigidTransform();
    const std::vector<const vz_Model*> chain = ancestorsOf(this);
    vz_OrthoMatrix global = chain.back()->getInvRigidTransform();
    for (std::size_t i = chain.size() - 1; i-- > 0;)
        global = chain[i]->getInvRigidTransform() * global;
    return getInvRigidTransform() * global;
}

vz_Vector vz_Model::getGlobalPos() const {
    return parent ? (parent->getGlobalTransform() * asPoint(getPos())).getXYZ() : getPos();
}

vz_Vector vz_Model::getGlobalDirVec() const {
    return parent ? (parent->getGlobalTransform() * asDirection(getDirVec())).getXYZ()
                  : getDirVec();
}

vz_Vector vz_Model::getGlobalUpDirVec() const {
    return parent ? (parent->getGlobalTransform() * asDirection(getUpDirVec())).getXYZ()
                  : getUpDirVec();
}

vz_Angle vz_Model::getGlobalOrientation() const {
    if (!parent) return angle;
    vz_Angle global = angle;
    vectorsToAngle(global, getGlobalDirVec(), getGlobalUpDirVec());
    return global;
}
