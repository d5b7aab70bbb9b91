// SPDX-License-Identifier: MIT
// libFuzzer target for curves: each input defines a curve from raw doubles
// (so huge, tiny and non-finite values come up often) and runs a sequence of
// queries and edits on it. Every answer must be defined: parameters inside
// the domain, finite points where the curve is finite, bounded output; a
// query that cannot answer must refuse. A break aborts, so the fuzzer keeps
// the input.
//
// Layout: degree byte, extra-points byte, flags byte (bit 0 rational, bit 1
// knots given), then 3 doubles per point, a weight per point when rational,
// the knots when given, then operations (a byte and their arguments).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <vz/curve/vz_Curve.h>
#include <vz/math/vz_Vector.h>

namespace {

// Reads past the end give zeros instead of failing, so an input of any length decodes to a full
// curve definition and full arguments; only done() tells that the bytes have run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // The bytes are copied because data + at need not be aligned for a double. When fewer than
    // eight remain the result is 0.0, yet the position still moves on by eight, so a partial tail
    // is dropped and done() turns true.
    double real() {
        double v = 0.0;
        if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
        at += sizeof v;
        return v;
    }
    // A parameter as a fraction of the domain.
    double fraction() { return byte() / 255.0; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Aborts explicitly, so the checks still hold in builds where assert is compiled out.
void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "curve check failed: %s\n", what);
    std::abort();
}

bool finite(const vz_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) return 0;
    Input in(data, size);
    // The degree lies in 1 to 7 and the count is at least degree + 1. Bytes 9 and 20 give degree 1
    // + 2 = 3 and 4 + 4 = 8 points.
    const int degree = 1 + in.byte() % 7;
    const int count = degree + 1 + in.byte() % 16;
    const std::uint8_t flags = in.byte();
    std::vector<vz_Vector> points(static_cast<std::size_t>(count));
    for (vz_Vector& p : points) {
        // Separate statements fix the order of the reads; C++ leaves the evaluation order of call
        // arguments open, and an input must decode the same way under every compiler. At most one
        // read is left inside the call.
        const double x = in.real();
        const double y = in.real();
        p = vz_Vector(x, y, in.real());
    }
    std::vector<double> weights;
    if (flags & 1)
        for (int i = 0; i < count; ++i) weights.push_back(in.real());
    std::vector<double> knots;
    // A knot vector has count + degree + 1 entries, so 8 points of degree 3 take 12. The values
    // are raw and may be unordered or NaN, which the setter has to judge.
    if (flags & 2)
        for (int i = 0; i < count + degree + 1; ++i) knots.push_back(in.real());

    vz_Curve c;
    bool made = false;
    if (flags & 2)
        made = (flags & 1) ? c.setNurbs(degree, points, weights, knots) : c.setBSpline(degree, points, knots);
    else if (flags & 1)
        made = c.setNurbs(degree, points, weights, [&] {
            // Weights without knots borrow the knots of a uniform curve with the same degree and
            // point count. Its points are placeholders, since only the knots are taken from it.
            vz_Curve u;
            u.setUniformBSpline(degree, std::vector<vz_Vector>(static_cast<std::size_t>(count)));
            return u.getKnots();
        }());
    else
        made = c.setUniformBSpline(degree, points);
    // A refused definition is a valid outcome. Everything below relies on c holding a curve.
    if (!made) return 0;

    for (int step = 0; step < 24 && !in.done(); ++step) {
        // Read again in each step, because an earlier edit such as a split may have changed the
        // domain.
        const double start = c.getStart(), end = c.getEnd();
        // Inclusive at both ends and without tolerance. A NaN parameter fails both comparisons and
        // so counts as outside.
        const auto inDomain = [&](double u) { return u >= start && u <= end; };
        const auto at = [&](double f) { return start + (end - start) * f; };
        // Value 10 has no case of its own and lands in the default branch.
        switch (in.byte() % 13) {
            case 0: {
                const double x = in.real();
                const double y = in.real();
                double u = -1;
                vz_Vector p;
                if (c.closestPoint(vz_Vector(x, y, in.real()), &u, &p)) {
                    require(inDomain(u), "closestPoint parameter in the domain");
                    require(finite(p), "closestPoint point finite");
                }
                break;
            }
            case 1: {
                std::vector<double> t;
                if (c.tessellate(in.real(), &t)) {
                    // The limit grows with the breakpoints once twice their number exceeds the
                    // constant.
                    const std::size_t bound = std::max<std::size_t>(vz_Curve::kMaxTessellationPoints,
                                                                     2 * c.getBreakpoints().size()) + 1;
                    require(t.size() >= 2 && t.size() <= bound, "tessellation size bounded");
                    require(t.front() == start && t.back() == end, "tessellation spans the domain");
                    // With the exact ends checked above, strict increase also keeps the inner
                    // parameters inside the domain and rules out duplicates and NaN.
                    for (std::size_t i = 1; i < t.size(); ++i) require(t[i - 1] < t[i], "tessellation increasing");
                }
                break;
            }
            case 2: {
                const double length = c.arcLength(in.real());
                // The one negative answer accepted is -1.0, the refusal value; NaN and infinity
                // fail.
                require(length == -1.0 || (length >= 0.0 && std::isfinite(length)), "arc length defined");
                break;
            }
            case 3: {
                const double f = in.fraction();
                const double tolerance = in.real();
                const double total = c.arcLength(tolerance);
                // Skips refusals and curves of zero length. Both calls use the same tolerance, so
                // the requested length is a fraction of the total measured with it.
                if (total > 0.0) require(inDomain(c.parameterAtLength(f * total, tolerance)), "parameterAtLength in domain");
                break;
            }
            case 4: {
                const double u = at(in.fraction());
                vz_CurveFrame f;
                if (c.frameAt(u, (in.byte() & 1) ? VZ_CURVEFRAME_FRENET : VZ_CURVEFRAME_ROTATION_MINIMISING, &f)) {
                    // A NaN component makes these comparisons false, so it fails the check too.
                    require(std::fabs(f.tangent.length() - 1.0) < 1e-6 && std::fabs(f.normal.length() - 1.0) < 1e-6 &&
                                std::fabs(dot(f.tangent, f.normal)) < 1e-6,
                            "frame orthonormal");
                }
                break;
            }
            case 5: {
                const double u = at(in.fraction());
                // The size is tested before the edit, so one edit may pass 64, but then no further
                // insertion or elevation runs. This keeps the cost of the later queries down.
                if (c.getControlPointCount() < 64) c.insertKnot(u, 1 + in.byte() % 3);
                break;
            }
            case 6:
                if (c.getControlPointCount() < 64) c.elevateDegree(1 + in.byte() % 3);
                break;
            case 7: {
                vz_Curve before, after;
                // The choosing byte is read only after a successful split; after a refusal c stays
                // as it was and that byte selects the next operation.
                if (c.split(at(in.fraction()), &before, &after)) c = in.byte() & 1 ? before : after;
                break;
            }
            case 8: {
                const double u = at(in.fraction());
                const int times = 1 + in.byte() % 3;
                c.removeKnot(u, times, in.real());
                break;
            }
            case 9: {
                vz_Vector p, d1, d2;
                if (c.evaluate(at(in.fraction()), &p, &d1, &d2)) require(finite(p), "evaluated point finite");
                break;
            }
            case 11: {
                const double x = in.real();
                const double y = in.real();
                const vz_Vector point(x, y, in.real());
                const double nx = in.real();
                const double ny = in.real();
                std::vector<double> u;
                if (c.intersectPlane(point, vz_Vector(nx, ny, in.real()), &u)) {
                    for (std::size_t i = 0; i < u.size(); ++i) {
                        require(inDomain(u[i]), "plane cut in the domain");
                        // Strictly ascending, so the same cut may not be listed twice; an empty
                        // list passes.
                        require(i == 0 || u[i - 1] < u[i], "plane cuts ascending");
                    }
                }
                break;
            }
            case 12: {
                // Against a copy moved by the input (crossing, touching or apart).
                vz_Curve other = c;
                const double dx = in.real();
                const double dy = in.real();
                const vz_Vector shift(dx, dy, in.real());
                // Adding one shift to every control point translates the whole curve. A zero
                // shift, as when the input has run out, leaves the two curves coincident.
                for (int i = 0; i < other.getControlPointCount(); ++i)
                    other.setControlPoint(i, other.getControlPoint(i) + shift);
                std::vector<std::pair<double, double>> pairs;
                // Moving control points leaves the knots alone, so both curves share one domain
                // and inDomain serves for both parameters.
                if (vz_Curve::intersect(c, other, &pairs, 1e-9))
                    for (const auto& p : pairs) require(inDomain(p.first) && inDomain(p.second), "crossing in the domains");
                break;
            }
            default: {
                std::vector<vz_Vector> through;
                for (int i = 0; i < c.getControlPointCount() && i < 32; ++i) through.push_back(c.getControlPoint(i));
                vz_Curve s;
                s.interpolateCubic(through, VZ_CURVEEND_NATURAL, static_cast<vz_CurveParametrization>(in.byte() % 3));
                // Held in a variable because the point count depends on it: degree 3 asks for 4 to
                // 11 control points, and a successful fit must still not have more than the points
                // passed in.
                const int fitDegree = 1 + in.byte() % 4;
                if (s.fitLeastSquares(through, fitDegree, fitDegree + 1 + in.byte() % 8,
                                      static_cast<vz_CurveParametrization>(in.byte() % 3)))
                    require(s.getControlPointCount() <= static_cast<int>(through.size()), "fit no larger than its points");
                break;
            }
        }
    }
    return 0;
}
