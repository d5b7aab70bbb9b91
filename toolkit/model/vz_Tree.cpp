// SPDX-License-Identifier: MIT
#include <vz/model/vz_Tree.h>

#include <algorithm>

#include <vz/base/vz_Error.h>
#include <vz/model/vz_Model.h>

vz_ModelTreeObject::~vz_ModelTreeObject() {
    if (linkedModel) linkedModel->forgetTreeNode();
}

// --- vz_TreeData -----------------------------------------------------------

vz_TreeData::vz_TreeData(vz_Tree* tree, const std::string& name, vz_TreeData* parent)
    : tree(tree), name(name), parentNode(parent) {}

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

int vz_TreeData::getLevel() const {
    int level = 0;
    for (const vz_TreeData* n = parentNode; n; n = n->parentNode) ++level;
    return level;
}

int vz_TreeData::getMaxLevel() const {
    // Depth-first without recursion: down to a first child, else across to
    // the next sibling, else back up until a sibling is found.
    int depth = 0;
    int deepest = 0;
    const vz_TreeData* n = this;
    while (true) {
        if (n->firstChild) {
            n = n->firstChild;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        while (n != this && !n->nextSibling) {
            n = n->parentNode;
            --depth;
        }
        if (n == this) break;
        n = n->nextSibling;
    }
    return getLevel() + deepest;
}

vz_TreeData* vz_TreeData::nextChildNode(const vz_TreeData* prev) const {
    if (!prev) return firstChild;
    return prev->parentNode == this ? prev->nextSibling : nullptr;
}

vz_TreeData* vz_TreeData::nextSiblingNode() const {
    return parentNode ? nextSibling : nullptr;
}

void vz_TreeData::Print() const {
    // Pre-order with levels, then each node's greatest level from the
    // bottom up (later nodes of the walk are never above earlier ones).
    struct Visit {
        const vz_TreeData* node;
        int level;
        int maxLevel;
        std::size_t parentVisit;
    };
    std::vector<Visit> walk;
    std::vector<std::size_t> open;  // visits whose children are being walked
    walk.push_back({this, getLevel(), 0, 0});
    walk.back().maxLevel = walk.back().level;
    const vz_TreeData* n = this;
    std::size_t at = 0;
    while (true) {
        if (n->firstChild) {
            open.push_back(at);
            n = n->firstChild;
        } else {
            while (n != this && !n->nextSibling) {
                n = n->parentNode;
                open.pop_back();
            }
            if (n == this) break;
            n = n->nextSibling;
        }
        walk.push_back({n, walk[open.back()].level + 1, 0, open.back()});
        walk.back().maxLevel = walk.back().level;
        at = walk.size() - 1;
    }
    for (std::size_t i = walk.size(); i-- > 1;) {
        Visit& parent = walk[walk[i].parentVisit];
        parent.maxLevel = std::max(parent.maxLevel, walk[i].maxLevel);
    }
    for (const Visit& v : walk) {
        putError(std::string(static_cast<std::size_t>(v.level), '\t') + "(" + v.node->name +
                 ", " + std::to_string(v.maxLevel) + ")");
    }
}

void vz_TreeData::appendChild(vz_TreeData* child) {
    child->parentNode = this;
    child->prevSibling = lastChild;
    child->nextSibling = nullptr;
    if (lastChild) {
        lastChild->nextSibling = child;
    } else {
        firstChild = child;
    }
    lastChild = child;
}

void vz_TreeData::unlinkChild(vz_TreeData* child) {
    if (child->prevSibling) {
        child->prevSibling->nextSibling = child->nextSibling;
    } else {
        firstChild = child->nextSibling;
    }
    if (child->nextSibling) {
        child->nextSibling->prevSibling = child->prevSibling;
    } else {
        lastChild = child->prevSibling;
    }
    child->prevSibling = child->nextSibling = nullptr;
}

bool vz_TreeData::subtreeHolds(const vz_TreeData* node) const {
    if (node == this) return true;
    if (!firstChild) return false;
    // Two walks in step: up from node toward the root, and through this
    // subtree. Whichever ends first decides, so the answer costs the
    // smaller of node's depth and the subtree's size, never both.
    const vz_TreeData* up = node->parentNode;
    const vz_TreeData* down = firstChild;
    while (true) {
        if (!up) return false;  // passed the root without meeting this node
        if (up == this || down == node) return true;
        up = up->parentNode;
        if (down->firstChild) {
            down = down->firstChild;
        } else {
            while (down != this && !down->nextSibling) down = down->parentNode;
            if (down == this) return false;  // the whole subtree walked
            down = down->nextSibling;
        }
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
    const std::vector<vz_TreeData*> doomed = nodes.take();
    root = nullptr;
    for (vz_TreeData* node : doomed) delete node;
}

void vz_Tree::resetTree(const std::string& rootName) {
    deleteAllNodes();
    root = makeNode(this, rootName, nullptr);
    nodes.append(root);
}

bool vz_Tree::ownsNode(const vz_TreeData* node) const {
    // The index is asked first, so a pointer to a node that is gone is
    // refused without being read.
    return node && nodes.contains(node) && node->tree == this;
}

vz_TreeData* vz_Tree::addNode(vz_TreeData* parent, const std::string& name) {
    if (!ownsNode(parent)) return nullptr;
    vz_TreeData* node = makeNode(this, name, parent);
    if (!node) return nullptr;
    nodes.append(node);
    parent->appendChild(node);
    return node;
}

bool vz_Tree::removeNode(vz_TreeData* node) {
    if (!ownsNode(node) || node == root) return false;
    // The subtree goes from the bottom up, last child first, each node
    // unlinked from its parent and unlisted before it is destroyed.
    vz_TreeData* n = node;
    while (true) {
        if (n->lastChild) {
            n = n->lastChild;
            continue;
        }
        vz_TreeData* parent = n->parentNode;
        parent->unlinkChild(n);
        nodes.remove(n);
        const bool last = n == node;
        delete n;
        if (last) break;
        n = parent;
    }
    return true;
}

bool vz_Tree::reparentNode(vz_TreeData* newParent, vz_TreeData* node) {
    if (!ownsNode(newParent) || !ownsNode(node)) return false;
    // newParent being node or lying below it includes every move of the root.
    if (node->subtreeHolds(newParent)) return false;
    node->parentNode->unlinkChild(node);
    newParent->appendChild(node);
    return true;
}

vz_TreeData* vz_Tree::findNodeByName(const std::string& name) const {
    for (vz_TreeData* node : nodes.items()) {
        if (node->name == name) return node;
    }
    return nullptr;
}

vz_TreeData* vz_Tree::nextNode(const vz_TreeData* prev) const {
    const std::vector<vz_TreeData*>& all = nodes.items();
    if (!prev) return all.empty() ? nullptr : all.front();
    const std::size_t i = nodes.indexOf(prev);
    if (i == vz_IndexedList<vz_TreeData>::npos || i + 1 == all.size()) return nullptr;
    return all[i + 1];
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
