// SPDX-License-Identifier: MIT
#include <vz/window/vz_CameraManipulator.h>

#include <algorithm>
#include <cmath>

#include <vz/math/vz_Quaternion.h>
#include <vz/model/vz_Model.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Projection.h>
#include <vz/window/vz_ViewGeometry.h>

namespace {

// The smallest radius a framed sphere is given, so a single point still
// yields a finite camera distance.
constexpr double kMinimumFitRadius = 1e-6;
// The near plane is never put closer than this fraction of the camera's
// distance: depth precision falls with far / near.
constexpr double kMinimumNearFraction = 1e-4;

// Compares exactly, without a tolerance, so the slightest outside change counts as a move. This
// works because notePose stores what the camera reports after a placement, not the values that
// were asked for.
bool samePose(const vz_Vector& p, const vz_Angle& a, const vz_Vector& q, const vz_Angle& b) {
    return p.x == q.x && p.y == q.y && p.z == q.z && a.head == b.head && a.pitch == b.pitch &&
           a.bank == b.bank;
}

vz_Vector lerp(const vz_Vector& a, const vz_Vector& b, double t) { return a + (b - a) * t; }

}  // namespace

vz_CameraManipulator::~vz_CameraManipulator() {
    if (holder != nullptr) holder->manipulatorDestroyed(this);
}

// The new holder is stored before the previous one is told, so getHolder already answers with the
// new one during that call. Setting the same holder again notifies nobody.
void vz_CameraManipulator::setHolder(vz_ManipulatorHolder* newHolder) {
    vz_ManipulatorHolder* previous = holder;
    holder = newHolder;
    if (previous != nullptr && previous != newHolder) previous->manipulatorDestroyed(this);
}

// Clearing posed makes the next followCamera choose a fresh distance from the new scene's bounds.
// A running transition is dropped because its poses belong to the old scene's camera.
void vz_CameraManipulator::setScene(vz_DisplayLink* newScene) {
    scene = newScene;
    posed = false;
    transition.active = false;
}

void vz_CameraManipulator::setViewSize(int width, int height) {
    viewWidth = width;
    viewHeight = height;
}

vz_Model* vz_CameraManipulator::getCamera() const {
    return scene != nullptr ? scene->getCamera() : nullptr;
}

vz_ViewGeometry vz_CameraManipulator::geometry() const {
    return vz_ViewGeometry(scene, viewWidth, viewHeight);
}

bool vz_CameraManipulator::sceneBounds(vz_SphereBoundary* out) const {
    return scene != nullptr && sceneBoundingSphere(*scene, out);
}

// Runs before target or distance is relied on. An unchanged pose returns early and leaves a
// running transition alone; a changed one keeps distance, rebuilds target along the new view
// direction and ends the transition.
void vz_CameraManipulator::followCamera() {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    const vz_Vector position = camera->getPos();
    const vz_Angle angle = camera->getOrientation();
    if (posed && samePose(position, angle, lastPosition, lastAngle)) return;
    const vz_Vector forward = camera->getDirVec();
    if (!posed || distance <= 0.0) {
        // A first look: turn about the scene's centre when it lies ahead.
        distance = 1.0;
        vz_SphereBoundary bounds;
        if (sceneBounds(&bounds)) {
            const vz_Vector toCentre = bounds.getStartCenter() - position;
            // Depth of the centre along the view direction, not the straight distance to it, so
            // the target stays on the view line. From the origin looking along (0, 0, -1), a
            // centre at (3, 0, -10) gives 10 and the target (0, 0, -10).
            const double ahead = dot(toCentre, forward);
            if (ahead > kMinimumFitRadius) {
                distance = ahead;
            } else if (bounds.getRadius() > 0.0) {
                // The centre is beside or behind the camera, so the scene's radius serves as a
                // distance of fitting scale. Without bounds, or with a zero radius, the 1.0 above
                // stands.
                distance = bounds.getRadius();
            }
        }
    }
    target = position + forward * distance;
    transition.active = false;
    posed = true;
    lastPosition = position;
    lastAngle = angle;
}

// Has to follow every movement the manipulator makes itself. Otherwise the next followCamera would
// take that movement for an outside one, rebuild the target and stop the transition.
void vz_CameraManipulator::notePose() {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    lastPosition = camera->getPos();
    lastAngle = camera->getOrientation();
    posed = true;
}

// Leaves target and distance as they are; callers set them to suit the new pose.
void vz_CameraManipulator::placeCamera(const vz_Vector& position, const vz_Angle& angle) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    camera->glSetAngle(angle);
    camera->glPlace(position);
    notePose();
}

vz_Vector vz_CameraManipulator::getTarget() {
    followCamera();
    return target;
}

double vz_CameraManipulator::getDistance() {
    followCamera();
    return distance;
}

bool vz_CameraManipulator::setTarget(const vz_Vector& point) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return false;
    followCamera();
    // A refused focus returns before target and distance are touched, so they still describe the
    // old view.
    if (!camera->glFocus(point)) return false;
    target = point;
    distance = (point - camera->getPos()).length();
    transition.active = false;
    notePose();
    return true;
}

// With no transition time the camera jumps here. Otherwise only the two end poses are recorded and
// advance does the moving, frame by frame. The start target is read as it stands, so callers run
// followCamera first.
void vz_CameraManipulator::moveTo(const vz_Vector& position, const vz_Angle& angle,
                                  const vz_Vector& newTarget) {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    if (transitionTime <= 0.0) {
        placeCamera(position, angle);
        target = newTarget;
        distance = (newTarget - position).length();
        transition.active = false;
        return;
    }
    transition.active = true;
    // Cleared for every new move, so a box left from an earlier ortho fit is not animated again;
    // fitToSphere sets it after this call.
    transition.box = false;
    transition.elapsed = 0.0;
    transition.fromPosition = camera->getPos();
    transition.fromAngle = camera->getOrientation();
    transition.fromTarget = target;
    transition.toPosition = position;
    transition.toAngle = angle;
    transition.toTarget = newTarget;
}

void vz_CameraManipulator::advance(double seconds) {
    // Comes before the transition step, so a camera placed by the application since the last frame
    // ends the transition instead of being pulled back onto its path.
    followCamera();
    if (!transition.active) return;
    transition.elapsed += seconds > 0.0 ? seconds : 0.0;
    const double t = std::min(1.0, transition.elapsed / transitionTime);
    // Eases with zero slope at both ends: t = 0.25 gives 0.15625, t = 0.5 gives 0.5 and t = 1
    // gives 1.
    const double s = t * t * (3.0 - 2.0 * t);
    vz_Vector position = lerp(transition.fromPosition, transition.toPosition, s);
    vz_Angle angle = transition.toAngle;
    // The last step uses the recorded end pose itself, so rounding in the interpolation and the
    // trip through quaternions cannot leave the camera slightly off.
    if (t < 1.0) {
        vz_Quaternion from, to;
        from.buildEuler(transition.fromAngle);
        to.buildEuler(transition.toAngle);
        angle = slerp(from, to, s).toAngle();
    } else {
        position = transition.toPosition;
    }
    target = lerp(transition.fromTarget, transition.toTarget, s);
    if (transition.box) {
        double b[6];
        for (int i = 0; i < 6; ++i) {
            b[i] = t < 1.0 ? transition.fromBox[i] + (transition.toBox[i] - transition.fromBox[i]) * s
                           : transition.toBox[i];
        }
        const vz_Ortho box(b[0], b[1], b[2], b[3], b[4], b[5]);
        // scene is not null here: only moveTo activates a transition, and it needs a camera, while
        // setScene ends any that is running.
        scene->setProjection(&box);
    }
    placeCamera(position, angle);
    // Position and target are interpolated separately, so their separation can change on each
    // frame and is measured again.
    distance = (target - position).length();
    if (t >= 1.0) transition.active = false;
}

bool vz_CameraManipulator::fitToAll() {
    vz_SphereBoundary bounds;
    return sceneBounds(&bounds) && fitToSphere(bounds);
}

bool vz_CameraManipulator::fitToModel(const vz_Model& model) {
    vz_SphereBoundary bounds;
    return worldBoundingSphere(model, &bounds) && fitToSphere(bounds);
}

// Works out how far back the camera must stand for the current projection, adjusts the projection
// where needed, and hands the pose to moveTo with the orientation unchanged.
bool vz_CameraManipulator::fitToSphere(const vz_SphereBoundary& sphere) {
    vz_Model* camera = getCamera();
    if (camera == nullptr || viewWidth <= 0 || viewHeight <= 0) return false;
    followCamera();
    const vz_ProjectBase* projection = scene->getProjection();
    const double radius = std::max(sphere.getRadius(), kMinimumFitRadius);
    const vz_Vector centre = sphere.getStartCenter();
    const vz_Vector forward = camera->getDirVec();
    const double aspect = static_cast<double>(viewWidth) / static_cast<double>(viewHeight);
    double cameraDistance = 0.0;
    switch (projection != nullptr ? projection->getProjectionMode() : VZ_PROJECTION_NONE) {
        case VZ_PROJECTION_PERSPECTIVE: {
            const auto* p = dynamic_cast<const vz_Perspective*>(projection);
            if (p == nullptr) return false;
            const double vertical = p->getFovy() / 2.0;
            // The half angles are related through their tangents, not in proportion: 30 degrees
            // vertically at aspect 0.5 gives about 16.1 degrees horizontally, not 15.
            const double horizontal = std::atan(std::tan(vertical) * aspect);
            // Sine, because the edge of the view touches the sphere where the radius meets it at a
            // right angle. Radius 1 and a half angle of 30 degrees give distance 2; the tangent
            // would give 1.73 and cut the outline.
            cameraDistance = radius / std::sin(std::min(vertical, horizontal));
            double nearPlane = p->getNear();
            double farPlane = p->getFar();
            if (nearPlane > cameraDistance - radius) {
                // Halfway between the camera and the front of the sphere: distance 2 and radius 1
                // give 0.5. The second term keeps the plane above zero when a very wide field puts
                // the camera almost on the sphere.
                nearPlane = std::max((cameraDistance - radius) / 2.0,
                                     cameraDistance * kMinimumNearFraction);
            }
            if (farPlane < cameraDistance + radius) farPlane = (cameraDistance + radius) * 2.0;
            if (nearPlane != p->getNear() || farPlane != p->getFar()) {
                {
            const vz_Perspective replacement(p->getFovy(), nearPlane, farPlane);
            scene->setProjection(&replacement);
        }
            }
            break;
        }
        case VZ_PROJECTION_FRUSTUM: {
            const auto* p = dynamic_cast<const vz_Frustum*>(projection);
            if (p == nullptr || p->getNear() <= 0.0) return false;
            const double n = p->getNear();
            // The frustum may be lopsided, so each side gets its own angle and the tightest
            // decides. With near 1, right 1 and left -0.5, the left side's 26.6 degrees wins over
            // 45.
            const double vertical =
                std::min(std::atan(std::fabs(p->getTop()) / n), std::atan(std::fabs(p->getBottom()) / n));
            const double horizontal =
                std::min(std::atan(std::fabs(p->getRight()) / n), std::atan(std::fabs(p->getLeft()) / n));
            const double half = std::min(vertical, horizontal);
            // An edge lying on the view axis gives a zero angle, and the division by its sine
            // below would have no finite result.
            if (half <= 0.0) return false;
            cameraDistance = radius / std::sin(half);
            break;
        }
        case VZ_PROJECTION_ORTHO: {
            const auto* p = dynamic_cast<const vz_Ortho*>(projection);
            if (p == nullptr) return false;
            // The shorter side of the view spans the sphere's diameter. For radius 1, aspect 2
            // gives half sizes 2 by 1, and aspect 0.5 gives 1 by 2.
            const double halfHeight = aspect >= 1.0 ? radius : radius / aspect;
            const double halfWidth = halfHeight * aspect;
            // Distance does not change the size in an ortho view; it only places the sphere
            // between one and three radii ahead, which the plane tests below rely on.
            cameraDistance = 2.0 * radius;
            double nearPlane = p->getNear();
            double farPlane = p->getFar();
            if (nearPlane > cameraDistance - radius) nearPlane = 0.0;
            if (farPlane < cameraDistance + radius) farPlane = cameraDistance + 2.0 * radius;
            const double goal[6] = {-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane,
                                    farPlane};
            if (transitionTime > 0.0) {
                const double from[6] = {p->getLeft(), p->getRight(), p->getBottom(),
                                        p->getTop(),  p->getNear(),  p->getFar()};
                moveTo(centre - forward * cameraDistance, camera->getOrientation(), centre);
                // Must come after moveTo, which clears this flag. From here advance moves the box
                // and the camera on the same eased time.
                transition.box = true;
                std::copy(from, from + 6, transition.fromBox);
                std::copy(goal, goal + 6, transition.toBox);
                return true;
            }
            const vz_Ortho replacement(goal[0], goal[1], goal[2], goal[3], goal[4], goal[5]);
            scene->setProjection(&replacement);
            break;
        }
        default:
            return false;
    }
    moveTo(centre - forward * cameraDistance, camera->getOrientation(), centre);
    return true;
}

void vz_CameraManipulator::setHome() {
    vz_Model* camera = getCamera();
    if (camera == nullptr) return;
    // Brings target up to date first, so the remembered target belongs to the remembered pose.
    followCamera();
    homeSet = true;
    homePosition = camera->getPos();
    homeAngle = camera->getOrientation();
    homeTarget = target;
}

// Restores the pose and target only; the projection is not part of what setHome remembers.
bool vz_CameraManipulator::home() {
    if (getCamera() == nullptr) return false;
    if (!homeSet) return fitToAll();
    followCamera();
    moveTo(homePosition, homeAngle, homeTarget);
    return true;
}

bool vz_CameraManipulator::pointUnder(double x, double y, vz_Vector* out) {
    if (out == nullptr) return false;
    followCamera();
    const vz_ViewGeometry view = geometry();
    vz_Vector origin, direction;
    if (!view.windowToRay(x, y, &origin, &direction)) return false;
    vz_RayHit hit;
    // Tests for an empty function first, since calling an empty std::function throws.
    if (rayPick && rayPick(origin, direction, &hit)) {
        *out = hit.point;
        return true;
    }
    vz_SphereBoundary bounds;
    if (sceneBounds(&bounds)) {
        // Where the line enters the sphere, when it meets it ahead.
        const vz_Vector toCentre = bounds.getStartCenter() - origin;
        const double along = dot(toCentre, direction);
        // Squared distance from the centre to the line, by Pythagoras, for a unit direction. From
        // the origin along (0, 0, -1), centre (3, 0, -10) and radius 5: along is 10, this is 9,
        // and the entry point lies at 10 - 4 = 6.
        const double miss2 = toCentre.lengthSq() - along * along;
        const double r2 = bounds.getRadius() * bounds.getRadius();
        if (miss2 <= r2) {
            const double t = along - std::sqrt(r2 - miss2);
            // A negative value means the entry point is behind the origin, as when the camera is
            // inside the sphere; the target's depth is used instead.
            if (t >= 0.0) {
                *out = origin + direction * t;
                return true;
            }
        }
    }
    const vz_Vector forward = view.getForward();
    const double slope = dot(direction, forward);
    // A line running sideways or backwards never reaches the plane ahead, and zero would divide by
    // zero below.
    if (slope <= 0.0) return false;
    // Depth is counted from the eye, but the line may start elsewhere, so the origin's own depth
    // is taken off. Distance 10, an origin 1 ahead and slope 0.9 give t = 10.
    const double t = (distance - dot(origin - view.getEye(), forward)) / slope;
    *out = origin + direction * std::max(t, 0.0);
    return true;
}
