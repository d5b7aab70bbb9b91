// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>

/// \file
/// Connects the face set's model file operations to this module's readers
/// and writers.

/// Fills the face set's table of file operations (shape/vz_FaceSetFiles.h)
/// with this module's readers and writers, so that `importSTL`, `exportSTL`
/// and the other file operations of every face set reach them. Until it has
/// run, each of those operations reports "Model File Operations Not
/// Installed." and returns false, whatever the program links.
///
/// Every `vz_Window` calls it when it is constructed, so a program with a
/// view needs nothing more; a program without a view (a converter, a test)
/// calls it once before its first file operation. Only empty entries are
/// filled: an operation the program routed to a function of its own stays
/// so, and calling it again is harmless. Nothing fills the table by itself
/// at start-up.
VZ_EXPORT void installFaceSetFileOps();
