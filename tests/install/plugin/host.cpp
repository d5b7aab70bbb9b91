// SPDX-License-Identifier: MIT
#include <cstdio>

// C linkage keeps the name unmangled, so it matches plugin.cpp's definition.
extern "C" double plugin_distance();

int main() {
    const double d = plugin_distance();
    std::printf("plugin distance %g\n", d);
    return d == 5.0 ? 0 : 1;
}
