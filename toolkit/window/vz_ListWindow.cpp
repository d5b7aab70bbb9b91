// SPDX-License-Identifier: MIT
#include <vz/window/vz_ListWindow.h>

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <algorithm>

namespace {

constexpr const char* kLineSuffix = "\t\t\t ";
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 520;
constexpr int kListMargin = 10;

}  // namespace

// --- vz_ListBrowser ------------------------------------------------------------

vz_ListBrowser::vz_ListBrowser(int x, int y, int width, int height)
    : Fl_Multi_Browser(x, y, width, height) {}

void vz_ListBrowser::addLine(const std::string& line) {
    add(line.c_str());
    if (!scrollPending) {
        scrollPending = true;
        redraw();
    }
}

int vz_ListBrowser::endPosition() const {
    // The position bottomline() gives the last line, without walking the list
    // to add up the heights of the lines above it: the browser keeps their sum.
    int x = 0, y = 0, width = 0, height = 0;
    bbox(x, y, width, height);
    return std::max(0, full_height() - height);
}

void vz_ListBrowser::scrollToEnd() {
    scrollPending = false;
    ++scrollCount;
    position(endPosition());
}

void vz_ListBrowser::draw() {
    if (!scrollPending) {
        Fl_Multi_Browser::draw();
        return;
    }
    scrollToEnd();
    Fl_Multi_Browser::draw();
    // Drawing may have shown or hidden a scroll bar, which changes the height
    // the last line has to fit in: settle on the new height.
    if (position() != endPosition()) {
        position(endPosition());
        Fl_Multi_Browser::draw();
    }
}

// --- vz_ListWindow -------------------------------------------------------------

void vz_ListWindow::append(const std::string& text) {
    if (!window) {
        Fl_Group* current = Fl_Group::current();
        Fl_Group::current(nullptr);  // a top-level window, whatever group is open
        window = new Fl_Window(kWindowWidth, kWindowHeight, title);
        browser = new vz_ListBrowser(kListMargin, kListMargin, kWindowWidth - 2 * kListMargin,
                                     kWindowHeight - 2 * kListMargin);
        window->size_range(kWindowWidth, kWindowHeight, 0, 0);
        window->resizable(browser);
        window->end();
        Fl_Group::current(current);
        window->show();
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            browser->addLine(text.substr(start) + kLineSuffix);
            break;
        }
        browser->addLine(text.substr(start, end - start) + kLineSuffix);
        start = end + 1;
    }
}

void vz_ListWindow::clear() {
    if (browser) browser->clear();
}

void vz_ListWindow::destroy() {
    delete window;  // the browser is the window's child
    window = nullptr;
    browser = nullptr;
}
