// SPDX-License-Identifier: MIT
#include <vz/material/vz_Material.h>

#include <cmath>

#include <vz/base/vz_Error.h>

namespace {

// Holds the material code that is not constexpr: the refusal reports, assignment from a whole
// colour, a text dump and a tolerant equality test. Reports and dump both leave through putError.
bool closeEnough(float a, float b) { return std::fabs(a - b) < kColorTolerance; }

}  // namespace

void vz_Material::reportAlphaError() {
    putError("vz_Material", "setAlpha", 1, "Alpha Value Error.");
}

void vz_Material::reportShininessError() {
    putError("vz_Material", "setShininess", 1, "Shininess Value Error.");
}

bool vz_Material::assignKeepingAlpha(vz_Color& target, const vz_Color& c) {
    bool ok = target.init(c.col[0], c.col[1], c.col[2], c.col[3]);
    // The line above may have stored the alpha of c. With a material alpha of 0.5 and an opaque c,
    // the target holds 1 until this puts 0.5 back.
    target.setA(alpha);
    return ok;
}

void vz_Material::Print(int indent, const std::string& tag) const {
    // The tag is caller text: it is concatenated, never used as a format.
    const std::string p(indent > 0 ? static_cast<size_t>(indent) : 0, '\t');
    putError(tag.empty() ? p + "Mat = {" : p + "Mat[" + tag + "] = {");
    putError(p + formatText("\talpha = %g;", alpha));
    const auto colorLine = [&p](const char* name, const vz_Color& c) {
        putError(p + "\t" + name +
                 formatText(" = (%g, %g, %g, %g);", c.col[0], c.col[1], c.col[2], c.col[3]));
    };
    // Specular before emission: the order readers of this dump expect.
    colorLine("amb", ambient);
    colorLine("diff", diffuse);
    colorLine("spec", specular);
    colorLine("emis", emission);
    putError(p + formatText("\tshini = %g;", shininess));
    putError(p + "}");
}

// Equality within a tolerance does not chain: alphas 0.5, 0.50008 and 0.50016 match as neighbours,
// but the first and last differ. Do not use it to group materials or as a key comparison.
bool operator==(vz_Material a, vz_Material b) {
    return closeEnough(a.getAlpha(), b.getAlpha()) &&
           closeEnough(a.getShininess(), b.getShininess()) &&
           *a.getAmbient() == *b.getAmbient() && *a.getDiffuse() == *b.getDiffuse() &&
           *a.getEmission() == *b.getEmission() && *a.getSpecular() == *b.getSpecular();
}
