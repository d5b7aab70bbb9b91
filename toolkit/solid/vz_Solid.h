#pragma once

#include <string>

#include "base/vz_BaseObject.h"
#include "math/vz_Vector.h"
#include "solid/vz_SolidElements.h"
#include "solid/vz_SolidTable.h"

// A solid bounded by faces, held as a half-edge boundary representation
// (see vz_SolidElements.h for the elements and the orientation rule). The
// solid owns every element. It may hold several shells (connected pieces).
//
// Traversal is read-only: the lists of elements iterate in ascending id
// order and yield const pointers; find* return null for an id no live
// element of that kind has (also for ids of killed elements).
class vz_Solid : public vz_BaseObject {
public:
    explicit vz_Solid(int id = 0);
    ~vz_Solid();
    vz_Solid(const vz_Solid&) = delete;
    vz_Solid& operator=(const vz_Solid&) = delete;

    // Given by the database that made the solid; 0 for a solid made alone.
    int getId() const { return id; }

    // --- traversal ----------------------------------------------------------

    int getFaceCount() const { return faces.size(); }
    int getEdgeCount() const { return edges.size(); }
    int getVertexCount() const { return vertices.size(); }
    int getLoopCount() const { return loops.size(); }
    int getHalfEdgeCount() const { return halfEdges.size(); }
    bool isEmpty() const { return faces.empty(); }

    const vz_SolidTable<vz_Face>& getFaces() const { return faces; }
    const vz_SolidTable<vz_Edge>& getEdges() const { return edges; }
    const vz_SolidTable<vz_Vertex>& getVertices() const { return vertices; }
    const vz_SolidTable<vz_Loop>& getLoops() const { return loops; }
    const vz_SolidTable<vz_HalfEdge>& getHalfEdges() const { return halfEdges; }

    const vz_Face* findFace(int faceId) const { return faces.find(faceId); }
    const vz_Edge* findEdge(int edgeId) const { return edges.find(edgeId); }
    const vz_Vertex* findVertex(int vertexId) const { return vertices.find(vertexId); }
    const vz_Loop* findLoop(int loopId) const { return loops.find(loopId); }
    const vz_HalfEdge* findHalfEdge(int halfEdgeId) const { return halfEdges.find(halfEdgeId); }
    // The first half-edge of the face's loops (outer loop first) that starts
    // at the vertex; null when there is none.
    const vz_HalfEdge* findCorner(int faceId, int vertexId) const;

    // True when no filler face closes an open boundary (see vz_Face::isFiller)
    // and the solid is not empty.
    bool isClosed() const;

    // --- building -----------------------------------------------------------

    // Replaces the solid by the polyhedral surface of faceCount faces, face f
    // listing cornersPerFace[f] 0-based indices into the vertexCount
    // positions, consecutive faces one after the other in indices. Each face
    // runs counter-clockwise seen from outside. Ids follow the input: vertex i
    // is vertex i (positions no face uses make no vertex), face f and its
    // loop are face and loop f, and the half-edge of corner c of face f is
    // the half-edge (corners of the faces before f) + c. An open surface is
    // closed by filler faces, one per boundary cycle, with the following ids.
    // Refused with a report, the solid unchanged, for null arrays, no faces,
    // a face of fewer than 3 corners, an index out of range, a vertex twice
    // in one face, an edge used twice in the same direction (three faces on
    // an edge, or neighbours of opposite orientation) and non-manifold
    // vertices. A history attached to the solid is cleared by a build.
    bool buildFromArrays(int faceCount, const int* cornersPerFace, const int* indices,
                         int vertexCount, const vz_Vector* positions);
    // The same for faces of equally many corners, indices counted from base.
    bool buildFromArrays(int faceCount, int corners, const int* indices, int vertexCount,
                         const vz_Vector* positions, int base);
    // Removes every element (and clears an attached history).
    void clear();

    // --- checks -------------------------------------------------------------

    // Walks every link: next and previous are inverse, each loop is a closed
    // cycle whose half-edges name it, each loop belongs to its face, the two
    // half-edges of an edge name it and run in opposite directions, every
    // vertex's half-edge starts at it and the half-edges around each vertex
    // form one cycle. On failure why (when given) says what is wrong.
    bool checkIntegrity(std::string* why = nullptr) const;

    // Shells: connected pieces, vertices joined by edges and by sharing a face.
    int getShellCount() const;
    // Genus H from the Euler-Poincare relation V - E + F - (L - F) = 2(S - H)
    // with S the shell count: H = S - (V - E + 2F - L) / 2.
    int getGenus() const;
    // The relation has an integer non-negative solution H: V - E + 2F - L is
    // even and at most 2S.
    bool eulerCharacteristicHolds() const;

private:
    struct Tables;
    void takeTables(Tables& built);
    void clearHistory();

    int id;
    // The elements, owned through the tables.
    vz_SolidTable<vz_Vertex> vertices;
    vz_SolidTable<vz_HalfEdge> halfEdges;
    vz_SolidTable<vz_Edge> edges;
    vz_SolidTable<vz_Loop> loops;
    vz_SolidTable<vz_Face> faces;
};
