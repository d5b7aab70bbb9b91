// SPDX-License-Identifier: MIT
// Windows and the frame loop (FLTK), the interactive view's events and the
// camera manipulators. The loop's waits release the GIL; the windows are
// used from the thread that made them, as FLTK requires.
#include <string>
#include <vector>

#include <FL/Fl.H>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vz/image/vz_Image.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/render/vz_PickData.h>
#include <vz/model/vz_SphereBoundary.h>
#include <vz/window/vz_CameraManipulator.h>
#include <vz/window/vz_FlyManipulator.h>
#include <vz/window/vz_InputEvent.h>
#include <vz/window/vz_InteractiveWindow.h>
#include <vz/window/vz_OrbitManipulator.h>
#include <vz/window/vz_ViewGeometry.h>
#include <vz/window/vz_Window.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"
#include "vz_PyHold.h"
#include "vz_TextMethods.h"

namespace py = pybind11;

namespace vzpy {

// Registers the windows, their input events and the camera manipulators with Python, along with
// the two calls that run the event loop. A script attaches a scene and perhaps a manipulator to a
// window, then alternates wait or check with renderFrame and reads the recorded events. The C++
// objects point at each other with raw pointers, so the attach bindings also store Python
// references that keep the scene and manipulator alive. Enums and base classes are registered
// before the definitions that use them as defaults or bases, and bindView must have run first,
// because captureToFile defaults to its image format enum.
void bindWindow(py::module_& m) {
    // The result tells whether something was handled before the time ran out; a timeout and an
    // error both give False. It says nothing about open windows, so a loop that should end when
    // the last window closes has to test check instead.
    m.def("wait", [](double seconds) { return Fl::wait(seconds) > 0; }, py::arg("seconds"),
          CheckedNoGil(), "Handles the windows' events and redraws for at most the given time");
    m.def("check", []() { return Fl::check() != 0; }, CheckedNoGil(),
          "Handles what is pending without waiting; False once no window is shown");

    py::enum_<vz_MouseButton>(m, "MouseButton")
        .value("MOUSE_LEFT", VZ_MOUSE_LEFT)
        .value("MOUSE_MIDDLE", VZ_MOUSE_MIDDLE)
        .value("MOUSE_RIGHT", VZ_MOUSE_RIGHT)
        .export_values();
    // Registered ahead of Window because captureToFile and captureToNumpy use
    // VZ_CAPTURE_FRONT_BUFFER as a default argument, which pybind11 converts while the method is
    // being defined.
    py::enum_<vz_CaptureSource>(m, "CaptureSource")
        .value("CAPTURE_FRONT_BUFFER", VZ_CAPTURE_FRONT_BUFFER)
        .value("CAPTURE_BACK_BUFFER", VZ_CAPTURE_BACK_BUFFER)
        .value("CAPTURE_SCREEN", VZ_CAPTURE_SCREEN)
        .export_values();
    // Registered for the kind field of InputEvent: reading or assigning it from Python converts
    // through this type.
    py::enum_<vz_EventKind>(m, "EventKind")
        .value("EVENT_PRESS", VZ_EVENT_PRESS)
        .value("EVENT_RELEASE", VZ_EVENT_RELEASE)
        .value("EVENT_DRAG", VZ_EVENT_DRAG)
        .value("EVENT_MOVE", VZ_EVENT_MOVE)
        .value("EVENT_WHEEL", VZ_EVENT_WHEEL)
        .value("EVENT_KEY_PRESS", VZ_EVENT_KEY_PRESS)
        .value("EVENT_KEY_RELEASE", VZ_EVENT_KEY_RELEASE)
        .value("EVENT_ENTER", VZ_EVENT_ENTER)
        .value("EVENT_LEAVE", VZ_EVENT_LEAVE)
        .value("EVENT_FOCUS", VZ_EVENT_FOCUS)
        .value("EVENT_UNFOCUS", VZ_EVENT_UNFOCUS)
        .value("EVENT_RESIZE", VZ_EVENT_RESIZE)
        .export_values();
    // Events are plain records with writable fields and a default constructor, so a script can
    // build its own and pass it to recordEvent of a window or handleEvent of a manipulator,
    // without real input.
    py::class_<vz_InputEvent>(m, "InputEvent")
        .def(py::init<>())
        .def_readwrite("kind", &vz_InputEvent::kind)
        .def_readwrite("x", &vz_InputEvent::x)
        .def_readwrite("y", &vz_InputEvent::y)
        .def_readwrite("button", &vz_InputEvent::button)
        .def_readwrite("buttons", &vz_InputEvent::buttons)
        .def_readwrite("modifiers", &vz_InputEvent::modifiers)
        .def_readwrite("clicks", &vz_InputEvent::clicks)
        .def_readwrite("wheelX", &vz_InputEvent::wheelX)
        .def_readwrite("wheelY", &vz_InputEvent::wheelY)
        .def_readwrite("key", &vz_InputEvent::key)
        .def_readwrite("text", &vz_InputEvent::text)
        .def_readwrite("width", &vz_InputEvent::width)
        .def_readwrite("height", &vz_InputEvent::height)
        .def_readwrite("time", &vz_InputEvent::time);

    // Kept in a variable so that defTextMethods can extend the class after the chain.
    // InteractiveWindow names this class as its base, so the methods defined here, attachScene
    // included, work on it too.
    py::class_<vz_Window> window(m, "Window", holdsReferences());
    window
        .def(py::init<int, int, int, int, std::string>(), py::arg("x"), py::arg("y"), py::arg("width"),
             py::arg("height"), py::arg("label") = std::string("VZ"), Checked())
        .def("show", [](vz_Window& w) { w.show(); }, Checked())
        .def("hide", [](vz_Window& w) { w.hide(); }, Checked())
        .def("shown", [](vz_Window& w) { return w.shown() != 0; })
        .def("w", [](vz_Window& w) { return w.w(); })
        .def("h", [](vz_Window& w) { return w.h(); })
        // The window holds its scene (and the scene its models) until
        // another one, or none, is attached. An attached manipulator
        // follows at once: it must never point at a scene that was let go.
        .def("attachScene",
             [](py::object self, py::object scene) {
                 // self arrives as a Python object because holdOne stores the reference on the
                 // Python side; the C++ window is taken out of it for the actual call.
                 vz_Window& w = self.cast<vz_Window&>();
                 // None becomes a null pointer, which detaches the current scene. An object of the
                 // wrong type makes the cast throw here, before the window or its held reference
                 // has changed.
                 vz_DisplayLink* link = scene.is_none() ? nullptr : scene.cast<vz_DisplayLink*>();
                 // The window switches first and the held reference second. In the opposite order,
                 // dropping the last reference to the old scene could destroy it while the window
                 // still pointed at it. If this call throws, the old reference stays in place.
                 w.attachScene(link);
                 holdOne(self, Slot::Scene, scene);
                 // This one binding serves both window classes. For a plain Window the cast gives
                 // null, and there is no manipulator to update.
                 if (auto* interactive = dynamic_cast<vz_InteractiveWindow*>(&w)) {
                     if (vz_CameraManipulator* m = interactive->getManipulator()) {
                         // The same order as for the window: the manipulator is pointed at the new
                         // scene, or at none, before its reference to the old one is replaced.
                         m->setScene(link);
                         // The manipulator needs a reference of its own, because a script may keep
                         // it after the window is gone. Casting by reference finds the Python
                         // object already registered for this pointer, so the scene is stored on
                         // the object the script uses and not on a second wrapper.
                         holdOne(py::cast(m, py::return_value_policy::reference), Slot::Scene, scene);
                     }
                 }
             },
             py::arg("scene"), Checked())
        .def("getAttachedScene", &vz_Window::getAttachedScene, py::return_value_policy::reference)
        .def("renderFrame", &vz_Window::renderFrame, py::arg("draw") = true, CheckedNoGil(),
             "Draws (or schedules) a frame; the pacing wait runs with the GIL released")
        .def("isViewOpen", &vz_Window::isViewOpen)
        .def("setFramePacing", &vz_Window::setFramePacing)
        .def("setFrameInterval", &vz_Window::setFrameInterval)
        .def("getFrameInterval", &vz_Window::getFrameInterval)
        .def("resizeView", &vz_Window::resizeView, Checked())
        .def("setKeepShownFrame", &vz_Window::setKeepShownFrame)
        .def("captureToFile", &vz_Window::captureToFile, py::arg("path"), py::arg("format") = VZ_IMAGE_PNG,
             py::arg("source") = VZ_CAPTURE_FRONT_BUFFER, Checked())
        .def("captureToNumpy",
             [](vz_Window& w, vz_CaptureSource source) -> py::object {
                 // The source selects where the pixels are read from; the resulting array has the
                 // same layout as the off-screen view's, so scripts can treat both alike. A failed
                 // capture gives None.
                 vz_Image image;
                 if (!w.captureImage(&image, source)) return py::none();
                 return pixelsOf(image);
             },
             py::arg("source") = VZ_CAPTURE_FRONT_BUFFER, Checked())
        .def("pickElements",
             [](vz_Window& w, int pickSize, int x, int y) {
                 // No argument names are given in this binding, so pickSize, x and y must be
                 // passed by position, whereas the off-screen view also takes them by keyword.
                 vz_PickData data;
                 w.pickElements(&data, pickSize, x, y);
                 return pickEntriesOf(data);
             },
             Checked())
        .def("pickRay",
             [](vz_Window& w, const vz_Vector& origin, const vz_Vector& direction) -> py::object {
                 // Returns the same (model, face, point, distance) tuple as the off-screen view's
                 // pickRay, or None for a miss. The model is a reference without ownership, so the
                 // tuple alone does not keep it alive.
                 vz_RayHit hit;
                 if (!w.pickRay(origin, direction, &hit)) return py::none();
                 return py::make_tuple(py::cast(hit.model, py::return_value_policy::reference), hit.face,
                                       hit.point, hit.distance);
             },
             Checked())
        .def("windowToSpace",
             [](vz_Window& w, double x, double y, double distance) -> py::object {
                 // A fresh vector is filled on each call and copied into the Python result, so
                 // results of earlier calls never change.
                 vz_Vector out;
                 if (!w.windowToSpace(x, y, distance, &out)) return py::none();
                 return py::cast(out);
             },
             py::arg("x"), py::arg("y"), py::arg("distance"), Checked())
        .def("spaceToWindow",
             [](vz_Window& w, const vz_Vector& p) -> py::object {
                 // The position may be a Vector or a tuple or list of three numbers, since the
                 // vz_Vector caster in the bindings header reads such triples directly.
                 vz_Vector out;
                 if (!w.spaceToWindow(p, &out)) return py::none();
                 return py::cast(out);
             },
             py::arg("position"), Checked())
        // Quad-buffered stereo with the scene's eye cameras; stays off where
        // the GL offers no stereo visual.
        .def("setStereo", &vz_Window::setStereo, py::arg("on"), Checked())
        .def("isStereo", &vz_Window::isStereo);
    // A window supplies its text layer itself, so nothing has to be created on demand as for the
    // off-screen view. The reference is fetched anew through the window passed in, and no layer
    // pointer is stored in the binding.
    defTextMethods<vz_Window>(window, [](vz_Window& w) -> vz_TextLayer& { return w.getTextLayer(); });

    // A manipulator holds the scene it drives, set directly or by the
    // window it is attached to.
    py::class_<vz_CameraManipulator>(m, "CameraManipulator", holdsReferences())
        .def("setScene", &vz_CameraManipulator::setScene, py::arg("scene"), HoldOne<Slot::Scene>())
        .def("getScene", &vz_CameraManipulator::getScene, py::return_value_policy::reference)
        .def("setViewSize", &vz_CameraManipulator::setViewSize, py::arg("width"), py::arg("height"))
        .def("getViewWidth", &vz_CameraManipulator::getViewWidth)
        .def("getViewHeight", &vz_CameraManipulator::getViewHeight)
        .def("handleEvent", &vz_CameraManipulator::handleEvent, py::arg("event"), Checked())
        .def("advance", &vz_CameraManipulator::advance, py::arg("seconds"), Checked())
        .def("getTarget", &vz_CameraManipulator::getTarget)
        .def("getDistance", &vz_CameraManipulator::getDistance)
        .def("setTarget", &vz_CameraManipulator::setTarget, Checked())
        .def("fitToAll", &vz_CameraManipulator::fitToAll, Checked())
        .def("fitToModel", &vz_CameraManipulator::fitToModel, Checked())
        .def("fitToSphere",
             [](vz_CameraManipulator& c, const vz_Vector& centre, double radius) {
                 // Scripts give a centre and a radius in place of a boundary object. The sphere
                 // built from them exists just for this call, and the result of the C++
                 // fitToSphere is passed on unchanged.
                 vz_SphereBoundary sphere;
                 sphere.setStartCenter(centre);
                 sphere.setRadius(radius);
                 return c.fitToSphere(sphere);
             },
             py::arg("centre"), py::arg("radius"), Checked())
        .def("setHome", &vz_CameraManipulator::setHome)
        .def("home", &vz_CameraManipulator::home, Checked())
        .def("setTransitionTime", &vz_CameraManipulator::setTransitionTime, py::arg("seconds"))
        .def("getTransitionTime", &vz_CameraManipulator::getTransitionTime)
        .def("isInTransition", &vz_CameraManipulator::isInTransition)
        .def("pointUnder",
             [](vz_CameraManipulator& c, double x, double y) -> py::object {
                 // None stands for a false return, so a script has to test the result before using
                 // it as a point.
                 vz_Vector out;
                 if (!c.pointUnder(x, y, &out)) return py::none();
                 return py::cast(out);
             },
             py::arg("x"), py::arg("y"), Checked());
    m.def("worldBoundingSphere",
          [](const vz_Model& model) -> py::object {
              // The unqualified call below reaches the C++ function of the same name, which fills
              // bounds and reports whether it could. The centre and radius are put into the tuple
              // as values of their own, so they outlive the local sphere.
              vz_SphereBoundary bounds;
              if (!worldBoundingSphere(model, &bounds)) return py::none();
              return py::make_tuple(bounds.getStartCenter(), bounds.getRadius());
          },
          py::arg("model"), Checked(), "(centre, radius) of the model's world bounding sphere, or None");
    // Has to precede OrbitManipulator, whose constructor takes VZ_ORBIT_TURNTABLE as its default
    // style.
    py::enum_<vz_OrbitStyle>(m, "OrbitStyle")
        .value("ORBIT_TURNTABLE", VZ_ORBIT_TURNTABLE)
        .export_values();
    // Naming vz_CameraManipulator as the base gives this class the shared methods, such as
    // setScene and fitToAll, and lets attachManipulator accept it. pybind11 requires that base to
    // be registered already.
    py::class_<vz_OrbitManipulator, vz_CameraManipulator>(m, "OrbitManipulator")
        .def(py::init<vz_OrbitStyle>(), py::arg("style") = VZ_ORBIT_TURNTABLE)
        .def("setRotateSpeed", &vz_OrbitManipulator::setRotateSpeed)
        .def("getRotateSpeed", &vz_OrbitManipulator::getRotateSpeed)
        .def("setZoomFactor", &vz_OrbitManipulator::setZoomFactor, Checked())
        .def("setWheelZoom", &vz_OrbitManipulator::setWheelZoom)
        .def("rotate", &vz_OrbitManipulator::rotate, Checked())
        .def("pan", &vz_OrbitManipulator::pan, Checked())
        .def("zoom", &vz_OrbitManipulator::zoom, Checked());
    // bindKey takes one of these values for a key and getKeyMove looks a key up, so the enum is
    // registered before the class that uses it.
    py::enum_<vz_FlyMove>(m, "FlyMove")
        .value("FLY_NONE", VZ_FLY_NONE)
        .value("FLY_FORWARD", VZ_FLY_FORWARD)
        .value("FLY_BACK", VZ_FLY_BACK)
        .value("FLY_RIGHT", VZ_FLY_RIGHT)
        .value("FLY_LEFT", VZ_FLY_LEFT)
        .value("FLY_UP", VZ_FLY_UP)
        .value("FLY_DOWN", VZ_FLY_DOWN)
        .value("FLY_FAST", VZ_FLY_FAST)
        .export_values();
    // The walk argument sets the starting mode, off by default, and setWalking can change it
    // afterwards. Scene handling and event input come from the CameraManipulator base.
    py::class_<vz_FlyManipulator, vz_CameraManipulator>(m, "FlyManipulator")
        .def(py::init<bool>(), py::arg("walk") = false)
        .def("bindKey", &vz_FlyManipulator::bindKey, py::arg("key"), py::arg("move"))
        .def("getKeyMove", &vz_FlyManipulator::getKeyMove, py::arg("key"))
        .def("setWalking", &vz_FlyManipulator::setWalking, py::arg("on"))
        .def("isWalking", &vz_FlyManipulator::isWalking)
        .def("setSpeed", &vz_FlyManipulator::setSpeed, py::arg("unitsPerSecond"))
        .def("getSpeed", &vz_FlyManipulator::getSpeed)
        .def("setLookSpeed", &vz_FlyManipulator::setLookSpeed, py::arg("radiansPerPixel"))
        .def("getLookSpeed", &vz_FlyManipulator::getLookSpeed)
        .def("look", &vz_FlyManipulator::look, py::arg("dx"), py::arg("dy"), Checked())
        .def("move", &vz_FlyManipulator::move, py::arg("forward"), py::arg("right"), py::arg("up"), Checked());

    // Events can be read as a list through takeEvents, which hands over copies, so keeping or
    // editing them in a script does not touch the window's own record.
    py::class_<vz_InteractiveWindow, vz_Window>(m, "InteractiveWindow")
        .def(py::init<int, int, int, int, std::string>(), py::arg("x"), py::arg("y"), py::arg("width"),
             py::arg("height"), py::arg("label") = std::string("VZ"), Checked())
        .def("takeEvents", &vz_InteractiveWindow::takeEvents,
             "The events recorded since the last call, oldest first (copies)")
        .def("recordEvent", &vz_InteractiveWindow::recordEvent)
        .def("getPendingEventCount", &vz_InteractiveWindow::getPendingEventCount)
        .def("getDroppedEventCount", &vz_InteractiveWindow::getDroppedEventCount)
        .def("wasButtonPressed", &vz_InteractiveWindow::wasButtonPressed)
        .def("wasButtonReleased", &vz_InteractiveWindow::wasButtonReleased)
        .def("wasKeyPressed", &vz_InteractiveWindow::wasKeyPressed)
        .def("wasKeyReleased", &vz_InteractiveWindow::wasKeyReleased)
        .def("getWheelNotches", &vz_InteractiveWindow::getWheelNotches)
        // The window holds its manipulator until another one, or none, is
        // attached; the manipulator holds the window's scene it now drives.
        .def("attachManipulator",
             [](py::object self, py::object manipulator) {
                 vz_InteractiveWindow& w = self.cast<vz_InteractiveWindow&>();
                 // None detaches the manipulator through a null pointer, and a wrong type throws
                 // before anything is changed.
                 vz_CameraManipulator* m =
                     manipulator.is_none() ? nullptr : manipulator.cast<vz_CameraManipulator*>();
                 // As with scenes, the window lets go of the old manipulator before the reference
                 // that keeps it alive is replaced on the next line.
                 w.attachManipulator(m);
                 holdOne(self, Slot::Manipulator, manipulator);
                 // With no scene attached the null pointer casts to None, which replaces whatever
                 // scene the manipulator held before. When a manipulator is detached this step is
                 // skipped, so the old one keeps the scene reference it had.
                 if (m) holdOne(manipulator, Slot::Scene, py::cast(w.getAttachedScene(), py::return_value_policy::reference));
             },
             py::arg("manipulator"), Checked())
        .def("getManipulator", &vz_InteractiveWindow::getManipulator, py::return_value_policy::reference)
        .def("setFollowWindow", &vz_InteractiveWindow::setFollowWindow)
        .def("isFollowingWindow", &vz_InteractiveWindow::isFollowingWindow)
        .def("setMultisample", &vz_InteractiveWindow::setMultisample, Checked());
}

}  // namespace vzpy
