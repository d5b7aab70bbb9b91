// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/material/vz_Color.h>

// Highest shininess exponent OpenGL's fixed-function lighting accepts.
inline constexpr double kMaxShininess = 128.0;

// A surface for fixed-function lighting: an alpha, four colours and a
// shininess exponent. Every operation keeps the alpha of the four colours
// equal to `alpha`; a caller writing through the colour pointers returned by
// the getters can break that, and the material does not repair it.
//
// Construction is constexpr so that process-wide materials (the default
// material table, the palette fallback) are constant-initialised and hold
// their defaults before any dynamic initialiser of any translation unit runs.
class VZ_EXPORT vz_Material : public vz_BaseObject {
public:
    // A material with the defaults of init().
    constexpr vz_Material() : vz_BaseObject(VZ_MATERIAL) { init(); }
    // Copies every field.
    constexpr vz_Material(const vz_Material& other) : vz_BaseObject(VZ_MATERIAL) {
        copyFrom(other);
    }
    // Nothing to release; virtual for derived materials.
    virtual ~vz_Material() = default;

    // Copies every field.
    constexpr vz_Material& operator=(const vz_Material& other) {
        copyFrom(other);
        return *this;
    }

    // Resets every field to the defaults: alpha 1, ambient 0.3 grey, diffuse
    // and emission black, specular 0.2 grey, shininess 17.
    constexpr void init() {
        setAlpha(1.0f);
        setAmbient(0.3f, 0.3f, 0.3f);
        setDiffuse(0.0f, 0.0f, 0.0f);
        setEmission(0.0f, 0.0f, 0.0f);
        setSpecular(0.2f, 0.2f, 0.2f);
        setShininess(17.0f);
    }

    // Alpha in 0 ... 1 (within kColorRangeSlack), also written into all four
    // colours. Out of range: "Alpha Value Error." is reported, false returned
    // and nothing changes.
    constexpr bool setAlpha(float a) {
        if (!(a >= -kColorRangeSlack && a <= 1.0 + kColorRangeSlack)) {
            reportAlphaError();
            return false;
        }
        alpha = a;
        ambient.setA(a);
        diffuse.setA(a);
        emission.setA(a);
        specular.setA(a);
        return true;
    }
    // The same from a double.
    bool setAlpha(double a) { return setAlpha(static_cast<float>(a)); }

    // Shininess exponent in 0 ... kMaxShininess (within kColorRangeSlack). Out
    // of range: "Shininess Value Error." is reported, false returned and the
    // value kept.
    constexpr bool setShininess(float s) {
        if (!(s >= -kColorRangeSlack && s <= kMaxShininess + kColorRangeSlack)) {
            reportShininessError();
            return false;
        }
        shininess = s;
        return true;
    }
    // The same from a double.
    bool setShininess(double s) { return setShininess(static_cast<float>(s)); }

    // Red, green and blue in 0 ... 1; the alpha stays the material's (a colour
    // argument's alpha is ignored). Out of range: the colour reports it, false
    // is returned and that colour keeps its value.
    bool setAmbient(const vz_Color& c) { return assignKeepingAlpha(ambient, c); }
    bool setDiffuse(const vz_Color& c) { return assignKeepingAlpha(diffuse, c); }
    bool setEmission(const vz_Color& c) { return assignKeepingAlpha(emission, c); }
    bool setSpecular(const vz_Color& c) { return assignKeepingAlpha(specular, c); }
    constexpr bool setAmbient(float r, float g, float b) { return ambient.init(r, g, b, alpha); }
    constexpr bool setDiffuse(float r, float g, float b) { return diffuse.init(r, g, b, alpha); }
    constexpr bool setEmission(float r, float g, float b) { return emission.init(r, g, b, alpha); }
    constexpr bool setSpecular(float r, float g, float b) { return specular.init(r, g, b, alpha); }
    bool setAmbient(double r, double g, double b) { return setAmbient(f(r), f(g), f(b)); }
    bool setDiffuse(double r, double g, double b) { return setDiffuse(f(r), f(g), f(b)); }
    bool setEmission(double r, double g, double b) { return setEmission(f(r), f(g), f(b)); }
    bool setSpecular(double r, double g, double b) { return setSpecular(f(r), f(g), f(b)); }

    // Sets ambient and diffuse to one colour; false if either is refused
    // (diffuse is set first, then ambient).
    bool setAmbDiff(const vz_Color& c) {
        bool ok = setDiffuse(c);
        return setAmbient(c) && ok;
    }
    // The same from components (ambient first, then diffuse).
    bool setAmbDiff(float r, float g, float b) {
        bool ok = setAmbient(r, g, b);
        return setDiffuse(r, g, b) && ok;
    }
    // The same from doubles.
    bool setAmbDiff(double r, double g, double b) { return setAmbDiff(f(r), f(g), f(b)); }

    // The alpha (0 ... 1) and the shininess exponent (0 ... kMaxShininess).
    float getAlpha() const { return alpha; }
    float getShininess() const { return shininess; }

    // The material's own colours, not copies.
    vz_Color* getAmbient() { return &ambient; }
    vz_Color* getDiffuse() { return &diffuse; }
    vz_Color* getEmission() { return &emission; }
    vz_Color* getSpecular() { return &specular; }
    const vz_Color* getAmbient() const { return &ambient; }
    const vz_Color* getDiffuse() const { return &diffuse; }
    const vz_Color* getEmission() const { return &emission; }
    const vz_Color* getSpecular() const { return &specular; }

    // Writes the material as eight text lines through the message-only error
    // channel, each led by `indent` tabs (none for a negative indent). An
    // empty tag gives the header "Mat = {", otherwise "Mat[tag] = {".
    void Print(int indent = 0, const std::string& tag = std::string()) const;

private:
    static constexpr float f(double v) { return static_cast<float>(v); }

    // Colour assignment (validated, reported by the colour), then the
    // material's alpha, which is in range by the class invariant.
    bool assignKeepingAlpha(vz_Color& target, const vz_Color& c);
    constexpr void copyFrom(const vz_Material& other) {
        alpha = other.alpha;
        ambient = other.ambient;
        diffuse = other.diffuse;
        emission = other.emission;
        specular = other.specular;
        shininess = other.shininess;
    }
    static void reportAlphaError();
    static void reportShininessError();

    float alpha = 1.0f;
    vz_Color ambient;
    vz_Color diffuse;
    vz_Color emission;
    vz_Color specular;
    float shininess = 17.0f;
};

// True when alpha and shininess differ by less than kColorTolerance and the
// four colours are equal as colours.
VZ_EXPORT bool operator==(vz_Material a, vz_Material b);
