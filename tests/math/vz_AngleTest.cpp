// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <vz/math/vz_Angle.h>
#include "support/ErrorCapture.h"

// Checks that vz_Angle stores, copies and resets three doubles, and pins the exact text of its two
// Print forms. An ErrorCapture is created before each Print call, and take() returns the text
// reported since the previous take(), so one capture can serve several checks in a row.
TEST(Angle, HoldsTheTripleItIsGivenAndResetsIt) {
    vz_Angle a(0.1, -0.2, 0.3);
    EXPECT_EQ(a.head, 0.1);
    EXPECT_EQ(a.pitch, -0.2);
    EXPECT_EQ(a.bank, 0.3);

    vz_Angle b = a;
    b.set(4.0, 5.0, 6.0);
    EXPECT_EQ(a.head, 0.1);  // the copy is independent
    EXPECT_EQ(b.head, 4.0);
    EXPECT_EQ(b.pitch, 5.0);
    EXPECT_EQ(b.bank, 6.0);

    vz_Angle zero;
    EXPECT_EQ(zero.head, 0.0);
    EXPECT_EQ(zero.pitch, 0.0);
    EXPECT_EQ(zero.bank, 0.0);
}

TEST(Angle, PrintReportsTheTripleWithCodeOne) {
    ErrorCapture cap;
    vz_Angle(1.0, 2.0, 3.0).Print();
    // The untagged form keeps six significant digits and switches to exponents, so 1234567 comes
    // out as 1.23457e+06, while the tagged form uses fixed point with six decimals.
    vz_Angle(0.5, -1e-7, 1234567.0).Print();
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Angle", "Print", 1, "Angle = (1, 2, 3)") +
                              ErrorCapture::report("vz_Angle", "Print", 1,
                                                   "Angle = (0.5, -1e-07, 1.23457e+06)"));
}

TEST(Angle, PrintWithTagReportsFixedPointWithCodeTwoAndATrailingLineBreak) {
    ErrorCapture cap;
    vz_Angle(1.0, 2.0, 3.0).Print("cam");
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Angle", "Print", 2,
                                               "Angle(cam) = (1.000000, 2.000000, 3.000000)\n"));
}

TEST(Angle, PrintWithTagShowsTheTagLiterallyAndWhole) {
    ErrorCapture cap;
    vz_Angle(0.25, 0.0, -0.5).Print("%s%n%d");
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Angle", "Print", 2,
                                               "Angle(%s%n%d) = (0.250000, 0.000000, -0.500000)\n"));

    // Longer than the toolkit's formatted-text limit: nothing may be cut off.
    const std::string longTag(3000, 't');
    // The text of 1e300 needs 301 digits, a point, six decimals and a terminator, 309 bytes, so
    // 400 holds it uncut.
    char huge[400];
    std::snprintf(huge, sizeof huge, "%f", 1e300);  // 301 digits before the point
    vz_Angle(1e300, 0.0, 0.0).Print(longTag);
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_Angle", "Print", 2,
                                   "Angle(" + longTag + ") = (" + huge + ", 0.000000, 0.000000)\n"));
}
