// SPDX-License-Identifier: MIT
#pragma once

// Pieces shared by the curve sources; not part of the toolkit's interface.

#include <cstddef>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

namespace vz_curve_detail {

// Degrees up to this evaluate without touching the heap.
constexpr int kStackDegree = 15;
// Halvings of a span before a tessellation or an integration gives up.
constexpr int kMaxSubdivisionDepth = 24;

// Extra work space basisDerivatives needs for degree p.
inline std::size_t derivativeWorkSize(int p) {
    const std::size_t n = static_cast<std::size_t>(p) + 1;
    return n * n + 2 * n + 2 * 3 * n;
}
constexpr std::size_t kDerivativeScratch =
    3 * (kStackDegree + 1) + (kStackDegree + 1) * (kStackDegree + 1) + 8 * (kStackDegree + 1);

// A buffer on the stack for small sizes, on the heap beyond.
template <std::size_t N>
class Scratch {
public:
    explicit Scratch(std::size_t size) {
        if (size > N) heap.resize(size);
    }
    double* data() { return heap.empty() ? local : heap.data(); }

private:
    double local[N];
    std::vector<double> heap;
};

// The degree + 1 non-zero basis functions at u in span `span`
// (knots[span] <= u < knots[span + 1]); left and right hold degree + 1 values
// of work space.
VZ_EXPORT void basisFunctions(const double* knots, int span, int degree, double u, double* basis, double* left,
                    double* right);

// The non-zero basis functions and their derivatives up to `order` at u:
// ders[k * (degree + 1) + j] is the k-th derivative of function span - degree + j.
// work holds derivativeWorkSize(degree) values.
VZ_EXPORT void basisDerivatives(const double* knots, int span, int degree, double u, int order, double* ders, double* work);

// Homogeneous control points (w x, w y, w z, w); weights 1 when null.
VZ_EXPORT std::vector<double> homogeneous(const std::vector<vz_Vector>& points, const std::vector<double>* weights);

// Clamped knots over [0, 1] with the inner knots evenly spaced.
VZ_EXPORT std::vector<double> clampedUniformKnots(int degree, int count);

// Binomial coefficient as a double (exact up to large degrees).
VZ_EXPORT double binomial(int n, int k);

}  // namespace vz_curve_detail
