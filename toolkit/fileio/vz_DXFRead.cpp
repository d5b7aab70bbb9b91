// SPDX-License-Identifier: MIT
// DXF in its text form: the ENTITIES section's 3DFACE entities, POLYLINE
// polyface meshes (flag 64) and M x N polygon meshes (flag 16), and MESH
// entities (their control cage; a subdivision level is not applied). Corners
// of 3DFACEs are welded where they are equal; a 3DFACE whose fourth corner
// repeats its third is a triangle. Block references (INSERT, and its
// MINSERT arrays) bring in the entities of the BLOCKS section's blocks,
// placed by the block's base point and the reference's insertion point,
// scale, rotation and extrusion direction, nested up to kMaxInsertDepth
// levels; a block that inserts itself refuses the file. Other entities are
// skipped with one report.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Constants.h>
#include <vz/math/vz_Matrix.h>
#include <vz/fileio/vz_ModelReadSupport.h>
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/fileio/vz_FaceSetImport.h>

namespace vz_modelread {
namespace {

// One group code and its value. The value is a view into the input text, not a copy, so pairs kept
// in blocks and references may be read only while that text exists.
struct Pair {
    int code = 0;
    std::string_view value;
    int line = 0;  // of the group code
};

// Reads group code / value line pairs, with one pair of look-ahead.
class PairReader {
public:
    PairReader(const char* data, std::size_t size, const Source& src)
        : t(data, data + size), src(src) {}

    // False at the end of the input (ok stays true) or on a malformed pair.
    bool next(Pair& pair) {
        // A pair handed back by pushBack() comes out again before more text is read. It was
        // checked when first read, so it is not parsed twice.
        if (held) {
            held = false;
            pair = pending;
            return true;
        }
        if (t.atEnd()) return false;
        pair.line = t.lineNumber();
        std::string_view codeText = trim(t.restOfLine());
        const char* p = codeText.data();
        int code;
        // The number has to fill the whole trimmed line: "10" passes, while "10x" stops the parser
        // short of the end and is refused.
        if (codeText.empty() || !parseInt(p, codeText.data() + codeText.size(), code) ||
            p != codeText.data() + codeText.size()) {
            if (codeText.empty() && t.atEnd()) return false;  // a final empty line
            ok = fail(src, pair.line, "a numeric group code expected");
            return false;
        }
        // A code on the very last line is an error, unlike a clean end of input: ok turns false,
        // so callers can tell the two apart through isOk().
        if (t.atEnd()) {
            ok = fail(src, pair.line, formatText("group code %d has no value line", code));
            return false;
        }
        pair.code = code;
        pair.value = trim(t.restOfLine());
        return true;
    }
    // There is a single slot, so a second pushBack() without a next() in between would overwrite
    // the first pair.
    void pushBack(const Pair& pair) {
        pending = pair;
        held = true;
    }
    bool isOk() const { return ok; }
    // After entityPairs() this tells how the entity ended: true when the next group code 0 was
    // met, false when the input ran out first.
    bool hasPending() const { return held; }

private:
    // Narrows the view at both ends without copying, so padded codes such as "  0" parse and the
    // values compare equal to plain keywords.
    static std::string_view trim(std::string_view s) {
        while (!s.empty() && TextCursor::isSpace(s.front())) s.remove_prefix(1);
        while (!s.empty() && TextCursor::isSpace(s.back())) s.remove_suffix(1);
        return s;
    }

    TextCursor t;
    // Held by reference: the Source has to outlive the reader.
    const Source& src;
    Pair pending;
    bool held = false;
    bool ok = true;
};

bool toDouble(const Pair& pair, double& v, const Source& src) {
    const char* p = pair.value.data();
    const char* end = p + pair.value.size();
    if (!parseDouble(p, end, v) || p != end) {
        return fail(src, pair.line + 1,
                    formatText("a finite number expected for group code %d", pair.code));
    }
    return true;
}

bool toInt(const Pair& pair, int& v, const Source& src) {
    const char* p = pair.value.data();
    const char* end = p + pair.value.size();
    if (!parseInt(p, end, v) || p != end) {
        return fail(src, pair.line + 1,
                    formatText("an integer expected for group code %d", pair.code));
    }
    return true;
}

// The pairs of one entity, up to (not including) the next group code 0.
bool entityPairs(PairReader& in, std::vector<Pair>& pairs) {
    // The caller's vector is reused, so whatever it held from the previous entity is gone after
    // this call.
    pairs.clear();
    Pair p;
    while (in.next(p)) {
        if (p.code == 0) {
            in.pushBack(p);
            return true;
        }
        pairs.push_back(p);
    }
    // Also true when the input simply ends inside the entity. Callers that must tell this from a
    // finished entity ask hasPending().
    return in.isOk();
}

// Block references nested deeper than this refuse the file, and so does a
// file whose references would bring in more entities than kMaxInsertedEntities.
constexpr int kMaxInsertDepth = 32;
// The limit is 4194304 entities, counted over the whole file, because small blocks that insert one
// another several times multiply quickly.
constexpr std::size_t kMaxInsertedEntities = std::size_t{1} << 22;

// From the object coordinate system of an extrusion direction to world
// coordinates, by DXF's arbitrary axis rule; a null direction gives identity.
vz_Matrix objectToWorld(double nx, double ny, double nz) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    vz_Matrix p;
    if (len < 1e-12) return p;
    nx /= len;
    ny /= len;
    nz /= len;
    double ax, ay, az;
    // Close to the world z axis a cross product with that axis would nearly vanish, so the y axis
    // is used there. Either branch leaves a vector well away from zero length, which the division
    // by alen below relies on.
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {  // (0, 1, 0) x N
        ax = nz;
        ay = 0;
        az = -nx;
    } else {  // (0, 0, 1) x N
        ax = -ny;
        ay = nx;
        az = 0;
    }
    const double alen = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= alen;
    ay /= alen;
    az /= alen;
    // The y axis is N x A. Both are unit vectors at right angles, so the result needs no
    // normalizing.
    const double bx = ny * az - nz * ay, by = nz * ax - nx * az, bz = nx * ay - ny * ax;
    const double axes[3][3] = {{ax, ay, az}, {bx, by, bz}, {nx, ny, nz}};
    for (int i = 0; i < 3; ++i) {
        // The indices are swapped to put the axes into columns, since points are multiplied as
        // columns and the rightmost matrix of a product acts first.
        for (int j = 0; j < 3; ++j) p[i][j] = axes[j][i];
    }
    return p;
}

// An entity kept for later: a block's contents, or a block reference.
struct Entity {
    std::string_view type;
    int line = 0;
    std::vector<Pair> pairs;
    std::vector<std::vector<Pair>> vertices;  // of a POLYLINE
};

// A block's content stays as unparsed pairs, because the same entities are evaluated afresh under
// a different placement for each reference.
struct Block {
    double base[3] = {0, 0, 0};
    std::vector<Entity> entities;
    bool expanding = false;  // being inserted now: inserting it again is a cycle
};

// Turns the pairs into face lists in two stages. Reading the sections adds the faces of ENTITIES
// directly and stores blocks and references; insert() then expands the references through the same
// entity handlers. The handlers take their input from the member `pairs` and add to `lists`, with
// place() applying the current placement. An instance is meant for one read(), as its lists and
// counters are not reset.
class DXFReader {
public:
    DXFReader(const char* data, std::size_t size, const Source& src)
        : in(data, size, src), src(src), welder(lists.positions) {}

    bool read(vz_IndexFaceSet& faceSet, std::size_t size, FileBytes* fileBytes) {
        // A rough guess of one corner per 64 bytes of text. It affects reallocation, not the
        // result.
        lists.corners.reserve(size / 64);
        Pair p;
        bool sawEOF = false;
        bool sawEntities = false;
        while (in.next(p)) {
            if (p.code == 999) continue;  // comment
            if (p.code != 0) return fail(src, p.line, "group code 0 expected between sections");
            if (p.value == "EOF") {
                sawEOF = true;
                break;
            }
            if (p.value != "SECTION") {
                return fail(src, p.line, "'SECTION' expected, found '" + std::string(p.value.substr(0, 40)) + "'");
            }
            Pair name;
            if (!in.next(name) || name.code != 2) {
                // When the reader itself failed it has already reported the malformed pair, so a
                // second message is avoided. The same pattern closes the section loops below.
                return in.isOk() ? fail(src, p.line, "section without a name") : false;
            }
            if (name.value == "ENTITIES") {
                sawEntities = true;
                if (!readEntities()) return false;
            } else if (name.value == "BLOCKS") {
                if (!readBlocks(p.line)) return false;
            } else if (!skipSection(p.line)) {
                return false;
            }
        }
        // The loop also ends on a malformed pair. Testing this first keeps the truncation message
        // below for input that really ran out.
        if (!in.isOk()) return false;
        if (!sawEOF) return fail(src, 0, "the file ends without 'EOF' (truncated?)");
        if (!sawEntities) return fail(src, 0, "no ENTITIES section");
        // References are expanded once every block is known, wherever the
        // BLOCKS section stood.
        for (const Entity& reference : references) {
            if (!insert(reference, 0)) return false;
        }
        if (!skipped.empty()) {
            std::string what;
            for (const auto& s : skipped) {
                // The list is cut once it has passed 200 characters, so a file with many unknown
                // entity types still gives a readable report.
                if (what.size() > 200) {
                    what += ", ...";
                    break;
                }
                what += (what.empty() ? "" : ", ") + formatText("%d %s", s.second, s.first.c_str());
            }
            note(src, "skipped entities the face set has no use for: " + what);
        }
        // This has to come last: the build may release the file's text, and the pairs in `blocks`
        // and `references` still point into it.
        return buildFaceSet(faceSet, lists, src, fileBytes);
    }

private:
    bool skipSection(int line) {
        // Looks for ENDSEC under group code 0, so the same word as a value of another code does
        // not close the section.
        Pair p;
        while (in.next(p)) {
            if (p.code == 0 && p.value == "ENDSEC") return true;
        }
        return in.isOk() ? fail(src, line, "section not closed by 'ENDSEC'") : false;
    }

    bool readEntities() {
        Pair p;
        while (in.next(p)) {
            if (p.code != 0) continue;  // a stray pair of an entity already handled
            if (p.value == "ENDSEC") return true;
            if (!entityPairs(in, pairs)) return false;
            // Leaving the loop here leads to the truncation report below, so a half-read entity is
            // not turned into a face.
            if (!in.hasPending()) break;  // the input ended inside the entity
            bool done = true;
            // The handlers find the entity's data in the member `pairs`, filled just above. No
            // reference is being expanded yet, so place() leaves the coordinates as they are.
            if (p.value == "3DFACE") done = face3D(p.line);
            else if (p.value == "POLYLINE") done = polyline(p.line);
            else if (p.value == "MESH") done = mesh(p.line);
            else if (p.value == "INSERT") references.push_back({p.value, p.line, pairs, {}});
            else ++skipped[std::string(p.value.substr(0, 32))];
            if (!done) return false;
        }
        return in.isOk() ? fail(src, 0, "ENTITIES section not closed by 'ENDSEC' (truncated?)") : false;
    }

    // The BLOCKS section: each BLOCK ... ENDBLK with its base point and
    // entities, kept until references insert them.
    bool readBlocks(int line) {
        Pair p;
        Block* block = nullptr;
        while (in.next(p)) {
            if (p.code != 0) continue;
            if (p.value == "ENDSEC") return true;
            if (!entityPairs(in, pairs)) return false;
            if (!in.hasPending()) break;
            if (p.value == "BLOCK") {
                std::string name;
                double base[3] = {0, 0, 0};
                for (const Pair& pair : pairs) {
                    if (pair.code == 2) name = std::string(pair.value);
                    // Codes 10, 20 and 30 give the indexes 0, 1 and 2. The remainder test lets
                    // through neither 11 nor 21.
                    if (pair.code >= 10 && pair.code <= 30 && pair.code % 10 == 0 &&
                        !toDouble(pair, base[pair.code / 10 - 1], src)) {
                        return false;
                    }
                }
                // The pointer stays valid while further blocks are added, since std::map does not
                // move its elements. A name defined twice keeps the later definition: the entry is
                // reset before it is filled.
                block = &blocks[name];
                *block = Block();
                std::copy(base, base + 3, block->base);
                continue;
            }
            if (p.value == "ENDBLK") {
                block = nullptr;
                continue;
            }
            // Reached for entities before the first BLOCK or after an ENDBLK, where no block could
            // own them.
            if (!block) return fail(src, p.line, "an entity outside BLOCK ... ENDBLK");
            Entity e{p.value, p.line, pairs, {}};
            // A polyline's vertices are separate entities in the text, so they are gathered now
            // and travel with the header pairs, which were copied into `e` beforehand.
            if (p.value == "POLYLINE" && !readVertexEntities(p.line, e.vertices)) return false;
            block->entities.push_back(std::move(e));
        }
        return in.isOk() ? fail(src, line, "BLOCKS section not closed by 'ENDSEC' (truncated?)") : false;
    }

    // A block reference: the block's entities placed by the reference
    // (each cell of a MINSERT array in turn), references inside it expanded
    // in its place.
    bool insert(const Entity& reference, int depth) {
        // Starts from the values that hold when a group is absent: scale 1, no rotation, extrusion
        // along z and a single cell.
        std::string name;
        double at[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, extrusion[3] = {0, 0, 1}, angle = 0;
        double spacing[2] = {0, 0};
        int columns = 1, rows = 1;
        for (const Pair& pair : reference.pairs) {
            const int c = pair.code;
            bool ok = true;
            if (c == 2) name = std::string(pair.value);
            else if (c == 10 || c == 20 || c == 30) ok = toDouble(pair, at[c / 10 - 1], src);
            else if (c >= 41 && c <= 43) ok = toDouble(pair, scale[c - 41], src);
            else if (c == 44 || c == 45) ok = toDouble(pair, spacing[c - 44], src);
            else if (c == 50) ok = toDouble(pair, angle, src);
            else if (c == 70) ok = toInt(pair, columns, src);
            else if (c == 71) ok = toInt(pair, rows, src);
            else if (c == 210 || c == 220 || c == 230) ok = toDouble(pair, extrusion[c / 10 - 21], src);
            if (!ok) return false;
        }
        const auto found = blocks.find(name);
        if (found == blocks.end()) {
            // Counted for the final report rather than refused, so the rest of the drawing is
            // still read.
            ++skipped["INSERT of a block not defined"];
            return true;
        }
        Block& block = found->second;
        // The flag is set on each block along the current chain of references, so indirect cycles
        // are caught too: with A inserting B and B inserting A, the second visit to A finds it
        // set.
        if (block.expanding) {
            return fail(src, reference.line, "block '" + name.substr(0, 40) + "' inserts itself");
        }
        // A reference in ENTITIES has depth 0, so depths 0 to 31 pass and depth 32 is refused.
        // This also bounds the recursion through placeEntity().
        if (depth >= kMaxInsertDepth) {
            return fail(src, reference.line,
                        formatText("block references nested deeper than %d levels", kMaxInsertDepth));
        }
        // A count of zero or less becomes one cell, so the block still appears once.
        columns = std::max(columns, 1);
        rows = std::max(rows, 1);
        const double kDegrees = kPi / 180.0;
        const vz_Matrix outer = placement;
        // Read from the right, a point loses the base point, is scaled, moved to its cell,
        // rotated, moved to the insertion point and turned to the extrusion direction. With base x
        // 1, scale 2, column offset 5, angle 180 and insertion x 10, x = 2 becomes 1, 2, 7, -7 and
        // finally 3. The cell spacing is therefore rotated but not scaled.
        const vz_Matrix frame = objectToWorld(extrusion[0], extrusion[1], extrusion[2]) *
                                vz_Matrix::translation(at[0], at[1], at[2]) *
                                vz_Matrix::axisRotation(vz_Vector(0.0, 0.0, 1.0), angle * kDegrees);
        const vz_Matrix toBlock = vz_Matrix::scaling(scale[0], scale[1], scale[2]) *
                                  vz_Matrix::translation(-block.base[0], -block.base[1], -block.base[2]);
        // From here to the end nothing returns early; failures go through `ok`, so the flag and
        // the placement are put back in either case.
        block.expanding = true;
        bool ok = true;
        for (int row = 0; ok && row < rows; ++row) {
            for (int column = 0; ok && column < columns; ++column) {
                const vz_Matrix local =
                    frame * vz_Matrix::translation(column * spacing[0], row * spacing[1], 0) * toBlock;
                // The enclosing placement goes on the left, as this block's points must first be
                // brought into the coordinates of the block that holds the reference.
                placement = outer * local;
                placed = true;
                // These two marks let the mirroring step find the faces added by this cell,
                // including those from references nested in it.
                const std::size_t firstFace = lists.faceSizes.size();
                const std::size_t firstCorner = lists.corners.size();
                for (const Entity& e : block.entities) {
                    // Counted per cell and per level, so array cells and nested references draw on
                    // the same budget. The test comes before the entity is placed.
                    if (++inserted > kMaxInsertedEntities) {
                        ok = fail(src, reference.line, "block references bring in too many entities");
                        break;
                    }
                    ok = placeEntity(e, depth);
                    if (!ok) break;
                }
                // A mirroring reference turns its faces' corners round.
                if (ok && local.linearDeterminant() < 0) {
                    // The test uses this reference's own matrix, not the accumulated one: a nested
                    // reference has already reversed its faces for its own mirroring, so two
                    // mirrorings reverse twice and restore the order. A scale of (-1, 1, 1)
                    // reverses corners 0 1 2 3 to 3 2 1 0; a scale of (-1, -1, 1) does not.
                    std::size_t c = firstCorner;
                    for (std::size_t f = firstFace; f < lists.faceSizes.size(); ++f) {
                        const std::size_t n = static_cast<std::size_t>(lists.faceSizes[f]);
                        std::reverse(lists.corners.begin() + static_cast<std::ptrdiff_t>(c),
                                     lists.corners.begin() + static_cast<std::ptrdiff_t>(c + n));
                        c += n;
                    }
                }
            }
        }
        block.expanding = false;
        // The caller may still be placing entities of its own block, so it gets its matrix back.
        // The flag likewise stays true for nested calls and drops only when a top-level reference
        // is finished.
        placement = outer;
        placed = depth > 0;
        return ok;
    }

    bool placeEntity(const Entity& e, int depth) {
        // A nested reference is read from its own entity, not from the member `pairs`, so it needs
        // no copy.
        if (e.type == "INSERT") return insert(e, depth + 1);
        // Puts the stored pairs where the handlers look for them, as if the entity had just been
        // read from the text.
        pairs = e.pairs;
        if (e.type == "3DFACE") return face3D(e.line);
        if (e.type == "POLYLINE") return polylineWith(e.line, e.vertices);
        if (e.type == "MESH") return mesh(e.line);
        // Counted at each placement: a skipped entity in a block inserted three times adds three,
        // and one in a block that is not inserted adds none.
        ++skipped[std::string(e.type.substr(0, 32))];
        return true;
    }

    // A point of the entity being read, where the block references above it put it.
    void place(double& x, double& y, double& z) const {
        // Outside references the coordinates pass through untouched, without a multiplication by
        // the identity.
        if (!placed) return;
        vz_Vector p(x, y, z);
        p *= placement;
        x = p.x;
        y = p.y;
        z = p.z;
    }

    // A coordinate group 10..13 / 20..23 / 30..33 into corners[4][3].
    bool corner(const Pair& pair, double (*corners)[3], int* given) {
        // The tens digit selects the axis and the units digit the corner: code 21 gives axis 1 and
        // corner 1, the y of the second corner. Other codes are ignored with true, so callers can
        // pass every pair through.
        const int axis = pair.code / 10 - 1;
        const int k = pair.code % 10;
        if (pair.code < 10 || pair.code > 33 || k > 3) return true;
        if (!toDouble(pair, corners[k][axis], src)) return false;
        // One bit per axis: 1 for x, 2 for y, 4 for z. Zero means that the corner did not appear
        // at all; a corner given in part keeps 0 for its missing coordinates.
        given[k] |= 1 << axis;
        return true;
    }

    bool face3D(int line) {
        double c[4][3] = {};
        int given[4] = {};
        for (const Pair& pair : pairs) {
            if (!corner(pair, c, given)) return false;
        }
        if (given[0] == 0 || given[1] == 0 || given[2] == 0) {
            return fail(src, line, "3DFACE with fewer than three corners");
        }
        // The comparison is exact and made on the file's own numbers, before place() could bring
        // in rounding.
        const bool triangle = given[3] == 0 || (c[3][0] == c[2][0] && c[3][1] == c[2][1] &&
                                                c[3][2] == c[2][2]);
        const int n = triangle ? 3 : 4;
        int index[4];
        for (int k = 0; k < n; ++k) {
            place(c[k][0], c[k][1], c[k][2]);
            index[k] = welder.add(c[k][0], c[k][1], c[k][2]);
            // A negative index is how the welder reports that no further vertex can be numbered.
            if (index[k] < 0) return fail(src, line, "too many vertices");
        }
        lists.addFace(index, n);
        return true;
    }

    // The VERTEX entities after a POLYLINE up to its SEQEND.
    bool readVertexEntities(int line, std::vector<std::vector<Pair>>& vertices) {
        Pair p;
        while (in.next(p)) {
            if (p.code != 0) continue;
            if (p.value == "SEQEND") {
                std::vector<Pair> ignored;
                // Reads past the SEQEND's own pairs, so that the next entity is what the caller's
                // loop meets.
                return entityPairs(in, ignored);
            }
            if (p.value != "VERTEX") {
                return fail(src, p.line, "VERTEX or SEQEND expected in a POLYLINE");
            }
            vertices.emplace_back();
            // The vertices get vectors of their own, so the member `pairs` still holds the
            // POLYLINE header when polylineWith() reads it.
            if (!entityPairs(in, vertices.back())) return false;
        }
        return in.isOk() ? fail(src, line, "POLYLINE not closed by SEQEND") : false;
    }

    bool polyline(int line) {
        std::vector<std::vector<Pair>> vertices;
        if (!readVertexEntities(line, vertices)) return false;
        return polylineWith(line, vertices);
    }

    // A POLYLINE whose header pairs are `pairs`, with its vertices.
    bool polylineWith(int line, const std::vector<std::vector<Pair>>& vertices) {
        // Header groups: 70 holds the flags, 71 and 72 the M and N counts, which only the polygon
        // mesh uses.
        int flags = 0, m = 0, n = 0;
        for (const Pair& pair : pairs) {
            if (pair.code == 70 && !toInt(pair, flags, src)) return false;
            if (pair.code == 71 && !toInt(pair, m, src)) return false;
            if (pair.code == 72 && !toInt(pair, n, src)) return false;
        }
        // The polyface flag is tested first and wins if both bits are set.
        if (flags & 64) return polyface(line, vertices);
        if (flags & 16) return polygonMesh(line, vertices, flags, m, n);
        ++skipped["POLYLINE (not a mesh)"];
        return true;
    }

    bool polyface(int line, const std::vector<std::vector<Pair>>& vertices) {
        // Positions already in the list belong to earlier entities. The vertex numbers of the face
        // records count from here.
        const std::size_t first = lists.positions.size();
        std::vector<int> face;
        for (const std::vector<Pair>& v : vertices) {
            int flags = 0;
            double c[4][3] = {};
            int given[4] = {};
            int ref[4] = {0, 0, 0, 0};
            int vline = line;
            for (const Pair& pair : v) {
                // Ends up as the line of the vertex's last pair, which places the messages below
                // near the record at fault. A vertex without pairs keeps the POLYLINE's line.
                vline = pair.line;
                if (pair.code == 70 && !toInt(pair, flags, src)) return false;
                if (!corner(pair, c, given)) return false;
                if (pair.code >= 71 && pair.code <= 74 && !toInt(pair, ref[pair.code - 71], src)) {
                    return false;
                }
            }
            // Bits 128 and 64 together mark a position, 128 alone a face record. Vertices without
            // bit 128 add nothing.
            if ((flags & 128) && (flags & 64)) {
                if (lists.positions.size() >= static_cast<std::size_t>(INT_MAX)) {
                    return fail(src, vline, "too many vertices");
                }
                place(c[0][0], c[0][1], c[0][2]);
                lists.positions.emplace_back(c[0][0], c[0][1], c[0][2]);
            } else if (flags & 128) {
                // Face record: 1-based vertex numbers, negative for a hidden edge.
                face.clear();
                for (int r : ref) {
                    // Zero marks an unused slot, so a triangle may leave one of the four at zero.
                    if (r == 0) continue;
                    // Widened before negating, since the most negative int has no positive
                    // counterpart in int.
                    const long long number = r < 0 ? -static_cast<long long>(r) : r;
                    // Compared with the positions read so far, so a face record may name only
                    // vertices that precede it. With first = 100 and 8 vertices, -3 becomes index
                    // 102, and 9 is refused.
                    if (number > static_cast<long long>(lists.positions.size() - first)) {
                        return fail(src, vline, formatText("polyface vertex number %d out of range", r));
                    }
                    face.push_back(static_cast<int>(first + static_cast<std::size_t>(number) - 1));
                }
                if (face.size() < 3) return fail(src, vline, "polyface face with fewer than three corners");
                lists.addFace(face.data(), static_cast<int>(face.size()));
            }
        }
        return true;
    }

    bool polygonMesh(int line, const std::vector<std::vector<Pair>>& vertices, int flags, int m,
                     int n) {
        // The product is taken in 64 bits, where two ints cannot overflow it. The exact match with
        // the vertex count keeps the index arithmetic below inside this mesh's vertices.
        if (m < 2 || n < 2 || static_cast<long long>(m) * n != static_cast<long long>(vertices.size())) {
            return fail(src, line,
                        formatText("polygon mesh of %d x %d vertices holds %zu", m, n, vertices.size()));
        }
        const std::size_t first = lists.positions.size();
        for (const std::vector<Pair>& v : vertices) {
            double c[4][3] = {};
            int given[4] = {};
            for (const Pair& pair : v) {
                if (!corner(pair, c, given)) return false;
            }
            place(c[0][0], c[0][1], c[0][2]);
            lists.positions.emplace_back(c[0][0], c[0][1], c[0][2]);
        }
        // Bit 1 closes the mesh in the M direction, bit 32 in the N direction.
        const bool closedM = flags & 1, closedN = flags & 32;
        // A closed direction has one more strip, joining the last line to the first: 4 x 3
        // vertices closed in M only give 4 rows of 2 quads.
        const int rows = closedM ? m : m - 1, cols = closedN ? n : n - 1;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                // The remainder matters only on the closing strip; elsewhere i + 1 and j + 1 stay
                // below m and n.
                const int i1 = (i + 1) % m, j1 = (j + 1) % n;
                // Vertices are stored row by row, n to a row, and the corners go round the cell.
                // With m = 3, n = 4, first = 0, i = 1 and j = 2 they are 6, 7, 11, 10.
                const int q[4] = {static_cast<int>(first) + i * n + j, static_cast<int>(first) + i * n + j1,
                                  static_cast<int>(first) + i1 * n + j1, static_cast<int>(first) + i1 * n + j};
                lists.addFace(q, 4);
            }
        }
        return true;
    }

    // Walks the pairs once with a single index, so the groups must come in order: vertex count,
    // vertices, face list size, face list.
    bool mesh(int line) {
        const std::size_t first = lists.positions.size();
        std::size_t i = 0;
        int level = 0;
        // Vertex count (92), then as many 10/20/30 triples; face list size
        // (93), then as many 90 values: each face is its corner count and
        // that many 0-based vertex indices.
        for (; i < pairs.size() && pairs[i].code != 92; ++i) {
            // The subdivision level is looked for only ahead of the vertex count. It serves the
            // report at the end and does not alter the mesh.
            if (pairs[i].code == 91 && !toInt(pairs[i], level, src)) return false;
        }
        if (i == pairs.size()) return fail(src, line, "MESH without a vertex count (92)");
        int count;
        if (!toInt(pairs[i], count, src)) return false;
        ++i;
        // The count is checked against the pairs that remain, three to a vertex, which lets the
        // loop below index i + 2 without a test. Dividing the remainder avoids the overflow that
        // count * 3 could cause.
        if (count < 3 || static_cast<std::size_t>(count) > (pairs.size() - i) / 3) {
            return fail(src, line, formatText("MESH declares %d vertices", count));
        }
        for (int v = 0; v < count; ++v, i += 3) {
            if (pairs[i].code != 10 || pairs[i + 1].code != 20 || pairs[i + 2].code != 30) {
                return fail(src, pairs[i].line, "MESH vertex (10/20/30) expected");
            }
            double x, y, z;
            if (!toDouble(pairs[i], x, src) || !toDouble(pairs[i + 1], y, src) ||
                !toDouble(pairs[i + 2], z, src)) {
                return false;
            }
            place(x, y, z);
            lists.positions.emplace_back(x, y, z);
        }
        while (i < pairs.size() && pairs[i].code != 93) ++i;
        if (i == pairs.size()) return fail(src, line, "MESH without a face list (93)");
        int size;
        if (!toInt(pairs[i], size, src)) return false;
        ++i;
        // Checked before the allocation below, so a huge declared size is refused instead of
        // reserving memory for entries that the file does not hold.
        if (size < 0 || static_cast<std::size_t>(size) > pairs.size() - i) {
            return fail(src, pairs[i - 1].line, formatText("MESH face list of %d entries", size));
        }
        std::vector<int> list(static_cast<std::size_t>(size));
        for (int k = 0; k < size; ++k, ++i) {
            if (pairs[i].code != 90 || !toInt(pairs[i], list[k], src)) {
                return fail(src, pairs[i].line, "MESH face list entry (90) expected");
            }
        }
        std::vector<int> face;
        for (std::size_t k = 0; k < list.size();) {
            // The list 4 0 1 2 3 3 0 1 4 has nine entries and gives a quad 0 1 2 3 and a triangle
            // 0 1 4.
            const int n = list[k++];
            // k already stands past the corner count, so the remainder is what this face can still
            // draw on.
            if (n < 3 || static_cast<std::size_t>(n) > list.size() - k) {
                return fail(src, line, formatText("MESH face of %d corners", n));
            }
            face.clear();
            for (int c = 0; c < n; ++c, ++k) {
                if (list[k] < 0 || list[k] >= count) {
                    return fail(src, line, formatText("MESH vertex index %d out of range", list[k]));
                }
                // Indices in the file start at 0 for each MESH, so they are shifted past the
                // positions of earlier entities.
                face.push_back(static_cast<int>(first) + list[k]);
            }
            lists.addFace(face.data(), n);
        }
        if (level > 0) ++skipped["MESH subdivision levels"];
        return true;
    }

    PairReader in;
    const Source& src;
    // Declared before the welder, whose constructor is given lists.positions: members are
    // initialized in order of declaration.
    MeshLists lists;
    VertexWelder welder;
    // Pairs of the entity being handled, shared by the handlers and overwritten for the next
    // entity.
    std::vector<Pair> pairs;
    // Report text and how often it occurred. The keys are copies, so they do not depend on the
    // input text.
    std::map<std::string, int> skipped;
    std::map<std::string, Block> blocks;
    std::vector<Entity> references;  // the INSERTs of the ENTITIES section
    vz_Matrix placement;             // of the block being inserted
    bool placed = false;             // placement applies (inside a block reference)
    std::size_t inserted = 0;        // entities brought in by references so far
};

// `fileBytes`, when given, holds `data` and is released before the build.
bool readDXF(vz_IndexFaceSet& faceSet, const char* data, std::size_t size, const Source& src,
             FileBytes* fileBytes = nullptr) {
    static const char kBinarySentinel[] = "AutoCAD Binary DXF";
    // The length test comes first so that the comparison stays inside the data. The - 1 leaves out
    // the literal's terminating null.
    if (size >= sizeof kBinarySentinel - 1 &&
        std::memcmp(data, kBinarySentinel, sizeof kBinarySentinel - 1) == 0) {
        return fail(src, 0, "binary DXF is not supported", kUnsupported);
    }
    if (size == 0) return fail(src, 0, "empty file");
    DXFReader reader(data, size, src);
    return reader.read(faceSet, size, fileBytes);
}

}  // namespace
}  // namespace vz_modelread

bool vz_readDXFFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName) {
    // No FileBytes are passed, so the buffer stays with the caller and must last until the call
    // returns. The temporary Source lives until then as well, which covers the references the
    // reader keeps.
    return vz_modelread::readDXF(faceSet, data, size, {"importDXF", sourceName});
}

bool vz_readFaceSetDXF(vz_IndexFaceSet& faceSet, const std::string& fileName) {
    // Hands over readDXF as the function to run on the file's contents, so files and memory
    // buffers go through the same parser and the same checks.
    return vz_modelread::readWholeFileWith(vz_modelread::readDXF, faceSet, {"importDXF", fileName});
}
