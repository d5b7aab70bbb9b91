// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Tolerance.h>

class vz_Vector;

// Single-precision vertex record. Arrays of it are handed to OpenGL as
// GL_FLOAT triples with stride 0, so it must stay exactly three floats: no
// virtual functions, no further members.
struct VZ_EXPORT vz_FVector {
    // Components in the units of the vertex data (model units).
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // (0, 0, 0), the given components, or a double-precision vector narrowed to
    // float.
    vz_FVector() = default;
    vz_FVector(float nx, float ny, float nz) : x(nx), y(ny), z(nz) {}
    vz_FVector(const vz_Vector& v);  // narrows each component to float
    // Copies, or converts a double-precision vector (each component narrowed).
    vz_FVector(const vz_FVector&) = default;
    vz_FVector& operator=(const vz_FVector&) = default;
    vz_FVector& operator=(const vz_Vector& v);  // narrows each component to float
};

// Single-precision texture coordinate (s, t). Arrays of it are handed to
// OpenGL as GL_FLOAT pairs with stride 0.
struct vz_TexCoord {
    // Texture coordinates s (across) and t (up) as fractions: of the picture
    // or of its buffer, as the texture shape says.
    float x = 0.0f;
    float y = 0.0f;

    // (0, 0), or (x, y) rounded to float.
    vz_TexCoord() = default;
    vz_TexCoord(double nx, double ny) : x(static_cast<float>(nx)), y(static_cast<float>(ny)) {}
    // Copies both coordinates.
    vz_TexCoord(const vz_TexCoord&) = default;
    vz_TexCoord& operator=(const vz_TexCoord&) = default;

    // Sets both coordinates (rounded to float) and returns this one.
    vz_TexCoord& set(double nx, double ny) {
        x = static_cast<float>(nx);
        y = static_cast<float>(ny);
        return *this;
    }
};

// Equal when the squared distance, computed in single precision, is below the
// equality tolerance rounded to float.
inline bool operator==(const vz_TexCoord& a, const vz_TexCoord& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return dx * dx + dy * dy < static_cast<float>(kEqualityTolerance);
}

static_assert(sizeof(vz_FVector) == 12, "vz_FVector must be three packed floats");
static_assert(sizeof(vz_TexCoord) == 8, "vz_TexCoord must be two packed floats");
static_assert(std::is_standard_layout<vz_FVector>::value, "vz_FVector is handed to OpenGL");
static_assert(std::is_standard_layout<vz_TexCoord>::value, "vz_TexCoord is handed to OpenGL");
static_assert(std::is_trivially_copyable<vz_FVector>::value, "vz_FVector arrays are copied bytewise");
static_assert(std::is_trivially_copyable<vz_TexCoord>::value, "vz_TexCoord arrays are copied bytewise");
