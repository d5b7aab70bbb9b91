// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_AtomicFile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <vz/base/vz_Error.h>

namespace {

// Symbolic links followed before the path is taken as it stands (the
// kernel's own limit for one lookup).
constexpr int kMaxLinkHops = 40;
// Characters of the target's name kept in the temporary file's name (NAME_MAX
// is 255; the dot and ".XXXXXX" are added).
constexpr std::size_t kMaxTemporaryStem = 200;

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed; false when the
// chain passes through /proc (a process's own descriptors, such as
// /dev/stdout) or does not end within the hop limit: such targets are
// written in place.
bool followLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    std::vector<char> buffer(PATH_MAX + 1);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (startsWith(current, "/proc/")) return false;
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = current;
            return true;
        }
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), PATH_MAX);
        if (length <= 0) return false;
        const std::string link(buffer.data(), static_cast<std::size_t>(length));
        current = link.front() == '/' ? link : folderOf(current) + "/" + link;
    }
    return false;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

vz_AtomicFile::vz_AtomicFile(const std::string& path, const char* className, const char* operation)
    : shownName(path), className(className), operation(operation) {
    std::string resolved;
    struct stat info {};
    const bool followed = followLinks(path, resolved);
    const bool exists = followed && ::stat(resolved.c_str(), &info) == 0;
    if (!followed || (exists && !S_ISREG(info.st_mode))) {
        inPlace = true;
    } else if (exists && ::access(resolved.c_str(), W_OK) != 0) {
        // A file the caller may not write stays as it is, as opening it
        // for writing would have refused.
        fail(VZ_FILEWRITE_OPEN, "Cannot Create File", errno);
        return;
    } else {
        target = resolved;
        // Hidden, beside the target, and short enough for any file name limit.
        std::string pattern = folderOf(target) + "/." + baseOf(target).substr(0, kMaxTemporaryStem) + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            const int error = errno;
            // A writable file in a folder that takes no new files: the old
            // way, in place, rather than no write at all.
            if (exists && (error == EACCES || error == EPERM || error == EROFS) &&
                ::access(target.c_str(), W_OK) == 0) {
                inPlace = true;
            } else {
                fail(VZ_FILEWRITE_OPEN, "Cannot Create File", error);
                return;
            }
        } else {
            temporary = name.data();
            mode_t permissions = 0666 & ~currentUmask();
            if (exists) {
                // Owner and group follow where the caller may set them;
                // elsewhere the new file is the caller's, as a new file is.
                if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
                    ::fchown(fd, info.st_uid, info.st_gid) != 0) {
                    errno = 0;
                }
                permissions = info.st_mode & 07777;
            }
            if (::fchmod(fd, permissions) != 0) errno = 0;  // mkstemp's 0600 stays: safe, if narrower
            stream = ::fdopen(fd, "wb");
            if (!stream) {
                const int error = errno;
                ::close(fd);
                removeTemporary();
                fail(VZ_FILEWRITE_OPEN, "Cannot Create File", error);
                return;
            }
        }
    }
    if (inPlace) {
        stream = std::fopen(path.c_str(), "wb");
        if (!stream) fail(VZ_FILEWRITE_OPEN, "Cannot Create File", errno);
    }
}

vz_AtomicFile::~vz_AtomicFile() { abandon(); }

bool vz_AtomicFile::write(const void* data, std::size_t size) {
    if (!stream) return false;
    if (size == 0) return true;
    if (std::fwrite(data, 1, size, stream) == size) return true;
    markFailed(errno);
    return false;
}

void vz_AtomicFile::markFailed(int error) {
    if (firstError == 0) firstError = error != 0 ? error : -1;
}

bool vz_AtomicFile::commit() {
    if (!stream) return false;
    if (std::fflush(stream) != 0) markFailed(errno);
    if (std::ferror(stream)) markFailed(errno);
    const int closed = std::fclose(stream);
    stream = nullptr;
    if (closed != 0) markFailed(errno);
    if (firstError != 0) {
        removeTemporary();
        fail(VZ_FILEWRITE_WRITE, "Write Failed", firstError);
        return false;
    }
    if (inPlace) return true;
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        removeTemporary();
        fail(VZ_FILEWRITE_WRITE, "Cannot Replace File", error);
        return false;
    }
    temporary.clear();
    return true;
}

void vz_AtomicFile::abandon() {
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    removeTemporary();
}

void vz_AtomicFile::removeTemporary() {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

void vz_AtomicFile::fail(int code, const char* what, int error) {
    const char* reason = error > 0 ? std::strerror(error) : "Unknown Error";
    putError(className, operation, code, formatText("%s: %s (%s).", shownName.c_str(), what, reason));
}
