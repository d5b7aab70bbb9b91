// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>

/// \file
/// The FLTK side of the error and text output: the alert box, the
/// "VZ Error Window" and the "VZ PutStr Window".

class Fl_Window;

/// Installs the FLTK alert box and list windows as the error and text output
/// sink (base/vz_OutputSink.h). Every `vz_Window` calls it when it is
/// constructed and no sink is installed (a sink of the program's own stays);
/// nothing installs it at start-up, so a program that links the window
/// module but makes no view prints the window modes' output the way the base
/// module alone does. Call it to have the windows without a view, or to
/// restore them after installing a sink of one's own. Harmless when they are
/// installed already.
///
/// The windows need an X display. Where none can be opened, what they would
/// show goes to standard error instead, after one line saying so; the
/// program goes on (FLTK alone would end it with "Can't open display").
VZ_EXPORT void installOutputWindows();

/// The error window, or null when it has not been created yet.
VZ_EXPORT Fl_Window* getErrorWindow();
/// The text-output window, or null when it has not been created yet.
VZ_EXPORT Fl_Window* getTextWindow();
