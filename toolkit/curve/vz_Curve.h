// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

// End conditions of a cubic spline through points.
enum vz_CurveEnd : std::int32_t {
    VZ_CURVEEND_NATURAL = 0,  // no bending at the ends (second derivative zero)
    VZ_CURVEEND_CLAMPED = 1,  // the first derivative at each end is given
};

// How the points of an interpolating curve are spread over its parameter.
enum vz_CurveParametrization : std::int32_t {
    VZ_CURVEPARAM_UNIFORM = 0,      // equal steps
    VZ_CURVEPARAM_CHORD = 1,        // steps proportional to the distance between points
    VZ_CURVEPARAM_CENTRIPETAL = 2,  // steps proportional to its square root (no loops or cusps)
};

// Failure kinds every curve report uses as its code.
enum vz_CurveError : std::int32_t {
    VZ_CURVEERR_COUNT = 1,      // "Degree Error.": too few points for the degree
    VZ_CURVEERR_KNOTCOUNT = 2,  // "Knot Count Error."
    VZ_CURVEERR_KNOTS = 3,      // "Knot Vector Error.": decreasing, empty domain, too many repeats
    VZ_CURVEERR_WEIGHT = 4,     // "Weight Error.": not positive or not finite
    VZ_CURVEERR_COORD = 5,      // "Coordinate Error.": NaN or infinite values
    VZ_CURVEERR_PARAM = 6,      // "Parameter Out Of Range."
    VZ_CURVEERR_EMPTY = 7,      // "Empty Curve."
    VZ_CURVEERR_ARGUMENT = 8,   // "Argument Error.": a count, index or tolerance out of range
    VZ_CURVEERR_REPEATED = 9,   // "Repeated Point.": two neighbouring points to interpolate coincide
    VZ_CURVEERR_RANGE = 10,     // "Range Error.": a value of the computation left double range
};

// Which frame a curve query or a sweep uses.
enum vz_CurveFrameKind : std::int32_t {
    VZ_CURVEFRAME_FRENET = 0,                // normal towards the centre of curvature
    VZ_CURVEFRAME_ROTATION_MINIMISING = 1,  // normal carried along without turning about the tangent
};

// A right-handed orthonormal frame on a curve: tangent x normal = binormal.
struct vz_CurveFrame {
    // The point on the curve, the unit tangent (direction of increasing
    // parameter), the unit normal and the unit binormal, in the curve's
    // coordinates.
    vz_Vector point;
    vz_Vector tangent;
    vz_Vector normal;
    vz_Vector binormal;
};

// A parametric curve of any degree as a non-uniform rational B-spline: a
// Bezier curve is one span with clamped knots, a B-spline has all weights 1.
// Control points are kept in homogeneous form (w x, w y, w z, w), so knot
// insertion, splitting and degree elevation work on rational curves exactly
// as on polynomial ones.
//
// Every setter validates its whole input before changing anything: a refused
// call reports through putError with class "vz_Curve", the operation's name
// and a vz_CurveError code, and leaves the curve as it was. Queries at a
// parameter outside [getStart(), getEnd()] are refused the same way.
class VZ_EXPORT vz_Curve {
public:
    // Degree elevation stops here: the binomial weights of the elevation
    // stay exact in double precision well beyond it.
    static constexpr int kMaxElevatedDegree = 64;
    // The most points fitLeastSquares takes (its normal equations are solved
    // densely).
    static constexpr std::size_t kMaxFitPoints = 1 << 20;
    // The most control points fitLeastSquares makes.
    static constexpr int kMaxFitControls = 2048;
    // The most parameters one tessellation makes, whatever the tolerance.
    static constexpr int kMaxTessellationPoints = 1 << 18;

    vz_Curve() = default;  // empty: no control points, every query refused

    // --- definition -----------------------------------------------------------

    // Degree = number of points - 1 (at least two points), domain [0, 1].
    bool setBezier(const std::vector<vz_Vector>& points);
    // knots: points + degree + 1 values, non-decreasing, none repeated more
    // than degree + 1 times (inner ones at most degree times), and a
    // non-empty domain [knots[degree], knots[points]].
    bool setBSpline(int degree, const std::vector<vz_Vector>& points, const std::vector<double>& knots);
    // Clamped knots spaced evenly over [0, 1].
    bool setUniformBSpline(int degree, const std::vector<vz_Vector>& points);
    // weights: one positive finite value per point.
    bool setNurbs(int degree, const std::vector<vz_Vector>& points, const std::vector<double>& weights,
                  const std::vector<double>& knots);
    // A C2 cubic spline through the points (at least two), parameter from 0
    // to 1. Clamped ends take the derivatives with respect to that parameter.
    bool interpolateCubic(const std::vector<vz_Vector>& points, vz_CurveEnd ends,
                          vz_CurveParametrization spacing, const vz_Vector& startDerivative = vz_Vector(),
                          const vz_Vector& endDerivative = vz_Vector());
    // A C1 Catmull-Rom spline through the points (at least two).
    bool interpolateCatmullRom(const std::vector<vz_Vector>& points, vz_CurveParametrization spacing);
    // The B-spline of the degree with `controlCount` control points
    // (degree + 1 ... number of points) nearest to the points in the least-squares
    // sense: it passes through the first and last point, the points get
    // parameters 0 ... 1 by the spacing, and the inner knots average those
    // parameters so every span holds some. At least degree + 1 points, at
    // most kMaxFitPoints, and at most kMaxFitControls control points.
    bool fitLeastSquares(const std::vector<vz_Vector>& points, int degree, int controlCount,
                         vz_CurveParametrization spacing = VZ_CURVEPARAM_CHORD);

    // Moves control point index (0 ... getControlPointCount() - 1) to point,
    // keeping its weight; VZ_CURVEERR_ARGUMENT for an index outside,
    // VZ_CURVEERR_COORD for a point that is not finite.
    bool setControlPoint(int index, const vz_Vector& point);
    // Changes the weight of control point index, keeping the point where it
    // is; VZ_CURVEERR_ARGUMENT for an index outside, VZ_CURVEERR_WEIGHT for a
    // weight that is not positive and finite.
    bool setWeight(int index, double weight);
    // Makes the curve empty (degree 0, no knots, no control points).
    void clear();

    // --- what it is -----------------------------------------------------------

    // True without control points (a new or cleared curve: every query is
    // refused with VZ_CURVEERR_EMPTY); rational when some weight differs from
    // 1; the degree (0 for an empty curve); the number of control points.
    bool isEmpty() const { return controls.empty(); }
    bool isRational() const { return rational; }
    int getDegree() const { return degree; }
    int getControlPointCount() const { return static_cast<int>(controls.size() / 4); }
    vz_Vector getControlPoint(int index) const;  // (0, 0, 0) outside the points
    double getWeight(int index) const;           // 0 outside the points
    // getControlPointCount() + getDegree() + 1 values, non-decreasing.
    const std::vector<double>& getKnots() const { return knots; }
    // The parameter domain [getStart(), getEnd()]: the knots at index degree
    // and at index getControlPointCount(); both 0 for an empty curve.
    double getStart() const;  // 0 for an empty curve
    double getEnd() const;
    // The distinct knot values inside the domain, ends included: the curve is
    // a polynomial (or rational) piece between neighbours.
    std::vector<double> getBreakpoints() const;

    // --- evaluation -------------------------------------------------------------

    // Point and, where asked for (non-null), first and second derivative.
    bool evaluate(double u, vz_Vector* point, vz_Vector* first = nullptr, vz_Vector* second = nullptr) const;
    vz_Vector pointAt(double u) const;  // (0, 0, 0) when refused
    // Unit tangent; (0, 0, 0) where refused or where the curve stands still.
    vz_Vector tangentAt(double u) const;
    // |C' x C''| / |C'|^3; 0 where refused or where the curve stands still.
    double curvatureAt(double u) const;
    // Point without checks or reports, for inner loops: u must lie in the
    // domain of a non-empty curve.
    void pointUnchecked(double u, double out[3]) const;

    // --- measures -----------------------------------------------------------------

    // Length of the whole curve or of [u0, u1] to an absolute tolerance; -1 when
    // refused. A tolerance below the rounding noise of the control points'
    // coordinates (a few hundred units in the last place of the largest) is
    // raised to it.
    double arcLength(double tolerance = 1e-9) const;
    // Length from u0 to u1 (both in the domain); refused with
    // VZ_CURVEERR_PARAM outside it.
    double arcLength(double u0, double u1, double tolerance = 1e-9) const;
    // The parameter at which the arc length from the start reaches `length`
    // (0 ... arcLength()); the start when refused.
    double parameterAtLength(double length, double tolerance = 1e-9) const;
    // Parameter and point of the curve nearest to `target`, found globally:
    // Bezier pieces are split while the box of their control points could
    // hold a nearer point, and Newton polishes the best candidates. Refused
    // (VZ_CURVEERR_RANGE) only where the distances leave double range.
    bool closestPoint(const vz_Vector& target, double* u, vz_Vector* point = nullptr) const;

    // Every parameter where the curve meets the plane through `point` with
    // the normal (not zero), ascending: Bezier pieces are split while their
    // control points lie on both sides, and each root is bracketed and
    // bisected to the last bit; roots closer than `tolerance` (relative to
    // the domain) are one. A piece lying in the plane gives its ends. Refused with a report for a
    // non-finite or zero normal or point, or a tolerance not positive.
    bool intersectPlane(const vz_Vector& point, const vz_Vector& normal, std::vector<double>* parameters,
                        double tolerance = 1e-12) const;
    // Every pair of parameters (u on a, v on b) where the curves come within
    // `distance` of each other, found by splitting pairs of pieces whose
    // control boxes overlap and finishing flat pairs by Newton on the
    // distance; pairs closer than the distance along both curves are one.
    // Refused for an empty curve or a distance not positive.
    static bool intersect(const vz_Curve& a, const vz_Curve& b, std::vector<std::pair<double, double>>* pairs,
                          double distance = 1e-9);

    // --- frames -----------------------------------------------------------------

    // The frame at u. Frenet: the normal points to the centre of curvature
    // (where the curve is straight there, the rotation-minimising normal is
    // taken). Rotation-minimising: the frame is carried from the start by
    // double reflection in steps of at most 1/64 of a span, starting from
    // the Frenet normal at the start (or, on a straight start, the axis most
    // across the tangent). Refused where the curve stands still.
    bool frameAt(double u, vz_CurveFrameKind kind, vz_CurveFrame* frame) const;
    // Frames at increasing parameters (one pass of the carrying for a
    // rotation-minimising set); replaces the contents of frames.
    bool framesAt(const std::vector<double>& parameters, vz_CurveFrameKind kind,
                  std::vector<vz_CurveFrame>* frames) const;

    // --- editing that keeps the shape ---------------------------------------------

    // Inserts u (inside the domain, ends excluded) `times` times; refused when
    // u would then be repeated more than degree times.
    bool insertKnot(double u, int times = 1);
    // Raises the degree by `by` (1 or more, up to kMaxElevatedDegree in all);
    // the result has clamped knots.
    bool elevateDegree(int by = 1);
    // Removes u up to `times` times where the curve stays within `tolerance`;
    // returns how many were removed (0 when refused).
    int removeKnot(double u, int times, double tolerance = 1e-9);
    // The pieces before and after u (inside the domain, ends excluded); either
    // output may be null.
    bool split(double u, vz_Curve* before, vz_Curve* after) const;

    // --- tessellation ---------------------------------------------------------------

    // Parameters of a polyline whose chords stay within `chordTolerance` of the
    // curve, start and end included. Spans are halved where a probe at a
    // quarter, half or three quarters lies too far from the chord. A tolerance
    // below a billionth of the control points' extent is raised to that, and
    // at most kMaxTessellationPoints parameters are made (or two per span on
    // a curve of more spans than half that).
    bool tessellate(double chordTolerance, std::vector<double>* parameters) const;
    // Largest distance between the curve and the chords of a polyline through
    // the given parameters, probed at `probes` points inside each chord.
    double chordError(const std::vector<double>& parameters, int probes = 16) const;

private:
    // Reports with this class's name; returns false.
    static bool refuse(const char* method, vz_CurveError code);
    int findSpan(double u) const;
    bool checkParameter(const char* method, double u) const;
    // Homogeneous point and derivatives up to `order` (0 ... 2) at u; d holds
    // 4 * (order + 1) values.
    void homogeneousDerivatives(double u, int order, double* d) const;
    void derivativesUnchecked(double u, int order, vz_Vector* out) const;
    double speedAt(double u) const;
    void insertUnchecked(double u, int span, int multiplicity, int times);
    int multiplicityOf(double u) const;
    void adopt(int newDegree, std::vector<double>&& newKnots, std::vector<double>&& newControls);
    // Largest absolute coordinate of the control points (0 for none).
    double coordinateScale() const;
    // The Bezier pieces of the curve, coordinates divided by scale.
    void bezierPieces(double scale, std::vector<double>* starts, std::vector<double>* ends,
                      std::vector<std::vector<double>>* controls) const;
    // scale: coordinateScale() (or 1 for 0), computed once per query.
    bool frameAtUnchecked(double u, vz_CurveFrameKind kind, const vz_CurveFrame* carried, double scale,
                          vz_CurveFrame* out) const;
    void updateRational();

    int degree = 0;
    std::vector<double> knots;     // controlCount + degree + 1 values
    std::vector<double> controls;  // 4 per control point: w x, w y, w z, w
    bool rational = false;         // some weight differs from 1
};
