// SPDX-License-Identifier: MIT
// Materials, shapes (face sets, generators, lights), models and their tree,
// projections and scenes.
//
// Lifetimes: a model holds the shape it shows, a scene the models it lists
// and its cameras (see vz_PyHold.h), so a script may drop its own references
// in any order; removing a model, re-attaching a shape or choosing another
// camera lets go of the old one. (Destruction in any order is safe in C++
// as well: a dying shape leaves its models, a dying model its scenes.)
#include <algorithm>
#include <cstring>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vz/material/vz_Color.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Fog.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_Sphere.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"
#include "vz_PyHold.h"

namespace py = pybind11;

namespace vzpy {
namespace {

using FloatRows = py::array_t<float>;
using DoubleIn = py::array_t<double, py::array::c_style | py::array::forcecast>;
using IntIn = py::array_t<int, py::array::c_style | py::array::forcecast>;

// rowsOf copies whole vertex records as raw bytes into rows of three floats, so a record must be
// exactly 3 floats long. With a padded record of 4 floats, the memcpy of n records would write 4n
// floats into a buffer with room for 3n, and each row after the first would be shifted. The
// assertion stops the build instead.
static_assert(sizeof(vz_FVector) == 3 * sizeof(float), "vertex records are three floats");

// An (n, 3) float32 copy of the mesh's vertex records.
FloatRows rowsOf(const std::vector<vz_FVector>& records) {
    // Giving only a shape makes pybind11 allocate a contiguous row-major array, so one memcpy can
    // fill it: record i lands at floats 3i to 3i + 2. An empty mesh gives a (0, 3) array, which
    // scripts can still index by column; the copy is skipped then, as an empty vector's data
    // pointer may be null.
    FloatRows out({static_cast<py::ssize_t>(records.size()), py::ssize_t(3)});
    if (!records.empty())
        std::memcpy(out.mutable_data(), records.data(), records.size() * sizeof(vz_FVector));
    // The array owns its memory, so it stays valid after the mesh is rebuilt or destroyed, and
    // writing into it leaves the mesh alone.
    return out;
}

// Turns a numpy argument into a vector of vz_Vector for the mesh calls. The DoubleIn type has
// already made the input contiguous, row-major double data, converting integers, float32, nested
// lists or sliced arrays where needed, so plain pointer arithmetic is valid here. The word in what
// only names the argument in the error text.
std::vector<vz_Vector> vectorsOf(const DoubleIn& a, const char* what) {
    // The dimension test must come first: shape(1) on a one-dimensional array raises an index
    // error of its own, and the script would not see this message. A flat [x, y, z] is refused,
    // and so is (n, 4); an array of shape (0, 3) passes and yields an empty vector.
    if (a.ndim() != 2 || a.shape(1) != 3)
        throw py::value_error(std::string(what) + " are an (n, 3) array");
    std::vector<vz_Vector> out(static_cast<std::size_t>(a.shape(0)));
    const double* d = a.data();
    // Row i starts at element 3i, so row 2 is read from d[6], d[7] and d[8].
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = vz_Vector(d[3 * i], d[3 * i + 1], d[3 * i + 2]);
    return out;
}

// Bound below as a method of IndexFaceSet, with self arriving as set. The shapes of the two arrays
// supply the face, corner and vertex counts, so a script never passes them. With base 1 the face
// [1, 2, 3] means the first three vertices, with base 0 it is [0, 1, 2]. The set's own bool result
// is handed back to Python.
bool buildFromArrays(vz_IndexFaceSet& set, const DoubleIn& vertices, const IntIn& faces, int base) {
    // Converted before the set is touched, so a vertex array of the wrong shape raises and leaves
    // the mesh as it was. The vector is local: the pointer passed on below is good only until this
    // function returns.
    std::vector<vz_Vector> positions = vectorsOf(vertices, "vertices");
    // Guards the shape(1) call in the next statement, which needs a second dimension. Only the
    // number of dimensions is tested here; the corner count and the indices go on to the set as
    // they are.
    if (faces.ndim() != 2) throw py::value_error("faces are an (n, corners) array");
    return set.buildFromArrays(static_cast<int>(faces.shape(0)), static_cast<int>(faces.shape(1)),
                               faces.data(), static_cast<int>(positions.size()), positions.data(),
                               base);
}

// Cuts the set's flat index list into rows of one face each. Twelve indices with four corners
// become a (3, 4) array whose row 1 holds indices 4 to 7 of the list. The result is a copy, so
// editing it does not change the mesh.
py::array_t<int> facesOf(const vz_IndexFaceSet& set) {
    int corners = set.getCornerCount();
    const std::vector<int>& indices = set.getFaceIndices();
    // A set without faces may report no corners, so the division is guarded. It rounds down, and
    // the copy below takes rows * corners entries, so it never reads past the end of the list: 13
    // indices with four corners would still copy 12.
    py::ssize_t rows = corners > 0 ? static_cast<py::ssize_t>(indices.size()) / corners : 0;
    // Without corners the shape is (0, 0), which is still two-dimensional like every other result.
    py::array_t<int> out({rows, static_cast<py::ssize_t>(corners > 0 ? corners : 0)});
    if (rows > 0) std::memcpy(out.mutable_data(), indices.data(), rows * corners * sizeof(int));
    return out;
}

// Shared by setVertexNormals and setFaceNormals below. The caller supplies the element count and a
// pointer to the member function that stores one normal; that member takes an index, a vector and
// an index base. Making the setter a template parameter lets both members go through the same
// checks.
template <typename Setter>
void setNormals(vz_IndexFaceSet& set, const DoubleIn& normals, int count, Setter setter) {
    // The array is converted and its shape checked before anything in the set changes.
    std::vector<vz_Vector> v = vectorsOf(normals, "normals");
    // A partial array is refused rather than applied to the first elements. For a square made of
    // two triangles, with 4 vertices and 2 faces, the vertex call needs a (4, 3) array and the
    // face call a (2, 3) array. As this comes before the update and the loop, a wrong count leaves
    // the set unchanged.
    if (static_cast<int>(v.size()) != count)
        throw py::value_error("one normal for each of the " + std::to_string(count) + " elements");
    // The normal arrays exist once they have been computed.
    if (set.getVertexNormals().size() != static_cast<std::size_t>(set.getVertexCount()) ||
        set.getFaceNormals().size() != static_cast<std::size_t>(set.getFaceCount())) {
        // Both arrays are brought up to date when either one has the wrong length, even if the
        // caller sets just one kind, so the set does not end up with only one of them. This has to
        // happen before the loop: an update after it could replace the normals the script has just
        // given.
        set.updateFaceNormals();
        set.updateVertexNormals();
    }
    // The final 0 is the index base, so i counts from zero whatever base the script uses
    // elsewhere. With a count of zero the loop does nothing.
    for (int i = 0; i < count; ++i) (set.*setter)(i, v[static_cast<std::size_t>(i)], 0);
}

}  // namespace

// Registers everything in an order that pybind11 depends on: a base class before the classes
// derived from it, and an enum before a default argument that uses one of its values, since such
// defaults are turned into Python objects while the module loads. Moving a block up or down can
// therefore make the import fail, although the C++ still compiles.
void bindScene(py::module_& m) {
    initDefaultMaterials();  // the named materials are grey until then

    // Color() gives 0.2 for red, green and blue through the defaults of the first constructor. The
    // second one has no defaults, so exactly four values select it and Color(1, 0, 0) still goes
    // to the first.
    py::class_<vz_Color>(m, "Color")
        .def(py::init<float, float, float>(), py::arg("r") = 0.2f, py::arg("g") = 0.2f,
             py::arg("b") = 0.2f)
        .def(py::init([](float r, float g, float b, float a) {
                 // Alpha is set through init on a default-constructed colour. The local is
                 // returned by value and pybind11 moves it into the new Python object.
                 vz_Color c;
                 c.init(r, g, b, a);
                 return c;
             }),
             py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"), Checked())
        .def("set", py::overload_cast<double, double, double, double>(&vz_Color::set), Checked())
        .def("getR", &vz_Color::getR)
        .def("getG", &vz_Color::getG)
        .def("getB", &vz_Color::getB)
        .def("getA", &vz_Color::getA)
        .def("toTuple",
             [](const vz_Color& c) { return py::make_tuple(c.getR(), c.getG(), c.getB(), c.getA()); })
        .def("__eq__", [](const vz_Color& a, const vz_Color& b) {
            // Components are compared exactly, with no tolerance, and alpha counts: two equal reds
            // with different alpha are unequal. Defining __eq__ without __hash__ makes pybind11
            // set the hash to None, so a Color cannot be a dictionary key or a set member.
            // Comparing with something that is not a Color raises a TypeError instead of giving
            // False.
            return a.getR() == b.getR() && a.getG() == b.getG() && a.getB() == b.getB() &&
                   a.getA() == b.getA();
        });

    // Used for getters that hand out a part of their owner. Where the C++ getter returns a
    // reference, the Python object points at that part and keeps the owner alive, so
    // mat.getDiffuse().set(1, 0, 0, 1) changes mat itself, and the part stays valid even if the
    // script drops its own reference to mat.
    auto internal = py::return_value_policy::reference_internal;
    // Each colour setter has two forms, three numbers or a Color, and pybind11 picks by the
    // arguments. The colour getters are bound in their non-const form, which is what allows
    // editing in place. The copy constructor lets a script derive a material of its own, for
    // example Material(MatBrass), and edit that without touching the shared one. Like Color, a
    // Material is not hashable.
    py::class_<vz_Material>(m, "Material")
        .def(py::init<>())
        .def(py::init<const vz_Material&>())
        .def("init", &vz_Material::init)
        .def("setAlpha", py::overload_cast<double>(&vz_Material::setAlpha), Checked())
        .def("setShininess", py::overload_cast<double>(&vz_Material::setShininess), Checked())
        .def("setAmbient", py::overload_cast<double, double, double>(&vz_Material::setAmbient), Checked())
        .def("setDiffuse", py::overload_cast<double, double, double>(&vz_Material::setDiffuse), Checked())
        .def("setEmission", py::overload_cast<double, double, double>(&vz_Material::setEmission), Checked())
        .def("setSpecular", py::overload_cast<double, double, double>(&vz_Material::setSpecular), Checked())
        .def("setAmbDiff", py::overload_cast<double, double, double>(&vz_Material::setAmbDiff), Checked())
        .def("setAmbient", py::overload_cast<const vz_Color&>(&vz_Material::setAmbient), Checked())
        .def("setDiffuse", py::overload_cast<const vz_Color&>(&vz_Material::setDiffuse), Checked())
        .def("setEmission", py::overload_cast<const vz_Color&>(&vz_Material::setEmission), Checked())
        .def("setSpecular", py::overload_cast<const vz_Color&>(&vz_Material::setSpecular), Checked())
        .def("getAlpha", &vz_Material::getAlpha)
        .def("getShininess", &vz_Material::getShininess)
        .def("getAmbient", py::overload_cast<>(&vz_Material::getAmbient), internal)
        .def("getDiffuse", py::overload_cast<>(&vz_Material::getDiffuse), internal)
        .def("getEmission", py::overload_cast<>(&vz_Material::getEmission), internal)
        .def("getSpecular", py::overload_cast<>(&vz_Material::getSpecular), internal)
        .def("__eq__", [](const vz_Material& a, const vz_Material& b) { return a == b; });
    // Scripts can run the set-up again. The Mat attributes below refer to the C++ objects rather
    // than to copies, so whatever it changes shows through them without assigning the attributes
    // anew.
    m.def("initDefaultMaterials", &initDefaultMaterials);
    // The named materials are the toolkit's own objects: changing one changes
    // it for every model that uses it, as in C++.
    m.attr("MatGlossyTeal") = py::cast(&MatGlossyTeal, py::return_value_policy::reference);
    // The reference policy leaves ownership with C++: deleting a module attribute, or unloading
    // the module at exit, drops only the Python wrapper and does not delete the material. A new
    // named material needs its own line here, with the same policy.
    m.attr("MatMatteGrey") = py::cast(&MatMatteGrey, py::return_value_policy::reference);
    m.attr("MatCopper") = py::cast(&MatCopper, py::return_value_policy::reference);
    m.attr("MatMetalGreen") = py::cast(&MatMetalGreen, py::return_value_policy::reference);
    m.attr("MatMetalBlue") = py::cast(&MatMetalBlue, py::return_value_policy::reference);
    m.attr("MatBrass") = py::cast(&MatBrass, py::return_value_policy::reference);
    m.attr("MatSage") = py::cast(&MatSage, py::return_value_policy::reference);
    m.attr("MatSand") = py::cast(&MatSand, py::return_value_policy::reference);
    m.attr("MatMauve") = py::cast(&MatMauve, py::return_value_policy::reference);
    m.attr("MatSkyBlue") = py::cast(&MatSkyBlue, py::return_value_policy::reference);
    m.attr("MatLemon") = py::cast(&MatLemon, py::return_value_policy::reference);
    m.attr("MatGlossyRed") = py::cast(&MatGlossyRed, py::return_value_policy::reference);
    m.attr("MatGlossyGreen") = py::cast(&MatGlossyGreen, py::return_value_policy::reference);
    m.attr("MatRed") = py::cast(&MatRed, py::return_value_policy::reference);
    m.attr("MatSalmon") = py::cast(&MatSalmon, py::return_value_policy::reference);
    m.attr("MatMaroon") = py::cast(&MatMaroon, py::return_value_policy::reference);
    m.attr("MatOrange") = py::cast(&MatOrange, py::return_value_policy::reference);
    m.attr("MatTan") = py::cast(&MatTan, py::return_value_policy::reference);
    m.attr("MatBrown") = py::cast(&MatBrown, py::return_value_policy::reference);
    m.attr("MatAmber") = py::cast(&MatAmber, py::return_value_policy::reference);
    m.attr("MatCream") = py::cast(&MatCream, py::return_value_policy::reference);
    m.attr("MatOchre") = py::cast(&MatOchre, py::return_value_policy::reference);
    m.attr("MatGreen") = py::cast(&MatGreen, py::return_value_policy::reference);
    m.attr("MatYellowGreen") = py::cast(&MatYellowGreen, py::return_value_policy::reference);
    m.attr("MatTeal") = py::cast(&MatTeal, py::return_value_policy::reference);
    m.attr("MatPaleCyan") = py::cast(&MatPaleCyan, py::return_value_policy::reference);
    m.attr("MatBlue") = py::cast(&MatBlue, py::return_value_policy::reference);
    m.attr("MatPeriwinkle") = py::cast(&MatPeriwinkle, py::return_value_policy::reference);
    m.attr("MatDeepGreen") = py::cast(&MatDeepGreen, py::return_value_policy::reference);
    m.attr("MatNavy") = py::cast(&MatNavy, py::return_value_policy::reference);
    m.attr("MatPlum") = py::cast(&MatPlum, py::return_value_policy::reference);
    m.attr("MatViolet") = py::cast(&MatViolet, py::return_value_policy::reference);
    m.attr("MatMagenta") = py::cast(&MatMagenta, py::return_value_policy::reference);
    m.attr("MatLilac") = py::cast(&MatLilac, py::return_value_policy::reference);
    m.attr("MatRose") = py::cast(&MatRose, py::return_value_policy::reference);
    m.attr("MatLightGrey") = py::cast(&MatLightGrey, py::return_value_policy::reference);
    m.attr("MatGrey") = py::cast(&MatGrey, py::return_value_policy::reference);
    m.attr("MatDarkGrey") = py::cast(&MatDarkGrey, py::return_value_policy::reference);
    m.attr("MatCharcoal") = py::cast(&MatCharcoal, py::return_value_policy::reference);
    m.attr("MatBlack") = py::cast(&MatBlack, py::return_value_policy::reference);

    // As with the other enums here, export_values also puts the names at module level, so
    // SHAPEMAT_ID works as well as ShapeMaterialMode.SHAPEMAT_ID. Those names share one namespace,
    // which is why each enum's values need a prefix that no other uses.
    py::enum_<vz_ShapeMaterialMode>(m, "ShapeMaterialMode")
        .value("SHAPEMAT_NONE", VZ_SHAPEMAT_NONE)
        .value("SHAPEMAT_ID", VZ_SHAPEMAT_ID)
        .value("SHAPEMAT_PALETTE", VZ_SHAPEMAT_PALETTE)
        .export_values();
    // No constructor is bound, so calling Shape() raises a TypeError; scripts create one of the
    // derived classes below. The class still has to be registered, both as their base and so that
    // functions taking a shape accept any of them. getType returns a plain int, and getMaterial
    // refers to the shape's own entry rather than a copy.
    py::class_<vz_Shape>(m, "Shape")
        .def("getType", [](const vz_Shape& s) { return static_cast<int>(s.getType()); })
        .def("clearMaterial", &vz_Shape::clearMaterial)
        .def("setColorID", &vz_Shape::setColorID, Checked())
        .def("getColorID", &vz_Shape::getColorID)
        .def("pushPalette", &vz_Shape::pushPalette, Checked())
        .def("setPalette", &vz_Shape::setPalette, Checked())
        .def("setMaterialMode", &vz_Shape::setMaterialMode)
        .def("getMaterialMode", &vz_Shape::getMaterialMode)
        .def("getPaletteSize", &vz_Shape::getPaletteSize)
        .def("getMaterial", py::overload_cast<int>(&vz_Shape::getMaterial), internal, Checked());

    py::enum_<vz_FaceKind>(m, "FaceKind")
        .value("FACE_NONE", VZ_FACE_NONE)
        .value("FACE_TRIANGLES", VZ_FACE_TRIANGLES)
        .value("FACE_QUADS", VZ_FACE_QUADS)
        .export_values();
    // Methods with a base argument count their vertex or face numbers from it, 0 by default.
    // Arrays coming out of getVertices, getFaces and the two normal getters are copies, so a
    // script changes the mesh through moveVertex, the normal setters or a new build, not by
    // writing into those arrays.
    py::class_<vz_IndexFaceSet, vz_Shape>(m, "IndexFaceSet")
        .def(py::init<>())
        .def("buildFromArrays", &buildFromArrays, py::arg("vertices"), py::arg("faces"),
             py::arg("base") = 0, Checked(),
             "Builds the mesh from an (n, 3) array of positions and an (f, corners) array of "
             "vertex indices (counted from base)")
        .def("buildFromLists",
             [](vz_IndexFaceSet& s, const std::vector<vz_Vector>& positions,
                const std::vector<std::vector<int>>& faces) {
                 // The Python lists are first copied into C++ vectors that live only for this
                 // call, so later edits to the lists have no effect here. The fixed nullptr and
                 // false fill the last two parameters, which scripts cannot set. For large meshes
                 // buildFromArrays avoids converting every element one by one.
                 return s.buildFromLists(&positions, &faces, nullptr, false);
             },
             py::arg("positions"), py::arg("faces"), Checked())
        .def("getVertices", [](const vz_IndexFaceSet& s) { return rowsOf(s.getPositions()); },
             "The positions as an (n, 3) float32 array (a copy)")
        .def("getFaces", &facesOf, "The vertex indices as an (f, corners) int32 array (a copy)")
        .def("getVertexNormals", [](const vz_IndexFaceSet& s) { return rowsOf(s.getVertexNormals()); })
        .def("getFaceNormals", [](const vz_IndexFaceSet& s) { return rowsOf(s.getFaceNormals()); })
        .def("setVertexNormals",
             [](vz_IndexFaceSet& s, const DoubleIn& n) {
                 // The count is read at the time of the call, so the mesh has to be built first;
                 // after a rebuild with another number of vertices, an array of the old length is
                 // refused.
                 setNormals(s, n, s.getVertexCount(), &vz_IndexFaceSet::setVertexNormal);
             },
             Checked())
        .def("setFaceNormals",
             [](vz_IndexFaceSet& s, const DoubleIn& n) {
                 // Same path as the vertex form, but one row per face, in the order of the rows
                 // that getFaces returns.
                 setNormals(s, n, s.getFaceCount(), &vz_IndexFaceSet::setFaceNormal);
             },
             Checked())
        .def("getVertexCount", &vz_IndexFaceSet::getVertexCount)
        .def("getFaceCount", &vz_IndexFaceSet::getFaceCount)
        .def("getFaceKind", &vz_IndexFaceSet::getFaceKind)
        .def("getCornerCount", &vz_IndexFaceSet::getCornerCount)
        .def("getVertexPosition", &vz_IndexFaceSet::getVertexPosition, Checked())
        .def("getFaceVertices", &vz_IndexFaceSet::getFaceVertices, Checked())
        .def("moveVertex",
             py::overload_cast<int, const vz_Vector&, int>(&vz_IndexFaceSet::moveVertex),
             py::arg("vertex"), py::arg("position"), py::arg("base") = 0, Checked())
        .def("getFaceNormal", &vz_IndexFaceSet::getFaceNormal, py::arg("face"), py::arg("base") = 0, Checked())
        .def("getVertexNormal", &vz_IndexFaceSet::getVertexNormal, py::arg("vertex"), py::arg("base") = 0, Checked())
        .def("updateNormals", &vz_IndexFaceSet::updateNormals)
        .def("updateFaceNormals", &vz_IndexFaceSet::updateFaceNormals)
        .def("updateVertexNormals", &vz_IndexFaceSet::updateVertexNormals)
        .def("setFaceMaterialID", &vz_IndexFaceSet::setFaceMaterialID, Checked())
        .def("getFaceMaterialID", &vz_IndexFaceSet::getFaceMaterialID)
        .def("buildBox", &vz_IndexFaceSet::buildBox, Checked())
        .def("resizeBox", py::overload_cast<double, double, double>(&vz_IndexFaceSet::resizeBox), Checked())
        .def("scaleBox", py::overload_cast<double>(&vz_IndexFaceSet::scaleBox), Checked())
        .def("buildSphere", &vz_IndexFaceSet::buildSphere, py::arg("division"), py::arg("radius"), Checked())
        .def("rebuildSphere", &vz_IndexFaceSet::rebuildSphere, Checked())
        .def("resizeSphere", &vz_IndexFaceSet::resizeSphere, Checked())
        .def("buildDisc", &vz_IndexFaceSet::buildDisc, py::arg("division"), py::arg("radius"), Checked())
        .def("buildPrism", &vz_IndexFaceSet::buildPrism, py::arg("division"), py::arg("farRadius"),
             py::arg("nearRadius"), py::arg("height"), Checked())
        .def("buildCone", &vz_IndexFaceSet::buildCone, py::arg("division"), py::arg("radius"),
             py::arg("height"), Checked())
        .def("importSMF", &vz_IndexFaceSet::importSMF, Checked())
        .def("importVRML", &vz_IndexFaceSet::importVRML, Checked())
        .def("importSTL", &vz_IndexFaceSet::importSTL, Checked())
        .def("importDXF", &vz_IndexFaceSet::importDXF, Checked())
        .def("importMQO", &vz_IndexFaceSet::importMQO, py::arg("fileName"), py::arg("objectIndex") = 0, Checked())
        .def("exportVRML",
             [](vz_IndexFaceSet& s, const std::string& path, const vz_Material* material, bool triangles) {
                 // None, the default for material, arrives as a null pointer. The material is only
                 // lent for the duration of the call, and nothing here keeps it alive afterwards.
                 return s.exportVRML(path, material, triangles);
             },
             py::arg("fileName"), py::arg("material") = nullptr, py::arg("triangles") = false, Checked())
        .def("exportSTL", &vz_IndexFaceSet::exportSTL, Checked())
        .def("exportDXF", &vz_IndexFaceSet::exportDXF, py::arg("fileName"), py::arg("triangles") = false, Checked())
        .def("exportMQO", &vz_IndexFaceSet::exportMQO, Checked());
    // Adds only a constructor; all mesh methods are inherited, so a Block can be resized, exported
    // or given new normals like any IndexFaceSet, and it can be passed wherever a Shape is wanted.
    py::class_<vz_Block, vz_IndexFaceSet>(m, "Block")
        .def(py::init<double, double, double>(), py::arg("sx"), py::arg("sy"), py::arg("sz"), Checked());
    // Takes the same two arguments, in the same order, as buildSphere on an empty IndexFaceSet.
    py::class_<vz_Sphere, vz_IndexFaceSet>(m, "Sphere")
        .def(py::init<int, double>(), py::arg("division"), py::arg("radius"), Checked());

    // Has to precede Light: the constructor's default kind is converted to a Python object when
    // Light is registered, and that conversion fails for an enum pybind11 does not know yet.
    py::enum_<vz_LightKind>(m, "LightKind")
        .value("LIGHTKIND_PARALLEL", VZ_LIGHTKIND_PARALLEL)
        .value("LIGHTKIND_POINT", VZ_LIGHTKIND_POINT)
        .value("LIGHTKIND_SPOT", VZ_LIGHTKIND_SPOT)
        .export_values();
    // A light is a Shape, so it enters a scene the way a mesh does: attached to a Model that is
    // then added. It has no placement methods of its own here; those come with the model.
    py::class_<vz_Light, vz_Shape>(m, "Light")
        .def(py::init<vz_LightKind>(), py::arg("kind") = VZ_LIGHTKIND_PARALLEL)
        .def("setLightKind", &vz_Light::setLightKind)
        .def("getLightKind", &vz_Light::getLightKind)
        .def("setAttenuationTerms", &vz_Light::setAttenuationTerms, Checked())
        .def("getAttenuationTerm", &vz_Light::getAttenuationTerm, Checked())
        .def("setSpotConcentration", &vz_Light::setSpotConcentration, Checked())
        .def("getSpotConcentration", &vz_Light::getSpotConcentration)
        .def("setSpotConeAngle", &vz_Light::setSpotConeAngle, Checked())
        .def("getSpotConeAngle", &vz_Light::getSpotConeAngle);

    // The arithmetic tag gives the values the operators | and &, so a script can combine them, as
    // in DRAW_LINES | DRAW_FACES. The result of such an expression is a plain Python int, not a
    // DrawMode.
    py::enum_<vz_DrawMode>(m, "DrawMode", py::arithmetic())
        .value("DRAW_NONE", VZ_DRAW_NONE)
        .value("DRAW_POINTS", VZ_DRAW_POINTS)
        .value("DRAW_LINES", VZ_DRAW_LINES)
        .value("DRAW_FACES", VZ_DRAW_FACES)
        .value("DRAW_BACK_FACES", VZ_DRAW_BACK_FACES)
        .value("DRAW_BOTH_FACES", VZ_DRAW_BOTH_FACES)
        .value("DRAW_TEXTURE", VZ_DRAW_TEXTURE)
        .export_values();
    py::enum_<vz_MaterialSource>(m, "MaterialSource")
        .value("MATSRC_NONE", VZ_MATSRC_NONE)
        .value("MATSRC_MODEL", VZ_MATSRC_MODEL)
        .value("MATSRC_SHAPE", VZ_MATSRC_SHAPE)
        .export_values();

    using MA = vz_MatrixAdmin;
    using V = const vz_Vector&;
    // No constructor is bound; scripts reach these methods through Model, which derives from it.
    // Overloads are told apart by arguments: glPlace takes one Vector or three numbers, and
    // glRotate takes an Axis or a Vector in second place. overload_cast needs the exact C++
    // parameter types, so V must stay a const reference. loFocus and loUpvec are offered in the
    // Vector form only.
    py::class_<vz_MatrixAdmin>(m, "MatrixAdmin")
        .def("glPlace", py::overload_cast<V>(&MA::glPlace), Checked())
        .def("glPlace", py::overload_cast<double, double, double>(&MA::glPlace), Checked())
        .def("glShift", py::overload_cast<V>(&MA::glShift), Checked())
        .def("glShift", py::overload_cast<double, double, double>(&MA::glShift), Checked())
        .def("loShift", py::overload_cast<V>(&MA::loShift), Checked())
        .def("loShift", py::overload_cast<double, double, double>(&MA::loShift), Checked())
        .def("glSetAngle", py::overload_cast<const vz_Angle&>(&MA::glSetAngle), Checked())
        .def("glSetAngle", py::overload_cast<double, double, double>(&MA::glSetAngle), Checked())
        .def("loSetAngle", py::overload_cast<const vz_Angle&>(&MA::loSetAngle), Checked())
        .def("loSetAngle", py::overload_cast<double, double, double>(&MA::loSetAngle), Checked())
        .def("glFocus", py::overload_cast<V>(&MA::glFocus), Checked())
        .def("glFocus", py::overload_cast<double, double, double>(&MA::glFocus), Checked())
        .def("loFocus", py::overload_cast<V>(&MA::loFocus), Checked())
        .def("glVec", py::overload_cast<V>(&MA::glVec), Checked())
        .def("glVec", py::overload_cast<double, double, double>(&MA::glVec), Checked())
        .def("glUpvec", py::overload_cast<V>(&MA::glUpvec), Checked())
        .def("glUpvec", py::overload_cast<double, double, double>(&MA::glUpvec), Checked())
        .def("loUpvec", py::overload_cast<V>(&MA::loUpvec), Checked())
        .def("glRotate", py::overload_cast<V, vz_Axis, double>(&MA::glRotate), Checked())
        .def("glRotate", py::overload_cast<V, V, double>(&MA::glRotate), Checked())
        .def("loRotate", py::overload_cast<V, vz_Axis, double>(&MA::loRotate), Checked())
        .def("loRotate", py::overload_cast<V, V, double>(&MA::loRotate), Checked())
        .def("glRotateWithVec", py::overload_cast<V, vz_Axis, double>(&MA::glRotateWithVec), Checked())
        .def("glRotateWithVec", py::overload_cast<V, V, double>(&MA::glRotateWithVec), Checked())
        .def("loRotateWithVec", py::overload_cast<V, vz_Axis, double>(&MA::loRotateWithVec), Checked())
        .def("loRotateWithVec", py::overload_cast<V, V, double>(&MA::loRotateWithVec), Checked())
        .def("setScale", py::overload_cast<double>(&MA::setScale), Checked())
        .def("setScale", py::overload_cast<double, double, double>(&MA::setScale), Checked())
        .def("prdScale", py::overload_cast<double>(&MA::prdScale), Checked())
        .def("getPos", &MA::getPos)
        .def("getDirVec", &MA::getDirVec)
        .def("getUpDirVec", &MA::getUpDirVec)
        .def("getOrientation", &MA::getOrientation)
        .def("getScaleFactor", &MA::getScaleFactor)
        .def("isScaled", &MA::isScaled)
        .def("getTransform", &MA::getTransform)
        .def("getInvTransform", &MA::getInvTransform)
        .def("getRigidTransform", &MA::getRigidTransform)
        .def("getInvRigidTransform", &MA::getInvRigidTransform);

    // The constructor and attachShape share this holder, so both fill the same slot and the latest
    // shape replaces the earlier one. In Model(Sphere(8, 10.0)) nothing else refers to the sphere:
    // without the hold Python would destroy it right after the call, it would leave its model, and
    // the model would have nothing to show.
    auto holdShape = HoldOne<Slot::Shape>();
    // Model() is valid and starts without a shape, as the default None becomes a null pointer.
    // getAttachedShape and getParentModel return plain references: Python does not take ownership,
    // and an object that a script created and that is still alive comes back as the same Python
    // object. The material getters use the internal policy instead, because a material lives
    // inside the object that returns it.
    py::class_<vz_Model, vz_MatrixAdmin>(m, "Model", holdsReferences())
        .def(py::init<vz_Shape*>(), py::arg("shape") = nullptr, holdShape)
        .def("attachShape", &vz_Model::attachShape, py::arg("shape"), holdShape)
        .def("getAttachedShape", &vz_Model::getAttachedShape, py::return_value_policy::reference)
        .def("setDrawFlags", &vz_Model::setDrawFlags)
        .def("getDrawFlags", &vz_Model::getDrawFlags)
        .def("setMaterialSource", &vz_Model::setMaterialSource)
        .def("getMaterialSource", &vz_Model::getMaterialSource)
        .def("setPointSize", &vz_Model::setPointSize, Checked())
        .def("getPointSize", &vz_Model::getPointSize)
        .def("setLineWidth", &vz_Model::setLineWidth, Checked())
        .def("getLineWidth", &vz_Model::getLineWidth)
        .def("setPickable", &vz_Model::setPickable)
        .def("isPickable", &vz_Model::isPickable)
        .def("setSmoothShading", &vz_Model::setSmoothShading)
        .def("isSmoothShading", &vz_Model::isSmoothShading)
        .def("getModelID", &vz_Model::getModelID)
        .def("setAuxValue", &vz_Model::setAuxValue)
        .def("getAuxValue", &vz_Model::getAuxValue)
        .def("assignMaterial", &vz_Model::assignMaterial, Checked())
        .def("getOwnMaterial", py::overload_cast<>(&vz_Model::getOwnMaterial), internal)
        .def("getEffectiveMaterial", py::overload_cast<>(&vz_Model::getEffectiveMaterial), internal)
        .def("assignLineColor", py::overload_cast<float, float, float>(&vz_Model::assignLineColor), Checked())
        .def("assignPointColor", py::overload_cast<float, float, float>(&vz_Model::assignPointColor), Checked())
        .def("takeSnapshot", &vz_Model::takeSnapshot)
        .def("restoreSnapshot", py::overload_cast<>(&vz_Model::restoreSnapshot), Checked())
        .def("restoreSnapshot", py::overload_cast<double>(&vz_Model::restoreSnapshot), Checked())
        .def("setBoundaryRadius", &vz_Model::setBoundaryRadius, Checked())
        .def("getBoundaryRadius", &vz_Model::getBoundaryRadius)
        .def("isTouching", &vz_Model::isTouching, Checked())
        // The model tree: a parent releases its children when it dies and a
        // child leaves its parent, so no keep-alive is needed either way.
        .def("setParentModel", &vz_Model::setParentModel, py::arg("parent"),
             py::arg("keepGlobal") = false, Checked())
        .def("getParentModel", &vz_Model::getParentModel, py::return_value_policy::reference)
        .def("detachFromParent", &vz_Model::detachFromParent, py::arg("keepGlobal") = false, Checked())
        .def("adoptChild", &vz_Model::adoptChild, py::arg("child"), py::arg("keepGlobal") = false, Checked())
        .def("releaseChild", &vz_Model::releaseChild, py::arg("child"), py::arg("keepGlobal") = false, Checked())
        .def("releaseAllChildren", &vz_Model::releaseAllChildren, py::arg("keepGlobal") = false)
        .def("getChildren",
             [](const vz_Model& model) {
                 // The children are gathered in a list before Python sees them, so a script may
                 // release or move children while looping over the result without disturbing the
                 // walk. The reference policy also applies to each element; the default for
                 // pointers would make Python the owner of models and delete them along with their
                 // wrappers.
                 std::vector<vz_Model*> out;
                 // A null argument asks for the first child, and each child is then used to find
                 // the next until null comes back. A model without children gives an empty list.
                 for (vz_Model* c = model.nextChild(nullptr); c; c = model.nextChild(c)) out.push_back(c);
                 return out;
             },
             py::return_value_policy::reference)
        .def("getGlobalTransform", &vz_Model::getGlobalTransform)
        .def("getGlobalInvTransform", &vz_Model::getGlobalInvTransform)
        .def("getGlobalPos", &vz_Model::getGlobalPos)
        .def("getGlobalDirVec", &vz_Model::getGlobalDirVec)
        .def("getGlobalOrientation", &vz_Model::getGlobalOrientation);

    py::enum_<vz_FogMode>(m, "FogMode")
        .value("FOG_LINEAR", VZ_FOG_LINEAR)
        .value("FOG_EXP", VZ_FOG_EXP)
        .value("FOG_EXP2", VZ_FOG_EXP2)
        .value("FOG_OFF", VZ_FOG_OFF)
        .export_values();
    py::enum_<vz_FogHint>(m, "FogHint")
        .value("FOG_FASTEST", VZ_FOG_FASTEST)
        .value("FOG_NICEST", VZ_FOG_NICEST)
        .value("FOG_DONT_CARE", VZ_FOG_DONT_CARE)
        .export_values();

    py::enum_<vz_ProjectionMode>(m, "ProjectionMode")
        .value("PROJECTION_NONE", VZ_PROJECTION_NONE)
        .value("PROJECTION_PERSPECTIVE", VZ_PROJECTION_PERSPECTIVE)
        .value("PROJECTION_FRUSTUM", VZ_PROJECTION_FRUSTUM)
        .value("PROJECTION_ORTHO", VZ_PROJECTION_ORTHO)
        .export_values();
    // Has no constructor for scripts. It is registered ahead of Perspective and ClipBox because
    // both name it as their base, and it lets one setProjection binding accept any projection
    // kind.
    py::class_<vz_ProjectBase>(m, "ProjectBase")
        .def("getProjectionMode", &vz_ProjectBase::getProjectionMode);
    // The defaults are read from the class constants when the module loads, and each can be
    // replaced by keyword, as in Perspective(fovy=30), which leaves near and far at their
    // defaults.
    py::class_<vz_Perspective, vz_ProjectBase>(m, "Perspective")
        .def(py::init<double, double, double>(), py::arg("fovy") = vz_Perspective::kDefaultFovy,
             py::arg("near") = vz_Perspective::kDefaultNear, py::arg("far") = vz_Perspective::kDefaultFar,
             Checked())
        .def("setFovy", &vz_Perspective::setFovy, Checked())
        .def("setNear", &vz_Perspective::setNear, Checked())
        .def("setFar", &vz_Perspective::setFar, Checked())
        .def("setParameters", &vz_Perspective::setParameters, Checked())
        .def("getFovy", &vz_Perspective::getFovy)
        .def("getNear", &vz_Perspective::getNear)
        .def("getFar", &vz_Perspective::getFar);
    // Holds what Frustum and Ortho have in common, the six bounds and their setter. Without a
    // bound constructor, scripts use it only through those two.
    py::class_<vz_ClipBox, vz_ProjectBase>(m, "ClipBox")
        .def("setParameters", &vz_ClipBox::setParameters, Checked())
        .def("getLeft", &vz_ClipBox::getLeft)
        .def("getRight", &vz_ClipBox::getRight)
        .def("getBottom", &vz_ClipBox::getBottom)
        .def("getTop", &vz_ClipBox::getTop)
        .def("getNear", &vz_ClipBox::getNear)
        .def("getFar", &vz_ClipBox::getFar);
    // The default near distance is 1.0 because a perspective frustum needs a near plane in front
    // of the eye; zero would make the projection degenerate. Ortho below can start at 0.0, since
    // parallel projection has no such limit.
    py::class_<vz_Frustum, vz_ClipBox>(m, "Frustum")
        .def(py::init<double, double, double, double, double, double>(), py::arg("left") = -10.0,
             py::arg("right") = 10.0, py::arg("bottom") = -10.0, py::arg("top") = 10.0,
             py::arg("near") = 1.0, py::arg("far") = 6000.0);
    // The defaults span a box 1000 wide, 1000 high and 10000 deep, centred on the view axis.
    py::class_<vz_Ortho, vz_ClipBox>(m, "Ortho")
        .def(py::init<double, double, double, double, double, double>(), py::arg("left") = -500.0,
             py::arg("right") = 500.0, py::arg("bottom") = -500.0, py::arg("top") = 500.0,
             py::arg("near") = 0.0, py::arg("far") = 10000.0);

    // For models that the link points to but does not own. getModels, getLightModels and
    // getOverlayModels build a new Python list on each call, so appending to that list does not
    // add a model to the link.
    auto ref = py::return_value_policy::reference;
    // Each method that changes which models the link points to carries the matching policy: HoldIn
    // or HoldOne when one is added, DropFrom or DropAll when it goes. The slots must mirror the
    // C++ lists. A new method without its policy would let a shown model be collected, or keep a
    // removed one alive. resetDisplay has to name every slot the link uses, so a new slot belongs
    // there too.
    py::class_<vz_DisplayLink>(m, "DisplayLink", holdsReferences())
        .def(py::init<>())
        .def("addModel", &vz_DisplayLink::addModel, py::arg("model"), HoldIn<Slot::Models>(), Checked())
        .def("removeModel", &vz_DisplayLink::removeModel, py::arg("model"), DropFrom<Slot::Models>(),
             Checked())
        .def("removeAllModels", &vz_DisplayLink::removeAllModels, DropAll<Slot::Models>())
        // Lights are refused as overlays (and so not held).
        .def("addOverlayModel",
             [](py::object self, py::object model) {
                 // Written by hand because whether to hold the model depends on what the link did
                 // with it, which a fixed policy on the call would not know. self is taken as a
                 // Python object since the hold is recorded on that object, not on the C++ link.
                 vz_DisplayLink& link = self.cast<vz_DisplayLink&>();
                 // None becomes a null pointer. An object that is not a Model raises here, before
                 // the link is touched.
                 vz_Model* m = model.is_none() ? nullptr : model.cast<vz_Model*>();
                 link.addOverlayModel(m);
                 // Read after the call, so the list shows the outcome of the attempt just made.
                 const std::vector<vz_Model*>& overlays = link.getOverlayModels();
                 // The link's own list decides: a model found there is held, while a refused one
                 // is not, as it would otherwise stay alive for no purpose until the overlays were
                 // cleared. The null test keeps None from being looked up or held.
                 if (m && std::find(overlays.begin(), overlays.end(), m) != overlays.end())
                     holdIn(self, Slot::Overlays, model);
             },
             py::arg("model"), Checked())
        .def("removeOverlayModel", &vz_DisplayLink::removeOverlayModel, py::arg("model"),
             DropFrom<Slot::Overlays>(), Checked())
        .def("removeAllOverlayModels", &vz_DisplayLink::removeAllOverlayModels, DropAll<Slot::Overlays>())
        .def("getModels", &vz_DisplayLink::getModels, ref)
        .def("getLightModels", &vz_DisplayLink::getLightModels, ref)
        .def("getOverlayModels", &vz_DisplayLink::getOverlayModels, ref)
        .def("setCamera", &vz_DisplayLink::setCamera, py::arg("model"), HoldOne<Slot::Camera>(), Checked())
        .def("getCamera", &vz_DisplayLink::getCamera, ref)
        // The scene keeps a copy of the projection's values.
        .def("setProjection", &vz_DisplayLink::setProjection, Checked())
        .def("getProjection", &vz_DisplayLink::getProjection, py::return_value_policy::reference_internal)
        .def("getListRevision", &vz_DisplayLink::getListRevision)
        .def("getProjectionRevision", &vz_DisplayLink::getProjectionRevision)
        .def("getDisplayID", &vz_DisplayLink::getDisplayID)
        // Stereo: a camera and projection per eye (0 left, 1 right; other
        // eyes are ignored).
        .def("setStereoCamera",
             [](py::object self, int eye, py::object model) {
                 // The link is changed first and the hold second, so if the conversion or the call
                 // raises, the hold from before stays in place.
                 self.cast<vz_DisplayLink&>().setStereoCamera(eye, model.is_none() ? nullptr
                                                                                 : model.cast<vz_Model*>());
                 // Eye 0 uses the LeftEye slot and eye 1 the RightEye slot, so changing one eye's
                 // camera leaves the other's held. For eye 2 nothing is recorded, in line with the
                 // link ignoring it. The same model may serve both eyes; it then sits in both
                 // slots, and replacing it in one still leaves it held by the other.
                 if (eye == 0 || eye == 1) holdOne(self, eye == 0 ? Slot::LeftEye : Slot::RightEye, model);
             },
             py::arg("eye"), py::arg("model"), Checked())
        .def("getStereoCamera", &vz_DisplayLink::getStereoCamera, ref)
        // The link keeps a copy of the projection's values; None makes the
        // eye use the current projection.
        .def("setStereoProjection", &vz_DisplayLink::setStereoProjection, py::arg("eye"),
             py::arg("projection"), Checked())
        .def("getStereoProjection", &vz_DisplayLink::getStereoProjection,
             py::return_value_policy::reference_internal)
        .def("resetStereo", &vz_DisplayLink::resetStereo, DropAll<Slot::LeftEye>(), DropAll<Slot::RightEye>())
        .def("setOverlayPerEye", &vz_DisplayLink::setOverlayPerEye)
        .def("isOverlayPerEye", &vz_DisplayLink::isOverlayPerEye)
        .def("resetDisplay", &vz_DisplayLink::resetDisplay, DropAll<Slot::Models>(), DropAll<Slot::Overlays>(),
             DropAll<Slot::Camera>(), DropAll<Slot::LeftEye>(), DropAll<Slot::RightEye>());
    // Inherited methods bring their policies along, so scene.addModel(m) holds m just as on a
    // DisplayLink. The colour getters hand out copies: getFogColor().set(...) changes only the
    // copy, and the new colour has to go back through setFogColor. The fog mode and hint setters
    // accept only their enum values, not plain ints, and the getters cast the stored value back to
    // the enum. setFogColor(0.5, 0.5, 0.5) uses alpha 1.0.
    py::class_<vz_Scene, vz_DisplayLink>(m, "Scene")
        .def(py::init<>())
        .def("setBackgroundColor", py::overload_cast<float, float, float>(&vz_Scene::setBackgroundColor), Checked())
        .def("setBackgroundColor", py::overload_cast<const vz_Color&>(&vz_Scene::setBackgroundColor), Checked())
        .def("getBackgroundColor", &vz_Scene::getBackgroundColor)
        .def("setBlending", &vz_Scene::setBlending)
        .def("isBlending", &vz_Scene::isBlending)
        // Fog: stored as given, applied by the next frame.
        .def("setFogMode", [](vz_Scene& s, vz_FogMode mode) { s.setFogMode(mode); }, py::arg("mode"))
        .def("getFogMode", [](const vz_Scene& s) { return static_cast<vz_FogMode>(s.getFogMode()); })
        .def("setFogHint", [](vz_Scene& s, vz_FogHint hint) { s.setFogHint(hint); }, py::arg("hint"))
        .def("getFogHint", [](const vz_Scene& s) { return static_cast<vz_FogHint>(s.getFogHint()); })
        // (The fog is a second base of the scene: its members are called
        // through the scene, so the object is adjusted to that base.)
        .def("setFogRange", [](vz_Scene& s, double start, double end) { s.setFogRange(start, end); },
             py::arg("start"), py::arg("end"))
        .def("getFogStart", [](const vz_Scene& s) { return s.getFogStart(); })
        .def("getFogEnd", [](const vz_Scene& s) { return s.getFogEnd(); })
        .def("setFogDensity", [](vz_Scene& s, double density) { s.setFogDensity(density); },
             py::arg("density"))
        .def("getFogDensity", [](const vz_Scene& s) { return s.getFogDensity(); })
        .def("setFogColor",
             [](vz_Scene& s, double r, double g, double b, double a) { s.setFogColor(r, g, b, a); },
             py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a") = 1.0, Checked())
        .def("setFogColor", [](vz_Scene& s, const vz_Color& c) { s.setFogColor(c); }, Checked())
        .def("getFogColor", [](const vz_Scene& s) { return s.getFogColor(); });
}

}  // namespace vzpy
