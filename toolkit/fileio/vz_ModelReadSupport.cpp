// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_ModelReadSupport.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_FaceSetImport.h>
#include <vz/shape/vz_IndexFaceSet.h>

namespace vz_modelread {

bool fail(const Source& src, int line, const std::string& what, Code code) {
    const std::string message =
        line > 0 ? formatText("%s, line %d: %s.", src.name.c_str(), line, what.c_str())
                 : formatText("%s: %s.", src.name.c_str(), what.c_str());
    putError("vz_IndexFaceSet", src.method, code, message);
    return false;
}

// Reports under kSkipped and returns nothing, because the read goes on: this is for parts left
// out, not for a failed read.
void note(const Source& src, const std::string& what) {
    putError("vz_IndexFaceSet", src.method, kSkipped,
             formatText("%s: %s.", src.name.c_str(), what.c_str()));
}

bool loadFile(const Source& src, FileBytes& bytes) {
    vz_FileFailure failure;
    if (readWholeFile(src.name, kMaxFileBytes, bytes, failure)) return true;
    switch (failure.problem) {
        case vz_FileProblem::IS_DIRECTORY:
        case vz_FileProblem::NOT_REGULAR:
            return fail(src, 0, "not a regular file", kCannotRead);
        case vz_FileProblem::TOO_LARGE:
            return fail(src, 0, "file larger than 2 GiB", kCannotRead);
        case vz_FileProblem::READ_ERROR:
            return fail(src, 0, "cannot read the file", kCannotRead);
        case vz_FileProblem::OUT_OF_MEMORY:
            return fail(src, 0, "out of memory", kCannotRead);
        // Any other problem is described by the system's own error text, taken from the code the
        // file reader stored in the failure record.
        default:
            return fail(src, 0, std::string("cannot open the file (") + std::strerror(failure.systemError) + ")",
                        kCannotRead);
    }
}

namespace {

// One comparison covers both bounds: a character below '0' wraps round to a large unsigned value
// ('/' gives 255), so it fails the test too.
bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short decimal, [-]digits[.digits][(e|E)[+|-]digits], of at most
// 15 digits with a power of ten a double holds exactly: the digits form an
// exact integer, and one multiplication or division by the exact power rounds
// once, so the result is the correctly rounded value from_chars gives too.
// False (nothing decided) for anything else.
bool shortDecimal(const char* s, const char* end, const char*& stop, double& value) {
    const char* q = s;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    // More than 15 digits wrap the mantissa round, but such numbers are left
    // to from_chars anyway.
    std::uint64_t mantissa = 0;
    const char* first = q;
    for (; q < end && isDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    std::ptrdiff_t digits = q - first;
    int exponent = 0;
    if (q < end && *q == '.') {
        const char* fraction = ++q;
        for (; q < end && isDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
        digits += q - fraction;
        // Keeps the negated count within the table of powers and the cast to int harmless, however
        // long the fraction is.
        if (q - fraction > 22) return false;
        exponent = -static_cast<int>(q - fraction);
    }
    // Leading zeros count as digits as well, so 0.000000000000001 (16 digits) goes to from_chars.
    // With no digits at all, from_chars gets to refuse the text.
    if (digits == 0 || digits > 15) return false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        // An exponent without digits is not part of the number.
        const char* e = q + 1;
        const bool minus = e < end && *e == '-';
        if (e < end && (*e == '-' || *e == '+')) ++e;
        if (e < end && isDigit(*e)) {
            int written = 0;
            for (; e < end && isDigit(*e); ++e) {
                // Checked before each further digit, so the exponent stays below 10010 and cannot
                // overflow an int.
                if (written > 1000) return false;
                written = written * 10 + (*e - '0');
            }
            // The written exponent adds to the one from the fraction: 1.5e3 has mantissa 15 and
            // exponent -1 + 3 = 2, giving 15 * 100 = 1500.
            exponent += minus ? -written : written;
            q = e;
        }
    }
    if (exponent < -22 || exponent > 22) return false;
    double v = static_cast<double>(mantissa);
    // Negative exponents divide by the positive power because 0.1, 0.01 and so on have no exact
    // double: 12.50 is 1250 / 100.
    v = exponent < 0 ? v / kExactPowers[-exponent] : v * kExactPowers[exponent];
    value = negative ? -v : v;
    stop = q;
    return true;
}

}  // namespace

// Tries the short form first and leaves the rest to from_chars. The cursor moves only on success,
// so a caller can still read the same text another way after a refusal.
bool parseDouble(const char*& p, const char* end, double& value) {
    const char* s = p;
    if (s < end && *s == '+') ++s;
    const char* stop;
    if (shortDecimal(s, end, stop, value)) {
        p = stop;
        return true;
    }
    // from_chars takes "inf" and "nan" spelt out; neither is a coordinate,
    // and nor is a finite double beyond float range (1e300), which the face
    // set would store as infinity.
    const std::from_chars_result r = std::from_chars(s, end, value);
    // Written as a negated <= so that NaN, which fails every comparison, is refused along with
    // infinity. A number too small for a double, such as 1e-400, is refused through the error
    // code.
    if (r.ec != std::errc() || !(std::fabs(value) <= std::numeric_limits<float>::max())) return false;
    p = r.ptr;
    return true;
}

bool parseInt(const char*& p, const char* end, int& value) {
    // What from_chars reads, without its call: an optional '-', digits, and
    // nothing beyond the range of int.
    const char* s = p;
    if (s < end && *s == '+') ++s;
    const bool negative = s < end && *s == '-';
    if (negative) ++s;
    const char* digits = s;
    std::int64_t v = 0;
    for (; s < end && isDigit(*s); ++s) {
        v = v * 10 + (*s - '0');
        // The bound lets 2147483648 through because INT_MIN needs it. Testing after each digit
        // keeps the 64-bit value from overflowing on long input.
        if (v > std::int64_t{INT_MAX} + 1) return false;
    }
    // Without a minus sign 2147483648 is one too many, so it is refused here, as is text without a
    // digit.
    if (s == digits || (!negative && v > INT_MAX)) return false;
    value = static_cast<int>(negative ? -v : v);
    p = s;
    return true;
}

namespace {

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Hashes the bit patterns while add compares with ==, so equal floats must have equal bits; that
// is why add turns -0 into +0 first. The last step folds the upper half into the lower, as the
// table's mask keeps only low bits.
std::size_t hashOf(float x, float y, float z) {
    std::uint64_t h = bitsOf(x) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + bitsOf(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= (h >> 31) + bitsOf(z) * 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

}  // namespace

// Looks the position up by linear probing and appends it when an empty slot is reached.
// Coordinates are narrowed to float before the comparison, so doubles that differ only beyond
// float precision share one index.
int VertexWelder::add(double x, double y, double z) {
    // +0.0f turns -0 into +0, so both spellings of zero weld.
    const float fx = static_cast<float>(x) + 0.0f;
    const float fy = static_cast<float>(y) + 0.0f;
    const float fz = static_cast<float>(z) + 0.0f;
    // Grows before probing, so at least half the slots are empty and the loop below must end. It
    // also makes the first table: with 1024 slots, the call that finds 512 used doubles it.
    if ((used + 1) * 2 > table.size()) grow();
    // Works as a modulo only because the table size is a power of two, which reserve and grow both
    // keep.
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hashOf(fx, fy, fz) & mask;; i = (i + 1) & mask) {
        Slot& s = table[i];
        if (s.index < 0) {
            if (positions.size() >= static_cast<std::size_t>(INT_MAX)) return -1;
            s = Slot{fx, fy, fz, static_cast<int>(positions.size())};
            positions.emplace_back(fx, fy, fz);
            ++used;
            return s.index;
        }
        if (s.x == fx && s.y == fy && s.z == fz) return s.index;
    }
}

void VertexWelder::reserve(std::size_t vertices) {
    // The table stays at most half full.
    std::size_t slots = 1024;
    while (slots / 2 < vertices + 1) slots *= 2;
    if (slots > table.size()) rehash(slots);
    positions.reserve(vertices);
}

void VertexWelder::grow() { rehash(table.empty() ? 1024 : table.size() * 2); }

// Slots must be placed anew because the mask changes with the size. The stored positions are
// already distinct, so finding an empty slot is enough, and neither their indices nor the used
// count changes.
void VertexWelder::rehash(std::size_t slots) {
    std::vector<Slot> old;
    old.swap(table);
    table.assign(slots, Slot{0, 0, 0, -1});
    const std::size_t mask = table.size() - 1;
    for (const Slot& s : old) {
        if (s.index < 0) continue;
        std::size_t i = hashOf(s.x, s.y, s.z) & mask;
        while (table[i].index >= 0) i = (i + 1) & mask;
        table[i] = s;
    }
}

template <typename T>
void release(std::vector<T>& v) {
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<T>().swap(v);
}

// Checks the lists, makes 1-based faces from them, frees what is no longer needed and only then
// touches the face set. The corner lists are used up, so they cannot serve a second build.
bool buildFaceSet(vz_IndexFaceSet& faceSet, MeshLists& lists, const Source& src,
                  FileBytes* fileBytes) {
    if (lists.faceSizes.empty()) return fail(src, 0, "no faces");
    if (lists.positions.size() < 3) return fail(src, 0, "fewer than three vertices");
    if (lists.positions.size() > static_cast<std::size_t>(INT_MAX)) {
        return fail(src, 0, "too many vertices");
    }
    bool allQuads = true;
    std::size_t triangles = 0;
    for (int n : lists.faceSizes) {
        if (n < 3) return fail(src, 0, "a face with fewer than three corners");
        allQuads = allQuads && n == 4;
        // A polygon of n corners gives n - 2 triangles. One quad and one triangle make three
        // faces, while two quads stay two.
        triangles += static_cast<std::size_t>(n) - 2;
    }
    const std::size_t faceTotal = allQuads ? lists.faceSizes.size() : triangles;
    // With at most INT_MAX / 4 faces, even four corners for each still add up to a count that fits
    // an int.
    if (faceTotal > static_cast<std::size_t>(INT_MAX) / 4) return fail(src, 0, "too many faces");

    // Face materials are used only with a palette and exactly one entry per face; otherwise the
    // mesh is built without them, though a palette is still installed below.
    const bool withMaterials = lists.hasPalette && lists.faceMaterials.size() == lists.faceSizes.size();
    std::vector<std::vector<int>> faces;
    faces.reserve(faceTotal);
    std::vector<int> materials;
    if (withMaterials) materials.reserve(faceTotal);
    std::size_t at = 0;
    for (std::size_t f = 0; f < lists.faceSizes.size(); ++f) {
        const int n = lists.faceSizes[f];
        const int* c = &lists.corners[at];
        at += static_cast<std::size_t>(n);
        if (allQuads) {
            faces.push_back({c[0] + 1, c[1] + 1, c[2] + 1, c[3] + 1});
            if (withMaterials) materials.push_back(lists.faceMaterials[f]);
            continue;
        }
        for (int k = 2; k < n; ++k) {
            // The fan shares the first corner: corners 0 1 2 3 4 become (1 2 3), (1 3 4) and (1 4
            // 5). Each triangle repeats its polygon's material to keep both lists in step.
            faces.push_back({c[0] + 1, c[k - 1] + 1, c[k] + 1});
            if (withMaterials) materials.push_back(lists.faceMaterials[f]);
        }
    }

    // The positions are kept, since the build below still reads them.
    release(lists.corners);
    release(lists.faceSizes);
    release(lists.faceMaterials);
    if (fileBytes != nullptr) {
        fileBytes->data.reset();
        fileBytes->size = 0;
    }

    faceSet.prepareBuild();
    if (!faceSet.buildFromLists(&lists.positions, &faces, withMaterials ? &materials : nullptr,
                                false)) {
        return fail(src, 0, "the face set refused the mesh");
    }
    if (lists.hasPalette) {
        faceSet.clearMaterial();
        // Pushed in list order onto a cleared palette, so that the entries line up with the
        // indices in faceMaterials.
        for (const vz_Material& m : lists.palette) faceSet.pushPalette(m);
    }
    return true;
}

}  // namespace vz_modelread

// --- formats without a reader ---------------------------------------------------

bool vz_readFaceSetHRC(vz_IndexFaceSet&, const std::string& fileName) {
    // Fails without opening the file or touching the face set, so the report is the same whether
    // or not the file exists.
    return vz_modelread::fail({"importHRC", fileName}, 0,
                              "HRC files cannot be read: the format is not supported",
                              vz_modelread::kUnsupported);
}

bool vz_readFaceSetRDS(vz_IndexFaceSet&, const std::string& fileName) {
    return vz_modelread::fail({"importRDS", fileName}, 0,
                              "RDS files cannot be read: the format is not supported",
                              vz_modelread::kUnsupported);
}
