// SPDX-License-Identifier: MIT
// STL, ASCII and binary. The two are told apart by content: a binary file is
// exactly 84 bytes plus 50 per facet it declares, whatever its header says
// (many binary files begin with "solid" too).
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_ModelReadSupport.h>
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/fileio/vz_FaceSetImport.h>

namespace vz_modelread {
namespace {

// The facet count takes the last four of these bytes, at offset 80.
constexpr std::size_t kBinaryHeader = 84;
// Twelve bytes of normal, three corners of twelve bytes each, and two more bytes that are not
// read.
constexpr std::size_t kBinaryFacet = 50;

// Built byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of p. Bytes 2, 1, 0, 0 give 258. The casts come before the shifts so that a high top
// byte does not shift into the sign of an int.
std::uint32_t readU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Copying the bits with memcpy avoids reading an integer through a float pointer, which the
// language does not allow.
float readF32(const unsigned char* p) {
    const std::uint32_t u = readU32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The face set computes every normal from the corners; a facet normal that
// could not be one (NaN, infinite or zero) is counted for the report.
bool usableNormal(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && (x != 0 || y != 0 || z != 0);
}

// The same test on the three little-endian floats of a binary facet, on
// their bits: all exponent bits set is NaN or infinite, no bits but the
// signs set is zero.
bool usableNormalBits(const unsigned char* p) {
    const std::uint32_t a = readU32(p), b = readU32(p + 4), c = readU32(p + 8);
    constexpr std::uint32_t kExponent = 0x7f800000u;
    const bool finite = (a & kExponent) != kExponent && (b & kExponent) != kExponent &&
                        (c & kExponent) != kExponent;
    // Or-ing the three words lets one test cover them: a bit outside the sign in any component
    // makes the normal nonzero. Negative zero therefore counts as zero, as it does in
    // usableNormal().
    return finite && ((a | b | c) & 0x7fffffffu) != 0;
}

void reportMendedNormals(const Source& src, std::uint64_t count) {
    if (count == 0) return;
    note(src, formatText("%llu facets with a NaN, infinite or zero normal: their normals are "
                         "computed from the corners",
                         static_cast<unsigned long long>(count)));
}

// A normal component that is a number but not a finite one ("nan", "inf",
// "-1e999"); the cursor has moved past it when true.
[[gnu::noinline]] bool nonFiniteNumber(TextCursor& t) {
    const std::string_view w = t.word();
    if (w.empty()) return false;
    const char* b = w.data();
    // std::from_chars accepts a leading minus but no plus, so "+inf" would not parse without this
    // step.
    if (*b == '+') ++b;
    double v;
    const std::from_chars_result r = std::from_chars(b, w.data() + w.size(), v);
    return r.ptr == w.data() + w.size() && (r.ec == std::errc::result_out_of_range || !std::isfinite(v));
}

// Needs at least 84 bytes, which readSTL() has checked, since the count is read before any size
// test. faceSet is not touched until buildFaceSet() at the end, so the earlier failures leave it
// as it was.
bool readBinary(vz_IndexFaceSet& faceSet, const unsigned char* data, std::size_t size,
                const Source& src, FileBytes* fileBytes) {
    const std::uint64_t count = readU32(data + 80);
    // Computed in 64 bits, where even the largest 32-bit count cannot overflow. Twelve facets need
    // 84 + 600 = 684 bytes.
    const std::uint64_t needed = kBinaryHeader + kBinaryFacet * count;
    if (count == 0) return fail(src, 0, "binary STL with no facets");
    // This comes before the reserves below, so a false count in a short file cannot ask for memory
    // out of proportion to the file.
    if (needed > size) {
        return fail(src, 0,
                    formatText("binary STL declares %llu facets, which need %llu bytes, but the "
                               "file has %llu",
                               static_cast<unsigned long long>(count),
                               static_cast<unsigned long long>(needed),
                               static_cast<unsigned long long>(size)));
    }
    // Keeps three corners per facet within int: 536870911 facets have 1610612733 corners, below
    // INT_MAX.
    if (count > static_cast<std::uint64_t>(INT_MAX / 4)) {
        return fail(src, 0, "binary STL with too many facets");
    }
    MeshLists lists;
    std::uint64_t mendedNormals = 0;
    lists.corners.reserve(3 * count);
    lists.faceSizes.reserve(count);
    lists.faceMaterials.reserve(count);
    {
        // The welder's table goes before the build.
        VertexWelder welder(lists.positions);
        // A closed mesh of triangles has about half as many vertices as faces.
        welder.reserve(count / 2);
        const unsigned char* p = data + kBinaryHeader;
        for (std::uint64_t f = 0; f < count; ++f, p += kBinaryFacet) {
            mendedNormals += usableNormalBits(p) ? 0u : 1u;
            int c[3];
            for (int k = 0; k < 3; ++k) {
                // The first 12 skips the normal. Corner 2 starts at byte 36 and ends at byte 47 of
                // the facet.
                const unsigned char* v = p + 12 + 12 * k;
                const float x = readF32(v), y = readF32(v + 4), z = readF32(v + 8);
                // A bad coordinate ends the read, unlike a bad normal, because nothing else in the
                // file could replace it.
                if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
                    return fail(src, 0,
                                formatText("facet %llu has a NaN or infinite coordinate",
                                           static_cast<unsigned long long>(f + 1)));
                }
                c[k] = welder.add(x, y, z);
            }
            lists.addFace(c, 3);
        }
    }
    // Trailing bytes are tolerated with a note. Such a file fails the exact size test in readSTL()
    // and arrives through its last return.
    if (needed < size) {
        note(src, formatText("%llu bytes after the last facet ignored",
                             static_cast<unsigned long long>(size - needed)));
    }
    reportMendedNormals(src, mendedNormals);
    return buildFaceSet(faceSet, lists, src, fileBytes);
}

// Reads one word and compares it exactly, case included. On a mismatch it has already reported the
// failure, so callers just return false.
bool expectWord(TextCursor& t, const char* word, const Source& src) {
    t.skipSpace();
    const std::string_view w = t.word();
    if (w == word) return true;
    // The word is a view into the file data with no terminating NUL, so the format needs an
    // explicit length. That length is capped at 40 to keep a long run of junk out of the message.
    return fail(src, t.lineNumber(),
                w.empty() ? formatText("'%s' expected, found the end of the file", word)
                          : formatText("'%s' expected, found '%.*s'", word,
                                       static_cast<int>(w.size() > 40 ? 40 : w.size()), w.data()));
}

// Three nested loops follow the grammar: solids, the facets of a solid, the vertices of a facet.
// All solids of the file go into the same lists and share one welder, so the result is a single
// face set.
bool readAscii(vz_IndexFaceSet& faceSet, const char* data, std::size_t size, const Source& src,
               FileBytes* fileBytes) {
    TextCursor t(data, data + size);
    MeshLists lists;
    // One vertex line is at least "vertex 0 0 0": a guess that avoids most
    // regrowth without trusting anything the file declares.
    lists.corners.reserve(size / 64);
    VertexWelder welder(lists.positions);
    std::vector<int> loop;
    int solids = 0;
    std::uint64_t mendedNormals = 0, largeFacets = 0;
    for (;;) {
        t.skipSpace();
        if (t.atEnd()) break;
        // After an "endsolid" line only another "solid" or the end of the data is accepted.
        if (!expectWord(t, "solid", src)) return false;
        ++solids;
        t.restOfLine();  // the solid's name
        for (;;) {
            t.skipSpace();
            // Taken before the word is read, so a failure names the line the word stands on.
            const int line = t.lineNumber();
            const std::string_view w = t.word();
            if (w == "endsolid") {
                // The name after "endsolid" is dropped without being compared with the one after
                // "solid".
                t.restOfLine();
                break;
            }
            if (w != "facet") {
                return fail(src, line,
                            w.empty() ? std::string("'endsolid' missing at the end of the file")
                                      : formatText("'facet' or 'endsolid' expected, found '%.*s'",
                                                   static_cast<int>(w.size() > 40 ? 40 : w.size()),
                                                   w.data()));
            }
            if (!expectWord(t, "normal", src)) return false;
            double n[3];
            bool finite = true;
            for (double& v : n) {
                if (t.number(v)) continue;
                // A component that number() refuses may still be a word such as "nan". That only
                // marks the normal as unusable, while text that is no number at all ends the read.
                if (!nonFiniteNumber(t)) return fail(src, t.lineNumber(), "a normal component expected");
                finite = false;
            }
            if (!finite || !usableNormal(n[0], n[1], n[2])) ++mendedNormals;
            if (!expectWord(t, "outer", src) || !expectWord(t, "loop", src)) return false;
            loop.clear();
            for (;;) {
                t.skipSpace();
                const int vline = t.lineNumber();
                const std::string_view v = t.word();
                if (v == "endloop") break;
                if (v != "vertex") {
                    return fail(src, vline, "'vertex' or 'endloop' expected");
                }
                double x, y, z;
                if (!t.number(x) || !t.number(y) || !t.number(z)) {
                    return fail(src, vline, "three finite coordinates expected after 'vertex'");
                }
                const int index = welder.add(x, y, z);
                // A negative index is the welder's sign that no further vertex can be numbered,
                // and it must not reach the face list.
                if (index < 0) return fail(src, vline, "too many vertices");
                loop.push_back(index);
            }
            if (loop.size() < 3) {
                return fail(src, t.lineNumber(), "a facet with fewer than three vertices");
            }
            if (loop.size() > static_cast<std::size_t>(INT_MAX)) return fail(src, 0, "facet too large");
            // Larger loops are kept whole and only counted, so a loop of five vertices becomes one
            // face with five corners.
            if (loop.size() > 3) ++largeFacets;
            lists.addFace(loop.data(), static_cast<int>(loop.size()));
            if (!expectWord(t, "endfacet", src)) return false;
        }
    }
    if (solids == 0) return fail(src, 0, "empty file");
    reportMendedNormals(src, mendedNormals);
    if (largeFacets > 0) {
        note(src, formatText("%llu facets with more than three vertices (STL facets are triangles): each "
                             "is read as one polygon",
                             static_cast<unsigned long long>(largeFacets)));
    }
    return buildFaceSet(faceSet, lists, src, fileBytes);
}

// `fileBytes`, when given, holds `data` and is released before the build.
bool readSTL(vz_IndexFaceSet& faceSet, const char* data, std::size_t size, const Source& src,
             FileBytes* fileBytes = nullptr) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    // The exact size test goes first, so a binary file whose header begins with "solid" is
    // recognized before its text is looked at. The length check must stay on the left, since the
    // count is read from bytes 80 to 83. A file declaring 12 facets matches at exactly 684 bytes.
    if (size >= kBinaryHeader &&
        kBinaryHeader + kBinaryFacet * static_cast<std::uint64_t>(readU32(bytes + 80)) == size) {
        return readBinary(faceSet, bytes, size, src, fileBytes);
    }
    std::size_t i = 0;
    while (i < size && TextCursor::isSpace(data[i])) ++i;
    // "solid" must be a whole word: "solid" followed by a space or the end of the data passes,
    // "solidify" does not. The length test guards the comparison against running past the data.
    const bool solidWord = size - i >= 5 && std::memcmp(data + i, "solid", 5) == 0 &&
                           (size - i == 5 || TextCursor::isSpace(data[i + 5]));
    if (solidWord) {
        // A binary header may begin with "solid" too: text has no NUL bytes.
        const bool text = std::memchr(data, '\0', size) == nullptr;
        // Under 84 bytes the data cannot be binary, so it is read as text even with a NUL in it,
        // and the parser names the line that fails.
        if (text || size < kBinaryHeader) return readAscii(faceSet, data, size, src, fileBytes);
    }
    if (size == 0) return fail(src, 0, "empty file");
    if (size < kBinaryHeader) {
        return fail(src, 0, "neither ASCII STL (no 'solid' at the start) nor binary (shorter than 84 bytes)");
    }
    // What is left is binary with a size that does not fit its count. readBinary() either reports
    // the shortfall or ignores the surplus with a note.
    return readBinary(faceSet, bytes, size, src, fileBytes);
}

}  // namespace
}  // namespace vz_modelread

using vz_modelread::Source;

// No fileBytes is passed, so data stays in the caller's hands and must remain valid until the call
// returns.
bool vz_readSTLFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName) {
    return vz_modelread::readSTL(faceSet, data, size, Source{"importSTL", sourceName});
}

bool vz_readFaceSetSTL(vz_IndexFaceSet& faceSet, const std::string& fileName) {
    return vz_modelread::readWholeFileWith(vz_modelread::readSTL, faceSet, {"importSTL", fileName});
}
