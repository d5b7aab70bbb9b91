#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Picking: the face at the view's centre is painted yellow, labelled in
the view, and what was hit is printed. Only models marked pickable take
part in a pick.

A face is highlighted through the shape's palette: entry 0 is the
highlight, every face starts with material id -1 (the model's own
material), and the models take their colours from the shape.

    picking.py [--frames N] [--screenshot FILE.png]

The frames are drawn off-screen; after the last one the view's centre is
picked and the highlight and label drawn.
"""
import argparse

import vz

FACE = 45  # the element kind of a face in a pick's entries


class Pickable(vz.Scene):
    def __init__(self):
        super().__init__()
        self.camera = vz.Model()
        self.camera.glPlace(0.0, 0.0, 80.0)
        self.camera.glFocus(0.0, 0.0, 0.0)
        self.setCamera(self.camera)

        white = vz.Material()
        white.setDiffuse(1.0, 1.0, 1.0)
        self.lamp = vz.Model(vz.Light(vz.LIGHTKIND_PARALLEL))
        self.lamp.assignMaterial(white)
        self.lamp.glVec(-1.0, -2.0, -3.0)
        self.addModel(self.lamp)

        highlight = vz.Material()
        highlight.setDiffuse(1.0, 1.0, 0.0)
        highlight.setAmbient(0.6, 0.6, 0.0)
        box, ball = vz.Block(20.0, 20.0, 20.0), vz.Sphere(12, 9.0)
        for shape in (box, ball):
            shape.pushPalette(highlight)
            for f in range(shape.getFaceCount()):
                shape.setFaceMaterialID(f, -1)

        self.cube = vz.Model(box)
        self.cube.assignMaterial(vz.MatTeal)
        self.cube.glPlace(-5.0, 0.0, 0.0)
        self.cube.glSetAngle(0.5, 0.4, 0.0)
        self.globe = vz.Model(ball)
        self.globe.assignMaterial(vz.MatMagenta)
        self.globe.glPlace(18.0, 0.0, 0.0)
        for m in (self.cube, self.globe):
            m.setMaterialSource(vz.MATSRC_SHAPE)
            m.setPickable(True)  # models take no part in picking until marked
            self.addModel(m)
        self.highlighted = None
        # The label of the picked face: above it, legible on any colour, and
        # never hidden by the face it names.
        self.label = vz.Text()
        self.label.setAlignment(vz.TEXT_CENTER, vz.TEXT_BOTTOM)
        self.label.setOutline(1)
        self.label.setDepthTest(False)
        self.label.setPixelOffset(0, -6)
        self.label.setVisible(False)

    def pickAt(self, view, x, y):
        """Picks a 5 x 5 pixel area around (x, y) and highlights the nearest
        face hit; the hits come in drawing order, not depth order."""
        hits = view.pickElements(5, x, y)
        faces = [h for h in hits if h[2] == FACE]
        if self.highlighted:
            self.highlighted[0].setFaceMaterialID(self.highlighted[1], -1)
            self.highlighted = None
        if not faces:
            self.label.setVisible(False)
            print("pick at (%d, %d): nothing" % (x, y))
            return
        model, face, _, depth, _ = min(faces, key=lambda h: h[3])
        shape = model.getAttachedShape()
        shape.setFaceMaterialID(face, 0)
        self.highlighted = (shape, face)
        self.placeLabel(view, x, y, model, face)
        print("pick at (%d, %d): %s, face %d, depth %.3f (%d hits)"
              % (x, y, "cube" if model is self.cube else "sphere", face, depth, len(hits)))

    def placeLabel(self, view, x, y, model, face):
        """The label hangs at the point of the face under the click, in the
        model's own coordinates, so it turns with the model."""
        on_face = model.getGlobalPos()
        near_point, far_point = view.windowToSpace(x, y, 1.0), view.windowToSpace(x, y, 2.0)
        if near_point is not None and far_point is not None:
            hit = view.pickRay(self.camera.getGlobalPos(), far_point - near_point)
            if hit is not None and hit[0] is model:
                on_face = hit[2]
        self.label.setAnchorModel(model, model.getGlobalInvTransform() * on_face)
        self.label.setText("%s, face %d" % ("cube" if model is self.cube else "sphere", face))
        self.label.setVisible(True)

    def step(self):
        self.globe.loRotateWithVec((0.0, 0.0, 0.0), vz.Y, 0.01)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--screenshot")
    args = parser.parse_args()

    view = vz.OffscreenView(400, 300)
    scene = Pickable()
    view.attachScene(scene)
    view.addText(scene.label)
    for _ in range(args.frames):
        view.renderFrame()
        scene.step()
    scene.pickAt(view, view.getViewWidth() // 2, view.getViewHeight() // 2)
    view.renderFrame()  # shows the highlight
    if args.screenshot:
        view.captureToFile(args.screenshot, vz.IMAGE_PNG)


if __name__ == "__main__":
    main()
