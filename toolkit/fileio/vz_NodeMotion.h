// SPDX-License-Identifier: MIT
#pragma once

#include <assimp/anim.h>
#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <string>
#include <unordered_map>
#include <vector>

#include <vz/base/vz_Export.h>

// The node tree of a file read by assimp together with its animations (the
// AnimationSets of a DirectX file, BVH motion, glTF animations): samples
// every node's transform at a time in seconds in the selected animation,
// the first one until another is selected. The model importers use it to
// pose model trees and to animate imported face sets.
//
// Nodes are numbered in depth-first order, so a parent always comes before
// its children. Times before the start hold the first key, times after the
// end the last one; callers that want a loop wrap the time by getDuration().
class VZ_EXPORT vz_NodeMotion {
public:
    // Copies the node tree and every animation of the scene.
    explicit vz_NodeMotion(const aiScene& scene);

    int getNodeCount() const { return static_cast<int>(nodes.size()); }
    // -1 for a node not in the tree.
    int findNode(const aiNode* node) const;
    // The first node (depth first) with the name; -1 for none.
    int findNodeNamed(const std::string& name) const;
    int getParent(int node) const { return nodes[static_cast<std::size_t>(node)].parent; }
    const std::string& getName(int node) const { return nodes[static_cast<std::size_t>(node)].name; }
    // The transform relative to the parent as the file stores it.
    const aiMatrix4x4& getRestLocal(int node) const { return nodes[static_cast<std::size_t>(node)].restLocal; }
    // The node in the importer's scene; valid only while that scene lives.
    const aiNode* getSource(int node) const { return nodes[static_cast<std::size_t>(node)].source; }
    const aiMatrix4x4& getRestGlobal(int node) const { return nodes[static_cast<std::size_t>(node)].restGlobal; }

    // The file's animations, in file order (some may move no node of the tree).
    int getAnimationCount() const { return static_cast<int>(animations.size()); }
    // Empty outside 0 ... getAnimationCount() - 1 and for unnamed animations.
    std::string getAnimationName(int index) const;
    // Seconds from the first key to the last; 0 outside the animations and
    // for an animation without keys on the tree's nodes.
    double getAnimationDuration(int index) const;
    // The first animation with the name, or -1.
    int findAnimation(const std::string& name) const;
    // False, with the selection kept, outside the animations.
    bool selectAnimation(int index);
    int getSelectedAnimation() const { return selected; }

    // True when the selected animation moves some node.
    bool hasAnimation() const;
    // The selected animation's duration; 0 without one.
    double getDuration() const { return getAnimationDuration(selected); }
    // Relative to the parent at the time in the selected animation: the
    // node's channel where it has one (components without keys keep the rest
    // transform's), else the rest transform.
    aiMatrix4x4 localAt(int node, double seconds) const;
    // Every node's transform in the file's root frame at the time.
    void globalsAt(double seconds, std::vector<aiMatrix4x4>& out) const;

private:
    struct Channel {
        std::vector<aiVectorKey> positions;
        std::vector<aiQuatKey> rotations;
        std::vector<aiVectorKey> scalings;
    };
    struct Animation {
        std::string name;
        double ticksPerSecond = 25.0;
        double startTicks = 0.0;
        double endTicks = 0.0;
        bool animated = false;  // some channel with keys on a node of the tree
        std::vector<Channel> channels;
        std::vector<int> nodeChannel;  // per node: its channel, -1 for none
    };
    struct Node {
        std::string name;
        const aiNode* source = nullptr;  // not owned; valid only while the importer's scene lives
        int parent = -1;
        aiMatrix4x4 restLocal;
        aiMatrix4x4 restGlobal;
    };

    void addNode(const aiNode* node, int parent);
    void addAnimation(const aiAnimation& source);

    std::vector<Node> nodes;
    std::unordered_map<const aiNode*, int> nodeIndex;
    std::unordered_map<std::string, int> firstNamed;  // name -> first node of that name
    std::vector<Animation> animations;
    int selected = 0;
};
