// SPDX-License-Identifier: MIT
// Vectors, matrices, angles and quaternions. A vz.Vector is accepted
// wherever a 3-sequence or a NumPy array of three numbers is; a matrix's
// elements are a NumPy view of its own storage.
#include <pybind11/numpy.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include <vz/math/vz_Angle.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Quaternion.h>
#include <vz/math/vz_Vector.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"

namespace py = pybind11;

namespace vzpy {
namespace {

// Checks the length before reading items, so a two-item list raises ValueError with the type's own
// wording ("a vector takes 3 numbers"). An item that is not a number fails in the cast instead,
// which Python sees as a RuntimeError.
std::vector<double> numbers(const py::sequence& s, std::size_t count, const char* what) {
    if (s.size() != count)
        throw py::value_error(std::string(what) + " takes " + std::to_string(count) + " numbers");
    std::vector<double> out;
    for (py::handle item : s) out.push_back(item.cast<double>());
    return out;
}

// Takes the Python object rather than a C++ reference because the array needs it as its base. With
// a base, pybind11 wraps M.m in place; without one it would copy the elements. The strides step 32
// bytes per row and 8 per column, so element [1][2] is M.m[6]. Writes through the array change the
// matrix.
py::array_t<double> matrixView(py::object self) {
    vz_OrthoMatrix& M = self.cast<vz_OrthoMatrix&>();
    // A view of the matrix's own elements, kept alive by the matrix.
    return py::array_t<double>({4, 4}, {4 * sizeof(double), sizeof(double)}, M.m, self);
}

// The array flags let NumPy turn nested lists, integer arrays or column-major arrays into
// contiguous row-by-row doubles first. The flat copy below depends on that layout: element [2][1]
// arrives as a.data()[9]. The shape is checked before anything is written, so a refused value
// leaves M as it was.
void fillMatrix(vz_OrthoMatrix& M, py::object values) {
    py::array_t<double, py::array::c_style | py::array::forcecast> a(values);
    // The dimension count has to be tested first, since asking for shape(1) of a one-dimensional
    // array raises pybind11's own index error instead of this message.
    if (a.ndim() != 2 || a.shape(0) != 4 || a.shape(1) != 4)
        throw py::value_error("a matrix is built from 4 x 4 numbers");
    for (int i = 0; i < 16; ++i) M.m[i] = a.data()[i];
}

}  // namespace

// Registration order matters: pybind11 refuses a class whose base is not registered yet, so Vector
// comes before HVector and OrthoMatrix before Matrix. Overloads of one name are tried in the order
// they are defined, first without implicit conversions and then with them.
void bindMath(py::module_& m) {
    // export_values also puts X, Y and Z straight into the module, so these three short names are
    // taken there.
    py::enum_<vz_Axis>(m, "Axis")
        .value("X", VZ_AXIS_X)
        .value("Y", VZ_AXIS_Y)
        .value("Z", VZ_AXIS_Z)
        .export_values();

    py::class_<vz_Vector>(m, "Vector")
        .def(py::init<>())
        .def(py::init<double, double, double>(), py::arg("x"), py::arg("y"), py::arg("z"))
        .def(py::init([](const py::sequence& s) {
                 // The implicit conversions registered after the class also end up in this
                 // constructor, because pybind11 converts by calling the Python type with the
                 // value.
                 std::vector<double> v = numbers(s, 3, "a vector");
                 return vz_Vector(v[0], v[1], v[2]);
             }),
             py::arg("xyz"))
        .def_readwrite("x", &vz_Vector::x)
        .def_readwrite("y", &vz_Vector::y)
        .def_readwrite("z", &vz_Vector::z)
        .def("set", &vz_Vector::set)
        .def("clear", &vz_Vector::clear)
        .def("length", &vz_Vector::length)
        .def("lengthSq", &vz_Vector::lengthSq)
        .def("isNull", &vz_Vector::isNull)
        .def("unitize", &vz_Vector::unitize)
        .def("projectOnto", &vz_Vector::projectOnto)
        .def("rejectFrom", &vz_Vector::rejectFrom)
        .def("dot", [](const vz_Vector& a, const vz_Vector& b) { return dot(a, b); })
        .def("cross", [](const vz_Vector& a, const vz_Vector& b) { return cross(a, b); })
        .def(py::self + py::self)
        .def(py::self - py::self)
        .def(py::self += py::self)
        .def(py::self -= py::self)
        .def(py::self * double())
        .def(double() * py::self)
        .def(py::self / double())
        .def(-py::self)
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def("__hash__", [](const vz_Vector&) -> py::object {
            // Two vectors that compare equal may still differ in their last bits and would then
            // hash differently, which breaks dicts and sets. Raising here keeps vectors from being
            // used as keys.
            throw py::type_error("vectors compare with a tolerance and have no hash");
        })
        .def("toTuple", [](const vz_Vector& v) { return py::make_tuple(v.x, v.y, v.z); })
        .def("__len__", [](const vz_Vector&) { return 3; })
        .def("__getitem__",
             [](const vz_Vector& v, int i) {
                 // Negative indices count from the end as in Python: -1 becomes 2 and -3 becomes
                 // 0, while -4 becomes -1 and is refused below.
                 if (i < 0) i += 3;
                 // This must be an IndexError: the class defines no __iter__, so Python loops and
                 // unpacking call __getitem__ with 0, 1, 2, 3 and take the IndexError at 3 as the
                 // end.
                 if (i < 0 || i > 2) throw py::index_error("a vector has three components");
                 return i == 0 ? v.x : i == 1 ? v.y : v.z;
             })
        .def(
            "__array__",
            [](const vz_Vector& v, py::object dtype, py::object) {
                // The result is a new array each time, so writing to it does not change the
                // vector, unlike a matrix's m. The copy argument that NumPy 2 passes is accepted
                // but not read.
                py::array_t<double> a(3);
                a.mutable_at(0) = v.x;
                a.mutable_at(1) = v.y;
                a.mutable_at(2) = v.z;
                return dtype.is_none() ? py::object(a) : py::object(a.attr("astype")(dtype));
            },
            py::arg("dtype") = py::none(), py::arg("copy") = py::none())
        .def("__repr__", [](const vz_Vector& v) {
            // Python's float repr gives the shortest digits that read back to the same double, so
            // 0.1 prints as 0.1 and no precision is lost.
            return "vz.Vector(" + py::repr(py::float_(v.x)).cast<std::string>() + ", " +
                   py::repr(py::float_(v.y)).cast<std::string>() + ", " +
                   py::repr(py::float_(v.z)).cast<std::string>() + ")";
        });
    // These let a plain tuple, list or array stand in for a Vector argument. If the constructor
    // refuses the value, pybind11 drops that error and reports that no overload matches, so a
    // two-item tuple gives a TypeError here but a ValueError when passed to Vector directly.
    py::implicitly_convertible<py::tuple, vz_Vector>();
    py::implicitly_convertible<py::list, vz_Vector>();
    py::implicitly_convertible<py::array, vz_Vector>();
    m.def("dot", [](const vz_Vector& a, const vz_Vector& b) { return dot(a, b); });
    m.def("cross", [](const vz_Vector& a, const vz_Vector& b) { return cross(a, b); });
    m.def("coordsInBasis", &coordsInBasis);

    // Inherits the sequence methods of Vector, so len() is still 3 and indexing stops at z; w
    // comes out through toTuple, which replaces the inherited one.
    py::class_<vz_HVector, vz_Vector>(m, "HVector")
        .def(py::init<double, double, double, double>())
        .def("getXYZ", &vz_HVector::getXYZ)
        .def("toTuple", [](const vz_HVector& h) { return py::make_tuple(h.x, h.y, h.z, h.w); });

    py::class_<vz_Angle>(m, "Angle")
        .def(py::init<>())
        .def(py::init<double, double, double>(), py::arg("head"), py::arg("pitch"),
             py::arg("bank"))
        .def(py::init([](const py::sequence& s) {
                 std::vector<double> v = numbers(s, 3, "an angle");
                 return vz_Angle(v[0], v[1], v[2]);
             }),
             py::arg("hpb"))
        .def_readwrite("head", &vz_Angle::head)
        .def_readwrite("pitch", &vz_Angle::pitch)
        .def_readwrite("bank", &vz_Angle::bank)
        .def("set", &vz_Angle::set)
        .def("toTuple", [](const vz_Angle& a) { return py::make_tuple(a.head, a.pitch, a.bank); })
        .def("__repr__", [](const vz_Angle& a) {
            // std::to_string writes six decimals, so 0.1 shows as 0.100000 and 1e-7 as 0.000000;
            // the text is for reading, not for restoring the exact angle.
            return "vz.Angle(" + std::to_string(a.head) + ", " + std::to_string(a.pitch) + ", " +
                   std::to_string(a.bank) + ")";
        });
    // Only tuples and lists convert by themselves; a NumPy array has to be passed through
    // Angle(...) explicitly.
    py::implicitly_convertible<py::tuple, vz_Angle>();
    py::implicitly_convertible<py::list, vz_Angle>();

    py::class_<vz_OrthoMatrix>(m, "OrthoMatrix")
        .def(py::init<>())
        .def(py::init([](py::object values) {
            vz_OrthoMatrix M;
            fillMatrix(M, values);
            return M;
        }))
        .def_property_readonly("m", [](py::object self) { return matrixView(self); },
                               "The 4 x 4 elements, row by row: a view, not a copy")
        .def("__array__",
             [](py::object self, py::object dtype, py::object) {
                 // Copies the view so that np.array(M) is detached from the matrix; code that
                 // wants to write into the matrix uses m.
                 py::object copy = matrixView(self).attr("copy")();
                 return dtype.is_none() ? copy : copy.attr("astype")(dtype);
             },
             py::arg("dtype") = py::none(), py::arg("copy") = py::none())
        .def("setIdentity", &vz_OrthoMatrix::setIdentity)
        .def("set", &vz_OrthoMatrix::set)
        .def("get", [](const vz_OrthoMatrix& M, int r, int c) {
            // Negative indices are not wrapped here as they are for vectors. The check has to come
            // first, because M[r][c] goes straight to the C++ operator.
            if (r < 0 || r > 3 || c < 0 || c > 3) throw py::index_error("row and column are 0..3");
            return M[r][c];
        })
        .def("getRow", &vz_OrthoMatrix::getRow)
        .def("getCol", &vz_OrthoMatrix::getCol)
        .def("buildRotation", &vz_OrthoMatrix::buildRotation, py::arg("angle"), py::arg("axis"))
        .def("buildTranslation",
             py::overload_cast<const vz_Vector&>(&vz_OrthoMatrix::buildTranslation))
        .def("buildTranslation",
             py::overload_cast<double, double, double>(&vz_OrthoMatrix::buildTranslation))
        .def("buildEuler",
             py::overload_cast<double, double, double>(&vz_OrthoMatrix::buildEuler))
        .def("buildEuler", py::overload_cast<const vz_Angle&>(&vz_OrthoMatrix::buildEuler))
        .def("invertRigid", &vz_OrthoMatrix::invertRigid)
        .def("getRigidInverse", &vz_OrthoMatrix::getRigidInverse)
        .def("transposeFull", &vz_OrthoMatrix::transposeFull)
        .def("__mul__", [](const vz_OrthoMatrix& a, const vz_OrthoMatrix& b) { return a * b; },
             py::is_operator())
        .def("__mul__",
             [](const vz_OrthoMatrix& M, const vz_Vector& v) {
                 // The product is formed in place on a copy, so the caller's vector keeps its
                 // value.
                 vz_Vector out = v;
                 out *= M;
                 return out;
             },
             py::is_operator())
        .def("__eq__", [](const vz_OrthoMatrix& a, const vz_OrthoMatrix& b) { return a == b; });

    py::class_<vz_Matrix, vz_OrthoMatrix>(m, "Matrix")
        .def(py::init<>())
        .def(py::init<const vz_OrthoMatrix&>())
        .def(py::init([](py::object values) {
            // Accepts any object, so it is defined after the OrthoMatrix constructor; a matrix
            // argument is then copied directly instead of going through NumPy.
            vz_Matrix M;
            fillMatrix(M, values);
            return M;
        }))
        .def("buildScale", py::overload_cast<double, double, double>(&vz_Matrix::buildScale))
        .def("buildScale", py::overload_cast<const vz_Vector&>(&vz_Matrix::buildScale))
        .def("invert", &vz_Matrix::invert)
        .def("inverted", &vz_Matrix::inverted)
        .def("isDegenerate", &vz_Matrix::isDegenerate)
        .def("hasInverse", &vz_Matrix::hasInverse)
        .def("__mul__", [](const vz_Matrix& a, const vz_OrthoMatrix& b) { return a * b; },
             py::is_operator())
        .def("__mul__",
             [](const vz_Matrix& M, const vz_Vector& v) {
                 // Defining __mul__ on this class hides the overloads of OrthoMatrix rather than
                 // adding to them, so the vector product has to be given again.
                 vz_Vector out = v;
                 out *= M;
                 return out;
             },
             py::is_operator())
        .def("__add__", [](const vz_Matrix& a, const vz_OrthoMatrix& b) { return a + b; },
             py::is_operator())
        .def("__sub__", [](const vz_Matrix& a, const vz_OrthoMatrix& b) { return a - b; },
             py::is_operator());
    // Where a Matrix is expected, an OrthoMatrix is converted into a temporary one, so changes
    // made to that argument do not reach the caller's object.
    py::implicitly_convertible<vz_OrthoMatrix, vz_Matrix>();

    // Reading vec gives a reference into the quaternion, so q.vec.x = 1 changes q itself.
    py::class_<vz_Quaternion>(m, "Quaternion")
        .def(py::init<>())
        .def(py::init<double, double, double, double>(), py::arg("s"), py::arg("x"),
             py::arg("y"), py::arg("z"))
        .def(py::init<double, const vz_Vector&>(), py::arg("s"), py::arg("vec"))
        .def_readwrite("scalar", &vz_Quaternion::scalar)
        .def_readwrite("vec", &vz_Quaternion::vec)
        .def("setIdentity", &vz_Quaternion::setIdentity)
        .def("setAxisRotation",
             py::overload_cast<double, const vz_Vector&>(&vz_Quaternion::setAxisRotation),
             py::arg("theta"), py::arg("axis"))
        .def("buildEuler", py::overload_cast<double, double, double>(&vz_Quaternion::buildEuler))
        .def("buildEuler", py::overload_cast<const vz_Angle&>(&vz_Quaternion::buildEuler))
        .def("toAngle", &vz_Quaternion::toAngle)
        .def("toMatrix", &vz_Quaternion::toMatrix)
        .def("normSq", &vz_Quaternion::normSq)
        .def("magnitude", &vz_Quaternion::magnitude)
        .def("unitize", &vz_Quaternion::unitize)
        .def("conjugate", &vz_Quaternion::conjugate)
        .def("conjugated", &vz_Quaternion::conjugated)
        .def("invert", &vz_Quaternion::invert)
        .def("inverted", &vz_Quaternion::inverted)
        .def("dot", [](const vz_Quaternion& a, const vz_Quaternion& b) { return dot(a, b); })
        .def(py::self + py::self)
        .def(py::self - py::self)
        .def(py::self * py::self)
        .def(py::self * double())
        .def(double() * py::self)
        .def(py::self / double())
        .def(-py::self)
        .def(py::self == py::self)
        .def("__mul__", [](const vz_Quaternion& q, const vz_Vector& u) { return q * u; },
             py::is_operator())
        .def("toTuple",
             [](const vz_Quaternion& q) {
                 // Scalar first, the same order as the four-number constructor, so
                 // Quaternion(*q.toTuple()) rebuilds the same values.
                 return py::make_tuple(q.scalar, q.vec.x, q.vec.y, q.vec.z);
             })
        .def_static("VectorToHeadPitch", &vz_Quaternion::VectorToHeadPitch, Checked())
        .def_static("vectorsToAngle", &vz_Quaternion::vectorsToAngle, Checked());
    m.def("slerp", &slerp);
    m.def("blendLinear", &blendLinear);
}

}  // namespace vzpy
