// SPDX-License-Identifier: MIT
#include <vz/curve/vz_Curve.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <vz/base/vz_Error.h>
#include <vz/curve/vz_CurveSupport.h>

using vz_curve_detail::Scratch;

namespace {

const char* messageOf(vz_CurveError code) {
    switch (code) {
        case VZ_CURVEERR_COUNT: return "Degree Error.";
        case VZ_CURVEERR_KNOTCOUNT: return "Knot Count Error.";
        case VZ_CURVEERR_KNOTS: return "Knot Vector Error.";
        case VZ_CURVEERR_WEIGHT: return "Weight Error.";
        case VZ_CURVEERR_COORD: return "Coordinate Error.";
        case VZ_CURVEERR_PARAM: return "Parameter Out Of Range.";
        case VZ_CURVEERR_EMPTY: return "Empty Curve.";
        case VZ_CURVEERR_ARGUMENT: return "Argument Error.";
        case VZ_CURVEERR_REPEATED: return "Repeated Point.";
        case VZ_CURVEERR_RANGE: return "Range Error.";
    }
    return "Curve Error.";
}

bool finite(const vz_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Zero when a curve can be built from the input, else the failure kind.
int validate(int degree, const std::vector<vz_Vector>& points, const std::vector<double>* weights,
             const std::vector<double>& knots) {
    const std::size_t n = points.size();
    if (degree < 1 || n < static_cast<std::size_t>(degree) + 1) return VZ_CURVEERR_COUNT;
    if (knots.size() != n + static_cast<std::size_t>(degree) + 1) return VZ_CURVEERR_KNOTCOUNT;
    for (std::size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i])) return VZ_CURVEERR_KNOTS;
        if (i > 0 && knots[i] < knots[i - 1]) return VZ_CURVEERR_KNOTS;
    }
    const double start = knots[static_cast<std::size_t>(degree)];
    const double end = knots[n];
    if (!(start < end) || !std::isfinite(knots.back() - knots.front())) return VZ_CURVEERR_KNOTS;
    // A value repeated degree + 1 times inside the domain would break the
    // curve apart there; nowhere may a value repeat more often.
    std::size_t run = 1;
    for (std::size_t i = 1; i <= knots.size(); ++i) {
        if (i < knots.size() && knots[i] == knots[i - 1]) {
            ++run;
            continue;
        }
        const double value = knots[i - 1];
        const std::size_t limit = (value > start && value < end) ? static_cast<std::size_t>(degree)
                                                                  : static_cast<std::size_t>(degree) + 1;
        if (run > limit) return VZ_CURVEERR_KNOTS;
        run = 1;
    }
    if (weights != nullptr) {
        if (weights->size() != n) return VZ_CURVEERR_WEIGHT;
        for (double w : *weights)
            if (!(w > 0.0) || !std::isfinite(w)) return VZ_CURVEERR_WEIGHT;
    }
    // The homogeneous form w x must stay finite too.
    for (std::size_t i = 0; i < n; ++i)
        if (!finite(points[i]) || !finite(points[i] * (weights ? (*weights)[i] : 1.0))) return VZ_CURVEERR_COORD;
    return 0;
}

double distanceToSegment(const vz_Vector& p, const vz_Vector& a, const vz_Vector& b) {
    const vz_Vector ab = b - a;
    const double len2 = ab.lengthSq();
    double t = len2 > 0.0 ? dot(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return (p - (a + ab * t)).length();
}

// Five-point Gauss-Legendre rule on [a, b].
template <class F>
double gauss5(const F& f, double a, double b) {
    static const double x[3] = {0.0, 0.5384693101056831, 0.9061798459386640};
    static const double w[3] = {0.5688888888888889, 0.4786286704993665, 0.2369268850561891};
    const double m = 0.5 * (a + b);
    const double h = 0.5 * (b - a);
    double sum = w[0] * f(m);
    for (int i = 1; i < 3; ++i) sum += w[i] * (f(m - h * x[i]) + f(m + h * x[i]));
    return sum * h;
}

// Pieces one span's integration may split into, whatever the tolerance.
constexpr int kMaxIntegrationPieces = 1 << 14;
// Rounding noise of a speed computed from coordinates of size s is a few
// units in the last place of s per unit parameter: tolerances are floored to
// this many ulps of the largest coordinate, so they can be met.
constexpr double kNoiseUlps = 256.0;

// Halves [a, b] until the two halves agree with the whole within the
// tolerance; `budget` counts down the pieces left to split.
template <class F>
double adaptiveGauss(const F& f, double a, double b, double whole, double tolerance, int depth, int& budget) {
    const double m = 0.5 * (a + b);
    const double left = gauss5(f, a, m);
    const double right = gauss5(f, m, b);
    // Below a few units in the last place the halves cannot agree any better:
    // a tolerance finer than that would only burn evaluations.
    const double reachable = std::max(tolerance, 1e-14 * std::fabs(left + right));
    if (depth >= vz_curve_detail::kMaxSubdivisionDepth || budget <= 0 || !std::isfinite(left + right) ||
        std::fabs(left + right - whole) <= reachable)
        return left + right;
    --budget;
    const double first = adaptiveGauss(f, a, m, left, 0.5 * tolerance, depth + 1, budget);
    return first + adaptiveGauss(f, m, b, right, 0.5 * tolerance, depth + 1, budget);
}

}  // namespace

bool vz_Curve::refuse(const char* method, vz_CurveError code) {
    putError("vz_Curve", method, static_cast<int>(code), messageOf(code));
    return false;
}

// --- definition ---------------------------------------------------------------

bool vz_Curve::setBezier(const std::vector<vz_Vector>& points) {
    if (points.size() < 2) return refuse("setBezier", VZ_CURVEERR_COUNT);
    const int p = static_cast<int>(points.size()) - 1;
    std::vector<double> k(2 * points.size(), 0.0);
    std::fill(k.begin() + p + 1, k.end(), 1.0);
    const int code = validate(p, points, nullptr, k);
    if (code != 0) return refuse("setBezier", static_cast<vz_CurveError>(code));
    adopt(p, std::move(k), vz_curve_detail::homogeneous(points, nullptr));
    return true;
}

bool vz_Curve::setBSpline(int newDegree, const std::vector<vz_Vector>& points, const std::vector<double>& newKnots) {
    const int code = validate(newDegree, points, nullptr, newKnots);
    if (code != 0) return refuse("setBSpline", static_cast<vz_CurveError>(code));
    adopt(newDegree, std::vector<double>(newKnots), vz_curve_detail::homogeneous(points, nullptr));
    return true;
}

bool vz_Curve::setUniformBSpline(int newDegree, const std::vector<vz_Vector>& points) {
    if (newDegree < 1 || points.size() < static_cast<std::size_t>(newDegree) + 1)
        return refuse("setUniformBSpline", VZ_CURVEERR_COUNT);
    const std::vector<double> k = vz_curve_detail::clampedUniformKnots(newDegree, static_cast<int>(points.size()));
    const int code = validate(newDegree, points, nullptr, k);
    if (code != 0) return refuse("setUniformBSpline", static_cast<vz_CurveError>(code));
    adopt(newDegree, std::vector<double>(k), vz_curve_detail::homogeneous(points, nullptr));
    return true;
}

bool vz_Curve::setNurbs(int newDegree, const std::vector<vz_Vector>& points, const std::vector<double>& weights,
                        const std::vector<double>& newKnots) {
    const int code = validate(newDegree, points, &weights, newKnots);
    if (code != 0) return refuse("setNurbs", static_cast<vz_CurveError>(code));
    adopt(newDegree, std::vector<double>(newKnots), vz_curve_detail::homogeneous(points, &weights));
    return true;
}

bool vz_Curve::setControlPoint(int index, const vz_Vector& point) {
    if (index < 0 || index >= getControlPointCount()) return refuse("setControlPoint", VZ_CURVEERR_ARGUMENT);
    double* c = &controls[4 * static_cast<std::size_t>(index)];
    if (!finite(point) || !finite(point * c[3])) return refuse("setControlPoint", VZ_CURVEERR_COORD);
    c[0] = point.x * c[3];
    c[1] = point.y * c[3];
    c[2] = point.z * c[3];
    return true;
}

bool vz_Curve::setWeight(int index, double weight) {
    if (index < 0 || index >= getControlPointCount()) return refuse("setWeight", VZ_CURVEERR_ARGUMENT);
    if (!(weight > 0.0) || !std::isfinite(weight)) return refuse("setWeight", VZ_CURVEERR_WEIGHT);
    double* c = &controls[4 * static_cast<std::size_t>(index)];
    const double scale = weight / c[3];
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(c[i] * scale)) return refuse("setWeight", VZ_CURVEERR_COORD);
    for (int i = 0; i < 3; ++i) c[i] *= scale;
    c[3] = weight;
    updateRational();
    return true;
}

void vz_Curve::clear() {
    degree = 0;
    knots.clear();
    controls.clear();
    rational = false;
}

void vz_Curve::adopt(int newDegree, std::vector<double>&& newKnots, std::vector<double>&& newControls) {
    degree = newDegree;
    knots = std::move(newKnots);
    controls = std::move(newControls);
    updateRational();
}

double vz_Curve::coordinateScale() const {
    double scale = 0.0;
    for (std::size_t i = 0; i + 3 < controls.size(); i += 4)
        for (int k = 0; k < 3; ++k) scale = std::max(scale, std::fabs(controls[i + k] / controls[i + 3]));
    return scale;
}

void vz_Curve::updateRational() {
    rational = false;
    for (std::size_t i = 3; i < controls.size(); i += 4)
        if (controls[i] != 1.0) rational = true;
}

// --- what it is -----------------------------------------------------------------

vz_Vector vz_Curve::getControlPoint(int index) const {
    if (index < 0 || index >= getControlPointCount()) return vz_Vector();
    const double* c = &controls[4 * static_cast<std::size_t>(index)];
    return vz_Vector(c[0] / c[3], c[1] / c[3], c[2] / c[3]);
}

double vz_Curve::getWeight(int index) const {
    if (index < 0 || index >= getControlPointCount()) return 0.0;
    return controls[4 * static_cast<std::size_t>(index) + 3];
}

double vz_Curve::getStart() const { return isEmpty() ? 0.0 : knots[static_cast<std::size_t>(degree)]; }

double vz_Curve::getEnd() const {
    return isEmpty() ? 0.0 : knots[static_cast<std::size_t>(getControlPointCount())];
}

std::vector<double> vz_Curve::getBreakpoints() const {
    std::vector<double> out;
    if (isEmpty()) return out;
    const double start = getStart();
    const double end = getEnd();
    out.push_back(start);
    for (double k : knots)
        if (k > out.back() && k < end) out.push_back(k);
    out.push_back(end);
    return out;
}

int vz_Curve::multiplicityOf(double u) const {
    return static_cast<int>(std::count(knots.begin(), knots.end(), u));
}

// --- evaluation -------------------------------------------------------------------

int vz_Curve::findSpan(double u) const {
    const int n = getControlPointCount();
    if (u >= knots[static_cast<std::size_t>(n)]) {
        int k = n - 1;
        while (knots[static_cast<std::size_t>(k)] >= knots[static_cast<std::size_t>(k) + 1]) --k;
        return k;
    }
    const auto first = knots.begin() + degree + 1;
    const auto last = knots.begin() + n + 1;
    return static_cast<int>(std::upper_bound(first, last, u) - knots.begin()) - 1;
}

bool vz_Curve::checkParameter(const char* method, double u) const {
    if (isEmpty()) return refuse(method, VZ_CURVEERR_EMPTY);
    if (!(u >= getStart() && u <= getEnd())) return refuse(method, VZ_CURVEERR_PARAM);
    return true;
}

void vz_Curve::pointUnchecked(double u, double out[3]) const {
    const int p = degree;
    const int span = findSpan(u);
    Scratch<3 * (vz_curve_detail::kStackDegree + 1)> scratch(3 * static_cast<std::size_t>(p + 1));
    double* basis = scratch.data();
    double* left = basis + p + 1;
    double* right = left + p + 1;
    vz_curve_detail::basisFunctions(knots.data(), span, p, u, basis, left, right);

    const double* c = &controls[4 * static_cast<std::size_t>(span - p)];
    double x = 0.0, y = 0.0, z = 0.0;
    if (!rational) {
        for (int j = 0; j <= p; ++j, c += 4) {
            x += basis[j] * c[0];
            y += basis[j] * c[1];
            z += basis[j] * c[2];
        }
        out[0] = x;
        out[1] = y;
        out[2] = z;
        return;
    }
    double w = 0.0;
    for (int j = 0; j <= p; ++j, c += 4) {
        x += basis[j] * c[0];
        y += basis[j] * c[1];
        z += basis[j] * c[2];
        w += basis[j] * c[3];
    }
    out[0] = x / w;
    out[1] = y / w;
    out[2] = z / w;
}

void vz_Curve::homogeneousDerivatives(double u, int order, double* d) const {
    const int p = degree;
    const int span = findSpan(u);
    const std::size_t rows = static_cast<std::size_t>(order) + 1;
    const std::size_t size = static_cast<std::size_t>(p + 1);
    Scratch<vz_curve_detail::kDerivativeScratch> scratch(rows * size + vz_curve_detail::derivativeWorkSize(p));
    double* ders = scratch.data();
    vz_curve_detail::basisDerivatives(knots.data(), span, p, u, order, ders, ders + rows * size);
    for (std::size_t k = 0; k < rows; ++k) {
        double acc[4] = {0.0, 0.0, 0.0, 0.0};
        const double* c = &controls[4 * static_cast<std::size_t>(span - p)];
        for (std::size_t j = 0; j < size; ++j, c += 4) {
            const double b = ders[k * size + j];
            for (int i = 0; i < 4; ++i) acc[i] += b * c[i];
        }
        for (int i = 0; i < 4; ++i) d[4 * k + static_cast<std::size_t>(i)] = acc[i];
    }
}

void vz_Curve::derivativesUnchecked(double u, int order, vz_Vector* out) const {
    double d[12];
    homogeneousDerivatives(u, order, d);
    const double w = d[3];
    const vz_Vector a0(d[0], d[1], d[2]);
    out[0] = a0 / w;
    if (order < 1) return;
    const vz_Vector a1(d[4], d[5], d[6]);
    const double w1 = d[7];
    out[1] = (a1 - out[0] * w1) / w;
    if (order < 2) return;
    const vz_Vector a2(d[8], d[9], d[10]);
    const double w2 = d[11];
    out[2] = (a2 - out[1] * (2.0 * w1) - out[0] * w2) / w;
}

bool vz_Curve::evaluate(double u, vz_Vector* point, vz_Vector* first, vz_Vector* second) const {
    if (!checkParameter("evaluate", u)) return false;
    const int order = second != nullptr ? 2 : (first != nullptr ? 1 : 0);
    vz_Vector d[3];
    derivativesUnchecked(u, order, d);
    if (point != nullptr) *point = d[0];
    if (first != nullptr) *first = d[1];
    if (second != nullptr) *second = d[2];
    return true;
}

vz_Vector vz_Curve::pointAt(double u) const {
    if (!checkParameter("pointAt", u)) return vz_Vector();
    double p[3];
    pointUnchecked(u, p);
    return vz_Vector(p[0], p[1], p[2]);
}

vz_Vector vz_Curve::tangentAt(double u) const {
    if (!checkParameter("tangentAt", u)) return vz_Vector();
    vz_Vector d[2];
    derivativesUnchecked(u, 1, d);
    const double len = d[1].length();
    return len > 0.0 ? d[1] / len : vz_Vector();
}

double vz_Curve::curvatureAt(double u) const {
    if (!checkParameter("curvatureAt", u)) return 0.0;
    vz_Vector d[3];
    derivativesUnchecked(u, 2, d);
    const double speed = d[1].length();
    if (!(speed > 0.0)) return 0.0;
    return cross(d[1], d[2]).length() / (speed * speed * speed);
}

double vz_Curve::speedAt(double u) const {
    vz_Vector d[2];
    derivativesUnchecked(u, 1, d);
    return d[1].length();
}

// --- measures ---------------------------------------------------------------------

double vz_Curve::arcLength(double tolerance) const {
    if (isEmpty()) {
        refuse("arcLength", VZ_CURVEERR_EMPTY);
        return -1.0;
    }
    return arcLength(getStart(), getEnd(), tolerance);
}

double vz_Curve::arcLength(double u0, double u1, double tolerance) const {
    if (!checkParameter("arcLength", u0) || !checkParameter("arcLength", u1)) return -1.0;
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
        refuse("arcLength", VZ_CURVEERR_ARGUMENT);
        return -1.0;
    }
    if (u1 < u0) std::swap(u0, u1);
    if (u1 == u0) return 0.0;
    tolerance = std::max(tolerance, kNoiseUlps * std::numeric_limits<double>::epsilon() * coordinateScale());
    // The speed is smooth inside a span but may kink at a breakpoint: each
    // span is integrated on its own, with its share of the tolerance.
    // Speeds are measured in units of the largest coordinate, so that their
    // squares cannot overflow on curves of huge coordinates.
    const double scale = coordinateScale() > 0.0 ? coordinateScale() : 1.0;
    const auto speed = [this, scale](double u) {
        vz_Vector d[2];
        derivativesUnchecked(u, 1, d);
        return (d[1] / scale).length() * scale;
    };
    const std::vector<double> breaks = getBreakpoints();
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        const double a = std::max(u0, breaks[i]);
        const double b = std::min(u1, breaks[i + 1]);
        if (!(a < b)) continue;
        const double share = tolerance * (b - a) / (u1 - u0);
        int budget = kMaxIntegrationPieces;
        total += adaptiveGauss(speed, a, b, gauss5(speed, a, b), share, 0, budget);
    }
    if (!std::isfinite(total)) {
        refuse("arcLength", VZ_CURVEERR_RANGE);
        return -1.0;
    }
    return total;
}

double vz_Curve::parameterAtLength(double length, double tolerance) const {
    const double total = arcLength(tolerance);
    if (total < 0.0) return getStart();
    if (!(length >= 0.0 && length <= total)) {
        refuse("parameterAtLength", VZ_CURVEERR_PARAM);
        return getStart();
    }
    double lo = getStart();
    double hi = getEnd();
    if (length == 0.0) return lo;
    if (length == total) return hi;
    // Newton on the length with the speed as slope, kept inside a shrinking
    // bracket so a standing or turning curve cannot throw it out.
    double u = lo + (hi - lo) * length / total;
    double reached = arcLength(lo, u, tolerance);
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double f = reached - length;
        if (std::fabs(f) <= tolerance) break;
        if (f > 0.0) hi = u; else lo = u;
        const double speed = speedAt(u);
        double next = speed > 0.0 ? u - f / speed : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (next == u) break;
        const double step = arcLength(std::min(u, next), std::max(u, next), 0.25 * tolerance);
        reached += next > u ? step : -step;
        u = next;
    }
    return u;
}

// --- tessellation -------------------------------------------------------------------

namespace {

constexpr double kProbeShare = 0.8;
constexpr double kSmallestRelativeTolerance = 1e-9;
// The estimate of the pieces a span needs: samples of the bend per span,
// the share of the tolerance it aims at (below the probes' share, so that
// the probes rarely halve a piece it made), and a bound on its pieces.
constexpr int kEstimateSamples = 16;
constexpr double kEstimateShare = 0.6;
constexpr int kMaxEstimatedPieces = 1 << 16;

// Room kept in the output budget for the halvings still pending when it
// runs out (one parameter each, at most one per level).
constexpr std::size_t kBudgetMargin = 2 * vz_curve_detail::kMaxSubdivisionDepth + 2;

// Works on positions divided by the curve's largest coordinate (and the
// tolerance likewise), so no distance it measures can overflow.
struct Tessellator {
    const vz_Curve& curve;
    double scale;
    double tolerance;  // in units of scale
    std::vector<double>* out;

    vz_Vector at(double u) const {
        double p[3];
        curve.pointUnchecked(u, p);
        return vz_Vector(p[0] / scale, p[1] / scale, p[2] / scale);
    }

    // Appends the parameters after a up to and including b.
    void refine(double a, const vz_Vector& pa, double b, const vz_Vector& pb, int depth) {
        const double m = 0.5 * (a + b);
        const vz_Vector pm = at(m);
        double error = distanceToSegment(pm, pa, pb);
        if (error <= tolerance) error = std::max(error, distanceToSegment(at(0.5 * (a + m)), pa, pb));
        if (error <= tolerance) error = std::max(error, distanceToSegment(at(0.5 * (m + b)), pa, pb));
        // A NaN error (never expected on scaled positions) ends the halving too.
        if (!(error > tolerance) || depth >= vz_curve_detail::kMaxSubdivisionDepth ||
            out->size() + kBudgetMargin >= static_cast<std::size_t>(vz_Curve::kMaxTessellationPoints) ||
            !(m > a && m < b)) {
            out->push_back(b);
            return;
        }
        refine(a, pa, m, pm, depth + 1);
        refine(m, pm, b, pb, depth + 1);
    }
};

}  // namespace

bool vz_Curve::tessellate(double chordTolerance, std::vector<double>* parameters) const {
    if (isEmpty()) return refuse("tessellate", VZ_CURVEERR_EMPTY);
    if (!(chordTolerance > 0.0) || !std::isfinite(chordTolerance) || parameters == nullptr)
        return refuse("tessellate", VZ_CURVEERR_ARGUMENT);
    // Positions are drawn in single precision: a tolerance below a
    // billionth of the curve's extent is raised to that, which also bounds
    // the number of segments.
    // The whole computation runs on coordinates divided by the largest one.
    const double scale = coordinateScale() > 0.0 ? coordinateScale() : 1.0;
    double extent = 0.0;
    for (int i = 1; i < getControlPointCount(); ++i)
        extent = std::max(extent, (getControlPoint(i) / scale - getControlPoint(0) / scale).length());
    chordTolerance = std::max(chordTolerance / scale, kSmallestRelativeTolerance * extent);
    if (!(chordTolerance > 0.0)) chordTolerance = kSmallestRelativeTolerance;
    std::vector<double> result;
    // Three probes can miss the peak of a lopsided bulge by a few per cent:
    // they are held to a tighter bound than the one promised.
    Tessellator t{*this, scale, kProbeShare * chordTolerance, &result};
    const std::vector<double> breaks = getBreakpoints();
    result.push_back(breaks.front());
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        const double a = breaks[i];
        const double b = breaks[i + 1];
        if (degree == 1) {
            result.push_back(b);
            continue;
        }
        // A short chord strays by about h^2 |C''| / 8 from the curve, where
        // h is its parameter step and C'' is taken across the tangent. Steps
        // that spread sqrt(|C''|) evenly give every chord the same error and
        // the fewest chords; the probes then refine what the estimate missed.
        // At least two pieces per span: a symmetric arc (a closed loop, an S)
        // can put all three probes of the whole span on its chord.
        double g[kEstimateSamples + 1];
        double cumulative[kEstimateSamples + 1];
        for (int k = 0; k <= kEstimateSamples; ++k) {
            vz_Vector d[3];
            derivativesUnchecked(a + (b - a) * k / kEstimateSamples, 2, d);
            d[1] = d[1] / scale;
            d[2] = d[2] / scale;
            const double speed2 = d[1].lengthSq();
            const vz_Vector across = speed2 > 0.0 ? d[2] - d[1] * (dot(d[1], d[2]) / speed2) : d[2];
            g[k] = std::sqrt(across.length() / (8.0 * kEstimateShare * chordTolerance));
            cumulative[k] = k == 0 ? 0.0 : cumulative[k - 1] + 0.5 * (g[k] + g[k - 1]) * (b - a) / kEstimateSamples;
        }
        // Derivatives beyond double range (huge coordinates on a short span)
        // leave the estimate undefined: two pieces, and the probes refine.
        const bool estimated = std::isfinite(cumulative[kEstimateSamples]);
        const double total = estimated ? cumulative[kEstimateSamples] : 0.0;
        // The spans left share what remains of the output budget.
        const double share = std::floor(double(vz_Curve::kMaxTessellationPoints - static_cast<int>(result.size())) /
                                        double(breaks.size() - 1 - i));
        const double cap = std::clamp(share, 2.0, double(kMaxEstimatedPieces));
        const int pieces = static_cast<int>(std::clamp(std::ceil(total), 2.0, cap));
        double previous = a;
        vz_Vector previousPoint = t.at(a);
        int k = 0;
        for (int j = 1; j <= pieces; ++j) {
            double next = b;
            // Out of budget: the rest of the span is one chord.
            const bool spent = result.size() + (breaks.size() - 2 - i) + kBudgetMargin >=
                               static_cast<std::size_t>(vz_Curve::kMaxTessellationPoints);
            if (spent) j = pieces;
            if (j < pieces) {
                const double target = total * j / pieces;
                while (k + 1 < kEstimateSamples && cumulative[k + 1] < target) ++k;
                const double span = cumulative[k + 1] - cumulative[k];
                const double f = span > 0.0 ? std::clamp((target - cumulative[k]) / span, 0.0, 1.0) : 0.0;
                next = a + (b - a) * (k + f) / kEstimateSamples;
                if (total <= 0.0) next = a + (b - a) * j / pieces;
            }
            if (!(next > previous)) continue;
            const vz_Vector nextPoint = t.at(next);
            t.refine(previous, previousPoint, next, nextPoint, 1);
            previous = next;
            previousPoint = nextPoint;
        }
    }
    *parameters = std::move(result);
    return true;
}

double vz_Curve::chordError(const std::vector<double>& parameters, int probes) const {
    if (isEmpty() || parameters.size() < 2 || probes < 1) return 0.0;
    const double start = getStart();
    const double end = getEnd();
    double worst = 0.0;
    vz_Vector prev = pointAt(std::clamp(parameters[0], start, end));
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        const double a = std::clamp(parameters[i - 1], start, end);
        const double b = std::clamp(parameters[i], start, end);
        const vz_Vector next = pointAt(b);
        for (int s = 1; s <= probes; ++s) {
            double p[3];
            pointUnchecked(a + (b - a) * s / (probes + 1), p);
            worst = std::max(worst, distanceToSegment(vz_Vector(p[0], p[1], p[2]), prev, next));
        }
        prev = next;
    }
    return worst;
}
