// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_ImportGuard.h>

#include <assimp/MemoryIOWrapper.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

namespace vz_importguard {

namespace {

using Bytes = std::string_view;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isSpace(char c) { return isBlank(c) || isLineEnd(c) || c == '\f' || c == '\v'; }

bool startsWithNoCase(Bytes text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The first byte that is not white space (nor a UTF-8 byte order mark).
std::size_t contentStart(Bytes text) {
    std::size_t at = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// a * b + c without overflow: saturates at the largest value.
std::uint64_t mulAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    constexpr std::uint64_t kMax = ~std::uint64_t{0};
    if (b != 0 && a > (kMax - c) / b) return kMax;
    return a * b + c;
}

// --- lines ---------------------------------------------------------------------

// Walks text line by line (lines end at CR or LF); each line without its
// leading blanks.
class Lines {
public:
    // With nulEnds a NUL or form feed ends a line too, as in assimp's
    // material library reader.
    explicit Lines(Bytes text, bool nulEnds = false) : text(text), nulEnds(nulEnds) {}
    bool next(Bytes& line) {
        if (at >= text.size()) return false;
        std::size_t end = at;
        while (end < text.size() && !isLineEnd(text[end]) && !(nulEnds && (text[end] == '\0' || text[end] == '\f'))) {
            ++end;
        }
        std::size_t start = at;
        while (start < end && isBlank(text[start])) ++start;
        line = text.substr(start, end - start);
        lineEnded = end < text.size();
        at = end + 1;
        return true;
    }
    // Whether the last line read ended in a line end (rather than the text).
    bool ended() const { return lineEnded; }
    // Where the next line starts.
    std::size_t position() const { return at < text.size() ? at : text.size(); }

private:
    Bytes text;
    bool nulEnds;
    std::size_t at = 0;
    bool lineEnded = false;
};

Bytes firstWord(Bytes line) {
    std::size_t n = 0;
    while (n < line.size() && !isSpace(line[n])) ++n;
    return line.substr(0, n);
}

// The words of a line.
std::vector<Bytes> words(Bytes line) {
    std::vector<Bytes> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isSpace(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !isSpace(line[at])) ++at;
        if (at > start) out.push_back(line.substr(start, at - start));
    }
    return out;
}

// A decimal count; counts that do not fit 64 bits saturate.
bool parseCount(Bytes word, std::uint64_t& value) {
    if (word.empty()) return false;
    value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = mulAdd(value, 10, static_cast<std::uint64_t>(c - '0'));
    }
    return true;
}

// The leading digits of a word as a count (saturating); false without any.
bool parseLeadingCount(Bytes word, std::uint64_t& value) {
    std::size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') ++digits;
    return digits > 0 && parseCount(word.substr(0, digits), value);
}

// --- PLY -----------------------------------------------------------------------
// assimp's PLY reader loops for ever on a header that does not end in an
// end_header line followed by a line end (a truncated or damaged file), and
// allocates the declared elements before it reads them.

int plyTypeBytes(Bytes type) {
    static const struct {
        const char* name;
        int bytes;
    } kTypes[] = {{"char", 1},   {"uchar", 1},  {"int8", 1},   {"uint8", 1},   {"short", 2},
                  {"ushort", 2}, {"int16", 2},  {"uint16", 2}, {"int", 4},     {"uint", 4},
                  {"int32", 4},  {"uint32", 4}, {"float", 4},  {"float32", 4}, {"double", 8},
                  {"float64", 8}};
    for (const auto& t : kTypes) {
        if (type == t.name) return t.bytes;
    }
    return 1;  // unknown to us: left to the reader, counted as the least
}

bool checkPly(Bytes text, std::string& problem) {
    Lines lines(text);
    Bytes line;
    lines.next(line);  // "ply"
    bool ascii = true;
    bool ended = false;
    std::uint64_t needed = 0;  // least bytes the declared elements take
    std::uint64_t count = 0;   // of the element being declared
    std::uint64_t elementBytes = 0;
    bool inElement = false;
    const auto closeElement = [&] {
        if (inElement) needed = mulAdd(count, elementBytes == 0 ? 1 : elementBytes, needed);
        inElement = false;
    };
    while (lines.next(line)) {
        const Bytes word = firstWord(line);
        if (word == "end_header") {
            if (!lines.ended()) break;  // nothing after it: the reader's endless case
            ended = true;
            break;
        }
        const std::vector<Bytes> w = words(line);
        if (word == "format" && w.size() >= 2) {
            ascii = w[1] == "ascii";
        } else if (word == "element" && w.size() >= 3) {
            closeElement();
            // Read as far as its leading digits go, as the reader reads it.
            inElement = parseLeadingCount(w[2], count);
            elementBytes = 0;
        } else if (word == "property" && inElement && w.size() >= 3) {
            if (w[1] == "list") {
                elementBytes += ascii ? 2 : static_cast<std::uint64_t>(plyTypeBytes(w[2]));
            } else {
                elementBytes += ascii ? 2 : static_cast<std::uint64_t>(plyTypeBytes(w[1]));
            }
        }
    }
    if (!ended) {
        problem = "PLY Header Without end_header.";
        return false;
    }
    // The header is text: a byte that is not (a NUL, a control or a byte
    // above 0x7E) splits its words differently for the reader than here.
    for (std::size_t i = 0; i < lines.position(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c > 0x7E) {
            problem = "PLY Header That Is Not Text.";
            return false;
        }
    }
    closeElement();
    const std::uint64_t available = text.size() - lines.position();
    // The last ASCII line may go without its line end.
    if (needed > available + 1) {
        problem = "PLY Element Counts Beyond The File Size.";
        return false;
    }
    return true;
}

// --- OFF -----------------------------------------------------------------------
// assimp's OFF reader drops faces of no or more than nine corners, and with
// such a face and lines after it, it reads outside its arrays; it allocates
// the declared vertices and faces before it reads them. It skips blank lines
// (a # comment among the faces is a face of no corners to it).

constexpr std::uint64_t kOffVertexBytes = 5;  // "0 0 0"
constexpr std::uint64_t kOffFaceBytes = 3;    // "1 0"

bool checkOff(Bytes text, std::string& problem) {
    Lines lines(text);
    Bytes line;
    const auto nextLine = [&](Bytes& out) {
        while (lines.next(out)) {
            if (!out.empty()) return true;
        }
        return false;
    };
    if (!nextLine(line)) return true;
    const Bytes keyword = firstWord(line);
    std::string lower(keyword);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The counts are the next two words, on the keyword's line or the lines
    // after it, each read as far as its leading digits go (as the reader
    // reads them). Without the keyword (the header is optional) they are
    // the file's first two words.
    const bool headed = lower.find("off") != std::string::npos;
    std::vector<Bytes> counts = words(headed ? line.substr(keyword.size()) : line);
    while (counts.size() < 2 && nextLine(line)) {
        for (Bytes w : words(line)) counts.push_back(w);
    }
    std::uint64_t vertices = 0, faces = 0;
    if (counts.size() < 2 || !parseLeadingCount(counts[0], vertices) ||
        !parseLeadingCount(counts[1], faces)) {
        return true;  // no counts: the reader's own message
    }
    const std::uint64_t available = text.size() - lines.position();
    if (mulAdd(vertices, kOffVertexBytes, mulAdd(faces, kOffFaceBytes, 0)) > available + 1) {
        problem = "OFF Counts Beyond The File Size.";
        return false;
    }
    for (std::uint64_t v = 0; v < vertices; ++v) {
        if (!nextLine(line)) return true;
    }
    for (std::uint64_t f = 0; f < faces && nextLine(line); ++f) {
        const long corners = std::strtol(std::string(firstWord(line)).c_str(), nullptr, 10);
        if (corners < 1 || corners > 9) {
            problem = "OFF Face With No Or More Than Nine Corners.";
            return false;
        }
    }
    return true;
}

// --- nesting -------------------------------------------------------------------

const char* const kTooDeep = "Nested Deeper Than 1000 Levels.";

// JSON: the nesting of objects and arrays, and the glTF node tree (the
// "children" of each entry of the top-level "nodes", by index in an array or
// by name in an object).
class JsonScan {
public:
    explicit JsonScan(Bytes text) : text(text) {}

    bool run(std::string& problem) {
        struct Frame {
            bool object;
            std::string key;       // objects: the key of the value being read
            std::size_t index = 0;  // arrays: the element being read
            bool expectKey = true;
        };
        std::vector<Frame> stack;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (isSpace(c) || c == ':') continue;
            if (c == '{' || c == '[') {
                if (static_cast<int>(stack.size()) >= kMaxNestingDepth) {
                    problem = kTooDeep;
                    return false;
                }
                noteNodeEntry(stack.size(), stack.empty() ? nullptr : &stack);
                stack.push_back(Frame{c == '{', std::string(), 0, true});
                continue;
            }
            if (c == '}' || c == ']') {
                if (stack.empty()) return true;  // malformed: the reader's message
                stack.pop_back();
                continue;
            }
            if (c == ',') {
                if (!stack.empty()) {
                    if (stack.back().object) {
                        stack.back().expectKey = true;
                    } else {
                        ++stack.back().index;
                    }
                }
                continue;
            }
            // A string or a bare value (number, true, false, null). Only keys
            // and node names are kept; buffers held as long strings are
            // only stepped over.
            const bool isKey = !stack.empty() && stack.back().object && stack.back().expectKey;
            const bool isChild = stack.size() == 4 && inNodes(stack) && stack[2].object &&
                                 stack[2].key == "children" && !stack[3].object;
            const std::size_t start = c == '"' ? at + 1 : at;
            bool escaped = false;
            if (c == '"') {
                for (++at; at < text.size() && text[at] != '"'; ++at) {
                    if (text[at] == '\\') {
                        ++at;
                        escaped = true;
                    }
                }
            } else {
                // At least the first character, which is none of the
                // structural ones handled above.
                do {
                    ++at;
                } while (at < text.size() && !isSpace(text[at]) && !endsBareValue(text[at]));
            }
            const std::size_t stop = std::min(at, text.size());
            if (c != '"') --at;
            if (!isKey && !isChild) continue;
            std::string value(text.substr(start, stop - start));
            if (escaped) value = unescape(value);
            if (isKey) {
                stack.back().key = value;
                stack.back().expectKey = false;
            } else {
                children[currentNode].push_back(value);
            }
        }
        return checkTree(problem);
    }

private:
    static bool endsBareValue(char c) { return c == ',' || c == ':' || c == ']' || c == '}'; }

    // Escapes dropped: a backslash keeps the character after it.
    static std::string unescape(const std::string& raw) {
        std::string out;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            out += raw[i];
        }
        return out;
    }

    template <typename Stack>
    static bool inNodes(const Stack& stack) {
        return stack[0].object && stack[0].key == "nodes";
    }

    // Called before a container opens at the given depth: a container at
    // depth 2 inside the top-level "nodes" is a node.
    template <typename Stack>
    void noteNodeEntry(std::size_t depth, const Stack* stack) {
        if (depth != 2 || !stack || !inNodes(*stack)) return;
        const auto& list = (*stack)[1];
        currentNode = list.object ? list.key : std::to_string(list.index);
        if (!children.count(currentNode)) {
            order.push_back(currentNode);
            children[currentNode];
        }
    }

    bool checkTree(std::string& problem) {
        std::unordered_map<std::string, int> parents;
        for (const auto& entry : children) {
            for (const std::string& child : entry.second) {
                if (!children.count(child)) continue;  // no such node: the reader's message
                if (++parents[child] > 1 || child == entry.first) {
                    problem = "Node Listed Under Two Parents Or Under Itself.";
                    return false;
                }
            }
        }
        std::unordered_map<std::string, int> depth;
        std::vector<std::string> pending;
        for (const std::string& node : order) {
            if (!parents.count(node)) {
                depth[node] = 1;
                pending.push_back(node);
            }
        }
        while (!pending.empty()) {
            const std::string node = pending.back();
            pending.pop_back();
            const int d = depth[node];
            if (d > kMaxNestingDepth) {
                problem = kTooDeep;
                return false;
            }
            for (const std::string& child : children[node]) {
                if (!children.count(child)) continue;
                depth[child] = d + 1;
                pending.push_back(child);
            }
        }
        if (depth.size() < children.size()) {
            problem = "Node Tree With A Cycle.";
            return false;
        }
        return true;
    }

    Bytes text;
    std::string currentNode;
    std::unordered_map<std::string, std::vector<std::string>> children;
    std::vector<std::string> order;  // nodes as they appear
};

// XML: the nesting of elements (comments, CDATA, declarations and
// processing instructions skipped; quoted attribute values may hold '>').
// Collada's primitive elements are checked as assimp's parser needs them: it
// aborts the process when a primitive element declares more primitives than
// its <p> elements hold, and reads through a null pointer for a polylist
// without <vcount>.
struct XmlElement {
    std::string name;      // local name (after any prefix)
    long long count = -1;  // a primitive element's count attribute; -1 otherwise
    int lists = 0;         // <p> and <ph> children
    bool vcount = false;
};

std::string localName(Bytes tag) {
    std::size_t end = 0;
    while (end < tag.size() && !isSpace(tag[end]) && tag[end] != '/' && tag[end] != '>') ++end;
    std::string name(tag.substr(0, end));
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

long long countAttribute(Bytes tag) {
    for (std::size_t at = tag.find("count"); at != Bytes::npos; at = tag.find("count", at + 1)) {
        if (at == 0 || !isSpace(tag[at - 1])) continue;
        std::size_t q = at + 5;
        while (q < tag.size() && isSpace(tag[q])) ++q;
        if (q >= tag.size() || tag[q] != '=') continue;
        ++q;
        while (q < tag.size() && isSpace(tag[q])) ++q;
        if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) ++q;
        return std::strtoll(std::string(tag.substr(q, 24)).c_str(), nullptr, 10);
    }
    return -1;
}

bool isPrimitive(const std::string& name) {
    return name == "triangles" || name == "polylist" || name == "polygons" || name == "lines" ||
           name == "linestrips" || name == "tristrips" || name == "trifans";
}

// A primitive element that assimp cannot read safely.
bool primitiveFits(const XmlElement& e) {
    if (e.count <= 0) return true;
    if (e.name == "polylist" && !e.vcount) return false;
    // One list for all primitives, or one per primitive.
    if (e.name == "triangles" || e.name == "lines" || e.name == "polylist") return e.lists > 0;
    return e.lists >= e.count;
}

bool checkXml(Bytes text, std::string& problem) {
    std::vector<XmlElement> open;
    const auto skipPast = [&](std::size_t from, const char* end) {
        const std::size_t found = text.find(end, from);
        return found == Bytes::npos ? text.size() : found + std::strlen(end);
    };
    const auto closeElement = [&]() {
        if (open.empty()) return true;
        const bool fits = primitiveFits(open.back());
        open.pop_back();
        return fits;
    };
    const char* const kBadPrimitive = "Collada Primitive Count Not Matched By Its Data.";
    for (std::size_t at = text.find('<'); at < text.size(); at = text.find('<', at)) {
        const Bytes rest = text.substr(at);
        if (rest.substr(0, 4) == "<!--") {
            at = skipPast(at + 4, "-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            at = skipPast(at + 9, "]]>");
        } else if (rest.substr(0, 2) == "<?") {
            at = skipPast(at + 2, "?>");
        } else if (rest.substr(0, 2) == "<!") {
            at = skipPast(at + 2, ">");
        } else if (rest.substr(0, 2) == "</") {
            if (!closeElement()) {
                problem = kBadPrimitive;
                return false;
            }
            at = skipPast(at + 2, ">");
        } else {
            char quote = 0;
            std::size_t end = at + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (end >= text.size()) return true;
            const Bytes tag = text.substr(at + 1, end - at - 1);
            XmlElement element;
            element.name = localName(tag);
            if (isPrimitive(element.name)) element.count = countAttribute(tag);
            if (!open.empty()) {
                XmlElement& parent = open.back();
                if (element.name == "p" || element.name == "ph") ++parent.lists;
                if (element.name == "vcount") parent.vcount = true;
            }
            const bool selfClosing = text[end - 1] == '/';
            if (selfClosing) {
                if (!primitiveFits(element)) {
                    problem = kBadPrimitive;
                    return false;
                }
            } else {
                if (static_cast<int>(open.size()) >= kMaxNestingDepth) {
                    problem = kTooDeep;
                    return false;
                }
                open.push_back(std::move(element));
            }
            at = end + 1;
        }
    }
    return true;
}

// Braces (BVH joints, DirectX text frames), outside quoted strings and
// comments (# or // to the end of the line).
bool checkBraces(Bytes text, std::string& problem) {
    int depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            while (++at < text.size() && text[at] != '"' && !isLineEnd(text[at])) {
            }
        } else if (c == '#' || (c == '/' && at + 1 < text.size() && text[at + 1] == '/')) {
            while (at < text.size() && !isLineEnd(text[at])) ++at;
        } else if (c == '{') {
            if (++depth > kMaxNestingDepth) {
                problem = kTooDeep;
                return false;
            }
        } else if (c == '}') {
            --depth;
        }
    }
    return true;
}

// DirectX text: assimp reads through a null pointer for a MeshMaterialList
// that counts materials but holds none (neither a {reference} nor a
// Material inside its braces).
bool checkDirectXMaterials(Bytes text, std::string& problem) {
    const Bytes kList = "MeshMaterialList";
    for (std::size_t at = text.find(kList); at != Bytes::npos; at = text.find(kList, at + kList.size())) {
        const std::size_t open = text.find('{', at + kList.size());
        if (open == Bytes::npos) return true;
        std::size_t close = open + 1;
        for (int depth = 1; close < text.size(); ++close) {
            if (text[close] == '{') ++depth;
            if (text[close] == '}' && --depth == 0) break;
        }
        const Bytes body = text.substr(open + 1, close - open - 1);
        std::size_t digits = 0;
        while (digits < body.size() && isSpace(body[digits])) ++digits;
        const std::size_t start = digits;
        while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9') ++digits;
        std::uint64_t materials = 0;
        if (digits == start || !parseCount(body.substr(start, digits - start), materials)) continue;
        if (materials > 0 && body.find('{') == Bytes::npos && body.find("Material") == Bytes::npos) {
            problem = "DirectX Material List Without Its Materials.";
            return false;
        }
    }
    return true;
}

std::uint32_t readLE32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
           static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

// The JSON chunk of a binary glTF: 12 bytes of header, then the chunk's
// length and type ("JSON") and its bytes. Empty when there is none.
Bytes glbJson(Bytes text) {
    if (text.size() < 20 || text.substr(0, 4) != "glTF") return Bytes();
    const std::uint32_t length = readLE32(text.data() + 12);
    if (text.substr(16, 4) != "JSON") return Bytes();
    return text.substr(20, std::min<std::size_t>(length, text.size() - 20));
}

// --- material libraries ------------------------------------------------------------

bool isTextureStatement(Bytes word) {
    return word.substr(0, 4) == "map_" || word.substr(0, 4) == "bump" || word.substr(0, 4) == "disp" ||
           word.substr(0, 4) == "norm";
}

}  // namespace

bool materialLibraryFits(const char* bytes, std::size_t size) {
    Lines lines(Bytes(bytes, size), true);
    Bytes line;
    while (lines.next(line)) {
        const Bytes word = firstWord(line);
        if (word.substr(0, 6) == "newmtl") return true;
        if (isTextureStatement(word)) return false;
    }
    return true;
}

bool checkInput(const char* bytes, std::size_t size, bool offByName, std::string& problem) {
    const Bytes text(bytes, size);
    if (startsWithNoCase(text, "ply") && !checkPly(text, problem)) return false;
    if ((offByName || startsWithNoCase(text, "off")) && !checkOff(text, problem)) return false;
    const Bytes content = text.substr(contentStart(text));
    if (!content.empty()) {
        const char first = content.front();
        if (first == '{' || first == '[') {
            if (!JsonScan(content).run(problem)) return false;
        } else if (first == '<') {
            if (!checkXml(content, problem)) return false;
        } else if (content.substr(0, 9) == "HIERARCHY") {
            if (!checkBraces(content, problem)) return false;
        } else if (content.substr(0, 4) == "xof " && content.substr(8, 3) == "txt") {
            if (!checkBraces(content, problem) || !checkDirectXMaterials(content, problem)) return false;
        }
    }
    const Bytes json = glbJson(text);
    if (!json.empty() && !JsonScan(json).run(problem)) return false;
    // An OBJ may name itself (or, read from memory, be answered for its
    // fallback library): then it is read as a material library too.
    if (text.find("mtllib") != Bytes::npos && !materialLibraryFits(bytes, size)) {
        problem = "Material Library With A Texture Statement Before newmtl.";
        return false;
    }
    return true;
}

namespace {

bool finite(const aiMatrix4x4& m) {
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            if (!std::isfinite(m[r][c])) return false;
        }
    }
    return true;
}

bool finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const aiQuaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

template <typename Key>
bool keysFinite(const Key* keys, unsigned count) {
    if (count > 0 && !keys) return true;  // the gatherers skip missing arrays
    for (unsigned k = 0; k < count; ++k) {
        if (!std::isfinite(keys[k].mTime) || !finite(keys[k].mValue)) return false;
    }
    return true;
}

}  // namespace

bool sceneValuesFinite(const aiScene& scene, std::string& problem) {
    problem = "Coordinates Are Not Finite Numbers.";
    std::vector<const aiNode*> pending;
    if (scene.mRootNode) pending.push_back(scene.mRootNode);
    while (!pending.empty()) {
        const aiNode* node = pending.back();
        pending.pop_back();
        if (!finite(node->mTransformation)) return false;
        for (unsigned c = 0; c < node->mNumChildren; ++c) {
            if (node->mChildren && node->mChildren[c]) pending.push_back(node->mChildren[c]);
        }
    }
    for (unsigned m = 0; m < scene.mNumMeshes && scene.mMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        if (!mesh || !mesh->mBones) continue;
        for (unsigned b = 0; b < mesh->mNumBones; ++b) {
            if (mesh->mBones[b] && !finite(mesh->mBones[b]->mOffsetMatrix)) return false;
        }
    }
    for (unsigned a = 0; a < scene.mNumAnimations && scene.mAnimations; ++a) {
        const aiAnimation* animation = scene.mAnimations[a];
        if (!animation) continue;
        if (!std::isfinite(animation->mDuration) || !std::isfinite(animation->mTicksPerSecond)) return false;
        for (unsigned c = 0; c < animation->mNumChannels && animation->mChannels; ++c) {
            const aiNodeAnim* channel = animation->mChannels[c];
            if (!channel) continue;
            if (!keysFinite(channel->mPositionKeys, channel->mNumPositionKeys) ||
                !keysFinite(channel->mRotationKeys, channel->mNumRotationKeys) ||
                !keysFinite(channel->mScalingKeys, channel->mNumScalingKeys)) {
                return false;
            }
        }
    }
    problem.clear();
    return true;
}

// --- the files assimp opens ------------------------------------------------------

InputFiles::InputFiles(std::string name, const char* bytes, std::size_t size, bool standalone,
                       std::size_t maxBytes)
    : name(std::move(name)), bytes(bytes), size(size), standalone(standalone), maxBytes(maxBytes) {}

InputFiles::~InputFiles() = default;

bool InputFiles::Exists(const char* file) const {
    if (!file) return false;
    if (name == file) return true;
    return !standalone && Assimp::DefaultIOSystem().Exists(file);
}

Assimp::IOStream* InputFiles::Open(const char* file, const char* mode) {
    if (!file || (mode && std::strchr(mode, 'w'))) return nullptr;
    if (name == file) {
        return new Assimp::MemoryIOStream(reinterpret_cast<const std::uint8_t*>(bytes), size);
    }
    if (standalone) return nullptr;
    // Another file (a material library, an external buffer): read whole
    // and bounded, so a device that never ends cannot stall the read.
    Assimp::DefaultIOSystem disk;
    Assimp::IOStream* stream = disk.Open(file, "rb");
    if (!stream) return nullptr;
    const std::size_t length = stream->FileSize();
    std::unique_ptr<char[]> copy;
    std::size_t got = 0;
    if (length <= maxBytes) {
        copy.reset(new (std::nothrow) char[length + 1]);
        if (copy) got = length == 0 ? 0 : stream->Read(copy.get(), 1, length);
    }
    disk.Close(stream);
    if (!copy) return nullptr;
    if (!materialLibraryFits(copy.get(), got)) {
        refused = true;
        return nullptr;
    }
    others.push_back(std::move(copy));
    return new Assimp::MemoryIOStream(reinterpret_cast<const std::uint8_t*>(others.back().get()), got);
}

void InputFiles::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace vz_importguard
