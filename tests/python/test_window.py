# SPDX-License-Identifier: MIT
"""The window's frame loop under the test display, its events and an orbit
manipulator. Every window is hidden and released by the test that opened it."""
import os

import numpy as np
import pytest

import vz

pytestmark = pytest.mark.skipif(not os.environ.get("DISPLAY"), reason="needs a display (Xvfb)")


@pytest.fixture
def window():
    view = vz.InteractiveWindow(0, 0, 160, 120, "vz python test")
    yield view
    view.hide()
    vz.check()
    del view


def lit_scene():
    scene = vz.Scene()
    scene.setBackgroundColor(0.0, 0.0, 1.0)
    camera = vz.Model()
    camera.glPlace(0, 0, 40)
    camera.glFocus(0, 0, 0)
    scene.setCamera(camera)
    ball = vz.Model(vz.Sphere(12, 5.0))
    ball.assignMaterial(vz.MatRed)
    scene.addModel(ball)
    return scene, camera


def run_frames(view, n):
    """n frames of the loop, after the first one has reached the screen (a
    loaded display may take longer than a few frames to map the window)."""
    for _ in range(500):
        if view.isViewOpen():
            break
        view.renderFrame(True)
        vz.wait(0.01)
    for _ in range(n):
        view.renderFrame(True)
        vz.wait(0.01)


def test_frames_drawn_in_the_loop_are_captured(window):
    scene, _ = lit_scene()
    window.attachScene(scene)
    window.setKeepShownFrame(True)
    window.show()
    run_frames(window, 5)
    assert window.isViewOpen()
    picture = window.captureToNumpy()
    assert picture.shape == (120, 160, 4)
    assert tuple(picture[0, 0, :3]) == (0, 0, 255)  # background in the corner
    assert tuple(picture[60, 80, :3]) != (0, 0, 255)  # the ball in the middle


def test_recorded_events_are_taken_once_in_order(window):
    window.show()
    run_frames(window, 2)
    window.takeEvents()
    for x in (10, 20, 30):
        event = vz.InputEvent()
        event.kind = vz.EVENT_PRESS
        event.button = vz.MOUSE_LEFT
        event.x, event.y = x, 5
        window.recordEvent(event)
    taken = [(e.kind, e.x) for e in window.takeEvents() if e.kind == vz.EVENT_PRESS]
    assert taken == [(vz.EVENT_PRESS, 10), (vz.EVENT_PRESS, 20), (vz.EVENT_PRESS, 30)]
    assert [e for e in window.takeEvents() if e.kind == vz.EVENT_PRESS] == []


def test_orbit_manipulator_turns_the_camera_about_its_target(window):
    scene, camera = lit_scene()
    window.attachScene(scene)
    manipulator = vz.OrbitManipulator()
    window.attachManipulator(manipulator)
    del manipulator  # the window keeps it
    window.show()
    run_frames(window, 2)
    orbit = window.getManipulator()
    before = np.array(camera.getPos().toTuple())
    distance = orbit.getDistance()
    orbit.rotate(40.0, 0.0)
    after = np.array(camera.getPos().toTuple())
    assert np.linalg.norm(after - before) > 1.0
    target = np.array(orbit.getTarget().toTuple())
    assert np.linalg.norm(after - target) == pytest.approx(distance, rel=1e-6)


def test_other_threads_run_while_the_loop_waits(window):
    import sys
    import threading
    import time

    window.show()
    run_frames(window, 1)
    counter = [0]
    started, stop = threading.Event(), threading.Event()

    def spin():
        started.set()
        while not stop.is_set():
            counter[0] += 1
            time.sleep(0)  # hands the GIL back at once

    interval = sys.getswitchinterval()
    # No forced hand-over of the GIL during the test: the other thread runs
    # only while this one releases it.
    sys.setswitchinterval(30.0)
    thread = threading.Thread(target=spin)
    try:
        thread.start()
        started.wait()
        before = counter[0]
        for _ in range(20):
            vz.wait(0.05)
            if counter[0] != before:
                break
        advanced = counter[0] != before
    finally:
        stop.set()
        sys.setswitchinterval(interval)
        thread.join()
    assert advanced


def test_stereo_falls_back_to_mono_and_texts_draw_in_the_window(window):
    scene, camera = lit_scene()
    for eye, offset in ((0, -1.0), (1, 1.0)):
        eye_camera = vz.Model()
        eye_camera.setParentModel(camera, False)
        eye_camera.glPlace(offset, 0, 0)
        scene.setStereoCamera(eye, eye_camera)
    window.attachScene(scene)
    label = vz.Text("ball")
    label.setAnchor((0, 0, 0))
    label.setDepthTest(False)
    window.addText(label)
    window.setKeepShownFrame(True)
    window.show()
    run_frames(window, 2)
    window.setStereo(True)  # no stereo visual under Xvfb: the view stays mono
    assert not window.isStereo()
    run_frames(window, 3)
    assert window.isViewOpen() and label.wasDrawn()
    at = window.spaceToWindow((0, 0, 0))
    assert at.x == pytest.approx(80, abs=1) and at.y == pytest.approx(60, abs=1)
    picture = window.captureToNumpy()
    assert tuple(picture[0, 0, :3]) == (0, 0, 255)
    assert tuple(picture[60, 80, :3]) != (0, 0, 255)


def test_a_manipulator_follows_a_replaced_scene_at_once(window):
    first, _ = lit_scene()
    window.attachScene(first)
    orbit = vz.OrbitManipulator()
    window.attachManipulator(orbit)
    assert orbit.getScene() is first
    second, camera = lit_scene()
    window.attachScene(second)
    del first  # let go by the window: the manipulator must not point at it
    assert orbit.getScene() is second
    assert orbit.fitToAll()
    assert camera.getPos().length() > 0
