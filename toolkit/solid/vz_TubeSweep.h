// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/curve/vz_Curve.h>
#include <vz/math/vz_Vector.h>

class vz_IndexFaceSet;

// How the ends of a swept tube are finished.
enum vz_TubeEnds : std::int32_t {
    VZ_TUBE_OPEN = 0,    // no end faces: a pipe's wall only
    VZ_TUBE_CAPPED = 1,  // the profile closes each end, so the mesh encloses a volume
};

// Choices of a tube sweep.
struct vz_TubeOptions {
    vz_TubeEnds ends = VZ_TUBE_CAPPED;  // open or capped ends
    // Which frames carry the profile along the curve.
    vz_CurveFrameKind frames = VZ_CURVEFRAME_ROTATION_MINIMISING;
    // A profile corner where the outline turns by more than this (radians)
    // keeps a sharp edge along the tube (two normals); below it the outline
    // is taken as a sampled smooth curve and the corner gets one normal.
    double creaseAngle = 0.5235987755982988;  // 30 degrees
};

// A closed profile swept along a curve straight into a triangle face set:
// the fast path for pipes and tubes to draw, with no solid built on the way.
// The profile lies in the plane of the curve's frame, its point (x, y) (z is
// ignored) at C(u) + x normal + y binormal, with rings of the profile placed
// at the parameters of the curve's tessellation to `tolerance`
// (vz_Curve::tessellate), as vz_SolidEdit::sweepAlongCurve places them. Its
// outline may run either way round. Every face runs counter-clockwise seen
// from outside; the side quadrilaterals between two rings are split into two
// triangles along the diagonal from corner i + 1 of the earlier ring to
// corner i of the later one (as the solid sweep cuts a side that is not
// flat, so both enclose the same volume). Capped ends are the profile's triangulation
// (vz_PolygonTessellator) facing back along the curve at the start and
// forward at the end.
//
// The face set's vertex normals are set from the frames: along the sides
// they are the profile's outward normals carried by the frame (smooth along
// the path, and around the profile except at creases), on the caps the
// tangent, with the caps on vertices of their own (at the same positions as
// the rim's, so the mesh is closed once coincident vertices are merged). For rotation-minimising
// frames, and for profiles centred on the curve, the side normals are the
// swept surface's own (they have no component along the path); a
// Frenet-framed profile off the curve turns with the torsion, which tilts
// the true surface normal by a little along the path.
//
// Refused with a report (class vz_TubeSweep, method sweep), the face set
// unchanged, code 1: a bad profile ("Point Count Error: fewer than 3
// points.", "Position Error: not finite.", "Degenerate Error: points i and j
// of loop k coincide.", "Degenerate Error: the profile has no area."), an
// empty curve ("Curve Error: the curve is empty."), a curve that gives no
// frames ("Curve Error: the curve gives no frames there (its own report came
// first)."), a tube position that is not finite as a float ("Position
// Error: ..."), a tube larger than kMaxVertices ("Size Error: ..."), a cap
// the tessellator refuses ("Cap Error: the profile cannot be triangulated
// (the tessellator's report came first).") and a crease angle that is not
// finite or negative ("Argument Error: ...").
// The caller keeps the sweep free of self-intersection, as for the solid
// sweep.
class VZ_EXPORT vz_TubeSweep {
public:
    vz_TubeSweep() = delete;

    // The most vertices one tube may have: about 16 million (a few
    // gigabytes with the face set's arrays and the sweep's own); larger
    // tubes are refused before anything large is allocated.
    static constexpr int kMaxVertices = 1 << 24;

    // Sweeps a profile given as one closed polyline.
    static bool sweep(vz_IndexFaceSet& faceSet, const std::vector<vz_Vector>& profile, const vz_Curve& curve,
                      double tolerance, const vz_TubeOptions& options = vz_TubeOptions());
    // Sweeps a profile face: loops[0] is its outline, any further loops are
    // holes in it (a pipe with a wall), each running either way round and
    // lying inside the outline. The hole walls face into their holes.
    static bool sweep(vz_IndexFaceSet& faceSet, const std::vector<std::vector<vz_Vector>>& loops,
                      const vz_Curve& curve, double tolerance, const vz_TubeOptions& options = vz_TubeOptions());
};
