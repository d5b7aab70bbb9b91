// SPDX-License-Identifier: MIT
// libFuzzer target: the JPEG reader on arbitrary bytes. It must refuse bad
// input with false (reports are dropped in the default output mode) and never
// crash, hang or read outside the data.
#include <cstddef>
#include <cstdint>

#include <vz/fileio/vz_ImageReaders.h>
#include <vz/image/vz_Image.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vz_Image image;
    decodeImageJPEG(data, size, image, "fuzz");
    return 0;
}
