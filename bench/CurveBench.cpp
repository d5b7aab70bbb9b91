// SPDX-License-Identifier: MIT
// Curves: ns per evaluated point (cubic and degree 7, polynomial and
// rational) next to SISL on the same curve and parameters, and the segment
// count of the adaptive tessellation next to the smallest uniform one that
// reaches the same largest chord error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include <vz/curve/vz_Curve.h>

#ifdef VZ_BENCH_HAVE_SISL
#include <sisl.h>
#endif

namespace {

// A wavy space curve: `count` points, clamped uniform knots, weights 1 or
// varying.
vz_Curve benchCurve(int degree, int count, bool rational) {
    std::vector<vz_Vector> p;
    std::vector<double> w;
    for (int i = 0; i < count; ++i) {
        p.emplace_back(i, std::sin(1.7 * i) * 4.0, std::cos(0.9 * i) * 3.0);
        // The rational weights cycle through 0.6, 1.5, 0.9, 1.8 and 1.2, so they stay positive.
        w.push_back(rational ? 0.6 + 0.3 * ((i * 3) % 5) : 1.0);
    }
    vz_Curve c;
    c.setUniformBSpline(degree, p);
    // The knots made by setUniformBSpline are reused, so both variants differ only in their
    // weights.
    if (rational) c.setNurbs(degree, p, w, c.getKnots());
    return c;
}

// Parameters spread over the domain in a scrambled order: neither side gets
// to reuse the span of the previous point.
std::vector<double> benchParameters(const vz_Curve& c, int count) {
    std::vector<double> u(static_cast<std::size_t>(count));
    unsigned state = 12345u;
    for (double& v : u) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed repeats the same parameters on
        // every run. The shift below keeps the upper 24 bits, so the fraction is at most (2^24 -
        // 1) / 2^24, just short of the domain's end.
        state = state * 1664525u + 1013904223u;
        v = c.getStart() + (c.getEnd() - c.getStart()) * (state >> 8) / double(1u << 24);
    }
    return u;
}

template <class Fn>
double nsPerPoint(Fn&& pass, long points) {
    const auto start = BenchClock::now();
    pass();
    return secondsSince(start) * 1e9 / static_cast<double>(points);
}

int uniformSegmentsFor(const vz_Curve& c, double error) {
    // Doubling, then bisection, on the smallest count whose error is at most `error`.
    auto errorOf = [&c](int n) {
        std::vector<double> params;
        for (int i = 0; i <= n; ++i) params.push_back(c.getStart() + (c.getEnd() - c.getStart()) * i / n);
        return c.chordError(params, 16);
    };
    int hi = 1;
    while (errorOf(hi) > error) hi *= 2;
    // From here on lo is a count that misses the error and hi one that meets it. If 11 segments
    // are needed, doubling stops at 16 with lo at 8, then 12 passes, 10 fails and 11 passes. When
    // one segment is enough, lo is 0 and the loop is skipped. The result is the smallest count
    // provided the error does not rise as segments are added.
    int lo = hi / 2;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (errorOf(mid) > error) lo = mid; else hi = mid;
    }
    return hi;
}

}  // namespace

void runCurveBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "curve\n");
    const int count = opt.quick ? 2000 : 200000;
    const int runs = opt.quick ? 1 : std::max(opt.runs, 7);

    for (int degree : {3, 7}) {
        for (bool rational : {false, true}) {
            const vz_Curve c = benchCurve(degree, 40, rational);
            const std::vector<double> u = benchParameters(c, count);
            // Summing a coordinate of each result and handing the sum to DoNotOptimize keeps the
            // compiler from dropping the evaluations.
            double sink = 0.0;
            auto mine = [&] {
                for (double v : u) {
                    const vz_Vector p = c.pointAt(v);
                    sink += p.x;
                }
                benchmark::DoNotOptimize(sink);
            };
#ifdef VZ_BENCH_HAVE_SISL
            std::vector<double> knots = c.getKnots();
            std::vector<double> coef;
            for (int i = 0; i < c.getControlPointCount(); ++i) {
                const vz_Vector p = c.getControlPoint(i);
                const double w = c.getWeight(i);
                // SISL takes rational control points in homogeneous form, already multiplied by
                // the weight: (2, 0, 3) with weight 1.5 is stored as 3, 0, 4.5, 1.5.
                if (rational) coef.insert(coef.end(), {p.x * w, p.y * w, p.z * w, w});
                else coef.insert(coef.end(), {p.x, p.y, p.z});
            }
            // SISL wants the order, which is degree + 1. Kind 2 is a rational B-spline and 1 a
            // polynomial one, 3 is the dimension, and the last 1 makes SISL copy the arrays.
            SISLCurve* s = newCurve(c.getControlPointCount(), degree + 1, knots.data(), coef.data(),
                                    rational ? 2 : 1, 3, 1);
            auto theirs = [&] {
                // s1221 uses left as a starting hint for the knot span and updates it, so it must
                // persist across the loop. No derivatives are requested, so d needs room for the
                // position only.
                int left = 0, status = 0;
                double d[3];
                for (double v : u) {
                    s1221(s, 0, v, &left, d, &status);
                    sink += d[0];
                }
                benchmark::DoNotOptimize(sink);
            };
#endif
            mine();  // warm up
            std::vector<double> e, f;
            for (int r = 0; r < runs; ++r) {
                e.push_back(nsPerPoint(mine, count));
#ifdef VZ_BENCH_HAVE_SISL
                f.push_back(nsPerPoint(theirs, count));
#endif
            }
#ifdef VZ_BENCH_HAVE_SISL
            // The lambda theirs uses s, so the curve can be freed only after the last timed pass.
            freeCurve(s);
#endif
            const std::string item = std::string(rational ? "NURBS" : "B-spline") + " point (pointAt vs SISL s1221)";
            // Without SISL f stays empty, and -1 marks the row as having no floor.
            out.add({"curve", item, "degree " + std::to_string(degree), median(e), f.empty() ? -1.0 : median(f), "ns",
                     "40 control points, scrambled parameters"});
        }
    }

    struct Shape {
        const char* name;
        vz_Curve curve;
    };
    vz_Curve bend;
    bend.setUniformBSpline(3, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {21, 1, 0}, {21, 2, 0}, {21, 12, 0}, {21, 22, 0}});
    vz_Curve circle;
    const double s = std::sqrt(0.5);
    // Four quadratic quarter arcs, with corner weights of cos 45° and double knots where they
    // join. Halfway along the first, x = y = (2.5 + 5s) / (0.5 + 0.5s) = 7.07, which lies on
    // radius 10.
    circle.setNurbs(2, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {-10, 10, 0}, {-10, 0, 0}, {-10, -10, 0}, {0, -10, 0},
                        {10, -10, 0}, {10, 0, 0}},
                    {1, s, 1, s, 1, s, 1, s, 1}, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
    const Shape shapes[] = {{"circle r 10", circle}, {"straight run, sharp bend", bend},
                            {"wavy degree 7", benchCurve(7, 40, true)}};
    for (const Shape& shape : shapes) {
        for (double tol : {1e-2, 1e-3}) {
            std::vector<double> params;
            shape.curve.tessellate(tol, &params);
            // The uniform count is matched to the error actually reached, not to tol, so both
            // sides are compared at equal quality.
            const double error = shape.curve.chordError(params, 16);
            const int uniform = uniformSegmentsFor(shape.curve, error);
            char param[64];
            std::snprintf(param, sizeof param, "%s, tol %g", shape.name, tol);
            char note[96];
            std::snprintf(note, sizeof note, "max chord error %.3g; floor: uniform in parameter", error);
            // n + 1 parameters bound n segments. Both values are counts, so 20 adaptive against 40
            // uniform segments gives a ratio of 0.5, and lower is better.
            out.add({"curve", "adaptive tessellation segments", param, static_cast<double>(params.size() - 1),
                     static_cast<double>(uniform), "segments", note});
        }
    }
}
