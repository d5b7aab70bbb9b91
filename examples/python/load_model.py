#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Loads a model file of any common format and an image file, and shows the
model turning with the image as its texture. The camera frames the model
("fit to all"), whatever its size.

    load_model.py [MODEL [TEXTURE]] [--frames N] [--screenshot FILE]

Without arguments it shows the crate in the C++ example's assets folder.
The frames are drawn off-screen (no display is needed); --screenshot saves
the last one (BMP, PNG or JPEG by the file's extension).
"""
import argparse
import pathlib
import sys

import vz

ASSETS = pathlib.Path(__file__).resolve().parents[1] / "load_model" / "assets"
WINDOW_SIZE = 512
TURN_PER_FRAME = 0.01  # radians


def format_of(path):
    ext = path.rsplit(".", 1)[-1].lower()
    return {"png": vz.IMAGE_PNG, "jpg": vz.IMAGE_JPEG, "jpeg": vz.IMAGE_JPEG}.get(ext, vz.IMAGE_BMP)


class ModelScene(vz.Scene):
    def __init__(self, model_path, texture_path):
        super().__init__()
        # The model: one face set with a texture coordinate per vertex.
        self.shape = vz.IFSTexture()
        uv = vz.importModelFile(model_path, self.shape.getFaceSet(), texCoords=True)
        # The texture: any BMP, PNG or JPEG file. The picture fills only part
        # of its power-of-two buffer, so the coordinates are scaled to that part.
        self.image = vz.Image()
        textured = bool(texture_path)
        if textured:
            vz.loadTexture(texture_path, self.shape, self.image)
            uv[:, 0] *= self.image.getWidth() / self.image.getBufferWidth()
            uv[:, 1] *= self.image.getHeight() / self.image.getBufferHeight()
            self.shape.setSamplingMode(vz.SAMPLING_LINEAR)
        self.shape.setTexCoords(uv)
        # Without a texture the face set is shown as it is, in its own
        # materials when the file has any.
        faces = self.shape.getFaceSet()

        self.camera = vz.Model()
        self.camera.glPlace(0.0, 12.0, 30.0)
        self.camera.glFocus(0.0, 0.0, 0.0)
        self.setCamera(self.camera)
        self.lamp = vz.Model(vz.Light(vz.LIGHTKIND_PARALLEL))
        self.lamp.glFocus(-1.0, -1.0, -2.0)
        self.lamp.assignMaterial(vz.MatLightGrey)
        self.addModel(self.lamp)
        self.model = vz.Model(self.shape if textured else faces)
        # The texture is multiplied by the lit surface: a white one shows its colours.
        white = vz.Material()
        white.setDiffuse(1.0, 1.0, 1.0)
        white.setAmbient(0.5, 0.5, 0.5)
        self.model.assignMaterial(white)
        if not textured and faces.getPaletteSize() > 0:
            self.model.setMaterialSource(vz.MATSRC_SHAPE)
        self.model.setPickable(True)
        self.addModel(self.model)
        self.setBackgroundColor(0.15, 0.2, 0.3)
        # The model turns about the vertical line through its centre, so it
        # stays where the camera was pointed.
        bounds = vz.worldBoundingSphere(self.model)
        self.centre = bounds[0] if bounds else vz.Vector()

    def step(self):
        self.model.glRotateWithVec(self.centre, vz.Y, TURN_PER_FRAME)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*", metavar="MODEL [TEXTURE]")
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    if len(args.files) > 2:
        parser.error("at most a model and a texture")
    model_path, texture_path = str(ASSETS / "crate.obj"), str(ASSETS / "crate.png")
    if args.files:
        model_path = args.files[0]
        texture_path = args.files[1] if len(args.files) > 1 else ""

    try:
        scene = ModelScene(model_path, texture_path)
    except vz.Error as e:  # the readers' reports
        print(e, file=sys.stderr)
        return 1
    view = vz.OffscreenView(WINDOW_SIZE, WINDOW_SIZE)
    view.attachScene(scene)
    orbit = vz.OrbitManipulator()
    orbit.setScene(scene)
    orbit.setViewSize(view.getViewWidth(), view.getViewHeight())
    orbit.fitToAll()  # the model fills the view, a speck or a house alike
    for _ in range(args.frames):
        view.renderFrame()
        scene.step()
    if args.screenshot and not view.captureToFile(args.screenshot, format_of(args.screenshot)):
        print("cannot write %s" % args.screenshot, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
