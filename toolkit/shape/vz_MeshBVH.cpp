// SPDX-License-Identifier: MIT
#include <vz/shape/vz_MeshBVH.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <vz/shape/vz_IndexFaceSet.h>

namespace {

// Builds a tree of boxes over the faces of a mesh and answers ray and plane queries with it. The
// constructor measures each face, lets buildNode split the face list recursively, then derives the
// edge of each face side, the unused vertices and a bounding sphere. Queries walk the tree with a
// small explicit stack: collectFaces drops boxes outside a plane, while intersectRay prunes with
// rayBox and settles hits with rayTriangle. The tree keeps face numbers and boxes but no corner
// positions, so intersectRay must be given the same, unchanged face set the tree was built from.
constexpr float kHuge = std::numeric_limits<float>::max();

// The part of the ray inside the box, clipped to [tMin, tMax]; false when
// the ray misses it. A zero direction component yields infinite slab
// parameters, which the comparisons handle (inf * 0 cannot occur: a
// zero component only meets finite box coordinates).
bool rayBox(const vz_MeshBVH::Node& node, const double origin[3], const double inverse[3],
            double tMin, double tMax, double& tEnter) {
    // Each axis cuts the interval down to its slab; the box is hit if something remains after all
    // three. For a box from 2 to 4 on an axis, origin 0 and direction 0.5, the inverse is 2 and
    // the slab covers t = 4 to 8.
    for (int a = 0; a < 3; ++a) {
        double t0 = (static_cast<double>(node.lo[a]) - origin[a]) * inverse[a];
        double t1 = (static_cast<double>(node.hi[a]) - origin[a]) * inverse[a];
        if (std::isnan(t0) || std::isnan(t1)) {
            // Direction component 0 with the origin on the slab's face.
            if (origin[a] < node.lo[a] || origin[a] > node.hi[a]) return false;
            // The ray keeps to the face's plane along its whole length, which counts as inside, so
            // this axis sets no limit.
            continue;
        }
        // A negative direction reaches the hi side first, so the pair is put into entry, exit
        // order.
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        // Equality stays a hit. Flat boxes around axis-aligned faces need that, and it lets
        // intersectRay still visit faces at exactly its best distance.
        if (tMin > tMax) return false;
    }
    tEnter = tMin;
    return true;
}

}  // namespace

bool vz_MeshBVH::rayTriangle(const double origin[3], const double dir[3], const double a[3],
                             const double b[3], const double c[3], int sideFilter, double& t) {
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double p[3] = {dir[1] * e2[2] - dir[2] * e2[1], dir[2] * e2[0] - dir[0] * e2[2],
                         dir[0] * e2[1] - dir[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // Zero means a ray parallel to the plane or a triangle without area; leaving here also keeps
    // the division below from dividing by zero.
    if (det == 0.0) return false;
    // det = -dir . (e1 x e2): positive when the ray runs against the face
    // normal, that is when it meets the front.
    if (sideFilter == 1 && det < 0.0) return false;
    if (sideFilter == 2 && det > 0.0) return false;
    const double inv = 1.0 / det;
    const double s[3] = {origin[0] - a[0], origin[1] - a[1], origin[2] - a[2]};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0.0 || u > 1.0) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                         s[0] * e1[1] - s[1] * e1[0]};
    const double v = (dir[0] * q[0] + dir[1] * q[1] + dir[2] * q[2]) * inv;
    // Together with the test of u this keeps the weights of all three corners at 0 or more; a
    // point exactly on an edge counts as a hit.
    if (v < 0.0 || u + v > 1.0) return false;
    t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    return true;
}

vz_MeshBVH::vz_MeshBVH(const vz_IndexFaceSet& set) {
    corners = set.getCornerCount();
    const std::vector<vz_FVector>& positions = set.getPositions();
    const std::vector<int>& indices = set.getFaceIndices();
    const std::size_t vertexCount =
        std::min(positions.size(), static_cast<std::size_t>(set.getVertexCount()));
    std::size_t faceCount = corners > 0 ? static_cast<std::size_t>(set.getFaceCount()) : 0;
    // An index list too short for the stated face count drops all faces instead of reading past
    // its end; every vertex then ends up loose.
    if (faceCount * static_cast<std::size_t>(corners) > indices.size()) faceCount = 0;

    // Faces: boxes, centres, and which vertices they use.
    std::vector<std::uint8_t> used(vertexCount, 0);
    faceLo.resize(3 * faceCount);
    faceHi.resize(3 * faceCount);
    centres.resize(3 * faceCount);
    order.reserve(faceCount);
    for (std::size_t f = 0; f < faceCount; ++f) {
        float lo[3] = {kHuge, kHuge, kHuge};
        float hi[3] = {-kHuge, -kHuge, -kHuge};
        bool valid = true;
        for (int k = 0; k < corners; ++k) {
            const int v = indices[f * static_cast<std::size_t>(corners) + static_cast<std::size_t>(k)];
            if (v < 0 || static_cast<std::size_t>(v) >= vertexCount) {
                valid = false;
                break;
            }
            used[static_cast<std::size_t>(v)] = 1;
            // x, y and z are read as p[0] to p[2], so the vector must hold them as three
            // consecutive floats.
            const float* p = &positions[static_cast<std::size_t>(v)].x;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        }
        // A face with a corner outside the positions cannot be drawn; it
        // stays out of the tree.
        if (!valid) continue;
        for (int a = 0; a < 3; ++a) {
            faceLo[3 * f + a] = lo[a];
            faceHi[3 * f + a] = hi[a];
            centres[3 * f + a] = 0.5f * (lo[a] + hi[a]);
        }
        // The scratch arrays stay indexed by face number, with gaps for skipped faces, so
        // buildNode can permute order without moving them.
        order.push_back(static_cast<std::int32_t>(f));
    }
    if (!order.empty()) {
        // Room for the whole tree. A split needs at least 5 faces and leaves 2 or more on each
        // side, so there are at most half as many leaves as faces: 5 faces give leaves of 2 and 3,
        // three nodes in all, with six reserved.
        nodes.reserve(2 * (order.size() / 2 + 1));
        nodes.emplace_back();
        buildNode(0, 0, static_cast<std::int32_t>(order.size()));
    }
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<float>().swap(faceLo);
    std::vector<float>().swap(faceHi);
    std::vector<float>().swap(centres);

    // The edge of each face side, found among the edges of the side's
    // lower vertex (the edge list stores the smaller index first).
    const std::vector<int>& edges = set.getEdgeIndices();
    // Groups the edges by lower vertex with a counting sort. Counts go one slot up, so the running
    // sum turns them into start positions: edges (0,1), (0,2), (1,2) on 3 vertices count as 0, 2,
    // 1, 0 and sum to 0, 2, 3, 3. Vertex 0 then owns entries 0 and 1 of byVertex, vertex 1 owns
    // entry 2 and vertex 2 none.
    std::vector<std::int32_t> firstEdge(vertexCount + 1, 0);
    const std::size_t edgeCount = edges.size() / 2;
    for (std::size_t e = 0; e < edgeCount; ++e) {
        const int lo = std::min(edges[2 * e], edges[2 * e + 1]);
        if (lo >= 0 && static_cast<std::size_t>(lo) < vertexCount) ++firstEdge[static_cast<std::size_t>(lo) + 1];
    }
    for (std::size_t v = 0; v < vertexCount; ++v) firstEdge[v + 1] += firstEdge[v];
    std::vector<std::int32_t> byVertex(static_cast<std::size_t>(firstEdge[vertexCount]));
    {
        // A separate write position per vertex, since firstEdge must keep the starts for the
        // search below. This pass has to skip exactly the edges the counting pass skipped, or the
        // groups would overrun.
        std::vector<std::int32_t> fill(firstEdge.begin(), firstEdge.end() - 1);
        for (std::size_t e = 0; e < edgeCount; ++e) {
            const int lo = std::min(edges[2 * e], edges[2 * e + 1]);
            if (lo >= 0 && static_cast<std::size_t>(lo) < vertexCount)
                byVertex[static_cast<std::size_t>(fill[static_cast<std::size_t>(lo)]++)] =
                    static_cast<std::int32_t>(e);
        }
    }
    // Sized for all faces, so a face number indexes it directly; faces left out of the tree keep
    // -1 on every side.
    faceEdges.assign(faceCount * static_cast<std::size_t>(corners), -1);
    for (std::int32_t f : order) {
        const std::size_t base = static_cast<std::size_t>(f) * static_cast<std::size_t>(corners);
        for (int k = 0; k < corners; ++k) {
            const int a = indices[base + static_cast<std::size_t>(k)];
            // The remainder closes the outline: side 2 of a triangle joins corners 2 and 0.
            const int b = indices[base + static_cast<std::size_t>((k + 1) % corners)];
            const int lo = std::min(a, b);
            const int hi = std::max(a, b);
            for (std::int32_t i = firstEdge[static_cast<std::size_t>(lo)];
                 i < firstEdge[static_cast<std::size_t>(lo) + 1]; ++i) {
                const std::int32_t e = byVertex[static_cast<std::size_t>(i)];
                // The lower vertex already matches through the group, so comparing the higher one
                // identifies the edge. Groups keep edge order, so the first of several equal edges
                // is taken.
                if (std::max(edges[2 * static_cast<std::size_t>(e)], edges[2 * static_cast<std::size_t>(e) + 1]) == hi) {
                    faceEdges[base + static_cast<std::size_t>(k)] = e;
                    break;
                }
            }
        }
    }

    // Bounds of everything a pick can reach.
    double lo[3] = {kHuge, kHuge, kHuge};
    double hi[3] = {-kHuge, -kHuge, -kHuge};
    bool any = false;
    // The root's box already encloses every face in the tree, so only the loose vertices need
    // adding.
    if (!nodes.empty()) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = nodes[0].lo[a];
            hi[a] = nodes[0].hi[a];
        }
        any = true;
    }
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (used[v]) continue;
        looseVertices.push_back(static_cast<std::int32_t>(v));
        const float* p = &positions[v].x;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], static_cast<double>(p[a]));
            hi[a] = std::max(hi[a], static_cast<double>(p[a]));
        }
        any = true;
    }
    if (any) {
        double r2 = 0.0;
        for (int a = 0; a < 3; ++a) {
            boundCentre[a] = 0.5 * (lo[a] + hi[a]);
            const double h = 0.5 * (hi[a] - lo[a]);
            // Half extents of 1 on each axis sum to 3, a radius of about 1.732. A single loose
            // vertex gives 0 here, and the small constant added below still makes its radius
            // positive.
            r2 += h * h;
        }
        // A little over the box's half diagonal, so rounding of the centre
        // cannot leave a corner outside.
        boundRadius = std::sqrt(r2) * (1.0 + 1e-6) + 1e-12;
    }
}

// Node index must already exist. The node takes the box of its range, then either becomes a leaf
// or reorders the range around the median and hands each half to a child, so every subtree covers
// one contiguous run of order.
void vz_MeshBVH::buildNode(std::size_t index, std::int32_t start, std::int32_t count) {
    float lo[3] = {kHuge, kHuge, kHuge};
    float hi[3] = {-kHuge, -kHuge, -kHuge};
    float clo[3] = {kHuge, kHuge, kHuge};
    float chi[3] = {-kHuge, -kHuge, -kHuge};
    for (std::int32_t i = start; i < start + count; ++i) {
        const std::size_t f = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], faceLo[3 * f + a]);
            hi[a] = std::max(hi[a], faceHi[3 * f + a]);
            clo[a] = std::min(clo[a], centres[3 * f + a]);
            chi[a] = std::max(chi[a], centres[3 * f + a]);
        }
    }
    Node& node = nodes[index];
    for (int a = 0; a < 3; ++a) {
        node.lo[a] = lo[a];
        node.hi[a] = hi[a];
    }
    if (count <= kLeafFaces) {
        node.start = start;
        node.count = count;
        return;
    }
    // The spread of the centres decides, not the size of the box, because the centres are what the
    // split separates. Equal spreads keep the lower axis.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
    const std::int32_t half = count / 2;
    auto first = order.begin() + start;
    // Only partitions: centres before the middle are no greater than it, those after no smaller.
    // Cutting by count rather than position means that even identical centres are halved, so the
    // recursion always ends.
    std::nth_element(first, first + half, first + count, [&](std::int32_t a, std::int32_t b) {
        return centres[3 * static_cast<std::size_t>(a) + static_cast<std::size_t>(axis)] <
               centres[3 * static_cast<std::size_t>(b) + static_cast<std::size_t>(axis)];
    });
    // The children sit side by side, so one index reaches both. With 10 faces the root's children
    // are nodes 1 and 2, and their leaves become 3, 4 and 5, 6.
    const std::size_t left = nodes.size();
    // Both fields are written before the vector grows, as the reference may dangle afterwards.
    node.start = static_cast<std::int32_t>(left);
    node.count = 0;
    nodes.emplace_back();  // invalidates node
    nodes.emplace_back();
    buildNode(left, start, half);
    buildNode(left + 1, start + half, count - half);
}

void vz_MeshBVH::collectFaces(const double (*planes)[4], int planeCount,
                              std::vector<int>& out) const {
    if (nodes.empty()) return;
    // Each step down replaces one entry by two, so the stack grows by one per level. Halving the
    // faces at each level keeps a 32-bit face count to about 30 levels, well within 64.
    std::int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes[static_cast<std::size_t>(stack[--top])];
        bool outside = false;
        for (int i = 0; i < planeCount && !outside; ++i) {
            const double* p = planes[i];
            // The box corner furthest along the plane normal.
            const double x = p[0] >= 0.0 ? node.hi[0] : node.lo[0];
            const double y = p[1] >= 0.0 ? node.hi[1] : node.lo[1];
            const double z = p[2] >= 0.0 ? node.hi[2] : node.lo[2];
            // If even this corner is on the negative side, the whole box is. For plane (1, 0, 0,
            // -5), a box from x = 0 to 3 gives 3 - 5 = -2 and is dropped, one from 4 to 6 gives 1
            // and stays. A box that straddles several planes can stay although it lies outside
            // their common region.
            outside = p[0] * x + p[1] * y + p[2] * z + p[3] < 0.0;
        }
        if (outside) continue;
        if (node.count > 0) {
            // The leaf's faces are taken without a test of their own, so some may lie outside a
            // plane that only cuts the leaf's box.
            for (std::int32_t i = node.start; i < node.start + node.count; ++i)
                out.push_back(order[static_cast<std::size_t>(i)]);
        } else if (top + 2 <= 64) {
            stack[top++] = node.start + 1;
            stack[top++] = node.start;
        }
    }
}

bool vz_MeshBVH::intersectRay(const vz_IndexFaceSet& set, const double origin[3],
                              const double direction[3], double tMin, double tMax,
                              int sideFilter, int& face, double& t) const {
    if (nodes.empty()) return false;
    // A zero component becomes an infinity here, which rayBox relies on.
    const double inverse[3] = {1.0 / direction[0], 1.0 / direction[1], 1.0 / direction[2]};
    const std::vector<vz_FVector>& pos = set.getPositions();
    const std::vector<int>& idx = set.getFaceIndices();
    bool found = false;
    // Shrinks with every closer hit, so boxes that start beyond it are skipped.
    double best = tMax;
    int bestFace = -1;
    std::int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes[static_cast<std::size_t>(stack[--top])];
        double enter = 0.0;
        // Tested again on leaving the stack, because best may have shrunk since the node was
        // pushed.
        if (!rayBox(node, origin, inverse, tMin, best, enter)) continue;
        if (node.count > 0) {
            for (std::int32_t i = node.start; i < node.start + node.count; ++i) {
                const int f = order[static_cast<std::size_t>(i)];
                const std::size_t base = static_cast<std::size_t>(f) * static_cast<std::size_t>(corners);
                // Holds four corners, so corners must not exceed 4. The indices need no check
                // here, as the constructor kept only faces whose corners are all in range.
                double c[4][3];
                for (int k = 0; k < corners; ++k) {
                    const vz_FVector& q = pos[static_cast<std::size_t>(idx[base + static_cast<std::size_t>(k)])];
                    c[k][0] = q.x;
                    c[k][1] = q.y;
                    c[k][2] = q.z;
                }
                // Triangles of the face as GL draws a polygon: a fan from corner 0.
                for (int k = 1; k + 1 < corners; ++k) {
                    // A quadrilateral is tested as corners 0, 1, 2 and then 0, 2, 3.
                    double th = 0.0;
                    if (!rayTriangle(origin, direction, c[0], c[k], c[k + 1], sideFilter, th))
                        continue;
                    if (th < tMin || th > best) continue;
                    // The middle test accepts a first hit at exactly tMax. The last makes ties
                    // independent of tree order: if faces 7 and 3 are both hit at 2.5, face 3 wins
                    // whichever is reached first.
                    if (th < best || !found || f < bestFace) {
                        best = th;
                        bestFace = f;
                        found = true;
                    }
                }
            }
        } else if (top + 2 <= 64) {
            // Nearer child on top, so it is searched first.
            double e0 = 0.0, e1 = 0.0;
            const bool h0 = rayBox(nodes[static_cast<std::size_t>(node.start)], origin, inverse, tMin, best, e0);
            const bool h1 = rayBox(nodes[static_cast<std::size_t>(node.start) + 1], origin, inverse, tMin, best, e1);
            if (h0 && h1) {
                if (e0 <= e1) {
                    stack[top++] = node.start + 1;
                    stack[top++] = node.start;
                } else {
                    stack[top++] = node.start;
                    stack[top++] = node.start + 1;
                }
            } else if (h0) {
                stack[top++] = node.start;
            } else if (h1) {
                stack[top++] = node.start + 1;
            }
        }
    }
    // On a miss, face and t keep the caller's values.
    if (!found) return false;
    face = bestFace;
    t = best;
    return true;
}

std::size_t vz_MeshBVH::getByteCount() const {
    // Capacities count rather than sizes, so reserved but unused nodes are included.
    return nodes.capacity() * sizeof(Node) + order.capacity() * sizeof(std::int32_t) +
           faceEdges.capacity() * sizeof(std::int32_t) +
           looseVertices.capacity() * sizeof(std::int32_t);
}
