// SPDX-License-Identifier: MIT
#include <vz/scene/vz_DisplayLink.h>

#include <initializer_list>

#include <vz/base/vz_IDAdmin.h>
#include <vz/base/vz_Revision.h>
#include <vz/shape/vz_Shape.h>

namespace {

// The kind is read from the attached shape at the moment of the call; a model without a shape
// counts as an ordinary one.
bool isLightModel(const vz_Model* model) {
    const vz_Shape* shape = model->getAttachedShape();
    return shape && shape->getType() == VZ_LIGHT;
}

// Without a global ID admin the link gets ID 0.
int takeDisplayID() {
    vz_IDAdmin* ids = getGlobalIDAdmin();
    return ids ? ids->takeID() : 0;
}

// Copies the values of `source` into the storage of its kind and returns that
// storage, or null when the source is of no known kind. The kind's own
// setters run, so invalid perspective values are reported and not taken.
vz_ProjectBase* copyProjection(const vz_ProjectBase* source, vz_Perspective& perspective,
                               vz_Frustum& frustum, vz_Ortho& ortho) {
    // The mode picks the branch and the cast confirms the kind. Null tells the caller to keep the
    // projection it has.
    switch (source->getProjectionMode()) {
        case VZ_PROJECTION_PERSPECTIVE:
            // A plain vz_ProjectBase may carry mode 1 without being a perspective.
            if (auto* p = dynamic_cast<const vz_Perspective*>(source)) {
                perspective.setParameters(p->getFovy(), p->getNear(), p->getFar());
                // Returned whether or not the setter took the values, so after a refusal the
                // caller still switches to this storage, with the values it held before.
                return &perspective;
            }
            return nullptr;
        case VZ_PROJECTION_FRUSTUM:
            if (auto* f = dynamic_cast<const vz_Frustum*>(source)) {
                frustum.setParameters(f->getLeft(), f->getRight(), f->getBottom(), f->getTop(),
                                      f->getNear(), f->getFar());
                return &frustum;
            }
            return nullptr;
        case VZ_PROJECTION_ORTHO:
            if (auto* o = dynamic_cast<const vz_Ortho*>(source)) {
                ortho.setParameters(o->getLeft(), o->getRight(), o->getBottom(), o->getTop(),
                                    o->getNear(), o->getFar());
                return &ortho;
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// Guards every index into the two-element eye arrays.
bool isEye(int eye) { return eye == 0 || eye == 1; }

}  // namespace

vz_DisplayLink::vz_DisplayLink()
    : vz_BaseObject(VZ_DISPLAYLINK),
      displayID(takeDisplayID()),
      camera(&defaultCamera),
      projection(&perspective),
      listRevision(vz_Revision::fresh()) {
    // Needs projection to be set already, because both eyes take over that pointer.
    resetStereo();
}

vz_DisplayLink::~vz_DisplayLink() {
    // Watchers are told first, while the lists, cameras and projections can still be read.
    watchers.notifyAll([this](vz_DisplayLinkWatcher* watcher) { watcher->displayLinkDestroyed(this); });
    // Every model the link points to forgets it, so none calls back later.
    std::vector<vz_Model*> held = models.take();
    for (vz_IndexedList<vz_Model, vz_ModelListSlot>* list : {&lights, &overlays}) {
        const std::vector<vz_Model*> taken = list->take();
        held.insert(held.end(), taken.begin(), taken.end());
    }
    // A model with several roles, say camera and overlay, is in held more than once, and
    // removeWatcher then runs for it each time.
    held.push_back(camera);
    held.push_back(eyeCameras[0]);
    held.push_back(eyeCameras[1]);
    camera = &defaultCamera;
    eyeCameras[0] = eyeCameras[1] = nullptr;
    for (vz_Model* model : held) {
        if (model && model != &defaultCamera) model->removeWatcher(this);
    }
    if (vz_IDAdmin* ids = getGlobalIDAdmin()) ids->releaseID(displayID);
}

// The default camera is a member and goes away with the link, so it is not watched. A model may
// pass here once per role, yet releaseIfUnused unregisters it with a single call: the code relies
// on a registration being kept once, not counted.
void vz_DisplayLink::watch(vz_Model* model) {
    if (model && model != &defaultCamera) model->addWatcher(this);
}

bool vz_DisplayLink::holds(const vz_Model* model) const {
    return camera == model || eyeCameras[0] == model || eyeCameras[1] == model ||
           models.contains(model) || lights.contains(model) || overlays.contains(model);
}

// Call this only after the role has been cleared, or holds still finds the model and it stays
// registered. A model that is both camera and overlay keeps its registration when the overlay is
// removed, since the camera still matches.
void vz_DisplayLink::releaseIfUnused(vz_Model* model) {
    if (model && model != &defaultCamera && !holds(model)) model->removeWatcher(this);
}

void vz_DisplayLink::modelDestroyed(vz_Model* model) {
    models.remove(model);
    lights.remove(model);
    overlays.remove(model);
    listRevision = vz_Revision::fresh();
    // The camera falls back to the default and so is not left null, while an eye camera may be
    // null.
    if (camera == model) camera = &defaultCamera;
    for (vz_Model*& eye : eyeCameras) {
        if (eye == model) eye = nullptr;
    }
}

void vz_DisplayLink::addModel(vz_Model* model) {
    if (!model) return;
    (isLightModel(model) ? lights : models).moveToEnd(model);
    listRevision = vz_Revision::fresh();
    watch(model);
}

void vz_DisplayLink::removeModel(vz_Model* model) {
    // Both lists are tried, so a model whose shape changed kind after it was added is still found.
    lights.remove(model);
    models.remove(model);
    listRevision = vz_Revision::fresh();
    releaseIfUnused(model);
}

void vz_DisplayLink::removeAllModels() {
    std::vector<vz_Model*> dropped = lights.take();
    const std::vector<vz_Model*> ordinary = models.take();
    dropped.insert(dropped.end(), ordinary.begin(), ordinary.end());
    listRevision = vz_Revision::fresh();
    // Runs once both lists are emptied, so only a camera, eye or overlay role can keep a model
    // registered.
    for (vz_Model* model : dropped) releaseIfUnused(model);
}

void vz_DisplayLink::addOverlayModel(vz_Model* model) {
    // A light is refused as an overlay, and the list revision stays as it was.
    if (!model || isLightModel(model)) return;
    overlays.moveToEnd(model);
    listRevision = vz_Revision::fresh();
    watch(model);
}

void vz_DisplayLink::removeOverlayModel(vz_Model* model) {
    overlays.remove(model);
    listRevision = vz_Revision::fresh();
    releaseIfUnused(model);
}

void vz_DisplayLink::removeAllOverlayModels() {
    const std::vector<vz_Model*> dropped = overlays.take();
    listRevision = vz_Revision::fresh();
    for (vz_Model* model : dropped) releaseIfUnused(model);
}

void vz_DisplayLink::setCamera(vz_Model* model) {
    vz_Model* previous = camera;
    camera = model ? model : &defaultCamera;
    watch(camera);
    // The new camera is stored before the old one is released. Setting the same camera again
    // therefore leaves it registered, because holds matches it.
    releaseIfUnused(previous);
}

void vz_DisplayLink::setProjection(const vz_ProjectBase* p) {
    if (!p) return;
    if (vz_ProjectBase* copy = copyProjection(p, perspective, frustum, ortho)) projection = copy;
    // Counts up even when the source was of no known kind and the projection stayed the same.
    ++projectionRevision;
}

void vz_DisplayLink::setStereoCamera(int eye, vz_Model* model) {
    if (!isEye(eye)) return;
    vz_Model* previous = eyeCameras[eye];
    // Null is allowed and clears the eye; watch ignores it.
    eyeCameras[eye] = model;
    watch(model);
    releaseIfUnused(previous);
}

vz_Model* vz_DisplayLink::getStereoCamera(int eye) const {
    return isEye(eye) ? eyeCameras[eye] : nullptr;
}

void vz_DisplayLink::setStereoProjection(int eye, const vz_ProjectBase* p) {
    if (!isEye(eye)) return;
    if (!p) {
        // The eye shares the main projection's storage instead of copying it, so later values of
        // that same kind show through.
        eyeProjections[eye] = projection;
        return;
    }
    if (vz_ProjectBase* copy =
            copyProjection(p, eyePerspectives[eye], eyeFrusta[eye], eyeOrthos[eye])) {
        eyeProjections[eye] = copy;
    }
}

vz_ProjectBase* vz_DisplayLink::getStereoProjection(int eye) const {
    return isEye(eye) ? eyeProjections[eye] : nullptr;
}

void vz_DisplayLink::resetStereo() {
    vz_Model* previous[2] = {eyeCameras[0], eyeCameras[1]};
    // Both eyes are cleared before either release, so holds can no longer match a model through
    // the other eye.
    eyeCameras[0] = eyeCameras[1] = nullptr;
    eyeProjections[0] = eyeProjections[1] = projection;
    releaseIfUnused(previous[0]);
    releaseIfUnused(previous[1]);
}

void vz_DisplayLink::resetDisplay() {
    removeAllModels();
    removeAllOverlayModels();
    setCamera(nullptr);
    // Must come before resetStereo, which hands this pointer to both eyes.
    projection = &perspective;
    ++projectionRevision;
    resetStereo();
}
