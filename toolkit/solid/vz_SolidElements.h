// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_SolidTable.h>

class vz_Solid;
class vz_Face;
class vz_Loop;
class vz_Edge;
class vz_HalfEdge;
class vz_Vertex;

// The elements of a half-edge boundary representation. A solid owns all of
// its elements; they are made and destroyed only by the solid's Euler
// operators (and its array build), so their pointers stay valid until the
// operator that kills them. Every element has an int id unique among the
// solid's elements of its kind.
//
// Orientation: seen from outside the solid, the outer loop of a face runs
// counter-clockwise, so its normal by the right-hand rule points out of the
// solid; inner rings (holes in the face) run clockwise. The half-edges of a
// loop start at the loop's vertices in that order, and the two half-edges of
// an edge run in opposite directions.

// A point of the boundary.
class vz_Vertex : public vz_BaseObject {
public:
    vz_Vertex(const vz_Vertex&) = delete;
    vz_Vertex& operator=(const vz_Vertex&) = delete;

    // Id unique among the solid's vertices; position in the solid's
    // coordinates (changed by moveVertex, the operators, undo and redo); the
    // solid that owns the vertex.
    int getId() const { return id; }
    const vz_Vector& getPosition() const { return position; }
    const vz_Solid* getSolid() const { return solid; }
    // One of the half-edges starting here. The others follow by
    // getMate()->getNext() around the vertex; a vertex alone in its loop
    // has one half-edge without an edge.
    const vz_HalfEdge* getHalfEdge() const { return halfEdge; }

private:
    friend class vz_Solid;
    vz_Vertex(vz_Solid* owner, int elementId, const vz_Vector& at)
        : vz_BaseObject(VZ_VERTEX), solid(owner), id(elementId), position(at) {}

    vz_Solid* solid;  // not owned: the solid owns its vertices
    int id;
    vz_Vector position;
    vz_HalfEdge* halfEdge = nullptr;  // not owned
};

// One side of an edge as seen from one loop: from getVertex() to the start
// of getNext(). A loop made of a single vertex holds one half-edge with no
// edge, whose next and previous half-edge are itself.
class VZ_EXPORT vz_HalfEdge : public vz_BaseObject {
public:
    vz_HalfEdge(const vz_HalfEdge&) = delete;
    vz_HalfEdge& operator=(const vz_HalfEdge&) = delete;

    // Id unique among the solid's half-edges.
    int getId() const { return id; }
    // The vertex the half-edge starts at.
    const vz_Vertex* getVertex() const { return vertex; }  // where it starts
    // The next and previous half-edge of its loop: this one runs from its
    // vertex to the start of getNext(). getLoop() is the loop they form.
    const vz_HalfEdge* getNext() const { return next; }
    const vz_HalfEdge* getPrev() const { return prev; }
    const vz_Loop* getLoop() const { return loop; }
    // The edge it lies along; getMate() is the edge's other half-edge, which
    // runs the other way in the loop on the other side.
    const vz_Edge* getEdge() const { return edge; }  // null alone in a loop
    const vz_HalfEdge* getMate() const;              // the edge's other half; null without an edge

private:
    friend class vz_Solid;
    vz_HalfEdge(int elementId) : vz_BaseObject(VZ_HALFEDGE), id(elementId) {}
    vz_HalfEdge* mate() const;

    int id;
    // None owned: the solid owns every element.
    vz_Vertex* vertex = nullptr;
    vz_HalfEdge* next = nullptr;
    vz_HalfEdge* prev = nullptr;
    vz_Loop* loop = nullptr;
    vz_Edge* edge = nullptr;
};

// Pairs the two half-edges that run along it in opposite directions.
class vz_Edge : public vz_BaseObject {
public:
    vz_Edge(const vz_Edge&) = delete;
    vz_Edge& operator=(const vz_Edge&) = delete;

    // Id unique among the solid's edges.
    int getId() const { return id; }
    // side 0 or 1; null for any other value.
    const vz_HalfEdge* getHalfEdge(int side) const {
        return side == 0 || side == 1 ? halves[side] : nullptr;
    }

private:
    friend class vz_Solid;
    friend class vz_HalfEdge;
    explicit vz_Edge(int elementId) : vz_BaseObject(VZ_EDGE), id(elementId) {}

    int id;
    vz_HalfEdge* halves[2] = {nullptr, nullptr};  // not owned
};

// A closed cycle of half-edges bounding a face: its outer boundary or a ring.
class VZ_EXPORT vz_Loop : public vz_BaseObject {
public:
    vz_Loop(const vz_Loop&) = delete;
    vz_Loop& operator=(const vz_Loop&) = delete;

    // Id unique among the solid's loops; the face it bounds.
    int getId() const { return id; }
    const vz_Face* getFace() const { return face; }
    // The half-edge where walks by getNext() start.
    const vz_HalfEdge* getHalfEdge() const { return halfEdge; }  // the first one
    // Half-edges in the cycle (a walk around it); 1 for a lone vertex.
    int getLength() const;
    // The start positions of its half-edges from the first one on (replaces
    // the contents of out).
    void getPositions(std::vector<vz_Vector>& out) const;

private:
    friend class vz_Solid;
    vz_Loop(int elementId) : vz_BaseObject(VZ_LOOP), id(elementId) {}

    int id;
    vz_Face* face = nullptr;          // not owned
    vz_HalfEdge* halfEdge = nullptr;  // not owned
};

// A face: one outer loop and any number of inner rings.
class vz_Face : public vz_BaseObject {
public:
    vz_Face(const vz_Face&) = delete;
    vz_Face& operator=(const vz_Face&) = delete;

    // Id unique among the solid's faces; the solid that owns it; its outer
    // loop (counter-clockwise seen from outside).
    int getId() const { return id; }
    const vz_Solid* getSolid() const { return solid; }
    const vz_Loop* getOuterLoop() const { return loops.empty() ? nullptr : loops.front(); }
    // Every loop of the face as a read-only range: the outer loop, then the
    // rings (clockwise seen from outside).
    vz_ConstPtrRange<vz_Loop> getLoops() const { return vz_ConstPtrRange<vz_Loop>(loops); }  // outer first
    // True for a face the array build added to close an open surface along a
    // boundary: it is not part of the surface, so it is neither drawn nor
    // tessellated, and a solid with such a face is not closed.
    bool isFiller() const { return filler; }

private:
    friend class vz_Solid;
    vz_Face(vz_Solid* owner, int elementId) : vz_BaseObject(VZ_FACE), solid(owner), id(elementId) {}

    vz_Solid* solid;  // not owned: the solid owns its faces
    int id;
    std::vector<vz_Loop*> loops;  // not owned; the outer loop first
    bool filler = false;
};
