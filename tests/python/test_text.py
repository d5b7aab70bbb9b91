# SPDX-License-Identifier: MIT
"""Text over an off-screen view: HUD texts and labels drawn as the C++ text
example draws them, fonts, measuring and the statistics readout."""
import math
import weakref

import numpy as np
import pytest

import vz
from conftest import SOURCE_DIR, assert_pictures_match

pytestmark = pytest.mark.skipif(not vz.OffscreenView.isAvailable(), reason="no off-screen GL")


class Orrery(vz.Scene):
    """The C++ text example's scene."""

    def __init__(self):
        super().__init__()
        self.setBackgroundColor(0.05, 0.07, 0.12)
        self.camera = vz.Model()
        self.setCamera(self.camera)
        white = vz.Material()
        white.setDiffuse(1.0, 1.0, 1.0)
        self.lamp = vz.Model(vz.Light(vz.LIGHTKIND_PARALLEL))
        self.lamp.assignMaterial(white)
        self.lamp.glVec(-1.0, -1.0, -2.0)
        self.addModel(self.lamp)
        small = vz.Sphere(16, 3.0)
        self.sun, self.inner, self.outer = vz.Model(vz.Sphere(24, 8.0)), vz.Model(small), vz.Model(small)
        self.sun.assignMaterial(vz.MatAmber)
        self.inner.assignMaterial(vz.MatSkyBlue)
        self.inner.glPlace(14.0, 0.0, 0.0)
        self.outer.assignMaterial(vz.MatRed)
        self.outer.glPlace(-6.0, 0.0, -22.0)
        for m in (self.sun, self.inner, self.outer):
            self.addModel(m)
        self.place(0.0)

    def place(self, angle):
        self.camera.glPlace(60.0 * math.sin(angle), 14.0, 60.0 * math.cos(angle))
        self.camera.glFocus(0.0, 0.0, 0.0)


def orrery_texts(scene):
    title = vz.Text("Orrery — labels follow their models")
    title.setPixelSize(16)
    title.setCorner(vz.CORNER_TOP_LEFT, 8)
    key = vz.Text("the camera circles the sun\nlabels: 14 px, depth tested")
    key.setPixelSize(12)
    key.setColor(0.9, 0.9, 0.6)
    key.setBackground(0.0, 0.0, 0.0, 0.5, 4)
    key.setCorner(vz.CORNER_BOTTOM_RIGHT, 8)
    inner, outer, sun = vz.Text("Mercure é"), vz.Text("Größe → 3"), vz.Text("Sun")
    for label in (inner, outer, sun):
        label.setPixelSize(14)
        label.setOutline(1)
    inner.setAnchorModel(scene.inner, (0.0, 3.5, 0.0))
    outer.setAnchorModel(scene.outer, (0.0, 3.5, 0.0))
    sun.setAnchorModel(scene.sun)
    for label in (inner, outer):
        label.setAlignment(vz.TEXT_CENTER, vz.TEXT_BOTTOM)
    sun.setAlignment(vz.TEXT_CENTER, vz.TEXT_MIDDLE)
    sun.setDepthTest(False)
    sun.setBackground(0.2, 0.1, 0.0, 0.7, 3)
    return [title, key, inner, outer, sun]


def test_texts_and_labels_are_drawn_as_in_the_cpp_example():
    view = vz.OffscreenView(400, 300)
    scene = Orrery()
    view.attachScene(scene)
    for text in orrery_texts(scene):
        view.addText(text)  # the view holds them
    for frame in range(60):
        assert view.renderFrame()
        scene.place(0.02 * frame)
    assert view.getTextLayer().getTextCount() == 5
    assert_pictures_match(view.captureToNumpy(), SOURCE_DIR / "examples" / "reference" / "text.png")


def test_a_hud_text_lands_in_its_measured_box():
    view = vz.OffscreenView(160, 80)
    scene = vz.Scene()
    view.attachScene(scene)
    text = vz.Text("Hy")
    text.setPixelSize(24)
    text.setColor(1.0, 1.0, 0.0)
    text.setWindowPosition(20, 10)
    view.addText(text)
    view.renderFrame()
    assert text.wasDrawn() and text.getPlacement() == vz.TEXT_AT_PIXEL
    left, top, width, height = text.getDrawnBox()
    assert (left, top) == (20, 10) and (width, height) == view.getTextLayer().measure(text)
    picture = view.captureToNumpy()
    lit = np.argwhere(picture[..., 0] > 128)
    assert len(lit) > 20
    assert lit[:, 0].min() >= top and lit[:, 0].max() < top + height
    assert lit[:, 1].min() >= left and lit[:, 1].max() < left + width
    assert (picture[lit[:, 0], lit[:, 1], 2] < 64).all()  # yellow, not white
    view.removeText(text)
    view.renderFrame()
    assert view.captureToNumpy()[..., :3].max() == 0


def test_a_label_of_a_destroyed_model_is_no_longer_drawn():
    view = vz.OffscreenView(64, 64)
    scene = vz.Scene()
    view.attachScene(scene)
    label = vz.Text("x")
    model = vz.Model()
    label.setAnchorModel(model)
    view.addText(label)
    del model  # the label holds it
    assert label.getAnchorModel() is not None
    ref = weakref.ref(label.getAnchorModel())
    label.setAnchor((0, 0, 0))  # stops following: the model goes
    assert ref() is None and label.getAnchorModel() is None and label.isLabel()


def test_statistics_readout_counts_frames_on_a_fixed_clock():
    view = vz.OffscreenView(320, 120)
    view.attachScene(vz.Scene())
    statistics = view.getTextLayer().getStatistics()
    ticks = iter(range(1000))
    statistics.setClock(lambda: next(ticks) * 0.02)  # 50 frames a second
    view.setStatisticsShown(True)
    assert view.isStatisticsShown()
    for _ in range(60):
        view.renderFrame()
    assert statistics.getFramesPerSecond() == pytest.approx(50.0, rel=0.05)
    assert "fps" in statistics.getLines().lower()
    assert statistics.getText().wasDrawn()
    statistics.setClock(None)


def test_fonts_rasterise_glyphs_with_metrics():
    path = vz.Font.findFontFile("sans-serif")
    assert path
    font = vz.Font()
    assert font.open(path) and font.isOpen() and font.getPath() == path
    ascender, descender, line = font.getMetrics(20)
    assert ascender > 0 and descender >= 0 and line >= ascender
    glyph = font.renderGlyph(ord("A"), 20)
    assert glyph["coverage"].dtype == np.uint8 and glyph["coverage"].max() > 200
    assert glyph["advance"] > 0 and not glyph["missing"]
    assert font.getMetrics(0) is None
