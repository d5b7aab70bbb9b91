// SPDX-License-Identifier: MIT
// Point sets and the texture shapes, with the readers that fill them: a
// model file with its texture coordinates, an image file shown as a texture.
//
// Lifetimes: a texture holds the image it shows (see vz_PyHold.h); showing
// another image, or none, lets go of the old one.
#include <cstring>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ModelImport.h>
#include <vz/image/vz_Image.h>
#include <vz/math/vz_FVector.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Point.h>
#include <vz/shape/vz_Texture.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"
#include "vz_PyHold.h"

namespace py = pybind11;

namespace vzpy {
namespace {

using DoubleIn = py::array_t<double, py::array::c_style | py::array::forcecast>;
// arrayOf copies a whole vector of these with one memcpy into an (n, 2) float32 array, so the type
// may have no padding and no further member. Three coordinates are then 24 bytes, in the order s,
// t, s, t, s, t. If the type grows, this stops the build instead of letting the copy overrun the
// array.
static_assert(sizeof(vz_TexCoord) == 2 * sizeof(float), "texture coordinates are two floats");

// Turns a NumPy array, or anything NumPy can convert, into vectors, one per row. DoubleIn asks for
// C order and doubles, so a transposed, sliced or float32 input arrives as a packed copy and plain
// index arithmetic works: row 2 is read from d[6], d[7] and d[8]. An array of shape (0, 3) gives
// an empty vector, while a plain empty list has one dimension and is refused. The word in what
// opens the error text.
std::vector<vz_Vector> rowsOf3(const DoubleIn& a, const char* what) {
    // The dimension count is tested first because shape(1) throws an index error of its own on a
    // one-dimensional array. With this order a flat list of numbers gives the ValueError with the
    // readable text.
    if (a.ndim() != 2 || a.shape(1) != 3) throw py::value_error(std::string(what) + " are an (n, 3) array");
    std::vector<vz_Vector> out(static_cast<std::size_t>(a.shape(0)));
    const double* d = a.data();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = vz_Vector(d[3 * i], d[3 * i + 1], d[3 * i + 2]);
    return out;
}

// The two-column counterpart of rowsOf3, with the same packing by DoubleIn: row 2 is read from
// d[4] and d[5]. The doubles end up in a pair of floats, so a value such as 0.1 comes back from
// arrayOf rounded to float precision.
std::vector<vz_TexCoord> coordsOf(const DoubleIn& a) {
    if (a.ndim() != 2 || a.shape(1) != 2) throw py::value_error("texture coordinates are an (n, 2) array");
    std::vector<vz_TexCoord> out(static_cast<std::size_t>(a.shape(0)));
    const double* d = a.data();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = vz_TexCoord(d[2 * i], d[2 * i + 1]);
    return out;
}

// An (n, 2) float32 copy.
py::array_t<float> arrayOf(const std::vector<vz_TexCoord>& coords) {
    py::array_t<float> out({static_cast<py::ssize_t>(coords.size()), py::ssize_t(2)});
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes. The result is then an array of shape (0, 2), which callers can still index by column.
    if (!coords.empty()) std::memcpy(out.mutable_data(), coords.data(), coords.size() * sizeof(vz_TexCoord));
    return out;
}

py::tuple tupleOf(const vz_TexCoord& t) { return py::make_tuple(t.x, t.y); }

// Reads a pair from any Python sequence, such as a tuple, a list or a one-dimensional array. The
// length is checked before the elements are touched, so (0.5, 0.5, 0) raises ValueError instead of
// losing its third entry. An element that does not convert to a number throws from the cast.
vz_TexCoord coordOf(const py::sequence& s) {
    if (py::len(s) != 2) throw py::value_error("a texture coordinate is (s, t)");
    return vz_TexCoord(s[0].cast<double>(), s[1].cast<double>());
}

}  // namespace

// Order matters here, since pybind11 refuses a class whose base is not registered yet. vz_Shape
// must be bound before this function runs, and vz_Texture has to stay ahead of the rectangle,
// triangle, mesh and face set textures derived from it.
void bindShapes(py::module_& m) {
    // --- point sets ----------------------------------------------------------
    py::class_<vz_Point, vz_Shape>(m, "Point")
        .def(py::init([](py::object points) {
                 // The argument is a plain object so that None can select the empty point set. Any
                 // other value is converted by hand in the next step, and a failed conversion
                 // throws before a vz_Point is allocated. The Python object takes ownership of the
                 // returned pointer.
                 if (points.is_none()) return new vz_Point();
                 std::vector<vz_Vector> v = rowsOf3(points.cast<DoubleIn>(), "points");
                 return new vz_Point(&v);
             }),
             py::arg("points") = py::none(), "A point set, with the rows of an (n, 3) array as ids 0 ... n - 1")
        .def("setPoints",
             [](vz_Point& p, py::object points) {
                 // The null pointer stands for an empty set, as None does on the Python side. In
                 // the other branch rowsOf3 runs before setPoints, so an array of the wrong shape
                 // raises with the present points untouched.
                 if (points.is_none()) return p.setPoints(nullptr);
                 std::vector<vz_Vector> v = rowsOf3(points.cast<DoubleIn>(), "points");
                 return p.setPoints(&v);
             },
             py::arg("points"), "Replaces the points by the rows of an (n, 3) array (None empties the set)")
        .def("pushPoint", &vz_Point::pushPoint, py::arg("position"))
        .def("setPoint", &vz_Point::setPoint, py::arg("id"), py::arg("position"))
        .def("removePoint", &vz_Point::removePoint, py::arg("id"))
        .def("getPoint",
             [](const vz_Point& p, int id) -> py::object {
                 // The pointer leads to the float position kept for the point, and is null for an
                 // id not in use. Python gets a new vz_Vector built from its three values, so
                 // changing the result does not move the point; setPoint does that.
                 const vz_FVector* v = p.getPoint(id);
                 if (!v) return py::none();
                 return py::cast(vz_Vector(v->x, v->y, v->z));
             },
             py::arg("id"), "The point's position, or None for an id not in use")
        .def("getPointCount", &vz_Point::getPointCount)
        .def("setPointDrawn", &vz_Point::setPointDrawn, py::arg("id"), py::arg("drawn"))
        .def("isPointDrawn", &vz_Point::isPointDrawn, py::arg("id"))
        .def("isAllDrawn", &vz_Point::isAllDrawn)
        .def("setPointColorId", &vz_Point::setPointColorId, py::arg("id"), py::arg("colorId"))
        .def("getPointColorId", &vz_Point::getPointColorId, py::arg("id"))
        .def("isAllUncolored", &vz_Point::isAllUncolored)
        .def("reset", &vz_Point::reset, py::arg("clearPalette") = false)
        .def("getIds",
             [](const vz_Point& p) {
                 std::vector<int> ids;
                 const vz_Array<vz_FVector>& a = p.getPoints();
                 // Starting from -1 lets id 0 be found, and a negative result ends the walk. Ids
                 // without a point are skipped: after removing point 1 from a set of four, the
                 // list is 0, 2, 3.
                 for (int id = a.nextInUse(-1); id >= 0; id = a.nextInUse(id)) ids.push_back(id);
                 return ids;
             },
             "The ids in use, in increasing order")
        .def("isGapFree", [](const vz_Point& p) { return p.getPoints().isGapFree(); })
        .def("getPositions",
             [](const vz_Point& p) {
                 const vz_Array<vz_FVector>& a = p.getPoints();
                 // One row is allocated per counted point and the loop below writes one row per id
                 // in use, so getCount() has to agree with the walk by nextInUse. If the two
                 // differed, rows would stay unset or be written past the end.
                 py::array_t<float> out({static_cast<py::ssize_t>(a.getCount()), py::ssize_t(3)});
                 float* d = out.mutable_data();
                 // The write pointer moves on together with the id, so rows are packed even where
                 // ids have gaps. A row number is therefore not an id: with ids 0, 2 and 3 in use,
                 // row 1 holds point 2. Row k belongs to entry k of getIds().
                 for (int id = a.nextInUse(-1); id >= 0; id = a.nextInUse(id), d += 3) {
                     const vz_FVector* v = a.at(id);
                     d[0] = v->x, d[1] = v->y, d[2] = v->z;
                 }
                 return out;
             },
             "The positions of the points in use, in id order, as an (n, 3) float32 array (a copy)");

    // --- texture shapes ------------------------------------------------------
    py::enum_<vz_TextureMode>(m, "TextureMode")
        .value("TEXMODE_MODULATE", VZ_TEXMODE_MODULATE)
        .value("TEXMODE_REPLACE", VZ_TEXMODE_REPLACE)
        .value("TEXMODE_DECAL", VZ_TEXMODE_DECAL)
        .export_values();
    py::enum_<vz_SamplingMode>(m, "SamplingMode")
        .value("SAMPLING_NEAREST", VZ_SAMPLING_NEAREST)
        .value("SAMPLING_LINEAR", VZ_SAMPLING_LINEAR)
        .value("SAMPLING_DEFAULT", VZ_SAMPLING_DEFAULT)
        .export_values();
    // With this policy Python does not own the returned image and the call adds no link that keeps
    // it alive. That is enough for getImage because the texture holds its image through the slot
    // filled by setImage and the loaders.
    auto ref = py::return_value_policy::reference;
    // Each binding that changes the shown image has to update Slot::Image too: setImage does it by
    // HoldOne, loadTexture and importTexturedModelFile by calling holdOne themselves. A new setter
    // without this would leave the texture pointing at an image that Python may free. The mode
    // getters cast to the bound enums, so Python compares named values.
    py::class_<vz_Texture, vz_Shape>(m, "Texture", holdsReferences())
        .def(py::init<>())
        .def("setImage", &vz_Texture::setImage, py::arg("image"), HoldOne<Slot::Image>())
        .def("getImage", &vz_Texture::getImage, ref)
        .def("repeatsTexture", &vz_Texture::repeatsTexture)
        .def("setTextureMode", [](vz_Texture& t, vz_TextureMode mode) { t.setTextureMode(mode); }, py::arg("mode"))
        .def("getTextureMode", [](const vz_Texture& t) { return static_cast<vz_TextureMode>(t.getTextureMode()); })
        .def("setSamplingMode", [](vz_Texture& t, vz_SamplingMode mode) { t.setSamplingMode(mode); },
             py::arg("mode"))
        .def("getSamplingMode",
             [](const vz_Texture& t) { return static_cast<vz_SamplingMode>(t.getSamplingMode()); });
    py::class_<vz_RectTexture, vz_Texture>(m, "RectTexture")
        .def(py::init<float, float>(), py::arg("width") = 1.0f, py::arg("height") = 1.0f)
        .def("setSize", &vz_RectTexture::setSize, py::arg("width"), py::arg("height"))
        .def("getWidth", &vz_RectTexture::getWidth)
        .def("getHeight", &vz_RectTexture::getHeight)
        .def("setRepeat", &vz_RectTexture::setRepeat)
        .def("isRepeat", &vz_RectTexture::isRepeat)
        .def("setRepeatFactors", &vz_RectTexture::setRepeatFactors, py::arg("u"), py::arg("v"))
        .def("getRepeatU", &vz_RectTexture::getRepeatU)
        .def("getRepeatV", &vz_RectTexture::getRepeatV)
        .def("setTextureRegion",
             [](vz_RectTexture& t, const py::sequence& start, const py::sequence& end) {
                 // Both pairs are converted before the texture is called, so a malformed start or
                 // end raises and leaves the region as it was.
                 t.setTextureRegion(coordOf(start), coordOf(end));
             },
             py::arg("start"), py::arg("end"))
        .def("getRegionStart", [](const vz_RectTexture& t) { return tupleOf(t.getRegionStart()); })
        .def("getRegionEnd", [](const vz_RectTexture& t) { return tupleOf(t.getRegionEnd()); });
    py::class_<vz_TriTexture, vz_Texture>(m, "TriTexture")
        .def(py::init<>())
        .def("setCorner",
             [](vz_TriTexture& t, int corner, const vz_Vector& p, const py::sequence& uv) {
                 return t.setCorner(corner, p, coordOf(uv));
             },
             py::arg("corner"), py::arg("position"), py::arg("texCoord"))
        .def("setTriangle",
             [](vz_TriTexture& t, const vz_Vector& p0, const vz_Vector& p1, const vz_Vector& p2,
                const py::sequence& t0, const py::sequence& t1, const py::sequence& t2) {
                 // The coordinates follow the positions, with t0 belonging to p0, t1 to p1 and t2
                 // to p2. All three pairs are converted before the call, so an error in the last
                 // one does not leave a half-changed triangle.
                 t.setTriangle(p0, p1, p2, coordOf(t0), coordOf(t1), coordOf(t2));
             },
             py::arg("p0"), py::arg("p1"), py::arg("p2"), py::arg("t0"), py::arg("t1"), py::arg("t2"))
        .def("getPosition", &vz_TriTexture::getPosition, py::arg("corner"))
        .def("getTexCoord", [](const vz_TriTexture& t, int corner) { return tupleOf(t.getTexCoord(corner)); },
             py::arg("corner"));
    py::class_<vz_MeshTexture, vz_Texture>(m, "MeshTexture")
        .def(py::init<>())
        .def("setMesh",
             [](vz_MeshTexture& t, const DoubleIn& positions, const DoubleIn& coords) {
                 // Row k of the coordinates belongs to row k of the positions, and corners are not
                 // shared: two triangles take arrays of shape (6, 3) and (6, 2). The helpers check
                 // the column counts, and the result of setMesh goes back to the caller.
                 return t.setMesh(rowsOf3(positions, "positions"), coordsOf(coords));
             },
             py::arg("positions"), py::arg("texCoords"),
             "Three rows of positions (n, 3) and texture coordinates (n, 2) per triangle")
        .def("clearMesh", &vz_MeshTexture::clearMesh)
        .def("getTriangleCount", &vz_MeshTexture::getTriangleCount)
        .def("getTexCoords", [](const vz_MeshTexture& t) { return arrayOf(t.getTexCoords()); });
    // overload_cast without py::const_ picks the non-const getFaceSet, so Python can fill the
    // texture's own face set. The face set can be passed to importModelFile with texCoords on, and
    // the array that returns goes to setTexCoords, as both use one row per vertex.
    // reference_internal keeps the texture alive while Python has the face set.
    py::class_<vz_IFSTexture, vz_Texture>(m, "IFSTexture")
        .def(py::init<>())
        .def("getFaceSet", py::overload_cast<>(&vz_IFSTexture::getFaceSet),
             py::return_value_policy::reference_internal, "The texture's own face set")
        .def("setTexCoords",
             [](vz_IFSTexture& t, const DoubleIn& coords) { t.setTexCoords(coordsOf(coords)); },
             py::arg("texCoords"), "One (s, t) row per vertex, an (n, 2) array")
        .def("getTexCoords", [](const vz_IFSTexture& t) { return arrayOf(t.getTexCoords()); })
        .def("hasCoordPerVertex", &vz_IFSTexture::hasCoordPerVertex);

    // --- readers that fill them ----------------------------------------------
    m.def("importModelFile",
          [](const std::string& path, vz_IndexFaceSet& faceSet, bool texCoords) -> py::object {
              // The result type depends on the flag: True or False without coordinates, an array
              // or None with them. A file that loads but yields no coordinates gives an array of
              // shape (0, 2), so callers should compare with None and not test the array's truth.
              if (!texCoords) return py::bool_(importModelFile(path, faceSet));
              std::vector<vz_TexCoord> uv;
              if (!importModelFile(path, faceSet, &uv)) return py::none();
              return arrayOf(uv);
          },
          py::arg("path"), py::arg("faceSet"), py::arg("texCoords") = false, Checked(),
          "Loads every mesh of the file into the face set. With texCoords, returns the texture "
          "coordinates, one (s, t) row per vertex, or None when the file was refused");
    m.def("importModelMemory",
          [](const py::bytes& data, const std::string& formatHint, vz_IndexFaceSet& faceSet, bool texCoords)
              -> py::object {
              // The conversion copies the bytes with their length, so zero bytes inside a binary
              // model do not cut it short. The size is passed on for the same reason.
              const std::string bytes = data;
              std::vector<vz_TexCoord> uv;
              // A null pointer tells the importer that no coordinates are wanted, which lets one
              // call serve both forms of the result.
              const bool ok = importModelMemory(bytes.data(), bytes.size(), formatHint, faceSet,
                                                texCoords ? &uv : nullptr);
              if (!texCoords) return py::bool_(ok);
              if (!ok) return py::none();
              return arrayOf(uv);
          },
          py::arg("data"), py::arg("formatHint"), py::arg("faceSet"), py::arg("texCoords") = false, Checked(),
          "importModelFile on a file's bytes; formatHint is its extension (\"obj\", \"glb\", ...)");
    m.def("listModelAnimations",
          [](const std::string& path) -> py::object {
              std::vector<vz_AnimationInfo> animations;
              // None reports a file that could not be read, while an empty list comes from a
              // successful call that found no animations.
              if (!listModelAnimations(path, animations)) return py::none();
              py::list out;
              for (const vz_AnimationInfo& a : animations) out.append(py::make_tuple(a.name, a.duration));
              return std::move(out);
          },
          py::arg("path"), Checked(), "(name, duration) of each of the file's animations, or None");
    // The texture holds the image it now shows.
    m.def("loadTexture",
          [](const std::string& path, py::object texture, py::object image) {
              // Texture and image come in as Python objects because holdOne works on those, while
              // the loader needs the C++ references behind them. Both casts are done before the
              // loader runs, so an object of the wrong type throws with nothing loaded.
              const bool ok = loadTexture(path, texture.cast<vz_Texture&>(), image.cast<vz_Image&>());
              // The slot is changed on success alone. After a failed load the texture keeps its
              // hold on whatever image it held before.
              if (ok) holdOne(texture, Slot::Image, image);
              return ok;
          },
          py::arg("path"), py::arg("texture"), py::arg("image"), Checked());
    m.def("importTexturedModelFile",
          [](const std::string& path, py::object texture, py::object image, bool allowOutsideFolder) {
              vz_TextureImport options;
              options.allowOutsideFolder = allowOutsideFolder;
              // The cast demands a vz_IFSTexture, so a rectangle or mesh texture throws here,
              // before the import. The base reference is enough for the getImage call after it.
              vz_Texture& t = texture.cast<vz_IFSTexture&>();
              const bool ok = importTexturedModelFile(path, texture.cast<vz_IFSTexture&>(),
                                                      image.cast<vz_Image&>(), options);
              // The import can succeed with the texture showing no image. The slot is then set to
              // None, which lets go of an earlier image and does not tie the passed one to a
              // texture that does not use it.
              if (ok) holdOne(texture, Slot::Image, t.getImage() ? image : py::none());
              return ok;
          },
          py::arg("path"), py::arg("texture"), py::arg("image"), py::arg("allowOutsideFolder") = false,
          Checked());
}

}  // namespace vzpy
