// SPDX-License-Identifier: MIT
#pragma once

// Small textured model files written into a temporary folder: an OBJ with
// two materials, each with its own PNG texture (one of a power-of-two
// size, one not, with coordinates that repeat it), and helpers to write
// more. Shared by the file tests and the picture test of the textures.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <vz/fileio/vz_ImageWriters.h>
#include <vz/image/vz_Image.h>
#include "support/TempFile.h"

namespace texturedfiles {

// A folder under /tmp removed with everything in it.
class TempFolder {
public:
    TempFolder() : path(base.path() + "_dir") { ::mkdir(path.c_str(), 0700); }
    ~TempFolder() { (void)std::system(("rm -rf '" + path + "'").c_str()); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }

private:
    TempFile base;  // reserves the unique name
public:
    const std::string path;
};

// A w x h checkerboard of two colours with cells of `cell` pixels.
inline vz_Image checkerboard(int w, int h, int cell, const int a[3], const int b[3]) {
    vz_Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int* c = ((x / cell) + (y / cell)) % 2 == 0 ? a : b;
            image.setRGB(x, y, c[0], c[1], c[2]);
        }
    return image;
}

inline const int kRed[3] = {220, 30, 30};
inline const int kWhite[3] = {240, 240, 240};
inline const int kBlue[3] = {30, 60, 220};
inline const int kYellow[3] = {240, 220, 40};

// Two unit squares side by side in z = 0: the left (x -1 ... 0) shows
// left.png (64 x 64, red and white cells of 16) once; the right (x 0 ... 1)
// shows right.png (50 x 30, blue and yellow cells of 10) repeated 2 x 2.
inline void writeTwoMaterialObj(const TempFolder& folder, const std::string& leftTexture = "left.png") {
    ASSERT_TRUE(writeImagePNG(folder.file("left.png"), checkerboard(64, 64, 16, kRed, kWhite)));
    ASSERT_TRUE(writeImagePNG(folder.file("right.png"), checkerboard(50, 30, 10, kBlue, kYellow)));
    folder.write("two.mtl",
                 "newmtl left\nKd 1 1 1\nmap_Kd " + leftTexture + "\n"
                 "newmtl right\nKd 1 1 1\nd 1\nmap_Kd right.png\n");
    folder.write("two.obj",
                 "mtllib two.mtl\n"
                 "v -1 -0.5 0\nv 0 -0.5 0\nv 0 0.5 0\nv -1 0.5 0\nv 1 -0.5 0\nv 1 0.5 0\n"
                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 2 0\nvt 2 2\nvt 0 2\n"
                 "usemtl left\nf 1/1 2/2 3/3 4/4\n"
                 "usemtl right\nf 2/1 5/5 6/6 3/7\n");
}

}  // namespace texturedfiles
