// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_IndexedList.h>

class vz_Model;
class vz_Tree;

// Base of the objects a tree node can carry.
class VZ_EXPORT vz_TreeBaseObject {
public:
    // Carried by a tree node, which deletes it when it owns it
    // (vz_TreeData::setNodeObject); never copied.
    vz_TreeBaseObject() = default;
    virtual ~vz_TreeBaseObject() = default;
    vz_TreeBaseObject(const vz_TreeBaseObject&) = delete;
    vz_TreeBaseObject& operator=(const vz_TreeBaseObject&) = delete;
};

// Stands for a model in the model tree.
class VZ_EXPORT vz_ModelTreeObject : public vz_TreeBaseObject {
public:
    // Stands for no model until setModel.
    vz_ModelTreeObject() = default;
    // The object a model made for its own node tells the model when it goes,
    // however its node is removed, so the model never keeps a dangling node.
    ~vz_ModelTreeObject() override;

    // The model the object stands for (not owned), or null.
    void setModel(vz_Model* m) { model = m; }
    vz_Model* getModel() const { return model; }

private:
    friend class vz_Model;

    vz_Model* model = nullptr;        // not owned
    vz_Model* linkedModel = nullptr;  // not owned: the model whose node holds this object
};

// One node of a vz_Tree. Nodes are created and destroyed by their tree only.
//
// Children are linked through their siblings, so adding, unlinking and
// stepping to the next child cost O(1) however many children a node has.
// Levels are not stored but counted when asked (getLevel walks up to the
// root, getMaxLevel down the subtree), so moving a subtree of any size or
// hanging a node under a chain of any depth costs O(1). No walk recurses:
// a chain 100,000 deep costs no stack.
class VZ_EXPORT vz_TreeData {
public:
    // The node is not yet listed in the parent's children; vz_Tree::addNode does that.
    vz_TreeData(vz_Tree* tree, const std::string& name, vz_TreeData* parent);
    // Deletes the object when the node owns it; children are the tree's business.
    virtual ~vz_TreeData();
    // Nodes are linked to each other and to their tree: never copied.
    vz_TreeData(const vz_TreeData&) = delete;
    vz_TreeData& operator=(const vz_TreeData&) = delete;

    // The object the node carries, or null.
    vz_TreeBaseObject* getNodeObject() const { return object; }
    // A different object the node owned until now is deleted first.
    void setNodeObject(vz_TreeBaseObject* obj, bool owns);
    // The parent node (null for the root), and the node's name.
    vz_TreeData* getParentNode() const { return parentNode; }
    const std::string& getNodeName() const { return name; }
    // Levels are counted when asked: O(depth) and O(subtree size).
    int getLevel() const;     // the root's is 0
    int getMaxLevel() const;  // greatest level in the subtree, the node's own included

    // Null gives the first child; otherwise the child after prev, null after
    // the last child or when prev is not a child.
    vz_TreeData* nextChildNode(const vz_TreeData* prev) const;
    // The next child of this node's parent; null for the last child and the root.
    vz_TreeData* nextSiblingNode() const;
    // One message-only report per node: level tabs, then "(name, maxLevel)";
    // then the children in order.
    void Print() const;

private:
    friend class vz_Tree;

    void appendChild(vz_TreeData* child);
    void unlinkChild(vz_TreeData* child);
    // Whether node lies in this node's subtree (this node included).
    bool subtreeHolds(const vz_TreeData* node) const;

    vz_TreeBaseObject* object = nullptr;  // owned only when ownsObject
    vz_Tree* tree;                        // not owned: the tree owns the node
    std::string name;
    vz_TreeData* parentNode;  // not owned; null for the root
    // The children in insertion order, linked through their siblings; none
    // of these is owned.
    vz_TreeData* firstChild = nullptr;
    vz_TreeData* lastChild = nullptr;
    vz_TreeData* prevSibling = nullptr;
    vz_TreeData* nextSibling = nullptr;
    bool ownsObject = false;
};

// A tree of named nodes under one root. The tree owns every node.
class VZ_EXPORT vz_Tree {
public:
    // A tree of just its root, named rootName.
    explicit vz_Tree(const std::string& rootName);
    // Node factory, so that a derived tree can create derived nodes. Virtual
    // calls do not reach a derived class during construction: a derived tree
    // that makes its own root calls resetTree in its constructor.
    virtual vz_TreeData* makeNode(vz_Tree* tree, const std::string& name, vz_TreeData* parent);
    // Deletes every node.
    virtual ~vz_Tree();
    // Trees are not copied.
    vz_Tree(const vz_Tree&) = delete;
    vz_Tree& operator=(const vz_Tree&) = delete;

    // Deletes every node and starts again with a new root.
    void resetTree(const std::string& rootName);
    // The root node (owned by the tree).
    vz_TreeData* getRootNode() const { return root; }
    // Whether node belongs to this tree; O(1).
    bool ownsNode(const vz_TreeData* node) const;
    // Null when parent does not belong to this tree.
    vz_TreeData* addNode(vz_TreeData* parent, const std::string& name);
    // Deletes node and its subtree; false for a foreign node or the root.
    bool removeNode(vz_TreeData* node);
    // Moves node and its subtree to the end of newParent's children. Refused
    // for foreign nodes and when newParent is node or lies below it (which
    // includes every move of the root), so the tree never gets a cycle.
    bool reparentNode(vz_TreeData* newParent, vz_TreeData* node);
    // The first node of that name in creation order, or null.
    vz_TreeData* findNodeByName(const std::string& name) const;
    // Walks all nodes, root first, then in creation order; null starts the walk.
    vz_TreeData* nextNode(const vz_TreeData* prev) const;
    // One message-only report per node, from the root down (vz_TreeData::Print).
    void Print() const;

private:
    void deleteAllNodes();

    // Owned: every node, root first, then in creation order; indexed, so
    // that telling whether a node belongs to the tree costs O(1).
    vz_IndexedList<vz_TreeData> nodes;
    vz_TreeData* root = nullptr;      // also listed in nodes
};

// The process-wide model tree with its root "modelTree". Built on first use
// and before main; null once it has been destroyed at exit. Its destruction
// unhooks every model still in it, so models destroyed later in static
// destruction neither see a parent nor touch the tree.
VZ_EXPORT vz_Tree* getModelTree();
