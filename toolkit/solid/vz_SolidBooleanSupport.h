// SPDX-License-Identifier: MIT
#pragma once

// What the two ways of computing a boolean share: the operands cut into
// triangles, refusals, and the merge of the welded result's faces.

#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_SolidBoolean.h>

class vz_PolygonTessellator;
class vz_Solid;

namespace vz_SolidBooleanSupport {

// Why a boolean was refused.
struct Failure {
    int code;         // one of vz_SolidBoolean::Refusal
    std::string why;  // the message
};

// One operand cut into triangles; vertex ids index positions.
struct Mesh {
    std::vector<vz_Vector> positions;  // by vertex id
    // A triangle, counter-clockwise seen from outside.
    struct Triangle {
        int v[3];  // vertex ids
        int face;  // the face it was cut from
    };
    std::vector<Triangle> triangles;  // every face's triangles
    vz_Vector low, high;  // bounding box
    int faceIds = 0;      // one more than the highest face id
};

// Checks the operand (closed, sound, finite) and cuts its faces into triangles.
VZ_EXPORT bool triangulate(const vz_Solid& s, Mesh& m, Failure& f, const char* name);

// Joins neighbouring faces of one origin (origin[face id]) into one face,
// with rings where one surrounds another, then removes vertices left with
// two edges in a straight line.
VZ_EXPORT void mergeFaces(vz_Solid* s, std::vector<int>& origin);

// Cuts a planar piece with rings (outer and rings: cycles of indices into
// points) into triangles of those indices, appended to triangles as
// triples. False, with the "pierced face" report in f, when the
// tessellator fails or would add points.
VZ_EXPORT bool cutRingedPiece(vz_PolygonTessellator& tess, const std::vector<int>& outer,
                              const std::vector<std::vector<int>>& rings, const std::vector<vz_Vector>& points,
                              std::vector<int>* triangles, Failure& f);

// Builds the result from its faces (corners per face, vertex indices into
// positions; origin[i]: what face i came from, for mergeFaces), merges its
// faces and checks it, and hands it to out. False, with the "Build Error"
// report in f, when the faces do not weld into a valid closed solid.
VZ_EXPORT bool weldResult(const std::vector<int>& corners, const std::vector<int>& indices,
                          const std::vector<vz_Vector>& positions, std::vector<int>& origin, vz_Solid* out,
                          Failure& f);

// The boolean of operands that touch: coplanar faces, shared edges, vertices
// on the other's surface. Every point and decision is exact (rational
// arithmetic); positions are rounded only when the result is built.
VZ_EXPORT bool combineTouching(const Mesh& a, const Mesh& b, vz_SolidBooleanKind kind, vz_Solid* out, Failure& f);

}  // namespace vz_SolidBooleanSupport
