// SPDX-License-Identifier: MIT
// Half-edge solids with their edits and undo/redo history, and parametric
// curves with the line-set shape that draws them.
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vz/curve/vz_Curve.h>
#include <vz/curve/vz_CurveShape.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_LineSet.h>
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include <vz/solid/vz_SolidTessellation.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"

namespace py = pybind11;

namespace vzpy {
namespace {

// Python gets ids instead of element pointers, so a list taken before an edit cannot dangle; at
// worst an id in it is no longer found, which getVertexPosition answers with None. The order is
// that of the table's own iteration, and the ids need not be consecutive. Each pointer is
// dereferenced without a test, so the iteration must yield live elements.
template <class T>
std::vector<int> idsOf(const vz_SolidTable<T>& table) {
    std::vector<int> ids;
    for (const T* element : table) ids.push_back(element->getId());
    return ids;
}

}  // namespace

// Some registrations rest on earlier ones. vz_Shape must be bound before this runs, as the base of
// vz_LineSet, and vz_Vector must be convertible by then, because the default derivatives of
// interpolateCubic are turned into Python objects while the method is being defined.
void bindSolid(py::module_& m) {
    // Elements are reached by id through the lookups here, and faces, edges and vertices have no
    // Python class of their own in this function. getHistory uses the plain reference policy:
    // Python does not own the result, and the call does not extend the history's life. The link
    // made by the SolidHistory constructor runs the other way, from history to solid, so a script
    // has to keep the history object itself.
    py::class_<vz_Solid>(m, "Solid")
        .def(py::init<int>(), py::arg("id") = 0)
        .def("getId", &vz_Solid::getId)
        .def("getFaceCount", &vz_Solid::getFaceCount)
        .def("getEdgeCount", &vz_Solid::getEdgeCount)
        .def("getVertexCount", &vz_Solid::getVertexCount)
        .def("getLoopCount", &vz_Solid::getLoopCount)
        .def("isEmpty", &vz_Solid::isEmpty)
        .def("isClosed", &vz_Solid::isClosed)
        .def("getShellCount", &vz_Solid::getShellCount)
        .def("getGenus", &vz_Solid::getGenus)
        .def("eulerCharacteristicHolds", &vz_Solid::eulerCharacteristicHolds)
        .def("checkIntegrity",
             [](const vz_Solid& s) {
                 // The text starts empty and is returned in both cases, so the caller can unpack
                 // two values without looking at the first.
                 std::string why;
                 bool ok = s.checkIntegrity(&why);
                 return py::make_tuple(ok, why);
             },
             "(True, '') for a sound solid, else (False, what is wrong)")
        .def("getFaceIds", [](const vz_Solid& s) { return idsOf(s.getFaces()); })
        .def("getVertexIds", [](const vz_Solid& s) { return idsOf(s.getVertices()); })
        .def("getVertexPosition",
             [](const vz_Solid& s, int id) -> py::object {
                 // The id may come from an older getVertexIds list, and a vertex removed since
                 // then gives None instead of an error.
                 const vz_Vertex* v = s.findVertex(id);
                 if (!v) return py::none();
                 // The position is handed over as a separate Python value. Changing it leaves the
                 // solid alone, and it does not follow later edits; moveVertex changes the vertex.
                 return py::cast(v->getPosition());
             })
        .def("moveVertex", &vz_Solid::moveVertex, Checked())
        .def("clear", &vz_Solid::clear, Checked())
        .def("getHistory", &vz_Solid::getHistory, py::return_value_policy::reference)
        .def("toFaceSet",
             [](const vz_Solid& s, vz_IndexFaceSet& faceSet) { return vz_solidToFaceSet(s, faceSet); },
             py::arg("faceSet"), Checked(), "Tessellates the solid into the face set");

    // A history records the solid's edits; it keeps its solid alive.
    py::class_<vz_SolidHistory>(m, "SolidHistory")
        .def(py::init<vz_Solid*, int>(), py::arg("solid"),
             py::arg("maxCommands") = vz_SolidHistory::kDefaultMaxCommands, py::keep_alive<1, 2>(),
             Checked())
        .def("isAttached", &vz_SolidHistory::isAttached)
        .def("setMaxCommands", &vz_SolidHistory::setMaxCommands, Checked())
        .def("getMaxCommands", &vz_SolidHistory::getMaxCommands)
        .def("getUndoCount", &vz_SolidHistory::getUndoCount)
        .def("getRedoCount", &vz_SolidHistory::getRedoCount)
        .def("canUndo", &vz_SolidHistory::canUndo)
        .def("canRedo", &vz_SolidHistory::canRedo)
        .def("getUndoName", &vz_SolidHistory::getUndoName)
        .def("getRedoName", &vz_SolidHistory::getRedoName)
        .def("undo", &vz_SolidHistory::undo, Checked())
        .def("redo", &vz_SolidHistory::redo, Checked())
        .def("clear", &vz_SolidHistory::clear);

    // The class has no constructor in Python and serves as a namespace for static edits, each
    // taking the solid as its first argument. Python lists of points are converted to a
    // std::vector for the call, so the caller's list is not changed. makeRevolution has overloads
    // in C++, and the cast selects the one taking a profile and a step count. The tolerance of
    // glue is read from kGlueTolerance at registration, so the Python default follows the C++
    // constant.
    py::class_<vz_SolidEdit>(m, "SolidEdit")
        .def_static("makeLamina",
                    [](vz_Solid* s, const std::vector<vz_Vector>& points) {
                        return vz_SolidEdit::makeLamina(s, points);
                    },
                    Checked())
        .def_static("makeExtrusion", &vz_SolidEdit::makeExtrusion, py::arg("solid"), py::arg("polygon"),
                    py::arg("direction"), Checked())
        .def_static("makeBlock", &vz_SolidEdit::makeBlock, py::arg("solid"), py::arg("sx"), py::arg("sy"),
                    py::arg("sz"), Checked())
        .def_static("makePrism", &vz_SolidEdit::makePrism, py::arg("solid"), py::arg("sides"),
                    py::arg("radius"), py::arg("height"), Checked())
        .def_static("makeRevolution",
                    py::overload_cast<vz_Solid*, const std::vector<vz_Vector>&, int>(&vz_SolidEdit::makeRevolution),
                    py::arg("solid"), py::arg("profile"), py::arg("steps"), Checked())
        .def_static("makeSphere", &vz_SolidEdit::makeSphere, py::arg("solid"), py::arg("radius"),
                    py::arg("sides"), py::arg("rings"), Checked())
        .def_static("sweepFace", &vz_SolidEdit::sweepFace, py::arg("solid"), py::arg("faceId"),
                    py::arg("offset"), Checked())
        .def_static("moveVertex", &vz_SolidEdit::moveVertex, Checked())
        .def_static("glue", &vz_SolidEdit::glue, py::arg("solid"), py::arg("faceA"), py::arg("faceB"),
                    py::arg("tolerance") = vz_SolidEdit::kGlueTolerance, Checked());

    // This enum and the next one have to be registered before vz_Curve. Its interpolation methods
    // use their values as default arguments, and pybind11 converts defaults when the method is
    // defined, so an enum still unknown at that point would make the module import fail.
    py::enum_<vz_CurveEnd>(m, "CurveEnd")
        .value("CURVEEND_NATURAL", VZ_CURVEEND_NATURAL)
        .value("CURVEEND_CLAMPED", VZ_CURVEEND_CLAMPED)
        .export_values();
    py::enum_<vz_CurveParametrization>(m, "CurveParametrization")
        .value("CURVEPARAM_UNIFORM", VZ_CURVEPARAM_UNIFORM)
        .value("CURVEPARAM_CHORD", VZ_CURVEPARAM_CHORD)
        .value("CURVEPARAM_CENTRIPETAL", VZ_CURVEPARAM_CENTRIPETAL)
        .export_values();
    // The two arcLength overloads are told apart by their arguments. A single positional number is
    // the tolerance over the whole curve, not a parameter; arcLength(0.2, 0.8) fits only the
    // second form and measures between those two. The constructor taking a curve makes a copy,
    // which gives a script a way to keep the curve before an edit such as insertKnot or
    // elevateDegree.
    py::class_<vz_Curve>(m, "Curve")
        .def(py::init<>())
        .def(py::init<const vz_Curve&>())
        .def("setBezier", &vz_Curve::setBezier, Checked())
        .def("setBSpline", &vz_Curve::setBSpline, Checked())
        .def("setUniformBSpline", &vz_Curve::setUniformBSpline, Checked())
        .def("setNurbs", &vz_Curve::setNurbs, Checked())
        .def("interpolateCubic", &vz_Curve::interpolateCubic, py::arg("points"),
             py::arg("ends") = VZ_CURVEEND_NATURAL, py::arg("spacing") = VZ_CURVEPARAM_CHORD,
             py::arg("startDerivative") = vz_Vector(), py::arg("endDerivative") = vz_Vector(), Checked())
        .def("interpolateCatmullRom", &vz_Curve::interpolateCatmullRom, py::arg("points"),
             py::arg("spacing") = VZ_CURVEPARAM_CENTRIPETAL, Checked())
        .def("setControlPoint", &vz_Curve::setControlPoint, Checked())
        .def("setWeight", &vz_Curve::setWeight, Checked())
        .def("clear", &vz_Curve::clear)
        .def("isEmpty", &vz_Curve::isEmpty)
        .def("isRational", &vz_Curve::isRational)
        .def("getDegree", &vz_Curve::getDegree)
        .def("getControlPointCount", &vz_Curve::getControlPointCount)
        .def("getControlPoint", &vz_Curve::getControlPoint)
        .def("getWeight", &vz_Curve::getWeight)
        .def("getKnots", &vz_Curve::getKnots)
        .def("getStart", &vz_Curve::getStart)
        .def("getEnd", &vz_Curve::getEnd)
        .def("getBreakpoints", &vz_Curve::getBreakpoints)
        .def("evaluate",
             [](const vz_Curve& c, double u) -> py::object {
                 vz_Vector p, d1, d2;
                 // A false result becomes None, so the unset vectors do not reach Python. On
                 // success the tuple has copies of all three values, independent of the curve and
                 // of these locals.
                 if (!c.evaluate(u, &p, &d1, &d2)) return py::none();
                 return py::make_tuple(p, d1, d2);
             },
             Checked(), "(point, first derivative, second derivative) at u")
        .def("pointAt", &vz_Curve::pointAt, Checked())
        .def("pointsAt",
             [](const vz_Curve& c, const py::array_t<double, py::array::c_style | py::array::forcecast>& u) {
                 // The size counts all elements whatever the shape, so parameters in a (2, 3)
                 // array give a (6, 3) result in row order, and an empty array gives (0, 3). The
                 // c_style and forcecast flags have packed the input as doubles, which is what
                 // lets the loop read u.data()[i] straight through.
                 py::array_t<double> out({u.size(), py::ssize_t(3)});
                 double* d = out.mutable_data();
                 for (py::ssize_t i = 0; i < u.size(); ++i) {
                     // Each parameter is evaluated by itself, so the input need not be sorted and
                     // may repeat values. Row i holds the point for parameter i; for i = 2 the
                     // loop writes d[6], d[7] and d[8].
                     vz_Vector p = c.pointAt(u.data()[i]);
                     d[3 * i] = p.x;
                     d[3 * i + 1] = p.y;
                     d[3 * i + 2] = p.z;
                 }
                 return out;
             },
             Checked(), "The points at an array of parameters, as an (n, 3) array")
        .def("tangentAt", &vz_Curve::tangentAt, Checked())
        .def("curvatureAt", &vz_Curve::curvatureAt, Checked())
        .def("arcLength", py::overload_cast<double>(&vz_Curve::arcLength, py::const_),
             py::arg("tolerance") = 1e-9, Checked())
        .def("arcLength", py::overload_cast<double, double, double>(&vz_Curve::arcLength, py::const_),
             py::arg("u0"), py::arg("u1"), py::arg("tolerance") = 1e-9, Checked())
        .def("parameterAtLength", &vz_Curve::parameterAtLength, py::arg("length"),
             py::arg("tolerance") = 1e-9, Checked())
        .def("closestPoint",
             [](const vz_Curve& c, const vz_Vector& target) -> py::object {
                 double u = 0.0;
                 vz_Vector p;
                 // The tuple puts the parameter first and the point second, so its first entry can
                 // go straight into evaluate or split. None means that the search reported
                 // failure, in which case the zero in u is not an answer.
                 if (!c.closestPoint(target, &u, &p)) return py::none();
                 return py::make_tuple(u, p);
             },
             Checked())
        .def("insertKnot", &vz_Curve::insertKnot, py::arg("u"), py::arg("times") = 1, Checked())
        .def("elevateDegree", &vz_Curve::elevateDegree, py::arg("by") = 1, Checked())
        .def("removeKnot", &vz_Curve::removeKnot, py::arg("u"), py::arg("times"),
             py::arg("tolerance") = 1e-9, Checked())
        .def("split",
             [](const vz_Curve& c, double u) -> py::object {
                 // The two halves are written into fresh curves and the source is const, so a
                 // split leaves the original as it was. make_tuple copies both locals into Python
                 // objects that outlive this call. A refused split gives None, not a pair of empty
                 // curves.
                 vz_Curve before, after;
                 if (!c.split(u, &before, &after)) return py::none();
                 return py::make_tuple(before, after);
             },
             Checked());

    // vz_LineSet has to be registered before vz_CurveShape, which names it as its base and so
    // takes over its methods in Python. setSegments reads its index list in twos: the pairs 0, 1,
    // 1, 2 draw two segments that share point 1, where setPolyline would make the same joins from
    // three points in order.
    py::class_<vz_LineSet, vz_Shape>(m, "LineSet")
        .def(py::init<>())
        .def("setPolyline", &vz_LineSet::setPolyline, py::arg("points"), Checked(),
             "Segments between consecutive points")
        .def("setSegments", &vz_LineSet::setSegments, py::arg("points"), py::arg("pairs"), Checked(),
             "Segment k joins points pairs[2k] and pairs[2k + 1]")
        .def("clear", &vz_LineSet::clear)
        .def("getPositionCount", &vz_LineSet::getPositionCount)
        .def("getSegmentCount", &vz_LineSet::getSegmentCount)
        .def("getPositions",
             [](const vz_LineSet& l) {
                 const std::vector<vz_FVector>& p = l.getPositions();
                 // The array has its own memory, so it stays valid when the line set is changed or
                 // cleared, and writing to it does not move the lines. An empty set gives shape
                 // (0, 3).
                 py::array_t<float> out({static_cast<py::ssize_t>(p.size()), py::ssize_t(3)});
                 for (std::size_t i = 0; i < p.size(); ++i) {
                     // Values are copied member by member, so this does not depend on how
                     // vz_FVector is laid out in memory. mutable_at also checks the indices on
                     // each write.
                     out.mutable_at(static_cast<py::ssize_t>(i), 0) = p[i].x;
                     out.mutable_at(static_cast<py::ssize_t>(i), 1) = p[i].y;
                     out.mutable_at(static_cast<py::ssize_t>(i), 2) = p[i].z;
                 }
                 return out;
             },
             "(n, 3) float32 copy of the positions")
        .def("getEdgeIndices", &vz_LineSet::getEdgeIndices);
    // The constructor with a curve has a default tolerance, so CurveShape(curve) works, and that
    // default is read from the C++ constant at registration. getCurve uses reference_internal,
    // which keeps the shape alive for as long as Python has a curve that refers into it.
    py::class_<vz_CurveShape, vz_LineSet>(m, "CurveShape")
        .def(py::init<>())
        .def(py::init<const vz_Curve&, double>(), py::arg("curve"),
             py::arg("chordTolerance") = vz_CurveShape::kDefaultChordTolerance, Checked())
        .def("setCurve", &vz_CurveShape::setCurve, Checked())
        .def("setChordTolerance", &vz_CurveShape::setChordTolerance, Checked())
        .def("setControlPoint", &vz_CurveShape::setControlPoint, Checked())
        .def("getCurve", &vz_CurveShape::getCurve, py::return_value_policy::reference_internal)
        .def("getChordTolerance", &vz_CurveShape::getChordTolerance)
        .def("getParameters", &vz_CurveShape::getParameters);
}

}  // namespace vzpy
