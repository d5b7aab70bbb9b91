// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>

// Bounding-volume hierarchy over spheres in world coordinates, one per item
// (the CPU pick gives each listed model its world bounding sphere): boxes
// around the spheres, split at the median of the centres along the longest
// axis, four items or fewer per leaf. An item's sphere can be replaced in
// place (update): the boxes on its way to the root are recomputed, the
// shape of the tree stays. Queries return every item whose box the query
// may touch, a little generously so that rounding never drops one whose
// sphere a direct test would keep.
class VZ_EXPORT vz_SceneBVH {
public:
    // One item's bounding sphere.
    struct Sphere {
        // World coordinates.
        double centre[3];
        double radius;  // finite and >= 0
    };

    // A node is 56 bytes: its box and either a range of items (leaf,
    // count > 0: order[start] ... order[start + count - 1]) or, for count 0,
    // two children at start and start + 1.
    struct Node {
        // The box corners: least and greatest x, y, z of what the node holds.
        double lo[3];
        double hi[3];
        // Leaf: first of order and item count; inner node: first child and 0.
        std::int32_t start;
        std::int32_t count;
    };

    // Most items a leaf holds.
    static constexpr int kLeafItems = 4;

    // Replaces the hierarchy by one over these spheres; item i is spheres[i].
    void build(const std::vector<Sphere>& spheres);
    // Gives item a new sphere and refits the boxes above it.
    void update(int item, const Sphere& sphere);
    // Gives item a new sphere and leaves the boxes to refitAll, which
    // recomputes every box bottom-up: cheaper than update when many items
    // changed.
    void setSphere(int item, const Sphere& sphere);
    void refitAll();

    // Appends to out (unsorted) every item whose box is not wholly on the
    // negative side of one of the planes; a plane (a, b, c, d) keeps the
    // points with a x + b y + c z + d >= 0.
    void collect(const double (*planes)[4], int planeCount, std::vector<int>& out) const;
    // Appends to out (unsorted) every item whose box the ray origin +
    // t * direction, t >= 0, meets.
    void collectRay(const double origin[3], const double direction[3], std::vector<int>& out) const;

    // Items in the hierarchy and its nodes (0 before the first build).
    int getItemCount() const { return static_cast<int>(spheres.size()); }
    int getNodeCount() const { return static_cast<int>(nodes.size()); }
    // Heap bytes: nodes, spheres, item order, parents and leaves.
    std::size_t getByteCount() const;

private:
    struct Centre {
        double centre[3];
        std::int32_t item;
    };

    void buildNode(std::size_t index, std::int32_t start, std::int32_t count);
    void fitLeaf(Node& node) const;

    std::vector<Node> nodes;               // node 0 is the root
    std::vector<Sphere> spheres;           // by item
    std::vector<std::int32_t> order;       // items, grouped by leaf
    std::vector<std::int32_t> parents;     // by node; -1 for the root
    std::vector<std::int32_t> leafOfItem;  // by item
    mutable std::vector<std::int32_t> stack;  // traversal scratch
    std::vector<Centre> work;  // build scratch, kept for the next build
};
