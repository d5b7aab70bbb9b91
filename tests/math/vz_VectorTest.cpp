// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include <vz/math/vz_FVector.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Vector.h>
#include "support/ErrorCapture.h"

namespace {

// EXPECT_DOUBLE_EQ allows four units in the last place, so rounding in a product or quotient
// passes but the tolerances of the vector operators play no part. Zero and negative zero count as
// equal, and a NaN matches nothing, so tests that expect a NaN have to ask std::isnan instead.
void expectComponents(const vz_Vector& v, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

// Failures are reported at the lines of these helpers, not at the call, so a caller that loops
// over cases needs its own trace to name the row.
void expectComponents(const vz_HVector& h, double x, double y, double z, double w) {
    expectComponents(static_cast<const vz_Vector&>(h), x, y, z);
    EXPECT_DOUBLE_EQ(h.w, w);
}

}  // namespace

TEST(Vector, AxisValuesAreFixed32BitIntegers) {
    static_assert(sizeof(vz_Axis) == 4, "vz_Axis is a 32-bit enumeration");
    EXPECT_EQ(VZ_AXIS_X, 0);
    EXPECT_EQ(VZ_AXIS_Y, 1);
    EXPECT_EQ(VZ_AXIS_Z, 2);
}

TEST(Vector, EqualityComparesSquaredDistanceStrictlyBelowTolerance) {
    struct Case {
        vz_Vector a, b;
        bool equal;
    };
    // The limit applies to the sum over the axes, not to each axis. An offset of 6e-7 adds 3.6e-13
    // per axis: two axes give 7.2e-13 and stay equal, three give 1.08e-12 and do not, although
    // each axis alone would pass.
    const Case cases[] = {
        {{0, 0, 0}, {9e-7, 0, 0}, true},    // squared distance 8.1e-13
        {{0, 0, 0}, {2e-6, 0, 0}, false},   // squared distance 4e-12
        {{1, 2, 3}, {1, 2, 3}, true},
        {{5, 5, 5}, {5, 5 + 6e-7, 5 + 6e-7}, true},   // 7.2e-13 summed over axes
        {{5, 5, 5}, {5 + 6e-7, 5 + 6e-7, 5 + 6e-7}, false},  // 1.08e-12
        {{1, 2, 3}, {-1, -2, -3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.x << "," << c.b.x;
        // Swapping the operands must not change the answer, and != has to be the exact negation of
        // ==.
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Vector, OrderingIsLexicographicWithComponentTolerance) {
    struct Case {
        vz_Vector a, b;
        bool less, greater, lessEq, greaterEq;
    };
    // Components that differ by less than the tolerance tie, and the decision moves on to the next
    // axis. Ordering and equality disagree for close vectors: (0, 0, 2e-12) is greater than the
    // origin here, yet its squared distance of 4e-24 makes the two equal under ==. So <= must not
    // be replaced by "less or ==".
    const Case cases[] = {
        // within tolerance on every component: "equal" for ordering
        {{1, 2, 3}, {1, 2, 3 + 5e-13}, false, false, true, true},
        // y decides before z is looked at
        {{1, 5, 0}, {1, 2, 9}, false, true, false, true},
        {{1, 2, 9}, {1, 5, 0}, true, false, true, false},
        // x decides
        {{-1, 9, 9}, {0, 0, 0}, true, false, true, false},
        // z decides once x and y tie
        {{1, 2, 3}, {1, 2, 4}, true, false, true, false},
        // a difference of 2e-12 counts (the tolerance is not squared here)
        {{0, 0, 2e-12}, {0, 0, 0}, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << "," << c.a.z << ") vs ("
                                        << c.b.x << "," << c.b.y << "," << c.b.z << ")");
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a <= c.b, c.lessEq);
        EXPECT_EQ(c.a >= c.b, c.greaterEq);
    }
}

TEST(Vector, UnitizeOfNearNullVectorFailsAndLeavesIt) {
    vz_Vector v(1e-7, 0, 0);
    EXPECT_TRUE(v.isNull());
    // The squared length is 1e-14, which counts as null. The false return is the only sign that
    // the vector was not normalized, so callers have to check it before they rely on unit length.
    EXPECT_FALSE(v.unitize());
    expectComponents(v, 1e-7, 0, 0);

    vz_Vector zero;
    EXPECT_TRUE(zero.isNull());
    EXPECT_FALSE(zero.unitize());
    // Dividing by the zero length would turn the components into NaN, which this check would
    // catch.
    expectComponents(zero, 0, 0, 0);
}

TEST(Vector, UnitizeScalesToUnitLength) {
    vz_Vector v(3, 4, 0);
    EXPECT_FALSE(v.isNull());
    EXPECT_TRUE(v.unitize());
    // The length is 5, so the components become 3/5 and 4/5.
    expectComponents(v, 0.6, 0.8, 0);
    EXPECT_DOUBLE_EQ(v.length(), 1.0);

    // Just above the null threshold: (2e-6)^2 = 4e-12 is accepted.
    vz_Vector tiny(0, -2e-6, 0);
    EXPECT_FALSE(tiny.isNull());
    EXPECT_TRUE(tiny.unitize());
    expectComponents(tiny, 0, -1, 0);
}

TEST(Vector, LengthAndLengthSq) {
    const vz_Vector v(1, -2, 2);
    EXPECT_DOUBLE_EQ(v.lengthSq(), 9.0);
    EXPECT_DOUBLE_EQ(v.length(), 3.0);
}

TEST(Vector, ProjectOntoTooShortVectorGivesZeroAndRejectionGivesTheVector) {
    const vz_Vector v(3, 4, 5);
    const vz_Vector shortAxis(1e-5, 0, 0);  // squared length 1e-10 < 1e-8
    // The exact projection would be (3, 0, 0), but an axis this short is treated as having no
    // direction. This limit is coarser than the one in unitize(), which still accepts a vector of
    // length 2e-6.
    expectComponents(v.projectOnto(shortAxis), 0, 0, 0);
    expectComponents(v.rejectFrom(shortAxis), 3, 4, 5);
}

TEST(Vector, ProjectOntoAndRejectFromSplitTheVector) {
    const vz_Vector v(3, 4, 5);
    const vz_Vector axis(2, 0, 0);
    // The axis need not be of unit length: the dot product 6 over the squared length 4 gives 1.5,
    // and 1.5 * (2, 0, 0) is (3, 0, 0).
    expectComponents(v.projectOnto(axis), 3, 0, 0);
    expectComponents(v.rejectFrom(axis), 0, 4, 5);

    // An oblique axis: the rejection is perpendicular to it and the parts add up.
    const vz_Vector oblique(1, 1, 0);
    const vz_Vector along = v.projectOnto(oblique);
    const vz_Vector across = v.rejectFrom(oblique);
    // The dot product 7 over the squared length 2 gives the factor 3.5. What remains is (-0.5,
    // 0.5, 5), whose dot product with the oblique axis is zero.
    expectComponents(along, 3.5, 3.5, 0);
    EXPECT_NEAR(dot(across, oblique), 0.0, 1e-15);
    EXPECT_TRUE(along + across == v);
    expectComponents(v, 3, 4, 5);
}

TEST(Vector, CrossProductIsRightHanded) {
    struct Case {
        vz_Vector a, b, expected;
    };
    // Swapping the first two axes flips the sign, and parallel vectors give zero. For the mixed
    // row, x is 2*6 - 3*5 = -3, y is 3*4 - 1*6 = 6 and z is 1*5 - 2*4 = -3.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{2, 4, 6}, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const vz_Vector r = cross(c.a, c.b);
        expectComponents(r, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(Vector, FreeOperationsReturnNewValuesAndLeaveOperands) {
    const vz_Vector a(1, 2, 3);
    const vz_Vector b(4, -5, 6);
    expectComponents(a + b, 5, -3, 9);
    expectComponents(a - b, -3, 7, -3);
    expectComponents(a * 2.0, 2, 4, 6);
    expectComponents(2.0 * a, 2, 4, 6);
    expectComponents(b / 2.0, 2, -2.5, 3);
    EXPECT_DOUBLE_EQ(dot(a, b), 4 - 10 + 18);
    expectComponents(a, 1, 2, 3);
    expectComponents(b, 4, -5, 6);
}

TEST(Vector, UnaryMinusNegatesACopy) {
    const vz_Vector v(1, -2, 0);
    const vz_Vector n = -v;
    expectComponents(n, -1, 2, 0);
    expectComponents(v, 1, -2, 0);
}

TEST(Vector, CompoundOperatorsModifyAndReturnTheVector) {
    vz_Vector v(1, 2, 3);
    // Comparing addresses shows that the operator returns the vector itself and not a copy, which
    // chained calls depend on. Each step below starts from the result of the one before.
    EXPECT_EQ(&(v += vz_Vector(1, 1, 1)), &v);
    expectComponents(v, 2, 3, 4);
    EXPECT_EQ(&(v -= vz_Vector(2, 0, 1)), &v);
    expectComponents(v, 0, 3, 3);
    EXPECT_EQ(&(v *= -2.0), &v);
    expectComponents(v, 0, -6, -6);
    EXPECT_EQ(&(v /= 4.0), &v);
    expectComponents(v, 0, -1.5, -1.5);
}

TEST(Vector, DivisionByZeroFollowsIeeeArithmetic) {
    // Division has no guard and reports nothing: a nonzero component becomes an infinity of its
    // sign, and 0/0 becomes NaN. Callers whose divisor may be zero must test it first.
    const vz_Vector q = vz_Vector(1, -1, 0) / 0.0;
    EXPECT_EQ(q.x, std::numeric_limits<double>::infinity());
    EXPECT_EQ(q.y, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(q.z));

    vz_Vector v(2, 0, -2);
    v /= 0.0;
    EXPECT_TRUE(std::isinf(v.x));
    EXPECT_TRUE(std::isnan(v.y));
    EXPECT_TRUE(std::isinf(v.z));
}

TEST(Vector, SetAndClear) {
    vz_Vector v;
    expectComponents(v, 0, 0, 0);
    v.set(7, 8, 9);
    expectComponents(v, 7, 8, 9);
    v.clear();
    expectComponents(v, 0, 0, 0);
}

TEST(Vector, FVectorNarrowsAndWideningKeepsTheFloatValue) {
    const vz_FVector f(vz_Vector(0.1, -2.5, 1e40));
    EXPECT_EQ(f.x, 0.1f);
    EXPECT_EQ(f.y, -2.5f);
    EXPECT_TRUE(std::isinf(f.z));  // beyond float range

    const vz_Vector widened(vz_FVector(vz_Vector(0.1, 0, 0)));
    // Narrowing rounds 0.1 to the nearest float, and widening cannot bring the lost digits back.
    EXPECT_EQ(widened.x, static_cast<double>(0.1f));
    EXPECT_NE(widened.x, 0.1);

    vz_Vector assigned(9, 9, 9);
    vz_Vector& ret = (assigned = vz_FVector(1.5f, 2.5f, -3.5f));
    EXPECT_EQ(&ret, &assigned);
    // These values are exact in single precision, so the round trip through float loses nothing.
    expectComponents(assigned, 1.5, 2.5, -3.5);

    vz_FVector g;
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.z, 0.0f);
    vz_FVector& gret = (g = vz_Vector(0.25, 0.5, 0.75));
    EXPECT_EQ(&gret, &g);
    EXPECT_EQ(g.z, 0.75f);
}

TEST(Vector, FVectorArraysAreTightFloatTriples) {
    // A vtable pointer would add bytes to each element, and an array of them would no longer be
    // plain float triples.
    static_assert(!std::is_polymorphic<vz_FVector>::value, "no vtable");
    const vz_FVector arr[2] = {vz_FVector(1, 2, 3), vz_FVector(4, 5, 6)};
    const float* flat = &arr[0].x;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(flat[i], static_cast<float>(i + 1));
}

TEST(Vector, TexCoordNarrowsAndComparesInSinglePrecision) {
    static_assert(!std::is_polymorphic<vz_TexCoord>::value, "no vtable");
    vz_TexCoord t(0.1, 0.7);
    EXPECT_EQ(t.x, 0.1f);
    EXPECT_EQ(t.y, 0.7f);
    vz_TexCoord& ret = t.set(0.5, 0.25);
    EXPECT_EQ(&ret, &t);
    EXPECT_EQ(t.x, 0.5f);
    EXPECT_EQ(t.y, 0.25f);

    struct Case {
        vz_TexCoord a, b;
        bool equal;
    };
    // As with vz_Vector, the squares are summed before the comparison: 8e-7 on one axis gives
    // 6.4e-13 and would pass alone, but on both axes it gives 1.28e-12 and fails.
    const Case cases[] = {
        {{0.5, 0.5}, {0.5, 0.5}, true},
        {{0.5, 0.5}, {0.5, 0.5 + 5e-7}, true},   // squared distance ~2.6e-13
        {{0.5, 0.5}, {0.5, 0.5 + 2e-6}, false},  // squared distance ~4e-12
        {{0.0, 0.0}, {7e-7, 7e-7}, true},        // ~9.8e-13 summed over both
        {{0.0, 0.0}, {8e-7, 8e-7}, false},       // ~1.28e-12
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << "," << c.b.y;
}

TEST(Vector, PrintReportsMessageOnly) {
    ErrorCapture cap;
    const vz_Vector v(1.5, -2, 1e-7);
    v.Print();
    // Each expectation matches one whole message, so take() must also drop the text it returns, or
    // the next comparison would still see this line.
    EXPECT_EQ(cap.take(), "Vector = (1.5, -2, 1e-07)\n");
    v.Print("pos");
    EXPECT_EQ(cap.take(), "Vector[pos] = (1.5, -2, 1e-07)\n");
    // The tag is data, never a format.
    v.Print("%s%n%d");
    EXPECT_EQ(cap.take(), "Vector[%s%n%d] = (1.5, -2, 1e-07)\n");
}

TEST(HVector, DefaultIsTheOriginPoint) {
    const vz_HVector h;
    expectComponents(h, 0, 0, 0, 1);
}

TEST(HVector, ConstructionAndCopyKeepAllFourComponents) {
    const vz_HVector a(vz_Vector(1, 2, 3), 0);
    expectComponents(a, 1, 2, 3, 0);
    const vz_HVector b(a);
    expectComponents(b, 1, 2, 3, 0);
    vz_HVector c;
    // This must select the assignment from vz_HVector. The one from a plain vector sets w to 1 and
    // would turn the direction into a point.
    vz_HVector& ret = (c = a);
    EXPECT_EQ(&ret, &c);
    expectComponents(c, 1, 2, 3, 0);
}

TEST(HVector, AssigningAPlainVectorMakesAPoint) {
    // Starting with w at 0 makes the reset to 1 visible, and setW(0) below prepares the second
    // check in the same way.
    vz_HVector h(vz_Vector(9, 9, 9), 0);
    vz_HVector& ret = (h = vz_Vector(1, 2, 3));
    EXPECT_EQ(&ret, &h);
    expectComponents(h, 1, 2, 3, 1);

    h.setW(0);
    h.set(vz_Vector(4, 5, 6));
    expectComponents(h, 4, 5, 6, 1);
}

TEST(HVector, SettersAndMarkers) {
    vz_HVector h(vz_Vector(1, 1, 1), 0);
    // Setting only x, y and z also resets w to 1, so a direction has to be marked again afterwards
    // or set through an overload that takes w.
    h.set(1, 2, 3);
    expectComponents(h, 1, 2, 3, 1);
    h.setW(0);
    expectComponents(h, 1, 2, 3, 0);
    h.set(4, 5, 6, 7);
    expectComponents(h, 4, 5, 6, 7);
    h.set(vz_Vector(-1, -2, -3), 0.5);
    expectComponents(h, -1, -2, -3, 0.5);
    h.markAsDirection();
    expectComponents(h, -1, -2, -3, 0);
    h.markAsPoint();
    expectComponents(h, -1, -2, -3, 1);
    const vz_Vector xyz = h.getXYZ();
    expectComponents(xyz, -1, -2, -3);
    h.set(1, 2, 3, 0);
    h.clear();
    expectComponents(h, 0, 0, 0, 1);
}

TEST(HVector, VirtualSetAndClearThroughTheBaseResetW) {
    vz_HVector h(vz_Vector(1, 2, 3), 0);
    vz_Vector& base = h;
    // set() and clear() have to be virtual: a call bound to the base version would leave w at 0,
    // and the object would remain a direction.
    base.set(4, 5, 6);
    expectComponents(h, 4, 5, 6, 1);
    h.setW(0);
    base.clear();
    expectComponents(h, 0, 0, 0, 1);
}

TEST(HVector, InheritedOperationsActOnXyzOnly) {
    vz_HVector h(vz_Vector(3, 4, 0), 0);
    h += vz_Vector(0, 0, 12);
    h *= 2.0;
    // Unlike set(), the compound operators leave w alone. The sum (3, 4, 12) doubles to (6, 8,
    // 24), whose length is the root of 36 + 64 + 576 = 676, which is 26.
    expectComponents(h, 6, 8, 24, 0);
    EXPECT_DOUBLE_EQ(h.length(), 26.0);
    EXPECT_TRUE(h.unitize());
    EXPECT_DOUBLE_EQ(h.w, 0.0);
}

TEST(HVector, EqualityAlsoComparesW) {
    struct Case {
        vz_HVector a, b;
        bool equal;
    };
    // The two parts use different measures: x, y and z go by squared distance, w by its plain
    // difference. An offset of 2e-12 in w is therefore enough to differ, while 9e-7 in x is not.
    const Case cases[] = {
        {{vz_Vector(1, 2, 3), 1}, {vz_Vector(1, 2, 3), 0}, false},
        {{vz_Vector(1, 2, 3), 1}, {vz_Vector(1, 2, 3), 1 + 5e-13}, true},
        {{vz_Vector(1, 2, 3), 1}, {vz_Vector(1, 2, 3), 1 - 5e-13}, true},
        {{vz_Vector(1, 2, 3), 1}, {vz_Vector(1, 2, 3), 1 + 2e-12}, false},
        {{vz_Vector(0, 0, 0), 1}, {vz_Vector(9e-7, 0, 0), 1}, true},
        {{vz_Vector(0, 0, 0), 1}, {vz_Vector(2e-6, 0, 0), 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << " w " << c.b.w;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(HVector, DotProductUsesAllFourComponents) {
    const vz_HVector a(vz_Vector(1, 2, 3), 4);
    const vz_HVector b(vz_Vector(5, 6, 7), 8);
    // The overload follows the static type, so passing the same objects as base references drops
    // the product 32 of the w components and gives 38 instead of 70.
    EXPECT_DOUBLE_EQ(dot(a, b), 5 + 12 + 21 + 32);
    // Seen as plain vectors only x, y, z count.
    EXPECT_DOUBLE_EQ(dot(static_cast<const vz_Vector&>(a), static_cast<const vz_Vector&>(b)), 38);
}

TEST(HVector, PrintReportsMessageOnly) {
    ErrorCapture cap;
    vz_HVector h(vz_Vector(1, 2.5, -3), 0);
    h.Print();
    EXPECT_EQ(cap.take(), "HVector = (1, 2.5, -3, 0)\n");
    h.Print("dir");
    EXPECT_EQ(cap.take(), "HVector(dir) = (1, 2.5, -3, 0)\n");
    // Through the base class the derived format is used.
    const vz_Vector& base = h;
    // Print() is dispatched virtually, so the output keeps w and the round brackets around the
    // tag, where a plain vector uses square ones. The percent sign in the tag must come out
    // unchanged.
    base.Print("100%");
    EXPECT_EQ(cap.take(), "HVector(100%) = (1, 2.5, -3, 0)\n");
}
