// SPDX-License-Identifier: MIT
#include <vz/render/vz_GraphicsEngine.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <utility>

#include <vz/base/vz_Revision.h>
#include <vz/image/vz_Image.h>
#include <vz/material/vz_Color.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_Constants.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_Tolerance.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_FaceDraw.h>
#include <vz/render/vz_LineDraw.h>
#include <vz/render/vz_PickData.h>
#include <vz/render/vz_Plane.h>
#include <vz/render/vz_PointDraw.h>
#include <vz/render/vz_TextureDraw.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Fog.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_ShapeKinds.h>
#include <vz/shape/vz_Texture.h>

namespace {

// A model is culled only when its sphere lies outside a culling plane by
// more than this fraction of its radius and distance: GL clips in single
// precision, the test runs in double.
constexpr double kCullSlack = 1e-5;
// Points and lines wider than a pixel can reach into the view from outside
// it (the rasteriser clips them against a guard band): the side planes are
// moved out by half their width and this many pixels more.
constexpr double kWideSlackPixels = 2.0;
// How many frames the world-matrix cache keeps the entries of models no
// longer drawn.
constexpr int kFramesPerSweep = 64;
// A material alpha below this counts as translucent.
constexpr float kOpaqueAlpha = 1.0f - 0.0001f;

// Fixed-function GL offers eight lights; further light models are ignored.
constexpr int kMaxLights = 8;

// Faces drawn over edges and vertices at the same depth are pushed back by
// this polygon offset, so lines and points on a face stay visible. One unit
// is the depth buffer's smallest step; on buffers deeper than 24 bits that
// step is finer than a software rasteriser's float depth interpolation
// resolves (llvmpipe's 32-bit buffer hides edges at 1 unit), so the units
// grow to keep the offset as deep as one 24-bit step.
constexpr GLfloat kPolygonOffsetFactor = 1.0f;
constexpr GLfloat kPolygonOffsetUnits = 1.0f;
constexpr GLint kOffsetReferenceDepthBits = 24;

// Fragments at or below this alpha are discarded in every frame.
constexpr GLfloat kAlphaReference = 0.01f;

constexpr GLfloat kNoSpotCutoff = 180.0f;

// A selection hit record: name count, minimum depth, maximum depth, then the
// names. Every primitive of a pick pass carries two names: the model's pick
// name and the element name (index * 3 + kind).
constexpr std::size_t kHitHeaderWords = 3;
constexpr GLuint kPickNameCount = 2;
constexpr GLuint kElementKinds = 3;
// Depths in hit records are scaled to the full unsigned 32-bit range.
constexpr double kMaxSelectDepth = 4294967295.0;

// Below this a homogeneous fourth component is too small to divide by.
constexpr double kHomogeneousTolerance = kScaleTolerance;

vz_ObjectType elementTypeOfKind(GLuint kind) {
    switch (kind) {
        case 0:
            return VZ_LOOP;
        case 1:
            return VZ_EDGE;
        default:
            return VZ_VERTEX;
    }
}

// M * (v, w), divided by its fourth component. False when that component is
// too small to divide by.
bool projectHomogeneous(const vz_Matrix& m, const vz_HVector& v, vz_Vector* out) {
    const vz_HVector r = m * v;
    if (std::fabs(r.w) < kHomogeneousTolerance) return false;
    *out = vz_Vector(r.x / r.w, r.y / r.w, r.z / r.w);
    return true;
}


bool isTranslucent(const vz_Model* model) {
    const vz_Material* m = model->getEffectiveMaterial();
    return m != nullptr &&
           (m->getDiffuse()->col[3] < kOpaqueAlpha || m->getAmbient()->col[3] < kOpaqueAlpha);
}

// The scene behind a display link, or null for a plain display link. The type
// decides, as for every toolkit object; the cast guards against a type that
// was set on something that is not a scene.
vz_Scene* sceneOf(vz_DisplayLink* link) {
    if (link == nullptr || link->getType() != VZ_SCENE) return nullptr;
    return dynamic_cast<vz_Scene*>(link);
}

void setLightPlacement(GLenum light, vz_Model* model, const vz_Light& shape) {
    const vz_LightKind kind = shape.getLightKind();
    if (kind == VZ_LIGHTKIND_PARALLEL) {
        const vz_Vector d = model->getGlobalDirVec();
        // GL points a directional light's position toward the light.
        const GLfloat position[4] = {static_cast<GLfloat>(-d.x), static_cast<GLfloat>(-d.y),
                                     static_cast<GLfloat>(-d.z), 0.0f};
        glLightfv(light, GL_POSITION, position);
        return;
    }
    if (kind != VZ_LIGHTKIND_POINT && kind != VZ_LIGHTKIND_SPOT) return;

    const vz_Vector p = model->getGlobalPos();
    const GLfloat position[4] = {static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y),
                                 static_cast<GLfloat>(p.z), 1.0f};
    glLightfv(light, GL_POSITION, position);
    if (kind == VZ_LIGHTKIND_SPOT) {
        const vz_Vector d = model->getGlobalDirVec();
        const GLfloat direction[4] = {static_cast<GLfloat>(d.x), static_cast<GLfloat>(d.y),
                                      static_cast<GLfloat>(d.z), 0.0f};
        glLightfv(light, GL_SPOT_DIRECTION, direction);
    }
    glLightf(light, GL_LINEAR_ATTENUATION, static_cast<GLfloat>(shape.getAttenuationTerm(0)));
    glLightf(light, GL_QUADRATIC_ATTENUATION, static_cast<GLfloat>(shape.getAttenuationTerm(1)));
    glLightf(light, GL_CONSTANT_ATTENUATION, static_cast<GLfloat>(shape.getAttenuationTerm(2)));
    if (kind == VZ_LIGHTKIND_SPOT) {
        glLightf(light, GL_SPOT_EXPONENT, static_cast<GLfloat>(shape.getSpotConcentration()));
        glLightf(light, GL_SPOT_CUTOFF, static_cast<GLfloat>(shape.getSpotConeAngle() * kRadToDeg));
    } else {
        glLightf(light, GL_SPOT_CUTOFF, kNoSpotCutoff);
    }
}

}  // namespace

vz_GraphicsEngine::vz_GraphicsEngine()
    : pointDraw(new vz_PointDraw),
      lineDraw(new vz_LineDraw),
      faceDraw(new vz_FaceDraw),
      textureDraw(new vz_TextureDraw) {
    pointDraw->setDrawState(&drawState);
    lineDraw->setDrawState(&drawState);
    faceDraw->setDrawState(&drawState);
    textureDraw->setDrawState(&drawState);
}

vz_GraphicsEngine::~vz_GraphicsEngine() = default;

void vz_GraphicsEngine::setFrameLayer(std::unique_ptr<vz_FrameLayer> layer) {
    if (frameLayer) frameLayer->releaseGL();
    frameLayer = std::move(layer);
}

void vz_GraphicsEngine::prepare(int width, int height) {
    ++contextGeneration;
    displayLink = nullptr;
    lastProjectionRevision = -1;
    lastDisplayId = -1;
    viewWidth = width;
    viewHeight = height;
    viewportDirty = false;
    textureActive = false;
    setVertexArrayMode(true);
    textureDraw->setBindCache(true);
}

void vz_GraphicsEngine::resizeView(int width, int height) {
    viewWidth = width;
    viewHeight = height;
    viewportDirty = true;
}

void vz_GraphicsEngine::attachScene(vz_DisplayLink* link) {
    displayLink = link;
    // Display ids are handed out again once a display link is destroyed, and
    // a new one starts at the same projection revision: comparing with the
    // previous link's values could miss the change. Forgetting them makes the
    // next frame apply this link's projection and fog in any case.
    lastDisplayId = -1;
    lastProjectionRevision = -1;
}

void vz_GraphicsEngine::setupGLState() {
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_NORMALIZE);
    // Smoothing is switched on per model while its points or lines are drawn
    // (dispatchRenderers): left on, it slows the drawing of every triangle.
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    // Offset applies to filled faces only, so edges and vertices at a face's
    // depth are not hidden behind it. It is switched on per model, for faces
    // that the model's own edges or points go over (dispatchRenderers).
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    polygonOffsetUnits = kPolygonOffsetUnits;
    if (depthBits > kOffsetReferenceDepthBits)
        polygonOffsetUnits = std::ldexp(kPolygonOffsetUnits, depthBits - kOffsetReferenceDepthBits);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kPolygonOffsetFactor, polygonOffsetUnits);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_BLEND);
    glAlphaFunc(GL_GREATER, kAlphaReference);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    drawState.invalidate();
}

void vz_GraphicsEngine::selectDrawBuffer(int eye) {
    switch (eye) {
        case 0:
            glDrawBuffer(GL_BACK_LEFT);
            break;
        case 1:
            glDrawBuffer(GL_BACK_RIGHT);
            break;
        default:
            glDrawBuffer(GL_BACK);
            break;
    }
}

void vz_GraphicsEngine::renderView() {
    if (viewportDirty || contextGeneration > 2) {
        applyViewProjection();
        viewportDirty = false;
    }
    applySceneState(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    applyCamera();
    frameStatistics = vz_FrameStatistics();
    drawDisplayLists(false);
    if (frameLayer) frameLayer->drawLayer(*this);
    glPopMatrix();
    glFlush();
    sweepViewState();
    if (keepShownFrame) {
        glReadBuffer(GL_BACK);
        readRgbRows(shownFrame);
        shownWidth = viewWidth;
        shownHeight = viewHeight;
    }
}

void vz_GraphicsEngine::renderEye(int eye) {
    // The eye's own viewport and projection are applied below in any case.
    if (viewportDirty || contextGeneration > 2) viewportDirty = false;
    applySceneState(false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applyEyeProjection(eye);
    glPushMatrix();
    applyEyeCamera(eye);
    // The statistics of a stereo frame cover both eyes.
    if (eye != 1) frameStatistics = vz_FrameStatistics();
    drawDisplayLists(false, true);
    if (frameLayer) frameLayer->drawLayer(*this);
    glPopMatrix();
    glFlush();
    sweepViewState();
}

void vz_GraphicsEngine::setVertexArrayMode(bool on) {
    vertexArrayMode = on;
    pointDraw->setVertexArrayMode(on);
    lineDraw->setVertexArrayMode(on);
    faceDraw->setVertexArrayMode(on);
    textureDraw->setVertexArrayMode(on);
}

void vz_GraphicsEngine::setTextureBindCache(bool on) { textureDraw->setBindCache(on); }

bool vz_GraphicsEngine::getTextureBindCache() const { return textureDraw->getBindCache(); }

void vz_GraphicsEngine::discardTextures() {
    textureDraw->releaseAllTextures();
    if (frameLayer) frameLayer->releaseGL();
    ++contextGeneration;
}

int vz_GraphicsEngine::getTextureBytes() const { return textureDraw->getTextureBytes(); }

// --- viewport and projection ----------------------------------------------

void vz_GraphicsEngine::sweepViewState() {
    if (++framesSinceSweep < kFramesPerSweep) return;
    framesSinceSweep = 0;
    viewState.sweep();
}

void vz_GraphicsEngine::loadMatrix(const vz_Matrix& m) {
    GLdouble gl[16];  // column-major
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) gl[4 * col + row] = m[row][col];
    glLoadMatrixd(gl);
}

void vz_GraphicsEngine::setViewport(int width, int height) {
    glViewport(0, 0, width, height);
    viewport[0] = 0;
    viewport[1] = 0;
    viewport[2] = width;
    viewport[3] = height;
    viewportSet = true;
}

void vz_GraphicsEngine::loadViewportAndProjection(const vz_ProjectBase* p) {
    setViewport(viewWidth, viewHeight);
    loadedProjection = displayLink != nullptr
                           ? vz_ViewState::projectionMatrix(p, viewWidth, viewHeight)
                           : vz_ViewState::defaultProjection(viewWidth, viewHeight);
    cullPlanesValid = false;
    glMatrixMode(GL_PROJECTION);
    loadMatrix(loadedProjection);
    // The look-at from the origin toward -z with y up is the identity.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void vz_GraphicsEngine::applyViewProjection() {
    loadViewportAndProjection(displayLink != nullptr ? displayLink->getProjection() : nullptr);
}

void vz_GraphicsEngine::applyEyeProjection(int eye) {
    const vz_ProjectBase* p = nullptr;
    if (displayLink != nullptr) {
        p = displayLink->getStereoProjection(eye);
        // Only eyes 0 and 1 have projections of their own.
        if (p == nullptr) p = displayLink->getProjection();
    }
    loadViewportAndProjection(p);
}

// --- scene state ------------------------------------------------------------

void vz_GraphicsEngine::applySceneState(bool updateProjection) {
    vz_Scene* scene = nullptr;
    bool fogDue = false;
    if (displayLink != nullptr) {
        const int id = displayLink->getDisplayID();
        const int revision = displayLink->getProjectionRevision();
        if (id != lastDisplayId || revision != lastProjectionRevision) {
            lastDisplayId = id;
            lastProjectionRevision = revision;
            if (updateProjection) applyViewProjection();
            scene = sceneOf(displayLink);
            if (scene != nullptr) {
                // A new scene or projection always re-applies the fog.
                scene->takeFogChanged();
                fogDue = true;
            }
        } else {
            scene = sceneOf(displayLink);
            if (scene != nullptr) fogDue = scene->takeFogChanged();
        }
    }
    if (scene != nullptr) {
        if (scene->isBlending()) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        if (fogDue) applyFog(scene);
        const vz_Color background = scene->getBackgroundColor();
        glClearColor(background.col[0], background.col[1], background.col[2], 1.0f);
    } else {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void vz_GraphicsEngine::applyFog(vz_Scene* scene) {
    const int mode = scene->getFogMode();
    if (mode == VZ_FOG_OFF) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    switch (mode) {
        case VZ_FOG_LINEAR:
            glFogi(GL_FOG_MODE, GL_LINEAR);
            break;
        case VZ_FOG_EXP:
            glFogi(GL_FOG_MODE, GL_EXP);
            break;
        case VZ_FOG_EXP2:
            glFogi(GL_FOG_MODE, GL_EXP2);
            break;
        default:
            break;
    }
    switch (scene->getFogHint()) {
        case VZ_FOG_FASTEST:
            glHint(GL_FOG_HINT, GL_FASTEST);
            break;
        case VZ_FOG_NICEST:
            glHint(GL_FOG_HINT, GL_NICEST);
            break;
        case VZ_FOG_DONT_CARE:
            glHint(GL_FOG_HINT, GL_DONT_CARE);
            break;
        default:
            break;
    }
    glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(scene->getFogDensity()));
    glFogf(GL_FOG_START, static_cast<GLfloat>(scene->getFogStart()));
    glFogf(GL_FOG_END, static_cast<GLfloat>(scene->getFogEnd()));
    const vz_Color color = scene->getFogColor();
    glFogfv(GL_FOG_COLOR, color.col);
}

// --- camera -------------------------------------------------------------------

void vz_GraphicsEngine::applyCamera() {
    if (displayLink != nullptr) applyCameraTransform(displayLink->getCamera());
}

void vz_GraphicsEngine::applyEyeCamera(int eye) {
    if (displayLink == nullptr) return;
    vz_Model* camera = displayLink->getStereoCamera(eye);
    applyCameraTransform(camera != nullptr ? camera : displayLink->getCamera());
}

void vz_GraphicsEngine::applyCameraTransform(const vz_Model* camera) {
    cameraView = vz_ViewState::viewMatrix(camera);
    cullPlanesValid = false;
    loadMatrix(cameraView);
}

// --- models -----------------------------------------------------------------

void vz_GraphicsEngine::drawDisplayLists(bool pickPass, bool perEye) {
    if (displayLink == nullptr) return;
    // Application code may have changed any GL state since the last frame.
    drawState.invalidate();
    cullThisPass = !pickPass && frustumCulling && cullingAllowed();
    const bool lightsOn = setupLights();
    if (pickPass) pickModels.clear();
    textureDraw->resetBoundTexture();
    const std::vector<vz_Model*>& models = displayLink->getModels();
    const vz_Scene* scene = sceneOf(displayLink);
    if (!pickPass && backToFrontSorting && scene != nullptr && scene->isBlending()) {
        drawModelList(sortedModels(models), lightsOn, pickPass);
    } else {
        drawModelList(models, lightsOn, pickPass);
    }
    const std::vector<vz_Model*>& overlays = displayLink->getOverlayModels();
    if (!overlays.empty()) {
        if (perEye && !displayLink->isOverlayPerEye()) {
            // Overlays shared by both eyes use the ordinary view.
            applyViewProjection();
            applyCamera();
        }
        glDisable(GL_DEPTH_TEST);
        drawModelList(overlays, lightsOn, pickPass);
        glEnable(GL_DEPTH_TEST);
    }
}

const std::vector<vz_Model*>& vz_GraphicsEngine::sortedModels(const std::vector<vz_Model*>& models) {
    drawOrder.clear();
    blendedOrder.clear();
    for (std::size_t i = 0; i < models.size(); ++i) {
        vz_Model* model = models[i];
        if (model == nullptr || model->getAttachedShape() == nullptr || !isTranslucent(model)) {
            drawOrder.push_back(model);
            continue;
        }
        // The centre's depth along the view direction: its eye-space z,
        // which grows toward the viewer.
        const vz_Matrix world = viewState.worldMatrix(model);
        double centre[3] = {world[0][3], world[1][3], world[2][3]};
        if (const vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(model->getAttachedShape())) {
            const vz_ViewState::Sphere& local = viewState.localBounds(set);
            if (local.radius >= 0.0) {
                const vz_ViewState::Sphere s = vz_ViewState::transformSphere(world, local.centre, 0.0);
                for (int k = 0; k < 3; ++k) centre[k] = s.centre[k];
            }
        }
        const double z = cameraView[2][0] * centre[0] + cameraView[2][1] * centre[1] +
                         cameraView[2][2] * centre[2] + cameraView[2][3];
        blendedOrder.emplace_back(z, i);
    }
    std::stable_sort(blendedOrder.begin(), blendedOrder.end(),
                     [](const std::pair<double, std::size_t>& a,
                        const std::pair<double, std::size_t>& b) { return a.first < b.first; });
    for (const auto& b : blendedOrder) drawOrder.push_back(models[b.second]);
    return drawOrder;
}

void vz_GraphicsEngine::drawModelList(const std::vector<vz_Model*>& models, bool lightsOn,
                                      bool pickPass) {
    // By index, re-reading the size: a model's draw hooks may add models to
    // the list or remove them, which would invalidate iterators.
    for (std::size_t i = 0; i < models.size(); ++i) drawModel(models[i], lightsOn, pickPass);
}

bool vz_GraphicsEngine::setupLights() {
    for (int i = 0; i < kMaxLights; ++i) glDisable(GL_LIGHT0 + i);
    const std::vector<vz_Model*>& lights = displayLink->getLightModels();
    if (lights.empty()) return false;
    int i = 0;
    for (vz_Model* model : lights) {
        if (i >= kMaxLights) break;
        const GLenum light = GL_LIGHT0 + i;
        ++i;
        if (model == nullptr) continue;
        const vz_Material* m = model->getEffectiveMaterial();
        glLightfv(light, GL_AMBIENT, m->getAmbient()->col);
        glLightfv(light, GL_DIFFUSE, m->getDiffuse()->col);
        glLightfv(light, GL_SPECULAR, m->getSpecular()->col);
        vz_Shape* shape = model->getAttachedShape();
        if (shape != nullptr && shape->getType() == VZ_LIGHT) {
            if (auto* l = dynamic_cast<vz_Light*>(shape)) setLightPlacement(light, model, *l);
        }
        glEnable(light);
    }
    return true;
}

bool vz_GraphicsEngine::cullingAllowed() {
    // The answer depends on which models are listed (the list stamp, unique
    // in the process) and on the shapes they show (the attachment stamp);
    // a model's class and a shape's kind never change while listed.
    const std::uint64_t lists = displayLink->getListRevision();
    const std::uint64_t attachments = vz_Revision::latest(vz_Revision::ATTACHMENT);
    if (cullCheck.link == displayLink && cullCheck.lists == lists &&
        cullCheck.attachments == attachments)
        return cullCheck.allowed;
    cullCheck = {displayLink, lists, attachments, true};
    // A texture shape inherits the face culling and material the models
    // before it left, and a derived model's hooks draw with whatever state
    // is current: leaving out any model could then change them.
    for (const std::vector<vz_Model*>* list :
         {&displayLink->getModels(), &displayLink->getOverlayModels()}) {
        for (const vz_Model* model : *list) {
            if (model == nullptr) continue;
            const vz_Shape* shape = model->getAttachedShape();
            if (typeid(*model) != typeid(vz_Model) ||
                (shape != nullptr && vz_ShapeKinds::isTexture(shape->getType()))) {
                cullCheck.allowed = false;
                return false;
            }
        }
    }
    return true;
}

bool vz_GraphicsEngine::outsideView(const vz_Model* model, const vz_IndexFaceSet* set,
                                    const vz_Matrix& world) {
    if (set == nullptr) return false;
    const vz_ViewState::Sphere& local = viewState.localBounds(set);
    if (local.radius < 0.0) return false;
    const vz_ViewState::Sphere s = vz_ViewState::transformSphere(world, local.centre, local.radius);
    if (!cullPlanesValid) {
        cullClip = loadedProjection * cameraView;
        const vz_Matrix& clip = cullClip;
        for (int i = 0; i < 6; ++i) {
            const double sign = (i % 2 == 0) ? 1.0 : -1.0;
            double* p = cullPlanes[i];
            for (int k = 0; k < 4; ++k) p[k] = clip[3][k] + sign * clip[i / 2][k];
            const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0.0) {
                for (int k = 0; k < 4; ++k) p[k] /= len;
            } else {
                for (int k = 0; k < 4; ++k) p[k] = 0.0;  // no plane: nothing lies outside
            }
        }
        cullPlanesValid = true;
    }
    // Wide points and lines reach past the side planes by their half width.
    double widen[2] = {0.0, 0.0};
    const vz_DrawMode mode = model->getDrawFlags();
    if ((mode & (VZ_DRAW_POINTS | VZ_DRAW_LINES)) != 0 && viewport[2] > 0 && viewport[3] > 0) {
        const double width =
            std::max((mode & VZ_DRAW_POINTS) ? model->getPointSize() : 0.0,
                     (mode & VZ_DRAW_LINES) ? model->getLineWidth() : 0.0);
        const double pixels = width / 2.0 + kWideSlackPixels;
        widen[0] = 2.0 * pixels / viewport[2];
        widen[1] = 2.0 * pixels / viewport[3];
    }
    for (int i = 0; i < 6; ++i) {
        const double* p = cullPlanes[i];
        double d = p[0] * s.centre[0] + p[1] * s.centre[1] + p[2] * s.centre[2] + p[3];
        double r = s.radius;
        if (i < 4 && widen[i / 2] != 0.0) {
            // The widened plane w (1 + m) +- x, measured with the plane's
            // own normal: the w row's share grows by m.
            const vz_Matrix& clip = cullClip;
            double q[4];
            const double sign = (i % 2 == 0) ? 1.0 : -1.0;
            for (int k = 0; k < 4; ++k) q[k] = clip[3][k] * (1.0 + widen[i / 2]) + sign * clip[i / 2][k];
            const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            if (!(len > 0.0)) continue;
            d = (q[0] * s.centre[0] + q[1] * s.centre[1] + q[2] * s.centre[2] + q[3]) / len;
        }
        if (d + r < -kCullSlack * (std::fabs(d) + r)) return true;
    }
    return false;
}

void vz_GraphicsEngine::countTriangles(const vz_Model* model, const vz_Shape* shape,
                                       const vz_IndexFaceSet* faceSet) {
    const vz_DrawMode mode = model->getDrawFlags();
    const vz_IndexFaceSet* set = nullptr;
    long long extra = 0;
    switch (shape->getType()) {
        case VZ_RECTTEXTURE:
            extra = (mode & VZ_DRAW_TEXTURE) ? 2 : 0;
            break;
        case VZ_TRITEXTURE:
            extra = (mode & VZ_DRAW_TEXTURE) ? 1 : 0;
            break;
        case VZ_MESHTEXTURE:
            if (mode & VZ_DRAW_TEXTURE)
                if (auto* mesh = dynamic_cast<const vz_MeshTexture*>(shape)) extra = mesh->getTriangleCount();
            break;
        case VZ_IFSTEXTURE:
            if (mode & VZ_DRAW_TEXTURE)
                if (auto* ifs = dynamic_cast<const vz_IFSTexture*>(shape)) set = &ifs->getFaceSet();
            break;
        default:
            if (mode & VZ_DRAW_FACES) set = faceSet;
            break;
    }
    if (set != nullptr) {
        int corners = 0;
        GLenum primitive = GL_TRIANGLES;
        if (vz_DrawSupport::facePrimitive(*set, corners, primitive))
            extra = static_cast<long long>(set->getFaceCount()) * (corners - 2);
    }
    frameStatistics.triangles += extra;
}

void vz_GraphicsEngine::drawModel(vz_Model* model, bool lightsOn, bool pickPass) {
    if (model == nullptr) return;
    if (pickPass) {
        if (!model->isPickable()) return;
        glLoadName(static_cast<GLuint>(pickModels.size()));
        pickModels.push_back(model);
    }
    vz_Shape* shape = model->getAttachedShape();
    if (shape == nullptr) return;
    // The model's world matrix: its ancestors' placements, then its own,
    // with scale.
    const vz_Matrix world = viewState.worldMatrix(model);
    if (!pickPass) {
        const vz_IndexFaceSet* set = vz_DrawSupport::faceSetOf(shape);
        if (cullThisPass && model->getDrawFlags() != VZ_DRAW_NONE && outsideView(model, set, world)) {
            ++frameStatistics.culledModels;
            return;
        }
        ++frameStatistics.drawnModels;
        countTriangles(model, shape, set);
    }
    glPushMatrix();
    loadMatrix(cameraView * world);
    // The hooks of vz_Model itself do nothing; those of a derived class may
    // change any GL state, so what the state cache remembers is dropped.
    const bool ownHooks = typeid(*model) != typeid(vz_Model);
    model->beforeDraw();
    if (ownHooks) drawState.invalidate();
    if (vz_ShapeKinds::isTexture(shape->getType())) {
        if (!textureActive) {
            glEnable(GL_TEXTURE_2D);
            textureActive = true;
        }
        textureDraw->drawTexture(model, lightsOn, pickPass);
    } else {
        dispatchRenderers(model, lightsOn, pickPass);
    }
    model->afterDraw();
    if (ownHooks) {
        // The hooks may have bound or deleted textures too.
        drawState.invalidate();
        textureDraw->resetBoundTexture();
    }
    glPopMatrix();
}

void vz_GraphicsEngine::dispatchRenderers(vz_Model* model, bool lightsOn, bool pickPass) {
    const vz_DrawMode mode = model->getDrawFlags();
    if (mode == VZ_DRAW_NONE) return;
    if (textureActive) {
        glDisable(GL_TEXTURE_2D);
        textureActive = false;
    }
    const bool pointsOrLines = (mode & (VZ_DRAW_POINTS | VZ_DRAW_LINES)) != 0;
    if ((mode & VZ_DRAW_FACES) != 0) {
        // Edges and vertices lie at the depth of their faces: the offset
        // pushes the faces back so those drawn over them stay visible.
        // Faces alone are drawn without it, and without smoothing, both of
        // which only cost rasterising time there.
        drawState.setPolygonOffsetFill(pointsOrLines);
        drawState.setPointSmooth(false);
        drawState.setLineSmooth(false);
        faceDraw->drawFaces(model, lightsOn, mode, pickPass);
    }
    if ((mode & VZ_DRAW_POINTS) != 0) {
        drawState.setPointSmooth(true);
        pointDraw->drawPoints(model, pickPass);
    }
    if ((mode & VZ_DRAW_LINES) != 0) {
        drawState.setLineSmooth(true);
        lineDraw->drawLines(model, pickPass);
    }
    drawState.setLighting(lightsOn);
}

// --- picking ----------------------------------------------------------------

static_assert(sizeof(GLuint) == sizeof(std::uint32_t), "the selection buffer is handed to GL");

void vz_GraphicsEngine::pickElements(vz_PickData* data, int pickSize, int x, int y) {
    if (data == nullptr) return;
    // An area of no pixels holds nothing; GLU would instead leave the pick
    // matrix out and so select the whole view.
    if (pickSize < 1) {
        data->clearEntries();
        return;
    }
    if (pickMethod == VZ_PICK_CPU) {
        cpuPick.pick(displayLink, viewWidth, viewHeight, pickSize, x, y, currentDrawState(), data);
        return;
    }
    applyPickProjection(pickSize, x, y);
    applyCamera();
    drawDisplayLists(true);
    const GLint hits = glRenderMode(GL_RENDER);
    decodeHits(data, hits);
    applyViewProjection();
}

vz_CpuPick::DrawState vz_GraphicsEngine::currentDrawState() {
    // Texture shapes are culled as GL's culling stands when they come, and
    // face depths carry the polygon offset in force.
    vz_CpuPick::DrawState state;
    GLint face = GL_BACK;
    GLfloat factor = 0.0f;
    GLfloat units = 0.0f;
    state.cullEnabled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    state.cullFront = face == GL_FRONT;
    state.offsetEnabled = glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    state.offsetFactor = factor;
    state.offsetUnits = units;
    return state;
}

bool vz_GraphicsEngine::pickRay(const vz_Vector& origin, const vz_Vector& direction,
                                vz_RayHit* hit) {
    return cpuPick.pickRay(displayLink, origin, direction, hit);
}

void vz_GraphicsEngine::applyPickProjection(int pickSize, int x, int y) {
    setViewport(viewWidth, viewHeight);
    glSelectBuffer(kSelectBufferSize, selectBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    const vz_Matrix projection =
        displayLink != nullptr
            ? vz_ViewState::projectionMatrix(displayLink->getProjection(), viewWidth, viewHeight)
            : vz_ViewState::defaultProjection(viewWidth, viewHeight);
    loadedProjection = vz_ViewState::pickMatrix(pickSize, x, y, viewWidth, viewHeight) * projection;
    cullPlanesValid = false;
    glMatrixMode(GL_PROJECTION);
    loadMatrix(loadedProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void vz_GraphicsEngine::decodeHits(vz_PickData* data, int hits) {
    data->clearEntries();
    // A negative count means the records overflowed the buffer: what GL
    // left there is incomplete, so nothing of it is used.
    if (hits <= 0) return;
    const std::size_t end = kSelectBufferSize;
    std::size_t pos = 0;
    for (int i = 0; i < hits; ++i) {
        if (end - pos < kHitHeaderWords) break;
        const GLuint nameCount = selectBuffer[pos];
        // Each record is walked by its own name count, so a primitive drawn
        // under some other number of names (by a model's draw hook, say)
        // cannot shift the records after it.
        if (nameCount > end - pos - kHitHeaderWords) break;
        const GLuint* record = &selectBuffer[pos];
        pos += kHitHeaderWords + nameCount;
        if (nameCount != kPickNameCount) continue;
        const GLuint modelName = record[3];
        const GLuint elementName = record[4];
        if (modelName >= pickModels.size()) continue;
        data->appendEntry(pickModels[modelName], static_cast<int>(elementName / kElementKinds),
                          elementTypeOfKind(elementName % kElementKinds),
                          record[1] / kMaxSelectDepth, record[2] / kMaxSelectDepth);
    }
}

// --- window and space conversions -----------------------------------------

vz_Matrix vz_GraphicsEngine::computeViewProjection() {
    if (!viewportSet) {
        // GL starts with the viewport of the whole drawable.
        viewport[2] = viewWidth;
        viewport[3] = viewHeight;
    }
    if (displayLink == nullptr) return loadedProjection;
    return loadedProjection * vz_ViewState::viewMatrix(displayLink->getCamera());
}

vz_Matrix vz_GraphicsEngine::getViewProjection(int viewportOut[4]) {
    const vz_Matrix m = computeViewProjection();
    for (int i = 0; i < 4; ++i) viewportOut[i] = viewport[i];
    return m;
}

bool vz_GraphicsEngine::windowToLine(double x, double y, vz_Vector* nearPoint,
                                     vz_Vector* farPoint) {
    vz_Matrix m = computeViewProjection();
    // An empty view has no window points to convert.
    if (viewport[2] <= 0 || viewport[3] <= 0) return false;
    if (!m.invert()) return false;
    const double flippedY = viewHeight - y - 1.0;
    const double nx = (x - viewport[0]) * 2.0 / viewport[2] - 1.0;
    const double ny = (flippedY - viewport[1]) * 2.0 / viewport[3] - 1.0;
    vz_Vector nearP;
    vz_Vector farP;
    if (!projectHomogeneous(m, vz_HVector(nx, ny, -1.0, 1.0), &nearP)) return false;
    if (!projectHomogeneous(m, vz_HVector(nx, ny, 1.0, 1.0), &farP)) return false;
    *nearPoint = nearP;
    *farPoint = farP;
    return true;
}

bool vz_GraphicsEngine::windowToPlane(double x, double y, const vz_Plane& plane, vz_Vector* out) {
    if (displayLink == nullptr || out == nullptr) return false;
    if (contextGeneration > 2) applyViewProjection();
    vz_Vector nearPoint;
    vz_Vector farPoint;
    if (!windowToLine(x, y, &nearPoint, &farPoint)) return false;
    return plane.intersectLine(nearPoint, farPoint, out);
}

bool vz_GraphicsEngine::windowToSpace(double x, double y, double distance, vz_Vector* out) {
    if (displayLink == nullptr || out == nullptr) return false;
    if (contextGeneration > 2) applyViewProjection();
    vz_Vector nearPoint;
    vz_Vector farPoint;
    if (!windowToLine(x, y, &nearPoint, &farPoint)) return false;
    vz_Vector direction = farPoint - nearPoint;
    if (!direction.unitize()) return false;
    const vz_Model* camera = displayLink->getCamera();
    const vz_Vector base = camera != nullptr ? camera->getGlobalPos() : vz_Vector();
    *out = base + direction * distance;
    return true;
}

bool vz_GraphicsEngine::spaceToWindow(const vz_Vector& position, vz_Vector* out) {
    if (out == nullptr) return false;
    if (contextGeneration > 2) applyViewProjection();
    const vz_Matrix m = computeViewProjection();
    if (viewport[2] <= 0 || viewport[3] <= 0) return false;
    vz_Vector r;
    if (!projectHomogeneous(m, vz_HVector(position, 1.0), &r)) return false;
    *out = vz_Vector(viewport[0] + viewport[2] * (r.x + 1.0) / 2.0,
                     viewport[1] + viewHeight - 1.0 - viewport[3] * (r.y + 1.0) / 2.0,
                     (r.z + 1.0) / 2.0);
    return true;
}

// --- capture ----------------------------------------------------------------

bool vz_GraphicsEngine::captureImage(vz_Image* image, bool fromBackBuffer) {
    if (image == nullptr) return false;
    if (image->getWidth() != viewWidth || image->getHeight() != viewHeight) {
        if (!image->resizeImage(viewWidth, viewHeight, true)) return false;
    }
    if (viewWidth <= 0 || viewHeight <= 0) return true;

    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    if (fromBackBuffer || !doubleBuffered) {
        // A single-buffered context draws straight into the front buffer,
        // which then holds the picture and can be read as it is.
        glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
        readPixelsInto(image);
        return true;
    }
    // The picture on show, without drawing the scene again: the kept frame,
    // or what the front buffer returns.
    if (keepShownFrame && shownWidth == viewWidth && shownHeight == viewHeight &&
        !shownFrame.empty()) {
        storeRgbRows(shownFrame, image);
        return true;
    }
    glReadBuffer(GL_FRONT);
    readPixelsInto(image);
    return true;
}

void vz_GraphicsEngine::setKeepShownFrame(bool on) {
    keepShownFrame = on;
    if (!on) {
        std::vector<std::uint8_t>().swap(shownFrame);
        shownWidth = shownHeight = 0;
    }
}

void vz_GraphicsEngine::readPixelsInto(vz_Image* image) {
    readRgbRows(readBuffer);
    storeRgbRows(readBuffer, image);
}

void vz_GraphicsEngine::readRgbRows(std::vector<std::uint8_t>& rows) {
    const std::size_t rowBytes = static_cast<std::size_t>(viewWidth) * 3;
    // Zero-filled, so rows beyond a smaller drawable read as black rather
    // than as the previous capture.
    rows.assign(rowBytes * static_cast<std::size_t>(viewHeight), 0);
    // The buffer is sized for tightly packed rows; the pack state must say
    // so even when the view's GL set-up has not run on this context yet.
    GLint alignment = 4;
    GLint rowLength = 0;
    GLint skipRows = 0;
    GLint skipPixels = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, viewWidth, viewHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
}

void vz_GraphicsEngine::storeRgbRows(const std::vector<std::uint8_t>& rows, vz_Image* image) const {
    const std::size_t rowBytes = static_cast<std::size_t>(viewWidth) * 3;
    // GL rows run bottom-up; the image counts rows from the top.
    for (int i = 0; i < viewHeight; ++i) {
        const std::uint8_t* row = &rows[rowBytes * static_cast<std::size_t>(i)];
        const int imageRow = viewHeight - i - 1;
        for (int j = 0; j < viewWidth; ++j) {
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(j);
            image->setRGB(j, imageRow, p[0], p[1], p[2]);
        }
    }
}
