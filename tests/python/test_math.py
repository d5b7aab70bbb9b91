# SPDX-License-Identifier: MIT
"""The math classes against the toolkit's documented conventions, worked
out independently with NumPy."""
import math

import numpy as np
import pytest

import vz


def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0], [0, 0, 0, 1]])


def rot_y(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s, 0], [0, 1, 0, 0], [-s, 0, c, 0], [0, 0, 0, 1]])


def rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0, 0], [s, c, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])


ANGLES = [(0.0, 0.0, 0.0), (0.3, -0.2, 0.1), (1.2, 0.7, -2.5), (-2.9, 1.4, 3.0)]


@pytest.mark.parametrize("hpb", ANGLES)
def test_euler_matrix_is_heading_pitch_bank_product(hpb):
    h, p, b = hpb
    M = vz.OrthoMatrix()
    M.buildEuler(h, p, b)
    expected = rot_y(-h) @ rot_x(p) @ rot_z(-b)
    np.testing.assert_allclose(np.asarray(M), expected, atol=1e-12)


@pytest.mark.parametrize("hpb", ANGLES)
def test_quaternion_rotates_as_its_matrix_and_returns_its_angle(hpb):
    q = vz.Quaternion()
    q.buildEuler(*hpb)
    R = np.asarray(q.toMatrix())
    u = np.array([0.3, -1.1, 2.0])
    np.testing.assert_allclose(np.asarray(q * vz.Vector(u)), R[:3, :3] @ u, atol=1e-9)
    back = vz.OrthoMatrix()
    back.buildEuler(q.toAngle())
    np.testing.assert_allclose(np.asarray(back), R, atol=1e-9)


def test_view_direction_of_an_angle():
    h, p = 0.4, 0.3
    model = vz.Model()
    model.glSetAngle(h, p, 0.0)
    expected = (math.sin(h) * math.cos(p), math.sin(p), -math.cos(h) * math.cos(p))
    np.testing.assert_allclose(model.getDirVec().toTuple(), expected, atol=1e-12)


def test_general_inverse_and_product_match_numpy():
    values = np.array([[2.0, 0.5, 0.0, 1.0], [0.0, 3.0, 1.0, -2.0], [1.0, 0.0, 4.0, 0.5], [0.0, 0.0, 0.0, 1.0]])
    M = vz.Matrix(values)
    np.testing.assert_allclose(np.asarray(M.inverted()), np.linalg.inv(values), atol=1e-12)
    T = vz.OrthoMatrix()
    T.buildTranslation(1.0, 2.0, 3.0)
    np.testing.assert_allclose(np.asarray(M * T), values @ np.asarray(T), atol=1e-12)
    point = np.array([1.0, -2.0, 0.5, 1.0])
    np.testing.assert_allclose(np.asarray(M * vz.Vector(point[:3])), (values @ point)[:3], atol=1e-12)
    assert not vz.Matrix(np.zeros((4, 4))).hasInverse()


def test_matrix_elements_are_a_view_of_the_matrix():
    M = vz.Matrix()
    M.m[0, 3] = 7.0
    assert M.get(0, 3) == 7.0
    view = M.m
    del M  # the view keeps its matrix alive
    assert view[0, 3] == 7.0 and view[3, 3] == 1.0


def test_vectors_convert_from_and_to_tuples_and_arrays():
    v = vz.Vector(np.array([1.0, 2.0, 3.0]))
    assert v.toTuple() == (1.0, 2.0, 3.0)
    assert (v + (1, 1, 1)).toTuple() == (2.0, 3.0, 4.0)
    assert vz.cross((1, 0, 0), [0, 1, 0]).toTuple() == (0.0, 0.0, 1.0)
    assert np.asarray(v, dtype=np.float32).dtype == np.float32
    assert vz.Vector(1, 2, 3) == vz.Vector(1, 2, 3 + 1e-9)
    with pytest.raises(ValueError):
        vz.Vector((1, 2))


def test_slerp_halfway_is_half_the_turn():
    a, b = vz.Quaternion(), vz.Quaternion()
    a.setIdentity()
    b.setAxisRotation(1.0, (0, 0, 1))
    half = vz.slerp(a, b, 0.5)
    expected = vz.Quaternion()
    expected.setAxisRotation(0.5, (0, 0, 1))
    np.testing.assert_allclose(half.toTuple(), expected.toTuple(), atol=1e-12)
