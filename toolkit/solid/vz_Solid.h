// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_SolidElements.h>
#include <vz/solid/vz_SolidTable.h>

struct vz_EulerStep;
enum class vz_EulerKind;
class vz_SolidHistory;
class vz_SolidTransaction;

// The ids of the elements a make operator made; -1 where it made none.
struct vz_EulerMade {
    // Ids of the vertex, edge, face and loop made.
    int vertex = -1;
    int edge = -1;
    int face = -1;
    int loop = -1;
};

// A solid bounded by faces, held as a half-edge boundary representation
// (see vz_SolidElements.h for the elements and the orientation rule). The
// solid owns every element. It may hold several shells (connected pieces).
//
// Traversal is read-only: the lists of elements iterate in ascending id
// order and yield const pointers; find* return null for an id no live
// element of that kind has (also for ids of killed elements).
class VZ_EXPORT vz_Solid : public vz_BaseObject {
public:
    // An empty solid whose getId() is id. Destroying it destroys every element
    // and detaches an attached history (which then refuses undo and redo).
    // Not copyable: the elements belong to one solid.
    explicit vz_Solid(int id = 0);
    ~vz_Solid();
    vz_Solid(const vz_Solid&) = delete;
    vz_Solid& operator=(const vz_Solid&) = delete;

    // The most half-edges (ids included) the editing operations and the array
    // build let a solid reach: about four million faces, several gigabytes
    // with the undo records. Larger requests are refused with a report.
    static constexpr int kMaxHalfEdges = 1 << 24;

    // Given by the database that made the solid; 0 for a solid made alone.
    int getId() const { return id; }

    // --- traversal ----------------------------------------------------------

    // Numbers of live elements of each kind, filler faces included. isEmpty()
    // is true for a solid without faces (a new or cleared one).
    int getFaceCount() const { return faces.size(); }
    int getEdgeCount() const { return edges.size(); }
    int getVertexCount() const { return vertices.size(); }
    int getLoopCount() const { return loops.size(); }
    int getHalfEdgeCount() const { return halfEdges.size(); }
    bool isEmpty() const { return faces.empty(); }

    // The live elements of each kind, in ascending id order, as const
    // pointers. Iterate only while the solid is not edited: an operator may
    // move the table's storage.
    const vz_SolidTable<vz_Face>& getFaces() const { return faces; }
    const vz_SolidTable<vz_Edge>& getEdges() const { return edges; }
    const vz_SolidTable<vz_Vertex>& getVertices() const { return vertices; }
    const vz_SolidTable<vz_Loop>& getLoops() const { return loops; }
    const vz_SolidTable<vz_HalfEdge>& getHalfEdges() const { return halfEdges; }

    // The live element with the id, in one array access; null for an id no
    // live element of that kind has.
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
    // vertices, code 4 "Position Error" for a position some face uses that
    // is not finite (as the operators), code 1 for more corners than
    // kMaxHalfEdges / 2, and while a transaction is open. A history attached to the
    // solid is cleared by a build.
    bool buildFromArrays(int faceCount, const int* cornersPerFace, const int* indices,
                         int vertexCount, const vz_Vector* positions);
    // The same for faces of equally many corners, indices counted from base.
    bool buildFromArrays(int faceCount, int corners, const int* indices, int vertexCount,
                         const vz_Vector* positions, int base);
    // Removes every element and clears an attached history; refused with a
    // report while a transaction is open.
    void clear();

    // --- Euler operators ----------------------------------------------------
    // The only way the topology changes; each has an inverse. Elements are
    // named by id. A refused operator reports (class vz_Solid, the operator,
    // code, message) and leaves the solid unchanged: code 1 "Id Error" for an
    // id no live element of the solid has (ids of killed elements included),
    // 2 "Topology Error" for elements that do not fit together as the
    // operator needs, 3 "Degenerate Error" for a change that would make a
    // degenerate element (an edge from a vertex to itself, an empty loop),
    // 4 "Position Error" for a position that is not finite. After every
    // operator the links hold and so does the Euler-Poincare relation. New
    // elements take the next unused id of their kind. Every operator that
    // succeeds is recorded in the attached history (one command each, or one
    // for a whole transaction).

    // Makes a new shell: one vertex in one face with one loop.
    bool mvfs(const vz_Vector& position, vz_EulerMade* made = nullptr);
    // Kills a shell made by mvfs: the face must hold only a lone vertex.
    bool kvfs(int faceId);
    // Make edge and vertex. Splits the vertex where half-edges a and b start:
    // a new vertex at position takes the half-edges met turning around the
    // vertex from a (a included) up to b (b excluded), and a new edge joins
    // the two vertices, its half-edges entering the loops before a and b.
    // With a == b the new edge is a strut into a's loop ending at the new
    // vertex (also for a lone vertex's half-edge).
    bool mev(int halfEdgeA, int halfEdgeB, const vz_Vector& position, vz_EulerMade* made = nullptr);
    // The strut form, mev(halfEdge, halfEdge, position, made): a new edge from
    // the half-edge's start to a new vertex at position.
    bool mev(int halfEdge, const vz_Vector& position, vz_EulerMade* made = nullptr) {
        return mev(halfEdge, halfEdge, position, made);
    }
    // Kill edge and vertex: the vertex (an end of the edge) merges into the
    // other end. Refused when another edge joins the two ends (it would start
    // and end at one vertex) and when the other end has no other edge but
    // the killed vertex has (kill that other end instead).
    bool kev(int edgeId, int vertexId);
    // Make edge and face. Splits the loop of half-edges a and b (different
    // start vertices) by a new edge from b's start to a's start: the half-edges
    // from a up to b (excluded) go to the new face's loop, the rest stay.
    // Rings of the face stay with the old face.
    bool mef(int halfEdgeA, int halfEdgeB, vz_EulerMade* made = nullptr);
    // Kill edge and face: the face (one loop, on one side of the edge) joins
    // the face on the other side.
    bool kef(int edgeId, int faceId);
    // Kill edge make ring: both half-edges of the edge lie in one loop; the
    // part of the loop at ringVertexId (an end of the edge) becomes a new ring
    // of the same face, the rest stays in the old loop.
    bool kemr(int edgeId, int ringVertexId, vz_EulerMade* made = nullptr);
    // Make edge kill ring: a new edge from a's start to b's start joins b's
    // loop (a ring, not the outer loop) into a's loop of the same face.
    bool mekr(int halfEdgeA, int halfEdgeB, vz_EulerMade* made = nullptr);
    // Kill face make ring and hole: the hole face's loop (its only one)
    // becomes a ring of the face. Within one shell this makes a hole through
    // the solid; across two shells it joins them.
    bool kfmrh(int faceId, int holeFaceId);
    // Make face kill ring and hole: the ring (not the outer loop) of the face
    // becomes the outer loop of a new face.
    bool mfkrh(int faceId, int ringLoopId, vz_EulerMade* made = nullptr);

    // Moves a vertex (a geometric change, recorded like the operators).
    bool moveVertex(int vertexId, const vz_Vector& position);
    // Takes every element of built in place of its own, ids and counters as
    // built has them, and leaves built empty (its history cleared). Recorded
    // as one step holding the elements given up, so undo brings them back
    // exactly, in time independent of the solid's size. Refused with a
    // report (code 1) for a null or the same solid and while a transaction
    // is open on built.
    bool replaceWith(vz_Solid* built);

    // The attached history; null when none.
    vz_SolidHistory* getHistory() const { return history; }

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
    friend class vz_SolidHistory;
    friend class vz_SolidTransaction;
    struct Tables;
    void takeTables(Tables& built);
    void clearHistory();

    // The operators' cores: no checks, the step names every id (see
    // vz_SolidEuler.cpp). Kill cores fill in what their inverse needs.
    void coreMvfs(vz_EulerStep& s);
    void coreKvfs(vz_EulerStep& s);
    void coreMev(vz_EulerStep& s);
    void coreKev(vz_EulerStep& s);
    void coreMef(vz_EulerStep& s);
    void coreKef(vz_EulerStep& s);
    void coreKemr(vz_EulerStep& s);
    void coreMekr(vz_EulerStep& s);
    void coreKfmrh(vz_EulerStep& s);
    void coreMfkrh(vz_EulerStep& s);
    void coreMove(vz_EulerStep& s);
    void coreSwap(vz_EulerStep& s);
    void run(vz_EulerKind kind, vz_EulerStep& s);
    // Starts a step: its kind, the id counters and the anchors of the named
    // loops and vertices, for undo.
    void beginStep(vz_EulerStep& s, vz_EulerKind kind, std::initializer_list<const vz_Loop*> touchedLoops,
                   std::initializer_list<const vz_Vertex*> touchedVertices) const;
    // Applies the step's operator, then hands the step to the transaction or
    // the history.
    void apply(vz_EulerStep& s);
    void undoStep(vz_EulerStep& s);
    void redoStep(vz_EulerStep& s);

    static void link(vz_HalfEdge* a, vz_HalfEdge* b);  // a -> b
    // Constructs an element in the table's pooled storage under its id.
    template <class T, class... Args>
    static T* make(vz_SolidTable<T>& table, int elementId, Args&&... args) {
        return table.put(new (table.storage()) T(std::forward<Args>(args)...), elementId);
    }
    vz_HalfEdge* newHalfEdge(int id, vz_Vertex* vertex, vz_Loop* loop);
    bool refuse(const char* method, int code, const std::string& message) const;

    vz_SolidHistory* history = nullptr;          // not owned: the history detaches itself
    std::vector<vz_EulerStep>* capture = nullptr;  // not owned: the open transaction's steps

    int id;
    // The elements, owned through the tables.
    vz_SolidTable<vz_Vertex> vertices;
    vz_SolidTable<vz_HalfEdge> halfEdges;
    vz_SolidTable<vz_Edge> edges;
    vz_SolidTable<vz_Loop> loops;
    vz_SolidTable<vz_Face> faces;
};
