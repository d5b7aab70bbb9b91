// SPDX-License-Identifier: MIT
#include <vz/math/vz_Angle.h>

#include <cstdio>

#include <vz/base/vz_Error.h>

namespace {

// The numbers are formatted on their own so that neither a long tag nor very
// large values can cut the message short, and the tag never acts as a format.
std::string formatTriple(const char* format, double a, double b, double c) {
    int size = std::snprintf(nullptr, 0, format, a, b, c);
    if (size <= 0) return std::string();
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, a, b, c);
    text.resize(static_cast<size_t>(size));
    return text;
}

}  // namespace

void vz_Angle::Print() const {
    putError("vz_Angle", "Print", 1, formatTriple("Angle = (%g, %g, %g)", head, pitch, bank));
}

void vz_Angle::Print(std::string tag) const {
    putError("vz_Angle", "Print", 2,
             "Angle(" + tag + formatTriple(") = (%f, %f, %f)\n", head, pitch, bank));
}
