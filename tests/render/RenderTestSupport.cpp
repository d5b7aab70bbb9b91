// SPDX-License-Identifier: MIT
#include "render/RenderTestSupport.h"

#include <cstddef>

#include <vz/math/vz_FVector.h>

namespace render_test {

void beginPixelFrame() {
    glViewport(0, 0, kViewSize, kViewSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Near -10 and far 10 keep eye-space z from 10 down to -10 in view, so shapes drawn at z = 0
    // are not clipped.
    glOrtho(0.0, kViewSize, 0.0, kViewSize, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void beginLitPixelFrame() {
    beginPixelFrame();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void beginLitPerspectiveFrame() {
    beginLitPixelFrame();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glFrustum multiplies the current matrix, so the identity load above must first discard the
    // pixel projection. Only geometry with z between -1 and -10 is now visible.
    glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
}

Picture capture(const GlTestView& view) {
    Picture picture;
    // Pixel (x, y) lands at index y * width + x: in a 64-wide view, (3, 2) is entry 131.
    for (int y = 0; y < view.pictureHeight(); ++y)
        for (int x = 0; x < view.pictureWidth(); ++x) picture.push_back(view.glPixel(x, y));
    return picture;
}

int countNotBackground(const GlTestView& view) {
    return view.pictureWidth() * view.pictureHeight() - view.countNear(kBackground, 0);
}

Rgba ambientOf(const vz_Material& m) {
    const float* c = m.getAmbient()->col;
    return GlTestView::rgb(c[0], c[1], c[2]);
}

NameRecords selectNames(GlTestView& view, void (*beginFrame)(), const std::function<void()>& draw) {
    std::vector<GLuint> buffer(1024);
    GLint hits = 0;
    view.runInContext([&] {
        beginFrame();
        // The buffer must be set before entering GL_SELECT, and the name stack calls are ignored
        // outside that mode.
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(7);
        draw();
        // Leaving selection mode returns the hit count, or -1 if the records overflowed the 1024
        // values; the loop below then yields no records.
        hits = glRenderMode(GL_RENDER);
    });
    // Each record: name count, min and max depth, then the names.
    NameRecords records;
    std::size_t at = 0;
    for (GLint h = 0; h < hits; ++h) {
        const GLuint count = buffer[at];
        // A record holding names 7 and 2 has count 2: its names sit at offsets 3 and 4, and the
        // next record starts 5 further on.
        records.emplace_back(buffer.begin() + static_cast<long>(at) + 3,
                             buffer.begin() + static_cast<long>(at + 3 + count));
        at += 3 + count;
    }
    return records;
}

bool drawOverStrayNormalArray(GlTestView& view, const std::function<void()>& draw, ArraySwitches& found) {
    // Far shorter than any shape drawn over it.
    static const vz_FVector strayNormals[1] = {{0.0f, 0.0f, 1.0f}};
    return view.runInContext([&] {
        beginLitPixelFrame();
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, strayNormals);
        draw();
        // Both switches are read before the vertex array is turned off, so they show the state
        // draw left.
        found.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        found.normalArray = glIsEnabled(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    });
}

vz_Material litMaterial(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(0.0f, 0.0f, 0.0f);
    m.setDiffuse(r, g, b);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

Light::Light(vz_LightKind kind, float diffuse) : light(kind), model(&light) {
    model.assignMaterial(litMaterial(diffuse, diffuse, diffuse));
}

}  // namespace render_test
