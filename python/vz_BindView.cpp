// SPDX-License-Identifier: MIT
// The off-screen view (frames drawn with no display), picking, pictures and
// the model and image file readers and writers.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vz/fileio/vz_ImageFileFormat.h>
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ImageWriters.h>
#include <vz/fileio/vz_ModelImport.h>
#include <vz/image/vz_Image.h>
#include <vz/offscreen/vz_OffscreenView.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/render/vz_PickData.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"
#include "vz_PyHold.h"
#include "vz_TextMethods.h"

namespace py = pybind11;

namespace vzpy {
namespace {

// Where row y (0 at the top) of the picture starts: the buffer holds the
// rows bottom first, each bufferWidth pixels long.
std::size_t rowOffset(const vz_Image& image, int y) {
    // The row step is the buffer's width, but rows are counted down from the picture's height, so
    // the padding rows lie past the picture's last row. For a picture 3 wide and 2 high in a
    // buffer 4 wide, row 0 starts at 4 * 4 * 1 = 16 and row 1 at 0. y must lie in 0..height-1: at
    // y = height the negative count would wrap to a huge offset.
    return 4u * static_cast<std::size_t>(image.getBufferWidth()) *
           static_cast<std::size_t>(image.getHeight() - 1 - y);
}

}  // namespace

// Models go out by reference, so the Python objects do not own them and the tuples do not copy
// them. The entry type becomes a plain int, which needs no registered enum. A pick without entries
// gives an empty list.
py::list pickEntriesOf(const vz_PickData& data) {
    py::list out;
    for (int i = 0; i < data.getEntryCount(); ++i)
        out.append(py::make_tuple(py::cast(data.getEntryModel(i), py::return_value_policy::reference),
                                  data.getEntryId(i), static_cast<int>(data.getEntryType(i)),
                                  data.getEntryNear(i), data.getEntryFar(i)));
    return out;
}

// The array owns its memory, so callers may pass an image that dies right after the call, as both
// captureToNumpy bindings do.
py::array_t<std::uint8_t> pixelsOf(const vz_Image& image) {
    const py::ssize_t w = image.getWidth(), h = image.getHeight();
    py::array_t<std::uint8_t> out({h, w, py::ssize_t(4)});
    std::uint8_t* dst = out.mutable_data();
    // Rows are copied one at a time because the source is flipped and may be padded, while the
    // array is packed. With the picture 3 wide and 2 high in a buffer 4 wide, 12 bytes go from
    // offset 16 to 0, then 12 from offset 0 to 12.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + 4 * w * y, image.getPixelData() + rowOffset(image, y),
                    static_cast<std::size_t>(4 * w));
    return out;
}

namespace {

// The c_style and forcecast flags make pybind11 hand over packed bytes whatever array the script
// passed, converting a strided or differently typed one first. That is what lets the copy below
// step by 4 * w bytes a row.
bool setPixels(vz_Image& image,
               const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& a) {
    // The dimension count is tested first, since asking for shape(2) of an array with fewer axes
    // would raise pybind11's own index error in place of this message.
    if (a.ndim() != 3 || a.shape(2) != 4)
        throw py::value_error("a picture is a (height, width, 4) array of bytes");
    const int h = static_cast<int>(a.shape(0)), w = static_cast<int>(a.shape(1));
    // Resizing comes before the copy because rowOffset reads the new height and buffer width.
    // Clearing is turned off, as the loop overwrites the whole picture anyway. When the resize
    // fails nothing is copied and the script gets False.
    if (!image.resizeImage(w, h, false)) return false;
    for (int y = 0; y < h; ++y)
        std::memcpy(image.getPixelData() + rowOffset(image, y), a.data() + 4 * w * y,
                    static_cast<std::size_t>(4 * w));
    // The rows were written through the raw pixel pointer, which the image cannot notice, so it
    // has to be told that its contents changed.
    image.markAllChanged();
    return true;
}

}  // namespace

void bindView(py::module_& m) {
    // This enum has to be registered before captureToFile is defined, here and in bindWindow:
    // pybind11 converts the default VZ_IMAGE_PNG to a Python object at definition time and fails
    // for an unknown type.
    py::enum_<vz_ImageFileFormat>(m, "ImageFileFormat")
        .value("IMAGE_BMP", VZ_IMAGE_BMP)
        .value("IMAGE_PNG", VZ_IMAGE_PNG)
        .value("IMAGE_JPEG", VZ_IMAGE_JPEG)
        .export_values();

    // The two NumPy functions are free functions bound as methods: their first parameter, the
    // image, receives self. toNumpy detaches the pixels, so editing the array changes the picture
    // only once it is given back through fromNumpy.
    py::class_<vz_Image>(m, "Image")
        .def(py::init<int, int>(), py::arg("width") = 0, py::arg("height") = 0, Checked())
        .def("resizeImage", &vz_Image::resizeImage, py::arg("width"), py::arg("height"),
             py::arg("clear") = true, Checked())
        .def("getWidth", &vz_Image::getWidth)
        .def("getHeight", &vz_Image::getHeight)
        // The power-of-two buffer the picture fills part of (as OpenGL 1.1
        // textures need).
        .def("getBufferWidth", &vz_Image::getBufferWidth)
        .def("getBufferHeight", &vz_Image::getBufferHeight)
        .def("getRGBA",
             [](const vz_Image& im, int x, int y) {
                 return py::make_tuple(im.getR(x, y), im.getG(x, y), im.getB(x, y), im.getA(x, y));
             },
             Checked())
        .def("setRGBA", &vz_Image::setRGBA, Checked())
        .def("fillColor", py::overload_cast<int, int, int, int>(&vz_Image::fillColor))
        .def("toNumpy", &pixelsOf, "The pixels as a (height, width, 4) uint8 array (a copy)")
        .def("fromNumpy", &setPixels, Checked());
    // This reader names its arguments, so scripts may pass path and image by keyword; the three
    // format-specific readers below accept theirs by position.
    m.def("readImageFile", &readImageFile, py::arg("path"), py::arg("image"), Checked());
    m.def("readImagePNG", &readImagePNG, Checked());
    m.def("readImageBMP", &readImageBMP, Checked());
    m.def("readImageJPEG", &readImageJPEG, Checked());
    m.def("writeImagePNG", &writeImagePNG, Checked());
    m.def("writeImageBMP", &writeImageBMP, Checked());
    m.def("writeImageJPEG", &writeImageJPEG, py::arg("path"), py::arg("image"),
          py::arg("quality") = kCaptureJpegQuality, Checked());

    // The imported scene owns its models and shapes: they stay alive while a
    // script holds any of them.
    py::class_<vz_ImportedScene>(m, "ImportedScene")
        .def(py::init<>())
        .def("load", &vz_ImportedScene::load, Checked())
        .def("clear", &vz_ImportedScene::clear)
        .def("getRoot", &vz_ImportedScene::getRoot, py::return_value_policy::reference_internal)
        .def("getModelCount", &vz_ImportedScene::getModelCount)
        .def("getModel", &vz_ImportedScene::getModel, py::return_value_policy::reference_internal, Checked())
        .def("getModelName", &vz_ImportedScene::getModelName, Checked())
        .def("findModel", &vz_ImportedScene::findModel, py::return_value_policy::reference_internal)
        .def("getParentIndex", &vz_ImportedScene::getParentIndex)
        .def("getShapeCount", &vz_ImportedScene::getShapeCount)
        .def("getShape", &vz_ImportedScene::getShape, py::return_value_policy::reference_internal, Checked());

    py::enum_<vz_PickMethod>(m, "PickMethod")
        .value("PICK_CPU", VZ_PICK_CPU)
        .value("PICK_GL_SELECT", VZ_PICK_GL_SELECT)
        .export_values();

    // The class object is kept in a variable because defTextMethods adds further methods to it at
    // the end of the function.
    py::class_<vz_OffscreenView> offscreen(m, "OffscreenView", holdsReferences());
    offscreen
        .def(py::init<int, int, int>(), py::arg("width"), py::arg("height"), py::arg("samples") = 0,
             Checked())
        .def_static("isAvailable", &vz_OffscreenView::isAvailable)
        .def("isReady", &vz_OffscreenView::isReady)
        // The view holds its scene (and the scene its models) until another
        // one, or none, is attached.
        .def("attachScene", &vz_OffscreenView::attachScene, py::arg("scene"), HoldOne<Slot::Scene>(), Checked())
        .def("getAttachedScene", &vz_OffscreenView::getAttachedScene, py::return_value_policy::reference)
        .def("renderFrame", &vz_OffscreenView::renderFrame, CheckedNoGil())
        .def("getFrameCount", &vz_OffscreenView::getFrameCount)
        .def("resizeView", &vz_OffscreenView::resizeView, Checked())
        .def("getViewWidth", &vz_OffscreenView::getViewWidth)
        .def("getViewHeight", &vz_OffscreenView::getViewHeight)
        .def("getSamples", &vz_OffscreenView::getSamples)
        .def("captureImage", &vz_OffscreenView::captureImage, Checked())
        .def("captureToNumpy",
             [](vz_OffscreenView& view) -> py::object {
                 // The picture lives on the stack for this call; pixelsOf copies it into the array
                 // before it is destroyed.
                 vz_Image image;
                 if (!view.captureImage(&image)) return py::none();
                 return pixelsOf(image);
             },
             Checked(), "The last frame as a (height, width, 4) uint8 array; None when no frame was drawn")
        .def("captureToFile", &vz_OffscreenView::captureToFile, py::arg("path"),
             py::arg("format") = VZ_IMAGE_PNG, Checked())
        .def("windowToSpace",
             [](vz_OffscreenView& view, double x, double y, double distance) -> py::object {
                 // The result is read only after a true return, so a failed conversion reaches
                 // Python as None and not as a default vector. On success py::cast copies the
                 // local into a new Python object.
                 vz_Vector out;
                 if (!view.windowToSpace(x, y, distance, &out)) return py::none();
                 return py::cast(out);
             },
             Checked())
        .def("spaceToWindow",
             [](vz_OffscreenView& view, const vz_Vector& p) -> py::object {
                 vz_Vector out;
                 if (!view.spaceToWindow(p, &out)) return py::none();
                 return py::cast(out);
             },
             Checked())
        .def("pickElements",
             [](vz_OffscreenView& view, int pickSize, int x, int y) {
                 // Each call collects into its own pick data, and the entries are turned into
                 // tuples before it goes out of scope.
                 vz_PickData data;
                 view.pickElements(&data, pickSize, x, y);
                 return pickEntriesOf(data);
             },
             py::arg("pickSize"), py::arg("x"), py::arg("y"), Checked(),
             "(model, id, type, near, far) for every element under the window point")
        .def("setPickMethod", &vz_OffscreenView::setPickMethod)
        .def("getPickMethod", &vz_OffscreenView::getPickMethod)
        .def("pickRay",
             [](vz_OffscreenView& view, const vz_Vector& origin, const vz_Vector& direction) -> py::object {
                 // The model is handed out by reference and stays the property of its C++ side,
                 // while the point is copied out of the local hit. A miss is None here, unlike the
                 // empty list of pickElements.
                 vz_RayHit hit;
                 if (!view.pickRay(origin, direction, &hit)) return py::none();
                 return py::make_tuple(py::cast(hit.model, py::return_value_policy::reference), hit.face,
                                       hit.point, hit.distance);
             },
             Checked(), "(model, face, point, distance) of the nearest face along the ray, or None")
        .def("describeContext", &vz_OffscreenView::describeContext)
        .def("setVertexArrayMode", &vz_OffscreenView::setVertexArrayMode)
        .def("getVertexArrayMode", &vz_OffscreenView::getVertexArrayMode)
        .def("setFrustumCulling", [](vz_OffscreenView& v, bool on) { v.getEngine().setFrustumCulling(on); })
        .def("getFrustumCulling", [](vz_OffscreenView& v) { return v.getEngine().getFrustumCulling(); });
    // Text over the picture: the view's engine gets a text layer with the
    // first text (or the statistics readout), as a window has from the start.
    defTextMethods<vz_OffscreenView>(offscreen, [](vz_OffscreenView& view) -> vz_TextLayer& {
        vz_GraphicsEngine& engine = view.getEngine();
        // The cast gives null both when the engine has no frame layer and when it has one of
        // another type. In either case a new text layer is installed; later calls find it here and
        // return the same one.
        if (auto* layer = dynamic_cast<vz_TextLayer*>(engine.getFrameLayer())) return *layer;
        auto layer = std::make_unique<vz_TextLayer>();
        // The reference is taken before the move, since the unique_ptr is null afterwards. The
        // layer itself does not change its address when ownership passes to the engine.
        vz_TextLayer& out = *layer;
        engine.setFrameLayer(std::move(layer));
        return out;
    });
}

}  // namespace vzpy
