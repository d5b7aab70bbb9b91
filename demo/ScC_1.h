// SPDX-License-Identifier: MIT
#pragma once

#include "ScC_Base.h"

// The first demonstration scene: the cube turns in place about the y axis.
class ScC_1 : public ScC_Base {
public:
    ScC_1();
    ~ScC_1() override;
};
