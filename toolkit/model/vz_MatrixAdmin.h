// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/math/vz_Angle.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Vector.h>

// The placement of a movable object: position, orientation and scale.
//
// The orientation is kept three ways at once — a unit direction vector, a unit
// up vector and a heading/pitch/bank triple — and a rigid matrix
// Trans(position) * Euler(angle) is cached for the matrix queries. Every
// successful call leaves all three consistent; a refused call reports through
// putError (class "vz_MatrixAdmin"), returns false and changes nothing.
//
// "gl" operations work in the coordinates of the position (the parent's when
// the object hangs under another model); "lo" operations work in the object's
// own axes. Scale is held apart and enters only getTransform() and the
// scaled local frame of loRotate. Angles are radians.
class VZ_EXPORT vz_MatrixAdmin : public vz_BaseObject {
   public:
    // At the origin, looking along -z with +y up, unscaled, of the given kind.
    explicit vz_MatrixAdmin(vz_ObjectType type = VZ_BASEOBJECT);
    // Virtual for the placed classes (vz_Model, cameras); nothing to release.
    virtual ~vz_MatrixAdmin() = default;

    // --- placement -----------------------------------------------------
    // Moves to the point, or by the offset, in parent coordinates (world
    // coordinates without a parent). Always true.
    bool glPlace(const vz_Vector& point);
    bool glPlace(double x, double y, double z);
    bool glShift(const vz_Vector& offset);
    bool glShift(double x, double y, double z);
    // The offset is turned by the orientation; scale does not apply.
    bool loShift(const vz_Vector& offset);
    bool loShift(double x, double y, double z);

    // --- orientation ---------------------------------------------------
    // Sets the orientation from heading, pitch and bank (radians); the
    // direction and up vectors follow.
    bool glSetAngle(const vz_Angle& a);
    bool glSetAngle(double head, double pitch, double bank);
    // Turns by the triple taken relative to the current orientation.
    bool loSetAngle(const vz_Angle& a);
    bool loSetAngle(double head, double pitch, double bank);
    // Aim the direction at a point, keeping the bank.
    bool glFocus(const vz_Vector& point);
    bool glFocus(double x, double y, double z);
    // The point is relative to the object, in its unscaled local axes.
    bool loFocus(const vz_Vector& point);
    bool loFocus(double x, double y, double z);
    // Sets the direction alone; the up vector is neither changed nor tested.
    bool glVec(const vz_Vector& dir);
    bool glVec(double x, double y, double z);
    // Sets the up vector (unitized; the bank follows from it, the direction
    // stays): in parent coordinates, or with loUpvec in the object's own axes.
    // Refused with a report: a null vector, and one along the direction
    // ("Up Vector Parallel Error.").
    bool glUpvec(const vz_Vector& up);
    bool glUpvec(double x, double y, double z);
    bool loUpvec(const vz_Vector& up);
    bool loUpvec(double x, double y, double z);

    // --- orbiting ------------------------------------------------------
    // glRotate / loRotate move the position only; the ...WithVec forms turn
    // the direction and up vectors with it. An axis value outside X..Z turns
    // by nothing. The A/B forms turn right-handed about the line A->B.
    bool glRotate(const vz_Vector& origin, vz_Axis axis, double theta);
    bool glRotate(double ox, double oy, double oz, vz_Axis axis, double theta);
    bool glRotate(const vz_Vector& a, const vz_Vector& b, double theta);
    bool glRotate(double ax, double ay, double az, double bx, double by, double bz, double theta);
    // The local frame is scaled by the object's own scale.
    bool loRotate(const vz_Vector& origin, vz_Axis axis, double theta);
    bool loRotate(double ox, double oy, double oz, vz_Axis axis, double theta);
    bool loRotate(const vz_Vector& a, const vz_Vector& b, double theta);
    bool loRotate(double ax, double ay, double az, double bx, double by, double bz, double theta);
    // The same, also turning the direction and up vectors, in parent
    // coordinates.
    bool glRotateWithVec(const vz_Vector& origin, vz_Axis axis, double theta);
    bool glRotateWithVec(double ox, double oy, double oz, vz_Axis axis, double theta);
    bool glRotateWithVec(const vz_Vector& a, const vz_Vector& b, double theta);
    bool glRotateWithVec(double ax, double ay, double az, double bx, double by, double bz,
                         double theta);
    // Unlike loRotate, the local frame here is unscaled.
    bool loRotateWithVec(const vz_Vector& origin, vz_Axis axis, double theta);
    bool loRotateWithVec(double ox, double oy, double oz, vz_Axis axis, double theta);
    bool loRotateWithVec(const vz_Vector& a, const vz_Vector& b, double theta);
    bool loRotateWithVec(double ax, double ay, double az, double bx, double by, double bz,
                         double theta);

    // --- scale ---------------------------------------------------------
    // Factors (or products) of magnitude below kScaleTolerance are refused.
    // An axis value outside X..Z changes nothing and succeeds.
    bool setScale(double s);
    bool setScale(double s, vz_Axis axis);
    bool setScale(double x, double y, double z);
    bool prdScale(double s);
    bool prdScale(double s, vz_Axis axis);
    bool prdScale(double x, double y, double z);

    // --- queries -------------------------------------------------------
    // Position in parent coordinates, unit direction and up vectors, the
    // heading/pitch/bank triple in radians, and the uniform scale factor.
    vz_Vector getPos() const { return position.getXYZ(); }
    vz_Vector getDirVec() const { return dirVec.getXYZ(); }
    vz_Vector getUpDirVec() const { return upVec.getXYZ(); }
    vz_Angle getOrientation() const { return angle; }
    double getScaleFactor() const { return scaleAll; }
    // The scale factor along one axis, apart from the uniform one.
    double getAxisScale(vz_Axis axis) const;  // 0.0 for an unknown axis
    // Whether some scale factor differs from 1 (by kEqualityTolerance or
    // more).
    bool isScaled() const { return scaled; }
    // rigid * Scale(scaleAll * scaleX, scaleAll * scaleY, scaleAll * scaleZ).
    vz_Matrix getTransform() const;
    // The inverse of getTransform().
    vz_Matrix getInvTransform() const;  // general (LU) inverse
    // The rigid placement Trans(position) * Euler(angle), without scale, and
    // its inverse.
    vz_OrthoMatrix getRigidTransform() const { return rigid; }
    vz_OrthoMatrix getInvRigidTransform() const { return rigid.getRigidInverse(); }
    // The stamp of the latest change of position, orientation or scale (and,
    // for a model, of its parent), from vz_Revision's PLACEMENT kind. A
    // model's world transform is unchanged since stamp s when neither it
    // nor any ancestor has a revision above s. Each change is also
    // journalled (vz_PlacementJournal), so a cache can ask which objects
    // moved since s without reading every object's stamp.
    std::uint64_t getPlacementRevision() const { return placementRevision; }

    // Writes heading and pitch of dir into out; out.bank is left alone. A null
    // dir is reported and leaves out unchanged.
    static void VectorToHeadPitch(vz_Angle& out, const vz_Vector& dir);
    // The rule by which the object derives its angle from its vectors: head
    // and pitch from dir (kept from out when dir is null), bank from up.
    static void vectorsToAngle(vz_Angle& out, const vz_Vector& dir, const vz_Vector& up);
    // Turns points by theta about the line through a with direction a->b,
    // counter-clockwise seen from b toward a. The caller ensures a != b.
    static vz_OrthoMatrix lineRotationMatrix(const vz_Vector& a, const vz_Vector& b, double theta);

   protected:
    // Internal steps, also used by derived classes that set fields directly.
    // Re-derives the angle from the vectors when asked, then rebuilds rigid.
    void refreshTransform(bool recalcAngle);
    // Re-derives the scaled flag from the factors.
    void refreshScaleFlag();
    // Stamps a change of the placement; refreshTransform calls it, and so
    // must whatever else changes the world transform (a new parent).
    void notePlacementChange();
    // One form of the orientation derived from the other.
    void vectorsFromAngle();  // dirVec and upVec from the angle
    void angleFromVectors();  // the angle from dirVec and upVec
    // A local direction turned by the current orientation (no scale, no shift).
    vz_Vector toGlobalDirection(const vz_Vector& v) const;

    // Trans(position) * Euler(angle), no scale; refreshTransform keeps it
    // and rebuilds the rotation block only when the angle changed.
    vz_OrthoMatrix rigid;
    // The placement, kept consistent by every operation: the position (w = 1)
    // and the unit direction and up vectors (w = 0) in parent coordinates, the
    // heading/pitch/bank triple, the uniform and the per-axis scale factors.
    vz_HVector position{0.0, 0.0, 0.0, 1.0};
    vz_HVector dirVec{0.0, 0.0, -1.0, 0.0};  // w is reset to 0 before every product
    vz_HVector upVec{0.0, 1.0, 0.0, 0.0};
    vz_Angle angle;
    double scaleAll = 1.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double scaleZ = 1.0;
    bool scaled = false;  // some factor differs from 1 by kEqualityTolerance or more
    // Stamped by every change of the fields above (all go through
    // refreshTransform) and by parent changes; see getPlacementRevision.
    std::uint64_t placementRevision = 0;

   private:
    // Stores buildEuler(angle)'s rotation block e (row by row) in rigid.
    void setRotationBlock(const double e[9]);

    // The angle rigid's rotation block was built from; compared bit for bit
    // with angle by refreshTransform. Declared after angle and rigid, whose
    // initial values (zero angle, identity) agree.
    vz_Angle rigidAngle;

    bool rotateAboutLine(const vz_Vector& a, const vz_Vector& b, double theta, int code);
    bool loRotateAboutLine(const vz_Vector& a, const vz_Vector& b, double theta, int code);
    bool glRotateWithVecAboutLine(const vz_Vector& a, const vz_Vector& b, double theta, int code);
    bool loRotateWithVecAboutLine(const vz_Vector& a, const vz_Vector& b, double theta, int code);
    // Applies M to the position and, when turning, to both direction vectors.
    void transformPlacement(const vz_OrthoMatrix& M, bool turnVectors);
};
