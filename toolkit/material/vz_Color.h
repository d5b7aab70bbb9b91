// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>

// Equality tolerance of colour and material components: two components closer
// than this are the same colour to the eye and to OpenGL.
inline constexpr double kColorTolerance = 0.0001;

// Slack allowed outside the permitted ranges. It is the float nearest the
// tolerance, widened to double so that the bounds 1 + slack and 128 + slack
// are exact; values inside the slack are stored as they are, not clamped.
inline constexpr double kColorRangeSlack = static_cast<float>(kColorTolerance);

// An RGBA colour with every component validated to lie in [0, 1] (within the
// slack) on every write. A write with any component out of range is refused
// whole and reported; nothing is clamped.
//
// The constructors and the validated store are constexpr so that colours and
// materials with static storage duration are constant-initialised and can be
// read from any translation unit before main.
class VZ_EXPORT vz_Color : public vz_BaseObject {
public:
    // Grey (0.2, 0.2, 0.2) with alpha 1 unless given. Colours built from
    // rejected arguments report the rejection and start from opaque black.
    constexpr vz_Color(float r = 0.2f, float g = 0.2f, float b = 0.2f)
        : vz_BaseObject(VZ_COLOR), col{0.0f, 0.0f, 0.0f, 1.0f} {
        init(r, g, b, 1.0f);
    }
    // The same from doubles, rounded to float.
    constexpr vz_Color(double r, double g, double b)
        : vz_Color(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)) {}
    // Copies all four components.
    constexpr vz_Color(const vz_Color& other)
        : vz_BaseObject(VZ_COLOR), col{0.0f, 0.0f, 0.0f, 1.0f} {
        init(other.col[0], other.col[1], other.col[2], other.col[3]);
    }
    // Nothing to release; virtual for derived colour classes.
    virtual ~vz_Color() = default;

    // Copies all four components.
    constexpr vz_Color& operator=(const vz_Color& other) {
        init(other.col[0], other.col[1], other.col[2], other.col[3]);
        return *this;
    }

    // Opaque black (0, 0, 0, 1).
    constexpr void init() {
        col[0] = 0.0f;
        col[1] = 0.0f;
        col[2] = 0.0f;
        col[3] = 1.0f;
    }
    // All-or-nothing: if any component is out of range none changes, the
    // refusal is reported and false returned.
    constexpr bool init(float r, float g, float b, float a) {
        if (!inRange(r) || !inRange(g) || !inRange(b) || !inRange(a)) {
            reportValueError();
            return false;
        }
        col[0] = r;
        col[1] = g;
        col[2] = b;
        col[3] = a;
        return true;
    }
    // The same from doubles, rounded to float.
    constexpr bool init(double r, double g, double b, double a) {
        return init(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                    static_cast<float>(a));
    }
    // The same as init(r, g, b, a).
    constexpr bool set(float r, float g, float b, float a) { return init(r, g, b, a); }
    constexpr bool set(double r, double g, double b, double a) { return init(r, g, b, a); }

    // Single-component writes validate the whole colour through init, so a
    // refusal is reported under "init".
    constexpr bool setR(float v) { return init(v, col[1], col[2], col[3]); }
    constexpr bool setG(float v) { return init(col[0], v, col[2], col[3]); }
    constexpr bool setB(float v) { return init(col[0], col[1], v, col[3]); }
    constexpr bool setA(float v) { return init(col[0], col[1], col[2], v); }
    bool setR(double v) { return setR(static_cast<float>(v)); }
    bool setG(double v) { return setG(static_cast<float>(v)); }
    bool setB(double v) { return setB(static_cast<float>(v)); }
    bool setA(double v) { return setA(static_cast<float>(v)); }

    // Components in 0 ... 1 (within kColorRangeSlack).
    float getR() const { return col[0]; }
    float getG() const { return col[1]; }
    float getB() const { return col[2]; }
    float getA() const { return col[3]; }

    // Red, green, blue, alpha, contiguous: renderers hand this array straight
    // to the OpenGL calls that take four floats. For reading; writes belong
    // to the validated setters.
    float col[4];

private:
    // NaN fails both comparisons and is refused with the out-of-range values.
    static constexpr bool inRange(float v) {
        return v >= -kColorRangeSlack && v <= 1.0 + kColorRangeSlack;
    }
    static void reportValueError();
};

// True when every component pair differs by less than kColorTolerance.
VZ_EXPORT bool operator==(vz_Color a, vz_Color b);
