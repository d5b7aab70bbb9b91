// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>

class vz_IndexFaceSet;

// Bounding-volume hierarchy over the faces of one face set, in the face
// set's own coordinates: axis-aligned boxes split at the median of the face
// centres along the longest axis, four faces or fewer per leaf. Besides the
// tree it keeps what a pick needs to reach edges and vertices through the
// faces: the edge of each face side and the vertices no face uses.
//
// A face set builds its hierarchy on the first request (getBVH) and drops
// it on every change of its mesh, so a hierarchy always describes the
// positions and faces it was built from.
class VZ_EXPORT vz_MeshBVH {
public:
    // A node is 32 bytes: its box and either a range of faces (leaf,
    // count > 0: order[start] ... order[start + count - 1]) or, for count 0,
    // two children at start and start + 1.
    struct Node {
        // The node's box in face set coordinates, and its faces or children.
        float lo[3];
        float hi[3];
        std::int32_t start;
        std::int32_t count;
    };

    // Faces kept per leaf at most.
    static constexpr int kLeafFaces = 4;

    // Builds the hierarchy of the face set as it is now.
    explicit vz_MeshBVH(const vz_IndexFaceSet& set);

    // Appends to out every face whose box is not wholly on the negative side
    // of one of the planes; a plane (a, b, c, d) keeps the points with
    // a x + b y + c z + d >= 0. Faces come in tree order, not sorted.
    void collectFaces(const double (*planes)[4], int planeCount, std::vector<int>& out) const;

    // The nearest face crossed by the ray origin + t * direction with
    // tMin <= t <= tMax, seen from the sides the filter lets through. The
    // filter says which sides count: 0 both, 1 front only (the side the
    // corners run counter-clockwise on), 2 back only. Equal distances go to
    // the lower face index. False when no face is crossed; else face and t.
    bool intersectRay(const vz_IndexFaceSet& set, const double origin[3],
                      const double direction[3], double tMin, double tMax, int sideFilter,
                      int& face, double& t) const;

    // Möller–Trumbore: the parameter t where origin + t * dir crosses the
    // triangle a, b, c, with the side filter of intersectRay. False for a
    // miss, a ray in the triangle's plane or a side the filter drops.
    static bool rayTriangle(const double origin[3], const double dir[3], const double a[3],
                            const double b[3], const double c[3], int sideFilter, double& t);

    // Edge index of side k of a face (joining corners k and k + 1, the last
    // corner back to the first); corners entries per face. -1 where the
    // face set's edge list lacks the side.
    const std::int32_t* getFaceEdges(int face) const {
        return &faceEdges[static_cast<std::size_t>(face) * static_cast<std::size_t>(corners)];
    }
    // Vertices that no face uses, in increasing order.
    const std::vector<std::int32_t>& getLooseVertices() const { return looseVertices; }

    // True for a face set without faces and without loose vertices.
    bool isEmpty() const { return nodes.empty() && looseVertices.empty(); }
    // A sphere around every face and every loose vertex (radius < 0 when
    // the face set has neither).
    const double* getBoundCentre() const { return boundCentre; }
    double getBoundRadius() const { return boundRadius; }

    // Faces in the hierarchy, and its nodes.
    int getFaceCount() const { return static_cast<int>(order.size()); }
    int getNodeCount() const { return static_cast<int>(nodes.size()); }
    // Heap bytes of the hierarchy: nodes, face order, face edges, loose vertices.
    std::size_t getByteCount() const;

private:
    // Fills node index with the faces order[start] ... order[start + count - 1].
    void buildNode(std::size_t index, std::int32_t start, std::int32_t count);

    std::vector<Node> nodes;            // node 0 is the root
    std::vector<std::int32_t> order;    // face indices, grouped by leaf
    std::vector<std::int32_t> faceEdges;  // corners per face
    std::vector<std::int32_t> looseVertices;
    int corners = 0;
    double boundCentre[3] = {0.0, 0.0, 0.0};
    double boundRadius = -1.0;

    // Build scratch, released when the constructor returns.
    std::vector<float> faceLo;
    std::vector<float> faceHi;
    std::vector<float> centres;
};
