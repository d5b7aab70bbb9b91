// SPDX-License-Identifier: MIT
// Writes that never lose data: every model, solid and image writer, made to
// fail part-way by a file-size limit (setrlimit in a forked child, where the
// write then fails with EFBIG), leaves an existing file byte for byte and
// creates no file where there was none, and reports the failure.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <vz/base/vz_Error.h>
#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_AtomicFile.h>
#include <vz/fileio/vz_ImageWriters.h>
#include <vz/fileio/vz_ModelWriters.h>
#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidEdit.h>
#include "support/ChildProcess.h"
#include "support/ErrorCapture.h"

namespace {

// Every writer's output for the shapes below is larger than this.
constexpr rlim_t kFileSizeLimit = 8192;
// Far above the limit, 102400 bytes against 8192, so a limited child that truncated the file could
// not put its content back.
constexpr std::size_t kOldFileBytes = 100 * 1024;

// A folder under /tmp, removed with what is left in it.
class TempFolder {
public:
    // mkdtemp writes the final name over the X characters, which is why the pattern is a local
    // array and not a string literal.
    TempFolder() {
        char pattern[] = "/tmp/vz_atomic_XXXXXX";
        name = ::mkdtemp(pattern);
    }
    // rmdir takes only an empty folder, so the entries go first.
    ~TempFolder() {
        for (const std::string& entry : entries()) std::remove((name + "/" + entry).c_str());
        ::rmdir(name.c_str());
    }
    std::string path(const std::string& file) const { return name + "/" + file; }
    // Names come in directory order, unsorted; the tests expect one entry at most, so order does
    // not matter. A folder that cannot be opened looks empty.
    std::vector<std::string> entries() const {
        std::vector<std::string> list;
        if (DIR* dir = ::opendir(name.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string n = entry->d_name;
                if (n != "." && n != "..") list.push_back(n);
            }
            ::closedir(dir);
        }
        return list;
    }

private:
    std::string name;
};

// A missing file reads as an empty string, just like an empty one.
std::string readAll(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs the write in a child process whose files may not grow beyond the limit.
ChildResult runLimited(rlim_t limit, const std::function<bool()>& write) {
    ChildLimits limits;
    limits.fileSizeBytes = limit;
    return runInChild(write, limits);
}

// Built on first use and shared by the writers. If the first call happens in a forked child, the
// parent later builds its own.
const vz_IndexFaceSet& sphere() {
    static vz_Sphere shape(12, 5.0);
    return shape;
}

// Both statics are initialised once, so makeSphere runs a single time, and the returned pointer
// stays valid until the program ends.
const vz_Solid* solidSphere() {
    static vz_Solid* solid = [] {
        static vz_Solid s;
        vz_SolidEdit::makeSphere(&s, 5.0, 24, 12);
        return &s;
    }();
    return solid;
}

vz_Image& picture() {
    static vz_Image image(128, 128);
    static bool filled = false;
    if (!filled) {
        // Noise, so that no encoder squeezes it below the limit.
        unsigned state = 12345;
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                // Unsigned arithmetic wraps, so the noise is the same on every run. The first
                // state is 3554416254, making pixel (0, 0) red 22, green 220, blue 211. The lowest
                // eight bits are left out because they repeat after short periods in this kind of
                // generator.
                state = state * 1103515245u + 12345u;
                image.setRGBA(x, y, (state >> 8) & 255, (state >> 16) & 255, (state >> 24) & 255, 255);
            }
        }
        filled = true;
    }
    return image;
}

// className and operation are what the writer's error report is expected to name; write returns
// true on success.
struct Writer {
    const char* name;
    const char* className;
    const char* operation;
    std::function<bool(const std::string&)> write;
};

// At namespace scope, so the lambdas below can use it without capturing, and it outlives the
// pointers handed to the writers.
const vz_Material kMaterial;
const std::vector<double> kKeyTimes{0.0, 1.0};

// One entry for each kind of output, which the tests loop over. A writer added here is covered by
// the failure and replacement tests, provided its output exceeds kFileSizeLimit.
const std::vector<Writer>& writers() {
    static const std::vector<Writer> list{
        {"VRML", "vz_VRMLOut", "write",
         [](const std::string& p) { return vz_VRMLOut(&sphere()).write(p, &kMaterial, false); }},
        {"VRML with animation", "vz_VRMLOut", "write",
         [](const std::string& p) {
             // A flat list, with the vertices of key 0 followed by those of key 1, so it holds
             // twice the vertex count. Both keys carry the same positions: the file grows but the
             // shape does not move.
             std::vector<vz_Vector> keys;
             for (int k = 0; k < 2; ++k) {
                 for (int v = 0; v < sphere().getVertexCount(); ++v) keys.push_back(sphere().getVertexPosition(v));
             }
             return vz_VRMLOut(&sphere()).write(p, kKeyTimes, keys, &kMaterial, false);
         }},
        {"STL", "vz_STLOut", "write", [](const std::string& p) { return vz_STLOut(&sphere()).write(p); }},
        {"DXF", "vz_DXFOut", "write", [](const std::string& p) { return vz_DXFOut(&sphere()).write(p, false); }},
        {"MQO", "vz_MQOOut", "write", [](const std::string& p) { return vz_MQOOut(&sphere()).write(p); }},
        {"solid VRML", "vz_VRMLOut", "write",
         [](const std::string& p) { return vz_VRMLOut(solidSphere()).write(p, nullptr, false); }},
        {"solid STL", "vz_STLOut", "write", [](const std::string& p) { return vz_STLOut(solidSphere()).write(p); }},
        {"solid DXF", "vz_DXFOut", "write",
         [](const std::string& p) { return vz_DXFOut(solidSphere()).write(p, true); }},
        {"solid MQO", "vz_MQOOut", "write", [](const std::string& p) { return vz_MQOOut(solidSphere()).write(p); }},
        {"BMP", "vz_ImageWriters", "writeImageBMP",
         [](const std::string& p) { return writeImageBMP(p, picture()); }},
        {"PNG", "vz_ImageWriters", "writeImagePNG",
         [](const std::string& p) { return writeImagePNG(p, picture()); }},
        {"JPEG", "vz_ImageWriters", "writeImageJPEG",
         [](const std::string& p) { return writeImageJPEG(p, picture(), 95); }},
    };
    return list;
}

// The running alphabet makes a lost or shifted part visible, which a single repeated character
// would not.
std::string oldContent() {
    std::string text(kOldFileBytes, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// The mask drops the file type and keeps the permission bits. For a missing file the zeroed
// structure gives 0, which matches none of the expected modes.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileByteForByteAndReportsWhy) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempFolder folder;
        const std::string target = folder.path("model.out");
        writeFile(target, oldContent());
        ::chmod(target.c_str(), 0640);
        // Written whole first: the output is larger than the limit.
        {
            // Without this check a writer whose output fits the limit would succeed in the child,
            // and the test would prove nothing about failures. The probe has a folder of its own,
            // so it does not show up in the entries compared below.
            TempFolder probe;
            ASSERT_TRUE(w.write(probe.path("probe")));
            ASSERT_GT(readAll(probe.path("probe")).size(), static_cast<std::size_t>(kFileSizeLimit));
        }
        // The limit holds in the child alone; the parent then inspects the folder with its own
        // file access unrestricted.
        const ChildResult r = runLimited(kFileSizeLimit, [&] { return w.write(target); });
        // Going past the file-size limit raises SIGXFSZ, which ends a process that neither ignores
        // nor handles it. The result means something only if the child got to its end.
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(readAll(target), oldContent());
        EXPECT_EQ(modeOf(target), 0640u);
        // Also rules out a partly written temporary file left beside the target.
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"model.out"});
        // The report arises in the child and comes back in the result. It must give the system's
        // reason for EFBIG and the path the caller passed, not the name of some temporary file.
        EXPECT_EQ(r.reports, ErrorCapture::report(w.className, w.operation, VZ_FILEWRITE_WRITE,
                                                  target + ": Write Failed (File too large)."));
    }
}

TEST(AtomicFile, AFailedWriteOfANewFileLeavesNoFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempFolder folder;
        // Nothing is written beforehand, so any entry found afterwards is a leftover of the failed
        // write.
        const ChildResult r = runLimited(kFileSizeLimit, [&] { return w.write(folder.path("new.out")); });
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.result);
        EXPECT_TRUE(folder.entries().empty());
    }
}

TEST(AtomicFile, ASuccessfulWriteReplacesTheFileAndKeepsItsPermissions) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempFolder folder;
        const std::string target = folder.path("model.out");
        writeFile(target, oldContent());
        ::chmod(target.c_str(), 0604);
        // Runs in the test process itself, with no size limit.
        ASSERT_TRUE(w.write(target));
        const std::string written = readAll(target);
        EXPECT_NE(written, oldContent());
        EXPECT_GT(written.size(), 0u);
        // 0604 is an unusual mode: neither the 0600 of a mkstemp file nor the common default 0644
        // could pass for it.
        EXPECT_EQ(modeOf(target), 0604u);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"model.out"});
    }
}

TEST(AtomicFile, ANewFileGetsTheUmaskPermissions) {
    TempFolder folder;
    // 0666 without the bits of 027 leaves 0640. The mask belongs to the whole process, so it is
    // put back before the assertion, which would leave the function on failure.
    const mode_t mask = ::umask(027);
    const bool ok = vz_STLOut(&sphere()).write(folder.path("new.stl"));
    ::umask(mask);
    ASSERT_TRUE(ok);
    EXPECT_EQ(modeOf(folder.path("new.stl")), 0640u);
}

TEST(AtomicFile, ALinkKeepsPointingAtTheReplacedFile) {
    TempFolder folder;
    writeFile(folder.path("real.stl"), "old");
    // The link text is relative and is resolved from the folder that holds the link.
    ASSERT_EQ(::symlink("real.stl", folder.path("link.stl").c_str()), 0);
    ASSERT_TRUE(vz_STLOut(&sphere()).write(folder.path("link.stl")));
    struct stat info {};
    // lstat looks at the link itself where stat would follow it. A writer that renamed its new
    // file over the link would leave a regular file here.
    ASSERT_EQ(::lstat(folder.path("link.stl").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // The first 12 characters are the start of a text STL file, so the new content went through
    // the link to the real file.
    EXPECT_EQ(readAll(folder.path("real.stl")).compare(0, 12, "solid design"), 0);
}

TEST(AtomicFile, TargetsThatAreNotRegularFilesAreWrittenInPlace) {
    // Both are character devices: the first accepts and drops what is written, the second answers
    // writes with ENOSPC. Renaming a finished file over such a path would replace the device,
    // hence the look at its type after the write.
    for (const char* device : {"/dev/null", "/dev/full"}) {
        SCOPED_TRACE(device);
        ErrorCapture capture;
        const bool ok = vz_STLOut(&sphere()).write(device);
        struct stat info {};
        ASSERT_EQ(::stat(device, &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        if (std::string(device) == "/dev/null") {
            EXPECT_TRUE(ok);
            EXPECT_EQ(capture.take(), "");
        } else {
            // The device that is always full fails at the flush, in place.
            EXPECT_FALSE(ok);
            EXPECT_EQ(capture.take(), ErrorCapture::report("vz_STLOut", "write", VZ_FILEWRITE_WRITE,
                                                           "/dev/full: Write Failed (No space left on device)."));
        }
    }
}

TEST(AtomicFile, ATargetInAMissingFolderIsReportedAsNotCreated) {
    ErrorCapture capture;
    EXPECT_FALSE(writeImagePNG("/nonexistent-folder/x.png", picture()));
    // The open code, not the write code used for the full device: the failure comes before any
    // picture data is written.
    EXPECT_EQ(capture.take(), ErrorCapture::report("vz_ImageWriters", "writeImagePNG", VZ_FILEWRITE_OPEN,
                                                   "/nonexistent-folder/x.png: Cannot Create File "
                                                   "(No such file or directory)."));
}

// The logs: a line that cannot be written is told once on standard error.
TEST(AtomicFile, ALogThatStopsTakingLinesSaysSoOnceOnStandardError) {
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    // Pending stdio output would otherwise be copied into the child by fork and could be written a
    // second time from there.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(errPipe[0]);
        ::dup2(errPipe[1], 2);
        // Opening /dev/full works; the trouble starts with the first write. The child hands this
        // result on through its exit code, since a failed assertion there would not reach the
        // parent's test run.
        const bool opened = openErrorLog("/dev/full") && openTextLog("/dev/full");
        setErrorOutput(VZ_ERROR_FILE);
        setTextOutput(VZ_TEXT_FILE);
        // Three lines for each log, so a message per lost line would give six in place of two.
        for (int i = 0; i < 3; ++i) {
            putError("vz_Test", "line", 1, "lost");
            writeText("lost too");
        }
        ::_exit(opened ? 0 : 1);
    }
    ::close(errPipe[1]);
    // Reading ends when the last write end is closed, which is why the parent closed its own copy
    // first. Draining the pipe before waitpid keeps a child with much to say from blocking on a
    // full pipe.
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(errPipe[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string once = "/dev/full: Log Write Failed (No space left on device); later lines are lost.\n";
    EXPECT_EQ(text, once + once);  // the error log's and the text log's
}

}  // namespace
