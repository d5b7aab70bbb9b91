// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_PolygonTessellator.h>

class vz_IndexFaceSet;
class vz_Solid;

// The faces of a solid as one triangle mesh, for drawing, picking, export
// and mass properties. Every face except the filler faces that close an open
// surface is tessellated (vz_PolygonTessellator: outer loop and rings).
// The mesh shares the solid's vertices: position i is the i-th live vertex
// in id order, followed by any points the tessellator added where a face's
// loops touch or cross.
//
// build() refuses with a report (class vz_SolidTessellation, method build),
// keeping nothing:
//   1 "Empty Solid."         no face to tessellate;
//   2 "Tessellation Error."  a face could not be tessellated (a lone-vertex
//                            loop, a degenerate or non-planar face); the
//                            tessellator's own report comes first.
class VZ_EXPORT vz_SolidTessellation {
public:
    // Tessellates every face of the solid but the fillers, replacing what an
    // earlier build kept; false with a report (see above) and nothing kept.
    bool build(const vz_Solid& solid);

    // The mesh's points in the solid's coordinates, numbered as above.
    const std::vector<vz_Vector>& getPositions() const { return positions; }
    // Solid vertex id of each position; -1 for a point the tessellator added.
    const std::vector<int>& getVertexIds() const { return vertexIds; }
    // Index triples into the positions, counter-clockwise seen from outside.
    const std::vector<int>& getTriangles() const { return triangles; }
    // Solid face id of each triangle.
    const std::vector<int>& getTriangleFaces() const { return triangleFaces; }
    // Faces tessellated: the solid's faces without the fillers.
    int getFaceCount() const { return faceCount; }  // faces tessellated

    // True when every face tessellated is a strictly convex quadrilateral
    // without rings: getQuads() then lists them (four indices per face, in
    // loop order) and getTriangles() splits each along its first diagonal.
    bool isQuadMesh() const { return quadMesh; }
    // Four indices per face in loop order; empty unless isQuadMesh().
    const std::vector<int>& getQuads() const { return quads; }

    // Fills the face set (replacing its mesh; its palette stays): the
    // quadrilaterals when the solid has only convex quadrilaterals, the
    // triangles otherwise. faceIds, when given, receives the solid face id
    // of each face of the face set. False (face set unchanged) before a
    // successful build or when the face set refuses the mesh.
    bool fillFaceSet(vz_IndexFaceSet& faceSet, std::vector<int>* faceIds = nullptr) const;

    // The tessellator used for every face (its planarity tolerance applies):
    // set its tolerance before build().
    vz_PolygonTessellator& getTessellator() { return tessellator; }

private:
    void clear();

    vz_PolygonTessellator tessellator;
    std::vector<vz_Vector> positions;
    std::vector<int> vertexIds;
    std::vector<int> triangles;
    std::vector<int> triangleFaces;
    std::vector<int> quads;
    int faceCount = 0;
    bool quadMesh = false;
    bool built = false;
};

// Converts a solid to a face set in one call: build, then fillFaceSet. False
// (face set unchanged) with the build's report when the solid cannot be
// tessellated.
VZ_EXPORT bool vz_solidToFaceSet(const vz_Solid& solid, vz_IndexFaceSet& faceSet,
                       std::vector<int>* faceIds = nullptr);
