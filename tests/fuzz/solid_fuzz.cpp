// SPDX-License-Identifier: MIT
// libFuzzer target for half-edge solids: each input is a sequence of edits on
// one solid with an undo history: Euler operators on elements named by the
// input (live elements, killed ones and ids that never existed), vertex
// moves, editing operations, undo and redo, array builds, and the
// conversions (tessellation, face set, mass properties), and booleans with
// a second solid (a block, prism or sphere turned and moved by the input, so
// that contacts are now transversal, now coplanar or touching), and sweeps
// along short curves (into the solid, as a revolution, or into a tube face
// set that is checked on its own). After every step the
// half-edge links and the Euler-Poincare relation must hold, whether the step
// was done or refused; a break aborts, so the fuzzer keeps the input.
//
// Sizes are kept small (a few sides and rings, short arrays): the point is
// the topology, not the machine's memory. The largest choice of a count is a
// size no solid holds (2^30, INT_MAX, 10^5 x 10^5 for a sphere), which must be
// refused before anything is allocated.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <vz/curve/vz_Curve.h>
#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidElements.h>
#include <vz/solid/vz_SolidHistory.h>
#include <vz/solid/vz_SolidTessellation.h>
#include <vz/solid/vz_TubeSweep.h>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    int small(int count) { return byte() % count; }
    // Mostly small coordinates on a grid (so faces can match for glue and
    // loops can be planar), now and then a value that is not finite.
    double coordinate() {
        const std::uint8_t b = byte();
        if (b == 255) return std::numeric_limits<double>::quiet_NaN();
        if (b == 254) return std::numeric_limits<double>::infinity();
        return (static_cast<int>(b) - 128) / 16.0;
    }
    vz_Vector position() {
        const double x = coordinate();
        const double y = coordinate();
        const double z = coordinate();
        return vz_Vector(x, y, z);
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// A count (or pair of sphere counts) far beyond what a solid holds.
int hugeCount(Input& in) {
    static const int kHuge[] = {1 << 30, INT_MAX, 100000};
    return kHuge[in.small(3)];
}

// An id of a live element picked by the input, or a raw id (killed, never
// made, negative) for the refusals.
template <class Table>
int pickId(Input& in, const Table& table) {
    const std::uint8_t b = in.byte();
    if (b >= 224 || table.empty()) return static_cast<int>(static_cast<std::int8_t>(in.byte()));
    std::size_t k = b % table.size();
    for (const auto* element : table) {
        if (k-- == 0) return element->getId();
    }
    return -1;
}

void require(bool holds, const char* what, const vz_Solid& solid) {
    if (holds) return;
    std::string why;
    solid.checkIntegrity(&why);
    std::fprintf(stderr, "solid broken after %s: %s\n", what, why.c_str());
    std::abort();
}

// A short curve of the input's degree and control points (on the grid,
// now and then not finite, so the curve may be refused and stay empty).
vz_Curve inputCurve(Input& in) {
    vz_Curve curve;
    const int degree = 1 + in.small(3);
    std::vector<vz_Vector> points(static_cast<std::size_t>(degree + 1 + in.small(3)));
    for (vz_Vector& p : points) p = in.position();
    if (in.small(2) == 0)
        curve.setUniformBSpline(degree, points);
    else
        curve.setBezier(points);
    return curve;
}

// A profile loop of up to 6 points in the XY plane.
std::vector<vz_Vector> inputProfile(Input& in) {
    std::vector<vz_Vector> loop(static_cast<std::size_t>(in.small(7)));
    for (vz_Vector& p : loop) {
        const double x = in.coordinate();
        p = vz_Vector(x, in.coordinate(), 0.0);
    }
    return loop;
}

// Sweeps along a curve: into the solid (one command), as a revolution of a
// curve profile, or into a tube face set, whose mesh must then be sound:
// indices in range, positions finite, vertex normals unit, and as a solid
// (when its array build takes it) intact.
void sweepAlongCurve(Input& in, vz_Solid& solid) {
    const vz_Curve curve = inputCurve(in);
    // Coarse tolerances: the grid's curves are a few units long, so the
    // rings stay few.
    static const double kTolerance[] = {1.0, 0.1, 0.01};
    const double tolerance = kTolerance[in.small(3)];
    const vz_CurveFrameKind frames = in.small(2) == 0 ? VZ_CURVEFRAME_FRENET : VZ_CURVEFRAME_ROTATION_MINIMISING;
    const int target = in.small(3);
    if (target == 0) {
        vz_SolidEdit::sweepAlongCurve(&solid, inputProfile(in), curve, tolerance, frames);
        return;
    }
    if (target == 1) {
        vz_SolidEdit::makeRevolution(&solid, curve, tolerance, 3 + in.small(6));
        return;
    }
    std::vector<std::vector<vz_Vector>> loops(static_cast<std::size_t>(1 + in.small(2)));
    for (auto& loop : loops) loop = inputProfile(in);
    vz_TubeOptions options;
    options.frames = frames;
    options.ends = in.small(2) == 0 ? VZ_TUBE_OPEN : VZ_TUBE_CAPPED;
    static const double kCrease[] = {0.0, 0.5, 3.5, -1.0};
    options.creaseAngle = kCrease[in.small(4)];
    vz_IndexFaceSet tube;
    if (!vz_TubeSweep::sweep(tube, loops, curve, tolerance, options)) return;
    const int vertices = tube.getVertexCount();
    for (int i : tube.getFaceIndices())
        if (i < 0 || i >= vertices) require(false, "a tube index out of range", solid);
    for (int v = 0; v < vertices; ++v) {
        const vz_Vector p = tube.getVertexPosition(v);
        const vz_Vector n = tube.getVertexNormal(v);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) require(false, "a tube position", solid);
        if (!(std::fabs(n.length() - 1.0) < 1e-3)) require(false, "a tube normal not unit", solid);
    }
    vz_Solid asSolid(3);
    if (tube.transferToSolid(&asSolid)) require(asSolid.checkIntegrity(), "a tube as a solid", asSolid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    Input in(data, size);
    vz_Solid solid(1);
    vz_SolidHistory history(&solid, 1 + (size % 16));
    int steps = 0;
    while (!in.done() && steps++ < 200) {
        const int op = in.small(24);
        switch (op) {
            case 0: solid.mvfs(in.position()); break;
            case 1: {
                const int a = pickId(in, solid.getHalfEdges());
                const int b = pickId(in, solid.getHalfEdges());
                solid.mev(a, b, in.position());
                break;
            }
            case 2: solid.mev(pickId(in, solid.getHalfEdges()), in.position()); break;
            case 3: solid.kev(pickId(in, solid.getEdges()), pickId(in, solid.getVertices())); break;
            case 4: {
                const int a = pickId(in, solid.getHalfEdges());
                solid.mef(a, pickId(in, solid.getHalfEdges()));
                break;
            }
            case 5: solid.kef(pickId(in, solid.getEdges()), pickId(in, solid.getFaces())); break;
            case 6: solid.kemr(pickId(in, solid.getEdges()), pickId(in, solid.getVertices())); break;
            case 7: {
                const int a = pickId(in, solid.getHalfEdges());
                solid.mekr(a, pickId(in, solid.getHalfEdges()));
                break;
            }
            case 8: {
                const int f = pickId(in, solid.getFaces());
                solid.kfmrh(f, pickId(in, solid.getFaces()));
                break;
            }
            case 9: {
                const int f = pickId(in, solid.getFaces());
                solid.mfkrh(f, pickId(in, solid.getLoops()));
                break;
            }
            case 10: solid.kvfs(pickId(in, solid.getFaces())); break;
            case 11: solid.moveVertex(pickId(in, solid.getVertices()), in.position()); break;
            case 12: history.undo(); break;
            case 13: history.redo(); break;
            case 14: {
                const double sx = in.coordinate();
                const double sy = in.coordinate();
                vz_SolidEdit::makeBlock(&solid, sx, sy, in.coordinate());
                break;
            }
            case 15: {
                int sides = in.small(10);
                if (sides == 9) sides = in.small(2) == 0 ? 1 << 30 : INT_MAX;
                const double radius = in.coordinate();
                vz_SolidEdit::makePrism(&solid, sides, radius, in.coordinate());
                break;
            }
            case 16: {
                const double radius = in.coordinate();
                int sides = in.small(10);
                int rings = in.small(6);
                // Both counts huge at once: one huge count alone may still fit.
                if (sides == 9 || rings == 5) sides = rings = hugeCount(in);
                vz_SolidEdit::makeSphere(&solid, radius, sides, rings);
                break;
            }
            case 17: {
                const int f = pickId(in, solid.getFaces());
                vz_SolidEdit::sweepFace(&solid, f, in.position());
                break;
            }
            case 18: {
                std::vector<vz_Vector> polygon(static_cast<std::size_t>(in.small(7)));
                for (vz_Vector& p : polygon) {
                    const double x = in.coordinate();
                    p = vz_Vector(x, in.coordinate(), 0.0);
                }
                if (in.small(2) == 0) {
                    vz_SolidEdit::makeExtrusion(&solid, polygon, in.position());
                } else {
                    for (vz_Vector& p : polygon) p = vz_Vector(p.x < 0 ? -p.x : p.x, p.y, 0.0);
                    int steps = in.small(9);
                    if (steps == 8) steps = in.small(2) == 0 ? 1 << 30 : INT_MAX;
                    vz_SolidEdit::makeRevolution(&solid, polygon, steps);
                }
                break;
            }
            case 19: {
                const int a = pickId(in, solid.getFaces());
                vz_SolidEdit::glue(&solid, a, pickId(in, solid.getFaces()));
                break;
            }
            case 20: {
                const int vertexCount = in.small(9);
                const int faceCount = in.small(7);
                std::vector<int> corners(static_cast<std::size_t>(faceCount));
                std::vector<int> indices;
                for (int& c : corners) {
                    c = in.small(6);
                    for (int k = 0; k < c; ++k) indices.push_back(in.small(10) - 1);
                }
                std::vector<vz_Vector> positions(static_cast<std::size_t>(vertexCount));
                for (vz_Vector& p : positions) p = in.position();
                solid.buildFromArrays(faceCount, corners.data(), indices.data(), vertexCount, positions.data());
                break;
            }
            case 21: {
                vz_Solid other(2);
                const int shape = in.small(3);
                const double size = 0.25 + in.small(16) / 4.0;
                if (shape == 0) vz_SolidEdit::makeBlock(&other, size, 0.25 + in.small(16) / 4.0, size);
                if (shape == 1) vz_SolidEdit::makePrism(&other, 3 + in.small(6), size, 1.0);
                if (shape == 2) vz_SolidEdit::makeSphere(&other, size, 3 + in.small(6), 2 + in.small(4));
                // A turn about Z by a multiple of 1/8 radian (0 keeps faces
                // on the grid), then a move on the grid.
                const double angle = in.small(8) / 8.0, c = std::cos(angle), sn = std::sin(angle);
                const vz_Vector offset = in.position();
                std::vector<int> ids;
                for (const vz_Vertex* v : other.getVertices()) ids.push_back(v->getId());
                for (int id : ids) {
                    const vz_Vector p = other.findVertex(id)->getPosition();
                    other.moveVertex(id, vz_Vector(c * p.x - sn * p.y, sn * p.x + c * p.y, p.z) + offset);
                }
                const vz_SolidBooleanKind kinds[] = {VZ_SOLID_UNION, VZ_SOLID_DIFFERENCE, VZ_SOLID_INTERSECTION};
                const vz_SolidBooleanKind kind = kinds[in.small(3)];
                if (in.small(2) == 0) {
                    vz_SolidEdit::combine(&solid, &other, kind);
                } else {
                    vz_SolidEdit::combine(&other, &solid, kind);
                    require(other.checkIntegrity() && other.eulerCharacteristicHolds(), "a boolean result", other);
                }
                break;
            }
            case 22: sweepAlongCurve(in, solid); break;
            default: {
                // The conversions only read the solid.
                vz_IndexFaceSet mesh;
                vz_solidToFaceSet(solid, mesh);
                vz_MassProperties mass;
                mass.compute(solid);
                break;
            }
        }
        require(solid.checkIntegrity(), "a step", solid);
        require(solid.eulerCharacteristicHolds(), "a step (Euler-Poincare)", solid);
    }
    while (history.undo()) require(solid.checkIntegrity(), "an undo to the start", solid);
    return 0;
}
