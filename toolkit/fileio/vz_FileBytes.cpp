// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_FileBytes.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Measures, opens and reads whole regular files, and turns what goes wrong into a vz_FileFailure.
// The public readers both go through readInto, which checks the path and size with statRegular,
// asks the caller's allocate function for storage of that size and fills it. Each reader works on
// a local buffer and hands it over only on success, so the caller's data survives a failure. The
// helper failWith returns false so that a failing step can record its problem and leave in one
// statement.
bool failWith(vz_FileFailure& failure, vz_FileProblem problem, int systemError) {
    failure.problem = problem;
    failure.systemError = systemError;
    return false;
}

// Checks the path and measures the file; the size only for regular files.
bool statRegular(const std::string& path, std::uintmax_t& size, vz_FileFailure& failure) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Copied at once, because later library calls may overwrite errno.
        const int error = errno;
        return failWith(failure,
                        (error == ENOENT || error == ENOTDIR) ? vz_FileProblem::NO_SUCH_FILE
                                                              : vz_FileProblem::CANNOT_OPEN,
                        error);
    }
    if (S_ISDIR(info.st_mode)) return failWith(failure, vz_FileProblem::IS_DIRECTORY, EISDIR);
    if (!S_ISREG(info.st_mode)) return failWith(failure, vz_FileProblem::NOT_REGULAR, 0);
    size = static_cast<std::uintmax_t>(info.st_size);
    return true;
}

// Opens and reads the file into storage that `allocate` provides for the
// measured size; the read fills exactly that many bytes.
template <typename Allocate>
bool readInto(const std::string& path, std::size_t maxBytes, vz_FileFailure& failure,
              Allocate allocate) {
    std::uintmax_t measured = 0;
    if (!statRegular(path, measured, failure)) return false;
    // Compared in the wide type before the cast below, so the size is known to fit size_t when it
    // is narrowed.
    if (measured > maxBytes) return failWith(failure, vz_FileProblem::TOO_LARGE, 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return failWith(failure, vz_FileProblem::CANNOT_OPEN, errno);
    const std::size_t size = static_cast<std::size_t>(measured);
    char* target = nullptr;
    try {
        // The file is already open here, so a refused allocation has to close it before returning.
        target = allocate(size);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return failWith(failure, vz_FileProblem::OUT_OF_MEMORY, ENOMEM);
    }
    // An empty file skips fread, since the target of an empty vector may be null.
    const std::size_t got = size == 0 ? 0 : std::fread(target, 1, size, file);
    // Taken before fclose, which can change errno itself.
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    // A short count without a stream error, as when the file shrank after it was measured, gives
    // READ_ERROR with system error 0.
    if (error != 0 || got != size) return failWith(failure, vz_FileProblem::READ_ERROR, error);
    return true;
}

}  // namespace

const char* describeFileProblem(vz_FileProblem problem) {
    switch (problem) {
        case vz_FileProblem::NONE: return "";
        case vz_FileProblem::NO_SUCH_FILE: return "No Such File.";
        case vz_FileProblem::IS_DIRECTORY: return "Is A Directory.";
        case vz_FileProblem::NOT_REGULAR: return "Not A Regular File.";
        case vz_FileProblem::CANNOT_OPEN: return "Cannot Open File.";
        case vz_FileProblem::READ_ERROR: return "Read Error.";
        case vz_FileProblem::TOO_LARGE: return "File Too Large.";
        case vz_FileProblem::OUT_OF_MEMORY: return "Out Of Memory.";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// Opens the file and closes it again, because stat succeeds even on a file the process may not
// read.
bool checkReadableFile(const std::string& path, vz_FileFailure& failure) {
    std::uintmax_t size = 0;
    if (!statRegular(path, size, failure)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return failWith(failure, vz_FileProblem::CANNOT_OPEN, errno);
    std::fclose(file);
    return true;
}

bool readWholeFile(const std::string& path, std::size_t maxBytes, vz_WholeFile& file,
                   vz_FileFailure& failure) {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    const bool ok = readInto(path, maxBytes, failure, [&](std::size_t n) {
        // Plain new[] leaves the chars uninitialised; the extra byte takes the terminator written
        // after the read.
        data.reset(new char[n + 1]);
        size = n;
        return data.get();
    });
    if (!ok) return false;
    data[size] = '\0';
    file.data = std::move(data);
    file.size = size;
    return true;
}

bool readFileBytes(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   vz_FileFailure& failure) {
    std::vector<std::uint8_t> data;
    const bool ok = readInto(path, maxBytes, failure, [&](std::size_t n) {
        data.resize(n);
        return reinterpret_cast<char*>(data.data());
    });
    // Swapped only after a complete read, so a failure leaves the caller's vector untouched.
    if (ok) bytes.swap(data);
    return ok;
}
