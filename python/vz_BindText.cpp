// SPDX-License-Identifier: MIT
// Text over a view: fonts, HUD texts and labels, the text layer that draws
// them and the frame statistics readout.
//
// Lifetimes: a view holds the texts it lists, a label the model it follows
// (see vz_PyHold.h).
#include <cstring>
#include <string>

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vz/text/vz_Font.h>
#include <vz/text/vz_StatisticsOverlay.h>
#include <vz/text/vz_Text.h>
#include <vz/text/vz_TextLayer.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"
#include "vz_PyHold.h"

namespace py = pybind11;

namespace vzpy {
namespace {

// The order r, g, b, a matches the arguments of setColor and setBackground, so a colour read from
// one text can be unpacked into another, as in b.setColor(*a.getColor()). For setOutline the width
// goes in front.
py::tuple tupleOf(const vz_TextColor& c) { return py::make_tuple(c.r, c.g, c.b, c.a); }

}  // namespace

// vz_Vector must be convertible to Python before this runs, because the default offset of
// setAnchorModel is converted while the method is being defined. StatisticsOverlay and TextLayer
// get no constructor here: a script receives them from other objects, the overlay through the
// layer's getStatistics.
void bindText(py::module_& m) {
    // findFontFile is static, so a script can look up a family before it has a font and pass the
    // result to open. Metrics, glyphs and kerning take the pixel size on each call, so one open
    // font can serve several sizes.
    py::class_<vz_Font>(m, "Font")
        .def(py::init<>())
        .def("open", &vz_Font::open, py::arg("path"), Checked())
        .def("openDefault", &vz_Font::openDefault, Checked())
        .def("isOpen", &vz_Font::isOpen)
        .def("getPath", &vz_Font::getPath)
        .def_static("findFontFile", &vz_Font::findFontFile, py::arg("family"))
        .def("getMetrics",
             [](vz_Font& f, int size) -> py::object {
                 vz_FontMetrics metrics;
                 // A false result becomes None, which keeps the unfilled metrics from reaching
                 // Python as if they were measured.
                 if (!f.getMetrics(size, &metrics)) return py::none();
                 return py::make_tuple(metrics.ascender, metrics.descender, metrics.lineHeight);
             },
             py::arg("pixelSize"), "(ascender, descender, lineHeight) in pixels, or None")
        .def("renderGlyph",
             [](vz_Font& f, std::uint32_t codePoint, int size) -> py::object {
                 vz_GlyphBitmap g;
                 if (!f.renderGlyph(codePoint, size, &g)) return py::none();
                 // The shape is rows by columns, so a glyph 8 pixels wide and 12 high gives (12,
                 // 8), and coverage[0] is its top row.
                 py::array_t<std::uint8_t> coverage({py::ssize_t(g.height), py::ssize_t(g.width)});
                 // The copy takes the whole coverage vector, so that must hold exactly width times
                 // height bytes with no padding between rows: 96 for a glyph of 8 by 12. A glyph
                 // without ink, such as a space, can have no coverage at all, and its possibly
                 // null data pointer must not go to memcpy.
                 if (!g.coverage.empty()) std::memcpy(coverage.mutable_data(), g.coverage.data(), g.coverage.size());
                 py::dict out;
                 out["coverage"] = coverage;
                 out["bearingX"] = g.bearingX;
                 out["bearingY"] = g.bearingY;
                 out["advance"] = g.advance;
                 // This flag travels with the bitmap, so a glyph can be rendered and still be
                 // marked as missing. None is kept for a rendering that failed.
                 out["missing"] = g.missing;
                 return std::move(out);
             },
             py::arg("codePoint"), py::arg("pixelSize"),
             "The glyph's coverage (rows top first) and its placement against the pen, or None")
        .def("getKerning", &vz_Font::getKerning, py::arg("left"), py::arg("right"), py::arg("pixelSize"));

    // export_values also puts the names into the module itself, where this enum, the next two and
    // TextCorner share one space. A name used twice there would be replaced by the later one, so
    // new values need names that are distinct across all the enums.
    py::enum_<vz_TextAlign>(m, "TextAlign")
        .value("TEXT_LEFT", VZ_TEXT_LEFT)
        .value("TEXT_CENTER", VZ_TEXT_CENTER)
        .value("TEXT_RIGHT", VZ_TEXT_RIGHT)
        .export_values();
    py::enum_<vz_TextVAlign>(m, "TextVAlign")
        .value("TEXT_TOP", VZ_TEXT_TOP)
        .value("TEXT_MIDDLE", VZ_TEXT_MIDDLE)
        .value("TEXT_BOTTOM", VZ_TEXT_BOTTOM)
        .export_values();
    // Python can read this value by getPlacement but has no setter for it. A script changes the
    // placement by calling one of the methods that give a position: setWindowPosition, setCorner,
    // setAnchor or setAnchorModel.
    py::enum_<vz_TextPlacement>(m, "TextPlacement")
        .value("TEXT_AT_PIXEL", VZ_TEXT_AT_PIXEL)
        .value("TEXT_AT_CORNER", VZ_TEXT_AT_CORNER)
        .value("TEXT_AT_POINT", VZ_TEXT_AT_POINT)
        .value("TEXT_AT_MODEL", VZ_TEXT_AT_MODEL)
        .export_values();
    py::enum_<vz_TextCorner>(m, "TextCorner")
        .value("CORNER_TOP_LEFT", VZ_CORNER_TOP_LEFT)
        .value("CORNER_TOP_RIGHT", VZ_CORNER_TOP_RIGHT)
        .value("CORNER_BOTTOM_LEFT", VZ_CORNER_BOTTOM_LEFT)
        .value("CORNER_BOTTOM_RIGHT", VZ_CORNER_BOTTOM_RIGHT)
        .export_values();

    // Slot::Anchor has to follow the placement. setAnchorModel fills it so that the model lives as
    // long as the label needs it, and the three other placement methods empty it, or the text
    // would keep a model alive that it no longer follows. A new placement method needs one of the
    // two tags. getAnchorModel returns a plain reference and relies on that slot.
    py::class_<vz_Text>(m, "Text", holdsReferences())
        .def(py::init<std::string>(), py::arg("text") = std::string())
        .def_readonly_static("kMaxTextSize", &vz_Text::kMaxTextSize)
        .def_readonly_static("kDefaultSize", &vz_Text::kDefaultSize)
        .def_readonly_static("kMaxOutline", &vz_Text::kMaxOutline)
        .def("setText", &vz_Text::setText, py::arg("utf8"))
        .def("getText", &vz_Text::getText)
        .def("setPixelSize", &vz_Text::setPixelSize, py::arg("pixels"), Checked())
        .def("getPixelSize", &vz_Text::getPixelSize)
        .def("setColor", &vz_Text::setColor, py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a") = 1.0f,
             Checked())
        .def("getColor", [](const vz_Text& t) { return tupleOf(t.getColor()); })
        .def("setAlignment", &vz_Text::setAlignment, py::arg("horizontal"), py::arg("vertical"))
        .def("getAlign", &vz_Text::getAlign)
        .def("getVAlign", &vz_Text::getVAlign)
        .def("setBackground", &vz_Text::setBackground, py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"),
             py::arg("padding") = 3, Checked())
        .def("clearBackground", &vz_Text::clearBackground)
        .def("hasBackground", &vz_Text::hasBackground)
        .def("getBackgroundColor", [](const vz_Text& t) { return tupleOf(t.getBackgroundColor()); })
        .def("getBackgroundPadding", &vz_Text::getBackgroundPadding)
        .def("setOutline", &vz_Text::setOutline, py::arg("width"), py::arg("r") = 0.0f, py::arg("g") = 0.0f,
             py::arg("b") = 0.0f, py::arg("a") = 1.0f, Checked())
        .def("getOutlineWidth", &vz_Text::getOutlineWidth)
        .def("getOutlineColor", [](const vz_Text& t) { return tupleOf(t.getOutlineColor()); })
        .def("setFontFile", &vz_Text::setFontFile, py::arg("path"))
        .def("getFontFile", &vz_Text::getFontFile)
        .def("setVisible", &vz_Text::setVisible, py::arg("on"))
        .def("isVisible", &vz_Text::isVisible)
        // Placement: the HUD and world-point placements stop following a model.
        .def("setWindowPosition", &vz_Text::setWindowPosition, py::arg("x"), py::arg("y"), DropAll<Slot::Anchor>())
        .def("setCorner", &vz_Text::setCorner, py::arg("corner"), py::arg("margin") = 4, DropAll<Slot::Anchor>())
        .def("setAnchor", &vz_Text::setAnchor, py::arg("worldPoint"), DropAll<Slot::Anchor>())
        .def("setAnchorModel", &vz_Text::setAnchorModel, py::arg("model"),
             py::arg("offset") = vz_Vector(0.0, 0.0, 0.0), HoldOne<Slot::Anchor>())
        .def("getAnchorModel", &vz_Text::getAnchorModel, py::return_value_policy::reference)
        .def("setDepthTest", &vz_Text::setDepthTest, py::arg("on"))
        .def("getDepthTest", &vz_Text::getDepthTest)
        .def("setPixelOffset", &vz_Text::setPixelOffset, py::arg("dx"), py::arg("dy"))
        .def("getPlacement", &vz_Text::getPlacement)
        .def("isLabel", &vz_Text::isLabel)
        .def("getWindowX", &vz_Text::getWindowX)
        .def("getWindowY", &vz_Text::getWindowY)
        .def("getCorner", &vz_Text::getCorner)
        .def("getMargin", &vz_Text::getMargin)
        .def("getOffsetX", &vz_Text::getOffsetX)
        .def("getOffsetY", &vz_Text::getOffsetY)
        .def("getAnchorPoint", &vz_Text::getAnchorPoint)
        .def("wasDrawn", &vz_Text::wasDrawn)
        .def("getDrawnX", &vz_Text::getDrawnX)
        .def("getDrawnY", &vz_Text::getDrawnY)
        .def("getDrawnBox",
             [](const vz_Text& t) {
                 // The zeros give the tuple defined values even if the call leaves the outputs
                 // alone.
                 int left = 0, top = 0, width = 0, height = 0;
                 t.getDrawnBox(&left, &top, &width, &height);
                 return py::make_tuple(left, top, width, height);
             },
             "(left, top, width, height) of the block the last frame drew");

    // The clock reaches C++ as a std::function, which keeps the Python callable alive while it is
    // set; None arrives as an empty function. getText uses reference_internal, so a script that
    // has the readout's text also keeps the overlay object alive.
    py::class_<vz_StatisticsOverlay>(m, "StatisticsOverlay")
        .def_readonly_static("kWindowSeconds", &vz_StatisticsOverlay::kWindowSeconds)
        // The clock is called while a frame is drawn (the GIL is taken for it).
        .def("setClock", &vz_StatisticsOverlay::setClock, py::arg("clock"),
             "A function giving seconds, e.g. a fixed step for pictures independent of the machine; "
             "None restores the steady clock")
        .def("now", &vz_StatisticsOverlay::now)
        .def("getFramesPerSecond", &vz_StatisticsOverlay::getFramesPerSecond)
        .def("getMeanFrameMilliseconds", &vz_StatisticsOverlay::getMeanFrameMilliseconds)
        .def("getMaxFrameMilliseconds", &vz_StatisticsOverlay::getMaxFrameMilliseconds)
        .def("getLines", &vz_StatisticsOverlay::getLines)
        .def("getText", &vz_StatisticsOverlay::getText, py::return_value_policy::reference_internal);

    // The overlay returned by getStatistics keeps this layer object alive, and the overlay's text
    // keeps the overlay alive in turn, so a script may keep just the innermost object of the
    // chain.
    py::class_<vz_TextLayer>(m, "TextLayer")
        .def("containsText", &vz_TextLayer::containsText, py::arg("text"))
        .def("getTextCount", &vz_TextLayer::getTextCount)
        .def("setDefaultFontFile", &vz_TextLayer::setDefaultFontFile, py::arg("path"), Checked())
        .def("setStatisticsShown", &vz_TextLayer::setStatisticsShown, py::arg("on"))
        .def("isStatisticsShown", &vz_TextLayer::isStatisticsShown)
        .def("getStatistics", &vz_TextLayer::getStatistics, py::return_value_policy::reference_internal)
        .def("measure",
             [](vz_TextLayer& layer, const vz_Text& text) -> py::object {
                 int width = 0, height = 0;
                 // None tells a failed measurement apart from a block that really measures (0, 0).
                 // The text is passed as const and need not have been drawn before; for the place
                 // where it was last drawn there is getDrawnBox.
                 if (!layer.measure(text, &width, &height)) return py::none();
                 return py::make_tuple(width, height);
             },
             py::arg("text"), Checked(), "(width, height) of the block as it would be drawn, or None")
        .def("getQuadCount", &vz_TextLayer::getQuadCount);
}

}  // namespace vzpy
