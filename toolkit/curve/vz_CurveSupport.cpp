// SPDX-License-Identifier: MIT
#include <vz/curve/vz_CurveSupport.h>

#include <algorithm>

namespace vz_curve_detail {

// Raises the degree from 0 to the requested one in place, using the Cox-de Boor recurrence.
// left[j] and right[j] hold the distances from u to the knots on either side; entry 0 of both
// stays unused. For degree 1, knots 0 0 1 1, span 1 and u = 0.25, left[1] is 0.25 and right[1] is
// 0.75, giving basis 0.75, 0.25.
void basisFunctions(const double* knots, int span, int degree, double u, double* basis, double* left,
                    double* right) {
    basis[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The divisor is a knot difference that covers the whole span, so it is non-zero as
            // long as the span has length.
            const double temp = basis[r] / (right[r + 1] + left[j - r]);
            basis[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        basis[j] = saved;
    }
}

void basisDerivatives(const double* knots, int span, int degree, double u, int order, double* ders, double* work) {
    const int p = degree;
    const int n1 = p + 1;
    double* ndu = work;               // (p + 1) x (p + 1): basis above the diagonal, knot differences below
    double* left = ndu + n1 * n1;     // p + 1
    double* right = left + n1;        // p + 1
    double* a = right + n1;           // 2 rows of p + 1
    auto NDU = [ndu, n1](int r, int c) -> double& { return ndu[r * n1 + c]; };
    auto A = [a, n1](int r, int c) -> double& { return a[r * n1 + c]; };

    NDU(0, 0) = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The same sum basisFunctions divides by is kept below the diagonal, because the
            // derivative coefficients divide by it again.
            NDU(j, r) = right[r + 1] + left[j - r];
            const double temp = NDU(r, j - 1) / NDU(j, r);
            NDU(r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        NDU(j, j) = saved;
    }
    for (int j = 0; j <= p; ++j) ders[j] = NDU(j, p);
    for (int k = 1; k <= order; ++k)
        for (int j = 0; j <= p; ++j) ders[k * n1 + j] = 0.0;
    const int top = std::min(order, p);  // derivatives beyond the degree vanish

    for (int r = 0; r <= p; ++r) {
        // Two rows of A suffice, since order k needs only the coefficients of order k - 1; s1 is
        // the previous row and s2 the current one.
        int s1 = 0;
        int s2 = 1;
        A(0, 0) = 1.0;
        for (int k = 1; k <= top; ++k) {
            double d = 0.0;
            const int rk = r - k;
            const int pk = p - k;
            if (r >= k) {
                A(s2, 0) = A(s1, 0) / NDU(pk + 1, rk);
                d = A(s2, 0) * NDU(rk, pk);
            }
            // These bounds keep rk + j within 0..pk, the functions that exist at the lower degree.
            // For p = 2, r = 0, k = 2 they give 2 and 1, so the loop is skipped and only the last
            // term counts.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                A(s2, j) = (A(s1, j) - A(s1, j - 1)) / NDU(pk + 1, rk + j);
                d += A(s2, j) * NDU(rk + j, pk);
            }
            if (r <= pk) {
                A(s2, k) = -A(s1, k - 1) / NDU(pk + 1, r);
                d += A(s2, k) * NDU(r, pk);
            }
            ders[k * n1 + r] = d;
            std::swap(s1, s2);
        }
    }
    // The factor runs through p, p(p - 1) and so on; for p = 3 the orders are scaled by 3, 6 and
    // 6.
    double factor = p;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= p; ++j) ders[k * n1 + j] *= factor;
        factor *= (p - k);
    }
}

std::vector<double> homogeneous(const std::vector<vz_Vector>& points, const std::vector<double>* weights) {
    std::vector<double> out(4 * points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = weights != nullptr ? (*weights)[i] : 1.0;
        out[4 * i] = points[i].x * w;
        out[4 * i + 1] = points[i].y * w;
        out[4 * i + 2] = points[i].z * w;
        out[4 * i + 3] = w;
    }
    return out;
}

// Expects count above degree. Degree 2 with count 5 gives 0 0 0 1/3 2/3 1 1 1; the leading zeros
// come from the initial fill.
std::vector<double> clampedUniformKnots(int degree, int count) {
    std::vector<double> k(static_cast<std::size_t>(count + degree + 1), 0.0);
    const int inner = count - degree;  // number of spans
    for (int i = 1; i < inner; ++i) k[static_cast<std::size_t>(degree + i)] = static_cast<double>(i) / inner;
    for (int i = count; i <= count + degree; ++i) k[static_cast<std::size_t>(i)] = 1.0;
    return k;
}

double binomial(int n, int k) {
    if (k < 0 || k > n) return 0.0;
    k = std::min(k, n - k);
    double r = 1.0;
    // Multiplying before dividing keeps r whole at each step: for n = 5, k = 2 it goes 1, 4, 10.
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

}  // namespace vz_curve_detail
