# SPDX-License-Identifier: MIT
"""Fog, blending and overlays, and stereo eye cameras, drawn headless as the
C++ examples draw them."""
import pytest

import vz
from conftest import SOURCE_DIR, assert_pictures_match

pytestmark = pytest.mark.skipif(not vz.OffscreenView.isAvailable(), reason="no off-screen GL")
REFERENCE = SOURCE_DIR / "examples" / "reference"


def white_lamp(direction):
    white = vz.Material()
    white.setDiffuse(1.0, 1.0, 1.0)
    lamp = vz.Model(vz.Light(vz.LIGHTKIND_PARALLEL))
    lamp.assignMaterial(white)
    lamp.glVec(*direction)
    return lamp


class FogScene(vz.Scene):
    """The C++ fog_overlay example's scene."""

    def __init__(self):
        super().__init__()
        self.camera = vz.Model()
        self.camera.glPlace(0.0, 12.0, 40.0)
        self.camera.glFocus(0.0, 4.0, -60.0)
        self.setCamera(self.camera)
        self.addModel(white_lamp((-1.0, -2.0, -1.0)))
        self.setBackgroundColor(0.7, 0.75, 0.8)
        self.setFogColor(0.7, 0.75, 0.8, 1.0)
        self.setFogMode(vz.FOG_LINEAR)
        self.setFogRange(30.0, 160.0)
        pillar, brick = vz.Block(4.0, 24.0, 4.0), vz.Material()
        brick.setDiffuse(0.7, 0.35, 0.25)
        for i in range(8):
            for side in (-12.0, 12.0):
                m = vz.Model(pillar)
                m.glPlace(side, 0.0, -20.0 * i)
                m.assignMaterial(brick)
                self.addModel(m)
        self.setBlending(True)
        glass = vz.Material()
        glass.setDiffuse(0.3, 0.6, 1.0)
        glass.setSpecular(1.0, 1.0, 1.0)
        glass.setAlpha(0.4)
        self.bubble = vz.Model(vz.Sphere(16, 5.0))
        self.bubble.assignMaterial(glass)
        self.bubble.setSmoothShading(True)
        self.bubble.glPlace(0.0, 8.0, 5.0)
        self.addModel(self.bubble)
        for size in ((3.0, 0.2, 0.2), (0.2, 3.0, 0.2)):
            bar = vz.Model(vz.Block(*size))
            bar.setParentModel(self.camera, False)
            bar.glPlace(0.0, 0.0, -30.0)
            bar.assignMaterial(vz.MatLemon)
            self.addOverlayModel(bar)

    def step(self):
        self.bubble.glRotateWithVec((0.0, 8.0, -10.0), vz.Y, 0.02)


class StereoScene(vz.Scene):
    """The C++ stereo example's scene: eye cameras under the main one."""

    def __init__(self):
        super().__init__()
        self.camera = vz.Model()
        self.camera.glPlace(0.0, 10.0, 60.0)
        self.camera.glFocus(0.0, 0.0, 0.0)
        self.setCamera(self.camera)
        for eye, offset in ((0, -1.5), (1, 1.5)):
            camera = vz.Model()
            camera.setParentModel(self.camera, False)
            camera.glPlace(offset, 0.0, 0.0)
            camera.glFocus(0.0, 0.0, -self.camera.getGlobalPos().length())
            self.setStereoCamera(eye, camera)  # the scene holds it
        self.addModel(white_lamp((-1.0, -1.0, -2.0)))
        self.cube, self.globe = vz.Model(vz.Block(12.0, 12.0, 12.0)), vz.Model(vz.Sphere(16, 7.0))
        self.cube.assignMaterial(vz.MatGreen)
        self.cube.glPlace(-10.0, 0.0, 0.0)
        self.globe.assignMaterial(vz.MatSkyBlue)
        self.globe.setSmoothShading(True)
        self.globe.glPlace(10.0, 0.0, -10.0)
        self.addModel(self.cube)
        self.addModel(self.globe)

    def step(self):
        self.cube.loRotateWithVec((0.0, 0.0, 0.0), vz.Y, 0.02)


def run(scene, frames=60):
    view = vz.OffscreenView(400, 300)
    view.attachScene(scene)
    for _ in range(frames):
        assert view.renderFrame()
        scene.step()
    return view.captureToNumpy()


def test_fog_blending_and_overlays_match_the_cpp_example():
    scene = FogScene()
    assert (scene.getFogMode(), scene.getFogStart(), scene.getFogEnd()) == (vz.FOG_LINEAR, 30.0, 160.0)
    assert scene.getFogColor() == vz.Color(0.7, 0.75, 0.8)
    assert len(scene.getOverlayModels()) == 2
    assert_pictures_match(run(scene), REFERENCE / "fog_overlay.png")


def test_fog_off_draws_the_far_pillars_unfaded():
    fogged = run(FogScene(), frames=1)
    scene = FogScene()
    scene.setFogMode(vz.FOG_OFF)
    clear = run(scene, frames=1)
    background = (fogged[0, 0, :3].astype(int))
    # A far pillar (near the vanishing point) is nearly the background in fog.
    far = (140, 170)
    assert abs(fogged[far][:3].astype(int) - background).max() < abs(clear[far][:3].astype(int) - background).max()


def test_a_mono_view_of_a_stereo_scene_draws_the_main_camera_as_the_cpp_example():
    scene = StereoScene()
    left, right = scene.getStereoCamera(0), scene.getStereoCamera(1)
    assert left is not None and right is not None and left is not right
    assert left.getParentModel() is scene.camera
    assert scene.getStereoCamera(2) is None
    scene.setStereoProjection(0, vz.Perspective(0.7))
    assert scene.getStereoProjection(0).getFovy() == pytest.approx(0.7)
    assert_pictures_match(run(scene), REFERENCE / "stereo.png")
    scene.resetStereo()
    assert scene.getStereoCamera(0) is None
