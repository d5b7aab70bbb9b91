// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

/// \file
/// Where the error channel's alert and window modes and the text channel's
/// window output are shown.

/// Receiver of the error and text output that needs a GUI.
///
/// The base module has no GUI of its own: the window module installs its
/// FLTK alert box, "VZ Error Window" and "VZ PutStr Window" here when it is
/// linked, so nothing has to be called by the application. Without a sink,
/// alert and error-window reports go to standard error and window text to
/// standard output, so no report the application asked to see is lost.
class VZ_EXPORT vz_OutputSink {
public:
    // Uninstall a sink (setOutputSink(nullptr)) before destroying it.
    virtual ~vz_OutputSink() = default;

    /// A modal message box; returns when the user has closed it.
    virtual void showAlert(const std::string& text) = 0;
    /// Adds text, one list line per "\n"-separated line, to the error window.
    virtual void appendError(const std::string& text) = 0;
    /// Adds text, one list line per "\n"-separated line, to the text window.
    virtual void appendText(const std::string& text) = 0;
    /// Removes every line from the text window, if it exists.
    virtual void clearText() = 0;
    /// Destroys the text window; the next line makes a new one.
    virtual void releaseText() = 0;
    /// Destroys the error window; called when the error store ends at exit.
    virtual void releaseErrors() = 0;
};

/// Installs the sink (not owned: it must outlive its installation; null
/// restores the standard-stream fallback) and returns the previous one.
VZ_EXPORT vz_OutputSink* setOutputSink(vz_OutputSink* sink);
/// The installed sink, or null.
VZ_EXPORT vz_OutputSink* getOutputSink();

/// Closes the text-output window and the text log. The last 3-D view calls it
/// when it is destroyed.
VZ_EXPORT void releaseTextOutput();
