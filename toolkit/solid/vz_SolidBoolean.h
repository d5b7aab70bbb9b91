// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

class vz_Solid;

// Which boolean to build of solid a (the one changed, for combine) and
// solid b.
enum vz_SolidBooleanKind {
    VZ_SOLID_UNION,         // what lies in either solid
    VZ_SOLID_DIFFERENCE,    // what lies in the first and not in the second
    VZ_SOLID_INTERSECTION,  // what lies in both
};

// The boolean of two closed solids, built into an empty solid (the work
// behind vz_SolidEdit::combine, which records it as a command).
//
// Both solids' faces are cut into triangles; every triangle of one is
// crossed with the triangles of the other. Which side of a triangle's plane
// a vertex lies on, and whether an edge passes through a triangle, are
// decided by exact predicates (vz_SolidPredicates), so the cutting pattern is
// consistent: each crossing point is named by the edge and the triangle that
// make it and is shared by every piece that meets it. Each triangle is split
// along its crossing chains into pieces (closed chains become rings); the
// pieces are inside or outside the other solid by an exact ray parity at one
// original vertex and then by neighbourhood (crossing a chain flips the
// side). The kept pieces are welded through vz_Solid::buildFromArrays, and
// neighbouring pieces of one original face are merged back into one face
// (with rings where the other solid pierced it); straight-through vertices
// left on merged edges are removed.
//
// Positions of crossing points are rounded; the topology does not depend on
// them. Contacts that are not a transversal crossing (coplanar faces,
// touching edges or vertices, a vertex on the other solid's surface) are
// detected exactly and computed again in exact rational arithmetic: each
// triangle is cut by the other's crossing lines and coplanar outlines into
// cells, each cell is outside, inside or on the other surface with the same
// or the opposite orientation, and the usual rule keeps cells (a union keeps
// one copy of same-oriented coplanar parts and drops opposite ones, an
// intersection keeps same-oriented ones, a difference keeps the first's part
// where the second's face runs against it). Where solids meet only along an
// edge or at a vertex, each keeps its own edge and vertex (separate shells);
// faces in one plane with one orientation merge into one face with rings.
// What the half-edge structure cannot hold (faces around an edge that do not
// pair up across solid, a face through one vertex twice) is refused with a
// report.
class VZ_EXPORT vz_SolidBoolean {
public:
    vz_SolidBoolean() = delete;

    // Codes of the refusals (the message says more).
    enum Refusal {
        kOperandError = 1,     // an operand is not closed, or is broken
        kDegenerateError = 3,  // the cut of the two surfaces could not be closed
        kPositionError = 4,    // an operand has a position that is not finite
        kBuildError = 5,       // the result's surface cannot be held by the solid structure
    };

    // Builds the result into out (a new, empty solid). On refusal out stays empty,
    // code and why (when given) say why.
    static bool compute(const vz_Solid& a, const vz_Solid& b, vz_SolidBooleanKind kind, vz_Solid* out,
                        int* code = nullptr, std::string* why = nullptr);
};
