// SPDX-License-Identifier: MIT
// The load_model example as a screenshot test: it runs for a few frames,
// saves the view, and the picture shows the textured crate in front of the
// background.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <vz/fileio/vz_ImageReaders.h>
#include <vz/image/vz_Image.h>

namespace {

std::string run(const std::string& arguments) {
    char name[] = "/tmp/vz_load_model_XXXXXX.png";
    const int fd = mkstemps(name, 4);
    if (fd >= 0) close(fd);
    const std::string command = std::string(VZ_LOAD_MODEL_PATH) + " " + arguments +
                                " --frames 10 --screenshot " + name;
    return std::system(command.c_str()) == 0 ? std::string(name) : std::string();
}

// Background (0.15, 0.2, 0.3) as bytes.
bool isBackground(const vz_Image& image, int x, int y) {
    return std::abs(image.getR(x, y) - 38) <= 2 && std::abs(image.getG(x, y) - 51) <= 2 &&
           std::abs(image.getB(x, y) - 77) <= 2;
}

}  // namespace

TEST(LoadModelExample, ShowsTheTexturedCrateAndSavesTheScreenshot) {
    const std::string shot = run("");
    ASSERT_FALSE(shot.empty());
    vz_Image image;
    ASSERT_TRUE(readImagePNG(shot, image));
    std::remove(shot.c_str());
    ASSERT_EQ(image.getWidth(), 512);
    ASSERT_EQ(image.getHeight(), 512);
    EXPECT_TRUE(isBackground(image, 5, 5));
    // The crate fills the middle; its texture is warm (red above blue).
    int crate = 0, warm = 0;
    for (int y = 200; y < 312; y += 4) {
        for (int x = 200; x < 312; x += 4) {
            if (isBackground(image, x, y)) continue;
            ++crate;
            if (image.getR(x, y) > image.getB(x, y) + 20) ++warm;
        }
    }
    EXPECT_EQ(crate, 28 * 28);
    EXPECT_GT(warm, crate * 9 / 10);
}

TEST(LoadModelExample, AMissingModelEndsWithAReportAndFailure) {
    EXPECT_TRUE(run("/nonexistent/model.obj").empty());
}
