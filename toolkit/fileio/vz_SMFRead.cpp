// SPDX-License-Identifier: MIT
// SMF (simple model format): "v x y z" vertices and "f a b c ..." faces with
// 1-based vertex numbers (negative numbers count back from the last vertex
// read, as in OBJ). The other commands of the format (begin/end blocks,
// transforms, normals, colours, bindings, set) carry nothing a face set
// holds: they are skipped, and one report says which and how many.
#include <climits>
#include <map>
#include <string>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_ModelReadSupport.h>
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/fileio/vz_FaceSetImport.h>

namespace vz_modelread {
namespace {

// `fileBytes`, when given, holds `data` and is released before the build.
bool readSMF(vz_IndexFaceSet& faceSet, const char* data, std::size_t size, const Source& src,
             FileBytes* fileBytes = nullptr) {
    TextCursor t(data, data + size);
    MeshLists lists;
    lists.positions.reserve(size / 64);
    std::map<std::string, int> skipped;  // command -> lines
    std::vector<int> face;
    long long largest = 0;  // largest vertex number a face used
    int largestLine = 0;
    while (!t.atEnd()) {
        const int line = t.lineNumber();
        const std::string_view cmd = t.word();
        if (cmd.empty() || cmd[0] == '#') {
            t.skipLine();
            continue;
        }
        if (cmd == "v") {
            double x, y, z;
            if (!t.number(x) || !t.number(y) || !t.number(z)) {
                return fail(src, line, "three finite coordinates expected after 'v'");
            }
            if (!t.atLineEnd()) return fail(src, line, "more than three coordinates after 'v'");
            if (lists.positions.size() >= static_cast<std::size_t>(INT_MAX)) {
                return fail(src, line, "too many vertices");
            }
            lists.positions.emplace_back(x, y, z);
        } else if (cmd == "f") {
            face.clear();
            while (!t.atLineEnd()) {
                int n;
                if (!t.integer(n)) return fail(src, line, "a vertex number expected");
                const long long count = static_cast<long long>(lists.positions.size());
                long long index = n > 0 ? n : count + n + 1;  // negative: relative
                if (n == 0 || index < 1) {
                    return fail(src, line, formatText("vertex number %d out of range", n));
                }
                if (index > largest) {
                    largest = index;
                    largestLine = line;
                }
                face.push_back(static_cast<int>(index - 1));
            }
            if (face.size() < 3) return fail(src, line, "a face with fewer than three corners");
            lists.addFace(face.data(), static_cast<int>(face.size()));
        } else {
            ++skipped[std::string(cmd.substr(0, 32))];
        }
        t.skipLine();
    }
    if (largest > static_cast<long long>(lists.positions.size())) {
        return fail(src, largestLine,
                    formatText("vertex number %lld out of range (%zu vertices)", largest,
                               lists.positions.size()));
    }
    if (!skipped.empty()) {
        std::string what;
        for (const auto& s : skipped) {
            if (what.size() > 200) {
                what += ", ...";
                break;
            }
            what += (what.empty() ? "" : ", ") + formatText("%d '%s'", s.second, s.first.c_str());
        }
        note(src, "skipped lines the face set has no use for: " + what);
    }
    return buildFaceSet(faceSet, lists, src, fileBytes);
}

}  // namespace
}  // namespace vz_modelread

bool vz_readSMFFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName) {
    return vz_modelread::readSMF(faceSet, data, size, {"importSMF", sourceName});
}

bool vz_readFaceSetSMF(vz_IndexFaceSet& faceSet, const std::string& fileName) {
    return vz_modelread::readWholeFileWith(vz_modelread::readSMF, faceSet, {"importSMF", fileName});
}
