#include "fileio/vz_FileBytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>

bool checkReadableFile(const std::string& path, std::string& problem) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        problem = (errno == ENOENT || errno == ENOTDIR) ? "No Such File." : "Cannot Open File.";
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        problem = "Is A Directory.";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = "Not A Regular File.";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        problem = "Cannot Open File.";
        return false;
    }
    std::fclose(file);
    return true;
}

bool readFileBytes(const std::string& path, std::size_t maxBytes,
                   std::vector<std::uint8_t>& bytes, std::string& problem) {
    if (!checkReadableFile(path, problem)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        problem = "Cannot Open File.";
        return false;
    }
    std::vector<std::uint8_t> data;
    bool ok = true;
    try {
        // Read in chunks up to the limit: the size stat reports may change
        // under us, and special files report none.
        constexpr std::size_t kChunk = std::size_t(1) << 16;
        for (;;) {
            const std::size_t used = data.size();
            if (used > maxBytes) {
                problem = "File Too Large.";
                ok = false;
                break;
            }
            data.resize(used + kChunk);
            const std::size_t got = std::fread(data.data() + used, 1, kChunk, file);
            data.resize(used + got);
            if (got < kChunk) {
                if (std::ferror(file)) {
                    problem = "Read Error.";
                    ok = false;
                }
                break;
            }
        }
        if (ok && data.size() > maxBytes) {
            problem = "File Too Large.";
            ok = false;
        }
    } catch (const std::bad_alloc&) {
        problem = "Out Of Memory.";
        ok = false;
    }
    std::fclose(file);
    if (ok) bytes.swap(data);
    return ok;
}
