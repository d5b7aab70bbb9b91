// SPDX-License-Identifier: MIT
#include <vz/curve/vz_CurveShape.h>

#include <cmath>

#include <vz/base/vz_Error.h>

// Keeps a polyline and a control polygon in step with a stored copy of a curve. The constructor
// and setters store the new curve or tolerance first, then retessellate samples the curve and
// refreshes the parameters and both line sets. Parameter i belongs to polyline vertex i, which
// lets getSegmentRange turn a segment index into a parameter interval.
vz_CurveShape::vz_CurveShape(const vz_Curve& c, double tolerance) {
    if (tolerance > 0.0 && std::isfinite(tolerance)) chordTolerance = tolerance;
    else putError("vz_CurveShape", "vz_CurveShape", 2, "Tolerance Error.");
    setCurve(c);
}

bool vz_CurveShape::setCurve(const vz_Curve& c) {
    if (c.isEmpty()) {
        putError("vz_CurveShape", "setCurve", 1, "Empty Curve.");
        return false;
    }
    curve = c;
    retessellate();
    return true;
}

bool vz_CurveShape::setChordTolerance(double tolerance) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
        putError("vz_CurveShape", "setChordTolerance", 1, "Tolerance Error.");
        return false;
    }
    chordTolerance = tolerance;
    // With no curve yet the tolerance is just stored, and the next setCurve tessellates with it.
    if (!curve.isEmpty()) retessellate();
    return true;
}

bool vz_CurveShape::setControlPoint(int index, const vz_Vector& point) {
    // The curve reports a refusal itself.
    if (!curve.setControlPoint(index, point)) return false;
    retessellate();
    return true;
}

bool vz_CurveShape::getSegmentRange(int segment, double* u0, double* u1) const {
    // Segments number one fewer than parameters: with 5 parameters, 3 passes and 4 fails. Adding
    // on the left avoids unsigned wraparound when parameters is empty.
    if (segment < 0 || static_cast<std::size_t>(segment) + 1 >= parameters.size()) return false;
    if (u0 != nullptr) *u0 = parameters[static_cast<std::size_t>(segment)];
    if (u1 != nullptr) *u1 = parameters[static_cast<std::size_t>(segment) + 1];
    return true;
}

void vz_CurveShape::retessellate() {
    std::vector<double> next;
    if (!curve.tessellate(chordTolerance, &next)) return;
    std::vector<vz_Vector> points;
    points.reserve(next.size());
    for (double u : next) {
        double p[3];
        curve.pointUnchecked(u, p);
        points.emplace_back(p[0], p[1], p[2]);
    }
    // The move empties next, so it has to follow the loop that evaluates the points.
    parameters = std::move(next);
    setPolyline(points);

    std::vector<vz_Vector> polygon;
    for (int i = 0; i < curve.getControlPointCount(); ++i) polygon.push_back(curve.getControlPoint(i));
    controlPolygon.setPolyline(polygon);
}
