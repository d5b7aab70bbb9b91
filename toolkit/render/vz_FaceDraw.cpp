// SPDX-License-Identifier: MIT
#include <vz/render/vz_FaceDraw.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vz/material/vz_Material.h>
#include <vz/math/vz_FVector.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Shape.h>

namespace {

// The faces whose corner indices are all stored. The face set keeps its
// arrays consistent (and every index below its vertex count); this only keeps
// GL from reading past the index array of a set caught half-built.
int drawableFaceCount(const vz_IndexFaceSet& set, int corners) {
    const int faces = set.getFaceCount();
    // All or nothing: ten quads need 40 indices, and with 39 stored the result is 0, not 9.
    // Widening faces first makes the product a size_t, so it is not limited to the range of int.
    if (static_cast<std::size_t>(faces) * corners > set.getFaceIndices().size()) return 0;
    return faces;
}

const vz_Material* modelMaterial(vz_Model* model, bool useModelMaterial) {
    vz_Shape* shape = model->getAttachedShape();
    // Outside the palette path a shape's own material is its entry 0, used for all faces alike.
    if (!useModelMaterial && shape != nullptr) return shape->getMaterial(0);
    return model->getEffectiveMaterial();
}

}  // namespace

void vz_FaceDraw::applyFaceMaterial(vz_Model* model, bool lightsOn, bool useModelMaterial) {
    const vz_Material* material = modelMaterial(model, useModelMaterial);
    // Without a material the lighting switch stays untouched as well, so the faces come out in
    // whatever material and lighting were set before.
    if (material == nullptr) return;
    state->setLighting(lightsOn);
    state->setMaterial(material, lightsOn);
}

void vz_FaceDraw::drawFaces(vz_Model* model, bool lightsOn, vz_DrawMode drawFlags, bool pickPass) {
    if (model == nullptr || model->getAttachedShape() == nullptr) return;
    const vz_ShapeMaterialMode shapeMode = model->getAttachedShape()->getMaterialMode();
    const vz_MaterialSource source = model->getMaterialSource();
    const bool smooth = model->isSmoothShading();

    const std::uint32_t flags = drawFlags;
    // Each test wants all bits of its mask, and the both-faces mask goes first, so flags that
    // satisfy both masks give Both. Flags that satisfy neither give Front.
    if ((flags & VZ_DRAW_BOTH_FACES) == VZ_DRAW_BOTH_FACES) {
        state->setSides(vz_DrawState::Sides::Both);
    } else if ((flags & VZ_DRAW_BACK_FACES) == VZ_DRAW_BACK_FACES) {
        state->setSides(vz_DrawState::Sides::Back);
    } else {
        state->setSides(vz_DrawState::Sides::Front);
    }

    // Picking comes first because it needs no material. The palette branch comes before the smooth
    // test and ignores it, as palette faces are drawn flat. A combination no branch names draws
    // nothing, though the sides set above stay changed.
    if (pickPass) {
        pickFaces(model);
    } else if (shapeMode == VZ_SHAPEMAT_PALETTE && source == VZ_MATSRC_SHAPE) {
        drawPaletteFaces(model, lightsOn);
    } else if (source == VZ_MATSRC_MODEL) {
        if (smooth) {
            drawSmoothFaces(model, lightsOn, true);
        } else {
            drawFlatFaces(model, lightsOn, true);
        }
    } else if (source == VZ_MATSRC_SHAPE && shapeMode == VZ_SHAPEMAT_ID) {
        if (smooth) {
            drawSmoothFaces(model, lightsOn, false);
        } else {
            drawFlatFaces(model, lightsOn, false);
        }
    }
}

void vz_FaceDraw::pickFaces(vz_Model* model) {
    vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(model->getAttachedShape());
    if (set == nullptr) return;
    int corners = 0;
    GLenum primitive = 0;
    if (!vz_DrawSupport::facePrimitive(*set, corners, primitive)) return;
    const int faces = drawableFaceCount(*set, corners);
    const std::vector<vz_FVector>& pos = set->getPositions();
    const std::vector<int>& idx = set->getFaceIndices();

    state->setClientArrays(false, false, false, false);
    for (int i = 0; i < faces; ++i) {
        // The name goes on top of the one the engine loaded for the model, so a hit carries both.
        // Face 5 gets name 15, which decodeHits turns back into 15 / 3 = 5 with remainder 0, a
        // face. GL does not accept name changes between glBegin and glEnd, hence one polygon per
        // face.
        glPushName(static_cast<GLuint>(i) * 3u);
        glBegin(GL_POLYGON);
        for (int c = 0; c < corners; ++c) glVertex3fv(&pos[idx[i * corners + c]].x);
        glEnd();
        glPopName();
    }
}

void vz_FaceDraw::drawSmoothFaces(vz_Model* model, bool lightsOn, bool useModelMaterial) {
    vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(model->getAttachedShape());
    if (set == nullptr) return;
    applyFaceMaterial(model, lightsOn, useModelMaterial);
    state->setShadeModel(GL_SMOOTH);
    // Brings the normals up to date before they are fetched. One index selects both position and
    // normal, so the size test below requires a normal for every position.
    set->updateVertexNormals();
    int corners = 0;
    GLenum primitive = 0;
    if (!vz_DrawSupport::facePrimitive(*set, corners, primitive)) return;
    const int faces = drawableFaceCount(*set, corners);
    const std::vector<vz_FVector>& pos = set->getPositions();
    const std::vector<vz_FVector>& normals = set->getVertexNormals();
    if (faces == 0 || normals.size() < pos.size()) return;
    const std::vector<int>& idx = set->getFaceIndices();

    if (vertexArrayMode) {
        state->setClientArrays(true, true, false, false);
        glVertexPointer(3, GL_FLOAT, 0, pos.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        // The indices are stored as int and read as unsigned int of the same width, which gives
        // the same values as long as none is negative.
        glDrawElements(primitive, faces * corners, GL_UNSIGNED_INT, idx.data());
        return;
    }
    glBegin(primitive);
    // One glBegin serves the whole set: GL cuts the vertex stream into faces after every 3 or 4
    // corners, so any missing or extra vertex would shift all faces after it.
    for (int i = 0; i < faces * corners; ++i) {
        glNormal3fv(&normals[idx[i]].x);
        glVertex3fv(&pos[idx[i]].x);
    }
    glEnd();
}

void vz_FaceDraw::drawFlatFaces(vz_Model* model, bool lightsOn, bool useModelMaterial) {
    vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(model->getAttachedShape());
    if (set == nullptr) return;
    applyFaceMaterial(model, lightsOn, useModelMaterial);
    state->setShadeModel(GL_FLAT);
    // These normals are counted per face, not per vertex, which is why the size test below
    // compares them with faces and not with the positions.
    set->updateFaceNormals();
    int corners = 0;
    GLenum primitive = 0;
    if (!vz_DrawSupport::facePrimitive(*set, corners, primitive)) return;
    const int faces = drawableFaceCount(*set, corners);
    const std::vector<vz_FVector>& pos = set->getPositions();
    const std::vector<vz_FVector>& normals = set->getFaceNormals();
    if (faces == 0 || normals.size() < static_cast<std::size_t>(faces)) return;
    const std::vector<int>& idx = set->getFaceIndices();

    if (vertexArrayMode) {
        // Flat faces carry one normal each, which an indexed array cannot
        // express: the face set's flat copy repeats every corner with its
        // face's normal. The shade model stays flat, so lighting is taken at
        // the same provoking vertex as in immediate mode.
        set->updateFlatArrays();
        const std::vector<vz_FVector>& flatPos = set->getFlatPositions();
        const std::vector<vz_FVector>& flatNormals = set->getFlatNormals();
        const std::size_t count = static_cast<std::size_t>(faces) * corners;
        if (flatPos.size() < count || flatNormals.size() < count) return;
        state->setClientArrays(true, true, false, false);
        glVertexPointer(3, GL_FLOAT, 0, flatPos.data());
        glNormalPointer(GL_FLOAT, 0, flatNormals.data());
        // The flat copy already holds the corners in drawing order, so no index list is passed:
        // three quads give a count of 12.
        glDrawArrays(primitive, 0, static_cast<GLsizei>(count));
        return;
    }
    glBegin(primitive);
    for (int i = 0; i < faces; ++i) {
        // One call per face is enough, since GL keeps the current normal for every vertex until
        // another is given.
        glNormal3fv(&normals[i].x);
        for (int c = 0; c < corners; ++c) glVertex3fv(&pos[idx[i * corners + c]].x);
    }
    glEnd();
}

// Draws in immediate mode whatever vertexArrayMode says, because the material may change between
// any two faces. Neighbouring faces with the same id share one material change, so faces grouped
// by id draw with the fewest.
void vz_FaceDraw::drawPaletteFaces(vz_Model* model, bool lightsOn) {
    vz_Shape* shape = model->getAttachedShape();
    vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(shape);
    if (set == nullptr) return;
    state->setShadeModel(GL_FLAT);
    set->updateFaceNormals();
    int corners = 0;
    GLenum primitive = 0;
    if (!vz_DrawSupport::facePrimitive(*set, corners, primitive)) return;
    const int faces = drawableFaceCount(*set, corners);
    const std::vector<vz_FVector>& pos = set->getPositions();
    const std::vector<vz_FVector>& normals = set->getFaceNormals();
    if (faces == 0 || normals.size() < static_cast<std::size_t>(faces)) return;
    const std::vector<int>& idx = set->getFaceIndices();
    const std::vector<int>& ids = set->getFaceMaterialIDs();
    const int paletteSize = shape->getPaletteSize();
    const vz_Material* palette = shape->getMaterialVector();
    const vz_Material* fallback = model->getEffectiveMaterial();
    const int materialMode = set->getFaceMaterialMode();

    // Has to precede glBegin: GL does not allow the lighting switch to change inside the pair.
    state->setLighting(lightsOn);
    // The materials below change inside glBegin/glEnd, where the cache
    // cannot follow them.
    state->forgetMaterial();
    glBegin(primitive);
    if (materialMode == 0) vz_DrawState::sendMaterial(fallback, lightsOn);
    // Equal to neither the fallback's -1 nor a palette index, so the first face always sends its
    // material.
    int current = -2;  // no material yet
    for (int i = 0; i < faces; ++i) {
        if (materialMode == 1) {
            int id = static_cast<std::size_t>(i) < ids.size() ? ids[i] : -1;
            // A missing, negative or too large id becomes -1, the fallback. With a palette of 4,
            // ids 4, 9 and -3 in a row all turn into -1 and send the fallback just once.
            if (id < 0 || id >= paletteSize) id = -1;
            if (id != current) {
                vz_DrawState::sendMaterial(id == -1 ? fallback : &palette[id], lightsOn);
                current = id;
            }
        }
        glNormal3fv(&normals[i].x);
        for (int c = 0; c < corners; ++c) glVertex3fv(&pos[idx[i * corners + c]].x);
    }
    glEnd();
}
