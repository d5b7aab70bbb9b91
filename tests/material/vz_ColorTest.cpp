// SPDX-License-Identifier: MIT
#include <vz/material/vz_Color.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "support/ErrorCapture.h"

namespace {

// The float form of the tolerance, so half and double steps around a bound are computed in the
// precision the components are stored in.
const float kSlack = static_cast<float>(kColorTolerance);
// Every refused write here must produce exactly this text. Setters, constructors and assignment
// all report under "init", so a second report or another method name fails the comparison.
const std::string kColorError = ErrorCapture::report("vz_Color", "init", 1, "Color Value Error,");

// Comparing these arrays is exact, unlike vz_Color's own equality, which tolerates small
// differences.
std::array<float, 4> rgba(const vz_Color& c) { return {c.getR(), c.getG(), c.getB(), c.getA()}; }

}  // namespace

TEST(Color, ConstructorsSetOpaqueComponents) {
    struct Case {
        const char* what;
        vz_Color color;
        std::array<float, 4> expected;
    };
    // The float and double rows expect the same floats: a double 0.1 has to be stored as 0.1f.
    const Case cases[] = {
        {"default", vz_Color(), {0.2f, 0.2f, 0.2f, 1.0f}},
        {"floats", vz_Color(0.1f, 0.5f, 0.9f), {0.1f, 0.5f, 0.9f, 1.0f}},
        {"doubles", vz_Color(0.1, 0.5, 0.9), {0.1f, 0.5f, 0.9f, 1.0f}},
        {"copy", vz_Color(vz_Color(0.7f, 0.0f, 1.0f)), {0.7f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.color.getType(), VZ_COLOR);
        EXPECT_EQ(rgba(c.color), c.expected);
    }
}

TEST(Color, ComponentsAreFourContiguousFloatsForOpenGL) {
    vz_Color c(0.1f, 0.2f, 0.3f);
    c.setA(0.4f);
    // Reads the raw array instead of the getters, which pins the order red, green, blue, alpha in
    // memory.
    const float* p = c.col;
    EXPECT_EQ(p[0], 0.1f);
    EXPECT_EQ(p[1], 0.2f);
    EXPECT_EQ(p[2], 0.3f);
    EXPECT_EQ(p[3], 0.4f);
    static_assert(sizeof(c.col) == 4 * sizeof(float), "OpenGL reads exactly four floats");
}

TEST(Color, WritesStoreValuesWithinTheSlackUnclamped) {
    vz_Color c;
    ErrorCapture cap;
    EXPECT_TRUE(c.init(1.0f, 0.5f, 0.0f, 1.0f + kSlack / 2));
    // The alpha comes back as 1 plus half the slack: a value within the slack is accepted as it
    // is, not pulled back to 1.
    EXPECT_EQ(rgba(c), (std::array<float, 4>{1.0f, 0.5f, 0.0f, 1.0f + kSlack / 2}));
    EXPECT_TRUE(c.set(-kSlack / 2, 1.0f, 0.25f, 0.0f));
    EXPECT_EQ(rgba(c), (std::array<float, 4>{-kSlack / 2, 1.0f, 0.25f, 0.0f}));
    EXPECT_TRUE(c.set(0.5, 0.25, 0.125, 1.0));
    EXPECT_EQ(rgba(c), (std::array<float, 4>{0.5f, 0.25f, 0.125f, 1.0f}));
    EXPECT_TRUE(c.setR(0.75f) && c.setG(0.5) && c.setB(0.25f) && c.setA(0.125));
    EXPECT_EQ(rgba(c), (std::array<float, 4>{0.75f, 0.5f, 0.25f, 0.125f}));
    // Doubles are rounded to float before the check: one just below the lower
    // bound rounds onto it and is accepted.
    EXPECT_TRUE(c.init(-kColorRangeSlack - 1e-13, 0.0, 0.0, 1.0));
    // The 1e-13 is lost in the rounding to float, so the stored red is the bound itself, which
    // also shows that the bound is inclusive.
    EXPECT_EQ(c.getR(), -kSlack);
    // Without arguments init gives opaque black, whereas the default constructor gives 0.2 grey.
    c.init();
    EXPECT_EQ(rgba(c), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    // One capture spans all the writes above, so a report from any of them shows up here.
    EXPECT_EQ(cap.take(), "");
}

TEST(Color, OutOfRangeWritesAreRefusedWholeAndReportedUnderInit) {
    // NaN compares false with everything, so a check that only looks for "too low" or "too high"
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<bool(vz_Color&)> write;
    };
    const Case cases[] = {
        {"init alpha 1.01", [](vz_Color& c) { return c.init(1.0f, 0.5f, 0.0f, 1.01f); }},
        {"init red below", [](vz_Color& c) { return c.init(-0.001f, 0.5f, 0.0f, 1.0f); }},
        {"init green above", [](vz_Color& c) { return c.init(0.0f, 1.001f, 0.0f, 1.0f); }},
        {"init blue twice the slack", [](vz_Color& c) { return c.init(0.0f, 0.0f, 1 + 2 * kSlack, 1.0f); }},
        {"init double", [](vz_Color& c) { return c.init(0.5, 0.5, 0.5, -1.0); }},
        {"set float", [](vz_Color& c) { return c.set(2.0f, 0.5f, 0.5f, 1.0f); }},
        {"set double", [](vz_Color& c) { return c.set(0.5, 0.5, 7.0, 1.0); }},
        {"setR", [](vz_Color& c) { return c.setR(1.5f); }},
        {"setG double", [](vz_Color& c) { return c.setG(-0.5); }},
        {"setB", [](vz_Color& c) { return c.setB(-0.5f); }},
        {"setA double", [](vz_Color& c) { return c.setA(1.5); }},
        {"NaN", [nan](vz_Color& c) { return c.setG(nan); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        vz_Color c(0.1f, 0.2f, 0.3f);
        ErrorCapture cap;
        EXPECT_FALSE(k.write(c));
        EXPECT_EQ(cap.take(), kColorError);
        // Nothing is stored when one component is bad: set(2.0, 0.5, 0.5, 1.0) leaves green at 0.2
        // and blue at 0.3 although both new values were valid.
        EXPECT_EQ(rgba(c), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
    }
}

TEST(Color, ConstructionFromRejectedArgumentsReportsAndStartsOpaqueBlack) {
    vz_Color corrupt(0.5f, 0.5f, 0.5f);
    corrupt.col[1] = 3.0f;  // written past the validated setters
    struct Case {
        const char* what;
        std::function<vz_Color()> make;
    };
    // Lambdas delay each construction until the loop has a capture in place to receive its report.
    const Case cases[] = {
        {"floats", [] { return vz_Color(1.5f, 0.5f, 0.5f); }},
        {"doubles", [] { return vz_Color(0.5, -2.0, 0.5); }},
        {"copy of an out-of-range colour", [&corrupt] { return vz_Color(corrupt); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ErrorCapture cap;
        vz_Color c = k.make();
        EXPECT_EQ(cap.take(), kColorError);
        // A new colour has no earlier value to keep, so all of it falls back: (1.5, 0.5, 0.5)
        // becomes (0, 0, 0, 1), not just a corrected red.
        EXPECT_EQ(rgba(c), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    }
}

TEST(Color, AssignmentCopiesThroughTheValidatedStore) {
    vz_Color target(0.1f, 0.2f, 0.3f);
    vz_Color source(0.9f, 0.8f, 0.7f);
    source.setA(0.5f);
    ErrorCapture cap;
    target = source;
    EXPECT_EQ(rgba(target), (std::array<float, 4>{0.9f, 0.8f, 0.7f, 0.5f}));
    EXPECT_EQ(cap.take(), "");

    source.col[3] = -1.0f;  // written past the validated setters
    target = source;
    EXPECT_EQ(cap.take(), kColorError);
    // Unlike construction, a refused assignment leaves the target with the value it had, here the
    // one from the first assignment.
    EXPECT_EQ(rgba(target), (std::array<float, 4>{0.9f, 0.8f, 0.7f, 0.5f}));
}

TEST(Color, EqualityToleratesLessThanTheToleranceInEveryComponent) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const vz_Color base(0.5f, 0.5f, 0.5f);
        vz_Color half(base), twice(base);
        // Writing to col skips the range check and reaches each component by index, alpha (index
        // 3) included. Alpha starts at 1, so twice the slack there is a value the setters would
        // refuse.
        half.col[i] += kSlack / 2;
        twice.col[i] += 2 * kSlack;
        EXPECT_TRUE(base == half);
        // Both operand orders are tried, since equality has to be symmetric.
        EXPECT_TRUE(half == base);
        EXPECT_FALSE(base == twice);
        EXPECT_FALSE(twice == base);
    }
}
