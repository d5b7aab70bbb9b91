// SPDX-License-Identifier: MIT
#pragma once

// Shared pieces of the renderer tests: the 64 x 64 pixel frame the renderers
// draw into, picture read-back and comparison helpers, the GL selection pass
// that collects pick names, and the materials and light models of the
// engine-driven tests.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_Light.h>
#include "support/GlTestView.h"

namespace render_test {

constexpr int kViewSize = 64;
using Rgba = GlTestView::Rgba;
using Picture = std::vector<Rgba>;
inline const Rgba kBackground = GlTestView::rgb(0.0f, 0.0f, 0.0f);
// Colours such as 0.3, and modulated or blended ones, fall halfway between
// two bytes; GL may round either way.
constexpr int kRounding = 1;

// One pixel per unit with the origin at the lower left corner, so that a
// vertex at (x + 0.5, y + 0.5) lies on the centre of pixel (x, y) in GL order;
// colour (black) and depth cleared, the model-view matrix the identity.
void beginPixelFrame();

// The pixel frame with depth test and lighting on under a bright light: line
// and point renderers must draw unlit whatever they find.
void beginLitPixelFrame();

// The lit frame seen through a perspective frustum (left, right, bottom and
// top at +-1, near 1, far 10) instead of the pixel grid.
void beginLitPerspectiveFrame();

// Every pixel of the last frame, rows from the bottom.
Picture capture(const GlTestView& view);

// How many pixels of the last frame differ from the background.
int countNotBackground(const GlTestView& view);

// A material's ambient colour as GL stores it.
Rgba ambientOf(const vz_Material& m);

// The names of each hit record of a selection pass, in hit order.
using NameRecords = std::vector<std::vector<GLuint>>;

// Runs a selection pass in the view's context: `beginFrame` sets up the frame,
// then `draw` draws with the model name 7 on the name stack.
NameRecords selectNames(GlTestView& view, void (*beginFrame)(), const std::function<void()>& draw);

// The client array switches found after `draw` ran in a pixel frame with a
// one-entry normal array left enabled, as another model's faces may leave it.
// The vertex array is switched off again afterwards.
struct ArraySwitches {
    GLboolean vertexArray = GL_FALSE;
    GLboolean normalArray = GL_TRUE;
};
// False when the frame could not be drawn.
bool drawOverStrayNormalArray(GlTestView& view, const std::function<void()>& draw, ArraySwitches& found);

// Shows the diffuse colour `r, g, b` scaled by the incidence of the light
// falling on it, and black in the dark: no ambient or specular part.
vz_Material litMaterial(float r, float g, float b);

// A light model with its own light shape; the light's colour is the model's
// material: `diffuse` grey, no ambient or specular part.
struct Light {
    vz_Light light;
    vz_Model model;
    Light(vz_LightKind kind, float diffuse);
    // The model points at this light shape.
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;
};

}  // namespace render_test
