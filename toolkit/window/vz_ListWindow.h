// SPDX-License-Identifier: MIT
#pragma once

#include <FL/Fl_Multi_Browser.H>

#include <string>

#include <vz/base/vz_Export.h>

class Fl_Window;

/// The list inside the error and text windows. It keeps the last line in view
/// but scrolls once per batch of added lines, when it is next drawn, and then
/// in constant time: scrolling after every line walked the whole list each
/// time, so a long run of reports grew slower with every line shown.
class VZ_EXPORT vz_ListBrowser : public Fl_Multi_Browser {
public:
    // An empty list at (x, y) of its parent, width x height pixels.
    vz_ListBrowser(int x, int y, int width, int height);

    /// Adds one line and asks for the last line to be scrolled into view at
    /// the next draw.
    void addLine(const std::string& line);
    /// Scrolls so that the last line is at the bottom, now.
    void scrollToEnd();
    /// How many times the list has scrolled to its end: once per drawn batch.
    long getScrollCount() const { return scrollCount; }
    // Whether lines were added since the last scroll to the end.
    bool isScrollPending() const { return scrollPending; }

protected:
    // FLTK's draw: first scrolls to the end when lines are pending.
    void draw() override;

private:
    int endPosition() const;

    bool scrollPending = false;
    long scrollCount = 0;
};

/// A top-level window holding a scrolling list of lines, created and shown on
/// first use. Used for the error window and for the text-output window.
class VZ_EXPORT vz_ListWindow {
public:
    // No window until the first append. title must outlive the object (it is
    // kept as a pointer; string literals are meant).
    explicit vz_ListWindow(const char* windowTitle) : title(windowTitle) {}
    // Destroys the window, if made.
    ~vz_ListWindow() { destroy(); }
    vz_ListWindow(const vz_ListWindow&) = delete;
    vz_ListWindow& operator=(const vz_ListWindow&) = delete;

    /// Adds every line of text (split at line breaks; an empty remainder after
    /// the last one adds nothing), each followed by three tabs and a space.
    /// The last line is scrolled into view when the window is next drawn. A
    /// window the user closed stays hidden.
    void append(const std::string& text);
    // Empties the list; the window stays as it is.
    void clear();
    // Deletes the window and its list; the next append makes them anew.
    void destroy();

    // The window and its list (owned by this object), or null before the
    // first append and after destroy.
    Fl_Window* getWindow() const { return window; }
    vz_ListBrowser* getBrowser() const { return browser; }

private:
    const char* title;
    Fl_Window* window = nullptr;  // owned; destroys the browser with it
    vz_ListBrowser* browser = nullptr;
};
