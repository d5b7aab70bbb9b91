// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_ModelTextures.h>

#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/texture.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/fileio/vz_FileBytes.h>
#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ModelImport.h>
#include <vz/image/vz_Image.h>

namespace vz_modeltextures {
namespace {

// Finds and decodes the image behind a material's diffuse texture. imageOf takes the reference
// string from the material, looks it up in the cache and, on a first request, has load try an
// embedded texture, then a data URI, then a file on disk. For a file, resolveTexturePath cleans
// the reference, joins it to the model's folder and falls back on the bare file name there; folder
// checks compare real paths. Success and failure are both kept under the reference string, so a
// texture that failed is not tried again.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Backslashes to slashes, %XX escapes and a file:// prefix undone.
std::string plainReference(const std::string& reference) {
    std::string r = reference;
    if (r.compare(0, 7, "file://") == 0) r.erase(0, 7);
    std::string out;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const char c = r[i];
        if (c == '\\') {
            out += '/';
        } else if (c == '%' && i + 2 < r.size() && hexDigit(r[i + 1]) >= 0 && hexDigit(r[i + 2]) >= 0) {
            // "%20" gives 2 * 16 + 0 = 32, a space. A percent sign without two hex digits after it
            // is kept as it stands. Decoding comes before normalise, so "%2e%2e/" is handled as
            // "..".
            out += static_cast<char>(hexDigit(r[i + 1]) * 16 + hexDigit(r[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A drive letter such as "C:/" counts as absolute on every platform, since models carry paths from
// other machines. The cast is needed because isalpha is undefined for negative char values.
bool isAbsolute(const std::string& p) {
    return (!p.empty() && p[0] == '/') ||
           (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])));
}

// "a/./b/../c" -> "a/c"; false when ".." climbs above the start.
bool normalise(const std::string& path, std::string& out) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // An empty path, or one ending in a slash, yields a last empty part that is skipped; an empty
    // path therefore gives true with an empty result.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // In "a/../../b" the first ".." removes "a" and the second finds nothing left to
            // remove, so the path is refused.
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    out.clear();
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return true;
}

// The real path (symbolic links resolved) of an existing file, or empty.
std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Both paths must exist, because realPath gives an empty string otherwise. An empty folder means
// the current directory.
bool insideFolder(const std::string& folder, const std::string& file) {
    const std::string realFolder = realPath(folder.empty() ? "." : folder);
    const std::string realFile = realPath(file);
    if (realFolder.empty() || realFile.empty()) return false;
    // The closing slash keeps "/models/car2/a.png" from passing as inside "/models/car". The root
    // already ends in one.
    const std::string prefix = realFolder == "/" ? realFolder : realFolder + "/";
    return realFile.compare(0, prefix.size(), prefix) == 0;
}

bool isRegularFile(const std::string& path) {
    vz_FileFailure failure;
    return checkReadableFile(path, failure);
}

// With an empty folder no slash is added, or "a.png" would become "/a.png" at the root.
std::string joined(const std::string& folder, const std::string& relative) {
    return folder.empty() ? relative : folder + "/" + relative;
}

// Base64 of a data URI ("data:image/png;base64,...").
bool decodeBase64(const char* text, std::size_t size, std::vector<std::uint8_t>& out) {
    // Takes the standard alphabet and the URL form, where '-' and '_' stand for '+' and '/'.
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    out.clear();
    out.reserve(size / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '=') break;
        if (c == '\n' || c == '\r' || c == ' ') continue;
        const int v = value(c);
        if (v < 0) return false;
        // Each character adds 6 bits, and a byte leaves as soon as 8 are waiting. For "TW" the
        // values 19 and 22 make 1238 with count 12; shifting right by the remaining 4 gives 77,
        // the byte 'M'. Older bits stay above and are cut off by the cast.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    // Fewer than 8 bits left at the end are dropped. Input that yields no byte at all counts as a
    // failure.
    return !out.empty();
}

}  // namespace

bool resolveTexturePath(const std::string& folder, const std::string& reference, bool allowOutside,
                        std::string& resolved, std::string& problem) {
    const std::string plain = plainReference(reference);
    std::string normal;
    std::string candidate;
    if (isAbsolute(plain)) {
        // Without allowOutside the candidate stays empty, which the end of the function reads as
        // "outside the folder".
        if (allowOutside) candidate = plain;
    } else if (normalise(plain, normal)) {
        candidate = joined(folder, normal);
    } else if (allowOutside) {
        // The path climbs above the folder, so normalise gave no result; the ".." parts are left
        // for the file system to follow.
        candidate = joined(folder, plain);
    }
    if (!candidate.empty() && isRegularFile(candidate) && (allowOutside || insideFolder(folder, candidate))) {
        resolved = candidate;
        return true;
    }
    // Files moved from another machine name their textures by that
    // machine's paths: the image beside the model is taken instead.
    const std::size_t slash = plain.find_last_of('/');
    // "C:/art/wood.png" gives "wood.png". The folder check is repeated for this file, as it may
    // itself be a symbolic link leading elsewhere.
    const std::string name = slash == std::string::npos ? plain : plain.substr(slash + 1);
    const std::string beside = joined(folder, name);
    if (!name.empty() && name != "." && name != ".." && isRegularFile(beside) &&
        (allowOutside || insideFolder(folder, beside))) {
        resolved = beside;
        return true;
    }
    // A candidate that exists can only have got here by failing the folder check, and an empty one
    // was refused before any file was looked for. What remains is a missing file.
    if (!candidate.empty() && isRegularFile(candidate)) {
        problem = "Outside The Model's Folder";
    } else if (candidate.empty() && !plain.empty()) {
        problem = "Outside The Model's Folder";
    } else {
        problem = "Not Found";
    }
    return false;
}

vz_Image* TextureCache::imageOf(unsigned material) {
    if (material >= scene.mNumMaterials || !scene.mMaterials[material]) return nullptr;
    const aiMaterial& m = *scene.mMaterials[material];
    aiString path;
    if (m.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
        m.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS) {
        return nullptr;
    }
    const std::string reference(path.C_Str());
    // A material with an empty reference counts as untextured: null, with no report.
    if (reference.empty()) return nullptr;
    // The key is the reference as written, so "a.png" and "./a.png" are separate entries.
    const auto known = byReference.find(reference);
    if (known != byReference.end()) return known->second;
    auto image = std::make_unique<vz_Image>();
    vz_Image* result = nullptr;
    if (load(reference, *image)) {
        // The vector owns the image through a pointer, so this address stays valid when the vector
        // grows.
        result = image.get();
        images.push_back(std::move(image));
    }
    // A failure is stored as null too, which keeps load from reporting the same texture again.
    byReference[reference] = result;
    return result;
}

bool TextureCache::load(const std::string& reference, vz_Image& image) {
    // A data URI holds the whole image as text, so reports name it by kind; other references are
    // cut to 200 characters.
    const std::string shown = reference.compare(0, 5, "data:") == 0 ? std::string("data URI") : reference;
    auto refuse = [&](const std::string& why) {
        putError("vz_ModelImport", origin.method, VZ_MODELIMPORT_TEXTURE,
                 origin.modelName + ": Texture \"" + shown.substr(0, 200) + "\" " + why + ".");
        return false;
    };
    // Embedded: "*N", or the name of an embedded texture.
    const std::pair<const aiTexture*, int> embedded = scene.GetEmbeddedTextureAndIndex(reference.c_str());
    // Tried first, since an embedded reference such as "*0" is not a path.
    if (embedded.first) {
        const aiTexture& t = *embedded.first;
        if (!t.pcData) return refuse("Has No Data");
        if (t.mHeight == 0) {  // a compressed image file of mWidth bytes
            if (!decodeImage(reinterpret_cast<const std::uint8_t*>(t.pcData), t.mWidth, image,
                             origin.modelName + " [" + shown + "]")) {
                return refuse("Could Not Be Read");
            }
            return true;
        }
        // The limit of 65536 a side is tested before the casts to int, so they cannot overflow.
        if (t.mWidth > 1u << 16 || t.mHeight > 1u << 16 || !image.resizeImage(static_cast<int>(t.mWidth), static_cast<int>(t.mHeight), false)) {
            return refuse("Is Too Large");
        }
        // Raw texels, top row first.
        for (unsigned y = 0; y < t.mHeight; ++y) {
            for (unsigned x = 0; x < t.mWidth; ++x) {
                // The index is computed in size_t: 65536 rows of 65536 texels would wrap a 32-bit
                // product to 0.
                const aiTexel& p = t.pcData[static_cast<std::size_t>(y) * t.mWidth + x];
                image.setRGBA(static_cast<int>(x), static_cast<int>(y), p.r, p.g, p.b, p.a);
            }
        }
        return true;
    }
    if (reference.compare(0, 5, "data:") == 0) {
        const std::size_t comma = reference.find(',');
        std::vector<std::uint8_t> bytes;
        // find returns npos when ";base64" is absent, and npos is larger than any comma position,
        // so one comparison covers a missing marker and one that appears only in the data.
        if (comma == std::string::npos || reference.find(";base64") > comma ||
            !decodeBase64(reference.data() + comma + 1, reference.size() - comma - 1, bytes)) {
            return refuse("Is Not A Base64 Image");
        }
        if (!decodeImage(bytes.data(), bytes.size(), image, origin.modelName + " [data URI]")) {
            return refuse("Could Not Be Read");
        }
        return true;
    }
    // A model in memory has no folder, and an empty folder would otherwise make the reference
    // resolve against the current directory.
    if (origin.folder.empty() && origin.modelName.compare(0, 7, "memory.") == 0) {
        return refuse("Is A Separate File, Not Read For A File In Memory");
    }
    std::string file, problem;
    if (!resolveTexturePath(origin.folder, reference, origin.allowOutside, file, problem)) return refuse(problem);
    if (!readImageFile(file, image)) return refuse("Could Not Be Read");
    return true;
}

}  // namespace vz_modeltextures
