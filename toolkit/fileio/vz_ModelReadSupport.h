// SPDX-License-Identifier: MIT
#pragma once

// Pieces shared by the hand-written model file readers: the report channel,
// loading a file whole, a text cursor with line numbers, number parsing that
// refuses NaN, infinity and values beyond float range, a vertex welder and the lists a reader collects
// before it builds the face set. Internal to the file module.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/fileio/vz_FileBytes.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_Vector.h>

class vz_IndexFaceSet;

namespace vz_modelread {

// Report codes of the import operations.
enum Code {
    kCannotRead = 1,   // missing, not a regular file, unreadable, too large
    kMalformed = 2,    // the content is not what the format allows
    kUnsupported = 3,  // a format or variant the toolkit does not read
    kSkipped = 4,      // a successful read that left parts of the file out
};

// Inputs larger than this are refused before anything is allocated for them.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 31;

// Where reports go and what they name: the face set operation and the file.
struct Source {
    const char* method;  // "importSTL", ...
    std::string name;    // the file name
};

// One report, header "vz_IndexFaceSet::<method>"; line 0 leaves the line out.
// Always returns false, so a reader can `return fail(...)`.
VZ_EXPORT bool fail(const Source& src, int line, const std::string& what, Code code = kMalformed);
VZ_EXPORT void note(const Source& src, const std::string& what);

// A whole file in memory (the file module's one whole-file reader).
using FileBytes = vz_WholeFile;

// Reads the whole file; reports and returns false when it cannot.
VZ_EXPORT bool loadFile(const Source& src, FileBytes& bytes);

// The file entry of a reader from the parse its memory entry runs,
// read(faceSet, data, size, src, extra..., fileBytes): loads the file whole
// (reporting when it cannot) and hands the parse its bytes, which the parse
// may release once its lists no longer point into them.
template <typename Read, typename... Extra>
bool readWholeFileWith(Read read, vz_IndexFaceSet& faceSet, const Source& src, Extra... extra) {
    FileBytes bytes;
    if (!loadFile(src, bytes)) return false;
    return read(faceSet, bytes.data.get(), bytes.size, src, extra..., &bytes);
}

// Parses a double at [p, end) that a float holds as a finite number (NaN,
// infinity and magnitudes beyond FLT_MAX are refused); advances p. A
// leading '+' is accepted.
VZ_EXPORT bool parseDouble(const char*& p, const char* end, double& value);
// Parses a decimal int (optional sign) that fits an int.
VZ_EXPORT bool parseInt(const char*& p, const char* end, int& value);

// A cursor over text that counts lines.
class TextCursor {
public:
    TextCursor(const char* begin, const char* end) : p(begin), end(end) {}

    bool atEnd() const { return p >= end; }
    int lineNumber() const { return line; }
    // Skips blanks and tabs (and carriage returns) but not line ends.
    void skipBlanks() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    }
    // Skips all white space, counting lines.
    void skipSpace() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f')) {
            if (*p == '\n') ++line;
            ++p;
        }
    }
    // True at a line end or at the end of the text (after blanks).
    bool atLineEnd() {
        skipBlanks();
        return p >= end || *p == '\n';
    }
    // Moves past the next line end.
    void skipLine() {
        while (p < end && *p != '\n') ++p;
        if (p < end) {
            ++p;
            ++line;
        }
    }
    // The next run of non-space characters on this line (blanks skipped first).
    std::string_view word() {
        skipBlanks();
        const char* start = p;
        while (p < end && !isSpace(*p)) ++p;
        return std::string_view(start, static_cast<std::size_t>(p - start));
    }
    // The rest of the line without its line end and trailing blanks; moves past it.
    std::string_view restOfLine() {
        const char* start = p;
        while (p < end && *p != '\n') ++p;
        const char* stop = p;
        while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r')) --stop;
        if (p < end) {
            ++p;
            ++line;
        }
        return std::string_view(start, static_cast<std::size_t>(stop - start));
    }
    bool number(double& value) {
        skipBlanks();
        return parseDouble(p, end, value);
    }
    bool integer(int& value) {
        skipBlanks();
        return parseInt(p, end, value);
    }
    bool accept(char c) {
        skipBlanks();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // Moves past n characters (stopping at the end), counting line ends.
    void advance(std::size_t n = 1) {
        for (; n > 0 && p < end; --n, ++p) {
            if (*p == '\n') ++line;
        }
    }
    const char* position() const { return p; }
    const char* limit() const { return end; }
    std::size_t remaining() const { return static_cast<std::size_t>(end - p); }

    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }

private:
    const char* p;
    const char* end;
    int line = 1;
};

// Gives equal positions (as the floats the face set stores) one index.
class VZ_EXPORT VertexWelder {
public:
    explicit VertexWelder(std::vector<vz_Vector>& positions) : positions(positions) {}
    // Room for this many vertices without regrowth; more still fit.
    void reserve(std::size_t vertices);
    // The index of the position (a new one for a position not seen before),
    // or -1 when the vertices no longer fit an int.
    int add(double x, double y, double z);

private:
    void grow();
    void rehash(std::size_t slots);

    std::vector<vz_Vector>& positions;
    struct Slot {
        float x, y, z;
        int index;  // -1: empty
    };
    std::vector<Slot> table;
    std::size_t used = 0;
};

// What a reader collects before it builds the face set.
struct MeshLists {
    std::vector<vz_Vector> positions;
    std::vector<int> corners;        // 0-based vertex indices, face after face
    std::vector<int> faceSizes;      // corners of each face
    std::vector<int> faceMaterials;  // palette index per face, -1 for none
    std::vector<vz_Material> palette;
    bool hasPalette = false;  // the palette replaces the face set's palette

    void addFace(const int* first, int count, int material = -1) {
        corners.insert(corners.end(), first, first + count);
        faceSizes.push_back(count);
        faceMaterials.push_back(material);
    }
};

// Builds the face set from the lists: faces of four corners stay quadrilaterals
// when every face has four, otherwise each polygon becomes a fan of triangles.
// Reports and returns false for lists the face set cannot hold. To keep the
// memory a large read holds at once low, the corner lists are emptied once
// the faces are made, and the file's bytes (when given: the lists no longer
// point into them) are released before the face set's build.
VZ_EXPORT bool buildFaceSet(vz_IndexFaceSet& faceSet, MeshLists& lists, const Source& src,
                  FileBytes* fileBytes = nullptr);

}  // namespace vz_modelread
