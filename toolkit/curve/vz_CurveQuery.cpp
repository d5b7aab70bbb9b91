// SPDX-License-Identifier: MIT
// Queries that search the curve as a whole: the closest point, and the
// frames that ride along it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/curve/vz_Curve.h>

namespace {

// Pieces the closest-point search may split, whatever the curve and target:
// the search then keeps the best point found (the near-ties that exhaust it,
// a target on a circle's axis, lie within rounding of each other).
constexpr int kMaxClosestPieces = 1 << 13;
// A piece whose control polygon is straight to this share of its chord (and
// runs along it in order) has one distance minimum at most for any target
// farther than that share: it is left to Newton instead of being split.
constexpr double kFlatShare = 1e-3;
// Splits of one piece, at most (its parameter then shrinks by 2^-40).
constexpr int kMaxPieceDepth = 40;
// Newton steps from each candidate.
constexpr int kNewtonSteps = 30;

// A Bezier piece of the curve over [a, b]: homogeneous control points with
// coordinates divided by the search's scale, and the squared distance from
// the target to the box around its (projected) control points, which holds
// the piece, weights being positive.
struct Piece {
    double a = 0.0, b = 0.0;
    std::vector<double> h;  // 4 per control point
    double lower = 0.0;
    bool flat = false;
    int depth = 0;
};

struct ByLower {
    bool operator()(const Piece& x, const Piece& y) const { return x.lower > y.lower; }
};

void bound(Piece& piece, const double target[3]) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t i = 0; i + 3 < piece.h.size(); i += 4)
        for (int k = 0; k < 3; ++k) {
            const double c = piece.h[i + k] / piece.h[i + 3];
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
        }
    piece.lower = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double gap = std::max({lo[k] - target[k], target[k] - hi[k], 0.0});
        piece.lower += gap * gap;
    }
    // Flat: every control point near the chord, in order along it.
    const std::size_t n = piece.h.size() / 4;
    const auto at = [&](std::size_t i) {
        const double* h = &piece.h[4 * i];
        return vz_Vector(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    };
    const vz_Vector a = at(0), chord = at(n - 1) - a;
    const double length2 = chord.lengthSq();
    piece.flat = length2 > 0.0;
    double along = 0.0;
    for (std::size_t i = 1; i < n && piece.flat; ++i) {
        const vz_Vector d = at(i) - a;
        const double s = dot(d, chord);
        const double off2 = (d - chord * (s / length2)).lengthSq();
        piece.flat = s >= along && off2 <= kFlatShare * kFlatShare * length2;
        along = s;
    }
}

// De Casteljau at the middle: left keeps the first half, right the second.
void halve(const Piece& p, Piece& left, Piece& right) {
    const std::size_t n = p.h.size() / 4;
    std::vector<double> work(p.h);
    left.h.assign(p.h.size(), 0.0);
    right.h.assign(p.h.size(), 0.0);
    for (std::size_t level = 0; level < n; ++level) {
        for (int c = 0; c < 4; ++c) {
            left.h[4 * level + c] = work[c];
            right.h[4 * (n - 1 - level) + c] = work[4 * (n - 1 - level) + c];
        }
        for (std::size_t i = 0; i + 1 < n - level; ++i)
            for (int c = 0; c < 4; ++c) work[4 * i + c] = 0.5 * (work[4 * i + c] + work[4 * (i + 1) + c]);
    }
    const double m = 0.5 * (p.a + p.b);
    left.a = p.a;
    left.b = m;
    right.a = m;
    right.b = p.b;
    left.depth = right.depth = p.depth + 1;
}

double distanceSq(const double* h, const double target[3]) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double e = h[k] / h[3] - target[k];
        d += e * e;
    }
    return d;
}

}  // namespace

bool vz_Curve::closestPoint(const vz_Vector& target, double* u, vz_Vector* point) const {
    const char* method = "closestPoint";
    if (isEmpty()) return refuse(method, VZ_CURVEERR_EMPTY);
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return refuse(method, VZ_CURVEERR_COORD);
    // Everything is measured in units of the largest coordinate of the
    // curve and the target, so squared distances stay in range.
    double scale = std::max({coordinateScale(), std::fabs(target.x), std::fabs(target.y), std::fabs(target.z)});
    if (!(scale > 0.0)) scale = 1.0;
    const double goal[3] = {target.x / scale, target.y / scale, target.z / scale};

    // The Bezier pieces: every inner breakpoint raised to multiplicity degree.
    vz_Curve c = *this;
    const std::vector<double> breaks = getBreakpoints();
    for (std::size_t i = 1; i + 1 < breaks.size(); ++i) {
        const int s = c.multiplicityOf(breaks[i]);
        if (s < degree) c.insertKnot(breaks[i], degree - s);
    }
    std::priority_queue<Piece, std::vector<Piece>, ByLower> open;
    double bestU = getStart();
    double bestD = HUGE_VAL;
    auto consider = [&](double t, double d) {
        if (d < bestD) {
            bestD = d;
            bestU = t;
        }
    };
    const std::size_t stride = 4 * static_cast<std::size_t>(degree + 1);
    for (int k = degree; k < c.getControlPointCount(); ++k) {
        Piece piece;
        piece.a = c.knots[static_cast<std::size_t>(k)];
        piece.b = c.knots[static_cast<std::size_t>(k) + 1];
        if (!(piece.a < piece.b)) continue;
        const double* first = &c.controls[4 * static_cast<std::size_t>(k - degree)];
        piece.h.assign(first, first + stride);
        for (std::size_t i = 0; i < piece.h.size(); i += 4)
            for (int j = 0; j < 3; ++j) piece.h[i + j] /= scale;
        consider(piece.a, distanceSq(&piece.h[0], goal));
        consider(piece.b, distanceSq(&piece.h[stride - 4], goal));
        bound(piece, goal);
        open.push(std::move(piece));
    }

    // f(t) = C'(t) . (C(t) - P), in scaled units; false where it leaves
    // double range (huge derivatives on a short span).
    const auto slopeAt = [&](double t, double* f, double* df, double* d2) {
        vz_Vector d[3];
        derivativesUnchecked(t, 2, d);
        const vz_Vector diff = d[0] / scale - vz_Vector(goal[0], goal[1], goal[2]);
        const vz_Vector d1 = d[1] / scale, dd = d[2] / scale;
        *f = dot(d1, diff);
        *df = dot(dd, diff) + d1.lengthSq();
        *d2 = diff.lengthSq();
        return std::isfinite(*f) && std::isfinite(*df) && std::isfinite(*d2);
    };
    // The minimum of the distance on a flat piece [lo, hi]: at an end where
    // f points outwards, else at the root of f, found by Newton kept inside
    // a bracket that bisection shrinks whenever a step would leave it (so
    // no NaN or outside parameter reaches the span search).
    const auto polish = [&](double t, double lo, double hi) {
        double flo, dlo, d2lo, fhi, dhi, d2hi;
        // At a breakpoint the span search takes the span to the right: the
        // piece's own slope at its end is taken a rounding step inside.
        if (!slopeAt(lo, &flo, &dlo, &d2lo) || !slopeAt(std::nextafter(hi, lo), &fhi, &dhi, &d2hi)) return;
        consider(lo, d2lo);
        consider(hi, d2hi);
        if (!(flo < 0.0 && fhi > 0.0)) return;  // no interior minimum
        for (int iteration = 0; iteration < kNewtonSteps; ++iteration) {
            double f, df, d2;
            if (!slopeAt(t, &f, &df, &d2)) return;
            if (d2 <= bestD * (1.0 + 1e-14)) {
                // Near a minimum squared distances differ by less than their
                // rounding: the root is taken where it is not measurably farther.
                bestD = std::min(bestD, d2);
                bestU = t;
            }
            if (f == 0.0) return;
            if (f < 0.0) lo = t; else hi = t;
            double next = df > 0.0 ? t - f / df : 0.5 * (lo + hi);
            if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
            if (std::fabs(next - t) <= 4e-16 * std::max(std::fabs(t), std::fabs(hi - lo)) || !(hi > lo)) return;
            t = next;
        }
    };

    int splits = 0;
    while (!open.empty()) {
        const Piece piece = open.top();
        open.pop();
        // Nothing left can come nearer than the best by more than rounding.
        if (piece.lower >= bestD * (1.0 - 1e-12)) break;
        if (piece.flat || piece.depth >= kMaxPieceDepth || splits >= kMaxClosestPieces) {
            // Newton starts where the target projects onto the chord.
            const double* h0 = &piece.h[0];
            const double* h1 = &piece.h[stride - 4];
            const vz_Vector a(h0[0] / h0[3], h0[1] / h0[3], h0[2] / h0[3]);
            const vz_Vector chord = vz_Vector(h1[0] / h1[3], h1[1] / h1[3], h1[2] / h1[3]) - a;
            const double length2 = chord.lengthSq();
            const double f = length2 > 0.0
                                 ? std::clamp(dot(vz_Vector(goal[0], goal[1], goal[2]) - a, chord) / length2, 0.0, 1.0)
                                 : 0.5;
            polish(piece.a + (piece.b - piece.a) * f, piece.a, piece.b);
            continue;
        }
        ++splits;
        Piece left, right;
        halve(piece, left, right);
        consider(left.b, distanceSq(&left.h[stride - 4], goal));
        bound(left, goal);
        bound(right, goal);
        open.push(std::move(left));
        open.push(std::move(right));
    }
    if (!std::isfinite(bestD)) return refuse(method, VZ_CURVEERR_RANGE);
    if (u != nullptr) *u = bestU;
    if (point != nullptr) {
        double p[3];
        pointUnchecked(bestU, p);
        *point = vz_Vector(p[0], p[1], p[2]);
    }
    return true;
}

// --- frames -------------------------------------------------------------------------

namespace {

// Steps of the rotation-minimising carry per span.
constexpr int kFrameStepsPerSpan = 64;

// Divided by its largest component first, so that neither huge nor tiny
// (subnormal) components lose the direction in their squares.
vz_Vector unit(const vz_Vector& v) {
    const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(m > 0.0) || !std::isfinite(m)) return vz_Vector();
    const vz_Vector w = v / m;
    return w / w.length();
}

// The unit vector most across t (t unit): the axis least along it, made
// perpendicular.
vz_Vector across(const vz_Vector& t) {
    const double ax = std::fabs(t.x), ay = std::fabs(t.y), az = std::fabs(t.z);
    const vz_Vector axis = ax <= ay && ax <= az ? vz_Vector(1, 0, 0) : (ay <= az ? vz_Vector(0, 1, 0) : vz_Vector(0, 0, 1));
    return unit(axis - t * dot(axis, t));
}

}  // namespace

bool vz_Curve::frameAtUnchecked(double u, vz_CurveFrameKind kind, const vz_CurveFrame* carried, double scale,
                                vz_CurveFrame* out) const {
    vz_Vector d[3];
    derivativesUnchecked(u, 2, d);
    const vz_Vector t = unit(d[1]);
    if (!(t.lengthSq() > 0.5) || !std::isfinite(t.x + t.y + t.z)) return false;
    out->point = d[0];
    out->tangent = t;
    vz_Vector n;
    if (kind == VZ_CURVEFRAME_FRENET) {
        // The part of C'' across the tangent; a straight piece has none, and
        // where it is as small as rounding (curvature below a billionth of
        // the inverse extent, as at a spline's natural end) its direction is
        // noise: there the carried normal is taken.
        // Measured on C' and C'' divided by C''s largest component m, the
        // curvature is |bend| / (|a|^2 m) with a = C' / m.
        const double m = std::max({std::fabs(d[1].x), std::fabs(d[1].y), std::fabs(d[1].z)});
        const vz_Vector a = d[1] / m, b = d[2] / m;
        const vz_Vector bend = b - t * dot(b, t);
        // A bend lost in the cancellation of C'' along the tangent is noise too.
        if (bend.length() * scale > 1e-9 * a.lengthSq() * m && bend.length() > 1e-8 * b.length()) n = unit(bend);
    }
    if (n.lengthSq() == 0.0) {
        if (carried != nullptr) {
            // Double reflection (first in the chord's normal plane, then in
            // the plane that maps the reflected tangent onto the new one).
            const vz_Vector v1 = (out->point - carried->point) / scale;
            const double c1 = dot(v1, v1);
            vz_Vector r = carried->normal, tl = carried->tangent;
            if (c1 > 0.0) {
                r = r - v1 * (2.0 / c1 * dot(v1, r));
                tl = tl - v1 * (2.0 / c1 * dot(v1, tl));
            }
            const vz_Vector v2 = t - tl;
            const double c2 = dot(v2, v2);
            if (c2 > 0.0) r = r - v2 * (2.0 / c2 * dot(v2, r));
            n = unit(r - t * dot(r, t));
        }
        if (n.lengthSq() == 0.0) n = across(t);
    }
    // Once more across the tangent, against rounding in the steps above.
    n = unit(n - t * dot(n, t));
    if (n.lengthSq() == 0.0) n = across(t);
    out->normal = n;
    out->binormal = cross(t, n);
    return true;
}

bool vz_Curve::framesAt(const std::vector<double>& parameters, vz_CurveFrameKind kind,
                        std::vector<vz_CurveFrame>* frames) const {
    const char* method = "framesAt";
    if (isEmpty()) return refuse(method, VZ_CURVEERR_EMPTY);
    if (frames == nullptr || (kind != VZ_CURVEFRAME_FRENET && kind != VZ_CURVEFRAME_ROTATION_MINIMISING))
        return refuse(method, VZ_CURVEERR_ARGUMENT);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!(parameters[i] >= getStart() && parameters[i] <= getEnd())) return refuse(method, VZ_CURVEERR_PARAM);
        if (i > 0 && parameters[i] < parameters[i - 1]) return refuse(method, VZ_CURVEERR_ARGUMENT);
    }
    std::vector<vz_CurveFrame> out;
    out.reserve(parameters.size());
    const double scale = coordinateScale() > 0.0 ? coordinateScale() : 1.0;
    if (kind == VZ_CURVEFRAME_FRENET) {
        // Where the curve is straight the normal is carried from the last
        // frame, so a polyline-like run keeps its frame.
        for (double u : parameters) {
            vz_CurveFrame f;
            if (!frameAtUnchecked(u, kind, out.empty() ? nullptr : &out.back(), scale, &f))
                return refuse(method, VZ_CURVEERR_RANGE);
            out.push_back(f);
        }
        *frames = std::move(out);
        return true;
    }
    // The carry starts from the Frenet frame at the start and steps at most
    // 1/kFrameStepsPerSpan of a span between frames.
    vz_CurveFrame carried;
    if (!frameAtUnchecked(getStart(), VZ_CURVEFRAME_FRENET, nullptr, scale, &carried))
        return refuse(method, VZ_CURVEERR_RANGE);
    const std::vector<double> breaks = getBreakpoints();
    double at = getStart();
    std::size_t span = 0;
    for (double u : parameters) {
        while (at < u) {
            while (span + 2 < breaks.size() && breaks[span + 1] <= at) ++span;
            const double step = (breaks[span + 1] - breaks[span]) / kFrameStepsPerSpan;
            const double next = std::min({u, at + step, breaks[span + 1] > at ? breaks[span + 1] : u});
            vz_CurveFrame f;
            if (!(next > at) || !frameAtUnchecked(next, VZ_CURVEFRAME_ROTATION_MINIMISING, &carried, scale, &f))
                return refuse(method, VZ_CURVEERR_RANGE);
            carried = f;
            at = next;
        }
        out.push_back(carried);
    }
    *frames = std::move(out);
    return true;
}

bool vz_Curve::frameAt(double u, vz_CurveFrameKind kind, vz_CurveFrame* frame) const {
    if (!checkParameter("frameAt", u)) return false;
    if (frame == nullptr) return refuse("frameAt", VZ_CURVEERR_ARGUMENT);
    std::vector<vz_CurveFrame> one;
    if (!framesAt({u}, kind, &one)) return false;
    *frame = one.front();
    return true;
}

// --- intersections --------------------------------------------------------------------

void vz_Curve::bezierPieces(double scale, std::vector<double>* starts, std::vector<double>* ends,
                            std::vector<std::vector<double>>* pieces) const {
    vz_Curve c = *this;
    const std::vector<double> breaks = getBreakpoints();
    for (std::size_t i = 1; i + 1 < breaks.size(); ++i) {
        const int s = c.multiplicityOf(breaks[i]);
        if (s < degree) c.insertKnot(breaks[i], degree - s);
    }
    const std::size_t stride = 4 * static_cast<std::size_t>(degree + 1);
    for (int k = degree; k < c.getControlPointCount(); ++k) {
        const double a = c.knots[static_cast<std::size_t>(k)];
        const double b = c.knots[static_cast<std::size_t>(k) + 1];
        if (!(a < b)) continue;
        const double* first = &c.controls[4 * static_cast<std::size_t>(k - degree)];
        std::vector<double> h(first, first + stride);
        for (std::size_t i = 0; i < h.size(); i += 4)
            for (int j = 0; j < 3; ++j) h[i + j] /= scale;
        starts->push_back(a);
        ends->push_back(b);
        pieces->push_back(std::move(h));
    }
}

namespace {

// Splits of one search at most, whatever the input (pairs of pieces cost a
// Newton solve each, so the curve-curve search gets fewer).
constexpr int kMaxIntersectionPieces = 1 << 14;
constexpr int kMaxCrossingSplits = 1 << 12;

// Ascending, with values closer than `gap` merged into the first.
void mergeSorted(std::vector<double>& u, double gap) {
    std::sort(u.begin(), u.end());
    std::vector<double> out;
    for (double v : u)
        if (out.empty() || v - out.back() > gap) out.push_back(v);
    u = std::move(out);
}

}  // namespace

bool vz_Curve::intersectPlane(const vz_Vector& point, const vz_Vector& normal, std::vector<double>* parameters,
                              double tolerance) const {
    const char* method = "intersectPlane";
    if (isEmpty()) return refuse(method, VZ_CURVEERR_EMPTY);
    if (parameters == nullptr || !(tolerance > 0.0) || !std::isfinite(tolerance))
        return refuse(method, VZ_CURVEERR_ARGUMENT);
    const vz_Vector n = unit(normal);
    if (!std::isfinite(point.x + point.y + point.z) || n.lengthSq() == 0.0) return refuse(method, VZ_CURVEERR_COORD);
    double scale = std::max({coordinateScale(), std::fabs(point.x), std::fabs(point.y), std::fabs(point.z)});
    if (!(scale > 0.0)) scale = 1.0;
    const double offset = dot(n, point / scale);
    const double step = tolerance * (getEnd() - getStart());
    // Distances below rounding of the coordinates count as on the plane.
    const double onPlane = 64 * std::numeric_limits<double>::epsilon();

    std::vector<double> a, b;
    std::vector<std::vector<double>> h;
    bezierPieces(scale, &a, &b, &h);
    // Each piece as the Bernstein coefficients w d of the weighted signed
    // distance (the weight sum is positive, so its sign is the distance's).
    struct Span {
        double a, b;
        std::vector<double> c;  // per control point: w d, then w
    };
    std::vector<Span> work;
    for (std::size_t i = 0; i < h.size(); ++i) {
        Span s{a[i], b[i], {}};
        for (std::size_t j = 0; j < h[i].size(); j += 4) {
            const double w = h[i][j + 3];
            s.c.push_back(n.x * h[i][j] + n.y * h[i][j + 1] + n.z * h[i][j + 2] - offset * w);
            s.c.push_back(w);
        }
        work.push_back(std::move(s));
    }
    const auto distance = [&](double u) {
        double p[3];
        pointUnchecked(u, p);
        return dot(n, vz_Vector(p[0], p[1], p[2]) / scale) - offset;
    };
    std::vector<double> roots;
    int splits = 0;
    while (!work.empty()) {
        Span s = std::move(work.back());
        work.pop_back();
        const std::size_t m = s.c.size() / 2;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (std::size_t j = 0; j < m; ++j) {
            const double d = s.c[2 * j] / s.c[2 * j + 1];
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        if (lo > onPlane || hi < -onPlane) continue;  // wholly on one side
        if (lo >= -onPlane && hi <= onPlane) {  // lies in the plane
            roots.push_back(s.a);
            roots.push_back(s.b);
            continue;
        }
        // One sign change among the coefficients: at most one root, found
        // by bisection on the curve's own distance.
        int changes = 0;
        for (std::size_t j = 1; j < m; ++j)
            if ((s.c[2 * j] > 0) != (s.c[2 * j - 2] > 0)) ++changes;
        if (changes <= 1 || s.b - s.a <= step || splits >= kMaxIntersectionPieces) {
            double x = s.a, y = s.b;
            double fx = distance(x), fy = distance(std::nextafter(y, x));
            if (std::fabs(fx) <= onPlane) roots.push_back(x);
            if (std::fabs(fy) <= onPlane) roots.push_back(y);
            if (!((fx < 0) != (fy < 0)) || std::fabs(fx) <= onPlane || std::fabs(fy) <= onPlane) continue;
            // To the last bit: the tolerance only decides what merges.
            for (int k = 0; k < 1100; ++k) {
                const double mid = 0.5 * (x + y);
                if (!(mid > x && mid < y)) break;
                const double fm = distance(mid);
                if ((fm < 0) == (fx < 0)) {
                    x = mid;
                    fx = fm;
                } else {
                    y = mid;
                }
            }
            roots.push_back(0.5 * (x + y));
            continue;
        }
        ++splits;
        // De Casteljau at the middle on the homogeneous coefficients.
        Span left{s.a, 0.5 * (s.a + s.b), std::vector<double>(s.c.size())};
        Span right{left.b, s.b, std::vector<double>(s.c.size())};
        std::vector<double> w(s.c);
        for (std::size_t level = 0; level < m; ++level) {
            for (int k = 0; k < 2; ++k) {
                left.c[2 * level + k] = w[k];
                right.c[2 * (m - 1 - level) + k] = w[2 * (m - 1 - level) + k];
            }
            for (std::size_t i = 0; i + 1 < m - level; ++i)
                for (int k = 0; k < 2; ++k) w[2 * i + k] = 0.5 * (w[2 * i + k] + w[2 * (i + 1) + k]);
        }
        work.push_back(std::move(right));
        work.push_back(std::move(left));
    }
    mergeSorted(roots, 2 * step);
    *parameters = std::move(roots);
    return true;
}

bool vz_Curve::intersect(const vz_Curve& ca, const vz_Curve& cb, std::vector<std::pair<double, double>>* pairs,
                         double distance) {
    const char* method = "intersect";
    if (ca.isEmpty() || cb.isEmpty()) return refuse(method, VZ_CURVEERR_EMPTY);
    if (pairs == nullptr || !(distance > 0.0) || !std::isfinite(distance)) return refuse(method, VZ_CURVEERR_ARGUMENT);
    double scale = std::max(ca.coordinateScale(), cb.coordinateScale());
    if (!(scale > 0.0)) scale = 1.0;
    const double reach = distance / scale;
    struct Item {
        Piece p, q;
    };
    std::vector<Item> work;
    {
        std::vector<double> a0, a1, b0, b1;
        std::vector<std::vector<double>> ha, hb;
        ca.bezierPieces(scale, &a0, &a1, &ha);
        cb.bezierPieces(scale, &b0, &b1, &hb);
        for (std::size_t i = 0; i < ha.size(); ++i)
            for (std::size_t j = 0; j < hb.size(); ++j) {
                Item it;
                it.p.a = a0[i], it.p.b = a1[i], it.p.h = ha[i];
                it.q.a = b0[j], it.q.b = b1[j], it.q.h = hb[j];
                work.push_back(std::move(it));
            }
    }
    const double zero[3] = {0, 0, 0};
    const auto box = [](const Piece& p, double lo[3], double hi[3]) {
        for (int k = 0; k < 3; ++k) lo[k] = HUGE_VAL, hi[k] = -HUGE_VAL;
        for (std::size_t i = 0; i + 3 < p.h.size(); i += 4)
            for (int k = 0; k < 3; ++k) {
                const double c = p.h[i + k] / p.h[i + 3];
                lo[k] = std::min(lo[k], c);
                hi[k] = std::max(hi[k], c);
            }
    };
    // Newton on the squared distance |A(u) - B(v)|^2 (its gradient and
    // Gauss-Newton matrix), kept inside the two pieces.
    const auto solve = [&](const Piece& p, const Piece& q, double* u, double* v) {
        double s = 0.5 * (p.a + p.b), t = 0.5 * (q.a + q.b);
        for (int iteration = 0; iteration < 40; ++iteration) {
            vz_Vector da[2], db[2];
            ca.derivativesUnchecked(s, 1, da);
            cb.derivativesUnchecked(t, 1, db);
            const vz_Vector r = (da[0] - db[0]) / scale, ta = da[1] / scale, tb = db[1] / scale;
            const double g0 = dot(r, ta), g1 = -dot(r, tb);
            const double m00 = dot(ta, ta), m01 = -dot(ta, tb), m11 = dot(tb, tb);
            const double det = m00 * m11 - m01 * m01;
            if (!(std::fabs(det) > 1e-30 * m00 * m11) || !std::isfinite(det)) break;
            const double ds = (m11 * g0 - m01 * g1) / det, dt = (m00 * g1 - m01 * g0) / det;
            const double ns = std::clamp(s - ds, p.a, p.b), nt = std::clamp(t - dt, q.a, q.b);
            if (!std::isfinite(ns) || !std::isfinite(nt)) break;
            const bool done = std::fabs(ns - s) <= 1e-15 * (p.b - p.a + 1e-300) && std::fabs(nt - t) <= 1e-15 * (q.b - q.a + 1e-300);
            s = ns;
            t = nt;
            if (done) break;
        }
        double pa[3], pb[3];
        ca.pointUnchecked(s, pa);
        cb.pointUnchecked(t, pb);
        *u = s;
        *v = t;
        return (vz_Vector(pa[0], pa[1], pa[2]) / scale - vz_Vector(pb[0], pb[1], pb[2]) / scale).length() <= reach;
    };
    std::vector<std::pair<double, double>> found;
    int splits = 0;
    while (!work.empty()) {
        Item it = std::move(work.back());
        work.pop_back();
        double la[3], ha[3], lb[3], hb[3];
        box(it.p, la, ha);
        box(it.q, lb, hb);
        bool apart = false;
        for (int k = 0; k < 3; ++k) apart = apart || la[k] > hb[k] + reach || lb[k] > ha[k] + reach;
        if (apart) continue;
        bound(it.p, zero);
        bound(it.q, zero);
        const bool tiny = it.p.depth >= kMaxPieceDepth && it.q.depth >= kMaxPieceDepth;
        if ((it.p.flat && it.q.flat) || tiny || splits >= kMaxCrossingSplits) {
            double u, v;
            if (solve(it.p, it.q, &u, &v)) found.emplace_back(u, v);
            continue;
        }
        ++splits;
        // Split the piece that is not flat (the larger box when both bend).
        double sizeP = 0, sizeQ = 0;
        for (int k = 0; k < 3; ++k) sizeP += ha[k] - la[k], sizeQ += hb[k] - lb[k];
        const bool splitP = !it.p.flat && (it.q.flat || sizeP >= sizeQ);
        Item first, second;
        if (splitP) {
            halve(it.p, first.p, second.p);
            first.q = it.q;
            second.q = std::move(it.q);
        } else {
            halve(it.q, first.q, second.q);
            first.p = it.p;
            second.p = std::move(it.p);
        }
        work.push_back(std::move(second));
        work.push_back(std::move(first));
    }
    // One crossing found from several neighbouring pairs of pieces is one.
    std::sort(found.begin(), found.end());
    std::vector<std::pair<double, double>> out;
    const auto near = [&](const vz_Curve& c, double x, double y) {
        double px[3], py[3];
        c.pointUnchecked(x, px);
        c.pointUnchecked(y, py);
        return (vz_Vector(px[0], px[1], px[2]) / scale - vz_Vector(py[0], py[1], py[2]) / scale).length() <= reach;
    };
    // Sorted by u, the copies of one crossing sit together: each is checked
    // against the few kept before it (curves that overlap along a stretch
    // give a bounded run of pairs, not a quadratic merge).
    constexpr std::size_t kMergeWindow = 8;
    for (const auto& f : found) {
        bool same = false;
        for (std::size_t k = out.size(); k > 0 && k + kMergeWindow > out.size() && !same; --k)
            same = near(ca, out[k - 1].first, f.first) && near(cb, out[k - 1].second, f.second);
        if (!same) out.push_back(f);
    }
    *pairs = std::move(out);
    return true;
}
