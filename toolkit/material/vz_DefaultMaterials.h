#pragma once

#include "material/vz_Material.h"

// Forty ready-made materials for applications. They are constant-initialised
// to the material defaults, so any translation unit may read or copy them at
// any time, also from its own static initialisers; initDefaultMaterials()
// fills them with their colours.

extern vz_Material MatGlossyTeal;
extern vz_Material MatMatteGrey;
extern vz_Material MatCopper;
extern vz_Material MatMetalGreen;
extern vz_Material MatMetalBlue;
extern vz_Material MatBrass;
extern vz_Material MatSage;
extern vz_Material MatSand;
extern vz_Material MatMauve;
extern vz_Material MatSkyBlue;
extern vz_Material MatLemon;
extern vz_Material MatGlossyRed;
extern vz_Material MatGlossyGreen;
extern vz_Material MatRed;
extern vz_Material MatSalmon;
extern vz_Material MatMaroon;
extern vz_Material MatOrange;
extern vz_Material MatTan;
extern vz_Material MatBrown;
extern vz_Material MatAmber;
extern vz_Material MatCream;
extern vz_Material MatOchre;
extern vz_Material MatGreen;
extern vz_Material MatYellowGreen;
extern vz_Material MatTeal;
extern vz_Material MatPaleCyan;
extern vz_Material MatBlue;
extern vz_Material MatPeriwinkle;
extern vz_Material MatDeepGreen;
extern vz_Material MatNavy;
extern vz_Material MatPlum;
extern vz_Material MatViolet;
extern vz_Material MatMagenta;
extern vz_Material MatLilac;
extern vz_Material MatRose;
extern vz_Material MatLightGrey;
extern vz_Material MatGrey;
extern vz_Material MatDarkGrey;
extern vz_Material MatCharcoal;
extern vz_Material MatBlack;

// Resets every default material and sets it to its table values; calling it
// again discards any change an application made to them.
void initDefaultMaterials();
