# SPDX-License-Identifier: MIT
"""Camera manipulators without a window: the fly manipulator's moves, looks
and held keys, and the orbit manipulator's framing."""
import math

import numpy as np
import pytest

import vz

KEY_W = ord("w")


def scene_with_camera():
    scene = vz.Scene()
    camera = vz.Model()
    camera.glPlace(0, 0, 20)
    camera.glFocus(0, 0, 0)
    scene.setCamera(camera)
    scene.addModel(vz.Model(vz.Sphere(8, 2.0)))
    return scene, camera


def flying(walk=False):
    scene, camera = scene_with_camera()
    fly = vz.FlyManipulator(walk)
    fly.setScene(scene)
    fly.setViewSize(200, 100)
    return fly, camera


def position(model):
    return np.array(model.getPos().toTuple())


@pytest.mark.parametrize("move,expected", [
    ((5, 0, 0), (0, 0, 15)),
    ((-2, 0, 0), (0, 0, 22)),
    ((0, 3, 0), (3, 0, 20)),
    ((0, 0, 4), (0, 4, 20)),
    ((1, -1, 1), (-1, 1, 19)),
])
def test_fly_moves_along_the_cameras_axes(move, expected):
    fly, camera = flying()
    fly.move(*move)
    np.testing.assert_allclose(position(camera), expected, atol=1e-9)


def test_walking_keeps_the_height_of_a_tilted_camera():
    fly, camera = flying(walk=True)
    assert fly.isWalking()
    camera.glPlace(0, 10, 20)
    camera.glFocus(0, 0, 0)  # looking down
    fly.move(5, 0, 7)  # up is ignored when walking
    p = position(camera)
    assert p[1] == pytest.approx(10.0) and p[2] == pytest.approx(15.0)


def test_look_turns_heading_and_pitch_within_the_limit():
    fly, camera = flying()
    before = np.array(camera.getDirVec().toTuple())
    fly.setLookSpeed(0.01)
    fly.look(50, 0)
    after = np.array(camera.getDirVec().toTuple())
    assert math.acos(np.clip(before @ after, -1, 1)) == pytest.approx(0.5, abs=1e-6)
    fly.look(0, -100000)  # far past straight up or down
    assert abs(camera.getDirVec().y) < 1.0 and abs(camera.getDirVec().y) > 0.99
    np.testing.assert_allclose(position(camera), (0, 0, 20), atol=1e-9)  # looking never moves


def test_a_held_key_moves_by_speed_times_time():
    fly, camera = flying()
    fly.setSpeed(4.0)
    assert fly.getKeyMove(KEY_W) == vz.FLY_FORWARD and fly.getSpeed() == 4.0
    press = vz.InputEvent()
    press.kind, press.key = vz.EVENT_KEY_PRESS, KEY_W
    fly.handleEvent(press)
    fly.advance(0.5)
    np.testing.assert_allclose(position(camera), (0, 0, 18), atol=1e-9)
    release = vz.InputEvent()
    release.kind, release.key = vz.EVENT_KEY_RELEASE, KEY_W
    fly.handleEvent(release)
    fly.advance(0.5)
    np.testing.assert_allclose(position(camera), (0, 0, 18), atol=1e-9)
    fly.bindKey(KEY_W, vz.FLY_NONE)
    assert fly.getKeyMove(KEY_W) == vz.FLY_NONE
    fly.handleEvent(press)
    fly.advance(1.0)
    np.testing.assert_allclose(position(camera), (0, 0, 18), atol=1e-9)


def test_orbit_fits_the_scene_and_returns_home():
    scene, camera = scene_with_camera()
    orbit = vz.OrbitManipulator()
    orbit.setScene(scene)
    assert orbit.getScene() is scene
    orbit.setViewSize(100, 100)
    assert orbit.fitToAll()
    fitted = position(camera)
    assert np.linalg.norm(fitted) < 20.0  # a radius-2 sphere fills the view from closer in
    orbit.setHome()
    orbit.rotate(30.0, 0.0)
    assert np.linalg.norm(position(camera) - fitted) > 0.1
    assert orbit.home()
    np.testing.assert_allclose(position(camera), fitted, atol=1e-6)
    centre, radius = vz.worldBoundingSphere(scene.getModels()[0])
    assert radius == pytest.approx(2.0, rel=0.05) and centre.length() < 1e-9
