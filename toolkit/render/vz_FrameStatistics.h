// SPDX-License-Identifier: MIT
#pragma once

// What the engine's last frame drew; the counts restart with every frame.
struct vz_FrameStatistics {
    int drawnModels = 0;    // models handed to the renderers
    int culledModels = 0;   // models skipped because their bounding sphere lay outside the view volume
    long long triangles = 0;  // triangles sent to GL (faces of n corners count n - 2)
};
