// SPDX-License-Identifier: MIT
#include <vz/window/vz_InteractiveWindow.h>

#include <FL/Fl.H>
#include <FL/gl.h>
#include <FL/x.H>
#include <GL/glx.h>

#include <algorithm>
#include <iterator>

#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Projection.h>
#include <vz/window/vz_CameraManipulator.h>
#include <vz/window/vz_Clock.h>

namespace {

// Only these four modifiers pass through; the button and lock bits in FLTK's state word are
// dropped. Shift and Ctrl together give 1 | 2 = 3.
int modifiersOf(int state) {
    int m = VZ_MOD_NONE;
    if (state & FL_SHIFT) m |= VZ_MOD_SHIFT;
    if (state & FL_CTRL) m |= VZ_MOD_CTRL;
    if (state & FL_ALT) m |= VZ_MOD_ALT;
    if (state & FL_META) m |= VZ_MOD_META;
    return m;
}

// The result is a set, unlike the single index from buttonOf: left and right held together give 1
// | 4 = 5.
int buttonsOf(int state) {
    int b = 0;
    if (state & FL_BUTTON1) b |= VZ_BUTTON_LEFT_BIT;
    if (state & FL_BUTTON2) b |= VZ_BUTTON_MIDDLE_BIT;
    if (state & FL_BUTTON3) b |= VZ_BUTTON_RIGHT_BIT;
    return b;
}

// FLTK numbers the buttons 1 (left), 2 (middle), 3 (right).
int buttonOf(int fltkButton) {
    // Shifts FLTK's numbers to start at 0, so left 1 becomes 0 and right 3 becomes 2. Other
    // buttons give -1 but are still recorded.
    return fltkButton >= FL_LEFT_MOUSE && fltkButton <= FL_RIGHT_MOUSE ? fltkButton - FL_LEFT_MOUSE
                                                                       : -1;
}

// The mode setMultisample falls back to. It has no stereo flag, so a stereo visual is not kept.
constexpr int kPlainMode = FL_RGB | FL_DOUBLE | FL_DEPTH;

}  // namespace

// The view holds the only strong reference to self, so weak pointers made from it expire when the
// view is destroyed.
vz_InteractiveWindow::vz_InteractiveWindow(int x, int y, int width, int height, std::string label)
    : vz_Window(x, y, width, height, std::move(label)),
      self(std::make_shared<vz_InteractiveWindow*>(this)) {}

// Clearing the holder keeps the manipulator from reporting to a view that is gone. Its ray pick
// can stay, because the weak pointer inside finds no view from then on and the pick answers false.
vz_InteractiveWindow::~vz_InteractiveWindow() {
    if (manipulator != nullptr) manipulator->setHolder(nullptr);
}

// The comparison keeps a manipulator that was already replaced from detaching its successor.
void vz_InteractiveWindow::manipulatorDestroyed(vz_CameraManipulator* m) {
    if (m == manipulator) manipulator = nullptr;
}

// Moving the events avoids copying their text. The old batch is replaced even when nothing is
// pending, so the edge queries then answer false and the wheel sum is 0.
const std::vector<vz_InputEvent>& vz_InteractiveWindow::takeEvents() {
    batch.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    pending.clear();
    return batch;
}

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
// listener.
int vz_InteractiveWindow::addEventListener(EventListener listener) {
    const int id = nextListenerId++;
    listeners.push_back({id, std::move(listener)});
    return id;
}

bool vz_InteractiveWindow::removeEventListener(int id) {
    const auto it = std::find_if(listeners.begin(), listeners.end(),
                                 [id](const Listener& l) { return l.id == id; });
    if (it == listeners.end()) return false;
    listeners.erase(it);
    return true;
}

// Looks only at the batch: a press still pending is not seen until the next takeEvents. A quick
// click can make this and wasButtonReleased true for the same batch.
bool vz_InteractiveWindow::wasButtonPressed(vz_MouseButton button) const {
    return std::any_of(batch.begin(), batch.end(), [button](const vz_InputEvent& e) {
        return e.kind == VZ_EVENT_PRESS && e.button == button;
    });
}

bool vz_InteractiveWindow::wasButtonReleased(vz_MouseButton button) const {
    return std::any_of(batch.begin(), batch.end(), [button](const vz_InputEvent& e) {
        return e.kind == VZ_EVENT_RELEASE && e.button == button;
    });
}

bool vz_InteractiveWindow::wasKeyPressed(int key) const {
    return std::any_of(batch.begin(), batch.end(), [key](const vz_InputEvent& e) {
        return e.kind == VZ_EVENT_KEY_PRESS && e.key == key;
    });
}

bool vz_InteractiveWindow::wasKeyReleased(int key) const {
    return std::any_of(batch.begin(), batch.end(), [key](const vz_InputEvent& e) {
        return e.kind == VZ_EVENT_KEY_RELEASE && e.key == key;
    });
}

// Opposite notches cancel: 1, 1 and -1 sum to 1. Zero therefore does not prove that the wheel
// stood still.
int vz_InteractiveWindow::getWheelNotches() const {
    int sum = 0;
    for (const vz_InputEvent& e : batch)
        if (e.kind == VZ_EVENT_WHEEL) sum += e.wheelY;
    return sum;
}

void vz_InteractiveWindow::attachManipulator(vz_CameraManipulator* m) {
    if (manipulator != nullptr && manipulator != m) {
        // This view is still alive, so its weak pointer would still lock; without this reset the
        // outgoing manipulator could go on picking here.
        manipulator->setRayPick(nullptr);
        manipulator->setHolder(nullptr);
    }
    manipulator = m;
    // Makes the next draw pass 0 seconds, so the new manipulator does not get the time since an
    // earlier one was advanced.
    advanced = false;
    if (m == nullptr) return;
    m->setHolder(this);
    m->setScene(getAttachedScene());
    m->setViewSize(w(), h());
    const std::weak_ptr<vz_InteractiveWindow*> view = self;
    m->setRayPick([view](const vz_Vector& origin, const vz_Vector& direction, vz_RayHit* hit) {
        const std::shared_ptr<vz_InteractiveWindow*> alive = view.lock();
        return alive != nullptr && (*alive)->pickRay(origin, direction, hit);
    });
}

// The order is queue, manipulator, listeners, so a listener sees the camera after the manipulator
// has reacted. All of this happens inside the call, before any takeEvents.
void vz_InteractiveWindow::recordEvent(vz_InputEvent event) {
    event.time = readFrameClock();
    // With 100000 events waiting, the oldest goes and the new one brings the count back to 100000.
    // The manipulator and the listeners still get every event; only takeEvents misses the dropped
    // ones.
    if (pending.size() >= kEventQueueLimit) {
        pending.pop_front();
        ++droppedEvents;
    }
    pending.push_back(event);
    if (manipulator != nullptr) {
        // The attached scene may have changed since the last event or frame, so the scene and size
        // are brought up to date before the manipulator uses them.
        if (manipulator->getScene() != getAttachedScene()) manipulator->setScene(getAttachedScene());
        manipulator->setViewSize(w(), h());
        manipulator->handleEvent(event);
    }
    // A listener may add or remove listeners: call the ones present now.
    const std::vector<Listener> current = listeners;
    // Because of the copy, a listener removed during this event may still be called for it, and
    // one added now starts with the next event.
    for (const Listener& l : current) l.call(event);
}

// Fields that belong to one kind, such as button, clicks and key, keep their defaults for the
// caller to fill. The time is stamped later by recordEvent.
vz_InputEvent vz_InteractiveWindow::eventFromFltk(vz_EventKind kind) const {
    vz_InputEvent e;
    e.kind = kind;
    e.x = Fl::event_x();
    e.y = Fl::event_y();
    const int state = Fl::event_state();
    e.buttons = buttonsOf(state);
    e.modifiers = modifiersOf(state);
    return e;
}

// Without a native key event behind the call there is nothing to compare, so the event counts as
// new.
bool vz_InteractiveWindow::firstSightOfKey(int type) {
    if (fl_xevent == nullptr || (fl_xevent->type != KeyPress && fl_xevent->type != KeyRelease)) {
        return true;
    }
    // Serials alone repeat (events the server makes between two requests of
    // ours share one): the key, its time and its state tell them apart.
    const XKeyEvent& k = fl_xevent->xkey;
    const KeySight sight{type, k.serial, k.time, k.keycode, k.state};
    if (sight == lastKey) return false;
    lastKey = sight;
    return true;
}

// Mouse and focus events answer 1 whatever the base returned, while key events return the base's
// answer after being recorded.
int vz_InteractiveWindow::handle(int event) {
    const int base = vz_Window::handle(event);
    switch (event) {
        case FL_PUSH: {
            vz_InputEvent e = eventFromFltk(VZ_EVENT_PRESS);
            e.button = buttonOf(Fl::event_button());
            // FLTK reports 0 for a single click, so adding one gives 1 for single and 2 for
            // double.
            e.clicks = Fl::event_clicks() + 1;
            // Taking the focus calls handle with FL_FOCUS at once, so the focus event is queued
            // before this press. The press was filled in beforehand and keeps its own position and
            // state.
            if (Fl::focus() != this) take_focus();
            recordEvent(e);
            return 1;
        }
        case FL_DRAG:
            recordEvent(eventFromFltk(VZ_EVENT_DRAG));
            return 1;
        case FL_RELEASE: {
            vz_InputEvent e = eventFromFltk(VZ_EVENT_RELEASE);
            e.button = buttonOf(Fl::event_button());
            recordEvent(e);
            return 1;
        }
        case FL_MOVE:
            recordEvent(eventFromFltk(VZ_EVENT_MOVE));
            return 1;
        case FL_ENTER:
            recordEvent(eventFromFltk(VZ_EVENT_ENTER));
            return 1;  // so the moves inside come here
        case FL_LEAVE:
            recordEvent(eventFromFltk(VZ_EVENT_LEAVE));
            return 1;
        case FL_MOUSEWHEEL: {
            vz_InputEvent e = eventFromFltk(VZ_EVENT_WHEEL);
            e.wheelX = Fl::event_dx();
            e.wheelY = Fl::event_dy();
            recordEvent(e);
            return 1;
        }
        case FL_FOCUS:
            recordEvent(eventFromFltk(VZ_EVENT_FOCUS));
            // Answering 1 accepts the focus; with 0, FLTK would not give it to the view.
            return 1;
        case FL_UNFOCUS:
            recordEvent(eventFromFltk(VZ_EVENT_UNFOCUS));
            return 1;
        case FL_SHORTCUT:
            // Keys reach a view without the focus only as shortcuts.
            if (Fl::focus() == this) return base;
            [[fallthrough]];
        case FL_KEYBOARD:
            // A shortcut is checked under the FL_KEYBOARD type too, so one key press arriving both
            // ways is recorded once.
            if (firstSightOfKey(FL_KEYBOARD)) {
                vz_InputEvent e = eventFromFltk(VZ_EVENT_KEY_PRESS);
                e.key = Fl::event_key();
                e.text.assign(Fl::event_text(), static_cast<std::size_t>(Fl::event_length()));
                recordEvent(e);
            }
            return base;  // unused keys go on to shortcuts (Escape closes the window)
        case FL_KEYUP:
            if (firstSightOfKey(FL_KEYUP)) {
                vz_InputEvent e = eventFromFltk(VZ_EVENT_KEY_RELEASE);
                e.key = Fl::event_key();
                recordEvent(e);
            }
            return base;
        default:
            return base;
    }
}

// While following, resizeView calls this method again. The inner call finds resizing set, does
// only the base resize and records nothing; the outer call then records one event.
void vz_InteractiveWindow::resize(int x, int y, int width, int height) {
    // Read before resizing, since w() and h() give the new size afterwards.
    const int oldWidth = w();
    const int oldHeight = h();
    if (followWindow && !resizing) {
        resizing = true;
        adaptProjection(oldWidth, oldHeight, width, height);
        resizeView(x, y, width, height);  // comes back here for the widget's own resize
        resizing = false;
    } else {
        vz_Window::resize(x, y, width, height);
    }
    // A move that keeps the size records no event.
    if (!resizing && (width != oldWidth || height != oldHeight)) {
        vz_InputEvent e;
        e.kind = VZ_EVENT_RESIZE;
        e.width = width;
        e.height = height;
        recordEvent(e);
    }
}

void vz_InteractiveWindow::adaptProjection(int oldWidth, int oldHeight, int newWidth,
                                           int newHeight) {
    vz_DisplayLink* scene = getAttachedScene();
    if (scene == nullptr || oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0)
        return;
    const vz_ProjectBase* p = scene->getProjection();
    if (p == nullptr) return;
    if (p->getProjectionMode() == VZ_PROJECTION_ORTHO) {
        const auto* o = dynamic_cast<const vz_Ortho*>(p);
        if (o == nullptr) return;
        const double cx = (o->getLeft() + o->getRight()) / 2.0;
        const double cy = (o->getBottom() + o->getTop()) / 2.0;
        // Each axis scales by itself about the box's centre. Going from 400 to 800 pixels wide
        // gives sx = 2, so a box from 0 to 4 with centre 2 becomes -2 to 6, still 0.01 units per
        // pixel.
        const double sx = static_cast<double>(newWidth) / oldWidth;
        const double sy = static_cast<double>(newHeight) / oldHeight;
        {
            const vz_Ortho replacement(cx + (o->getLeft() - cx) * sx, cx + (o->getRight() - cx) * sx,
                                      cy + (o->getBottom() - cy) * sy, cy + (o->getTop() - cy) * sy,
                                      o->getNear(), o->getFar());
            scene->setProjection(&replacement);
        }
    } else if (p->getProjectionMode() == VZ_PROJECTION_FRUSTUM) {
        const auto* f = dynamic_cast<const vz_Frustum*>(p);
        if (f == nullptr) return;
        const double cx = (f->getLeft() + f->getRight()) / 2.0;
        // The ratio of the new aspect to the old. From 800x600 to 1200x600 it is 2 / 1.333 = 1.5,
        // so sides at -1 and 1 move to -1.5 and 1.5. Doubling both dimensions gives 1 and changes
        // nothing.
        const double s = (static_cast<double>(newWidth) / newHeight) /
                         (static_cast<double>(oldWidth) / oldHeight);
        {
            const vz_Frustum replacement(cx + (f->getLeft() - cx) * s, cx + (f->getRight() - cx) * s,
                                        f->getBottom(), f->getTop(), f->getNear(), f->getFar());
            scene->setProjection(&replacement);
        }
    }
    // A perspective takes its aspect from the view size every time it is applied.
}

void vz_InteractiveWindow::draw() {
    if (manipulator != nullptr) {
        const std::uint32_t now = readFrameClock();
        // The unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 is 16
        // ms, or 0.016 seconds.
        const double seconds = advanced ? static_cast<double>(now - lastAdvanceTime) / 1000.0 : 0.0;
        lastAdvanceTime = now;
        advanced = true;
        if (manipulator->getScene() != getAttachedScene()) manipulator->setScene(getAttachedScene());
        manipulator->setViewSize(w(), h());
        // Runs before the base draws, so this frame already shows the moved camera.
        manipulator->advance(seconds);
    }
    vz_Window::draw();
}

bool vz_InteractiveWindow::setMultisample(int samples) {
    // The context is re-created with the new visual: its textures go with it.
    if (shown() && context()) make_current();
    discardTextures();
    requestedSamples = samples > 1 ? samples : 0;
    // Asking for 8 tries 8, 4 and 2; asking for 6 tries 6 and 3. A request of 1 or less skips the
    // loop and goes straight to the plain mode.
    for (int n = requestedSamples; n >= 2; n /= 2) {
        // GLX_RGBA and GLX_DOUBLEBUFFER stand alone, the other attributes are followed by a value,
        // and None ends the list.
        const int attributes[] = {GLX_RGBA,       GLX_DOUBLEBUFFER, GLX_RED_SIZE,   1,
                                  GLX_GREEN_SIZE, 1,                GLX_BLUE_SIZE,  1,
                                  GLX_DEPTH_SIZE, 1,                GLX_SAMPLE_BUFFERS, 1,
                                  GLX_SAMPLES,    n,                None};
        static_assert(sizeof(attributes) <= sizeof(sampleAttributes), "room for the list");
        if (!can_do(attributes)) continue;
        // The local list ends with this pass of the loop, so FLTK gets the member array, which is
        // overwritten only once can_do has accepted the list.
        std::copy(std::begin(attributes), std::end(attributes), sampleAttributes);
        mode(sampleAttributes);
        // Processes waiting events, so handle() and the listeners may run inside this call.
        Fl::check();
        return true;
    }
    mode(kPlainMode);
    Fl::check();
    return false;
}

int vz_InteractiveWindow::getSampleCount() {
    if (!shown()) return 0;
    make_current();  // makes the context first when the visual has just changed
    GLint buffers = 0;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    return buffers > 0 ? samples : 0;
}
