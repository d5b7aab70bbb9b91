// SPDX-License-Identifier: MIT
#include <vz/solid/vz_MassProperties.h>

#include <algorithm>
#include <cmath>

#include <vz/base/vz_Error.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidTessellation.h>

namespace {

// Eigenvalues (ascending) and unit eigenvectors of a symmetric 3 x 3 matrix
// by cyclic Jacobi rotations: each rotation zeroes one off-diagonal entry,
// and the sweeps converge quadratically to the diagonal form; the columns of
// the accumulated rotation are the eigenvectors, orthonormal to rounding.
void principalAxes(const double m[3][3], double values[3], vz_Vector vectors[3]) {
    double a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = m[i][j];
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        const double diag = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
        if (!(off > 1e-17 * diag)) break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < 3; ++k) {  // A <- A J
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {  // A <- J^T A
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {  // V <- V J
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int x, int y) { return a[x][x] < a[y][y]; });
    for (int i = 0; i < 3; ++i) {
        values[i] = a[order[i]][order[i]];
        vectors[i] = vz_Vector(v[0][order[i]], v[1][order[i]], v[2][order[i]]);
    }
    vectors[2] = cross(vectors[0], vectors[1]);  // right-handed
}

const char* const kClassName = "vz_MassProperties";

// A volume below this fraction of (area)^(3/2) is no volume: a flat or
// collapsed boundary whose centroid would be noise.
constexpr double kEmptyVolume = 1e-12;

// The reference point the sums are taken about: the centre of the bounding
// box, so that far-off bodies do not lose digits to cancellation.
vz_Vector boxCentre(const std::vector<vz_Vector>& positions) {
    if (positions.empty()) return vz_Vector();
    vz_Vector low = positions[0];
    vz_Vector high = positions[0];
    for (const vz_Vector& p : positions) {
        low.x = std::min(low.x, p.x), high.x = std::max(high.x, p.x);
        low.y = std::min(low.y, p.y), high.y = std::max(high.y, p.y);
        low.z = std::min(low.z, p.z), high.z = std::max(high.z, p.z);
    }
    return (low + high) * 0.5;
}

}  // namespace

// The tetrahedron (reference, a, b, c), with d its determinant (six times its
// signed volume) and s = a + b + c about the reference:
//   volume            d / 6
//   first moments     d * s / 24
//   second moments    d * (a a^T + b b^T + c c^T + s s^T) / 120
void vz_MassProperties::Sums::add(const vz_Vector& pa, const vz_Vector& pb,
                                  const vz_Vector& pc) {
    const double ax = pa.x - reference.x, ay = pa.y - reference.y, az = pa.z - reference.z;
    const double bx = pb.x - reference.x, by = pb.y - reference.y, bz = pb.z - reference.z;
    const double cx = pc.x - reference.x, cy = pc.y - reference.y, cz = pc.z - reference.z;

    const double ux = bx - ax, uy = by - ay, uz = bz - az;
    const double vx = cx - ax, vy = cy - ay, vz = cz - az;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    area += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);

    const double d = ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
    volume += d;
    const double sx = ax + bx + cx, sy = ay + by + cy, sz = az + bz + cz;
    first[0] += d * sx;
    first[1] += d * sy;
    first[2] += d * sz;
    second[0] += d * (ax * ax + bx * bx + cx * cx + sx * sx);
    second[1] += d * (ay * ay + by * by + cy * cy + sy * sy);
    second[2] += d * (az * az + bz * bz + cz * cz + sz * sz);
    second[3] += d * (ax * ay + bx * by + cx * cy + sx * sy);
    second[4] += d * (ay * az + by * bz + cy * cz + sy * sz);
    second[5] += d * (az * ax + bz * bx + cz * cx + sz * sx);
}

void vz_MassProperties::clear() {
    area = 0.0;
    volume = 0.0;
    centroid = vz_Vector();
    for (auto& row : inertia) std::fill(row, row + 3, 0.0);
    std::fill(moments, moments + 3, 0.0);
    for (vz_Vector& a : axes) a = vz_Vector();
}

double vz_MassProperties::getInertia(int row, int column) const {
    if (row < 0 || row > 2 || column < 0 || column > 2) return 0.0;
    return inertia[row][column];
}

bool vz_MassProperties::finish(const Sums& sums) {
    const double v = sums.volume / 6.0;
    if (!(v > kEmptyVolume * sums.area * std::sqrt(sums.area))) {
        putError(kClassName, "compute", 4, "Empty Volume.");
        return false;
    }
    // Centroid about the reference, then the second moments moved from the
    // reference to the centroid (parallel axes).
    const double c[3] = {sums.first[0] / (24.0 * v), sums.first[1] / (24.0 * v),
                         sums.first[2] / (24.0 * v)};
    const double xx = sums.second[0] / 120.0 - v * c[0] * c[0];
    const double yy = sums.second[1] / 120.0 - v * c[1] * c[1];
    const double zz = sums.second[2] / 120.0 - v * c[2] * c[2];
    const double xy = sums.second[3] / 120.0 - v * c[0] * c[1];
    const double yz = sums.second[4] / 120.0 - v * c[1] * c[2];
    const double zx = sums.second[5] / 120.0 - v * c[2] * c[0];

    area = sums.area;
    volume = v;
    centroid = sums.reference + vz_Vector(c[0], c[1], c[2]);
    inertia[0][0] = yy + zz;
    inertia[1][1] = zz + xx;
    inertia[2][2] = xx + yy;
    inertia[0][1] = inertia[1][0] = -xy;
    inertia[1][2] = inertia[2][1] = -yz;
    inertia[2][0] = inertia[0][2] = -zx;
    principalAxes(inertia, moments, axes);
    return true;
}

double vz_MassProperties::getPrincipalMoment(int i) const { return i >= 0 && i < 3 ? moments[i] : 0.0; }

vz_Vector vz_MassProperties::getPrincipalAxis(int i) const { return i >= 0 && i < 3 ? axes[i] : vz_Vector(); }

bool vz_MassProperties::compute(const std::vector<vz_Vector>& positions,
                                const std::vector<int>& triangles) {
    clear();
    const int count = static_cast<int>(positions.size());
    if (triangles.size() % 3 != 0 ||
        std::any_of(triangles.begin(), triangles.end(),
                    [count](int i) { return i < 0 || i >= count; })) {
        putError(kClassName, "compute", 3, "Index Error.");
        return false;
    }
    Sums sums;
    sums.reference = boxCentre(positions);
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        sums.add(positions[static_cast<std::size_t>(triangles[t])],
                 positions[static_cast<std::size_t>(triangles[t + 1])],
                 positions[static_cast<std::size_t>(triangles[t + 2])]);
    }
    return finish(sums);
}

bool vz_MassProperties::compute(const vz_Solid& solid) {
    clear();
    // A filler face stands for a hole in the surface: no volume is enclosed.
    if (!solid.isClosed() || !solid.checkIntegrity()) {
        putError(kClassName, "compute", 1, "Open Solid.");
        return false;
    }
    vz_SolidTessellation tessellation;
    if (!tessellation.build(solid)) {
        putError(kClassName, "compute", 2, "Tessellation Error.");
        return false;
    }
    return compute(tessellation.getPositions(), tessellation.getTriangles());
}

double vz_MassProperties::meshVolume(const std::vector<vz_Vector>& positions,
                                     const std::vector<int>& triangles) {
    double sum = 0.0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const vz_Vector& a = positions[static_cast<std::size_t>(triangles[t])];
        const vz_Vector& b = positions[static_cast<std::size_t>(triangles[t + 1])];
        const vz_Vector& c = positions[static_cast<std::size_t>(triangles[t + 2])];
        sum += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
               a.z * (b.x * c.y - b.y * c.x);
    }
    return sum / 6.0;
}
