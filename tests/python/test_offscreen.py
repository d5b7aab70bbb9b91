# SPDX-License-Identifier: MIT
"""A frame drawn with no display, captured into NumPy, and picking."""
import pathlib
import runpy

import numpy as np
import pytest

import vz
from conftest import SOURCE_DIR, assert_pictures_match

pytestmark = pytest.mark.skipif(not vz.OffscreenView.isAvailable(), reason="no off-screen GL")


def example(name):
    return runpy.run_path(str(SOURCE_DIR / "examples" / "python" / (name + ".py")))


@pytest.fixture(scope="module")
def orbit():
    return example("orbit")["Orbit"]


def test_orbit_frame_matches_the_cpp_example(orbit):
    view = vz.OffscreenView(400, 300)
    scene = orbit()
    view.attachScene(scene)
    for _ in range(60):
        assert view.renderFrame()
        scene.step()
    picture = view.captureToNumpy()
    assert picture.shape == (300, 400, 4) and picture.dtype == np.uint8
    assert_pictures_match(picture, SOURCE_DIR / "examples" / "reference" / "orbit.png")


def test_picked_face_is_highlighted_and_labelled_as_in_the_cpp_example(capsys):
    view = vz.OffscreenView(400, 300)
    scene = example("picking")["Pickable"]()
    view.attachScene(scene)
    view.addText(scene.label)
    for _ in range(60):
        view.renderFrame()
        scene.step()
    scene.pickAt(view, 200, 150)
    assert capsys.readouterr().out.startswith("pick at (200, 150): cube, face ")
    view.renderFrame()
    assert scene.label.wasDrawn() and scene.label.getText().startswith("cube, face ")
    assert_pictures_match(view.captureToNumpy(), SOURCE_DIR / "examples" / "reference" / "picking.png")


def test_capture_to_file_is_the_captured_frame(tmp_path):
    scene = vz.Scene()
    scene.setBackgroundColor(0.0, 0.0, 1.0)
    view = vz.OffscreenView(64, 48)
    view.attachScene(scene)
    view.renderFrame()
    picture = view.captureToNumpy()
    assert (picture[..., 2] == 255).all() and (picture[..., :2] == 0).all()
    path = tmp_path / "frame.png"
    assert view.captureToFile(str(path), vz.IMAGE_PNG)
    image = vz.Image()
    assert vz.readImagePNG(str(path), image)
    assert image.toNumpy().tobytes() == picture.tobytes()


def picking_scene():
    scene = vz.Scene()
    camera = vz.Model()
    camera.glPlace(0, 0, 50)
    camera.glFocus(0, 0, 0)
    scene.setCamera(camera)
    near, far = vz.Model(vz.Block(4, 4, 4)), vz.Model(vz.Sphere(12, 6.0))
    near.glPlace(0, 0, 10)
    for m, aux in ((near, 1), (far, 2)):
        m.setPickable(True)
        m.setAuxValue(aux)
        scene.addModel(m)
    view = vz.OffscreenView(200, 200)
    view.attachScene(scene)
    view.renderFrame()
    return view, near, far


def test_pick_ray_finds_the_nearest_face():
    view, near, far = picking_scene()
    model, face, point, distance = view.pickRay((0, 0, 50), (0, 0, -1))
    assert model is near and face >= 0
    np.testing.assert_allclose(point.toTuple(), (0, 0, 12), atol=1e-6)
    assert distance == pytest.approx(38.0)
    model, _, point, _ = view.pickRay((3.0, 3.0, 50), (0, 0, -1))
    assert model is far  # beside the block, onto the sphere
    assert np.linalg.norm(point.toTuple()) == pytest.approx(6.0, rel=0.05)
    assert view.pickRay((100, 100, 50), (0, 0, -1)) is None


def test_pick_elements_lists_both_models_under_the_centre():
    view, near, far = picking_scene()
    entries = view.pickElements(3, 100, 100)
    models = {e[0] for e in entries}
    assert models == {near, far}
    nearest = min(entries, key=lambda e: e[3])
    assert nearest[0] is near


def test_load_model_frame_matches_the_cpp_example():
    load_model = example("load_model")
    assets = SOURCE_DIR / "examples" / "load_model" / "assets"
    scene = load_model["ModelScene"](str(assets / "crate.obj"), str(assets / "crate.png"))
    assert scene.shape.hasCoordPerVertex() and scene.shape.getImage() is scene.image
    view = vz.OffscreenView(512, 512)
    view.attachScene(scene)
    orbit = vz.OrbitManipulator()
    orbit.setScene(scene)
    orbit.setViewSize(512, 512)
    assert orbit.fitToAll()
    for _ in range(60):
        view.renderFrame()
        scene.step()
    assert_pictures_match(view.captureToNumpy(), SOURCE_DIR / "examples" / "reference" / "load_model.png")


def test_a_textured_import_shows_the_files_texture(tmp_path):
    # The crate, with its material naming the picture as its texture.
    assets = SOURCE_DIR / "examples" / "load_model" / "assets"
    (tmp_path / "crate.obj").write_bytes((assets / "crate.obj").read_bytes())
    (tmp_path / "crate.png").write_bytes((assets / "crate.png").read_bytes())
    (tmp_path / "crate.mtl").write_text("newmtl wood\nKd 1 1 1\nmap_Kd crate.png\n")
    texture, image = vz.IFSTexture(), vz.Image()
    assert vz.importTexturedModelFile(str(tmp_path / "crate.obj"), texture, image)
    assert texture.getImage() is image and image.getWidth() > 0
    uv = texture.getTexCoords()
    assert uv.shape == (texture.getFaceSet().getVertexCount(), 2) and uv.dtype == np.float32
    assert (uv >= 0).all() and (uv <= 1).all()
    del image
    assert texture.getImage().getWidth() > 0  # held by the texture
