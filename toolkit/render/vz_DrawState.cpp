// SPDX-License-Identifier: MIT
#include <vz/render/vz_DrawState.h>

#include <GL/gl.h>

#include <algorithm>

#include <vz/material/vz_Color.h>
#include <vz/material/vz_Material.h>

void vz_DrawState::invalidate() {
    lighting = polygonOffset = pointSmooth = lineSmooth = kUnknown;
    vertexArray = normalArray = texCoordArray = colorArray = kUnknown;
    shadeModel = 0;
    sides = kUnknown;
    materialKnown = false;
}

void vz_DrawState::setCap(GLenum cap, bool on, signed char& known) {
    const signed char want = on ? 1 : 0;
    if (caching && known == want) return;
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
    known = want;
}

void vz_DrawState::setClientCap(GLenum array, bool on, signed char& known) {
    const signed char want = on ? 1 : 0;
    if (caching && known == want) return;
    if (on) {
        glEnableClientState(array);
    } else {
        glDisableClientState(array);
    }
    known = want;
}

void vz_DrawState::setLighting(bool on) { setCap(GL_LIGHTING, on, lighting); }

void vz_DrawState::setPolygonOffsetFill(bool on) {
    setCap(GL_POLYGON_OFFSET_FILL, on, polygonOffset);
}

void vz_DrawState::setPointSmooth(bool on) { setCap(GL_POINT_SMOOTH, on, pointSmooth); }

void vz_DrawState::setLineSmooth(bool on) { setCap(GL_LINE_SMOOTH, on, lineSmooth); }

void vz_DrawState::setShadeModel(GLenum mode) {
    if (caching && shadeModel == mode) return;
    glShadeModel(mode);
    // Mesa's llvmpipe (22.x) can keep shading flat after a change from flat
    // to smooth while polygon offset or smooth points or lines are enabled,
    // until one more primitive has gone through its pipeline. A triangle with
    // three equal corners produces no fragments but lets the change take
    // effect before the real faces. With the previous model unknown the
    // change may have been one, so the triangle is drawn then too; but only
    // where one of those switches is (or may be) on: the immediate-mode
    // triangle makes Mesa allocate and free a vertex buffer every frame.
    const bool mayNeedSettling = polygonOffset != 0 || pointSmooth != 0 || lineSmooth != 0;
    if (mode == GL_SMOOTH && shadeModel != GL_SMOOTH && mayNeedSettling) {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 3; ++i) glVertex3f(0.0f, 0.0f, 0.0f);
        glEnd();
    }
    shadeModel = mode;
}

void vz_DrawState::setSides(Sides s) {
    const signed char want = static_cast<signed char>(s);
    if (caching && sides == want) return;
    switch (s) {
        case Sides::Both:
            glDisable(GL_CULL_FACE);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            break;
        case Sides::Back:
            glCullFace(GL_FRONT);
            glEnable(GL_CULL_FACE);
            glPolygonMode(GL_BACK, GL_FILL);
            break;
        case Sides::Front:
            glCullFace(GL_BACK);
            glEnable(GL_CULL_FACE);
            glPolygonMode(GL_FRONT, GL_FILL);
            break;
    }
    sides = want;
}

void vz_DrawState::setMaterial(const vz_Material* m, bool lit) {
    if (!lit) {
        sendMaterial(m, false);
        return;
    }
    GLfloat values[17];
    std::copy(m->getAmbient()->col, m->getAmbient()->col + 4, values);
    std::copy(m->getDiffuse()->col, m->getDiffuse()->col + 4, values + 4);
    std::copy(m->getSpecular()->col, m->getSpecular()->col + 4, values + 8);
    std::copy(m->getEmission()->col, m->getEmission()->col + 4, values + 12);
    values[16] = m->getShininess();
    // Compared as values: +0 and -0 are the same material to GL, and a NaN
    // never matches, so it is handed on as it is.
    if (caching && materialKnown && std::equal(values, values + 17, material)) return;
    sendMaterial(m, true);
    std::copy(values, values + 17, material);
    materialKnown = true;
}

void vz_DrawState::sendMaterial(const vz_Material* m, bool lit) {
    if (lit) {
        glMaterialfv(GL_FRONT, GL_AMBIENT, m->getAmbient()->col);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, m->getDiffuse()->col);
        glMaterialfv(GL_FRONT, GL_SPECULAR, m->getSpecular()->col);
        glMaterialfv(GL_FRONT, GL_EMISSION, m->getEmission()->col);
        glMaterialf(GL_FRONT, GL_SHININESS, m->getShininess());
    } else {
        glColor4fv(m->getAmbient()->col);
    }
}

void vz_DrawState::setClientArrays(bool vertex, bool normal, bool texCoord, bool color) {
    setClientCap(GL_VERTEX_ARRAY, vertex, vertexArray);
    setClientCap(GL_NORMAL_ARRAY, normal, normalArray);
    setClientCap(GL_TEXTURE_COORD_ARRAY, texCoord, texCoordArray);
    setClientCap(GL_COLOR_ARRAY, color, colorArray);
}
