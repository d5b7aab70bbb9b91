// SPDX-License-Identifier: MIT
// The placement operations give the same bits whichever way they are
// computed: each sequence below is run step by step and every field the
// queries expose (position, both vectors, angle, rigid matrix, transform,
// scale) is folded into a digest after each step. The expected digests were
// taken from the straightforward implementation, which rebuilt the rigid
// matrix from scratch with three axis rotations and full products on every
// call; the cheaper one must not change a single bit. The rigid matrix is
// also checked, bit for bit, against Trans(position) * buildEuler(angle)
// after every step. The digests hold for Debian 12's libm; a libm that rounds
// sin, cos or atan2 differently needs them taken again from the full
// rebuild.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Angle.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/model/vz_MatrixAdmin.h>
#include <vz/model/vz_Model.h>
#include "support/ErrorCapture.h"

namespace {

using Step = std::function<void(vz_MatrixAdmin&)>;

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::uint64_t digest;
};

class Digest {
public:
    void add(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void add(const vz_Vector& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    std::uint64_t value() const { return h; }

private:
    std::uint64_t h = 14695981039346656037ull;
};

void fold(Digest& d, const vz_MatrixAdmin& a) {
    d.add(a.getPos());
    d.add(a.getDirVec());
    d.add(a.getUpDirVec());
    const vz_Angle angle = a.getOrientation();
    d.add(angle.head);
    d.add(angle.pitch);
    d.add(angle.bank);
    const vz_OrthoMatrix rigid = a.getRigidTransform();
    for (double e : rigid.m) d.add(e);
    const vz_Matrix transform = a.getTransform();
    for (double e : transform.m) d.add(e);
    d.add(a.getScaleFactor());
    d.add(a.isScaled() ? 1.0 : 0.0);
}

bool sameBits(const vz_OrthoMatrix& a, const vz_OrthoMatrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

const double kTurn = 3.14159265358979323846 / 1000.0;

std::vector<Sequence> sequences() {
    auto place = [](double x, double y, double z) {
        return [=](vz_MatrixAdmin& a) { a.glPlace(x, y, z); };
    };
    auto shift = [](double x, double y, double z) {
        return [=](vz_MatrixAdmin& a) { a.glShift(x, y, z); };
    };
    auto setAngle = [](double h, double p, double b) {
        return [=](vz_MatrixAdmin& a) { a.glSetAngle(h, p, b); };
    };
    auto turnY = [](double ox, double oy, double oz, double t) {
        return [=](vz_MatrixAdmin& a) { a.glRotateWithVec(ox, oy, oz, VZ_AXIS_Y, t); };
    };
    std::vector<Step> spin;
    for (int i = 0; i < 2000; ++i) spin.push_back(turnY(0, 0, 0, kTurn));
    std::vector<Step> spinAndSet;
    for (int i = 0; i < 300; ++i) {
        spinAndSet.push_back(setAngle(0.001 * i, 0.0, 0.0));
        spinAndSet.push_back(turnY(3.0, 0.0, -2.0, kTurn * i));
    }
    return {
        {"new object", {}, 0x0dc303fb979fa278ull},
        {"places and shifts", {place(1, 2, 3), shift(-1, 0.5, 7), place(-0.0, 0.0, -0.0),
                               shift(1e-300, -1e300, 0), [](vz_MatrixAdmin& a) { a.loShift(1, -2, 3); }},
         0xb35ece7c44de3de4ull},
        {"absolute angles", {setAngle(0.4, -0.3, 0.2), place(5, 0, 0), setAngle(-0.0, 0.0, -0.0),
                             setAngle(3.0, 1.5707963267948966, -2.0), shift(0, 0, 1),
                             setAngle(1e6, -1e-9, 7.5)},
         0x777b048eba5f5422ull},
        {"relative angles and focus",
         {place(0, 0, 100), [](vz_MatrixAdmin& a) { a.glFocus(0, 0, 0); },
          [](vz_MatrixAdmin& a) { a.loSetAngle(0.1, 0.2, 0.3); },
          [](vz_MatrixAdmin& a) { a.glFocus(100, 3, 0); },
          [](vz_MatrixAdmin& a) { a.loFocus(1, 1, -1); },
          [](vz_MatrixAdmin& a) { a.glFocus(a.getPos()); },  // refused
          [](vz_MatrixAdmin& a) { a.glFocus(0, 100, 100); }},
         0x1d94414208eda073ull},
        {"vectors", {[](vz_MatrixAdmin& a) { a.glVec(1, 2, -3); },
                     [](vz_MatrixAdmin& a) { a.glUpvec(0, 1, 0.5); },
                     [](vz_MatrixAdmin& a) { a.loUpvec(1, 1, 0); },
                     [](vz_MatrixAdmin& a) { a.glUpvec(a.getDirVec()); },  // refused
                     [](vz_MatrixAdmin& a) { a.glVec(0, 1, 0); }, place(2, 2, 2)},
         0x34427410de9c1836ull},
        {"orbits", {place(0, 0, 100), [](vz_MatrixAdmin& a) { a.glRotate(0, 0, 0, VZ_AXIS_Y, 1.5); },
                    [](vz_MatrixAdmin& a) { a.glRotate(0, 0, 0, 1, 1, 1, 0.7); },
                    [](vz_MatrixAdmin& a) { a.loRotate(1, 0, 0, VZ_AXIS_Z, -0.4); },
                    [](vz_MatrixAdmin& a) { a.loRotate(0, 0, 0, 0, 2, 1, 2.0); },
                    [](vz_MatrixAdmin& a) { a.glRotate(1, 1, 1, 1, 1, 1, 2.0); }},  // refused
         0x36578321ae51580dull},
        {"orbits turning the vectors",
         {place(4, -3, 10), turnY(0, 0, 0, 1.5),
          [](vz_MatrixAdmin& a) { a.glRotateWithVec(1, 2, 3, VZ_AXIS_X, -0.25); },
          [](vz_MatrixAdmin& a) { a.glRotateWithVec(0, 0, 0, 0, 1, 1, 0.3); },
          [](vz_MatrixAdmin& a) { a.loRotateWithVec(1, 0, 0, VZ_AXIS_Y, 3.14159265358979323846); },
          [](vz_MatrixAdmin& a) { a.loRotateWithVec(0, 0, 0, 1, 0, 1, -1.0); },
          [](vz_MatrixAdmin& a) { a.glRotateWithVec(0, 0, 0, static_cast<vz_Axis>(7), 1.0); }},
         0x1c0993a5d2025fd1ull},
        {"scales", {[](vz_MatrixAdmin& a) { a.setScale(2.0); }, setAngle(0.3, 0.2, 0.1),
                    [](vz_MatrixAdmin& a) { a.setScale(0.5, VZ_AXIS_Y); },
                    [](vz_MatrixAdmin& a) { a.prdScale(3.0, 1.0, 0.25); },
                    [](vz_MatrixAdmin& a) { a.loRotate(1, 0, 0, VZ_AXIS_Y, 3.14159265358979323846); },
                    [](vz_MatrixAdmin& a) { a.setScale(0.0); },  // refused
                    [](vz_MatrixAdmin& a) { a.prdScale(0.5); }, shift(1, 1, 1)},
         0xc3912ceb49d37a2aull},
        {"spin about the vertical axis", spin, 0x9b83643db0cce437ull},
        {"set and turn in turn", spinAndSet, 0x2fed93d0113e65dbull},
    };
}

TEST(MatrixAdminExact, OperationSequencesGiveTheSameBitsAsTheFullRebuild) {
    ErrorCapture quiet;  // the refused steps report
    for (const Sequence& s : sequences()) {
        vz_MatrixAdmin a;
        Digest d;
        fold(d, a);
        int step = 0;
        for (const Step& op : s.steps) {
            op(a);
            fold(d, a);
            vz_OrthoMatrix expected;
            expected.buildTranslation(a.getPos());
            vz_OrthoMatrix e;
            e.buildEuler(a.getOrientation());
            expected *= e;
            ASSERT_TRUE(sameBits(a.getRigidTransform(), expected)) << s.name << ", step " << step;
            ++step;
        }
        EXPECT_EQ(d.value(), s.digest) << s.name;
    }
}

}  // namespace

namespace {

vz_OrthoMatrix fullRebuild(const vz_MatrixAdmin& a) {
    vz_OrthoMatrix t;
    t.buildTranslation(a.getPos());
    vz_OrthoMatrix e;
    e.buildEuler(a.getOrientation());
    t *= e;
    return t;
}

}  // namespace

// The model sets its angle directly when it returns to a snapshot; the
// rigid matrix follows the new angle there too.
TEST(MatrixAdminExact, SnapshotsKeepTheRigidMatrixOfTheAngle) {
    vz_Model m;
    m.glPlace(1, 2, 3);
    m.glSetAngle(0.3, 0.2, 0.1);
    m.takeSnapshot();
    m.glRotateWithVec(0, 0, 0, VZ_AXIS_Y, 1.2);
    ASSERT_TRUE(m.restoreSnapshot(0.5));
    EXPECT_TRUE(sameBits(m.getRigidTransform(), fullRebuild(m)));
    ASSERT_TRUE(m.restoreSnapshot());
    EXPECT_TRUE(sameBits(m.getRigidTransform(), fullRebuild(m)));
    EXPECT_EQ(m.getOrientation().head, 0.3);
}
