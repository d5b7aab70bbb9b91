// SPDX-License-Identifier: MIT
#include <vz/model/vz_MatrixAdmin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vz/base/vz_Error.h>
#include <vz/base/vz_Revision.h>
#include <vz/math/vz_Constants.h>
#include <vz/model/vz_PlacementJournal.h>
#include <vz/math/vz_Tolerance.h>

namespace {

const char* const kClass = "vz_MatrixAdmin";

// +-pi/2 by the sign of v, or 0 when v itself is negligible: the limit of
// atan2 when the other argument has vanished.
double quarterTurnOrZero(double v) {
    if (std::fabs(v) < kScaleTolerance) return 0.0;
    return v > 0.0 ? kPi / 2.0 : -kPi / 2.0;
}

vz_OrthoMatrix translation(const vz_Vector& v) {
    vz_OrthoMatrix t;
    t.buildTranslation(v);
    return t;
}

vz_OrthoMatrix rotation(double theta, vz_Axis axis) {
    vz_OrthoMatrix r;
    r.buildRotation(theta, axis);
    return r;
}

vz_OrthoMatrix euler(const vz_Angle& a) {
    vz_OrthoMatrix e;
    e.buildEuler(a);
    return e;
}

// T(o) * R * T(-o): the rotation about the axis through o, with the sums
// of the two full products less the terms that multiply a zero of the
// translations (which change no bit for finite values, see eulerBlock).
vz_OrthoMatrix rotationAbout(const vz_Vector& origin, vz_Axis axis, double theta) {
    const vz_OrthoMatrix r = rotation(theta, axis);
    const double o[3] = {origin.x, origin.y, origin.z};
    const double minus[3] = {-origin.x, -origin.y, -origin.z};
    vz_OrthoMatrix m;
    for (int row = 0; row < 3; ++row) {
        // B = T(o) * R: the rotation row, and 0 + o in the last column.
        const double b0 = 0.0 + r.m[4 * row], b1 = 0.0 + r.m[4 * row + 1];
        const double b2 = 0.0 + r.m[4 * row + 2], b3 = 0.0 + o[row];
        m.m[4 * row] = 0.0 + b0;
        m.m[4 * row + 1] = 0.0 + b1;
        m.m[4 * row + 2] = 0.0 + b2;
        m.m[4 * row + 3] = (((0.0 + b0 * minus[0]) + b1 * minus[1]) + b2 * minus[2]) + b3;
    }
    return m;
}

vz_HVector asPoint(const vz_HVector& h) {
    return vz_HVector(h.getXYZ(), 1.0);
}
vz_HVector asDirection(const vz_HVector& h) {
    return vz_HVector(h.getXYZ(), 0.0);
}

void reportZeroVector(const char* method, int code) {
    putError(kClass, method, code, "Zero-Vector Defined.");
}

void reportZeroScale(const char* method, int code) {
    putError(kClass, method, code, "Zero Scale Error.");
}

bool isZeroScale(double s) {
    return std::fabs(s) < kScaleTolerance;
}

// The rotation block of buildEuler(a) = RotY(-head) * RotX(pitch) *
// RotZ(-bank), row by row, computed with exactly the sums the two full 4 x 4
// products make, less the terms whose factor is one of the rotations'
// fixed zeros. For finite angles that changes no bit: a running sum that
// starts at +0 is never -0, so adding the +-0 of such a term leaves it as it
// is. The leading 0.0 + keeps the sign of zero the full product gives.
void eulerBlock(const vz_Angle& a, double e[9]) {
    const double c1 = std::cos(-a.head), s1 = std::sin(-a.head);
    const double c2 = std::cos(a.pitch), s2 = std::sin(a.pitch);
    const double c3 = std::cos(-a.bank), s3 = std::sin(-a.bank);
    // A = RotY(-head) * RotX(pitch); a10 is the fixed 0.
    const double a00 = 0.0 + c1, a01 = 0.0 + s1 * s2, a02 = 0.0 + s1 * c2;
    const double a11 = 0.0 + c2, a12 = 0.0 + -s2;
    const double a20 = 0.0 + -s1, a21 = 0.0 + c1 * s2, a22 = 0.0 + c1 * c2;
    // E = A * RotZ(-bank).
    e[0] = 0.0 + a00 * c3 + a01 * s3;
    e[1] = 0.0 + a00 * -s3 + a01 * c3;
    e[2] = 0.0 + a02;
    e[3] = 0.0 + a11 * s3;
    e[4] = 0.0 + a11 * c3;
    e[5] = 0.0 + a12;
    e[6] = 0.0 + a20 * c3 + a21 * s3;
    e[7] = 0.0 + a20 * -s3 + a21 * c3;
    e[8] = 0.0 + a22;
}

bool sameBits(const vz_Angle& a, const vz_Angle& b) {
    const double x[3] = {a.head, a.pitch, a.bank};
    const double y[3] = {b.head, b.pitch, b.bank};
    return std::memcmp(x, y, sizeof x) == 0;
}

}  // namespace

// refreshTransform(true) of the initial vectors (0, 0, -1) and (0, 1, 0)
// gives the angle (+0, +0, +0) and the identity with +0 off the diagonal,
// which is what angle and rigid already hold: only the stamp remains.
vz_MatrixAdmin::vz_MatrixAdmin(vz_ObjectType type) : vz_BaseObject(type), rigidAngle(angle) {
    notePlacementChange();
}

// --- internal steps ------------------------------------------------------

// rigid = Trans(position) * buildEuler(angle), updated in place: the full
// product's rotation block is buildEuler's own (every other term multiplies
// a zero of the translation) and its last column is 0 + position, so only
// a changed angle costs the rotation block again.
void vz_MatrixAdmin::refreshTransform(bool recalcAngle) {
    if (recalcAngle) angleFromVectors();
    if (!sameBits(angle, rigidAngle)) {
        double e[9];
        eulerBlock(angle, e);
        setRotationBlock(e);
    }
    rigid.m[3] = 0.0 + position.x;
    rigid.m[7] = 0.0 + position.y;
    rigid.m[11] = 0.0 + position.z;
    notePlacementChange();
}

void vz_MatrixAdmin::setRotationBlock(const double e[9]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rigid.m[4 * r + c] = e[3 * r + c];
    rigidAngle = angle;
}

void vz_MatrixAdmin::notePlacementChange() {
    placementRevision = vz_Revision::advance(vz_Revision::PLACEMENT);
    vz_PlacementJournal::record(this, placementRevision);
}

void vz_MatrixAdmin::refreshScaleFlag() {
    auto isOne = [](double f) { return std::fabs(f - 1.0) < kEqualityTolerance; };
    scaled = !(isOne(scaleAll) && isOne(scaleX) && isOne(scaleY) && isOne(scaleZ));
}

// buildEuler(angle) applied to (0, 0, -1, 0) and (0, 1, 0, 0): of each
// row's sum only the term of the one non-zero component is left. The block
// is the rigid matrix's too, so the refresh that follows need not build it.
void vz_MatrixAdmin::vectorsFromAngle() {
    double e[9];
    eulerBlock(angle, e);
    setRotationBlock(e);
    dirVec.set(0.0 + -e[2], 0.0 + -e[5], 0.0 + -e[8], 0.0);
    upVec.set(0.0 + e[1], 0.0 + e[4], 0.0 + e[7], 0.0);
}

void vz_MatrixAdmin::angleFromVectors() {
    vectorsToAngle(angle, dirVec.getXYZ(), upVec.getXYZ());
}

vz_Vector vz_MatrixAdmin::toGlobalDirection(const vz_Vector& v) const {
    double fresh[9];
    const double* e = fresh;
    if (sameBits(angle, rigidAngle)) {
        e = nullptr;  // the rigid matrix's rotation block is buildEuler(angle)'s
    } else {
        eulerBlock(angle, fresh);
    }
    auto at = [&](int r, int c) { return e ? e[3 * r + c] : rigid.m[4 * r + c]; };
    double out[3];
    for (int r = 0; r < 3; ++r) out[r] = ((0.0 + at(r, 0) * v.x) + at(r, 1) * v.y) + at(r, 2) * v.z;
    return vz_Vector(out[0], out[1], out[2]);
}

void vz_MatrixAdmin::VectorToHeadPitch(vz_Angle& out, const vz_Vector& dir) {
    vz_Vector unit(dir);
    if (!unit.unitize()) {
        putError(kClass, "VectorToHeadPitch", 1, "Zero Vector Error.");
        return;
    }
    // A vertical direction may come out of unitizing a hair beyond 1, which
    // would make asin return NaN and poison the whole placement.
    out.pitch = std::asin(std::clamp(unit.y, -1.0, 1.0));
    out.head = std::fabs(unit.z) < kScaleTolerance ? quarterTurnOrZero(unit.x)
                                                   : std::atan2(unit.x, -unit.z);
}

void vz_MatrixAdmin::vectorsToAngle(vz_Angle& out, const vz_Vector& dir, const vz_Vector& up) {
    VectorToHeadPitch(out, dir);
    // Undo heading and pitch; what is left of the up vector shows the bank
    // alone as (sin bank, cos bank, 0).
    // rolled = RotX(-pitch) * RotY(head) * (up, 0), with the sums of the
    // full products less the terms that multiply one of the rotations'
    // fixed zeros (no bit changes, see eulerBlock); z is not needed.
    const double c = std::cos(-out.pitch), s = std::sin(-out.pitch);
    const double ch = std::cos(out.head), sh = std::sin(out.head);
    const double p00 = 0.0 + ch, p01 = 0.0, p02 = 0.0 + sh;
    const double p10 = 0.0 + -s * -sh, p11 = 0.0 + c, p12 = 0.0 + -s * ch;
    const double rolledX = ((0.0 + p00 * up.x) + p01 * up.y) + p02 * up.z;
    const double rolledY = ((0.0 + p10 * up.x) + p11 * up.y) + p12 * up.z;
    out.bank = std::fabs(rolledY) < kScaleTolerance ? quarterTurnOrZero(rolledX)
                                                    : std::atan2(rolledX, rolledY);
}

vz_OrthoMatrix vz_MatrixAdmin::lineRotationMatrix(const vz_Vector& a, const vz_Vector& b,
                                                  double theta) {
    vz_Angle toLine(0.0, 0.0, 0.0);
    VectorToHeadPitch(toLine, b - a);
    // P turns -z onto the line; P * RotZ(-theta) * P^-1 turns by -theta about
    // -d, that is by theta about d.
    const vz_OrthoMatrix lineFrame = euler(toLine);
    const vz_OrthoMatrix turned = euler(vz_Angle(toLine.head, toLine.pitch, theta));
    return translation(a) * turned * lineFrame.getRigidInverse() * translation(-a);
}

void vz_MatrixAdmin::transformPlacement(const vz_OrthoMatrix& M, bool turnVectors) {
    position = M * asPoint(position);
    if (turnVectors) {
        dirVec = M * asDirection(dirVec);
        upVec = M * asDirection(upVec);
    }
    refreshTransform(turnVectors);
}

// --- placement -------------------------------------------------------------

bool vz_MatrixAdmin::glPlace(const vz_Vector& point) {
    position.set(point.x, point.y, point.z);
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::glPlace(double x, double y, double z) {
    return glPlace(vz_Vector(x, y, z));
}

bool vz_MatrixAdmin::glShift(const vz_Vector& offset) {
    position += offset;
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::glShift(double x, double y, double z) {
    return glShift(vz_Vector(x, y, z));
}

bool vz_MatrixAdmin::loShift(const vz_Vector& offset) {
    position += toGlobalDirection(offset);
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::loShift(double x, double y, double z) {
    return loShift(vz_Vector(x, y, z));
}

// --- orientation -----------------------------------------------------------

bool vz_MatrixAdmin::glSetAngle(const vz_Angle& a) {
    angle = a;
    vectorsFromAngle();
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::glSetAngle(double head, double pitch, double bank) {
    return glSetAngle(vz_Angle(head, pitch, bank));
}

bool vz_MatrixAdmin::loSetAngle(const vz_Angle& a) {
    const vz_OrthoMatrix relative = euler(a);
    const vz_Vector d = (relative * vz_HVector(0.0, 0.0, -1.0, 0.0)).getXYZ();
    const vz_Vector u = (relative * vz_HVector(0.0, 1.0, 0.0, 0.0)).getXYZ();
    dirVec.set(toGlobalDirection(d), 0.0);
    upVec.set(toGlobalDirection(u), 0.0);
    refreshTransform(true);
    return true;
}

bool vz_MatrixAdmin::loSetAngle(double head, double pitch, double bank) {
    return loSetAngle(vz_Angle(head, pitch, bank));
}

bool vz_MatrixAdmin::glFocus(const vz_Vector& point) {
    const vz_Vector d = point - position.getXYZ();
    if (d.isNull()) {
        reportZeroVector("glFocus", 1);
        return false;
    }
    VectorToHeadPitch(angle, d);
    vectorsFromAngle();
    refreshTransform(true);
    return true;
}

bool vz_MatrixAdmin::glFocus(double x, double y, double z) {
    return glFocus(vz_Vector(x, y, z));
}

bool vz_MatrixAdmin::loFocus(const vz_Vector& point) {
    if (point.isNull()) {
        reportZeroVector("loFocus", 1);
        return false;
    }
    vz_Vector d = toGlobalDirection(point);
    if (!d.unitize()) {
        putError(kClass, "loFocus", 2, "Vector Undefined Error.");
        return false;
    }
    VectorToHeadPitch(angle, d);
    vectorsFromAngle();
    refreshTransform(true);
    return true;
}

bool vz_MatrixAdmin::loFocus(double x, double y, double z) {
    return loFocus(vz_Vector(x, y, z));
}

bool vz_MatrixAdmin::glVec(const vz_Vector& dir) {
    vz_Vector unit(dir);
    if (!unit.unitize()) {
        reportZeroVector("glVec", 1);
        return false;
    }
    dirVec.set(unit, 0.0);
    refreshTransform(true);
    return true;
}

bool vz_MatrixAdmin::glVec(double x, double y, double z) {
    return glVec(vz_Vector(x, y, z));
}

namespace {

// An up vector along the direction leaves the bank undefined.
bool isParallelTo(const vz_Vector& unitUp, const vz_HVector& dir) {
    return std::fabs(dot(unitUp, dir.getXYZ())) > 1.0 - kScaleTolerance;
}

}  // namespace

bool vz_MatrixAdmin::glUpvec(const vz_Vector& up) {
    vz_Vector unit(up);
    if (!unit.unitize()) {
        reportZeroVector("glUpvec", 1);
        return false;
    }
    if (isParallelTo(unit, dirVec)) {
        putError(kClass, "glUpvec", 2, "Up Vector Parallel Error.");
        return false;
    }
    upVec.set(unit, 0.0);
    refreshTransform(true);
    return true;
}

bool vz_MatrixAdmin::glUpvec(double x, double y, double z) {
    return glUpvec(vz_Vector(x, y, z));
}

bool vz_MatrixAdmin::loUpvec(const vz_Vector& up) {
    vz_Vector unit = toGlobalDirection(up);
    if (!unit.unitize()) {
        putError(kClass, "loUpvec", 1, "UpVector Undefined Error.");
        return false;
    }
    if (isParallelTo(unit, dirVec)) {
        putError(kClass, "loUpvec", 2, "Up Vector Parallel Error.");
        return false;
    }
    upVec.set(unit, 0.0);
    refreshTransform(true);
    return true;
}

bool vz_MatrixAdmin::loUpvec(double x, double y, double z) {
    return loUpvec(vz_Vector(x, y, z));
}

// --- orbiting --------------------------------------------------------------

bool vz_MatrixAdmin::glRotate(const vz_Vector& origin, vz_Axis axis, double theta) {
    transformPlacement(rotationAbout(origin, axis, theta), false);
    return true;
}

bool vz_MatrixAdmin::glRotate(double ox, double oy, double oz, vz_Axis axis, double theta) {
    return glRotate(vz_Vector(ox, oy, oz), axis, theta);
}

bool vz_MatrixAdmin::rotateAboutLine(const vz_Vector& a, const vz_Vector& b, double theta,
                                     int code) {
    if (a == b) {
        reportZeroVector("glRotate", code);
        return false;
    }
    transformPlacement(lineRotationMatrix(a, b, theta), false);
    return true;
}

bool vz_MatrixAdmin::glRotate(const vz_Vector& a, const vz_Vector& b, double theta) {
    return rotateAboutLine(a, b, theta, 1);
}

bool vz_MatrixAdmin::glRotate(double ax, double ay, double az, double bx, double by, double bz,
                              double theta) {
    return rotateAboutLine(vz_Vector(ax, ay, az), vz_Vector(bx, by, bz), theta, 2);
}

// In the scaled local frame the position is the local origin, so the result
// is the full transform applied to that origin turned about the local axis.
// The position is carried into the local frame by the rigid inverse: it
// gives the same origin as the general inverse, and stays exact when the
// combined scale is too small for the general inverse to exist.
bool vz_MatrixAdmin::loRotate(const vz_Vector& origin, vz_Axis axis, double theta) {
    transformPlacement(getTransform() * rotationAbout(origin, axis, theta) * getInvRigidTransform(),
                       false);
    return true;
}

bool vz_MatrixAdmin::loRotate(double ox, double oy, double oz, vz_Axis axis, double theta) {
    return loRotate(vz_Vector(ox, oy, oz), axis, theta);
}

bool vz_MatrixAdmin::loRotateAboutLine(const vz_Vector& a, const vz_Vector& b, double theta,
                                       int code) {
    if (a == b) {
        reportZeroVector("loRotate", code);
        return false;
    }
    transformPlacement(getTransform() * lineRotationMatrix(a, b, theta) * getInvRigidTransform(),
                       false);
    return true;
}

bool vz_MatrixAdmin::loRotate(const vz_Vector& a, const vz_Vector& b, double theta) {
    return loRotateAboutLine(a, b, theta, 1);
}

bool vz_MatrixAdmin::loRotate(double ax, double ay, double az, double bx, double by, double bz,
                              double theta) {
    return loRotateAboutLine(vz_Vector(ax, ay, az), vz_Vector(bx, by, bz), theta, 2);
}

bool vz_MatrixAdmin::glRotateWithVec(const vz_Vector& origin, vz_Axis axis, double theta) {
    // The translations of T(o) R T(-o) do not act on directions (w = 0), so
    // the vectors turn by R alone.
    transformPlacement(rotationAbout(origin, axis, theta), true);
    return true;
}

bool vz_MatrixAdmin::glRotateWithVec(double ox, double oy, double oz, vz_Axis axis, double theta) {
    return glRotateWithVec(vz_Vector(ox, oy, oz), axis, theta);
}

bool vz_MatrixAdmin::glRotateWithVecAboutLine(const vz_Vector& a, const vz_Vector& b, double theta,
                                              int code) {
    if (a == b) {
        reportZeroVector("glRotateWithVec", code);
        return false;
    }
    transformPlacement(lineRotationMatrix(a, b, theta), true);
    return true;
}

bool vz_MatrixAdmin::glRotateWithVec(const vz_Vector& a, const vz_Vector& b, double theta) {
    return glRotateWithVecAboutLine(a, b, theta, 1);
}

bool vz_MatrixAdmin::glRotateWithVec(double ax, double ay, double az, double bx, double by,
                                     double bz, double theta) {
    return glRotateWithVecAboutLine(vz_Vector(ax, ay, az), vz_Vector(bx, by, bz), theta, 2);
}

bool vz_MatrixAdmin::loRotateWithVec(const vz_Vector& origin, vz_Axis axis, double theta) {
    transformPlacement(rigid * rotationAbout(origin, axis, theta) * rigid.getRigidInverse(), true);
    return true;
}

bool vz_MatrixAdmin::loRotateWithVec(double ox, double oy, double oz, vz_Axis axis, double theta) {
    return loRotateWithVec(vz_Vector(ox, oy, oz), axis, theta);
}

bool vz_MatrixAdmin::loRotateWithVecAboutLine(const vz_Vector& a, const vz_Vector& b, double theta,
                                              int code) {
    if (a == b) {
        reportZeroVector("loRotateWithVec", code);
        return false;
    }
    transformPlacement(rigid * lineRotationMatrix(a, b, theta) * rigid.getRigidInverse(), true);
    return true;
}

bool vz_MatrixAdmin::loRotateWithVec(const vz_Vector& a, const vz_Vector& b, double theta) {
    return loRotateWithVecAboutLine(a, b, theta, 1);
}

bool vz_MatrixAdmin::loRotateWithVec(double ax, double ay, double az, double bx, double by,
                                     double bz, double theta) {
    return loRotateWithVecAboutLine(vz_Vector(ax, ay, az), vz_Vector(bx, by, bz), theta, 2);
}

// --- scale -----------------------------------------------------------------

bool vz_MatrixAdmin::setScale(double s) {
    if (isZeroScale(s)) {
        reportZeroScale("setScale", 1);
        return false;
    }
    scaleAll = s;
    refreshScaleFlag();
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::setScale(double s, vz_Axis axis) {
    if (isZeroScale(s)) {
        reportZeroScale("setScale", 2);
        return false;
    }
    switch (axis) {
        case VZ_AXIS_X: scaleX = s; break;
        case VZ_AXIS_Y: scaleY = s; break;
        case VZ_AXIS_Z: scaleZ = s; break;
        default: break;
    }
    refreshScaleFlag();
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::setScale(double x, double y, double z) {
    if (isZeroScale(x) || isZeroScale(y) || isZeroScale(z)) {
        reportZeroScale("setScale", 3);
        return false;
    }
    scaleX = x;
    scaleY = y;
    scaleZ = z;
    refreshScaleFlag();
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::prdScale(double s) {
    if (isZeroScale(s * scaleAll)) {
        reportZeroScale("prdScale", 1);
        return false;
    }
    scaleAll *= s;
    refreshScaleFlag();
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::prdScale(double s, vz_Axis axis) {
    double* factor = nullptr;
    switch (axis) {
        case VZ_AXIS_X: factor = &scaleX; break;
        case VZ_AXIS_Y: factor = &scaleY; break;
        case VZ_AXIS_Z: factor = &scaleZ; break;
        default: break;
    }
    if (factor != nullptr) {
        if (isZeroScale(s * *factor)) {
            reportZeroScale("prdScale", 2);
            return false;
        }
        *factor *= s;
    }
    refreshScaleFlag();
    refreshTransform(false);
    return true;
}

bool vz_MatrixAdmin::prdScale(double x, double y, double z) {
    if (isZeroScale(x * scaleX) || isZeroScale(y * scaleY) || isZeroScale(z * scaleZ)) {
        reportZeroScale("prdScale", 3);
        return false;
    }
    scaleX *= x;
    scaleY *= y;
    scaleZ *= z;
    refreshScaleFlag();
    refreshTransform(false);
    return true;
}

// --- queries ---------------------------------------------------------------

double vz_MatrixAdmin::getAxisScale(vz_Axis axis) const {
    switch (axis) {
        case VZ_AXIS_X: return scaleX;
        case VZ_AXIS_Y: return scaleY;
        case VZ_AXIS_Z: return scaleZ;
        default: return 0.0;
    }
}

vz_Matrix vz_MatrixAdmin::getTransform() const {
    vz_Matrix transform(rigid);
    if (scaled) {
        vz_Matrix scale;
        scale.buildScale(scaleAll * scaleX, scaleAll * scaleY, scaleAll * scaleZ);
        transform *= scale;
    }
    return transform;
}

vz_Matrix vz_MatrixAdmin::getInvTransform() const {
    return getTransform().inverted();
}
