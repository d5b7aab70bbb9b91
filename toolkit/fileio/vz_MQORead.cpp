// SPDX-License-Identifier: MIT
// Metasequoia text documents (Format Text Ver 1.x): the Material chunk into
// the palette and one Object chunk, chosen by its 0-based number, into the
// mesh. Metasequoia runs the corners of a front face clockwise, so they are
// reversed on the way in (the writer reverses them on the way out). A
// mirrored object (mirror, mirror_axis, mirror_dis) comes in whole: its
// mirror images are added, joined at the seam when the object asks for it.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_ModelReadSupport.h>
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/fileio/vz_FaceSetImport.h>

namespace vz_modelread {
namespace {

// Smallest text a vertex or face line of a chunk can take ("0 0 0\n"): no
// declared count is trusted beyond what the rest of the file could hold.
constexpr std::size_t kShortestLine = 6;

std::string shown(std::string_view w) {
    return std::string(w.substr(0, 40));
}

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

// Skips a chunk whose opening brace was just read, up to its closing brace.
bool skipChunk(TextCursor& t, const Source& src) {
    const int start = t.lineNumber();
    int depth = 1;
    bool quoted = false;
    while (!t.atEnd()) {
        const char c = *t.position();
        if (c == '\n') {
            quoted = false;
            t.skipSpace();
            continue;
        }
        t.advance();
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) return true;
    }
    return fail(src, start, "chunk not closed before the end of the file");
}

// An attribute's values: "name(v v v)" with the cursor after the name.
bool readValues(TextCursor& t, double* values, int count) {
    if (!t.accept('(')) return false;
    for (int i = 0; i < count; ++i) {
        if (!t.number(values[i])) return false;
    }
    return t.accept(')');
}

// Skips "(...)" after an attribute name (strings may hold parentheses).
bool skipValues(TextCursor& t) {
    if (!t.accept('(')) return false;
    bool quoted = false;
    while (!t.atEnd() && *t.position() != '\n') {
        const char c = *t.position();
        t.advance();
        if (c == '"') quoted = !quoted;
        if (!quoted && c == ')') return true;
    }
    return false;
}

std::string_view attributeName(TextCursor& t) {
    t.skipBlanks();
    const char* start = t.position();
    const char* p = start;
    while (p < t.limit() && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) ++p;
    const std::string_view name(start, static_cast<std::size_t>(p - start));
    t.advance(name.size());
    return name;
}

bool readMaterial(TextCursor& t, vz_Material& m, const Source& src) {
    const int line = t.lineNumber();
    if (!t.accept('"')) return fail(src, line, "a quoted material name expected");
    while (!t.atLineEnd() && *t.position() != '"') t.advance();
    if (!t.accept('"')) return fail(src, line, "material name not closed");
    double col[4] = {1, 1, 1, 1}, dif = 0.8, amb = 0.6, emi = 0, spc = 0, power = 5;
    double ambCol[3] = {1, 1, 1}, emiCol[3] = {1, 1, 1}, spcCol[3] = {1, 1, 1};
    while (!t.atLineEnd()) {
        const std::string_view name = attributeName(t);
        bool ok = true;
        if (name == "col") ok = readValues(t, col, 4);
        else if (name == "dif") ok = readValues(t, &dif, 1);
        else if (name == "amb") ok = readValues(t, &amb, 1);
        else if (name == "emi") ok = readValues(t, &emi, 1);
        else if (name == "spc") ok = readValues(t, &spc, 1);
        else if (name == "power") ok = readValues(t, &power, 1);
        else if (name == "amb_col") ok = readValues(t, ambCol, 3);
        else if (name == "emi_col") ok = readValues(t, emiCol, 3);
        else if (name == "spc_col") ok = readValues(t, spcCol, 3);
        else if (name.empty()) ok = false;
        else ok = skipValues(t);
        if (!ok) return fail(src, line, "malformed material attribute '" + shown(name) + "'");
    }
    // Metasequoia scales one colour by the factors; the explicit colours of
    // later versions replace white for ambient, emission and specular.
    m = vz_Material();
    m.setAlpha(clamp01(col[3]));
    m.setDiffuse(clamp01(col[0] * dif), clamp01(col[1] * dif), clamp01(col[2] * dif));
    m.setAmbient(clamp01(ambCol[0] * amb), clamp01(ambCol[1] * amb), clamp01(ambCol[2] * amb));
    m.setEmission(clamp01(emiCol[0] * emi), clamp01(emiCol[1] * emi), clamp01(emiCol[2] * emi));
    m.setSpecular(clamp01(spcCol[0] * spc), clamp01(spcCol[1] * spc), clamp01(spcCol[2] * spc));
    m.setShininess(std::min(kMaxShininess, std::max(0.0, power)));
    t.skipLine();
    return true;
}

// "<word> <count> {" with the word already read.
bool chunkCount(TextCursor& t, int& count, const Source& src, const char* what) {
    const int line = t.lineNumber();
    if (!t.integer(count) || count < 0 || !t.accept('{') || !t.atLineEnd()) {
        return fail(src, line, formatText("'%s <count> {' expected", what));
    }
    t.skipLine();
    return true;
}

bool readVertices(TextCursor& t, MeshLists& lists, const Source& src) {
    int count;
    if (!chunkCount(t, count, src, "vertex")) return false;
    lists.positions.reserve(std::min(static_cast<std::size_t>(count), t.remaining() / kShortestLine));
    for (;;) {
        t.skipSpace();
        const int line = t.lineNumber();
        if (t.accept('}')) break;
        if (t.atEnd()) return fail(src, line, "vertex chunk not closed before the end of the file");
        double x, y, z;
        if (!t.number(x) || !t.number(y) || !t.number(z) || !t.atLineEnd()) {
            return fail(src, line, "a vertex line of three finite coordinates expected");
        }
        lists.positions.emplace_back(x, y, z);
        t.skipLine();
    }
    if (lists.positions.size() != static_cast<std::size_t>(count)) {
        return fail(src, t.lineNumber(),
                    formatText("vertex chunk declares %d vertices but holds %zu", count,
                               lists.positions.size()));
    }
    return true;
}

bool readFaces(TextCursor& t, MeshLists& lists, int materialCount, int& lines,
               const Source& src) {
    int count;
    if (!chunkCount(t, count, src, "face")) return false;
    lists.faceSizes.reserve(std::min(static_cast<std::size_t>(count), t.remaining() / kShortestLine));
    std::vector<int> corners;
    int held = 0;
    for (;;) {
        t.skipSpace();
        const int line = t.lineNumber();
        if (t.accept('}')) break;
        if (t.atEnd()) return fail(src, line, "face chunk not closed before the end of the file");
        int n;
        if (!t.integer(n) || n < 1 || n > 1 << 16) return fail(src, line, "a corner count expected");
        ++held;
        corners.clear();
        int material = -1;
        while (!t.atLineEnd()) {
            const std::string_view name = attributeName(t);
            if (name == "V") {
                if (!t.accept('(')) return fail(src, line, "'V(' expected");
                for (int k = 0; k < n; ++k) {
                    int v;
                    if (!t.integer(v)) return fail(src, line, formatText("%d vertex indices expected", n));
                    if (v < 0 || static_cast<std::size_t>(v) >= lists.positions.size()) {
                        return fail(src, line, formatText("vertex index %d out of range", v));
                    }
                    corners.push_back(v);
                }
                if (!t.accept(')')) return fail(src, line, formatText("%d vertex indices expected", n));
            } else if (name == "M") {
                double m;
                if (!readValues(t, &m, 1)) return fail(src, line, "malformed 'M(...)'");
                material = m >= 0 && m < materialCount ? static_cast<int>(m) : -1;
            } else if (name.empty() || !skipValues(t)) {
                return fail(src, line, "malformed face attribute '" + shown(name) + "'");
            }
        }
        t.skipLine();
        if (corners.empty()) return fail(src, line, "a face without 'V(...)'");
        if (n < 3) {
            if (n == 2) {
                ++lines;  // an edge drawn as a line in Metasequoia
                continue;
            }
            return fail(src, line, "a face with fewer than three corners");
        }
        std::reverse(corners.begin(), corners.end());
        lists.addFace(corners.data(), n, material);
    }
    if (held != count) {
        return fail(src, t.lineNumber(),
                    formatText("face chunk declares %d faces but holds %d", count, held));
    }
    return true;
}

// An object's mirror settings: `mirror` 1 adds a mirrored copy, 2 a copy
// joined to the original at the seam; `mirror_axis` names the planes
// (1 x = 0, 2 y = 0, 4 z = 0, or their sum); vertices of a joined copy
// within `mirror_dis` of a plane are the original's.
struct Mirror {
    int mode = 0;
    int axes = 1;
    double seam = 0;
};

// Adds the mirror images of the object's mesh, plane after plane, each
// copying what the planes before it made; a copy's faces run the other way
// round, so they face outwards too.
void addMirrorImages(MeshLists& lists, const Mirror& mirror) {
    if (mirror.mode <= 0) return;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(mirror.axes & (1 << axis))) continue;
        const std::size_t vertices = lists.positions.size();
        const std::size_t faces = lists.faceSizes.size();
        std::vector<int> image(vertices);
        for (std::size_t v = 0; v < vertices; ++v) {
            vz_Vector p = lists.positions[v];
            double& c = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            if (mirror.mode == 2 && std::fabs(c) <= mirror.seam) {
                image[v] = static_cast<int>(v);  // on the seam: shared
                continue;
            }
            c = -c;
            image[v] = static_cast<int>(lists.positions.size());
            lists.positions.push_back(p);
        }
        std::size_t at = 0;
        std::vector<int> face;
        for (std::size_t f = 0; f < faces; ++f) {
            const int n = lists.faceSizes[f];
            face.clear();
            bool moved = false;
            for (int k = n - 1; k >= 0; --k) {
                const int v = lists.corners[at + static_cast<std::size_t>(k)];
                face.push_back(image[static_cast<std::size_t>(v)]);
                moved = moved || image[static_cast<std::size_t>(v)] != v;
            }
            at += static_cast<std::size_t>(n);
            // A face lying in the seam would come back as its own back face.
            if (moved) lists.addFace(face.data(), n, lists.faceMaterials[f]);
        }
    }
}

bool readObject(TextCursor& t, MeshLists& lists, int materialCount, const Source& src) {
    int lines = 0;
    Mirror mirror;
    for (;;) {
        t.skipSpace();
        const int line = t.lineNumber();
        if (t.accept('}')) break;
        if (t.atEnd()) return fail(src, line, "object chunk not closed before the end of the file");
        const std::string_view w = t.word();
        if (w == "vertex") {
            if (!readVertices(t, lists, src)) return false;
        } else if (w == "face") {
            if (!readFaces(t, lists, materialCount, lines, src)) return false;
        } else if (w == "BVertex") {
            return fail(src, line, "binary vertex chunks are not supported", kUnsupported);
        } else if (w == "mirror" || w == "mirror_axis" || w == "mirror_dis") {
            const bool ok = w == "mirror"        ? t.integer(mirror.mode)
                            : w == "mirror_axis" ? t.integer(mirror.axes)
                                                 : t.number(mirror.seam);
            if (!ok || !t.atLineEnd()) {
                return fail(src, line, "a number expected after '" + shown(w) + "'");
            }
            t.skipLine();
        } else {
            // Object attributes, or a nested chunk of data the face set does not keep.
            const std::string_view rest = t.restOfLine();
            if (!rest.empty() && rest.back() == '{') {
                if (!skipChunk(t, src)) return false;
            }
        }
    }
    if (lines > 0) note(src, formatText("%d two-corner faces (lines) skipped", lines));
    addMirrorImages(lists, mirror);
    return true;
}

// `fileBytes`, when given, holds `data` and is released before the build.
bool readMQO(vz_IndexFaceSet& faceSet, const char* data, std::size_t size, const Source& src,
             int objectIndex, FileBytes* fileBytes = nullptr) {
    TextCursor t(data, data + size);
    if (t.restOfLine() != "Metasequoia Document") {
        return fail(src, 1, "not a Metasequoia document (first line)");
    }
    const std::string_view format = t.restOfLine();
    if (format.substr(0, 16) != "Format Text Ver ") {
        return fail(src, 2, "only text documents ('Format Text Ver 1.x') are supported",
                    kUnsupported);
    }
    if (objectIndex < 0) return fail(src, 0, formatText("object number %d is negative", objectIndex));
    MeshLists lists;
    int objects = 0;
    bool found = false;
    bool ended = false;
    while (!ended) {
        t.skipSpace();
        if (t.atEnd()) break;
        const int line = t.lineNumber();
        const std::string_view w = t.word();
        if (w == "Eof") {
            ended = true;
        } else if (w == "Material") {
            int count;
            if (!chunkCount(t, count, src, "Material")) return false;
            if (lists.hasPalette) return fail(src, line, "a second Material chunk");
            lists.hasPalette = true;
            for (;;) {
                t.skipSpace();
                if (t.accept('}')) break;
                if (t.atEnd()) return fail(src, line, "Material chunk not closed before the end of the file");
                vz_Material m;
                if (!readMaterial(t, m, src)) return false;
                lists.palette.push_back(m);
            }
            if (lists.palette.size() != static_cast<std::size_t>(count)) {
                return fail(src, line,
                            formatText("Material chunk declares %d materials but holds %zu",
                                       count, lists.palette.size()));
            }
        } else if (w == "Object") {
            const std::string_view rest = t.restOfLine();
            if (rest.empty() || rest.back() != '{') return fail(src, line, "'Object \"name\" {' expected");
            if (objects++ == objectIndex) {
                if (!readObject(t, lists, static_cast<int>(lists.palette.size()), src)) return false;
                found = true;
            } else if (!skipChunk(t, src)) {
                return false;
            }
        } else {
            // Scene, BackImage, IncludeXml and other chunks or lines of no use here.
            const std::string_view rest = t.restOfLine();
            if (!rest.empty() && rest.back() == '{' && !skipChunk(t, src)) return false;
            if (rest.empty() && w.size() == 1 && w[0] == '{' && !skipChunk(t, src)) return false;
        }
    }
    if (!found) {
        return fail(src, 0, formatText("no object number %d (the document has %d)", objectIndex,
                                       objects));
    }
    if (!lists.hasPalette) lists.faceMaterials.clear();
    return buildFaceSet(faceSet, lists, src, fileBytes);
}

}  // namespace
}  // namespace vz_modelread

bool vz_readMQOFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName, int objectIndex) {
    return vz_modelread::readMQO(faceSet, data, size, {"importMQO", sourceName}, objectIndex);
}

bool vz_readFaceSetMQO(vz_IndexFaceSet& faceSet, const std::string& fileName, int objectIndex) {
    return vz_modelread::readWholeFileWith(vz_modelread::readMQO, faceSet, {"importMQO", fileName}, objectIndex);
}
