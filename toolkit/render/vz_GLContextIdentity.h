// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>

// The identity of the GL context current on this thread, or null when none
// is. Texture names mean something only in the context that made them, so
// whatever keeps GL names across frames keys them by this. A context's
// address is no identity (a context made after another was destroyed often
// gets its address): GLX contexts are told by their X resource id, which is
// never handed out twice, and other kinds by what their lookup returns.
VZ_EXPORT const void* vz_currentGLContext();

// A lookup for contexts GLX does not know (the off-screen view's EGL
// contexts): returns the identity of the current context of its kind, never
// one another lookup or GLX could return, or null when none of its kind is
// current.
using vz_GLContextLookup = const void* (*)();

// Adds a lookup, asked after GLX in the order added; adding one twice adds
// it once. Called by the module that makes such contexts, before its first
// context is made current.
VZ_EXPORT void vz_addGLContextLookup(vz_GLContextLookup lookup);
