// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/curve/vz_Curve.h>
#include <vz/shape/vz_LineSet.h>

// A curve a model can carry: its segments are a polyline through the curve,
// tessellated adaptively so that no chord strays further than the chordal
// tolerance (in the model's own units), and redone whenever the curve or the
// tolerance changes. The line renderer draws and picks it as a line set: a
// picked edge id is a segment index, which getSegmentRange turns back into
// curve parameters.
//
// The control polygon is kept as a second line set, to be shown by a model
// of its own (with its own colour) when wanted.
class VZ_EXPORT vz_CurveShape : public vz_LineSet {
public:
    // Default chordal tolerance: a hundredth of a unit.
    static constexpr double kDefaultChordTolerance = 0.01;

    // Empty: no curve and no segments until setCurve.
    vz_CurveShape() = default;
    // Starts with a copy of the curve (refused with a report, code 1, when
    // empty). A tolerance that is not positive and finite is reported (code 2
    // "Tolerance Error.") and the default taken.
    explicit vz_CurveShape(const vz_Curve& curve, double chordTolerance = kDefaultChordTolerance);

    // setCurve takes a copy of the curve; setChordTolerance changes the chordal
    // tolerance in model units; setControlPoint moves one control point of the
    // kept curve (see vz_Curve::setControlPoint). Each retessellates at once.
    // Refused with a report (class "vz_CurveShape") for an empty curve, a
    // tolerance that is not positive and finite, or a refused control point;
    // the shape is then unchanged.
    bool setCurve(const vz_Curve& curve);
    bool setChordTolerance(double tolerance);
    bool setControlPoint(int index, const vz_Vector& point);

    // The copy kept (empty until a curve is set) and the chordal tolerance in
    // model units.
    const vz_Curve& getCurve() const { return curve; }
    double getChordTolerance() const { return chordTolerance; }

    // Parameters of the polyline's vertices, start to end.
    const std::vector<double>& getParameters() const { return parameters; }
    // Parameter range of segment k (the edge id of a pick); false outside.
    bool getSegmentRange(int segment, double* u0, double* u1) const;

    // The control points joined in order; empty while the curve is. It is a
    // member: a model showing it must not outlive this shape.
    const vz_LineSet& getControlPolygon() const { return controlPolygon; }
    // The same line set for attaching to a model: its points are redone when
    // the curve changes.
    vz_LineSet& getControlPolygon() { return controlPolygon; }

private:
    void retessellate();

    vz_Curve curve;
    double chordTolerance = kDefaultChordTolerance;
    std::vector<double> parameters;  // of the polyline's vertices; redone with the curve or tolerance
    vz_LineSet controlPolygon;       // owned; redone with the curve
};
