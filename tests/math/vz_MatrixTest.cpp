// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

#include <vz/math/vz_Angle.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Vector.h>
#include "support/ErrorCapture.h"

namespace {

// Pins down the behaviour of vz_OrthoMatrix and of vz_Matrix, which derives from it: storage,
// element access, builders, inverses, products and printing. Small helpers build matrices with
// known elements, and the results are compared either exactly or within a tolerance, depending on
// whether rounding can enter. Vectors are columns throughout, so a translation sits in column 3
// and the right factor of a product acts first. Where a call may report an error, an ErrorCapture
// is set up first and its text is compared afterwards.
const double kPi = std::acos(-1.0);

// The parameter is a reference to an array of exactly four by four, so a table of another size
// does not compile. The rows are written as they read on the page, and a[r][c] receives the
// element at row r, column c.
vz_Matrix fromRows(const double (&rows)[4][4]) {
    vz_Matrix a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = rows[r][c];
    return a;
}

vz_Matrix diagonal(double a, double b, double c, double d) {
    const double rows[4][4] = {{a, 0, 0, 0}, {0, b, 0, 0}, {0, 0, c, 0}, {0, 0, 0, d}};
    return fromRows(rows);
}

// Taking the base type lets the helper accept both matrix classes. The tolerance is absolute for
// each element, so matrices with large elements need a wider one passed in or a comparison of
// their own.
void expectMatrixNear(const vz_OrthoMatrix& actual, const vz_OrthoMatrix& expected,
                      double tol = 1e-12) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[r][c], expected[r][c], tol) << "element (" << r << "," << c << ")";
}

// Elements are compared with ==, with no tolerance. Despite the name, 0.0 and -0.0 count as equal,
// and a NaN would fail even against itself.
void expectBitwiseEqual(const vz_OrthoMatrix& actual, const vz_OrthoMatrix& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}

// The default tolerance absorbs the tiny remainder of cos(kPi / 2), about 6e-17, which is not
// exactly zero in floating point. Callers working with whole numbers pass 0 to demand exact
// results.
void expectHNear(const vz_HVector& h, double x, double y, double z, double w,
                 double tol = 1e-15) {
    EXPECT_NEAR(h.x, x, tol);
    EXPECT_NEAR(h.y, y, tol);
    EXPECT_NEAR(h.z, z, tol);
    EXPECT_NEAR(h.w, w, tol);
}

// A matrix with distinct, recognisable elements: (r, c) holds 10 r + c + 1.
vz_Matrix numbered() {
    vz_Matrix a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = 10.0 * r + c + 1;
    return a;
}

}  // namespace

// ---------------------------------------------------------------- layout

TEST(OrthoMatrix, DefaultIsIdentityStoredRowByRow) {
    // These sizes let the base part of a vz_Matrix be copied into a vz_OrthoMatrix, as many tests
    // here do, without losing any element.
    static_assert(sizeof(vz_OrthoMatrix) == 16 * sizeof(double), "16 doubles, nothing else");
    static_assert(sizeof(vz_Matrix) == sizeof(vz_OrthoMatrix), "vz_Matrix adds no data");
    static_assert(!std::is_polymorphic<vz_OrthoMatrix>::value, "no virtual operations");
    const vz_OrthoMatrix o;
    const vz_Matrix a;
    for (int i = 0; i < 16; ++i) {
        // Element (r, c) lives at index 4 * r + c, so the diagonal falls on 0, 5, 10 and 15, the
        // multiples of five.
        EXPECT_EQ(o.m[i], i % 5 == 0 ? 1.0 : 0.0);
        EXPECT_EQ(a.m[i], o.m[i]);
    }
    vz_OrthoMatrix s;
    s.set(1, 2, 7.0);
    EXPECT_EQ(s.m[4 * 1 + 2], 7.0);
    EXPECT_EQ(s[1][2], 7.0);
    // Writing through the double index must reach the same storage as set(): row 2, column 3 is
    // m[4 * 2 + 3], which is m[11].
    s[2][3] = 5.0;
    EXPECT_EQ(s.m[11], 5.0);
    s.setIdentity();
    expectBitwiseEqual(s, vz_OrthoMatrix());
}

TEST(OrthoMatrix, RowAndColumnAccess) {
    vz_OrthoMatrix a = numbered();
    // With numbered elements a mix-up of rows and columns shows at once: row 2 reads 21 to 24,
    // while column 1 reads 2, 12, 22, 32.
    expectHNear(a.getRow(2), 21, 22, 23, 24);
    expectHNear(a.getCol(1), 2, 12, 22, 32);

    a.setRow(1, vz_Vector(-1, -2, -3));  // column 3 of the row is kept
    expectHNear(a.getRow(1), -1, -2, -3, 14);
    a.setRow(1, vz_HVector(-4, -5, -6, -7));  // overwrites all four
    expectHNear(a.getRow(1), -4, -5, -6, -7);

    a.setCol(3, vz_Vector(7, 8, 9));  // row 3 of the column is kept
    expectHNear(a.getCol(3), 7, 8, 9, 34);
    a.setCol(3, vz_HVector(0, 0, 0, 1));
    expectHNear(a.getCol(3), 0, 0, 0, 1);
}

TEST(OrthoMatrix, BadIndexIsReportedAndLeavesTheMatrix) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each case works on
        // the matrix passed in and cannot hold state of its own.
        void (*call)(vz_OrthoMatrix&);
        // The class text is stored per case because the getters report under a different spelling
        // than the setters, and the comparison below is on the exact string.
        const char* cls;
        const char* method;
        // The setter overloads are told apart by code: the vz_Vector forms report 1 and the
        // vz_HVector forms report 2.
        int code;
    };
    // The indices used are -1 and 4, the nearest values outside 0 to 3. A getter still has to
    // return something on a bad index, so its lambda requires exactly (0, 0, 0, 1) with a
    // tolerance of zero.
    const Case cases[] = {
        {"set row 4", [](vz_OrthoMatrix& a) { a.set(4, 0, 1.0); }, "vz_OrthoMatrix", "set", 1},
        {"set col -1", [](vz_OrthoMatrix& a) { a.set(0, -1, 1.0); }, "vz_OrthoMatrix", "set", 1},
        {"setRow vector", [](vz_OrthoMatrix& a) { a.setRow(-1, vz_Vector(1, 1, 1)); },
         "vz_OrthoMatrix", "setRow", 1},
        {"setRow hvector", [](vz_OrthoMatrix& a) { a.setRow(4, vz_HVector()); }, "vz_OrthoMatrix",
         "setRow", 2},
        {"setCol vector", [](vz_OrthoMatrix& a) { a.setCol(4, vz_Vector(1, 1, 1)); },
         "vz_OrthoMatrix", "setCol", 1},
        {"setCol hvector", [](vz_OrthoMatrix& a) { a.setCol(-1, vz_HVector()); },
         "vz_OrthoMatrix", "setCol", 2},
        {"getRow", [](vz_OrthoMatrix& a) { expectHNear(a.getRow(-1), 0, 0, 0, 1, 0); },
         "vz_OrthMatrix", "getRow", 1},
        {"getCol", [](vz_OrthoMatrix& a) { expectHNear(a.getCol(4), 0, 0, 0, 1, 0); },
         "vz_OrthMatrix", "getCol", 1},
    };
    ErrorCapture cap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new matrix, so a stray write is caught in the case that made it
        // and cannot affect the next one.
        vz_OrthoMatrix a = numbered();
        c.call(a);
        EXPECT_EQ(cap.take(), ErrorCapture::report(c.cls, c.method, c.code, "ID Error"));
        expectBitwiseEqual(a, numbered());
    }
}

TEST(OrthoMatrix, ValidIndicesReportNothing) {
    // Uses 0 and 3, the first and last valid indices, so a range check that is off by one at
    // either end would leave text in the capture.
    ErrorCapture cap;
    vz_OrthoMatrix a;
    a.set(3, 3, 2.0);
    a.setRow(0, vz_Vector());
    a.setRow(3, vz_HVector());
    a.setCol(0, vz_Vector());
    a.setCol(3, vz_HVector());
    a.getRow(0);
    a.getCol(3);
    EXPECT_EQ(cap.take(), "");
}

// ---------------------------------------------------------------- builders

TEST(OrthoMatrix, RotationsTurnCounterClockwiseAboutTheirAxis) {
    struct Case {
        vz_Axis axis;
        vz_HVector in, out;
    };
    // Each positive quarter turn moves one axis onto the next in the cycle x to y, y to z, z to x.
    // The second three cases continue the turn or start from the other axis, which catches a sign
    // error in either sine element. The w values are mixed because a rotation must pass w through
    // unchanged.
    const Case cases[] = {
        {VZ_AXIS_Z, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {VZ_AXIS_X, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {VZ_AXIS_Y, {0, 0, 1, 0}, {1, 0, 0, 0}},
        {VZ_AXIS_Z, {0, 1, 0, 0}, {-1, 0, 0, 0}},
        {VZ_AXIS_X, {0, 0, 1, 1}, {0, -1, 0, 1}},
        {VZ_AXIS_Y, {1, 0, 0, 1}, {0, 0, -1, 1}},
    };
    for (const Case& c : cases) {
        vz_OrthoMatrix r;
        r.buildRotation(kPi / 2, c.axis);
        expectHNear(r * c.in, c.out.x, c.out.y, c.out.z, c.out.w);
    }
    vz_OrthoMatrix z;
    z.buildRotation(0.3, VZ_AXIS_Z);
    // Exact equality is intended: the builder must store the plain cosine and sine of the angle it
    // was given. The minus sign belongs at (0, 1), which is what turns x towards y.
    EXPECT_EQ(z[0][0], std::cos(0.3));
    EXPECT_EQ(z[0][1], -std::sin(0.3));
    EXPECT_EQ(z[1][0], std::sin(0.3));
    EXPECT_EQ(z[2][2], 1.0);
    EXPECT_EQ(z[3][3], 1.0);
}

TEST(OrthoMatrix, RotationAboutUnknownAxisIsIdentity) {
    // Starting from numbered elements forces the builder to write the identity itself. If it
    // simply returned on an axis it does not know, the old numbers would remain.
    vz_OrthoMatrix a = numbered();
    a.buildRotation(1.0, static_cast<vz_Axis>(3));
    expectBitwiseEqual(a, vz_OrthoMatrix());
}

TEST(OrthoMatrix, TranslationMovesPointsButNotDirections) {
    // The old contents are distinct non-zero numbers, so the comparison also proves that the
    // builder resets the elements outside column 3.
    vz_OrthoMatrix t = numbered();
    t.buildTranslation(1, 2, 3);
    vz_OrthoMatrix expected;
    expected[0][3] = 1;
    expected[1][3] = 2;
    expected[2][3] = 3;
    expectBitwiseEqual(t, expected);
    vz_OrthoMatrix tv = numbered();
    tv.buildTranslation(vz_Vector(1, 2, 3));
    expectBitwiseEqual(tv, expected);

    // With w = 1 column 3 is added in full, giving 1 + 1, 1 + 2 and 1 + 3. With w = 0 the same
    // column is multiplied by zero, so a direction keeps its value.
    expectHNear(t * vz_HVector(1, 1, 1, 1), 2, 3, 4, 1);
    expectHNear(t * vz_HVector(1, 1, 1, 0), 1, 1, 1, 0);
}

TEST(OrthoMatrix, EulerQuarterTurnsOfTheViewDirection) {
    // At zero angles the view looks along -z. The w of 0 marks this as a direction.
    const vz_HVector forward(0, 0, -1, 0);
    vz_OrthoMatrix e;
    // Positive heading swings the view from -z to +x, and positive pitch, checked next, raises it
    // to +y. Heading therefore runs against the counter-clockwise sense that buildRotation uses
    // about y.
    e.buildEuler(kPi / 2, 0, 0);
    expectHNear(e * forward, 1, 0, 0, 0);
    e.buildEuler(0, kPi / 2, 0);
    expectHNear(e * forward, 0, 1, 0, 0);
    e.buildEuler(0, 0, kPi / 2);  // bank rolls the up vector, not the direction
    expectHNear(e * forward, 0, 0, -1, 0);
    expectHNear(e * vz_HVector(0, 1, 0, 0), 1, 0, 0, 0);
}

TEST(OrthoMatrix, EulerMatchesTheDirectionAndUpFormulas) {
    const double h = 0.3, p = 0.5, b = 0.7;
    vz_OrthoMatrix e;
    e.buildEuler(h, p, b);
    // Multiplying by (0, 0, -1, 0) picks out the third column negated, and the up vector below
    // picks out the second column, so the two checks cover two of the three rotation columns by
    // formula.
    expectHNear(e * vz_HVector(0, 0, -1, 0), std::sin(h) * std::cos(p), std::sin(p),
                -std::cos(h) * std::cos(p), 0);
    expectHNear(e * vz_HVector(0, 1, 0, 0),
                std::cos(h) * std::sin(b) - std::sin(h) * std::sin(p) * std::cos(b),
                std::cos(p) * std::cos(b),
                std::sin(h) * std::sin(b) + std::cos(h) * std::sin(p) * std::cos(b), 0);

    // It is the product RotY(-h) RotX(p) RotZ(-b), taken left to right.
    vz_OrthoMatrix ry, rx, rz;
    ry.buildRotation(-h, VZ_AXIS_Y);
    rx.buildRotation(p, VZ_AXIS_X);
    rz.buildRotation(-b, VZ_AXIS_Z);
    // The grouping matters for an exact match. Floating-point products are not associative, so ry
    // * (rx * rz) could differ in the last bits.
    expectBitwiseEqual(e, (ry * rx) * rz);

    // The overload taking a vz_Angle must give the same elements as the one taking three numbers,
    // with head, pitch and bank in that order.
    vz_OrthoMatrix fromAngle = numbered();
    fromAngle.buildEuler(vz_Angle(h, p, b));
    expectBitwiseEqual(fromAngle, e);
}

// ---------------------------------------------------------------- rigid inverse

TEST(OrthoMatrix, RigidInverseOfTranslationNegatesIt) {
    vz_OrthoMatrix t;
    t.buildTranslation(1, 2, 3);
    EXPECT_TRUE(t.invertRigid());
    vz_OrthoMatrix expected;
    expected.buildTranslation(-1, -2, -3);
    expectBitwiseEqual(t, expected);
}

TEST(OrthoMatrix, RigidInverseOfPlacementIsInversesInReverseOrder) {
    vz_OrthoMatrix t, r;
    t.buildTranslation(1, -2, 3);
    r.buildRotation(0.7, VZ_AXIS_Y);
    const vz_OrthoMatrix placement = t * r;

    const vz_OrthoMatrix inverse = placement.getRigidInverse();
    // Rebuilding t * r gives the same elements as before, so this detects any change that
    // getRigidInverse() might make to its source.
    expectBitwiseEqual(placement, t * r);  // the source is unchanged
    // Undoing "rotate, then translate" means undoing the translation first. Since the right factor
    // acts first, the inverse translation stands on the right.
    expectMatrixNear(inverse, r.getRigidInverse() * t.getRigidInverse());
    expectMatrixNear(inverse * placement, vz_OrthoMatrix());
    expectMatrixNear(placement * inverse, vz_OrthoMatrix());

    // The in-place form must agree exactly with the copying form, so its translation has to be
    // worked out from the old elements before they are overwritten.
    vz_OrthoMatrix inPlace = placement;
    EXPECT_TRUE(inPlace.invertRigid());
    expectBitwiseEqual(inPlace, inverse);
}

TEST(OrthoMatrix, RigidInverseLeavesTheFourthRowAlone) {
    // The upper block here is no rotation, so the result is not an inverse of the matrix. That is
    // deliberate: the distinct numbers expose the mechanics, a transposed block, a recomputed
    // column 3 and an untouched fourth row. Row 0 ends in -(4 + 154 + 504) = -662.
    vz_OrthoMatrix a = numbered();
    a.invertRigid();
    expectHNear(a.getRow(3), 31, 32, 33, 34, 0);
    // Upper block transposed; the translation is -R^T t of the original.
    expectHNear(a.getRow(0), 1, 11, 21, -(1 * 4 + 11 * 14 + 21 * 24), 0);
    expectHNear(a.getRow(1), 2, 12, 22, -(2 * 4 + 12 * 14 + 22 * 24), 0);
    expectHNear(a.getRow(2), 3, 13, 23, -(3 * 4 + 13 * 14 + 23 * 24), 0);
}

TEST(OrthoMatrix, TransposeFullSwapsAcrossTheDiagonal) {
    vz_OrthoMatrix a = numbered();
    // Unlike the rigid inverse, this also exchanges the fourth row and column: element (0, 3)
    // changes from 4 to 31.
    a.transposeFull();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(a[r][c], 10.0 * c + r + 1);
}

// ---------------------------------------------------------------- comparison, products

TEST(OrthoMatrix, EqualityIsElementWiseWithTolerance) {
    struct Case {
        int element;
        double delta;
        bool equal;
    };
    // The accepted offsets are 5e-13 and the rejected ones 2e-12, in both directions. The limit is
    // absolute: 5e-13 on the value 1 passes, while 2e-12 on the value 34, a smaller relative
    // change, does not.
    const Case cases[] = {
        {0, 5e-13, true}, {7, -5e-13, true}, {15, 2e-12, false}, {9, -2e-12, false}, {3, 0, true},
    };
    for (const Case& c : cases) {
        const vz_OrthoMatrix a = numbered();
        vz_OrthoMatrix b = a;
        b.m[c.element] += c.delta;
        EXPECT_EQ(a == b, c.equal) << c.element << " " << c.delta;
        EXPECT_EQ(a != b, !c.equal);
    }
}

TEST(OrthoMatrix, ProductAppliesTheRightFactorFirst) {
    vz_OrthoMatrix t, r;
    t.buildTranslation(5, 0, 0);
    r.buildRotation(kPi / 2, VZ_AXIS_Z);
    // Rotate, then translate: (1, 0, 0) -> (0, 1, 0) -> (5, 1, 0).
    expectHNear((t * r) * vz_HVector(1, 0, 0, 1), 5, 1, 0, 1);
    // Translate, then rotate: (1, 0, 0) -> (6, 0, 0) -> (0, 6, 0).
    expectHNear((r * t) * vz_HVector(1, 0, 0, 1), 0, 6, 0, 1);

    vz_OrthoMatrix tr = t;
    vz_OrthoMatrix& ret = (tr *= r);
    // The compound product returns the left operand itself, not a copy, so calls can be chained.
    EXPECT_EQ(&ret, &tr);
    expectBitwiseEqual(tr, t * r);
}

TEST(OrthoMatrix, ProductSumsRowsTimesColumns) {
    const vz_OrthoMatrix a = numbered();
    vz_OrthoMatrix b;
    // The values cycle through -1, 0, 1. A period of three does not line up with rows of four, so
    // neighbouring rows differ. All sums are small whole numbers and exact: p[0][0] is -1 + 0 + 3
    // - 4 = -2.
    for (int i = 0; i < 16; ++i) b.m[i] = (i % 3) - 1.0;
    const vz_OrthoMatrix p = a * b;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
            EXPECT_EQ(p[r][c], sum);
        }
}

TEST(OrthoMatrix, SelfMultiplicationReadsOperandsFirst) {
    vz_OrthoMatrix a = numbered();
    // The separate product is the reference value. An in-place product that stored results while
    // still reading the operand would use new elements in later sums and differ from it.
    const vz_OrthoMatrix square = a * a;
    a *= a;
    expectBitwiseEqual(a, square);

    // Repeated for vz_Matrix because a product of two general matrices has its own result type and
    // is a separate overload.
    vz_Matrix g = numbered();
    const vz_Matrix gSquare = g * g;
    g *= g;
    expectBitwiseEqual(g, gSquare);
}

TEST(OrthoMatrix, PrintReportsHeaderAndFourRows) {
    vz_OrthoMatrix a;
    a.buildTranslation(1.5, -2, 1234.5678901);
    // Each number is preceded by a space and padded to ten characters with six decimals.
    // 1234.567890 needs eleven, so it widens its row and is not cut.
    const std::string rows =
        "\t|   1.000000   0.000000   0.000000   1.500000 |\n"
        "\t|   0.000000   1.000000   0.000000  -2.000000 |\n"
        "\t|   0.000000   0.000000   1.000000 1234.567890 |\n"
        "\t|   0.000000   0.000000   0.000000   1.000000 |\n";
    ErrorCapture cap;
    // An empty tag and no tag at all both give the header without brackets. The expected text
    // holds just the header and rows, with no class, method or code around them.
    a.Print("");
    EXPECT_EQ(cap.take(), "Matrix = \n" + rows);
    a.Print();
    EXPECT_EQ(cap.take(), "Matrix = \n" + rows);
    a.Print("model 7");
    EXPECT_EQ(cap.take(), "Matrix[model 7] = \n" + rows);
    a.Print("%d%%");  // the tag is data, never a format
    EXPECT_EQ(cap.take(), "Matrix[%d%%] = \n" + rows);
}

// ---------------------------------------------------------------- vz_Matrix

TEST(Matrix, ConvertsFromOrthoMatrix) {
    vz_OrthoMatrix r;
    r.buildRotation(0.4, VZ_AXIS_X);
    const vz_Matrix built(r);
    expectBitwiseEqual(built, r);
    // The target begins with other elements, so assignment from the base type must replace them
    // all. Binding the result to a vz_Matrix reference also checks that assignment does not return
    // the base type.
    vz_Matrix assigned = numbered();
    vz_Matrix& ret = (assigned = r);
    EXPECT_EQ(&ret, &assigned);
    expectBitwiseEqual(assigned, r);
}

TEST(Matrix, ScaleLoadsTheDiagonal) {
    vz_Matrix s = numbered();
    // The scale must also clear the off-diagonal numbers and put 1 in the last diagonal element,
    // which takes no argument.
    s.buildScale(2, 3, 4);
    expectBitwiseEqual(s, diagonal(2, 3, 4, 1));
    vz_Matrix sv = numbered();
    sv.buildScale(vz_Vector(2, 3, 4));
    expectBitwiseEqual(sv, s);
}

TEST(Matrix, InvertDiagonal) {
    // Powers of two have exact reciprocals, which is why this inverse can be compared without a
    // tolerance.
    vz_Matrix a = diagonal(2, 4, 8, 1);
    EXPECT_TRUE(a.invert());
    expectBitwiseEqual(a, diagonal(0.5, 0.25, 0.125, 1));
}

TEST(Matrix, InvertUndoesGeneralTransforms) {
    vz_Matrix placement;
    placement.buildEuler(0.3, -1.1, 2.0);
    vz_Matrix t, s;
    t.buildTranslation(4, -5, 6);
    s.buildScale(0.5, 3, 0.25);

    const double wide[4][4] = {{0, 2, 0, 1}, {1, 0, 0, 0}, {0, 0, 3, 0}, {2, 1, 1, 7}};
    const double projection[4][4] = {
        {1.5, 0, 0, 0}, {0, 1.5, 0, 0}, {0, 0, -1.02, -2.02}, {0, 0, -1, 0}};
    // numbered() alone is singular, because each of its rows is the previous one plus ten in every
    // column. Adding a diagonal makes it invertible while keeping all elements filled.
    const vz_Matrix cases[] = {
        t * placement * s,
        fromRows(wide),        // zero pivots that need row exchanges
        fromRows(projection),  // a perspective projection, fourth row not (0, 0, 0, 1)
        numbered() + diagonal(1, 2, 3, 4),
    };
    for (const vz_Matrix& source : cases) {
        EXPECT_TRUE(source.hasInverse());
        EXPECT_FALSE(source.isDegenerate());
        vz_Matrix inv = source;
        ASSERT_TRUE(inv.invert());
        // Both orders are checked, since an inverse must cancel its source from the left and from
        // the right.
        expectMatrixNear(inv * source, vz_Matrix(), 1e-12);
        expectMatrixNear(source * inv, vz_Matrix(), 1e-12);
        expectBitwiseEqual(source.inverted(), inv);
    }
}

TEST(Matrix, InvertAcceptsTheSmallestScaleFactors) {
    // Models accept scale factors down to 1e-8; their transforms must invert.
    vz_Matrix r, s;
    r.buildEuler(0.3, -1.1, 2.0);
    // The determinant of this transform is about 3e-16, so a cut-off of 1e-12 on the determinant
    // would refuse it. The inverse has to be judged by its pivots, which stay around 1e-8.
    s.buildScale(1e-8, 3, 1e-8);
    const vz_Matrix source = r * s;
    vz_Matrix inv = source;
    ASSERT_TRUE(inv.invert());
    // The inverse is S^-1 R^T; compare relative to the size of its rows.
    vz_Matrix sInv;
    sInv.buildScale(1e8, 1.0 / 3, 1e8);
    const vz_Matrix expected = sInv * r.getRigidInverse();
    // Two rows of the inverse have elements of size up to 1e8, so the allowed error is scaled to
    // 1e-4. An absolute 1e-12 would be finer than a double can resolve there.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv.m[i], expected.m[i], 1e-12 * 1e8) << i;
    expectMatrixNear(source * inv, vz_Matrix(), 1e-12);
}

TEST(Matrix, InvertOfPermutationIsExactlyItsTranspose) {
    const double rows[4][4] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}};
    vz_Matrix p = fromRows(rows);
    vz_Matrix transpose = p;
    transpose.transposeFull();
    // Elimination meets nothing but zeros and ones here, so no rounding occurs and the result can
    // be compared exactly.
    EXPECT_TRUE(p.invert());
    expectBitwiseEqual(p, transpose);
}

TEST(Matrix, PivotsBelowTheElementToleranceMakeTheMatrixDegenerate) {
    // Step 1 looks at whole rows, the pivot check at the eliminated diagonal.
    struct Case {
        const char* what;
        vz_Matrix source;
        bool invertible;
    };
    // Subtracting row 0 from row 1 leaves 5e-13 in the second diagonal place. Both rows look
    // normal on their own, so the check on whole rows does not catch this.
    const double nearlyDependent[4][4] = {
        {1, 1, 0, 0}, {1, 1 + 5e-13, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Pivot rows are chosen by magnitude relative to the row's largest element:
    // row 0 (1 of 20) beats row 1 (2 of 100), leaving a pivot of 1.5e-12; the
    // larger raw element would have left -7.5e-13.
    const double scaledPivot[4][4] = {
        {1, 20 - 7.5e-13, 0, 0}, {2, 40, 0, 100}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Equal relative sizes (1 of 1, 2 of 2): the later row is the pivot, which
    // leaves -7.5e-13; the earlier one would have left 1.5e-12.
    const double tiedPivot[4][4] = {
        {1, 1 - 7.5e-13, 0, 0}, {2, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // In the scaled case row 0 is the pivot row: 40 - 2 * (20 - 7.5e-13) leaves 1.5e-12, which is
    // accepted. In the tied case row 1 is: (1 - 7.5e-13) - 0.5 * 2 leaves -7.5e-13, which is
    // refused. Changing the pivot choice or its tie rule flips these results.
    const Case cases[] = {
        {"tiny but accepted element", diagonal(1, 1, 1, 2e-12), true},
        {"row below the element tolerance", diagonal(1, 1, 1, 1e-13), false},
        {"eliminated pivot 5e-13", fromRows(nearlyDependent), false},
        {"scaled pivot choice", fromRows(scaledPivot), true},
        {"tie goes to the later row", fromRows(tiedPivot), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // isDegenerate(), hasInverse() and invert() must give one consistent answer, or a caller
        // that asks first could still see the inversion fail.
        EXPECT_EQ(c.source.isDegenerate(), !c.invertible);
        EXPECT_EQ(c.source.hasInverse(), c.invertible);
        vz_Matrix a = c.source;
        EXPECT_EQ(a.invert(), c.invertible);
        // A refused inversion must leave the elements exactly as they were, although the pivot is
        // found too small part-way through the elimination.
        if (!c.invertible) expectBitwiseEqual(a, c.source);
    }
    vz_Matrix tiny = diagonal(1, 1, 1, 2e-12);
    ASSERT_TRUE(tiny.invert());
    EXPECT_DOUBLE_EQ(tiny[3][3], 5e11);
}

TEST(Matrix, SingularMatrixIsNotInvertedAndLeftExactlyAsItWas) {
    const double zeroRow[4][4] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {0, 0, 0, 1}};
    const double dependentRows[4][4] = {{1, 2, 0, 0}, {2, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // No row is zero here, but column 2 is, so the missing pivot shows up during elimination and
    // not in the first look at the rows.
    const double planeProjection[4][4] = {
        {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0.5}, {0, 0, 0, 1}};  // rejected after decomposing
    const double rankTwo[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8.5}, {1, 1, 1, 1}, {3, 3, 3, 3}};
    struct Case {
        const char* what;
        vz_Matrix source;
    };
    const Case cases[] = {
        {"all-zero row", fromRows(zeroRow)},
        {"row below the element tolerance", diagonal(1, 1, 1, 1e-13)},
        {"dependent rows", fromRows(dependentRows)},
        {"zero column", fromRows(planeProjection)},
        {"rank two", fromRows(rankTwo)},
        {"zero scale", diagonal(2, 0, 2, 1)},
    };
    // The capture spans the whole loop, so a report from any of the queries or inversions in it
    // would show in the final check.
    ErrorCapture cap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.source.isDegenerate());
        EXPECT_FALSE(c.source.hasInverse());
        vz_Matrix a = c.source;
        EXPECT_FALSE(a.invert());
        expectBitwiseEqual(a, c.source);
        // inverted() has no way to signal failure and returns a plain copy of the source, so
        // callers who need to know must ask hasInverse() or use invert().
        expectBitwiseEqual(c.source.inverted(), c.source);
    }
    EXPECT_EQ(cap.take(), "");  // a singular matrix is not an error
}

TEST(Matrix, ElementWiseSumsAndDifferences) {
    const vz_Matrix a = numbered();
    vz_OrthoMatrix o;
    o.buildTranslation(1, 2, 3);

    // A sum or difference with a general matrix on either side is itself general. These are
    // compile-time checks, so a wrong overload stops the build.
    static_assert(std::is_same<decltype(a + a), vz_Matrix>::value, "");
    static_assert(std::is_same<decltype(a + o), vz_Matrix>::value, "");
    static_assert(std::is_same<decltype(o + a), vz_Matrix>::value, "");
    static_assert(std::is_same<decltype(a - o), vz_Matrix>::value, "");
    static_assert(std::is_same<decltype(o - a), vz_Matrix>::value, "");

    const vz_Matrix sums[] = {a + o, o + a};
    for (const vz_Matrix& s : sums)
        for (int i = 0; i < 16; ++i) EXPECT_EQ(s.m[i], a.m[i] + o.m[i]);
    const vz_Matrix d1 = a - o;
    const vz_Matrix d2 = o - a;
    const vz_Matrix d3 = a - a;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(d1.m[i], a.m[i] - o.m[i]);
        EXPECT_EQ(d2.m[i], o.m[i] - a.m[i]);
        EXPECT_EQ(d3.m[i], 0.0);
    }

    vz_Matrix c = a;
    vz_Matrix& r1 = (c += o);
    EXPECT_EQ(&r1, &c);
    // Adding o and then subtracting a must give back o exactly, which works because all elements
    // are small whole numbers.
    vz_Matrix& r2 = (c -= a);
    EXPECT_EQ(&r2, &c);
    expectBitwiseEqual(c, o);
    // Both operands are the same object, so each element must be read before it is replaced; the
    // outcome is exactly double.
    c += c;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.m[i], 2 * o.m[i]);
}

TEST(Matrix, MixedProductsAreGeneralMatrices) {
    vz_Matrix s;
    s.buildScale(2, 2, 2);
    vz_OrthoMatrix t;
    t.buildTranslation(1, 0, 0);

    // A product stays a vz_OrthoMatrix when both factors are. One general factor makes the result
    // general, so a scaled matrix is not typed as one that the rigid inverse suits.
    static_assert(std::is_same<decltype(t * t), vz_OrthoMatrix>::value, "");
    static_assert(std::is_same<decltype(s * s), vz_Matrix>::value, "");
    static_assert(std::is_same<decltype(s * t), vz_Matrix>::value, "");
    static_assert(std::is_same<decltype(t * s), vz_Matrix>::value, "");
    static_assert(std::is_same<decltype(s *= t), vz_Matrix&>::value, "");

    // The point goes (1, 1, 1) to (2, 1, 1) to (4, 2, 2). In the reverse order below, it goes to
    // (2, 2, 2) first and then to (3, 2, 2).
    expectHNear((s * t) * vz_HVector(1, 1, 1, 1), 4, 2, 2, 1);  // translate, then scale
    expectHNear((t * s) * vz_HVector(1, 1, 1, 1), 3, 2, 2, 1);  // scale, then translate
    vz_Matrix st = s;
    vz_Matrix& ret = (st *= t);
    EXPECT_EQ(&ret, &st);
    expectBitwiseEqual(st, s * t);
}

// ---------------------------------------------------------------- vector products

TEST(Matrix, MatrixTimesHVectorUsesAllFourComponents) {
    const vz_Matrix a = numbered();
    const vz_HVector h(1, -1, 2, 3);
    const vz_HVector expected(1 - 2 + 6 + 12, 11 - 12 + 26 + 42, 21 - 22 + 46 + 72,
                              31 - 32 + 66 + 102);
    expectHNear(a * h, expected.x, expected.y, expected.z, expected.w, 0);
    // The cast selects the product for the base type, which must agree with the one for vz_Matrix.
    // The first component is 1 - 2 + 6 + 12 = 17 in both.
    expectHNear(static_cast<const vz_OrthoMatrix&>(a) * h, expected.x, expected.y, expected.z,
                expected.w, 0);

    vz_HVector inPlace = h;
    // Although the vector stands on the left, this computes matrix times column vector and stores
    // the result in the vector.
    vz_HVector& ret = (inPlace *= a);
    EXPECT_EQ(&ret, &inPlace);
    expectHNear(inPlace, expected.x, expected.y, expected.z, expected.w, 0);

    vz_OrthoMatrix r;
    r.buildRotation(kPi / 2, VZ_AXIS_Z);
    vz_HVector dir(1, 0, 0, 0);
    dir *= r;
    expectHNear(dir, 0, 1, 0, 0);
}

TEST(Matrix, VectorTimesMatrixIsAPointAndDropsTheFourthComponent) {
    const vz_Matrix a = numbered();  // fourth row is not (0, 0, 0, 1)
    vz_Vector v(1, -1, 2);
    vz_Vector& ret = (v *= a);
    EXPECT_EQ(&ret, &v);
    // M * (1, -1, 2, 1); the fourth component 31 - 32 + 66 + 34 is not divided by.
    EXPECT_EQ(v.x, 1 - 2 + 6 + 4);
    EXPECT_EQ(v.y, 11 - 12 + 26 + 14);
    EXPECT_EQ(v.z, 21 - 22 + 46 + 24);

    vz_OrthoMatrix t;
    t.buildTranslation(1, 2, 3);
    vz_Vector p(1, 1, 1);
    p *= t;  // a plain vector is a point: the translation applies
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(p.z, 4);
}

TEST(Matrix, CoordsInBasis) {
    // The coordinates are the multiples of each basis vector, not distances along it: the third
    // vector has length 2, so a z of 4 gives 2.
    const vz_Vector c1 = coordsInBasis(vz_Vector(2, 3, 4), vz_Vector(1, 0, 0), vz_Vector(0, 1, 0),
                                       vz_Vector(0, 0, 2));
    EXPECT_DOUBLE_EQ(c1.x, 2);
    EXPECT_DOUBLE_EQ(c1.y, 3);
    EXPECT_DOUBLE_EQ(c1.z, 2);

    // Two equal basis vectors span no volume, so there is no unique answer and the null vector is
    // returned.
    const vz_Vector none = coordsInBasis(vz_Vector(2, 3, 4), vz_Vector(1, 0, 0),
                                         vz_Vector(1, 0, 0), vz_Vector(0, 0, 2));
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);

    // A skewed basis: the coordinates rebuild the vector.
    const vz_Vector a(1, 1, 0), b(0, 2, 1), c(-1, 0, 3), v(0.5, -4, 7);
    const vz_Vector k = coordsInBasis(v, a, b, c);
    const vz_Vector back = k.x * a + k.y * b + k.z * c;
    EXPECT_NEAR(back.x, v.x, 1e-12);
    EXPECT_NEAR(back.y, v.y, 1e-12);
    EXPECT_NEAR(back.z, v.z, 1e-12);
}

// An axis rotation about a coordinate axis is the coordinate rotation; about
// any axis it keeps the axis, turns the rest counter-clockwise, and keeps
// lengths (determinant 1). A null axis leaves the identity.
TEST(MatrixAxisRotation, AgreesWithTheAxisTurnsAndKeepsItsAxis) {
    // The axes have lengths 2, 3 and 0.5, so matching the coordinate rotations shows that
    // axisRotation() normalises its axis.
    const struct {
        vz_Vector axis;
        vz_Axis coordinate;
    } cases[] = {{vz_Vector(2, 0, 0), VZ_AXIS_X}, {vz_Vector(0, 3, 0), VZ_AXIS_Y}, {vz_Vector(0, 0, 0.5), VZ_AXIS_Z}};
    for (const auto& c : cases) {
        vz_Matrix turn;
        turn.buildRotation(0.7, c.coordinate);
        const vz_Matrix about = vz_Matrix::axisRotation(c.axis, 0.7);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(about.m[i], turn.m[i], 1e-15) << i;
    }
    const vz_Vector axis(1, 2, -2);
    const vz_Matrix r = vz_Matrix::axisRotation(axis, 1.1);
    vz_Vector kept = axis;
    kept *= r;
    // Rotating the axis by its own rotation must return it, with its length of 3 unchanged even
    // though it was not given as a unit vector.
    EXPECT_NEAR((kept - axis).length(), 0.0, 1e-14);
    EXPECT_NEAR(r.linearDeterminant(), 1.0, 1e-14);
    // A quarter turn about z takes x to y.
    vz_Vector x(1, 0, 0);
    x *= vz_Matrix::axisRotation(vz_Vector(0, 0, 1), std::acos(-1.0) / 2);
    EXPECT_NEAR(x.y, 1.0, 1e-15);
    // A null axis has no direction to turn about, so the identity is returned and the angle is
    // ignored.
    EXPECT_TRUE(vz_Matrix::axisRotation(vz_Vector(0, 0, 0), 1.0) == vz_Matrix());
}

TEST(MatrixAxisRotation, TranslationScalingAndTheMirrorSign) {
    vz_Vector p(1, 2, 3);
    // The scaling on the right acts first: (1, 2, 3) becomes (2, 6, -3), and the translation then
    // gives (3, 5, -1).
    p *= vz_Matrix::translation(1, -1, 2) * vz_Matrix::scaling(2, 3, -1);
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 5);
    EXPECT_DOUBLE_EQ(p.z, -1);
    // The determinant is 2 * 3 * -1 = -6. The negative sign shows that the transform mirrors, and
    // the next check shows that a translation does not influence the value.
    EXPECT_DOUBLE_EQ(vz_Matrix::scaling(2, 3, -1).linearDeterminant(), -6.0);
    EXPECT_DOUBLE_EQ(vz_Matrix::translation(4, 5, 6).linearDeterminant(), 1.0);
}
