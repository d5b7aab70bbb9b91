# SPDX-License-Identifier: MIT
"""The readers on one file of each format, the writers' files read back."""
import numpy as np
import pytest

import vz
from conftest import SOURCE_DIR

TETRA_V = np.array([[0.0, 0.0, 0.0], [2.0, 0.0, 0.0], [0.0, 2.0, 0.0], [0.0, 0.0, 2.0]], dtype=np.float32)
TETRA_F = np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]], dtype=np.int32)

TEXT_FILES = {
    "smf": "v 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",
    "obj": "v 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",
}


def tetrahedron():
    mesh = vz.IndexFaceSet()
    assert mesh.buildFromArrays(TETRA_V, TETRA_F)
    return mesh


def assert_is_tetrahedron(mesh):
    assert mesh.getFaceCount() == 4
    corners = mesh.getVertices()[mesh.getFaces()].reshape(-1, 3)
    # The same corner points, whatever order or welding the format keeps.
    assert {tuple(p) for p in corners.round(5)} == {tuple(p) for p in TETRA_V}


@pytest.mark.parametrize("ext,write,read", [
    ("stl", lambda m, p: m.exportSTL(p), lambda m, p: m.importSTL(p)),
    ("wrl", lambda m, p: m.exportVRML(p), lambda m, p: m.importVRML(p)),
    ("dxf", lambda m, p: m.exportDXF(p, True), lambda m, p: m.importDXF(p)),
    ("mqo", lambda m, p: m.exportMQO(p), lambda m, p: m.importMQO(p)),
    ("mqo", lambda m, p: m.exportMQO(p), lambda m, p: vz.importModelFile(p, m)),
])
def test_written_model_files_read_back(tmp_path, ext, write, read):
    path = str(tmp_path / ("tetra." + ext))
    assert write(tetrahedron(), path)
    mesh = vz.IndexFaceSet()
    assert read(mesh, path)
    assert_is_tetrahedron(mesh)


@pytest.mark.parametrize("ext", sorted(TEXT_FILES))
def test_text_model_files_read(tmp_path, ext):
    path = tmp_path / ("tetra." + ext)
    path.write_text(TEXT_FILES[ext])
    mesh = vz.IndexFaceSet()
    assert vz.importModelFile(str(path), mesh)
    assert_is_tetrahedron(mesh)


def test_imported_scene_keeps_its_models(tmp_path):
    path = tmp_path / "tetra.obj"
    path.write_text(TEXT_FILES["obj"])
    imported = vz.ImportedScene()
    assert imported.load(str(path))
    assert imported.getModelCount() >= 1 and imported.getShapeCount() == 1
    shape = imported.getShape(0)
    del imported  # the shape keeps its imported scene alive
    assert_is_tetrahedron(shape)


@pytest.mark.parametrize("fmt,write,exact", [
    ("png", lambda p, im: vz.writeImagePNG(p, im), True),
    ("bmp", lambda p, im: vz.writeImageBMP(p, im), True),
    ("jpg", lambda p, im: vz.writeImageJPEG(p, im, 95), False),
])
def test_pictures_read_back(tmp_path, fmt, write, exact):
    pixels = np.zeros((24, 40, 4), dtype=np.uint8)
    pixels[..., 3] = 255
    pixels[:12, :, 0] = 200  # red top half
    pixels[:, 20:, 1] = 120  # green right half
    image = vz.Image()
    assert image.fromNumpy(pixels)
    path = str(tmp_path / ("picture." + fmt))
    assert write(path, image)
    back = vz.Image()
    assert vz.readImageFile(path, back)
    got = back.toNumpy()
    assert got.shape == pixels.shape
    if exact:
        assert got.tobytes() == pixels.tobytes()
    else:
        # Lossy: close on the whole, not at every pixel of an edge.
        assert np.abs(got.astype(int) - pixels).mean() <= 3


@pytest.mark.parametrize("ext", sorted(TEXT_FILES))
def test_a_file_in_memory_reads_as_the_same_file_on_disk(tmp_path, ext):
    path = tmp_path / ("tetra." + ext)
    path.write_text(TEXT_FILES[ext])
    from_file, from_memory = vz.IndexFaceSet(), vz.IndexFaceSet()
    assert vz.importModelFile(str(path), from_file)
    assert vz.importModelMemory(TEXT_FILES[ext].encode(), ext, from_memory)
    assert_is_tetrahedron(from_memory)
    assert from_memory.getVertices().tobytes() == from_file.getVertices().tobytes()
    assert from_memory.getFaces().tobytes() == from_file.getFaces().tobytes()
    uv = vz.importModelMemory(TEXT_FILES[ext].encode(), ext, from_memory, texCoords=True)
    assert uv.shape == (from_memory.getVertexCount(), 2) and not uv.any()  # no UV set: (0, 0) each
    assert vz.listModelAnimations(str(path)) == []


def test_a_line_set_keeps_its_segments_and_refuses_a_bad_pair_list():
    lines = vz.LineSet()
    assert lines.setSegments([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [0, 1, 0, 2])
    assert (lines.getSegmentCount(), lines.getEdgeIndices()) == (2, [0, 1, 0, 2])
    np.testing.assert_array_equal(lines.getPositions()[2], (0, 1, 0))
    with pytest.raises(vz.Error) as caught:
        lines.setSegments([(0, 0, 0)], [0, 5])
    assert caught.value.className == "vz_LineSet"
    assert lines.getSegmentCount() == 2  # unchanged
