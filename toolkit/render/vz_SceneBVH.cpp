// SPDX-License-Identifier: MIT
#include <vz/render/vz_SceneBVH.h>

#include <algorithm>
#include <cmath>

namespace {

// Boxes count as touched up to this fraction of the magnitudes that enter a
// test, far above double rounding and far below any visible distance.
constexpr double kTouchSlack = 1e-9;

void sphereBox(const vz_SceneBVH::Sphere& s, double* lo, double* hi) {
    for (int a = 0; a < 3; ++a) {
        lo[a] = s.centre[a] - s.radius;
        hi[a] = s.centre[a] + s.radius;
    }
}

// The target must hold a real box or come fresh from makeEmpty; corners left at zero would pull
// the origin into the result.
void merge(vz_SceneBVH::Node& into, const double* lo, const double* hi) {
    for (int a = 0; a < 3; ++a) {
        into.lo[a] = std::min(into.lo[a], lo[a]);
        into.hi[a] = std::max(into.hi[a], hi[a]);
    }
}

// An inverted infinite box is the neutral start for merge: the first box merged in replaces all
// six values, since anything finite is below HUGE_VAL and above -HUGE_VAL.
void makeEmpty(vz_SceneBVH::Node& node) {
    for (int a = 0; a < 3; ++a) {
        node.lo[a] = HUGE_VAL;
        node.hi[a] = -HUGE_VAL;
    }
}

// Whether the box lies wholly on the negative side of the plane, by more
// than rounding could explain.
bool outside(const vz_SceneBVH::Node& node, const double* p) {
    double sum = p[3];
    double size = std::fabs(p[3]);
    for (int a = 0; a < 3; ++a) {
        // Picks the corner farthest along the plane's normal; if even that one is negative, the
        // whole box is. For plane (1, 0, 0, -5) and a box with x from 2 to 4, x = 4 gives sum -1
        // and size 9, so the box is outside.
        const double x = p[a] > 0.0 ? node.hi[a] : node.lo[a];
        sum += p[a] * x;
        size += std::fabs(p[a] * x);
    }
    return sum + kTouchSlack * size < 0.0;
}

// Whether the ray t >= 0 meets the box widened by the slack.
bool rayMeets(const vz_SceneBVH::Node& node, const double* o, const double* d) {
    // Slab test: each axis narrows the interval of t in which the ray is between that axis's two
    // faces. Starting at 0 excludes boxes behind the origin.
    double tMin = 0.0;
    double tMax = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        const double slack = kTouchSlack * (std::fabs(node.lo[a]) + std::fabs(node.hi[a]) +
                                            std::fabs(o[a]) + (node.hi[a] - node.lo[a]));
        const double lo = node.lo[a] - slack;
        const double hi = node.hi[a] + slack;
        // A ray parallel to these faces never crosses them, and dividing by zero could give NaN.
        // It misses if the origin is outside the slab; otherwise this axis sets no limit on t.
        if (d[a] == 0.0) {
            if (o[a] < lo || o[a] > hi) return false;
            continue;
        }
        double t0 = (lo - o[a]) / d[a];
        double t1 = (hi - o[a]) / d[a];
        // With a negative direction component the ray reaches the high face first.
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    return true;
}

}  // namespace

void vz_SceneBVH::build(const std::vector<Sphere>& items) {
    spheres = items;
    nodes.clear();
    order.resize(spheres.size());
    // Filled in by buildNode as each item reaches its leaf.
    leafOfItem.assign(spheres.size(), -1);
    parents.clear();
    if (spheres.empty()) return;
    // The splits shuffle the centres themselves, next to their items, so
    // the build reads memory in order rather than through the item numbers.
    work.resize(spheres.size());
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        for (int a = 0; a < 3; ++a) work[i].centre[a] = spheres[i].centre[a];
        work[i].item = static_cast<std::int32_t>(i);
    }
    nodes.reserve(spheres.size());  // a median tree has no more nodes than items
    nodes.push_back(Node{});
    // Grows in step with nodes, so one index serves both; the -1 ends the upward walk in update.
    parents.push_back(-1);
    buildNode(0, 0, static_cast<std::int32_t>(spheres.size()));
}

// Reads the item range through order, so buildNode must fill that range before calling this.
void vz_SceneBVH::fitLeaf(Node& node) const {
    makeEmpty(node);
    for (std::int32_t i = node.start; i < node.start + node.count; ++i) {
        double lo[3], hi[3];
        sphereBox(spheres[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])], lo, hi);
        merge(node, lo, hi);
    }
}

// Turns work[start] to work[start + count - 1] into the subtree rooted at nodes[index]. The same
// range of order receives its items, so each subtree owns one contiguous stretch.
void vz_SceneBVH::buildNode(std::size_t index, std::int32_t start, std::int32_t count) {
    // A leaf never ends up with count 0, which marks inner nodes: build returns early on empty
    // input, and a split of five or more items leaves at least two on each side.
    if (count <= kLeafItems) {
        Node& node = nodes[index];
        node.start = start;
        node.count = count;
        for (std::int32_t i = start; i < start + count; ++i) {
            const std::int32_t item = work[static_cast<std::size_t>(i)].item;
            order[static_cast<std::size_t>(i)] = item;
            leafOfItem[static_cast<std::size_t>(item)] = static_cast<std::int32_t>(index);
        }
        fitLeaf(node);
        return;
    }
    // Split along the longest extent of the centres.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::int32_t i = start; i < start + count; ++i) {
        const double* c = work[static_cast<std::size_t>(i)].centre;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    // Splitting by count rather than by position ends the recursion even when all centres
    // coincide. Nine items split into 4 and 5, and the 5 into 2 and 3.
    const std::int32_t half = count / 2;
    auto first = work.begin() + start;
    // Only partitions around the median, which is all the split needs and cheaper than a full
    // sort.
    std::nth_element(first, first + half, first + count,
                     [axis](const Centre& a, const Centre& b) { return a.centre[axis] < b.centre[axis]; });

    // Both children are appended before either is built, so they stay adjacent and one start index
    // finds both. They also land behind their parent, which refitAll depends on.
    const std::size_t left = nodes.size();
    nodes.push_back(Node{});
    nodes.push_back(Node{});
    parents.push_back(static_cast<std::int32_t>(index));
    parents.push_back(static_cast<std::int32_t>(index));
    nodes[index].start = static_cast<std::int32_t>(left);
    nodes[index].count = 0;
    buildNode(left, start, half);
    buildNode(left + 1, start + half, count - half);
    // Taken only after the pushes and recursive calls, so it does not rely on the reserve in build
    // to keep nodes in place.
    Node& node = nodes[index];
    makeEmpty(node);
    merge(node, nodes[left].lo, nodes[left].hi);
    merge(node, nodes[left + 1].lo, nodes[left + 1].hi);
}

// Items out of range are ignored. The item stays in its leaf however far it moves, so results
// remain complete, but boxes may grow and overlap until queries skip less; build restores a tight
// tree.
void vz_SceneBVH::update(int item, const Sphere& sphere) {
    if (item < 0 || static_cast<std::size_t>(item) >= spheres.size()) return;
    spheres[static_cast<std::size_t>(item)] = sphere;
    std::int32_t n = leafOfItem[static_cast<std::size_t>(item)];
    fitLeaf(nodes[static_cast<std::size_t>(n)]);
    for (n = parents[static_cast<std::size_t>(n)]; n >= 0; n = parents[static_cast<std::size_t>(n)]) {
        Node& node = nodes[static_cast<std::size_t>(n)];
        const Node& a = nodes[static_cast<std::size_t>(node.start)];
        const Node& b = nodes[static_cast<std::size_t>(node.start) + 1];
        // Starting from empty lets the box shrink as well as grow.
        makeEmpty(node);
        merge(node, a.lo, a.hi);
        merge(node, b.lo, b.hi);
    }
}

// Until refitAll runs, queries still test the old boxes and can miss the item at its new place.
void vz_SceneBVH::setSphere(int item, const Sphere& sphere) {
    if (item < 0 || static_cast<std::size_t>(item) >= spheres.size()) return;
    spheres[static_cast<std::size_t>(item)] = sphere;
}

void vz_SceneBVH::refitAll() {
    // Children always come after their parent, so a walk from the back
    // meets both children of a node before the node.
    for (std::size_t n = nodes.size(); n-- > 0;) {
        Node& node = nodes[n];
        if (node.count > 0) {
            fitLeaf(node);
            continue;
        }
        const Node& a = nodes[static_cast<std::size_t>(node.start)];
        const Node& b = nodes[static_cast<std::size_t>(node.start) + 1];
        makeEmpty(node);
        merge(node, a.lo, a.hi);
        merge(node, b.lo, b.hi);
    }
}

// With no planes every item is returned. A box is dropped only when a single plane excludes it, so
// one beyond a corner of the volume can remain. The traversal stack is a shared member, so queries
// on one object must not overlap.
void vz_SceneBVH::collect(const double (*planes)[4], int planeCount, std::vector<int>& out) const {
    if (nodes.empty()) return;
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const Node& node = nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        bool cut = false;
        for (int i = 0; i < planeCount && !cut; ++i) cut = outside(node, planes[i]);
        if (cut) continue;
        if (node.count > 0) {
            for (std::int32_t i = node.start; i < node.start + node.count; ++i)
                out.push_back(order[static_cast<std::size_t>(i)]);
        } else {
            // Pushed second child first, so the first is visited first and items come out in the
            // sequence of order.
            stack.push_back(node.start + 1);
            stack.push_back(node.start);
        }
    }
}

// The direction need not have unit length, as scaling it only rescales t. Items are not sorted by
// distance along the ray.
void vz_SceneBVH::collectRay(const double origin[3], const double direction[3],
                             std::vector<int>& out) const {
    if (nodes.empty()) return;
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const Node& node = nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!rayMeets(node, origin, direction)) continue;
        if (node.count > 0) {
            for (std::int32_t i = node.start; i < node.start + node.count; ++i)
                out.push_back(order[static_cast<std::size_t>(i)]);
        } else {
            stack.push_back(node.start + 1);
            stack.push_back(node.start);
        }
    }
}

// Counts reserved capacity rather than elements in use, and leaves out the scratch vectors work
// and stack.
std::size_t vz_SceneBVH::getByteCount() const {
    return nodes.capacity() * sizeof(Node) + spheres.capacity() * sizeof(Sphere) +
           (order.capacity() + parents.capacity() + leafOfItem.capacity()) * sizeof(std::int32_t);
}
