// SPDX-License-Identifier: MIT
#include <vz/solid/vz_TubeSweep.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include <vz/base/vz_Error.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_PolygonTessellator.h>

namespace {

const char* const kClassName = "vz_TubeSweep";
// Below this a length or area counts as zero (as for the solid sweep).
constexpr double kDegenerate = 1e-12;

bool refuse(const std::string& message) {
    putError(kClassName, "sweep", 1, message);
    return false;
}

bool finite(const vz_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A position the face set can hold: finite once narrowed to float.
bool floatFinite(const vz_Vector& p) {
    return std::isfinite(static_cast<float>(p.x)) && std::isfinite(static_cast<float>(p.y)) &&
           std::isfinite(static_cast<float>(p.z));
}

// Twice the signed area of a polygon in the XY plane (positive counter-clockwise).
double twiceArea(const std::vector<vz_Vector>& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const vz_Vector& q = p[i];
        const vz_Vector& r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return a;
}

// A point of the profile with the outward normal it carries along the tube.
struct Column {
    double x, y;    // in the profile plane
    double nx, ny;  // unit outward normal in the profile plane
};

// The columns of one loop (oriented: outline counter-clockwise, holes
// clockwise, so the outward side is on the right of travel for both).
// Corner i gets one column, or two at a crease; from[j] and to[j] are the
// columns edge j (corner j to corner j + 1) runs between.
void loopColumns(const std::vector<vz_Vector>& loop, double crease, std::vector<Column>& columns,
                 std::vector<int>& from, std::vector<int>& to) {
    const std::size_t n = loop.size();
    std::vector<double> ex(n), ey(n);  // unit outward normal of edge j
    for (std::size_t j = 0; j < n; ++j) {
        const double dx = loop[(j + 1) % n].x - loop[j].x;
        const double dy = loop[(j + 1) % n].y - loop[j].y;
        const double len = std::hypot(dx, dy);
        ex[j] = dy / len;
        ey[j] = -dx / len;
    }
    std::vector<int> in(n), out(n);  // column edge i - 1 ends at, edge i starts at
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t prev = (i + n - 1) % n;
        // The outline turns by the angle between the two edges' normals.
        const double turn = std::atan2(ex[prev] * ey[i] - ey[prev] * ex[i], ex[prev] * ex[i] + ey[prev] * ey[i]);
        const double sx = ex[prev] + ex[i], sy = ey[prev] + ey[i];
        const double slen = std::hypot(sx, sy);
        if (std::fabs(turn) > crease || slen <= kDegenerate) {
            in[i] = static_cast<int>(columns.size());
            columns.push_back({loop[i].x, loop[i].y, ex[prev], ey[prev]});
            out[i] = static_cast<int>(columns.size());
            columns.push_back({loop[i].x, loop[i].y, ex[i], ey[i]});
        } else {
            in[i] = out[i] = static_cast<int>(columns.size());
            columns.push_back({loop[i].x, loop[i].y, sx / slen, sy / slen});
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        from.push_back(out[j]);
        to.push_back(in[(j + 1) % n]);
    }
}

bool checkLoop(const std::vector<vz_Vector>& loop, std::size_t index) {
    if (loop.size() < 3) return refuse("Point Count Error: fewer than 3 points.");
    for (std::size_t i = 0; i < loop.size(); ++i) {
        if (!finite(loop[i])) return refuse("Position Error: not finite.");
        const std::size_t k = (i + 1) % loop.size();
        if (std::hypot(loop[i].x - loop[k].x, loop[i].y - loop[k].y) <= kDegenerate)
            return refuse(formatText("Degenerate Error: points %d and %d of loop %d coincide.", static_cast<int>(i),
                                     static_cast<int>(k), static_cast<int>(index)));
    }
    if (std::fabs(twiceArea(loop)) <= 2.0 * kDegenerate) return refuse("Degenerate Error: the profile has no area.");
    return true;
}

}  // namespace

bool vz_TubeSweep::sweep(vz_IndexFaceSet& faceSet, const std::vector<vz_Vector>& profile, const vz_Curve& curve,
                         double tolerance, const vz_TubeOptions& options) {
    return sweep(faceSet, std::vector<std::vector<vz_Vector>>{profile}, curve, tolerance, options);
}

bool vz_TubeSweep::sweep(vz_IndexFaceSet& faceSet, const std::vector<std::vector<vz_Vector>>& loops,
                         const vz_Curve& curve, double tolerance, const vz_TubeOptions& options) {
    if (loops.empty()) return refuse("Point Count Error: fewer than 3 points.");
    if (!(options.creaseAngle >= 0.0) || !std::isfinite(options.creaseAngle))
        return refuse("Argument Error: the crease angle is not a finite angle of at least 0.");
    // The loops flattened and oriented: outline counter-clockwise, holes clockwise.
    std::vector<std::vector<vz_Vector>> flat(loops);
    for (std::size_t l = 0; l < flat.size(); ++l) {
        for (vz_Vector& p : flat[l]) p.z = 0.0;
        if (!checkLoop(flat[l], l)) return false;
        if ((twiceArea(flat[l]) > 0.0) != (l == 0)) std::reverse(flat[l].begin(), flat[l].end());
    }
    if (curve.isEmpty()) return refuse("Curve Error: the curve is empty.");

    std::vector<Column> columns;
    std::vector<int> from, to;  // per profile edge, all loops one after another
    double corners = 0.0;
    for (const auto& l : flat) corners += static_cast<double>(l.size());
    // Sizes before anything large is made: at most two columns per corner.
    if (2.0 * corners > kMaxVertices)
        return refuse(formatText("Size Error: the profile has %.0f points; a tube holds at most %d vertices.", corners,
                                 kMaxVertices));
    for (const auto& l : flat) loopColumns(l, options.creaseAngle, columns, from, to);

    std::vector<double> parameters;
    std::vector<vz_CurveFrame> frames;
    if (!curve.tessellate(tolerance, &parameters) || !curve.framesAt(parameters, options.frames, &frames) ||
        frames.size() < 2)
        return refuse("Curve Error: the curve gives no frames there (its own report came first).");

    const bool capped = options.ends == VZ_TUBE_CAPPED;
    vz_PolygonTessellator tessellator;
    std::vector<vz_Vector> capPoints;
    if (capped) {
        if (!tessellator.tessellate(flat))
            return refuse("Cap Error: the profile cannot be triangulated (the tessellator's report came first).");
        for (const auto& l : flat) capPoints.insert(capPoints.end(), l.begin(), l.end());
        capPoints.insert(capPoints.end(), tessellator.getAddedPoints().begin(), tessellator.getAddedPoints().end());
    }
    const double rings = static_cast<double>(frames.size());
    const double vertexCount = rings * static_cast<double>(columns.size()) + 2.0 * static_cast<double>(capPoints.size());
    const double faceCount = 2.0 * (rings - 1.0) * static_cast<double>(from.size()) +
                             (capped ? 2.0 * tessellator.getTriangleCount() : 0.0);
    if (vertexCount > kMaxVertices || 3.0 * faceCount > INT_MAX)
        return refuse(formatText("Size Error: the tube needs %.0f vertices and %.0f triangles; a tube holds at most "
                                 "%d vertices.",
                                 vertexCount, faceCount, kMaxVertices));

    const std::size_t C = columns.size();
    std::vector<vz_Vector> positions;
    std::vector<vz_Vector> normals;
    positions.reserve(static_cast<std::size_t>(vertexCount));
    normals.reserve(static_cast<std::size_t>(vertexCount));
    for (const vz_CurveFrame& f : frames) {
        for (const Column& c : columns) {
            positions.push_back(f.point + f.normal * c.x + f.binormal * c.y);
            normals.push_back(f.normal * c.nx + f.binormal * c.ny);
        }
    }
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(3.0 * faceCount));
    for (std::size_t r = 0; r + 1 < frames.size(); ++r) {
        const int ring = static_cast<int>(r * C), next = static_cast<int>((r + 1) * C);
        for (std::size_t j = 0; j < from.size(); ++j) {
            // The quadrilateral (r, i) (r, i + 1) (r + 1, i + 1) (r + 1, i) runs
            // counter-clockwise seen from outside; it is cut from (r, i + 1)
            // to (r + 1, i), as the solid sweep cuts a side that is not flat.
            const int a = ring + from[j], b = ring + to[j], c = next + to[j], d = next + from[j];
            indices.insert(indices.end(), {a, b, d, b, c, d});
        }
    }
    if (capped) {
        // The triangles run counter-clockwise seen along the profile plane's
        // +z, which the frame carries to the tangent: as they are at the end,
        // reversed at the start.
        const std::vector<int>& tri = tessellator.getTriangles();
        for (int end = 0; end < 2; ++end) {
            const vz_CurveFrame& f = end == 0 ? frames.front() : frames.back();
            const int first = static_cast<int>(positions.size());
            for (const vz_Vector& p : capPoints) {
                positions.push_back(f.point + f.normal * p.x + f.binormal * p.y);
                normals.push_back(end == 0 ? -f.tangent : f.tangent);
            }
            for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
                if (end == 0)
                    indices.insert(indices.end(), {first + tri[t], first + tri[t + 2], first + tri[t + 1]});
                else
                    indices.insert(indices.end(), {first + tri[t], first + tri[t + 1], first + tri[t + 2]});
            }
        }
    }
    for (const vz_Vector& p : positions)
        if (!floatFinite(p)) return refuse("Position Error: a position of the tube is not finite as a float.");

    const int vertices = static_cast<int>(positions.size());
    if (!faceSet.buildFromArrays(static_cast<int>(indices.size() / 3), 3, indices.data(), vertices, positions.data(),
                                 0))
        return refuse("Size Error: the face set refused the tube.");
    // The face set's own normals first (so no update later replaces what
    // is set here), then the frames' normals over its vertex normals.
    faceSet.updateVertexNormals();
    for (int v = 0; v < vertices; ++v) faceSet.setVertexNormal(v, normals[static_cast<std::size_t>(v)]);
    return true;
}
