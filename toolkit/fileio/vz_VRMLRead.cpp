// SPDX-License-Identifier: MIT
// VRML 2.0, the subset that carries polygon meshes: IndexedFaceSet geometry
// (coord, coordIndex, ccw, colours) and the primitives Box, Sphere,
// Cylinder, Cone, ElevationGrid and Extrusion (made into faces, see
// vz_VRMLGeometry.h) in Shapes with an Appearance and a Material, under
// Transform, Switch (its chosen child only) and the other grouping nodes,
// with DEF and USE. Every shape is merged into one mesh with its transforms
// applied. Other geometry (line and point sets, text), unknown nodes,
// prototypes, routes and empty faces are skipped with one report. USE
// re-reads the node DEF named, so instancing keeps the instance's own
// transform; a budget on the text read bounds what repeated instancing can
// cost, and a nesting limit keeps the recursion shallow. gzip-compressed
// files are inflated first.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_ModelReadSupport.h>
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/fileio/vz_VRMLGeometry.h>
#include <vz/fileio/vz_Gunzip.h>
#include <vz/fileio/vz_FaceSetImport.h>
#include <vz/math/vz_Matrix.h>

namespace vz_modelread {
namespace {

// Nodes nested deeper than this are refused: the reader recurses per level.
constexpr int kMaxDepth = 128;

// Word takes in names, keywords and numbers alike; the parser tells them apart by text. End stands
// both for the end of the text and for a string that is never closed.
enum class Tok { End, Open, Close, OpenBracket, CloseBracket, String, Word };

// The text is a view into the source bytes and lives only as long as they do. A String's text
// includes its quotes, and an End has no text.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    int line = 0;
};

// The line travels with the position, so a node read again through USE reports errors at the lines
// where it was written.
struct Mark {
    const char* p;
    int line;
};

// Cuts the text into tokens on demand. The position can be moved back, but the count of token text
// read keeps growing, and that count is what the budget limits.
class Lexer {
public:
    Lexer(const char* begin, const char* end, std::size_t budget)
        : p(begin), end(end), budget(budget) {}

    Token next() {
        skip();
        Token t;
        // Taken after white space is skipped and before the token is read, so a string over
        // several lines reports the line it starts on.
        t.line = line;
        if (p >= end) return t;
        const char* start = p;
        switch (*p) {
            case '{': t.kind = Tok::Open; ++p; break;
            case '}': t.kind = Tok::Close; ++p; break;
            case '[': t.kind = Tok::OpenBracket; ++p; break;
            case ']': t.kind = Tok::CloseBracket; ++p; break;
            case '"':
                t.kind = Tok::String;
                for (++p; p < end && *p != '"'; ++p) {
                    // Steps over an escaped character, so \" does not end the string. An escaped
                    // line break is still counted, as the next test looks at the character stepped
                    // to.
                    if (*p == '\\' && p + 1 < end) ++p;
                    if (*p == '\n') ++line;
                }
                if (p >= end) {
                    // The caller sees a plain End; this flag lets the reader name the real cause.
                    unterminated = true;
                    t.kind = Tok::End;
                    return t;
                }
                ++p;
                break;
            default:
                // Delimiters are either skipped or have a case of their own, so a word takes at
                // least one character and reading always moves on. The text "0.5,1" gives the
                // words "0.5" and "1".
                t.kind = Tok::Word;
                while (p < end && !isDelimiter(*p)) ++p;
        }
        t.text = std::string_view(start, static_cast<std::size_t>(p - start));
        // Only token text is charged, not white space or comments.
        used += static_cast<std::size_t>(p - start);
        return t;
    }
    // Restores the count as well as the position, so a token looked at and then read is charged
    // once.
    Token peek() {
        const Mark m = mark();
        const std::size_t u = used;
        const Token t = next();
        reset(m);
        used = u;
        return t;
    }
    Mark mark() const { return {p, line}; }
    // Leaves the count alone on purpose: text read again for a USE must be charged again, or the
    // budget would not limit instancing.
    void reset(const Mark& m) {
        p = m.p;
        line = m.line;
    }
    // The lexer goes on delivering tokens past the budget; stopping is left to the reader, which
    // asks here.
    bool overBudget() const { return used > budget; }
    bool isUnterminated() const { return unterminated; }
    int lineNumber() const { return line; }

private:
    // One table lookup per character instead of a dozen comparisons: the
    // lexer looks at every byte of the file.
    struct Delimiters {
        bool is[256] = {};
        constexpr Delimiters() {
            for (const char c : {' ', '\t', '\r', '\n', ',', '{', '}', '[', ']', '"', '#', '\f'}) {
                is[static_cast<unsigned char>(c)] = true;
            }
        }
    };
    static bool isDelimiter(char c) {
        static constexpr Delimiters kDelimiters;
        // The cast matters where char is signed: a byte above 127 would otherwise index before the
        // table.
        return kDelimiters.is[static_cast<unsigned char>(c)];
    }
    // A comment is skipped up to its line break but not over it, so the next turn of the loop
    // counts the line.
    void skip() {
        while (p < end) {
            const char c = *p;
            if (c == '\n') {
                ++line;
                ++p;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '\f') {
                ++p;
            } else if (c == '#') {
                while (p < end && *p != '\n') ++p;
            } else {
                break;
            }
        }
    }

    const char* p;
    const char* end;
    int line = 1;
    std::size_t used = 0;
    std::size_t budget;
    bool unterminated = false;
};

// Filled by materialBody and used by shape once the whole Shape is read. The flag tells a Shape
// without a Material from one whose Material has only default values.
struct ShapeLook {
    // The Material of the shape's Appearance, when it has one.
    bool hasMaterial = false;
    vz_Material material;
};

// A recursive-descent reader: each node method starts just after the opening brace and consumes up
// to the matching close. Faces from the whole scene collect in `lists`, and groups, shapes and
// switches then rework the tail they added, found by the list sizes noted beforehand. A false
// return means an error was already reported, so callers only pass it on.
class VRMLReader {
public:
    VRMLReader(const char* data, std::size_t size, const Source& src)
        : lex(data, data + size, (std::size_t{32} << 20) + size * 8), src(src) {}

    bool read(vz_IndexFaceSet& faceSet, FileBytes* fileBytes) {
        for (;;) {
            const Token t = lex.peek();
            if (t.kind == Tok::End) break;
            if (!statement(0)) return false;
        }
        // An unclosed string also shows up as End and leaves the loop above as if the file were
        // complete, so it has to be caught here.
        if (lex.isUnterminated()) return error(lex.lineNumber(), "");
        if (!skipped.empty()) {
            std::string what;
            for (const auto& s : skipped) {
                // Keeps the note short when many kinds were skipped. Two point sets and one text
                // read as "2 PointSet, 1 Text".
                if (what.size() > 200) {
                    what += ", ...";
                    break;
                }
                what += (what.empty() ? "" : ", ") + formatText("%d %s", s.second, s.first.c_str());
            }
            note(src, "skipped nodes the face set has no use for: " + what);
        }
        lists.hasPalette = !lists.palette.empty();
        // The lists hold their own copies of the numbers, so the file's bytes may go here. No
        // token or mark may be used afterwards.
        return buildFaceSet(faceSet, lists, src, fileBytes);
    }

private:
    // An unclosed string reaches callers as an unexpected End, so its message replaces whatever
    // they would have said.
    bool error(int line, const std::string& what) {
        if (lex.isUnterminated()) return fail(src, line, "a string not closed before the end of the file");
        return fail(src, line, what);
    }

    // Consumes the token whether or not it fits. On a mismatch the budget is checked first, so
    // that excessive instancing is named as the cause.
    bool expect(Tok kind, const char* what) {
        const Token t = lex.next();
        if (t.kind == kind) return true;
        if (lex.overBudget()) return error(t.line, "too much instancing (USE) to read");
        // Token text has no terminating null, hence the explicit length, which also cuts a long
        // word to 40 characters.
        return error(t.line, t.kind == Tok::End ? formatText("%s expected, found the end of the file", what)
                                                : formatText("%s expected, found '%.*s'", what,
                                                             static_cast<int>(std::min<std::size_t>(t.text.size(), 40)),
                                                             t.text.data()));
    }

    static bool isDeclaration(const Token& t) {
        return t.kind == Tok::Word &&
               (t.text == "PROTO" || t.text == "EXTERNPROTO" || t.text == "ROUTE");
    }

    // PROTO, EXTERNPROTO or ROUTE, its first word `t` already read. A
    // prototype's definition is skipped (its instances are unknown nodes and
    // are skipped where they stand); a route moves events, which a mesh has
    // none of. Each kind is counted for the report.
    bool declaration(const Token& t) {
        if (t.text == "ROUTE") {
            ++skipped["ROUTE statements"];
            // The dot is no delimiter, so "A.x TO B.y" is exactly three words.
            const Token from = lex.next();
            const Token to = lex.next();
            const Token target = lex.next();
            if (from.kind != Tok::Word || to.kind != Tok::Word || to.text != "TO" ||
                target.kind != Tok::Word) {
                return error(t.line, "a ROUTE needs 'node.event TO node.event'");
            }
            return true;
        }
        const Token name = lex.next();
        if (name.kind != Tok::Word) return error(name.line, "a prototype name expected");
        // The '[' is consumed first because skipBody starts inside an opened level; it returns
        // after the matching ']'.
        if (!expect(Tok::OpenBracket, "'['") || !skipBody(t.line)) return false;
        ++skipped[std::string(t.text) + " definitions"];
        const Token body = lex.next();
        if (t.text == "PROTO") {
            if (body.kind != Tok::Open) return error(body.line, "'{' expected");
            return skipBody(t.line);
        }
        // An EXTERNPROTO has no body: its interface is followed by a list of URLs or a single
        // string.
        if (body.kind == Tok::OpenBracket) return skipBody(t.line);
        return body.kind == Tok::String ? true : error(body.line, "a URL expected");
    }

    // A statement: a node, PROTO, EXTERNPROTO or ROUTE.
    bool statement(int depth) {
        // Only looks ahead, as node() has to read its own first word.
        const Token t = lex.peek();
        if (isDeclaration(t)) return declaration(lex.next());
        return node(depth, nullptr);
    }

    // Reads a node (or DEF/USE/NULL). `look` receives the Material of an
    // Appearance node when one is read for a Shape.
    bool node(int depth, ShapeLook* look) {
        // DEF and USE each add a level too, so a chain of names is limited in the same way as
        // nested braces.
        if (depth > kMaxDepth) {
            return error(lex.lineNumber(), formatText("nodes nested deeper than %d levels", kMaxDepth));
        }
        if (lex.overBudget()) return error(lex.lineNumber(), "too much instancing (USE) to read");
        Token t = lex.next();
        if (t.kind != Tok::Word) {
            if (lex.overBudget()) return error(t.line, "too much instancing (USE) to read");
            return error(t.line, t.kind == Tok::End ? "a node expected, found the end of the file"
                                                    : "a node expected");
        }
        if (t.text == "NULL") return true;
        if (t.text == "USE") {
            const Token name = lex.next();
            if (name.kind != Tok::Word) return error(name.line, "a name expected after USE");
            const auto it = defs.find(std::string(name.text));
            if (it == defs.end()) {
                return error(name.line, "USE of a name never DEFined: '" +
                                            std::string(name.text.substr(0, 40)) + "'");
            }
            // Reads the named node again at its old place and then returns to just after the name.
            // The faces are added afresh, so transforms around this USE touch only this copy.
            const Mark back = lex.mark();
            lex.reset(it->second);
            const bool ok = node(depth + 1, look);
            lex.reset(back);
            return ok;
        }
        if (t.text == "DEF") {
            const Token name = lex.next();
            if (name.kind != Tok::Word) return error(name.line, "a name expected after DEF");
            // Marks the node's type word, after the DEF name, which is where a USE resumes
            // reading. A later DEF of the same name replaces the mark for the USEs that follow it.
            const Mark start = lex.mark();
            if (!node(depth + 1, look)) return false;
            // Bound after the node, so a node can never USE itself.
            defs[std::string(name.text)] = start;
            return true;
        }
        const std::string_view type = t.text;
        if (!expect(Tok::Open, "'{'")) return false;
        if (type == "Transform") return grouping(depth, true);
        if (type == "Group" || type == "Anchor" || type == "Billboard" || type == "Collision") {
            return grouping(depth, false);
        }
        if (type == "Switch") return switchNode(depth);
        if (type == "Shape") return shape(depth);
        // `look` is null when the Appearance does not stand in a Shape; its fields are then still
        // read and checked.
        if (type == "Appearance") return appearance(depth, look);
        // Lights, viewpoints, sensors and the like are no part of a mesh;
        // nodes that hold geometry the reader leaves out are reported.
        if (holdsGeometry(type)) ++skipped[std::string(type)];
        return skipBody(t.line);
    }

    // Skips to the brace closing the current node, noting DEFs on the way.
    bool skipBody(int line) {
        // The caller has read the opening brace or bracket, hence level 1. Braces and brackets
        // share the one count.
        int level = 1;
        for (;;) {
            const Token t = lex.next();
            switch (t.kind) {
                case Tok::End:
                    return error(line, "node not closed before the end of the file");
                case Tok::Open:
                case Tok::OpenBracket:
                    ++level;
                    break;
                case Tok::Close:
                case Tok::CloseBracket:
                    if (--level == 0) return true;
                    break;
                case Tok::Word:
                    if (t.text == "DEF") {
                        const Token name = lex.next();
                        // Lets a later USE read a node that stood inside skipped content, such as
                        // a Shape within an LOD.
                        if (name.kind == Tok::Word) defs[std::string(name.text)] = lex.mark();
                    }
                    break;
                default:
                    break;
            }
        }
    }

    // Skips the value of an unknown field.
    bool skipValue(int line) {
        const Token t = lex.peek();
        // A bracketed list is skipped by nesting alone, whatever it holds.
        if (t.kind == Tok::OpenBracket) {
            lex.next();
            return skipBody(line);
        }
        if (t.kind == Tok::Word && (t.text == "DEF" || t.text == "USE")) {
            lex.next();
            const Token name = lex.next();
            if (name.kind != Tok::Word) {
                return error(name.line, "a name expected after " + std::string(t.text));
            }
            if (t.text == "USE") return true;
            // As in node(), the mark points at the type word and is stored once the node has been
            // skipped whole.
            const Mark start = lex.mark();
            const Token type = lex.next();
            if (type.kind != Tok::Word) return error(type.line, "a node type expected after DEF");
            if (!expect(Tok::Open, "'{'") || !skipBody(type.line)) return false;
            if (name.kind == Tok::Word) defs[std::string(name.text)] = start;
            return true;
        }
        // The field's type is unknown, so values are taken until something that cannot be one. In
        // "foo 0 1 0 bar TRUE" the three numbers go and "bar" is left for fields() to read as the
        // next name.
        bool any = false;
        for (;;) {
            const Token v = lex.peek();
            if (v.kind == Tok::String ||
                (v.kind == Tok::Word && (isNumber(v.text) || v.text == "TRUE" ||
                                         v.text == "FALSE" || v.text == "NULL"))) {
                lex.next();
                any = true;
                continue;
            }
            // A word is a node type only when no value came before it; after a value it is the
            // next field's name.
            if (!any && v.kind == Tok::Word) {  // an SFNode value
                lex.next();
                if (!expect(Tok::Open, "'{'")) return false;
                return skipBody(v.line);
            }
            return any ? true : error(v.line, "a field value expected");
        }
    }

    // Decides only what is reported. Box and the other primitives are listed because they are read
    // as the geometry of a Shape; standing directly among children they are skipped.
    static bool holdsGeometry(std::string_view type) {
        static const char* const kinds[] = {"Box",      "Cone",           "Cylinder", "Sphere",
                                            "Extrusion", "ElevationGrid", "IndexedLineSet",
                                            "PointSet", "Text",           "Inline",   "LOD"};
        for (const char* k : kinds) {
            if (type == k) return true;
        }
        return false;
    }

    // Looks at the first character only, which is enough to skip a value; number() checks the
    // whole word where the value is used.
    static bool isNumber(std::string_view s) {
        return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' ||
                              s[0] == '+' || s[0] == '.');
    }

    bool number(double& v) { return number(lex.next(), v); }
    // The whole word must be consumed, so "1.5x" is an error and not 1.5.
    bool number(const Token& t, double& v) {
        const char* p = t.text.data();
        if (t.kind != Tok::Word || !parseDouble(p, p + t.text.size(), v) ||
            p != t.text.data() + t.text.size()) {
            return error(t.line, t.kind == Tok::End ? "a finite number expected, found the end of the file"
                                                    : "a finite number expected");
        }
        return true;
    }
    bool numbers(double* v, int n) {
        for (int i = 0; i < n; ++i) {
            if (!number(v[i])) return false;
        }
        return true;
    }
    bool boolean(bool& b) {
        const Token t = lex.next();
        if (t.kind == Tok::Word && t.text == "TRUE") b = true;
        else if (t.kind == Tok::Word && t.text == "FALSE") b = false;
        else return error(t.line, "TRUE or FALSE expected");
        return true;
    }
    // An MF field of n-tuples of numbers: one tuple, or a bracketed list.
    bool tuples(std::vector<double>& out, int n) {
        out.clear();
        if (lex.peek().kind != Tok::OpenBracket) {
            out.resize(static_cast<std::size_t>(n));
            return numbers(out.data(), n);
        }
        lex.next();
        for (;;) {
            // Each token is read once: the first of a tuple may close the list.
            const Token t = lex.next();
            if (t.kind == Tok::CloseBracket) break;
            // Room for four numbers, so n must not exceed 4; orientation is the widest field. With
            // n = 1 the second call reads nothing.
            double v[4];
            if (!number(t, v[0]) || !numbers(v + 1, n - 1)) return false;
            out.insert(out.end(), v, v + n);
        }
        return true;
    }
    // An SFInt32 (given bare or as a list of one).
    bool oneInteger(int& value) {
        const int line = lex.lineNumber();
        std::vector<int> values;
        if (!integers(values)) return false;
        if (values.size() != 1) return error(line, "one integer expected");
        value = values[0];
        return true;
    }
    bool integers(std::vector<int>& out) {
        out.clear();
        // Without a bracket exactly one integer is read, as nothing would mark the end of a longer
        // run.
        const bool list = lex.peek().kind == Tok::OpenBracket;
        if (list) lex.next();
        for (;;) {
            const Token t = lex.next();
            if (list && t.kind == Tok::CloseBracket) return true;
            const char* p = t.text.data();
            int v;
            if (t.kind != Tok::Word || !parseInt(p, p + t.text.size(), v) ||
                p != t.text.data() + t.text.size()) {
                return error(t.line, "an integer expected");
            }
            out.push_back(v);
            if (!list) return true;
        }
    }

    // The fields of a node up to its closing brace; `field` handles the ones
    // it knows (returning false on error) and sets `known`.
    template <typename Fn>
    bool fields(int line, Fn field) {
        for (;;) {
            const Token t = lex.next();
            if (t.kind == Tok::Close) return true;
            if (t.kind != Tok::Word) {
                if (lex.overBudget()) return error(t.line, "too much instancing (USE) to read");
                // A missing close is reported at the line the node began on, since the end of the
                // file says little about where the brace is lacking.
                return error(t.kind == Tok::End ? line : t.line,
                             t.kind == Tok::End ? "node not closed before the end of the file"
                                                : "a field name expected");
            }
            // A node's body may hold routes and prototypes among its fields.
            if (isDeclaration(t)) {
                if (!declaration(t)) return false;
                continue;
            }
            // The callback leaves this false for a name it does not handle. It must then not have
            // read anything, because skipValue expects to stand at the value.
            bool known = false;
            if (!field(t.text, known)) return false;
            if (!known && !skipValue(t.line)) return false;
        }
    }

    // children: one node or a bracketed list.
    bool children(int depth) {
        // Also takes a single node without brackets; "children NULL" adds nothing.
        if (lex.peek().kind != Tok::OpenBracket) return node(depth + 1, nullptr);
        lex.next();
        for (;;) {
            const Token t = lex.peek();
            if (t.kind == Tok::CloseBracket) {
                lex.next();
                return true;
            }
            if (t.kind == Tok::End) return error(t.line, "children not closed before the end of the file");
            if (!statement(depth + 1)) return false;
        }
    }

    // Where the geometry of one child begins in the lists.
    struct ListMark {
        std::size_t position, face, corner;
    };
    ListMark listMark() const {
        return {lists.positions.size(), lists.faceSizes.size(), lists.corners.size()};
    }

    // A Switch shows only the choice whichChoice names (none when it names
    // none). Every choice is read, so the names it DEFines are known to the
    // rest of the file; the faces of the others are dropped at the end.
    bool switchNode(int depth) {
        const int line = lex.lineNumber();
        const ListMark first = listMark();
        std::vector<ListMark> starts;
        // Stays -1, meaning no choice is shown, when the field is absent.
        int which = -1;
        const bool ok = fields(line, [&](std::string_view name, bool& known) {
            known = true;
            if (name == "choice" || name == "children") return choices(depth, starts);
            if (name == "whichChoice") return oneInteger(which);
            known = false;
            return true;
        });
        if (!ok) return false;
        const ListMark end = listMark();
        // The end serves as a last entry, so choice i covers starts[i] up to starts[i + 1] without
        // a special case for the last one.
        starts.push_back(end);
        // An empty range at the end: if no valid choice is named, the cuts below remove everything
        // the Switch added. With three choices `starts` has four entries, so whichChoice 2 passes
        // the test and 3 does not.
        ListMark keep = end, keepEnd = end;
        if (which >= 0 && static_cast<std::size_t>(which) + 1 < starts.size()) {
            keep = starts[static_cast<std::size_t>(which)];
            keepEnd = starts[static_cast<std::size_t>(which) + 1];
        }
        if (end.face - first.face > keepEnd.face - keep.face) ++skipped["Switch choices not chosen"];
        // Keeps [b, c) of what was added from a on. The tail goes first, because erasing the front
        // would move the entries that c counts.
        auto cut = [](auto& v, std::size_t a, std::size_t b, std::size_t c, std::size_t per) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(c * per), v.end());
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(a * per), v.begin() + static_cast<std::ptrdiff_t>(b * per));
        };
        // Corners must follow the positions that move down. If the Switch began at position 10 and
        // the first choice added 8, the second has shift 8 and its corner 18 becomes 10. Done
        // before the cuts, while the marks still fit the lists.
        const int shift = static_cast<int>(keep.position - first.position);
        for (std::size_t i = keep.corner; i < keepEnd.corner; ++i) lists.corners[i] -= shift;
        cut(lists.positions, first.position, keep.position, keepEnd.position, 1);
        cut(lists.corners, first.corner, keep.corner, keepEnd.corner, 1);
        cut(lists.faceSizes, first.face, keep.face, keepEnd.face, 1);
        cut(lists.faceMaterials, first.face, keep.face, keepEnd.face, 1);
        cut(faceColours, first.face, keep.face, keepEnd.face, 3);
        return true;
    }

    // The choices of a Switch: one node or a bracketed list; `starts` gets
    // where each one's geometry begins.
    bool choices(int depth, std::vector<ListMark>& starts) {
        // A repeated field starts its numbering again from zero.
        starts.clear();
        if (lex.peek().kind != Tok::OpenBracket) {
            starts.push_back(listMark());
            return node(depth + 1, nullptr);
        }
        lex.next();
        for (;;) {
            const Token t = lex.peek();
            if (t.kind == Tok::CloseBracket) {
                lex.next();
                return true;
            }
            if (t.kind == Tok::End) return error(t.line, "choices not closed before the end of the file");
            // A declaration is no choice; recording a start for it would shift the numbers
            // whichChoice refers to.
            if (isDeclaration(t)) {
                if (!declaration(lex.next())) return false;
                continue;
            }
            // Recorded before the node is read, and for NULL too, so an empty choice keeps its
            // number.
            starts.push_back(listMark());
            if (!node(depth + 1, nullptr)) return false;
        }
    }

    // Children are read where they stand, in the coordinates of the group;
    // the group's transform, known only at its closing brace, is then applied
    // to every position they added (and a mirroring one reverses their faces).
    bool grouping(int depth, bool transform) {
        const int line = lex.lineNumber();
        // What the children add lies from these indices to the ends of the lists, so no list of
        // members is needed.
        const std::size_t firstPosition = lists.positions.size();
        const std::size_t firstFace = lists.faceSizes.size();
        const std::size_t firstCorner = lists.corners.size();
        double t[3] = {0, 0, 0}, r[4] = {0, 0, 1, 0}, s[3] = {1, 1, 1}, so[4] = {0, 0, 1, 0},
               c[3] = {0, 0, 0};
        const bool ok = fields(line, [&](std::string_view name, bool& known) {
            known = true;
            if (name == "children") return children(depth);
            // A group without a transform handles only its children; a field such as "translation"
            // is skipped there as unknown.
            if (!transform) {
                known = false;
                return true;
            }
            if (name == "translation") return numbers(t, 3);
            if (name == "rotation") return numbers(r, 4);
            if (name == "scale") return numbers(s, 3);
            if (name == "scaleOrientation") return numbers(so, 4);
            if (name == "center") return numbers(c, 3);
            known = false;
            return true;
        });
        if (!ok || !transform) return ok;
        const vz_Vector axis(r[0], r[1], r[2]);
        const vz_Vector scaleAxis(so[0], so[1], so[2]);
        // Applied to a point from right to left: centre to the origin, scale along the turned
        // axes, rotate, centre back, translate. With center (1, 0, 0) and scale 2, the point (3,
        // 0, 0) goes to 2, then 4, then 5 on X.
        const vz_Matrix local =
            vz_Matrix::translation(t[0], t[1], t[2]) * vz_Matrix::translation(c[0], c[1], c[2]) *
            vz_Matrix::axisRotation(axis, r[3]) * vz_Matrix::axisRotation(scaleAxis, so[3]) *
            vz_Matrix::scaling(s[0], s[1], s[2]) * vz_Matrix::axisRotation(scaleAxis, -so[3]) *
            vz_Matrix::translation(-c[0], -c[1], -c[2]);
        // Inner groups have already applied their own transforms to these positions, so the
        // nesting composes from the inside out.
        for (std::size_t i = firstPosition; i < lists.positions.size(); ++i) lists.positions[i] *= local;
        // A scale such as -1 1 1 mirrors the shape and would turn its faces inside out; reversing
        // each face's corners restores the outward side.
        if (local.linearDeterminant() < 0) {
            std::size_t at = firstCorner;
            for (std::size_t f = firstFace; f < lists.faceSizes.size(); ++f) {
                const std::size_t n = static_cast<std::size_t>(lists.faceSizes[f]);
                std::reverse(lists.corners.begin() + static_cast<std::ptrdiff_t>(at),
                             lists.corners.begin() + static_cast<std::ptrdiff_t>(at + n));
                at += n;
            }
        }
        return true;
    }

    // Geometry and appearance may come in either order: the faces are read
    // first with their colours aside, and get their palette entries once
    // the shape's material is known.
    bool shape(int depth) {
        const int line = lex.lineNumber();
        const std::size_t firstFace = lists.faceSizes.size();
        ShapeLook look;
        const bool ok = fields(line, [&](std::string_view name, bool& known) {
            known = true;
            if (name == "geometry") return geometry(depth + 1);
            if (name == "appearance") return node(depth + 1, &look);
            known = false;
            return true;
        });
        if (!ok) return false;
        // Stays -1, no palette entry, for a Shape without a Material.
        const int plain = look.hasMaterial ? paletteEntry(look.material) : -1;
        for (std::size_t f = firstFace; f < lists.faceSizes.size(); ++f) {
            const float* rgb = &faceColours[3 * f];
            // A negative red marks a face without a colour of its own, so it takes the shape's
            // material as it is.
            if (rgb[0] < 0) {
                lists.faceMaterials[f] = plain;
                continue;
            }
            // A face's own colour replaces the diffuse colour on a copy of the shape's material,
            // so the shared one stays as it was for the other faces.
            vz_Material m = look.hasMaterial ? look.material : vz_Material();
            m.setDiffuse(rgb[0], rgb[1], rgb[2]);
            lists.faceMaterials[f] = paletteEntry(m);
        }
        return true;
    }

    // Takes only the material; other fields, such as a texture, fall through to skipValue.
    bool appearance(int depth, ShapeLook* look) {
        const int line = lex.lineNumber();
        return fields(line, [&](std::string_view name, bool& known) {
            known = name == "material";
            return !known || material(depth + 1, look);
        });
    }

    // A node in a field that takes one type of node: NULL (nothing to read),
    // USE of a name (the node it was DEFined with is read again where it
    // stands), DEF name and the node, or the node. `body(token, depth)`
    // reads the node from its type word on; a DEF binds the name only after the node was
    // read whole, so a node can never USE itself.
    template <typename Body>
    bool typedNode(int depth, Body body) {
        if (depth > kMaxDepth) return error(lex.lineNumber(), "nodes nested too deep");
        Token t = lex.next();
        if (t.kind == Tok::Word && t.text == "NULL") return true;
        if (t.kind == Tok::Word && t.text == "USE") {
            const Token name = lex.next();
            const auto it = defs.find(std::string(name.text));
            if (it == defs.end()) return error(name.line, "USE of a name never DEFined");
            const Mark back = lex.mark();
            // The mark stands at the type word, so the body checks the type again: a USE of a name
            // bound to another kind of node ends in the body's type error. Names are shared with
            // node().
            lex.reset(it->second);
            const bool ok = typedNode(depth + 1, body);
            lex.reset(back);
            return ok;
        }
        std::string defName;
        Mark start = lex.mark();
        if (t.kind == Tok::Word && t.text == "DEF") {
            defName = std::string(lex.next().text);
            start = lex.mark();
            t = lex.next();
        }
        if (!body(t, depth)) return false;
        if (!defName.empty()) defs[defName] = start;
        return true;
    }

    // NULL never reaches materialBody, so the Shape then counts as having no Material.
    bool material(int depth, ShapeLook* look) {
        return typedNode(depth, [&](const Token& t, int) { return materialBody(t, look); });
    }

    bool materialBody(const Token& t, ShapeLook* look) {
        if (t.kind != Tok::Word || t.text != "Material") return error(t.line, "a Material node expected");
        if (!expect(Tok::Open, "'{'")) return false;
        // The VRML 97 defaults, which hold for fields the node leaves out.
        double diffuse[3] = {0.8, 0.8, 0.8}, specular[3] = {0, 0, 0}, emissive[3] = {0, 0, 0};
        double ambient = 0.2, shininess = 0.2, transparency = 0;
        const bool ok = fields(t.line, [&](std::string_view name, bool& known) {
            known = true;
            if (name == "diffuseColor") return numbers(diffuse, 3);
            if (name == "specularColor") return numbers(specular, 3);
            if (name == "emissiveColor") return numbers(emissive, 3);
            if (name == "ambientIntensity") return numbers(&ambient, 1);
            if (name == "shininess") return numbers(&shininess, 1);
            if (name == "transparency") return numbers(&transparency, 1);
            known = false;
            return true;
        });
        if (!ok) return false;
        // The fields were still read and checked, though nobody takes the result.
        if (!look) return true;
        auto c01 = [](double v) { return std::min(1.0, std::max(0.0, v)); };
        vz_Material& m = look->material;
        // Starts from a fresh material, so nothing of one read earlier into the same look remains.
        m = vz_Material();
        m.setAlpha(c01(1.0 - transparency));
        m.setDiffuse(c01(diffuse[0]), c01(diffuse[1]), c01(diffuse[2]));
        // The ambient colour of VRML is the diffuse colour scaled.
        m.setAmbient(c01(diffuse[0] * ambient), c01(diffuse[1] * ambient), c01(diffuse[2] * ambient));
        m.setSpecular(c01(specular[0]), c01(specular[1]), c01(specular[2]));
        m.setEmission(c01(emissive[0]), c01(emissive[1]), c01(emissive[2]));
        // The file's range is 0 to 1, while vz_Material takes up to kMaxShininess.
        m.setShininess(c01(shininess) * kMaxShininess);
        look->hasMaterial = true;
        return true;
    }

    // A node that must be of the given type: fills `values` from its field
    // `fieldName` (n-tuples). NULL leaves values empty.
    bool dataNode(int depth, const char* type, const char* fieldName, int n,
                  std::vector<double>& values) {
        values.clear();
        return typedNode(depth, [&](const Token& t, int) {
            if (t.kind != Tok::Word || t.text != type) {
                return error(t.line, formatText("a %s node expected", type));
            }
            if (!expect(Tok::Open, "'{'")) return false;
            return fields(t.line, [&](std::string_view name, bool& known) {
                known = name == fieldName;
                return !known || tuples(values, n);
            });
        });
    }

    bool geometry(int depth) {
        return typedNode(depth, [&](const Token& t, int at) {
            if (t.kind != Tok::Word) return error(t.line, "a geometry node expected");
            if (!expect(Tok::Open, "'{'")) return false;
            // `at` is the depth after DEF and USE were followed, so the nested nodes count from
            // there.
            if (t.text == "IndexedFaceSet") return faceSet(at, t.line);
            if (isPrimitive(t.text)) return primitive(t.text, t.line);
            ++skipped[std::string(t.text.substr(0, 32))];  // any other geometry
            return skipBody(t.line);
        });
    }

    static bool isPrimitive(std::string_view type) {
        return type == "Box" || type == "Sphere" || type == "Cylinder" || type == "Cone" ||
               type == "ElevationGrid" || type == "Extrusion";
    }

    // Box, Sphere, Cylinder, Cone, ElevationGrid and Extrusion, with the
    // field defaults of VRML 97, become faces of the mesh.
    bool primitive(std::string_view type, int line) {
        // One table of fields serves all six types. A field of another type, such as "radius" in a
        // Box, is read and has no effect.
        double size[3] = {2, 2, 2}, radius = 1, height = 2, bottomRadius = 1;
        double xSpacing = 1, zSpacing = 1;
        int xDimension = 0, zDimension = 0;
        bool bottom = true, side = true, top = true, ccw = true, beginCap = true, endCap = true;
        // The default section is a square of five points with the first repeated, which makes it
        // closed; the default spine is one unit up Y.
        std::vector<double> heights, crossSection{1, 1, 1, -1, -1, -1, -1, 1, 1, 1},
            spine{0, 0, 0, 0, 1, 0}, scale{1, 1}, orientation{0, 0, 1, 0};
        const bool ok = fields(line, [&](std::string_view name, bool& known) {
            known = true;
            if (name == "size") return numbers(size, 3);
            if (name == "radius") return numbers(&radius, 1);
            if (name == "height") {
                // The same name means a list of heights in an ElevationGrid and a single number in
                // a Cylinder or Cone.
                return type == "ElevationGrid" ? tuples(heights, 1) : numbers(&height, 1);
            }
            if (name == "bottomRadius") return numbers(&bottomRadius, 1);
            if (name == "bottom") return boolean(bottom);
            if (name == "side") return boolean(side);
            if (name == "top") return boolean(top);
            if (name == "ccw") return boolean(ccw);
            if (name == "beginCap") return boolean(beginCap);
            if (name == "endCap") return boolean(endCap);
            if (name == "xSpacing") return numbers(&xSpacing, 1);
            if (name == "zSpacing") return numbers(&zSpacing, 1);
            if (name == "xDimension") return oneInteger(xDimension);
            if (name == "zDimension") return oneInteger(zDimension);
            if (name == "crossSection") return tuples(crossSection, 2);
            if (name == "spine") return tuples(spine, 3);
            if (name == "scale") return tuples(scale, 2);
            if (name == "orientation") return tuples(orientation, 4);
            known = false;
            return true;
        });
        if (!ok) return false;
        PrimitiveMesh mesh;
        if (type == "Box") boxFaces(size[0], size[1], size[2], mesh);
        else if (type == "Sphere") sphereFaces(radius, mesh);
        else if (type == "Cylinder") cylinderFaces(radius, height, bottom, side, top, mesh);
        else if (type == "Cone") coneFaces(bottomRadius, height, bottom, side, mesh);
        else if (type == "ElevationGrid") {
            if (!elevationGridFaces(xDimension, zDimension, xSpacing, zSpacing, heights, mesh)) {
                // Not an error: the mesh stays empty, the shape adds no faces, and reading goes
                // on.
                ++skipped["ElevationGrid without enough heights"];
            }
        } else if (!extrusionFaces(crossSection, spine, scale, orientation, beginCap, endCap, mesh)) {
            ++skipped["Extrusion without enough points"];
        }
        const std::size_t first = lists.positions.size();
        // Corners are stored as int, so the total of positions must fit one.
        if (first + mesh.positions.size() > static_cast<std::size_t>(INT_MAX)) {
            return error(line, "too many vertices");
        }
        lists.positions.insert(lists.positions.end(), mesh.positions.begin(), mesh.positions.end());
        std::size_t at = 0;
        std::vector<int> face;
        for (const int n : mesh.faceSizes) {
            face.clear();
            // Moves the primitive's own 0-based indices behind the positions already in the lists:
            // with 100 there before, corner 4 becomes 104.
            for (int k = 0; k < n; ++k) face.push_back(static_cast<int>(first) + mesh.corners[at + static_cast<std::size_t>(k)]);
            at += static_cast<std::size_t>(n);
            if (!ccw) std::reverse(face.begin(), face.end());
            lists.addFace(face.data(), n, -1);
            // Three negative values per face keep the colours in step with the faces and tell
            // shape() to use the plain material. The -1 passed to addFace holds the place until
            // then.
            faceColours.insert(faceColours.end(), {-1.0f, -1.0f, -1.0f});
        }
        return true;
    }

    // Returns the index of an equal material if there is one, so faces with the same look share an
    // entry. Entries are only appended, so indices already handed out stay valid.
    int paletteEntry(const vz_Material& m) {
        for (std::size_t i = 0; i < lists.palette.size(); ++i) {
            if (lists.palette[i] == m) return static_cast<int>(i);
        }
        lists.palette.push_back(m);
        return static_cast<int>(lists.palette.size()) - 1;
    }

    bool faceSet(int depth, int line) {
        std::vector<double> points, colors, ignored;
        std::vector<int> coordIndex, colorIndex;
        bool ccw = true, colorPerVertex = true;
        const bool ok = fields(line, [&](std::string_view name, bool& known) {
            known = true;
            if (name == "coord") return dataNode(depth + 1, "Coordinate", "point", 3, points);
            if (name == "coordIndex") return integers(coordIndex);
            if (name == "color") return dataNode(depth + 1, "Color", "color", 3, colors);
            if (name == "colorIndex") return integers(colorIndex);
            if (name == "colorPerVertex") return boolean(colorPerVertex);
            if (name == "ccw") return boolean(ccw);
            // The normals are read and checked as numbers but not used; going through dataNode
            // also records a DEF on the node for later USE.
            if (name == "normal") return dataNode(depth + 1, "Normal", "vector", 3, ignored);
            known = false;
            return true;
        });
        if (!ok) return false;
        const std::size_t count = points.size() / 3;
        const std::size_t first = lists.positions.size();
        if (first + count > static_cast<std::size_t>(INT_MAX)) return error(line, "too many vertices");
        // The points are added whether or not a face uses them, so each coordIndex needs only
        // `first` added to it.
        for (std::size_t i = 0; i < count; ++i) {
            lists.positions.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        }
        const std::size_t colorCount = colors.size() / 3;
        bool perVertexColours = false;
        std::vector<int> face;
        std::size_t faceNumber = 0;
        // Runs one turn past the end to close a last face that lacks its -1. For [0 1 2 -1 0 2 3]
        // the faces close at i = 3 and at i = 7, the list's size.
        for (std::size_t i = 0; i <= coordIndex.size(); ++i) {
            if (i < coordIndex.size() && coordIndex[i] >= 0) {
                const int v = coordIndex[i];
                if (static_cast<std::size_t>(v) >= count) {
                    return error(line, formatText("coordIndex %d out of range (%zu points)", v, count));
                }
                face.push_back(static_cast<int>(first) + v);
                continue;
            }
            if (i < coordIndex.size() && coordIndex[i] < -1) {
                return error(line, formatText("coordIndex %d out of range", coordIndex[i]));
            }
            if (face.empty() && i == coordIndex.size()) break;  // the list ended with -1
            if (face.empty()) {  // "-1, -1": a face of no corners
                // faceNumber is not advanced here, so it counts only faces that have corners.
                ++skipped["empty faces"];
                continue;
            }
            if (face.size() < 3) {
                return error(line, formatText("face %zu of an IndexedFaceSet has fewer than three corners",
                                              faceNumber + 1));
            }
            float rgb[3] = {-1, -1, -1};
            if (colorCount > 0) {
                // Per-vertex colours are taken from each face's first corner.
                std::size_t ci;
                // The place of the face's first corner in coordIndex: for a face of three closed
                // at i = 7, it is 4. A colorIndex given per vertex runs parallel to coordIndex, so
                // the same place serves both.
                const std::size_t corner = i - face.size();
                const std::size_t at = colorPerVertex ? corner : faceNumber;
                if (colorIndex.empty()) {
                    // Without a colorIndex the colours follow the points when given per vertex,
                    // and the order of the faces otherwise.
                    ci = colorPerVertex ? static_cast<std::size_t>(coordIndex[corner]) : faceNumber;
                } else {
                    // A missing or negative entry becomes colorCount, which the range check below
                    // turns into an error.
                    ci = at < colorIndex.size() && colorIndex[at] >= 0
                             ? static_cast<std::size_t>(colorIndex[at])
                             : colorCount;
                }
                perVertexColours = perVertexColours || colorPerVertex;
                if (ci >= colorCount) return error(line, "colour index out of range");
                for (int k = 0; k < 3; ++k) {
                    rgb[k] = static_cast<float>(std::min(1.0, std::max(0.0, colors[3 * ci + k])));
                }
            }
            // The colour was chosen from coordIndex before this, so the reversal does not change
            // which corner it comes from.
            if (!ccw) std::reverse(face.begin(), face.end());
            lists.addFace(face.data(), static_cast<int>(face.size()), -1);
            faceColours.insert(faceColours.end(), rgb, rgb + 3);
            face.clear();
            ++faceNumber;
        }
        // Counted once for the face set, not once per face.
        if (perVertexColours) ++skipped["per-vertex colours (taken per face)"];
        return true;
    }

    Lexer lex;
    // Held by reference, so the Source must outlive the reader.
    const Source& src;
    MeshLists lists;
    // Read by shape() when it gives out palette entries, and cut by switchNode together with the
    // faces.
    std::vector<float> faceColours;  // 3 per face; negative: no colour
    // Where to resume reading for a USE: the position just after the DEF name. The marks point
    // into the source bytes.
    std::unordered_map<std::string, Mark> defs;
    // A sorted map, so the note lists the kinds in the same order on each run.
    std::map<std::string, int> skipped;
};

// `fileBytes`, when given, holds `data` and is released before the build.
bool readVRML(vz_IndexFaceSet& faceSet, const char* data, std::size_t size, const Source& src,
              FileBytes* fileBytes = nullptr) {
    static const char kHeader[] = "#VRML V2.0";
    if (size == 0) return fail(src, 0, "empty file");
    if (isGzip(data, size)) {
        FileBytes inflated;
        std::string problem;
        if (!gunzip(data, size, kMaxFileBytes, inflated, problem)) {
            return fail(src, 0, "gzip-compressed file: " + problem);
        }
        // Frees the compressed bytes as soon as the inflated copy exists, so the two are not both
        // held during the read. `data` must not be used after this when `fileBytes` owns it.
        if (fileBytes) fileBytes->data.reset();
        // Refusing a second layer keeps the call below to one level of recursion.
        if (isGzip(inflated.data.get(), inflated.size)) {
            return fail(src, 0, "gzip-compressed file holding another compressed file");
        }
        // `inflated` lives until this call returns and is passed on as the owner, so its bytes can
        // be released before the build as well.
        return readVRML(faceSet, inflated.data.get(), inflated.size, src, &inflated);
    }
    // Tested before the general header check, to report the old version as unsupported and not as
    // a foreign file.
    if (size >= 10 && std::memcmp(data, "#VRML V1.0", 10) == 0) {
        return fail(src, 1, "VRML 1.0 is not supported", kUnsupported);
    }
    // The size is compared first, so memcmp does not read past the end of a short input.
    if (size < sizeof kHeader - 1 || std::memcmp(data, kHeader, sizeof kHeader - 1) != 0) {
        return fail(src, 1, "not a VRML 2.0 file (no '#VRML V2.0' header)");
    }
    VRMLReader reader(data, size, src);
    return reader.read(faceSet, fileBytes);
}

}  // namespace
}  // namespace vz_modelread

bool vz_readVRMLFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                           const std::string& sourceName) {
    // No FileBytes is passed, so the memory stays the caller's. The temporary Source lasts until
    // the call returns, as long as the reader's reference needs it.
    return vz_modelread::readVRML(faceSet, data, size, {"importVRML", sourceName});
}

bool vz_readFaceSetVRML(vz_IndexFaceSet& faceSet, const std::string& fileName) {
    return vz_modelread::readWholeFileWith(vz_modelread::readVRML, faceSet, {"importVRML", fileName});
}
