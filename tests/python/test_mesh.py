# SPDX-License-Identifier: MIT
"""Face sets to and from NumPy arrays, and the generators."""
import numpy as np
import pytest

import vz

# A unit cube of six quads, and a tetrahedron of four triangles.
CUBE_V = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0],
                   [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]], dtype=np.float32) * np.float32(0.7)
CUBE_F = np.array([[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4],
                   [2, 3, 7, 6], [1, 2, 6, 5], [3, 0, 4, 7]], dtype=np.int32)
TETRA_V = np.array([[0.1, 0.2, 0.3], [1.7, 0.0, 0.0], [0.0, 1.3, 0.0], [0.0, 0.0, 2.9]], dtype=np.float32)
TETRA_F = np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]], dtype=np.int32)


@pytest.mark.parametrize("vertices,faces,kind", [(CUBE_V, CUBE_F, vz.FACE_QUADS),
                                                 (TETRA_V, TETRA_F, vz.FACE_TRIANGLES)])
def test_vertices_and_faces_round_trip_bytes_equal(vertices, faces, kind):
    mesh = vz.IndexFaceSet()
    assert mesh.buildFromArrays(vertices, faces)
    assert mesh.getFaceKind() == kind
    out_v, out_f = mesh.getVertices(), mesh.getFaces()
    assert out_v.dtype == np.float32 and out_v.shape == vertices.shape
    assert out_v.tobytes() == vertices.tobytes()
    assert out_f.dtype == np.int32 and out_f.tobytes() == faces.tobytes()
    # The arrays are copies: changing them leaves the mesh as it is.
    out_v[0] = 99.0
    assert mesh.getVertices().tobytes() == vertices.tobytes()


def test_indices_counted_from_one():
    mesh = vz.IndexFaceSet()
    assert mesh.buildFromArrays(TETRA_V, TETRA_F + 1, base=1)
    assert mesh.getFaces().tobytes() == TETRA_F.tobytes()


def test_normals_round_trip_bytes_equal():
    mesh = vz.IndexFaceSet()
    mesh.buildFromArrays(TETRA_V, TETRA_F)
    rng = np.random.default_rng(7)
    vertex_normals = rng.normal(size=(4, 3)).astype(np.float32)
    vertex_normals /= np.linalg.norm(vertex_normals, axis=1, keepdims=True)
    mesh.setVertexNormals(vertex_normals)
    assert mesh.getVertexNormals().tobytes() == vertex_normals.tobytes()
    face_normals = -vertex_normals
    mesh.setFaceNormals(face_normals)
    assert mesh.getFaceNormals().tobytes() == face_normals.tobytes()
    with pytest.raises(ValueError):
        mesh.setVertexNormals(vertex_normals[:3])


def test_computed_face_normals_point_out_of_the_tetrahedron():
    mesh = vz.IndexFaceSet()
    mesh.buildFromArrays(TETRA_V, TETRA_F)
    mesh.updateNormals()
    normals = mesh.getFaceNormals()
    centre = TETRA_V.mean(axis=0)
    for f, n in zip(TETRA_F, normals):
        assert np.dot(TETRA_V[f].mean(axis=0) - centre, n) > 0
        np.testing.assert_allclose(np.linalg.norm(n), 1.0, rtol=1e-6)


def test_a_moved_vertex_shows_in_the_array():
    mesh = vz.IndexFaceSet()
    mesh.buildFromArrays(CUBE_V, CUBE_F)
    assert mesh.moveVertex(6, (2.0, 3.0, 4.0))
    np.testing.assert_array_equal(mesh.getVertices()[6], [2.0, 3.0, 4.0])


@pytest.mark.parametrize("build,extent", [
    (lambda m: m.buildBox(2.0, 4.0, 6.0), [2.0, 4.0, 6.0]),
    (lambda m: m.buildDisc(12, 1.0), [2.0, 2.0, 0.0]),
    (lambda m: m.buildCone(12, 1.0, 3.0), [2.0, 2.0, 3.0]),
    (lambda m: m.buildPrism(12, 1.0, 1.0, 2.5), [2.0, 2.0, 2.5]),
])
def test_generators_build_whole_meshes(build, extent):
    mesh = vz.IndexFaceSet()
    assert build(mesh)
    vertices = mesh.getVertices()
    np.testing.assert_allclose(np.ptp(vertices, axis=0), extent, atol=1e-6)
    faces = mesh.getFaces()
    assert faces.shape[0] == mesh.getFaceCount() and faces.min() == 0
    assert faces.max() == mesh.getVertexCount() - 1


def test_block_and_sphere_sizes():
    extent = np.ptp(vz.Block(2.0, 4.0, 6.0).getVertices(), axis=0)
    np.testing.assert_allclose(extent, [2.0, 4.0, 6.0])
    radii = np.linalg.norm(vz.Sphere(8, 2.5).getVertices(), axis=1)
    np.testing.assert_allclose(radii, 2.5, rtol=1e-6)
