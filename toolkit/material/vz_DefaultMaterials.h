// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/material/vz_Material.h>

// Forty ready-made materials for applications. They are constant-initialised
// to the material defaults, so any translation unit may read or copy them at
// any time, also from its own static initialisers; initDefaultMaterials()
// fills them with their colours.

// The materials, named after their colour and finish. Until
// initDefaultMaterials() has run, each holds the vz_Material defaults.
extern VZ_EXPORT vz_Material MatGlossyTeal;
extern VZ_EXPORT vz_Material MatMatteGrey;
extern VZ_EXPORT vz_Material MatCopper;
extern VZ_EXPORT vz_Material MatMetalGreen;
extern VZ_EXPORT vz_Material MatMetalBlue;
extern VZ_EXPORT vz_Material MatBrass;
extern VZ_EXPORT vz_Material MatSage;
extern VZ_EXPORT vz_Material MatSand;
extern VZ_EXPORT vz_Material MatMauve;
extern VZ_EXPORT vz_Material MatSkyBlue;
extern VZ_EXPORT vz_Material MatLemon;
extern VZ_EXPORT vz_Material MatGlossyRed;
extern VZ_EXPORT vz_Material MatGlossyGreen;
extern VZ_EXPORT vz_Material MatRed;
extern VZ_EXPORT vz_Material MatSalmon;
extern VZ_EXPORT vz_Material MatMaroon;
extern VZ_EXPORT vz_Material MatOrange;
extern VZ_EXPORT vz_Material MatTan;
extern VZ_EXPORT vz_Material MatBrown;
extern VZ_EXPORT vz_Material MatAmber;
extern VZ_EXPORT vz_Material MatCream;
extern VZ_EXPORT vz_Material MatOchre;
extern VZ_EXPORT vz_Material MatGreen;
extern VZ_EXPORT vz_Material MatYellowGreen;
extern VZ_EXPORT vz_Material MatTeal;
extern VZ_EXPORT vz_Material MatPaleCyan;
extern VZ_EXPORT vz_Material MatBlue;
extern VZ_EXPORT vz_Material MatPeriwinkle;
extern VZ_EXPORT vz_Material MatDeepGreen;
extern VZ_EXPORT vz_Material MatNavy;
extern VZ_EXPORT vz_Material MatPlum;
extern VZ_EXPORT vz_Material MatViolet;
extern VZ_EXPORT vz_Material MatMagenta;
extern VZ_EXPORT vz_Material MatLilac;
extern VZ_EXPORT vz_Material MatRose;
extern VZ_EXPORT vz_Material MatLightGrey;
extern VZ_EXPORT vz_Material MatGrey;
extern VZ_EXPORT vz_Material MatDarkGrey;
extern VZ_EXPORT vz_Material MatCharcoal;
extern VZ_EXPORT vz_Material MatBlack;

// Resets every default material and sets it to its table values; calling it
// again discards any change an application made to them.
VZ_EXPORT void initDefaultMaterials();
