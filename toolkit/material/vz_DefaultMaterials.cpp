// SPDX-License-Identifier: MIT
#include <vz/material/vz_DefaultMaterials.h>

// Definitions in fill order. vz_Material's constexpr constructor makes each one
// constant-initialised: no dynamic initialiser runs for them, so their state
// before main does not depend on the order translation units are initialised.
vz_Material MatGlossyTeal;
// Specular 0.01 with exponent 10, the lowest in the table, leaves only a faint, broad highlight.
vz_Material MatMatteGrey;
// The specular colour (0.6, 0.39, 0.1) leans to red, so the highlight is tinted, not white.
vz_Material MatCopper;
vz_Material MatMetalGreen;
vz_Material MatMetalBlue;
// Exponent 33 is second only to the 60 of MatGlossyTeal, so the highlight is tighter than on the
// other metals.
vz_Material MatBrass;
vz_Material MatSage;
vz_Material MatSand;
vz_Material MatMauve;
vz_Material MatSkyBlue;
vz_Material MatLemon;
// Specular red is 1.0, the nominal upper limit of a component; scaling this row up would get it
// refused, not clamped.
vz_Material MatGlossyRed;
vz_Material MatGlossyGreen;
// From here to the last material the exponent is 17, the same value the reset gives. The ambient
// is neutral 0.3 grey, so under ambient light alone this one looks grey, not red.
vz_Material MatRed;
vz_Material MatSalmon;
vz_Material MatMaroon;
vz_Material MatOrange;
vz_Material MatTan;
vz_Material MatBrown;
vz_Material MatAmber;
vz_Material MatCream;
vz_Material MatOchre;
vz_Material MatGreen;
vz_Material MatYellowGreen;
vz_Material MatTeal;
vz_Material MatPaleCyan;
vz_Material MatBlue;
vz_Material MatPeriwinkle;
// Ambient green 0.4 is twice the diffuse 0.2, so much of the colour depends on ambient light.
vz_Material MatDeepGreen;
vz_Material MatNavy;
vz_Material MatPlum;
vz_Material MatViolet;
vz_Material MatMagenta;
vz_Material MatLilac;
vz_Material MatRose;
// This and the next two share ambient 0.3 and specular 0.1; only the diffuse grey tells them
// apart: 0.8, 0.6 and 0.2.
vz_Material MatLightGrey;
vz_Material MatGrey;
vz_Material MatDarkGrey;
// Diffuse is only 0.04, but ambient 0.3 still shows as grey, unlike MatBlack.
vz_Material MatCharcoal;
// Ambient, diffuse and specular are all zero, so no light brightens it and the exponent has no
// visible effect.
vz_Material MatBlack;

namespace {

// One row of the fill table. It points at the global material instead of holding one, so filling
// changes the object applications refer to.
struct DefaultEntry {
    vz_Material* material;
    // Three components only: the setters add the material's own alpha as the fourth.
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
};

// Alpha 1 and black emission come from the reset every entry gets first.
const DefaultEntry kDefaultTable[] = {
    // material, ambient, diffuse, specular, shininess
    {&MatGlossyTeal, {0.1f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, 60.0f},
    {&MatMatteGrey, {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, {0.01f, 0.01f, 0.01f}, 10.0f},
    {&MatCopper, {0.1f, 0.07f, 0.07f}, {0.44f, 0.17f, 0.1f}, {0.6f, 0.39f, 0.1f}, 16.0f},
    {&MatMetalGreen, {0.04f, 0.11f, 0.07f}, {0.09f, 0.39f, 0.18f}, {0.08f, 0.67f, 0.1f}, 14.0f},
    {&MatMetalBlue, {0.01f, 0.03f, 0.21f}, {0.07f, 0.12f, 0.49f}, {0.53f, 0.52f, 0.91f}, 11.0f},
    {&MatBrass, {0.36f, 0.28f, 0.18f}, {0.56f, 0.52f, 0.29f}, {0.72f, 0.45f, 0.4f}, 33.0f},
    {&MatSage, {0.15f, 0.28f, 0.23f}, {0.23f, 0.47f, 0.19f}, {0.37f, 0.68f, 0.28f}, 20.0f},
    {&MatSand, {0.32f, 0.29f, 0.18f}, {0.64f, 0.61f, 0.5f}, {0.4f, 0.29f, 0.17f}, 15.0f},
    {&MatMauve, {0.21f, 0.09f, 0.23f}, {0.64f, 0.54f, 0.6f}, {0.4f, 0.26f, 0.37f}, 15.0f},
    {&MatSkyBlue, {0.01f, 0.22f, 0.4f}, {0.2f, 0.66f, 0.92f}, {0.47f, 0.74f, 0.74f}, 17.0f},
    {&MatLemon, {0.18f, 0.14f, 0.0f}, {0.84f, 0.86f, 0.07f}, {0.92f, 0.82f, 0.49f}, 17.0f},
    {&MatGlossyRed, {0.14f, 0.0f, 0.0f}, {0.62f, 0.0f, 0.0f}, {1.0f, 0.46f, 0.46f}, 18.0f},
    {&MatGlossyGreen, {0.0f, 0.1f, 0.0f}, {0.0f, 0.7f, 0.0f}, {0.47f, 0.98f, 0.49f}, 17.0f},
    {&MatRed, {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatSalmon, {0.6f, 0.2f, 0.3f}, {0.9f, 0.55f, 0.55f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatMaroon, {0.2f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatOrange, {0.3f, 0.3f, 0.3f}, {0.8f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatTan, {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.4f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatBrown, {0.2f, 0.1f, 0.0f}, {0.35f, 0.15f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatAmber, {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatCream, {0.3f, 0.3f, 0.3f}, {0.8f, 0.7f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatOchre, {0.3f, 0.3f, 0.3f}, {0.4f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatGreen, {0.3f, 0.3f, 0.3f}, {0.0f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatYellowGreen, {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatTeal, {0.3f, 0.3f, 0.3f}, {0.0f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatPaleCyan, {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatBlue, {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatPeriwinkle, {0.3f, 0.3f, 0.3f}, {0.4f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatDeepGreen, {0.1f, 0.4f, 0.1f}, {0.0f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatNavy, {0.1f, 0.1f, 0.4f}, {0.0f, 0.0f, 0.25f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatPlum, {0.3f, 0.1f, 0.3f}, {0.3f, 0.0f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatViolet, {0.3f, 0.3f, 0.3f}, {0.4f, 0.0f, 0.8f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatMagenta, {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatLilac, {0.3f, 0.3f, 0.3f}, {0.5f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatRose, {0.5f, 0.3f, 0.4f}, {0.9f, 0.5f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatLightGrey, {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}, 17.0f},
    {&MatGrey, {0.3f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.1f}, 17.0f},
    {&MatDarkGrey, {0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}, 17.0f},
    {&MatCharcoal, {0.3f, 0.3f, 0.3f}, {0.04f, 0.04f, 0.04f}, {0.2f, 0.2f, 0.2f}, 17.0f},
    {&MatBlack, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 17.0f},
};

}  // namespace

// Walks the table and rewrites each material in place. Pointers and references to a material see
// the new colours, while copies taken earlier keep their old values.
void initDefaultMaterials() {
    for (const DefaultEntry& e : kDefaultTable) {
        vz_Material& m = *e.material;
        // Must come before the colours, because the three-component setters take their alpha from
        // the material. If an application had set alpha 0.5, skipping this would leave the
        // material half transparent and keep any emission it had been given.
        m.init();
        // The results of the setters are ignored: the table values all lie within the permitted
        // ranges, so none is refused. For MatCopper the stored ambient becomes (0.1, 0.07, 0.07,
        // 1).
        m.setAmbient(e.ambient[0], e.ambient[1], e.ambient[2]);
        m.setDiffuse(e.diffuse[0], e.diffuse[1], e.diffuse[2]);
        m.setSpecular(e.specular[0], e.specular[1], e.specular[2]);
        m.setShininess(e.shininess);
    }
}
