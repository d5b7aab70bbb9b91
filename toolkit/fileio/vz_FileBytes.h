// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>

// Whole-file input for every reader of the file module: one way to check and
// read a file, one list of what can go wrong. Each reader turns the problem
// into its own report (its class, its code, its wording).

// Why a file could not be read.
enum class vz_FileProblem {
    NONE,
    NO_SUCH_FILE,    // the path names nothing (or a folder on it is missing)
    IS_DIRECTORY,
    NOT_REGULAR,     // a device, a pipe, a socket
    CANNOT_OPEN,     // exists but cannot be opened (permissions, ...)
    READ_ERROR,      // the read failed or came up short
    TOO_LARGE,       // larger than the reader's limit
    OUT_OF_MEMORY,
};

// The problem and the system's error number (errno of the failed call; 0
// where no call failed, as for TOO_LARGE).
struct vz_FileFailure {
    vz_FileProblem problem = vz_FileProblem::NONE;
    int systemError = 0;
};

// A short sentence ending in a full stop: "No Such File.", "Is A Directory.",
// "Not A Regular File.", "Cannot Open File.", "Read Error.", "File Too
// Large.", "Out Of Memory.".
VZ_EXPORT const char* describeFileProblem(vz_FileProblem problem);

// A whole file in memory. The buffer is left uninitialised before the read
// (zeroing a large buffer first would cost as much as the read itself) and
// holds one byte more than the file, so a parser may read a terminator.
struct vz_WholeFile {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// True when path names an existing regular file that can be opened for reading.
VZ_EXPORT bool checkReadableFile(const std::string& path, vz_FileFailure& failure);

// Reads the whole regular file (replaced only on success); files larger than
// maxBytes are refused before anything is allocated. A file that grows while
// it is read is taken as far as it was measured.
VZ_EXPORT bool readWholeFile(const std::string& path, std::size_t maxBytes, vz_WholeFile& file,
                   vz_FileFailure& failure);

// The same into a vector of bytes.
VZ_EXPORT bool readFileBytes(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   vz_FileFailure& failure);
