#include "model/vz_Tree.h"

#include <algorithm>

#include "base/vz_Error.h"
#include "model/vz_Model.h"

vz_ModelTreeObject::~vz_ModelTreeObject() {
    if (linkedModel) linkedModel->forgetTreeNode();
}

// --- vz_TreeData -----------------------------------------------------------

vz_TreeData::vz_TreeData(vz_Tree* tree, const std::string& name, vz_TreeData* parent)
    : tree(tree),
      name(name),
      parentNode(parent),
      level(parent ? parent->level + 1 : 0),
      maxLevel(level) {}

vz_TreeData::~vz_TreeData() {
    // The object may look at its node while it goes, so the field stays set
    // until it is gone.
    if (ownsObject) delete object;
}

void vz_TreeData::setNodeObject(vz_TreeBaseObject* obj, bool owns) {
    if (ownsObject && object != obj) delete object;
    object = obj;
    ownsObject = owns;
}

vz_TreeData* vz_TreeData::nextChildNode(const vz_TreeData* prev) const {
    if (!prev) return children.empty() ? nullptr : children.front();
    auto it = std::find(children.begin(), children.end(), prev);
    if (it == children.end() || ++it == children.end()) return nullptr;
    return *it;
}

vz_TreeData* vz_TreeData::nextSiblingNode() const {
    return parentNode ? parentNode->nextChildNode(this) : nullptr;
}

void vz_TreeData::Print() const {
    putError(std::string(static_cast<std::size_t>(level), '\t') + "(" + name + ", " +
             std::to_string(maxLevel) + ")");
    for (const vz_TreeData* child : children) child->Print();
}

void vz_TreeData::refreshMaxLevelChain() {
    for (vz_TreeData* n = this; n; n = n->parentNode) {
        n->maxLevel = n->level;
        for (const vz_TreeData* child : n->children)
            n->maxLevel = std::max(n->maxLevel, child->maxLevel);
    }
}

void vz_TreeData::setLevelsFrom(int newLevel) {
    level = newLevel;
    maxLevel = newLevel;
    for (vz_TreeData* child : children) {
        child->setLevelsFrom(newLevel + 1);
        maxLevel = std::max(maxLevel, child->maxLevel);
    }
}

// --- vz_Tree ---------------------------------------------------------------

vz_Tree::vz_Tree(const std::string& rootName) { resetTree(rootName); }

vz_TreeData* vz_Tree::makeNode(vz_Tree* tree, const std::string& name, vz_TreeData* parent) {
    return new vz_TreeData(tree, name, parent);
}

vz_Tree::~vz_Tree() { deleteAllNodes(); }

void vz_Tree::deleteAllNodes() {
    // Unlist first: objects going with their nodes may look at the tree.
    std::vector<vz_TreeData*> doomed;
    doomed.swap(nodes);
    root = nullptr;
    for (vz_TreeData* node : doomed) delete node;
}

void vz_Tree::resetTree(const std::string& rootName) {
    deleteAllNodes();
    root = makeNode(this, rootName, nullptr);
    nodes.push_back(root);
}

bool vz_Tree::ownsNode(const vz_TreeData* node) const {
    // The list is searched first, so a pointer to a node that is gone is
    // refused without being read.
    return node && std::find(nodes.begin(), nodes.end(), node) != nodes.end() && node->tree == this;
}

vz_TreeData* vz_Tree::addNode(vz_TreeData* parent, const std::string& name) {
    if (!ownsNode(parent)) return nullptr;
    vz_TreeData* node = makeNode(this, name, parent);
    if (!node) return nullptr;
    nodes.push_back(node);
    parent->children.push_back(node);
    parent->refreshMaxLevelChain();
    return node;
}

bool vz_Tree::removeNode(vz_TreeData* node) {
    if (!ownsNode(node) || node == root) return false;
    while (!node->children.empty()) removeNode(node->children.back());
    vz_TreeData* parent = node->parentNode;
    parent->children.erase(std::find(parent->children.begin(), parent->children.end(), node));
    nodes.erase(std::find(nodes.begin(), nodes.end(), node));
    delete node;
    parent->refreshMaxLevelChain();
    return true;
}

bool vz_Tree::reparentNode(vz_TreeData* newParent, vz_TreeData* node) {
    if (!ownsNode(newParent) || !ownsNode(node)) return false;
    for (const vz_TreeData* n = newParent; n; n = n->parentNode) {
        if (n == node) return false;
    }
    vz_TreeData* oldParent = node->parentNode;
    oldParent->children.erase(
        std::find(oldParent->children.begin(), oldParent->children.end(), node));
    oldParent->refreshMaxLevelChain();
    node->parentNode = newParent;
    node->setLevelsFrom(newParent->level + 1);
    newParent->children.push_back(node);
    newParent->refreshMaxLevelChain();
    return true;
}

vz_TreeData* vz_Tree::findNodeByName(const std::string& name) const {
    for (vz_TreeData* node : nodes) {
        if (node->name == name) return node;
    }
    return nullptr;
}

vz_TreeData* vz_Tree::nextNode(const vz_TreeData* prev) const {
    if (!prev) return nodes.empty() ? nullptr : nodes.front();
    auto it = std::find(nodes.begin(), nodes.end(), prev);
    if (it == nodes.end() || ++it == nodes.end()) return nullptr;
    return *it;
}

void vz_Tree::Print() const {
    if (root) root->Print();
}

// --- the process-wide model tree ---------------------------------------------

namespace {

// Constant-initialised, so it is valid before any dynamic initialiser runs.
bool modelTreeGone = false;

struct ModelTreeHolder {
    vz_Tree tree{"modelTree"};
    // Runs before the tree's own destructor: while the nodes go (and unhook
    // their models), getModelTree() already answers null.
    ~ModelTreeHolder() { modelTreeGone = true; }
};

}  // namespace

vz_Tree* getModelTree() {
    // A function-local static is built on first use, whichever translation
    // unit asks first; after its destruction the flag keeps late callers away.
    if (modelTreeGone) return nullptr;
    static ModelTreeHolder holder;
    return &holder.tree;
}

namespace {
// Exists before main like the other process-wide objects.
[[maybe_unused]] vz_Tree* const modelTreeAtStartup = getModelTree();
}  // namespace
