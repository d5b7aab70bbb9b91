#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A red ball circling the viewing axis, lit by one white parallel light.

A light takes its colours from the material of the model that carries it;
the lamp gets a white material, or the ball would look dark grey.

    orbit.py [--frames N] [--screenshot FILE.png]

The frames are drawn off-screen (no display is needed); the screenshot is
the last one.
"""
import argparse

import vz


class Orbit(vz.Scene):
    def __init__(self):
        super().__init__()
        self.camera = vz.Model()
        self.camera.glPlace(0.0, 0.0, 100.0)
        self.camera.glFocus(0.0, 0.0, 0.0)
        self.setCamera(self.camera)

        white = vz.Material()  # the light's colour
        white.setDiffuse(1.0, 1.0, 1.0)
        white.setSpecular(1.0, 1.0, 1.0)
        self.lamp = vz.Model(vz.Light(vz.LIGHTKIND_PARALLEL))
        self.lamp.assignMaterial(white)
        self.lamp.glVec(-1.0, -1.0, -2.0)  # a parallel light shines along its direction
        self.addModel(self.lamp)

        self.ball = vz.Model(vz.Sphere(16, 5.0))
        self.ball.assignMaterial(vz.MatRed)
        self.ball.setSmoothShading(True)
        self.ball.glPlace(15.0, 0.0, 0.0)
        self.addModel(self.ball)

    def step(self):
        """One fixed step per frame, so N frames always end in the same picture."""
        self.ball.glRotateWithVec((0.0, 0.0, 0.0), vz.Z, 0.02)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--screenshot")
    args = parser.parse_args()

    view = vz.OffscreenView(400, 300)
    scene = Orbit()
    view.attachScene(scene)
    for _ in range(args.frames):
        view.renderFrame()
        scene.step()
    if args.screenshot:
        view.captureToFile(args.screenshot, vz.IMAGE_PNG)


if __name__ == "__main__":
    main()
