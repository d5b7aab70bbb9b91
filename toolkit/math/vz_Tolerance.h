// SPDX-License-Identifier: MIT
#pragma once

// Fixed tolerances of the geometry math, shared by every math class.

// Equality and null tests: applied to squared lengths of vectors (so vectors
// closer than 1e-6 compare equal) and to single matrix elements or components.
inline constexpr double kEqualityTolerance = 1e-12;

// Scale factors, angle decisions and near-parallel tests: below this a length
// or factor is too small to divide by meaningfully.
inline constexpr double kScaleTolerance = 1e-8;
