// SPDX-License-Identifier: MIT
// The curve operations that change its representation but not its shape:
// knot insertion and removal, degree elevation, splitting; and the builders
// of interpolating curves, which assemble Bezier pieces and then remove the
// knots their continuity makes redundant.
#include <algorithm>
#include <cmath>
#include <utility>

#include <vz/curve/vz_Curve.h>
#include <vz/curve/vz_CurveSupport.h>

namespace {

// Index of the last knot not above u (knots[k] <= u < knots[k + 1] when u is
// below the last knot).
int spanForInsert(const std::vector<double>& knots, double u) {
    const int k = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
    return std::min(k, static_cast<int>(knots.size()) - 2);
}

// A tolerance for removals that should be exact: a few units in the last
// place of the largest homogeneous coordinate.
double exactnessTolerance(const std::vector<double>& controls) {
    double scale = 1.0;
    for (double c : controls) scale = std::max(scale, std::fabs(c));
    return 1e-11 * scale;
}

}  // namespace


void vz_Curve::insertUnchecked(double u, int k, int s, int r) {
    if (r <= 0) return;
    const int p = degree;
    const int n = getControlPointCount();
    const std::size_t m = knots.size();
    std::vector<double> newKnots(m + static_cast<std::size_t>(r));
    for (int i = 0; i <= k; ++i) newKnots[static_cast<std::size_t>(i)] = knots[static_cast<std::size_t>(i)];
    for (int i = 1; i <= r; ++i) newKnots[static_cast<std::size_t>(k + i)] = u;
    for (std::size_t i = static_cast<std::size_t>(k) + 1; i < m; ++i) newKnots[i + static_cast<std::size_t>(r)] = knots[i];

    std::vector<double> q(4 * static_cast<std::size_t>(n + r));
    auto P = [this](int i) { return &controls[4 * static_cast<std::size_t>(i)]; };
    auto Q = [&q](int i) { return &q[4 * static_cast<std::size_t>(i)]; };
    for (int i = 0; i <= k - p; ++i) std::copy(P(i), P(i) + 4, Q(i));
    for (int i = k - s; i < n; ++i) std::copy(P(i), P(i) + 4, Q(i + r));
    std::vector<double> rr(4 * static_cast<std::size_t>(p - s + 1));
    auto R = [&rr](int i) { return &rr[4 * static_cast<std::size_t>(i)]; };
    for (int i = 0; i <= p - s; ++i) std::copy(P(k - p + i), P(k - p + i) + 4, R(i));
    int L = k - p;
    for (int j = 1; j <= r; ++j) {
        L = k - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            const double a = knots[static_cast<std::size_t>(L + i)];
            const double alpha = (u - a) / (knots[static_cast<std::size_t>(i + k + 1)] - a);
            for (int c = 0; c < 4; ++c) R(i)[c] = alpha * R(i + 1)[c] + (1.0 - alpha) * R(i)[c];
        }
        std::copy(R(0), R(0) + 4, Q(L));
        std::copy(R(p - j - s), R(p - j - s) + 4, Q(k + r - j - s));
    }
    for (int i = L + 1; i < k - s; ++i) std::copy(R(i - L), R(i - L) + 4, Q(i));
    knots = std::move(newKnots);
    controls = std::move(q);
}

bool vz_Curve::insertKnot(double u, int times) {
    if (isEmpty()) return refuse("insertKnot", VZ_CURVEERR_EMPTY);
    if (times < 1) return refuse("insertKnot", VZ_CURVEERR_ARGUMENT);
    if (!(u > getStart() && u < getEnd())) return refuse("insertKnot", VZ_CURVEERR_PARAM);
    const int s = multiplicityOf(u);
    if (times > degree - s) return refuse("insertKnot", VZ_CURVEERR_KNOTS);
    insertUnchecked(u, spanForInsert(knots, u), s, times);
    return true;
}

int vz_Curve::removeKnot(double u, int times, double tolerance) {
    if (isEmpty()) return refuse("removeKnot", VZ_CURVEERR_EMPTY), 0;
    if (times < 1 || !(tolerance >= 0.0) || !std::isfinite(tolerance))
        return refuse("removeKnot", VZ_CURVEERR_ARGUMENT), 0;
    if (!(u > getStart() && u < getEnd())) return refuse("removeKnot", VZ_CURVEERR_PARAM), 0;
    const int s = multiplicityOf(u);
    if (s == 0) return refuse("removeKnot", VZ_CURVEERR_KNOTS), 0;
    const int num = std::min(times, s);

    // Removal as in the NURBS literature: new points are computed from both
    // ends of the affected run towards the middle, and a removal is kept
    // only where the two fronts meet within the tolerance.
    const int p = degree;
    const int n = getControlPointCount() - 1;  // last control index
    const int m = n + p + 1;                  // last knot index
    const int ord = p + 1;
    const int r = spanForInsert(knots, u);    // last index of u
    const int fout = (2 * r - s - p) / 2;
    int last = r - s;
    int first = r - p;
    std::vector<double> temp(4 * static_cast<std::size_t>(2 * p + 1));
    auto T = [&temp](int i) { return &temp[4 * static_cast<std::size_t>(i)]; };
    auto P = [this](int i) { return &controls[4 * static_cast<std::size_t>(i)]; };
    auto U = [this](int i) { return knots[static_cast<std::size_t>(i)]; };
    auto dist4 = [](const double* a, const double* b) {
        double d = 0.0;
        for (int c = 0; c < 4; ++c) d += (a[c] - b[c]) * (a[c] - b[c]);
        return std::sqrt(d);
    };
    int t = 0;
    for (; t < num; ++t) {
        const int off = first - 1;
        std::copy(P(off), P(off) + 4, T(0));
        std::copy(P(last + 1), P(last + 1) + 4, T(last + 1 - off));
        int i = first, j = last, ii = 1, jj = last - off;
        while (j - i > t) {
            const double alfi = (u - U(i)) / (U(i + ord + t) - U(i));
            const double alfj = (u - U(j - t)) / (U(j + ord) - U(j - t));
            for (int c = 0; c < 4; ++c) {
                T(ii)[c] = (P(i)[c] - (1.0 - alfi) * T(ii - 1)[c]) / alfi;
                T(jj)[c] = (P(j)[c] - alfj * T(jj + 1)[c]) / (1.0 - alfj);
            }
            ++i, ++ii, --j, --jj;
        }
        bool removable = false;
        if (j - i < t) {
            removable = dist4(T(ii - 1), T(jj + 1)) <= tolerance;
        } else {
            const double alfi = (u - U(i)) / (U(i + ord + t) - U(i));
            double blend[4];
            for (int c = 0; c < 4; ++c) blend[c] = alfi * T(ii + t + 1)[c] + (1.0 - alfi) * T(ii - 1)[c];
            removable = dist4(P(i), blend) <= tolerance;
        }
        if (!removable) break;
        i = first;
        j = last;
        while (j - i > t) {
            std::copy(T(i - off), T(i - off) + 4, P(i));
            std::copy(T(j - off), T(j - off) + 4, P(j));
            ++i, --j;
        }
        --first;
        ++last;
    }
    if (t == 0) return 0;
    for (int k = r + 1; k <= m; ++k) knots[static_cast<std::size_t>(k - t)] = knots[static_cast<std::size_t>(k)];
    int j = fout, i = fout;
    for (int k = 1; k < t; ++k) {
        if (k % 2 == 1) ++i; else --j;
    }
    for (int k = i + 1; k <= n; ++k, ++j) std::copy(P(k), P(k) + 4, P(j));
    knots.resize(knots.size() - static_cast<std::size_t>(t));
    controls.resize(controls.size() - 4 * static_cast<std::size_t>(t));
    updateRational();
    return t;
}

bool vz_Curve::split(double u, vz_Curve* before, vz_Curve* after) const {
    if (isEmpty()) return refuse("split", VZ_CURVEERR_EMPTY);
    if (!(u > getStart() && u < getEnd())) return refuse("split", VZ_CURVEERR_PARAM);
    vz_Curve c = *this;
    const int p = degree;
    const int s = c.multiplicityOf(u);
    c.insertUnchecked(u, spanForInsert(c.knots, u), s, p - s);
    // u now sits at knots a ... a + p - 1 and the curve passes through
    // control point a - 1 there.
    const int a = static_cast<int>(std::lower_bound(c.knots.begin(), c.knots.end(), u) - c.knots.begin());
    vz_Curve left, right;
    std::vector<double> lk(c.knots.begin(), c.knots.begin() + a + p);
    lk.push_back(u);
    left.adopt(p, std::move(lk), std::vector<double>(c.controls.begin(), c.controls.begin() + 4 * a));
    std::vector<double> rk;
    rk.push_back(u);
    rk.insert(rk.end(), c.knots.begin() + a, c.knots.end());
    right.adopt(p, std::move(rk), std::vector<double>(c.controls.begin() + 4 * (a - 1), c.controls.end()));
    if (before != nullptr) *before = std::move(left);
    if (after != nullptr) *after = std::move(right);
    return true;
}

namespace {

// Work (subsets times the de Boor steps of each) the blossom average of one
// control point may take: beyond it, at high degrees, the elevation goes
// through the Bezier pieces instead.
constexpr double kMaxBlossomWork = 1 << 16;

}  // namespace

bool vz_Curve::elevateDegree(int by) {
    if (isEmpty()) return refuse("elevateDegree", VZ_CURVEERR_EMPTY);
    if (by < 1 || by > kMaxElevatedDegree - degree) return refuse("elevateDegree", VZ_CURVEERR_ARGUMENT);
    const int p = degree;
    const int q = p + by;
    const std::vector<double> breaks = getBreakpoints();

    // The elevated knots are known: the ends q + 1 times, every inner
    // breakpoint `by` times more than it was. Each new control point is the
    // degree-q blossom of the curve's piece at its q knots, the average of
    // the degree-p blossom over the p-subsets of them: de Boor's recurrence
    // with one argument per level, no knot removal and no tolerance.
    if (vz_curve_detail::binomial(q, by) * (p + 1) * (p + 1) <= kMaxBlossomWork) {
        std::vector<double> newKnots(static_cast<std::size_t>(q) + 1, breaks.front());
        for (std::size_t i = 1; i + 1 < breaks.size(); ++i)
            newKnots.insert(newKnots.end(), static_cast<std::size_t>(multiplicityOf(breaks[i]) + by), breaks[i]);
        newKnots.insert(newKnots.end(), static_cast<std::size_t>(q) + 1, breaks.back());
        const int count = static_cast<int>(newKnots.size()) - q - 1;
        std::vector<double> newControls(4 * static_cast<std::size_t>(count), 0.0);
        std::vector<int> pick(static_cast<std::size_t>(p));  // the subset, ascending indices into the q knots
        std::vector<double> work(4 * static_cast<std::size_t>(p + 1));
        const double subsets = vz_curve_detail::binomial(q, p);
        for (int i = 0; i < count; ++i) {
            const double* args = &newKnots[static_cast<std::size_t>(i) + 1];
            // The piece: any non-empty interval of the new knots under the
            // new basis function, inside the domain; the last one is taken.
            int j = i + q;
            while (j > i && !(newKnots[static_cast<std::size_t>(j)] < newKnots[static_cast<std::size_t>(j) + 1])) --j;
            const int span = findSpan(0.5 * (newKnots[static_cast<std::size_t>(j)] + newKnots[static_cast<std::size_t>(j) + 1]));
            double acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < p; ++k) pick[static_cast<std::size_t>(k)] = k;
            while (true) {
                for (int k = 0; k <= p; ++k)
                    for (int c = 0; c < 4; ++c)
                        work[4 * static_cast<std::size_t>(k) + c] = controls[4 * static_cast<std::size_t>(span - p + k) + c];
                for (int r = 1; r <= p; ++r) {
                    const double x = args[pick[static_cast<std::size_t>(r - 1)]];
                    for (int k = p; k >= r; --k) {
                        const double a = knots[static_cast<std::size_t>(span - p + k)];
                        const double b = knots[static_cast<std::size_t>(span + 1 + k - r)];
                        const double alpha = (x - a) / (b - a);
                        for (int c = 0; c < 4; ++c)
                            work[4 * static_cast<std::size_t>(k) + c] =
                                (1.0 - alpha) * work[4 * static_cast<std::size_t>(k - 1) + c] +
                                alpha * work[4 * static_cast<std::size_t>(k) + c];
                    }
                }
                for (int c = 0; c < 4; ++c) acc[c] += work[4 * static_cast<std::size_t>(p) + c];
                // The next p-subset of the q arguments in lexicographic order.
                int k = p - 1;
                while (k >= 0 && pick[static_cast<std::size_t>(k)] == q - p + k) --k;
                if (k < 0) break;
                ++pick[static_cast<std::size_t>(k)];
                for (int m = k + 1; m < p; ++m) pick[static_cast<std::size_t>(m)] = pick[static_cast<std::size_t>(m - 1)] + 1;
            }
            for (int c = 0; c < 4; ++c) newControls[4 * static_cast<std::size_t>(i) + c] = acc[c] / subsets;
        }
        adopt(q, std::move(newKnots), std::move(newControls));
        return true;
    }

    // Bezier pieces: every breakpoint (ends included) repeated degree times.
    vz_Curve c = *this;
    for (double v : breaks) {
        const int s = c.multiplicityOf(v);
        if (s < p) c.insertUnchecked(v, spanForInsert(c.knots, v), s, p - s);
    }
    std::vector<double> newKnots(static_cast<std::size_t>(q) + 1, breaks.front());
    std::vector<double> newControls;
    const int n = c.getControlPointCount();
    std::vector<double> coefficient(static_cast<std::size_t>((q + 1) * (p + 1)));
    for (int i = 0; i <= q; ++i)
        for (int j = std::max(0, i - by); j <= std::min(p, i); ++j)
            coefficient[static_cast<std::size_t>(i * (p + 1) + j)] =
                vz_curve_detail::binomial(p, j) * vz_curve_detail::binomial(by, i - j) / vz_curve_detail::binomial(q, i);
    bool firstPiece = true;
    for (int k = p; k < n; ++k) {
        const double a = c.knots[static_cast<std::size_t>(k)];
        const double b = c.knots[static_cast<std::size_t>(k) + 1];
        if (!(a < b) || a < breaks.front() || b > breaks.back()) continue;
        const double* piece = &c.controls[4 * static_cast<std::size_t>(k - p)];
        for (int i = firstPiece ? 0 : 1; i <= q; ++i) {
            double acc[4] = {0.0, 0.0, 0.0, 0.0};
            for (int j = std::max(0, i - by); j <= std::min(p, i); ++j) {
                const double f = coefficient[static_cast<std::size_t>(i * (p + 1) + j)];
                for (int d = 0; d < 4; ++d) acc[d] += f * piece[4 * j + d];
            }
            newControls.insert(newControls.end(), acc, acc + 4);
        }
        if (b < breaks.back()) newKnots.insert(newKnots.end(), static_cast<std::size_t>(q), b);
        firstPiece = false;
    }
    newKnots.insert(newKnots.end(), static_cast<std::size_t>(q) + 1, breaks.back());

    vz_Curve elevated;
    elevated.adopt(q, std::move(newKnots), std::move(newControls));
    // The pieces join with the continuity the original had at each inner
    // breakpoint; remove the knots that only the decomposition needed.
    const double tolerance = exactnessTolerance(elevated.controls);
    for (std::size_t i = 1; i + 1 < breaks.size(); ++i) {
        const int target = multiplicityOf(breaks[i]) + by;
        const int extra = q - target;
        if (extra > 0) elevated.removeKnot(breaks[i], extra, tolerance);
    }
    *this = std::move(elevated);
    return true;
}

// --- interpolation ------------------------------------------------------------------

namespace {

// Parameters 0 ... 1 of the points. Empty with *why set when two neighbours
// coincide under a spacing that measures distance (VZ_CURVEERR_REPEATED), or
// when the distances leave double range or are too unequal for the
// parameters to stay distinct in double precision (VZ_CURVEERR_RANGE).
std::vector<double> spacingOf(const std::vector<vz_Vector>& points, vz_CurveParametrization spacing,
                              vz_CurveError* why) {
    const std::size_t n = points.size();
    std::vector<double> t(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        double step = 1.0;
        const double d = (points[i] - points[i - 1]).length();
        if (spacing == VZ_CURVEPARAM_CHORD) step = d;
        if (spacing == VZ_CURVEPARAM_CENTRIPETAL) step = std::sqrt(d);
        if (!(step > 0.0)) {
            *why = VZ_CURVEERR_REPEATED;
            return {};
        }
        t[i] = t[i - 1] + step;
    }
    const double total = t.back();
    for (double& v : t) v /= total;
    t.back() = 1.0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!(t[i] > t[i - 1]) || !std::isfinite(t[i])) {
            *why = VZ_CURVEERR_RANGE;
            return {};
        }
    }
    return t;
}

// Cubic Hermite pieces (points, derivatives at them, parameters) as a cubic
// B-spline with every inner knot repeated three times.
void hermiteToSpline(const std::vector<vz_Vector>& points, const std::vector<vz_Vector>& derivatives,
                     const std::vector<double>& t, std::vector<vz_Vector>* controls, std::vector<double>* knots) {
    const std::size_t n = points.size();
    controls->clear();
    knots->assign(4, t.front());
    controls->push_back(points[0]);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double h = t[i + 1] - t[i];
        controls->push_back(points[i] + derivatives[i] * (h / 3.0));
        controls->push_back(points[i + 1] - derivatives[i + 1] * (h / 3.0));
        controls->push_back(points[i + 1]);
        if (i + 2 < n) knots->insert(knots->end(), 3, t[i + 1]);
    }
    knots->insert(knots->end(), 4, t.back());
}

bool allFinite(const std::vector<vz_Vector>& points) {
    for (const vz_Vector& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
}

bool validSpacing(vz_CurveParametrization s) {
    return s == VZ_CURVEPARAM_UNIFORM || s == VZ_CURVEPARAM_CHORD || s == VZ_CURVEPARAM_CENTRIPETAL;
}

}  // namespace

bool vz_Curve::interpolateCubic(const std::vector<vz_Vector>& points, vz_CurveEnd ends,
                                vz_CurveParametrization spacing, const vz_Vector& startDerivative,
                                const vz_Vector& endDerivative) {
    if (points.size() < 2) return refuse("interpolateCubic", VZ_CURVEERR_COUNT);
    if (!allFinite(points) || !allFinite({startDerivative, endDerivative}))
        return refuse("interpolateCubic", VZ_CURVEERR_COORD);
    if ((ends != VZ_CURVEEND_NATURAL && ends != VZ_CURVEEND_CLAMPED) || !validSpacing(spacing))
        return refuse("interpolateCubic", VZ_CURVEERR_ARGUMENT);
    vz_CurveError why = VZ_CURVEERR_REPEATED;
    const std::vector<double> t = spacingOf(points, spacing, &why);
    if (t.empty()) return refuse("interpolateCubic", why);

    // Derivatives at the points from the C2 conditions: a tridiagonal system
    // (diagonally dominant), solved by forward elimination and back
    // substitution.
    const std::size_t n = points.size();
    std::vector<double> lower(n, 0.0), diag(n, 1.0), upper(n, 0.0);
    std::vector<vz_Vector> rhs(n);
    const bool clamped = ends == VZ_CURVEEND_CLAMPED;
    const double h0 = t[1] - t[0];
    const double hn = t[n - 1] - t[n - 2];
    if (clamped) {
        rhs[0] = startDerivative;
        rhs[n - 1] = endDerivative;
    } else {
        diag[0] = 2.0;
        upper[0] = 1.0;
        rhs[0] = (points[1] - points[0]) * (3.0 / h0);
        lower[n - 1] = 1.0;
        diag[n - 1] = 2.0;
        rhs[n - 1] = (points[n - 1] - points[n - 2]) * (3.0 / hn);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double hp = t[i] - t[i - 1];
        const double hi = t[i + 1] - t[i];
        lower[i] = hi;
        diag[i] = 2.0 * (hp + hi);
        upper[i] = hp;
        rhs[i] = ((points[i] - points[i - 1]) * (hi / hp) + (points[i + 1] - points[i]) * (hp / hi)) * 3.0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const double f = lower[i] / diag[i - 1];
        diag[i] -= f * upper[i - 1];
        rhs[i] -= rhs[i - 1] * f;
    }
    std::vector<vz_Vector> m(n);
    m[n - 1] = rhs[n - 1] / diag[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) m[i] = (rhs[i] - m[i + 1] * upper[i]) / diag[i];

    std::vector<vz_Vector> cp;
    std::vector<double> k;
    hermiteToSpline(points, m, t, &cp, &k);
    if (!allFinite(cp)) return refuse("interpolateCubic", VZ_CURVEERR_RANGE);
    vz_Curve c;
    c.adopt(3, std::move(k), vz_curve_detail::homogeneous(cp, nullptr));
    const double tolerance = exactnessTolerance(c.controls);
    for (std::size_t i = 1; i + 1 < n; ++i) c.removeKnot(t[i], 2, tolerance);
    *this = std::move(c);
    return true;
}

bool vz_Curve::interpolateCatmullRom(const std::vector<vz_Vector>& points, vz_CurveParametrization spacing) {
    if (points.size() < 2) return refuse("interpolateCatmullRom", VZ_CURVEERR_COUNT);
    if (!allFinite(points)) return refuse("interpolateCatmullRom", VZ_CURVEERR_COORD);
    if (!validSpacing(spacing)) return refuse("interpolateCatmullRom", VZ_CURVEERR_ARGUMENT);
    vz_CurveError why = VZ_CURVEERR_REPEATED;
    const std::vector<double> t = spacingOf(points, spacing, &why);
    if (t.empty()) return refuse("interpolateCatmullRom", why);

    // The tangent of the non-uniform Catmull-Rom spline (the Barry-Goldman
    // pyramid differentiated at its middle point); the ends use their chord.
    const std::size_t n = points.size();
    std::vector<vz_Vector> m(n);
    m[0] = (points[1] - points[0]) / (t[1] - t[0]);
    m[n - 1] = (points[n - 1] - points[n - 2]) / (t[n - 1] - t[n - 2]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double hp = t[i] - t[i - 1];
        const double hi = t[i + 1] - t[i];
        m[i] = (points[i] - points[i - 1]) / hp - (points[i + 1] - points[i - 1]) / (hp + hi) +
               (points[i + 1] - points[i]) / hi;
    }
    std::vector<vz_Vector> cp;
    std::vector<double> k;
    hermiteToSpline(points, m, t, &cp, &k);
    if (!allFinite(cp)) return refuse("interpolateCatmullRom", VZ_CURVEERR_RANGE);
    vz_Curve c;
    c.adopt(3, std::move(k), vz_curve_detail::homogeneous(cp, nullptr));
    const double tolerance = exactnessTolerance(c.controls);
    for (std::size_t i = 1; i + 1 < n; ++i) c.removeKnot(t[i], 1, tolerance);
    *this = std::move(c);
    return true;
}

// --- least-squares fitting ------------------------------------------------------------

bool vz_Curve::fitLeastSquares(const std::vector<vz_Vector>& points, int newDegree, int controlCount,
                               vz_CurveParametrization spacing) {
    const char* method = "fitLeastSquares";
    // The normal equations are solved densely: a few thousand unknowns at most.
    if (points.size() > kMaxFitPoints) return refuse(method, VZ_CURVEERR_ARGUMENT);
    const int m = static_cast<int>(points.size()) - 1;  // last point index
    if (newDegree < 1 || newDegree > kMaxElevatedDegree || m < newDegree) return refuse(method, VZ_CURVEERR_COUNT);
    if (controlCount < newDegree + 1 || controlCount > m + 1 || controlCount > kMaxFitControls)
        return refuse(method, VZ_CURVEERR_ARGUMENT);
    if (!allFinite(points)) return refuse(method, VZ_CURVEERR_COORD);
    if (!validSpacing(spacing)) return refuse(method, VZ_CURVEERR_ARGUMENT);
    vz_CurveError why = VZ_CURVEERR_REPEATED;
    const std::vector<double> t = spacingOf(points, spacing, &why);
    if (t.empty()) return refuse(method, why);

    // Knots by averaging (each span holds parameters, so the system is
    // regular): knot p + j sits at the blend of the parameters around j d.
    const int p = newDegree, n = controlCount - 1;
    std::vector<double> knots(static_cast<std::size_t>(n + p + 2), 0.0);
    for (int i = n + 1; i <= n + p + 1; ++i) knots[static_cast<std::size_t>(i)] = 1.0;
    const double d = static_cast<double>(m + 1) / (n - p + 1);
    for (int j = 1; j <= n - p; ++j) {
        const int i = static_cast<int>(j * d);
        const double alpha = j * d - i;
        knots[static_cast<std::size_t>(p + j)] =
            (1.0 - alpha) * t[static_cast<std::size_t>(i - 1)] + alpha * t[static_cast<std::size_t>(i)];
    }
    for (int j = p + 1; j <= n + 1; ++j)
        if (!(knots[static_cast<std::size_t>(j)] > knots[static_cast<std::size_t>(j - 1)]))
            return refuse(method, VZ_CURVEERR_KNOTS);

    // Ends fixed to the first and last point; the inner control points solve
    // the normal equations (N^T N) P = N^T R, R the points less the ends'
    // share, by Gaussian elimination with partial pivoting.
    vz_Curve basis;
    basis.adopt(p, std::vector<double>(knots), std::vector<double>(4 * static_cast<std::size_t>(n + 1), 0.0));
    const int inner = n - 1;
    std::vector<double> a(static_cast<std::size_t>(std::max(inner, 0) * std::max(inner, 0)), 0.0);
    std::vector<vz_Vector> rhs(static_cast<std::size_t>(std::max(inner, 0)));
    std::vector<double> row(static_cast<std::size_t>(n + 1));
    std::vector<double> left(static_cast<std::size_t>(p + 1)), right(static_cast<std::size_t>(p + 1));
    std::vector<double> b(static_cast<std::size_t>(p + 1));
    for (int k = 1; k < m; ++k) {
        const double u = t[static_cast<std::size_t>(k)];
        const int span = basis.findSpan(u);
        vz_curve_detail::basisFunctions(basis.knots.data(), span, p, u, b.data(), left.data(), right.data());
        std::fill(row.begin(), row.end(), 0.0);
        for (int j = 0; j <= p; ++j) row[static_cast<std::size_t>(span - p + j)] = b[static_cast<std::size_t>(j)];
        const vz_Vector r = points[static_cast<std::size_t>(k)] - points.front() * row[0] -
                            points.back() * row[static_cast<std::size_t>(n)];
        for (int i = 1; i < n; ++i) {
            const double ri = row[static_cast<std::size_t>(i)];
            if (ri == 0.0) continue;
            rhs[static_cast<std::size_t>(i - 1)] += r * ri;
            for (int j = 1; j < n; ++j)
                a[static_cast<std::size_t>((i - 1) * inner + (j - 1))] += ri * row[static_cast<std::size_t>(j)];
        }
    }
    for (int col = 0; col < inner; ++col) {
        int pivot = col;
        for (int r = col + 1; r < inner; ++r)
            if (std::fabs(a[static_cast<std::size_t>(r * inner + col)]) > std::fabs(a[static_cast<std::size_t>(pivot * inner + col)]))
                pivot = r;
        if (!(std::fabs(a[static_cast<std::size_t>(pivot * inner + col)]) > 0.0)) return refuse(method, VZ_CURVEERR_KNOTS);
        if (pivot != col) {
            for (int c = 0; c < inner; ++c)
                std::swap(a[static_cast<std::size_t>(pivot * inner + c)], a[static_cast<std::size_t>(col * inner + c)]);
            std::swap(rhs[static_cast<std::size_t>(pivot)], rhs[static_cast<std::size_t>(col)]);
        }
        for (int r = col + 1; r < inner; ++r) {
            const double f = a[static_cast<std::size_t>(r * inner + col)] / a[static_cast<std::size_t>(col * inner + col)];
            if (f == 0.0) continue;
            for (int c = col; c < inner; ++c)
                a[static_cast<std::size_t>(r * inner + c)] -= f * a[static_cast<std::size_t>(col * inner + c)];
            rhs[static_cast<std::size_t>(r)] -= rhs[static_cast<std::size_t>(col)] * f;
        }
    }
    std::vector<vz_Vector> control(static_cast<std::size_t>(n + 1));
    control.front() = points.front();
    control.back() = points.back();
    for (int r = inner - 1; r >= 0; --r) {
        vz_Vector v = rhs[static_cast<std::size_t>(r)];
        for (int c = r + 1; c < inner; ++c) v -= control[static_cast<std::size_t>(c + 1)] * a[static_cast<std::size_t>(r * inner + c)];
        control[static_cast<std::size_t>(r + 1)] = v / a[static_cast<std::size_t>(r * inner + r)];
    }
    if (!allFinite(control)) return refuse(method, VZ_CURVEERR_RANGE);
    adopt(p, std::move(knots), vz_curve_detail::homogeneous(control, nullptr));
    return true;
}
