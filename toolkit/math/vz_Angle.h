// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

// An orientation as heading, pitch and bank in radians.
//
// (head, pitch, bank) is the rotation RotY(-head) * RotX(pitch) * RotZ(-bank):
// the zero orientation looks along -z with +y up, heading turns the view
// toward +x, pitch raises it toward +y and bank rolls the up direction about
// the view direction. The view direction is
// (sin head * cos pitch, sin pitch, -cos head * cos pitch).
class VZ_EXPORT vz_Angle {
public:
    // Heading, pitch and bank in radians, in the convention above.
    double head = 0.0;
    double pitch = 0.0;
    double bank = 0.0;

    // The zero orientation (looking along -z, +y up), or the given angles in
    // radians.
    vz_Angle() = default;
    vz_Angle(double h, double p, double b) : head(h), pitch(p), bank(b) {}

    // Sets all three angles, in radians.
    void set(double h, double p, double b) {
        head = h;
        pitch = p;
        bank = b;
    }

    // Both report the triple through the error channel (codes 1 and 2), so
    // the error output mode decides where it is shown.
    void Print() const;
    void Print(std::string tag) const;
};
