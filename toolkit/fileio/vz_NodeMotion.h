#pragma once

#include <assimp/anim.h>
#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <string>
#include <vector>

// The node tree of a file read by assimp together with its first animation
// (a DirectX AnimationSet, BVH motion, glTF animation): samples every node's
// transform at a time in seconds. The model importers use it to pose model
// trees and to animate imported face sets.
//
// Nodes are numbered in depth-first order, so a parent always comes before
// its children. Times before the start hold the first key, times after the
// end the last one; callers that want a loop wrap the time by getDuration().
class vz_NodeMotion {
public:
    // Copies the node tree and the scene's first animation, if any.
    explicit vz_NodeMotion(const aiScene& scene);

    int getNodeCount() const { return static_cast<int>(nodes.size()); }
    // -1 for a node not in the tree.
    int findNode(const aiNode* node) const;
    int getParent(int node) const { return nodes[static_cast<std::size_t>(node)].parent; }
    const std::string& getName(int node) const { return nodes[static_cast<std::size_t>(node)].name; }
    // The transform relative to the parent as the file stores it.
    const aiMatrix4x4& getRestLocal(int node) const { return nodes[static_cast<std::size_t>(node)].restLocal; }
    // The node in the importer's scene; valid only while that scene lives.
    const aiNode* getSource(int node) const { return nodes[static_cast<std::size_t>(node)].source; }
    const aiMatrix4x4& getRestGlobal(int node) const { return nodes[static_cast<std::size_t>(node)].restGlobal; }

    bool hasAnimation() const { return animated; }
    // Seconds from the first to the last key; 0 without an animation.
    double getDuration() const;
    // Relative to the parent at the time: the node's channel where it has
    // one (components without keys keep the rest transform's), else the rest
    // transform.
    aiMatrix4x4 localAt(int node, double seconds) const;
    // Every node's transform in the file's root frame at the time.
    void globalsAt(double seconds, std::vector<aiMatrix4x4>& out) const;

private:
    struct Channel {
        std::vector<aiVectorKey> positions;
        std::vector<aiQuatKey> rotations;
        std::vector<aiVectorKey> scalings;
    };
    struct Node {
        std::string name;
        const aiNode* source = nullptr;  // not owned; valid only while the importer's scene lives
        int parent = -1;
        aiMatrix4x4 restLocal;
        aiMatrix4x4 restGlobal;
        int channel = -1;
    };

    void addNode(const aiNode* node, int parent);

    std::vector<Node> nodes;
    std::vector<Channel> channels;
    bool animated = false;
    double ticksPerSecond = 25.0;
    double startTicks = 0.0;
    double endTicks = 0.0;
};
