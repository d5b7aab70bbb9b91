// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// VZ_EXPORT marks the toolkit's public classes, functions and variables.
///
/// The shared libraries are built with hidden default visibility, so only what
/// carries this mark is in their dynamic symbol tables. In the static
/// libraries it changes nothing for a program; a shared object that links
/// them exports the marked symbols as the toolkit's own libraries would.
/// scripts/mark-exports.py adds the mark to the headers.

#if defined(__GNUC__) || defined(__clang__)
#define VZ_EXPORT __attribute__((visibility("default")))
#else
#define VZ_EXPORT
#endif
