# SPDX-License-Identifier: MIT
"""Point sets: ids that stay put and are reused, drawn flags and colour ids,
arrays in and out, and the points drawn in a headless frame."""
import numpy as np
import pytest

import vz


def test_ids_are_reused_last_released_first():
    points = vz.Point()
    assert [points.pushPoint((i, 0, 0)) for i in range(3)] == [0, 1, 2]
    assert points.removePoint(1) and points.pushPoint((9, 9, 9)) == 1
    assert points.removePoint(2) and points.removePoint(0)
    assert [points.pushPoint((0, 0, 0)), points.pushPoint((0, 0, 0))] == [0, 2]
    assert points.getPoint(1).toTuple() == (9.0, 9.0, 9.0)
    assert points.getPoint(7) is None and not points.removePoint(7)


def test_gaps_counts_and_flags():
    points = vz.Point([(0, 0, 0), (1, 0, 0), (2, 0, 0)])
    points.removePoint(2)
    assert points.isGapFree() and points.getIds() == [0, 1]
    points.pushPoint((2, 0, 0))
    points.removePoint(1)
    assert not points.isGapFree() and points.getIds() == [0, 2] and points.getPointCount() == 2
    points.setPointDrawn(0, False)
    assert not points.isAllDrawn() and not points.isPointDrawn(0)
    points.removePoint(0)
    assert points.isAllDrawn()
    points.setPointColorId(2, 3)
    assert not points.isAllUncolored() and points.getPointColorId(2) == 3
    points.setPointColorId(2, -7)
    assert points.isAllUncolored() and points.getPointColorId(2) == -1
    assert points.getPointColorId(0) == -2  # removed


def test_positions_round_trip_through_numpy_in_single_precision():
    rows = np.random.default_rng(7).normal(size=(50, 3))
    points = vz.Point(rows)
    assert points.getIds() == list(range(50))
    out = points.getPositions()
    assert out.dtype == np.float32 and out.shape == (50, 3)
    assert out.tobytes() == rows.astype(np.float32).tobytes()
    assert points.setPoints(None) and points.getPointCount() == 0
    with pytest.raises(ValueError):
        points.setPoints(np.zeros((4, 2)))


@pytest.mark.skipif(not vz.OffscreenView.isAvailable(), reason="no off-screen GL")
def test_drawn_points_show_where_they_project_and_hidden_ones_do_not():
    scene = vz.Scene()
    camera = vz.Model()
    camera.glPlace(0, 0, 30)
    camera.glFocus(0, 0, 0)
    scene.setCamera(camera)
    points = vz.Point([(-5, 0, 0), (5, 0, 0), (0, 4, 0)])
    points.setPointDrawn(2, False)
    model = vz.Model(points)
    model.setPointSize(6.0)
    model.assignPointColor(1.0, 1.0, 0.0)
    scene.addModel(model)
    view = vz.OffscreenView(120, 90)
    view.attachScene(scene)
    view.renderFrame()
    picture = view.captureToNumpy()
    for position, shown in (((-5, 0, 0), True), ((5, 0, 0), True), ((0, 4, 0), False)):
        at = view.spaceToWindow(position)
        x, y = int(round(at.x)), int(round(at.y))
        pixel = picture[y, x, :3]
        assert (pixel.max() > 200) == shown, (position, pixel)
    assert (picture[..., :3].max(axis=2) > 200).sum() < 2 * 8 * 8  # two points, nothing else
