// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_ListSlot.h>
#include <vz/base/vz_WatcherList.h>
#include <vz/math/vz_Angle.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_MatrixAdmin.h>
#include <vz/shape/vz_Shape.h>

class vz_Color;
class vz_Material;
class vz_Model;
class vz_TreeData;

// Something that keeps a plain pointer to a model (a display link listing it
// or using it as a camera). The model calls modelDestroyed at the start of
// its destruction, while it is still whole; the holder must then drop every
// pointer to it.
class VZ_EXPORT vz_ModelWatcher {
public:
    // Called once, at the start of the model's destruction while it is still
    // whole: the holder must drop every pointer to the model.
    virtual void modelDestroyed(vz_Model* model) = 0;

protected:
    // Holders are not destroyed through this interface.
    ~vz_ModelWatcher() = default;
};

// The slot policy of the display links' model lists (vz_IndexedList): each
// model's own slot, claimed by the first list that takes the model.
struct VZ_EXPORT vz_ModelListSlot {
    // The model's slot.
    static vz_ListSlot* of(const vz_Model* model);
};

// Which renderers draw a model. Bits combine with |; 0x08 and 0x10 modify
// face drawing only together with 0x04.
enum vz_DrawMode : std::uint32_t {
    // Nothing; points (the point renderer); lines (edges of face sets, line
    // sets); front faces.
    VZ_DRAW_NONE = 0x00,
    VZ_DRAW_POINTS = 0x01,
    VZ_DRAW_LINES = 0x02,
    VZ_DRAW_FACES = 0x04,
    // A face mode (VZ_DRAW_FACES included).
    VZ_DRAW_BACK_FACES = 0x0C,  // back faces only
    VZ_DRAW_BOTH_FACES = 0x14,  // front and back faces
    // Texture shapes (the texture renderer).
    VZ_DRAW_TEXTURE = 0x20,
};

// Draw modes combined.
constexpr vz_DrawMode operator|(vz_DrawMode a, vz_DrawMode b) {
    return static_cast<vz_DrawMode>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
// The bits two draw modes share.
constexpr vz_DrawMode operator&(vz_DrawMode a, vz_DrawMode b) {
    return static_cast<vz_DrawMode>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

// Where face, line and point colours come from.
enum vz_MaterialSource : std::int32_t {
    VZ_MATSRC_NONE = 0,   // nothing: the renderers draw nothing
    VZ_MATSRC_MODEL = 1,  // the model's effective material and colours
    VZ_MATSRC_SHAPE = 2,  // the shape's own palette
};

// A node of the scene graph: a placement carrying a shape, a material,
// optional line and point colours, and drawing switches. A model may hang
// under a parent model; it then inherits the parent's transform and, unless
// it has its own, the parent's material and colours.
class VZ_EXPORT vz_Model : public vz_MatrixAdmin, private vz_ShapeWatcher {
public:
    // The shape may be null; it picks the initial draw mode (see attachShape).
    explicit vz_Model(vz_Shape* shape = nullptr);
    // Every display link that lists the model forgets it first; then the
    // children are released where they stand in local terms and the model
    // leaves its parent; the shape is not deleted.
    ~vz_Model() override;
    // A copy would share the shape's draw state and the tree node.
    vz_Model(const vz_Model&) = delete;
    vz_Model& operator=(const vz_Model&) = delete;

    // Hooks for applications; they do nothing here. The engine calls
    // beforeDraw after the model's transform is applied and afterDraw before
    // it is removed; the texture renderer calls beforeTextureDraw with the GL
    // texture name of the texture shape about to be drawn.
    virtual void beforeDraw();
    virtual void afterDraw();
    virtual void beforeTextureDraw(unsigned int* textureName);

    // --- shape and drawing switches ----------------------------------------
    // A shape of a different kind than the current one (or the first shape)
    // also sets the kind's default draw mode; null keeps the draw mode. A
    // shape destroyed while attached leaves the model without a shape.
    void attachShape(vz_Shape* s);
    // The shape shown (not owned), or null.
    vz_Shape* getAttachedShape() const { return shape; }
    // Which renderers draw the model (vz_DrawMode bits; a shape's kind sets
    // its default). A change advances vz_Revision::DRAWING, as does one of
    // the pickable switch; attaching or losing a shape advances ATTACHMENT.
    void setDrawFlags(vz_DrawMode mode);
    vz_DrawMode getDrawFlags() const { return drawMode; }
    // Where the colours come from; VZ_MATSRC_MODEL at start.
    void setMaterialSource(vz_MaterialSource source) { materialSource = source; }
    vz_MaterialSource getMaterialSource() const { return materialSource; }
    // Point size and line width in pixels (1 at start); values up to
    // kScaleTolerance are ignored.
    void setPointSize(double size);
    double getPointSize() const { return pointSize; }
    void setLineWidth(double width);
    double getLineWidth() const { return lineWidth; }
    // Whether the model takes part in picking (false at start); a change
    // advances vz_Revision::DRAWING.
    void setPickable(bool flag);
    bool isPickable() const { return pickable; }
    // Faces shaded with vertex normals instead of face normals (false at
    // start).
    void setSmoothShading(bool flag) { smoothShading = flag; }
    bool isSmoothShading() const { return smoothShading; }
    // Stored for solid-model shapes, whose elements are then walked in reverse
    // order (false at start); the face set renderers do not read it.
    void setDrawReversed(bool flag) { drawReversed = flag; }
    bool isDrawReversed() const { return drawReversed; }
    // Unique in the process, counted from 1; numbers are never reused.
    std::uint32_t getModelID() const { return id; }
    // A value of the application's, stored unchanged (0 at start); nothing in
    // the toolkit reads it.
    void setAuxValue(std::int32_t value) { auxValue = value; }
    std::int32_t getAuxValue() const { return auxValue; }

    // --- material and colours -------------------------------------------------
    // Copies the material; from then on the model no longer inherits one.
    void assignMaterial(const vz_Material& m);
    // The model's own material (owned by it, always present): the effective
    // one once assigned, and for a model without a parent.
    vz_Material* getOwnMaterial() { return material.get(); }
    const vz_Material* getOwnMaterial() const { return material.get(); }
    // The own material once assigned; otherwise the nearest ancestor's
    // assigned material, or the root's own one.
    vz_Material* getEffectiveMaterial();
    const vz_Material* getEffectiveMaterial() const;
    // Only red, green and blue are taken; the stored alpha is 1. A null
    // pointer is ignored; out-of-range values are refused by vz_Color.
    void assignLineColor(const vz_Color* color);
    void assignLineColor(float r, float g, float b);
    // The own line colour (owned by the model), null until one is assigned.
    vz_Color* getOwnLineColor() { return lineColor.get(); }
    const vz_Color* getOwnLineColor() const { return lineColor.get(); }
    // The nearest own line colour up the parent chain, or null.
    vz_Color* getEffectiveLineColor();
    const vz_Color* getEffectiveLineColor() const;
    // The same for points: the own point colour, the nearest own point colour
    // up the parent chain (or null).
    void assignPointColor(const vz_Color* color);
    void assignPointColor(float r, float g, float b);
    vz_Color* getOwnPointColor() { return pointColor.get(); }
    const vz_Color* getOwnPointColor() const { return pointColor.get(); }
    vz_Color* getEffectivePointColor();
    const vz_Color* getEffectivePointColor() const;

    // --- snapshot and contact tests --------------------------------------------
    // Remembers position, world position and angle; scale is not part of it.
    void takeSnapshot();
    // Back to the snapshot; false when none was taken.
    bool restoreSnapshot();
    // Moves the pose to t of the way from the snapshot (t near 0) to the
    // current pose (t = 1), turning by slerp. False without a snapshot or for
    // t outside (0, 1]; repeated calls compound.
    bool restoreSnapshot(double t);
    // Radius of the bounding sphere of the contact tests, in world units (0
    // at start); radii <= 0 are ignored.
    void setBoundaryRadius(double radius);
    double getBoundaryRadius() const { return boundaryRadius; }
    // The bounding spheres at the current world positions touch or overlap.
    bool isTouching(const vz_Model* other) const;
    // The spheres come within reach anywhere on the line of relative motion
    // from the two snapshots to now; false unless both have snapshots.
    bool isSweptTouching(const vz_Model* other) const;
    // Earlier touching time, 0 at the snapshots and 1 now; 0 without both
    // snapshots or relative motion. Meaningful when isSweptTouching holds.
    double getSweptContactTime(const vz_Model* other) const;

    // --- model tree ------------------------------------------------------------
    // Hangs the model under parent (null detaches). With keepGlobal the world
    // pose is kept; otherwise the local placement is, now read in the
    // parent's frame. An existing parent is left first. False when parent is
    // the model itself or one of its descendants; the model then stays under
    // the root.
    bool setParentModel(vz_Model* parent, bool keepGlobal);
    // The parent model (not owned), or null under the root.
    vz_Model* getParentModel() const { return parent; }
    // Leaves the parent for the root; keepGlobal as for setParentModel.
    void detachFromParent(bool keepGlobal);
    // setParentModel(this, keepGlobal) on child; true for a null child.
    bool adoptChild(vz_Model* child, bool keepGlobal);
    // False unless this model is child's parent.
    bool releaseChild(vz_Model* child, bool keepGlobal);
    // Releases every child to the root; keepGlobal as for setParentModel.
    void releaseAllChildren(bool keepGlobal);
    // Null gives the first child, otherwise the sibling after prev; children
    // come in the order they were attached.
    vz_Model* nextChild(const vz_Model* prev) const;

    // --- holders of plain pointers ---------------------------------------------
    // Display links register here for every model they list; see
    // vz_ModelWatcher. Adding a registered holder again changes nothing.
    void addWatcher(vz_ModelWatcher* watcher) { watchers.add(watcher); }
    void removeWatcher(vz_ModelWatcher* watcher) { watchers.remove(watcher); }

    // World-coordinate queries through the parent chain. Ancestors' scale
    // enters the transform, positions and vectors (which are then not unit);
    // the rigid forms ignore all scale.
    vz_Matrix getGlobalTransform() const;
    vz_Matrix getGlobalInvTransform() const;
    vz_OrthoMatrix getGlobalRigidTransform() const;
    vz_OrthoMatrix getGlobalInvRigidTransform() const;
    vz_Vector getGlobalPos() const;
    vz_Vector getGlobalDirVec() const;
    vz_Vector getGlobalUpDirVec() const;
    vz_Angle getGlobalOrientation() const;

private:
    friend class vz_ModelTreeObject;
    friend struct vz_ModelListSlot;

    // Gives the model its node in the model tree on the first parent/child
    // operation. False only when the tree is already gone (at exit).
    bool ensureTreeNode();
    // Called when the model's node is destroyed, by whoever destroys it.
    void forgetTreeNode();
    // Re-places the model so that its transform equals the placement M
    // applied to the unit frame.
    void placeFromFrame(const vz_Matrix& m);
    // The attached shape is being destroyed: forget it.
    void shapeDestroyed(vz_Shape* s) override;

    std::unique_ptr<vz_Material> material;  // owned; always present
    std::unique_ptr<vz_Color> lineColor;    // owned; null until first assigned
    std::unique_ptr<vz_Color> pointColor;   // owned; null until first assigned
    // Not owned. The model is registered with its shape, which clears this
    // pointer when it is destroyed first.
    vz_Shape* shape = nullptr;
    vz_Model* parent = nullptr;       // not owned: a parent releases its children when destroyed
    vz_TreeData* treeNode = nullptr;  // not owned: the model tree owns its nodes
    bool materialAssigned = false;
    vz_DrawMode drawMode = VZ_DRAW_NONE;
    vz_MaterialSource materialSource = VZ_MATSRC_MODEL;
    double pointSize = 1.0;
    double lineWidth = 1.0;
    bool pickable = false;
    bool smoothShading = false;
    bool drawReversed = false;
    bool inTree = false;
    std::uint32_t id = 0;
    std::int32_t auxValue = 0;
    vz_HVector snapPosition{0.0, 0.0, 0.0, 1.0};
    vz_HVector snapGlobalPosition{0.0, 0.0, 0.0, 1.0};
    vz_Angle snapAngle;
    bool snapTaken = false;
    double boundaryRadius = 0.0;
    // Display links holding a pointer to the model; each is told when the
    // model is destroyed, so none lists a destroyed model.
    vz_WatcherList<vz_ModelWatcher> watchers;
    // The model's position in the one display-link list that claimed it
    // (see vz_ListSlot); bookkeeping of that list, hence mutable.
    mutable vz_ListSlot listSlot;
};

inline vz_ListSlot* vz_ModelListSlot::of(const vz_Model* model) { return &model->listSlot; }
