// SPDX-License-Identifier: MIT
#pragma once

// Comparing pick results: the entries of a vz_PickData as plain values, and
// the checks the CPU pick tests make against the GL selection pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <vz/model/vz_Model.h>
#include <vz/render/vz_PickData.h>

namespace pickcompare {

struct Entry {
    const vz_Model* model;
    int id;
    vz_ObjectType type;
    double nearDepth;
    double farDepth;
    bool sameElement(const Entry& o) const {
        return model == o.model && id == o.id && type == o.type;
    }
};

inline std::vector<Entry> entriesOf(const vz_PickData& data) {
    std::vector<Entry> out;
    for (int i = 0; i < data.getEntryCount(); ++i)
        out.push_back({data.getEntryModel(i), data.getEntryId(i), data.getEntryType(i),
                       data.getEntryNear(i), data.getEntryFar(i)});
    return out;
}

inline std::string describe(const std::vector<Entry>& list) {
    std::ostringstream s;
    for (const Entry& e : list)
        s << "(" << static_cast<const void*>(e.model) << " " << e.id << " " << e.type << " "
          << e.nearDepth << ".." << e.farDepth << ") ";
    return s.str();
}

// Same elements in the same order.
inline bool sameElements(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameElement(b[i])) return false;
    return true;
}

// Every element of part appears in whole, in the same order.
inline bool isSubsequence(const std::vector<Entry>& part, const std::vector<Entry>& whole) {
    std::size_t j = 0;
    for (const Entry& e : part) {
        while (j < whole.size() && !whole[j].sameElement(e)) ++j;
        if (j == whole.size()) return false;
        ++j;
    }
    return true;
}

// The entry of the same element in list, or null.
inline const Entry* find(const std::vector<Entry>& list, const Entry& e) {
    for (const Entry& x : list)
        if (x.sameElement(e)) return &x;
    return nullptr;
}

// Mesa's selection records scale depths by 2^32 in single precision and
// convert without a clamp, so a depth of exactly 1 wraps round to 0 there,
// and one rounded a hair below 0 (a point clipped at the near plane) to
// nearly 1. The CPU pick reports 1 and 0; depths are compared round the
// wrap.
inline double depthError(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, std::fabs(1.0 - d));
}

inline ::testing::AssertionResult sameEntries(const std::vector<Entry>& actual,
                                              const std::vector<Entry>& expected,
                                              double depthTolerance) {
    if (!sameElements(actual, expected))
        return ::testing::AssertionFailure() << "entries " << describe(actual) << "\nexpected "
                                             << describe(expected);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (depthError(actual[i].nearDepth, expected[i].nearDepth) > depthTolerance ||
            depthError(actual[i].farDepth, expected[i].farDepth) > depthTolerance)
            return ::testing::AssertionFailure() << "depths differ: " << describe(actual)
                                                 << "\nexpected " << describe(expected);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pickcompare
