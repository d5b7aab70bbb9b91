// SPDX-License-Identifier: MIT
#include "support/ReferenceImage.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>


namespace ReferenceImage {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string outputDirectory() {
    const char* dir = std::getenv("VZ_TEST_OUTPUT");
    std::string out = dir && *dir ? dir : "/tmp/vz-reference-diffs";
    // Creates one level only, so the parent must exist; a directory already there is left as it
    // is.
    mkdir(out.c_str(), 0777);
    return out;
}

bool updating() {
    const char* v = std::getenv("VZ_UPDATE_REFERENCES");
    // Unset, empty and "0" mean comparing; any other value, even "no", means updating.
    return v && *v && std::strcmp(v, "0") != 0;
}

// The reference darkened to a third, differing pixels full red.
Picture diffImage(const Picture& actual, const Picture& reference, int tolerance) {
    Picture d = reference;
    // Uses the same offsets in both pictures, so their sizes must be equal; matches() calls this
    // only after countDiffering has confirmed that.
    for (std::size_t i = 0; i + 2 < d.rgb.size(); i += 3) {
        bool differs = false;
        for (int c = 0; c < 3; ++c)
            differs |= std::abs(int(actual.rgb[i + c]) - int(reference.rgb[i + c])) > tolerance;
        if (differs) {
            d.rgb[i] = 255;
            d.rgb[i + 1] = 0;
            d.rgb[i + 2] = 0;
        } else {
            // A channel of 240 becomes 80, and none exceeds 85, so the full red of differing
            // pixels stands out.
            for (int c = 0; c < 3; ++c) d.rgb[i + c] = static_cast<std::uint8_t>(d.rgb[i + c] / 3);
        }
    }
    return d;
}

}  // namespace

std::string referenceDirectory() { return VZ_REFERENCE_DIR; }

bool readPng(const std::string& path, Picture& out) {
    png_image image;
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must be set before PNG_IMAGE_SIZE, which depends on it, and before the finishing read, which
    // converts the file's pixels to this format.
    image.format = PNG_FORMAT_RGB;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // Assigned only after a complete read, so a failure leaves the caller's picture as it was.
    out = std::move(p);
    return true;
}

bool writePng(const std::string& path, const Picture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows, top first, so rgb must hold width * height * 3
    // bytes.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

long countDiffering(const Picture& a, const Picture& b, int tolerance) {
    // Comparing the byte counts as well keeps the shared index below within both vectors.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return -1;
    long count = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > tolerance) {
                ++count;
                // One channel is enough; going on would count the same pixel up to three times.
                break;
            }
        }
    }
    return count;
}

::testing::AssertionResult matches(const Picture& actual, const std::string& name, int tolerance,
                                   double maxShare) {
    const std::string refPath = referenceDirectory() + "/" + name + ".png";
    // Comes before the reference is read, so a reference that does not exist yet can be created.
    if (updating()) {
        if (!writePng(refPath, actual))
            return ::testing::AssertionFailure() << "cannot write reference " << refPath;
        return ::testing::AssertionSuccess() << "reference " << refPath << " written";
    }
    Picture reference;
    if (!readPng(refPath, reference)) {
        return ::testing::AssertionFailure()
               << "no reference " << refPath << " (VZ_UPDATE_REFERENCES=1 writes it)";
    }
    const long differing = countDiffering(actual, reference, tolerance);
    // Rounds down: a 64 x 64 picture at 0.002 gives 8.192 and allows 8 pixels, while 20 x 20 gives
    // 0.8 and allows none.
    const long allowed = static_cast<long>(maxShare * actual.width * actual.height);
    // The test for a negative count matters, as -1 for unequal sizes would otherwise pass as
    // within the allowance.
    if (differing >= 0 && differing <= allowed) return ::testing::AssertionSuccess();

    const std::string dir = outputDirectory();
    // References in folders of their own ("vzview/crate") are written flat.
    std::string flat = name;
    // A slash left in the name would point into a subdirectory that outputDirectory() does not
    // create.
    for (char& c : flat)
        if (c == '/') c = '-';
    const std::string actualPath = dir + "/" + flat + "-actual.png";
    writePng(actualPath, actual);
    auto failure = ::testing::AssertionFailure();
    // With unequal sizes no diff image can be made, so this returns before diffImage and reports
    // both sizes instead.
    if (differing < 0) {
        return failure << name << ": picture is " << actual.width << " x " << actual.height
                       << ", reference " << reference.width << " x " << reference.height
                       << "; actual written to " << actualPath;
    }
    const std::string diffPath = dir + "/" + flat + "-diff.png";
    writePng(diffPath, diffImage(actual, reference, tolerance));
    return failure << name << ": " << differing << " of " << actual.width * actual.height
                   << " pixels differ by more than " << tolerance << " (at most " << allowed
                   << " may); actual " << actualPath << ", diff " << diffPath;
}

}  // namespace ReferenceImage
