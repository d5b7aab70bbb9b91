#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Python against C++ on the same workloads: building the 10,000-model grid
scene of the frame benchmarks, and one off-screen frame of its 1000-model
version driven from a Python loop.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_compare.py build/bench/vzbench_python_cpp

Same timing as the C++ side: the build is the best of 5 (made and torn
down), the frame the median of 5 runs of 200 frames after 20 warm-up frames.
"""
import math
import statistics
import subprocess
import sys
import time

import vz

GRID_HALF_WIDTH = 40.0
CAMERA_DISTANCE = 120.0


class GridScene(vz.Scene):
    """The C++ benchmarks' BenchGridScene, step by step."""

    def __init__(self, n, sphere_division=8):
        super().__init__()
        side = math.ceil(math.sqrt(n))
        if side % 2 == 0:
            side += 1
        spacing = 2.0 * GRID_HALF_WIDTH / side
        size = spacing * 0.6
        box = vz.Block(size, size, size)
        sphere = vz.Sphere(sphere_division, size * 0.5)
        self.camera = vz.Model()
        self.camera.glPlace(0.0, 0.0, CAMERA_DISTANCE)
        self.camera.glFocus(0.0, 0.0, 0.0)
        self.setCamera(self.camera)
        light = vz.Model(vz.Light(vz.LIGHTKIND_PARALLEL))
        light.assignMaterial(vz.MatLightGrey)
        light.glFocus(-1.0, -1.0, -2.0)
        self.addModel(light)
        Y, X, red, amber = vz.Y, vz.X, vz.MatRed, vz.MatAmber
        cells = side * side
        for i in range(n):
            is_sphere = i % 2 == 1
            m = vz.Model(sphere if is_sphere else box)
            m.assignMaterial(red if is_sphere else amber)
            m.setSmoothShading(True)
            m.setPickable(True)
            cell = (i + cells // 2) % cells
            x = -GRID_HALF_WIDTH + spacing * (0.5 + cell % side)
            y = -GRID_HALF_WIDTH + spacing * (0.5 + cell // side)
            m.glPlace(x, y, 0.0)
            m.glRotateWithVec((x, y, 0.0), Y, 0.1 * i)
            m.glRotateWithVec((x, y, 0.0), X, 0.37 + 0.05 * i)
            self.addModel(m)


def build_seconds():
    best = math.inf
    for _ in range(5):
        t0 = time.perf_counter()
        scene = GridScene(10000)
        del scene
        best = min(best, time.perf_counter() - t0)
    return best


def frame_seconds():
    view = vz.OffscreenView(400, 300)
    view.attachScene(GridScene(1000))
    for _ in range(20):
        view.renderFrame()
    runs = []
    for _ in range(5):
        t0 = time.perf_counter()
        for _ in range(200):
            view.renderFrame()
        runs.append((time.perf_counter() - t0) / 200)
    return statistics.median(runs)


def main():
    cpp = dict(line.split() for line in subprocess.run([sys.argv[1]], check=True, capture_output=True,
                                                          text=True).stdout.splitlines())
    py = {"build": build_seconds(), "frame": frame_seconds()}
    targets = {"build": 3.0, "frame": 1.05}
    print("%-32s %12s %12s %8s %8s" % ("workload", "C++ (ms)", "Python (ms)", "ratio", "target"))
    for key, label in (("build", "build a 10,000-model scene"), ("frame", "a frame of 1000 models")):
        c = float(cpp[key])
        print("%-32s %12.3f %12.3f %8.2f %8.2f" % (label, c * 1e3, py[key] * 1e3, py[key] / c, targets[key]))


if __name__ == "__main__":
    main()
