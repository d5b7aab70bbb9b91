// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

#include <vz/base/vz_Export.h>

// An output file that replaces its target whole or not at all.
//
// The bytes go to a temporary file in the target's folder; commit() checks
// every write, flushes and closes it and only then renames it over the
// target, which keeps the target's permission bits where it existed (a new
// file gets 0666 less the umask, as fopen would give it). On any failure, and
// when the object dies uncommitted, the temporary file is removed and an
// existing target is left byte for byte as it was. A symbolic link is
// followed, so the file it names is replaced and the link stays.
//
// Targets that are not regular files (a pipe, a device, /dev/stdout, a path
// through /proc) are written in place, and so is a file in a folder where no
// temporary file can be created although the file itself is writable: there
// a failed write leaves what was written.
//
// Failures are reported through the error channel under the writer's class
// and operation: VZ_FILEWRITE_OPEN when the file cannot be created,
// VZ_FILEWRITE_WRITE when a write, the flush, the close or the rename fails;
// the message names the target and the system's reason
// ("out.stl: Write Failed (File too large).").
enum vz_FileWriteError : int {
    // the file (or its temporary file) could not be created
    VZ_FILEWRITE_OPEN = 1,
    // a write, the flush, the close or the rename failed
    VZ_FILEWRITE_WRITE = 2,
};

// An output file that replaces its target whole or not at all: how it
// writes and fails is told at vz_FileWriteError. Made for one file, then
// dropped.
class VZ_EXPORT vz_AtomicFile {
public:
    // Opens the temporary file (or the target in place); reports and leaves
    // isOpen() false when that fails.
    vz_AtomicFile(const std::string& path, const char* className, const char* operation);
    // Without commit(), drops what was written as abandon() does. Not copyable:
    // it owns the open stream.
    ~vz_AtomicFile();
    vz_AtomicFile(const vz_AtomicFile&) = delete;
    vz_AtomicFile& operator=(const vz_AtomicFile&) = delete;

    // False when the open failed (reported) and after commit() or abandon().
    bool isOpen() const { return stream != nullptr; }
    // Null when the open failed.
    std::FILE* file() const { return stream; }
    // Writes size bytes; false (and the failure kept for commit) when not all
    // of them were taken.
    bool write(const void* data, std::size_t size);
    // Records a failure found outside write() (an encoder's own error), so
    // that commit() reports it and keeps the old file.
    void markFailed(int error);

    // Flushes and closes the file and, when every write succeeded, puts it in
    // place of the target. False, with a report, otherwise. Once only.
    bool commit();
    // Drops what was written without a report (an encoder that gave up).
    void abandon();

    // True when the bytes go to the target itself (see above).
    bool writesInPlace() const { return inPlace; }

private:
    void fail(int code, const char* what, int error);
    void removeTemporary();

    std::string target;     // the file to replace (a link's target)
    std::string temporary;  // empty when writing in place
    std::string shownName;  // the path as the caller gave it, for reports
    const char* className;  // not owned: string literals
    const char* operation;
    std::FILE* stream = nullptr;  // owned
    bool inPlace = false;
    int firstError = 0;  // errno of the first failed write, -1 for one without
};
