// SPDX-License-Identifier: MIT
#include "ScC_1.h"

// ScC_Base has already built the scene and printed its line.
ScC_1::ScC_1() {
    announce("create ScC_1\n");
    announce("now  ScC_1\n");
}

// Prints before the ScC_Base destructor does.
ScC_1::~ScC_1() { announce("destroy ScC_1\n"); }
