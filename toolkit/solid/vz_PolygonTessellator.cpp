// SPDX-License-Identifier: MIT
#include <vz/solid/vz_PolygonTessellator.h>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Constants.h>
#include <vz/solid/vz_PolygonNormal.h>

namespace {

const char* const kClassName = "vz_PolygonTessellator";

// A loop whose area is below this fraction of its squared size is a line or
// a point: it has no normal to project along.
constexpr double kDegenerateArea = 1e-12;

// GLU hands vertex data back as void pointers: the point's index, plus one so
// that no index travels as a null pointer.
void* dataOf(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index) + 1); }
int indexOf(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data) - 1); }

// Newell's normal of the loop of count points from first on.
vz_Vector newell(const std::vector<vz_Vector>& points, int first, int count) {
    return vz_newellNormal(static_cast<std::size_t>(count), [&](std::size_t i) -> const vz_Vector& {
        return points[static_cast<std::size_t>(first) + i];
    });
}

void GLAPIENTRY onBegin(GLenum primitive, void* self) {
    static_cast<vz_PolygonTessellator*>(self)->gluBegin(primitive);
}
void GLAPIENTRY onVertex(void* data, void* self) {
    static_cast<vz_PolygonTessellator*>(self)->gluVertex(data);
}
void GLAPIENTRY onCombine(GLdouble coords[3], void* data[4], GLfloat weights[4], void** out,
                          void* self) {
    static_cast<vz_PolygonTessellator*>(self)->gluCombine(coords, data, weights, out);
}
void GLAPIENTRY onError(GLenum code, void* self) {
    static_cast<vz_PolygonTessellator*>(self)->gluError(code);
}
// Registering an edge-flag callback makes GLU emit separate triangles only,
// never fans or strips.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY onEnd(void*) {}

}  // namespace

vz_PolygonTessellator::vz_PolygonTessellator() = default;

vz_PolygonTessellator::~vz_PolygonTessellator() {
    if (tess) gluDeleteTess(tess);
}

bool vz_PolygonTessellator::setPlanarityTolerance(double relative) {
    if (!(relative > 0.0)) {
        putError(kClassName, "setPlanarityTolerance", 1, "Tolerance Error.");
        return false;
    }
    planarity = relative;
    return true;
}

bool vz_PolygonTessellator::refuse(int code, const char* message) {
    triangles.clear();
    addedPoints.clear();
    area = 0.0;
    input = nullptr;
    putError(kClassName, "tessellate", code, message);
    return false;
}

bool vz_PolygonTessellator::tessellate(const std::vector<std::vector<vz_Vector>>& loops) {
    std::vector<vz_Vector> points;
    std::vector<int> sizes;
    for (const std::vector<vz_Vector>& loop : loops) {
        points.insert(points.end(), loop.begin(), loop.end());
        sizes.push_back(static_cast<int>(loop.size()));
    }
    return tessellate(points, sizes);
}

bool vz_PolygonTessellator::tessellate(const std::vector<vz_Vector>& points,
                                       const std::vector<int>& loopSizes) {
    triangles.clear();
    addedPoints.clear();
    area = 0.0;
    gluFault = 0;

    // Every loop a real polygon, together exactly the points given.
    std::size_t total = 0;
    for (int size : loopSizes) {
        if (size < 3) return refuse(1, "Too Few Points.");
        total += static_cast<std::size_t>(size);
    }
    if (loopSizes.empty() || total != points.size()) return refuse(1, "Too Few Points.");

    // Size of the polygon, which scales both tolerances. (The arithmetic is
    // written out on doubles: this runs once per face of a solid.)
    double lx = points[0].x, ly = points[0].y, lz = points[0].z;
    double hx = lx, hy = ly, hz = lz;
    for (const vz_Vector& p : points) {
        lx = std::min(lx, p.x), hx = std::max(hx, p.x);
        ly = std::min(ly, p.y), hy = std::max(hy, p.y);
        lz = std::min(lz, p.z), hz = std::max(hz, p.z);
    }
    const double sizeSq = (hx - lx) * (hx - lx) + (hy - ly) * (hy - ly) + (hz - lz) * (hz - lz);

    int first = 0;
    double outerArea = 0.0;
    for (int loop = 0; loop < static_cast<int>(loopSizes.size()); ++loop) {
        const vz_Vector n = newell(points, first, loopSizes[static_cast<std::size_t>(loop)]);
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (!(length > kDegenerateArea * sizeSq)) return refuse(2, "Degenerate Loop.");
        if (loop == 0) {
            normal = vz_Vector(n.x / length, n.y / length, n.z / length);
            outerArea = 0.5 * length;
        }
        first += loopSizes[static_cast<std::size_t>(loop)];
    }
    const double nx = normal.x, ny = normal.y, nz = normal.z;

    // The plane through the outer loop's centre along its normal; every point
    // within the tolerance of it.
    const int count = loopSizes[0];
    double cx = 0.0, cy = 0.0, cz = 0.0;
    for (int i = 0; i < count; ++i) {
        const vz_Vector& p = points[static_cast<std::size_t>(i)];
        cx += p.x, cy += p.y, cz += p.z;
    }
    cx /= count, cy /= count, cz /= count;
    const double limit = planarity * std::sqrt(sizeSq);
    for (const vz_Vector& p : points) {
        if (std::fabs((p.x - cx) * nx + (p.y - cy) * ny + (p.z - cz) * nz) > limit) {
            return refuse(3, "Non-Planar Face.");
        }
    }

    // An orthonormal frame (u, v, normal): u at right angles to the normal
    // and to the axis the normal leans on least.
    double ux, uy, uz;
    if (std::fabs(nx) < 0.6) ux = 0.0, uy = nz, uz = -ny;        // normal x X
    else if (std::fabs(ny) < 0.6) ux = -nz, uy = 0.0, uz = nx;   // normal x Y
    else ux = ny, uy = -nx, uz = 0.0;                            // normal x Z
    const double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    ux /= ul, uy /= ul, uz /= ul;
    const double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
    origin = vz_Vector(cx, cy, cz);
    axisU = vz_Vector(ux, uy, uz);
    axisV = vz_Vector(vx, vy, vz);
    plane.resize(3 * points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].x - cx, dy = points[i].y - cy, dz = points[i].z - cz;
        plane[3 * i] = dx * ux + dy * uy + dz * uz;
        plane[3 * i + 1] = dx * vx + dy * vy + dz * vz;
        plane[3 * i + 2] = 0.0;
    }

    if (loopSizes.size() == 1 && (count == 3 || isStrictlyConvex(count))) {
        // A fan of a planar loop covers exactly the loop's Newell area.
        triangles.resize(3 * static_cast<std::size_t>(count - 2));
        for (int i = 1; i + 1 < count; ++i) {
            int* t = &triangles[3 * static_cast<std::size_t>(i - 1)];
            t[0] = 0, t[1] = i, t[2] = i + 1;
        }
        area = outerArea;
        return true;
    }
    input = &points;
    if (!tessellateWithGlu(loopSizes)) return refuse(4, "Tessellation Error.");
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        area += triangleArea(triangles[t], triangles[t + 1], triangles[t + 2]);
    }
    input = nullptr;
    return true;
}

// Every turn to the left, and the turns adding up to one revolution (which
// rules out stars whose points all turn left).
bool vz_PolygonTessellator::isStrictlyConvex(int count) const {
    double turning = 0.0;
    for (int i = 0; i < count; ++i) {
        const double* a = &plane[3 * static_cast<std::size_t>(i)];
        const double* b = &plane[3 * static_cast<std::size_t>((i + 1) % count)];
        const double* c = &plane[3 * static_cast<std::size_t>((i + 2) % count)];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double fx = c[0] - b[0], fy = c[1] - b[1];
        const double turn = ex * fy - ey * fx;
        const double along = ex * fx + ey * fy;
        if (!(turn > kDegenerateArea * (ex * ex + ey * ey + fx * fx + fy * fy))) return false;
        if (count > 4) turning += std::atan2(turn, along);
    }
    // Four or fewer left turns, each below half a revolution, cannot wind twice.
    return count <= 4 || std::fabs(turning - 2.0 * kPi) < 1e-6;
}

bool vz_PolygonTessellator::tessellateWithGlu(const std::vector<int>& loopSizes) {
    if (!tess) {
        tess = gluNewTess();
        if (!tess) return false;
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&onBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&onVertex));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&onCombine));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&onError));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                        reinterpret_cast<_GLUfuncptr>(&onEdgeFlag));
        gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&onEnd));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        // The points were projected into the XY plane, counter-clockwise
        // about +Z.
        gluTessNormal(tess, 0.0, 0.0, 1.0);
    }
    gluTessBeginPolygon(tess, this);
    int index = 0;
    for (int size : loopSizes) {
        gluTessBeginContour(tess);
        for (int i = 0; i < size; ++i, ++index) {
            gluTessVertex(tess, &plane[3 * static_cast<std::size_t>(index)], dataOf(index));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    return gluFault == 0 && triangles.size() % 3 == 0;
}

void vz_PolygonTessellator::gluBegin(unsigned int primitive) {
    if (primitive != GL_TRIANGLES) gluFault = GLU_TESS_ERROR1;
}

void vz_PolygonTessellator::gluVertex(void* data) { triangles.push_back(indexOf(data)); }

void vz_PolygonTessellator::gluCombine(const double coords[3], void* data[4], const float*,
                                       void** out) {
    // Coincident points are merged through here too: keep the input point
    // when the merged one is where it is.
    for (int k = 0; k < 4; ++k) {
        if (!data[k]) continue;
        const int index = indexOf(data[k]);
        if (index < static_cast<int>(input->size()) &&
            plane[3 * static_cast<std::size_t>(index)] == coords[0] &&
            plane[3 * static_cast<std::size_t>(index) + 1] == coords[1]) {
            *out = data[k];
            return;
        }
    }
    // GLU passes the crossing as a float-weighted mean of the edges' ends;
    // where two edges cross, the crossing is found again in double.
    double x = coords[0], y = coords[1];
    if (data[0] && data[1] && data[2] && data[3]) {
        const double* a = &plane[3 * static_cast<std::size_t>(indexOf(data[0]))];
        const double* b = &plane[3 * static_cast<std::size_t>(indexOf(data[1]))];
        const double* c = &plane[3 * static_cast<std::size_t>(indexOf(data[2]))];
        const double* d = &plane[3 * static_cast<std::size_t>(indexOf(data[3]))];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double fx = d[0] - c[0], fy = d[1] - c[1];
        const double det = ex * fy - ey * fx;
        if (det != 0.0) {
            const double t = ((c[0] - a[0]) * fy - (c[1] - a[1]) * fx) / det;
            if (t >= 0.0 && t <= 1.0) x = a[0] + t * ex, y = a[1] + t * ey;
        }
    }
    const vz_Vector p = origin + axisU * x + axisV * y;
    plane.push_back(x);
    plane.push_back(y);
    plane.push_back(0.0);
    addedPoints.push_back(p);
    *out = dataOf(static_cast<int>(input->size() + addedPoints.size()) - 1);
}

void vz_PolygonTessellator::gluError(unsigned int code) { gluFault = code; }

double vz_PolygonTessellator::triangleArea(int a, int b, int c) const {
    const std::size_t n = input->size();
    auto at = [&](int i) -> const vz_Vector& {
        return static_cast<std::size_t>(i) < n ? (*input)[static_cast<std::size_t>(i)]
                                               : addedPoints[static_cast<std::size_t>(i) - n];
    };
    return 0.5 * dot(cross(at(b) - at(a), at(c) - at(a)), normal);
}
