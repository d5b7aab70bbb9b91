// SPDX-License-Identifier: MIT
// Finds, looks at and closes a program's top-level window on an X display
// without a window manager, the way scripts and end-to-end tests drive the
// demo and the examples:
//
//   vz_xwindow find NAME [SECONDS]      id of a shown window titled exactly NAME
//   vz_xwindow snapshot ID FILE.ppm     the window's own picture (binary PPM)
//   vz_xwindow close ID                 asks the window to close (WM_DELETE_WINDOW)
//
// Windows come and go while others are being looked at, so every X error is
// taken as "that window is gone" instead of ending the program (xdotool dies
// of the first BadWindow). The snapshot redirects the window off the screen
// first (Composite), so another window lying over it cannot end up in the
// picture. Closing sends the ClientMessage a window manager sends when the
// user clicks the close button; the program then ends its window itself, so
// it never draws into a window already destroyed by someone else.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int g_errors = 0;  // X errors seen since the last resetErrors

int countError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

void resetErrors(Display* display) {
    XSync(display, False);
    g_errors = 0;
}

bool noErrors(Display* display) {
    XSync(display, False);
    return g_errors == 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: vz_xwindow find NAME [SECONDS]\n"
                 "       vz_xwindow snapshot ID FILE.ppm\n"
                 "       vz_xwindow close ID\n");
    return 2;
}

bool isShownWithName(Display* display, Window w, const std::string& name) {
    resetErrors(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, w, &attributes) || !noErrors(display)) return false;
    if (attributes.map_state != IsViewable) return false;
    char* title = nullptr;
    const bool named = XFetchName(display, w, &title) && noErrors(display) && title &&
                       name == title;
    if (title) XFree(title);
    return named;
}

Window findShown(Display* display, const std::string& name) {
    resetErrors(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    // Topmost first: the newest of several equally named windows.
    for (unsigned i = count; i-- > 0 && !found;) {
        if (isShownWithName(display, children[i], name)) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

int find(Display* display, const std::string& name, double seconds) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (;;) {
        if (const Window w = findShown(display, name)) {
            std::printf("%lu\n", static_cast<unsigned long>(w));
            return 0;
        }
        if (std::chrono::steady_clock::now() > until) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int close(Display* display, Window w) {
    resetErrors(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &event);
    return noErrors(display) ? 0 : 1;
}

int snapshot(Display* display, Window w, const char* path) {
    int eventBase = 0, errorBase = 0;
    if (!XCompositeQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "vz_xwindow: the display has no Composite extension\n");
        return 1;
    }
    resetErrors(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, w, &attributes) || !noErrors(display)) return 1;
    // From now on the window draws into a picture of its own; the program
    // redraws every frame, so after a few frames the whole picture is its.
    XCompositeRedirectWindow(display, w, CompositeRedirectAutomatic);
    if (!noErrors(display)) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Read through the window, not its pixmap: the server first paints into
    // it the child windows of other visuals (the GL view) that it keeps apart.
    XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    const bool read = noErrors(display) && image;
    XCompositeUnredirectWindow(display, w, CompositeRedirectAutomatic);
    XSync(display, False);
    if (!read) return 1;

    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
        XDestroyImage(image);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    std::vector<unsigned char> row(static_cast<std::size_t>(image->width) * 3);
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return 0ul;
        while ((mask & 1ul) == 0) {
            mask >>= 1;
            pixel >>= 1;
        }
        return (pixel & mask) * 255ul / mask;
    };
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(channel(pixel, image->red_mask));
            row[static_cast<std::size_t>(x) * 3 + 1] =
                static_cast<unsigned char>(channel(pixel, image->green_mask));
            row[static_cast<std::size_t>(x) * 3 + 2] =
                static_cast<unsigned char>(channel(pixel, image->blue_mask));
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    XDestroyImage(image);
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "vz_xwindow: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(countError);
    const std::string command = argv[1];
    int result = 2;
    if (command == "find") {
        result = find(display, argv[2], argc > 3 ? std::atof(argv[3]) : 20.0);
    } else if (command == "close" && argc == 3) {
        result = close(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    } else if (command == "snapshot" && argc == 4) {
        result = snapshot(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), argv[3]);
    } else {
        result = usage();
    }
    XCloseDisplay(display);
    return result;
}
