// SPDX-License-Identifier: MIT
// Math: ns per call of the toolkit's matrix, quaternion and placement
// operations, next to glm's nearest equivalents.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchCommon.h"
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Quaternion.h>
#include <vz/model/vz_Model.h>

#ifdef VZ_BENCH_HAVE_GLM
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#endif

namespace {

// Nanoseconds per call of fn, median of several timed batches.
template <class Fn>
double nsPerCall(Fn&& fn, int runs, long calls) {
    // A tenth of a batch runs untimed, so that caches and branch prediction have settled before
    // the first sample.
    for (long i = 0; i < calls / 10; ++i) fn();  // warm up
    std::vector<double> samples;
    for (int r = 0; r < runs; ++r) {
        // The clock is read around a whole batch, because a single call can be shorter than
        // reading the clock. A batch of 2,000,000 calls that takes 0.02 s gives 10 ns per call,
        // loop overhead included.
        const auto start = BenchClock::now();
        for (long i = 0; i < calls; ++i) fn();
        samples.push_back(secondsSince(start) * 1e9 / static_cast<double>(calls));
    }
    return median(samples);
}

// Builds a rotation with a translation in the last column, indexed as m[row][column]. The
// translation is set after buildEuler, so that call cannot overwrite it.
vz_OrthoMatrix someRigid(double angle) {
    vz_OrthoMatrix m;
    m.buildEuler(angle, 0.3, -0.2);
    m[0][3] = 1.5;
    m[1][3] = -2.0;
    m[2][3] = 3.25;
    return m;
}

}  // namespace

void runMathBench(const BenchOptions& opt, BenchResults& out) {
    std::fprintf(stderr, "math\n");
    const long calls = opt.quick ? 20000 : 2000000;
    const int runs = opt.quick ? 1 : 7;

    vz_Matrix a = someRigid(0.4);
    vz_Matrix b = someRigid(-1.1);
    a[0][0] *= 1.5;  // not rigid: the general inverse has work to do
    const vz_OrthoMatrix rigid = someRigid(0.7);
    vz_Quaternion q1, q2;
    q1.setAxisRotation(0.3, 0.0, 1.0, 0.0);
    q2.setAxisRotation(2.1, 1.0, 1.0, 0.0);
    vz_Model model;
    model.glPlace(15.0, 0.0, 0.0);

#ifdef VZ_BENCH_HAVE_GLM
    // The glm copies hold the same values as the toolkit's matrices, so both sides compute the
    // same thing. The indices are swapped: the x translation in a[0][3] lands in ga[3][0].
    glm::dmat4 ga, gb, grigid;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            ga[c][r] = a[r][c];  // glm is column-major
            gb[c][r] = b[r][c];
            grigid[c][r] = rigid[r][c];
        }
    }
    const glm::dquat gq1 = glm::angleAxis(0.3, glm::dvec3(0.0, 1.0, 0.0));
    // glm's angleAxis expects a unit axis, so (1, 1, 0) is normalized here, outside the timed
    // code.
    const glm::dquat gq2 = glm::angleAxis(2.1, glm::normalize(glm::dvec3(1.0, 1.0, 0.0)));
    glm::dmat4 gmodel = glm::translate(glm::dmat4(1.0), glm::dvec3(15.0, 0.0, 0.0));
#endif
    auto add = [&](const char* item, double engine, double floor, const char* note) {
        out.add({"math", item, "", engine, floor, "ns", note});
    };

    // Without glm f keeps its -1 for every row, which stands for "no floor".
    double e, f = -1.0;
    e = nsPerCall([&] {
        // The first DoNotOptimize makes the compiler assume that a may have changed, so the
        // product cannot be moved out of the loop; the second keeps the unused result from being
        // dropped. The glm versions use the same pair, so both sides bear the same cost.
        benchmark::DoNotOptimize(a);
        vz_Matrix c = a * b;
        benchmark::DoNotOptimize(c);
    }, runs, calls);
#ifdef VZ_BENCH_HAVE_GLM
    f = nsPerCall([&] {
        benchmark::DoNotOptimize(ga);
        glm::dmat4 c = ga * gb;
        benchmark::DoNotOptimize(c);
    }, runs, calls);
#endif
    add("matrix product", e, f, "glm dmat4 *");

    // This uses rigid and not a: the shortcut of a rigid inverse holds only for a rotation with a
    // translation, and a has a scaled element.
    e = nsPerCall([&] {
        benchmark::DoNotOptimize(rigid);
        vz_OrthoMatrix c = rigid.getRigidInverse();
        benchmark::DoNotOptimize(c);
    }, runs, calls);
#ifdef VZ_BENCH_HAVE_GLM
    f = nsPerCall([&] {
        benchmark::DoNotOptimize(grigid);
        glm::dmat4 c = glm::affineInverse(grigid);
        benchmark::DoNotOptimize(c);
    }, runs, calls);
#endif
    add("rigid inverse", e, f, "glm affineInverse");

    e = nsPerCall([&] {
        benchmark::DoNotOptimize(a);
        vz_Matrix c = a.inverted();
        benchmark::DoNotOptimize(c);
    }, runs, calls);
#ifdef VZ_BENCH_HAVE_GLM
    f = nsPerCall([&] {
        benchmark::DoNotOptimize(ga);
        glm::dmat4 c = glm::inverse(ga);
        benchmark::DoNotOptimize(c);
    }, runs, calls);
#endif
    add("LU inverse", e, f, "glm inverse (cofactors)");

    double t = 0.37;
    e = nsPerCall([&] {
        // Hiding t keeps the interpolation weights from being worked out once for the whole batch.
        benchmark::DoNotOptimize(t);
        vz_Quaternion q = slerp(q1, q2, t);
        benchmark::DoNotOptimize(q);
    }, runs, calls);
#ifdef VZ_BENCH_HAVE_GLM
    f = nsPerCall([&] {
        benchmark::DoNotOptimize(t);
        glm::dquat q = glm::slerp(gq1, gq2, t);
        benchmark::DoNotOptimize(q);
    }, runs, calls);
#endif
    add("quaternion slerp", e, f, "glm slerp");

    // Unlike the other operations this one changes its object, so each call starts from the
    // placement the last one left. There is no result to hold on to; ClobberMemory makes the
    // compiler treat the model's memory as read.
    e = nsPerCall([&] {
        model.glRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Z, 0.001);
        benchmark::ClobberMemory();
    }, runs, calls);
#ifdef VZ_BENCH_HAVE_GLM
    f = nsPerCall([&] {
        // gmodel is fed back in the same way. The rotation is multiplied from the left, so it also
        // swings the translation (15, 0, 0) around the origin.
        gmodel = glm::rotate(glm::dmat4(1.0), 0.001, glm::dvec3(0.0, 0.0, 1.0)) * gmodel;
        benchmark::DoNotOptimize(gmodel);
    }, runs, calls);
#endif
    add("glRotateWithVec step", e, f, "glm rotate * placement");
}
