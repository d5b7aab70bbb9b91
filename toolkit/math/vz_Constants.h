// SPDX-License-Identifier: MIT
#pragma once

// Mathematical constants of the toolkit, defined once.

// Pi, to double precision.
inline constexpr double kPi = 3.14159265358979323846;
// Degrees per radian: OpenGL's rotation and GLU's field of view take degrees.
inline constexpr double kRadToDeg = 180.0 / kPi;
