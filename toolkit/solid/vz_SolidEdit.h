// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/curve/vz_Curve.h>
#include <vz/math/vz_Vector.h>
#include <vz/solid/vz_SolidBoolean.h>

class vz_Solid;

// Editing operations built on the Euler operators of vz_Solid. Each runs as
// one transaction: one command in the solid's history (undone and redone as
// a whole), and when it fails it reports (class vz_SolidEdit, the operation,
// code 1 for bad arguments, 2 when an operator refused) and leaves the solid
// as it was. An edit whose element count would take the solid beyond
// vz_Solid::kMaxHalfEdges is refused (code 1, "Size Error") before it
// allocates anything. The make operations add a new shell to the solid, so several
// solids built in one vz_Solid can be glued. Faces are oriented as in
// vz_SolidElements.h (outer loops counter-clockwise seen from outside).
class VZ_EXPORT vz_SolidEdit {
public:
    vz_SolidEdit() = delete;

    // Positions closer than this are one position for glue.
    static constexpr double kGlueTolerance = 1e-9;

    // A flat polygon as two faces back to back: front runs through the
    // points in their order, back the other way. At least 3 points.
    static bool makeLamina(vz_Solid* solid, const std::vector<vz_Vector>& points, int* frontFace = nullptr,
                           int* backFace = nullptr);
    // The polygon swept along direction; the polygon may run either way
    // round, but direction must leave its plane.
    static bool makeExtrusion(vz_Solid* solid, const std::vector<vz_Vector>& polygon, const vz_Vector& direction);
    // Box of the edge lengths, centred on the origin, edges along the axes.
    static bool makeBlock(vz_Solid* solid, double sx, double sy, double sz);
    // Prism of a regular polygon (sides >= 3, corners at radius around the Z
    // axis, the first on +X) from z = 0 to z = height; a cylinder for many sides.
    static bool makePrism(vz_Solid* solid, int sides, double radius, double height);
    // The profile (points in the XZ plane, x >= 0) turned about the Z axis in
    // steps >= 3 equal turns. Its first and last points lie on the axis
    // (poles), the others off it; at least 3 points.
    static bool makeRevolution(vz_Solid* solid, const std::vector<vz_Vector>& profile, int steps);
    // Polyhedral sphere about the origin: sides meridians (>= 3) and rings
    // bands (>= 2) from the pole at -Z to the pole at +Z.
    static bool makeSphere(vz_Solid* solid, double radius, int sides, int rings);

    // A closed profile swept along the curve into a solid with closed ends.
    // The profile's points (x, y) (z is ignored; at least 3, no two
    // neighbours alike, not self-crossing) lie in the plane of the curve's
    // frame: the point x, y sits at C(u) + x normal + y binormal. Rings are
    // placed at the parameters of the curve's tessellation to `tolerance`
    // (vz_Curve::tessellate), framed as `frames` says; side quadrilaterals
    // that are not flat (twisting or bending between rings) are split into
    // two triangles. The caller keeps the sweep free of self-intersection
    // (bends tighter than the profile's size fold the solid through itself).
    static bool sweepAlongCurve(vz_Solid* solid, const std::vector<vz_Vector>& profile, const vz_Curve& curve,
                                double tolerance, vz_CurveFrameKind frames = VZ_CURVEFRAME_ROTATION_MINIMISING);
    // makeRevolution of the points of the profile curve's tessellation to
    // `tolerance`: the curve starts and ends on the Z axis.
    static bool makeRevolution(vz_Solid* solid, const vz_Curve& profile, double tolerance, int steps);

    // Translational sweep: the face moves by offset and new side faces join
    // it to where it was. An offset along the face's outside normal grows the
    // solid; against it digs a pocket. Every loop of the face needs 3
    // half-edges at least, and the offset must leave the face's plane (as the
    // direction of makeExtrusion must).
    static bool sweepFace(vz_Solid* solid, int faceId, const vz_Vector& offset);
    // Moves a vertex (one command).
    static bool moveVertex(vz_Solid* solid, int vertexId, const vz_Vector& position);
    // Glues two faces of the solid (usually of two shells) that match: one
    // loop each, no vertex in common, and the positions of faceB are those of
    // faceA in reverse order, within tolerance. Both faces disappear and
    // their edges and vertices are merged (faceA's vertices stay).
    static bool glue(vz_Solid* solid, int faceA, int faceB, double tolerance = kGlueTolerance);

    // Boolean of two closed solids: solid becomes solid op other (other is
    // only read), as one command "union", "difference" or "intersection";
    // undo gives back solid's elements exactly, ids included. The result has
    // new ids; faces of one original face that stay neighbours are one face
    // (with rings where the other solid pierced it). An empty result leaves
    // solid empty. Refused with a report, solid unchanged: code 1 for no
    // solid or the same solid twice, 3 "Operand Error" for an operand that
    // is not closed or not valid, 4 "Position Error" for a position that is
    // not finite, 5 "Degenerate Error" for solids that touch without crossing
    // transversally (coplanar faces, an edge on an edge, a vertex on the
    // other's surface: move one of them slightly), 6 "Build Error" when the
    // cut pieces do not make a valid solid. See vz_SolidBoolean for the method.
    static bool combine(vz_Solid* solid, const vz_Solid* other, vz_SolidBooleanKind kind);
};
