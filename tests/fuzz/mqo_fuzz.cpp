// SPDX-License-Identifier: MIT
// libFuzzer target: the MQO reader on arbitrary bytes. A read must either fail
// (with its report: a refusal without one traps) or leave a mesh whose every corner names
// one of its vertices; sanitizers catch the rest.
#include <cstddef>
#include <cstdint>

#include "FuzzReports.h"
#include <vz/fileio/vz_ModelReaders.h>
#include <vz/shape/vz_IndexFaceSet.h>

namespace {

void checkMesh(const vz_IndexFaceSet& s) {
    const int vertices = s.getVertexCount();
    if (vertices < 3 || s.getFaceCount() < 1) __builtin_trap();
    for (int index : s.getFaceIndices()) {
        if (index < 0 || index >= vertices) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    // The first object and the second: selecting an object skips the others.
    for (int object = 0; object < 2; ++object) {
        vz_IndexFaceSet s;
        fuzzreports::begin();
        const bool read = vz_readMQOFromMemory(s, text, size, "fuzz.mqo", object);
        fuzzreports::requireReport(read);
        if (read) checkMesh(s);
    }
    return 0;
}
