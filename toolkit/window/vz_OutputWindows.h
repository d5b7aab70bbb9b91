#pragma once

/// \file
/// The FLTK side of the error and text output: the alert box, the
/// "VZ Error Window" and the "VZ PutStr Window".

class Fl_Window;

/// Installs the FLTK alert box and list windows as the error and text output
/// sink. Runs by itself at start-up in every program that links the window
/// module (the toolkit's link interface keeps this in the link). Call it only
/// to restore the windows after installing a sink of one's own.
void installOutputWindows();

/// The error window, or null when it has not been created yet.
Fl_Window* getErrorWindow();
/// The text-output window, or null when it has not been created yet.
Fl_Window* getTextWindow();

/// Link anchor: the toolkit's link interface names this symbol as undefined
/// (`-u vz_linkOutputWindows`) so that the static library's member that
/// installs the windows is always linked.
extern "C" void vz_linkOutputWindows();
