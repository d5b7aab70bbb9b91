#pragma once

/// \file
/// Connects the face set's model file operations to this module's readers
/// and writers.

/// Fills the face set's table of file operations (shape/vz_FaceSetFiles.h)
/// with this module's readers and writers. Runs by itself at start-up in
/// every program that links the file module; calling it again is harmless.
void installFaceSetFileOps();

/// Link anchor: the toolkit's link interface names this symbol as undefined
/// (`-u vz_linkFaceSetFiles`) so that the static library's member that fills
/// the table is always linked.
extern "C" void vz_linkFaceSetFiles();
