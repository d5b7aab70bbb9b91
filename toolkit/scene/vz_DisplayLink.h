// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/base/vz_WatcherList.h>
#include <vz/model/vz_Model.h>
#include <vz/base/vz_IndexedList.h>
#include <vz/scene/vz_Projection.h>

class vz_DisplayLink;

// Something that keeps a plain pointer to a display link (a view showing it).
// The link calls displayLinkDestroyed while it is being destroyed; the holder
// must then drop its pointer.
class VZ_EXPORT vz_DisplayLinkWatcher {
public:
    // Called once, from the link's destructor, before the link lets go of its
    // models; the holder must not use the link after returning.
    virtual void displayLinkDestroyed(vz_DisplayLink* link) = 0;

protected:
    // Not deleted through this interface.
    ~vz_DisplayLinkWatcher() = default;
};

// What a view draws: ordinary, light and overlay models in drawing order, the
// camera, the current projection and the per-eye cameras and projections of
// stereo drawing. The link never owns the models or cameras registered in it.
// It registers with each of them instead: a model destroyed while registered
// leaves every list and stops being the camera or an eye camera, so the link
// never points at a destroyed model.
//
// Not copyable: the default camera and the projections are the link's own
// members that its pointers refer to, and the display id is returned to the
// process-wide allocator exactly once.
class VZ_EXPORT vz_DisplayLink : public vz_BaseObject, private vz_ModelWatcher {
public:
    // Empty lists, the link's own default camera (at the origin, looking down
    // -z) and a default perspective current. Takes a fresh display id.
    vz_DisplayLink();
    // Tells every watcher, then unregisters from every model it points to and
    // returns its display id.
    virtual ~vz_DisplayLink();
    vz_DisplayLink(const vz_DisplayLink&) = delete;
    vz_DisplayLink& operator=(const vz_DisplayLink&) = delete;

    // A light-shaped model goes to the lights list, any other to the models
    // list. Adding a model again moves it to the end of its list.
    void addModel(vz_Model* model);
    // Removing a model that is not listed does nothing; a removed model is no
    // longer watched unless the camera or an eye camera still holds it.
    void removeModel(vz_Model* model);
    // Empties the models and lights lists (overlays stay).
    void removeAllModels();
    // Overlays are drawn last, without depth testing; lights are refused.
    void addOverlayModel(vz_Model* model);
    // Removing an overlay that is not listed does nothing.
    void removeOverlayModel(vz_Model* model);
    // Empties the overlay list.
    void removeAllOverlayModels();

    // Adding, removing and the end of a model cost O(1) expected time
    // however long the lists are; reading a list after removals squeezes
    // out their holes once. A reference kept from an earlier reading shows
    // a model removed since as a null entry until a list is read again.
    const std::vector<vz_Model*>& getModels() const { return models.items(); }
    // Models whose shape is a vz_Light; their lights are set before any model
    // is drawn.
    const std::vector<vz_Model*>& getLightModels() const { return lights.items(); }
    // Overlay models, drawn after everything else.
    const std::vector<vz_Model*>& getOverlayModels() const { return overlays.items(); }
    // A stamp (vz_Revision::fresh) renewed by every change of the model and
    // overlay lists, a destroyed model leaving them included. Stamps are
    // unique in the process, so a link made where a destroyed one stood
    // never repeats its revision.
    std::uint64_t getListRevision() const { return listRevision; }

    // Null selects the link's own default camera again; so does the end of
    // the camera model.
    void setCamera(vz_Model* model);
    // Never null: the caller's camera model or the link's own default camera.
    vz_Model* getCamera() const { return camera; }

    // Copies the values of a perspective, frustum or ortho into the link's
    // own projection of that kind and makes it current. Every non-null call
    // advances the projection revision, so views re-apply the projection.
    void setProjection(const vz_ProjectBase* p);
    // The current projection: the link's own perspective, frustum or ortho,
    // owned by the link (never the object given to setProjection). Not null.
    vz_ProjectBase* getProjection() const { return projection; }
    // Advanced by setProjection and resetDisplay; views compare it with the
    // value they applied last.
    int getProjectionRevision() const { return projectionRevision; }
    // The link's id, unique among living links; ids of destroyed links are
    // reused.
    int getDisplayID() const { return displayID; }

    // Eyes are 0 (left) and 1 (right); other eyes are ignored or give null.
    void setStereoCamera(int eye, vz_Model* model);
    // Null when the eye has no camera of its own; it then sees through the
    // link's camera.
    vz_Model* getStereoCamera(int eye) const;
    // Null makes the eye use the current projection.
    void setStereoProjection(int eye, const vz_ProjectBase* p);
    // The eye's projection, owned by the link; null for an eye other than 0 or 1.
    vz_ProjectBase* getStereoProjection(int eye) const;
    // Drops both eye cameras and makes both eyes use the current projection.
    void resetStereo();
    // Whether stereo drawing draws the overlays through each eye's camera and
    // projection (the default) or, alike in both eyes, through the link's own
    // camera and projection.
    void setOverlayPerEye(bool on) { overlayPerEye = on; }
    bool isOverlayPerEye() const { return overlayPerEye; }

    // Empties the lists, restores the default camera and the own perspective.
    void resetDisplay();

    // For holders of plain pointers to the link (vz_Window::attachScene
    // registers the view); see vz_DisplayLinkWatcher.
    void addWatcher(vz_DisplayLinkWatcher* watcher) { watchers.add(watcher); }
    // Removing a watcher that was not added does nothing.
    void removeWatcher(vz_DisplayLinkWatcher* watcher) { watchers.remove(watcher); }

private:
    // A model destroyed while registered leaves every list and pointer here.
    void modelDestroyed(vz_Model* model) override;
    // Registers the link with a model it now points to.
    void watch(vz_Model* model);
    // Drops the registration once no list or camera pointer holds the model.
    void releaseIfUnused(vz_Model* model);
    bool holds(const vz_Model* model) const;

    // The three lists, the camera and the eye cameras hold plain pointers to
    // models the link does not own. The link is registered with every model
    // it points to (except its own default camera), and a destroyed model
    // removes itself from all of them; the link in turn unregisters when it
    // drops its last pointer to a model and when it is destroyed.
    // Each model keeps its position in the first of these lists (of any
    // link) that takes it, so that its removal and its end touch only the
    // model and its entry.
    vz_IndexedList<vz_Model, vz_ModelListSlot> models;    // not owned
    vz_IndexedList<vz_Model, vz_ModelListSlot> lights;    // not owned
    vz_IndexedList<vz_Model, vz_ModelListSlot> overlays;  // not owned
    int displayID;
    vz_Model defaultCamera;
    vz_Model* camera;             // not owned; the default camera or a caller's model
    vz_ProjectBase* projection;   // one of the three below
    vz_Perspective perspective;
    vz_Frustum frustum;
    vz_Ortho ortho;
    int projectionRevision = 0;
    std::uint64_t listRevision;  // see getListRevision
    vz_Model* eyeCameras[2] = {nullptr, nullptr};  // not owned
    vz_ProjectBase* eyeProjections[2];             // own storage or the current projection
    vz_Perspective eyePerspectives[2];
    vz_Frustum eyeFrusta[2];
    vz_Ortho eyeOrthos[2];
    bool overlayPerEye = true;
    // Views showing the link; each is told when the link is destroyed.
    vz_WatcherList<vz_DisplayLinkWatcher> watchers;
};
