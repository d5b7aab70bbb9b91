# SPDX-License-Identifier: MIT
"""Solids with their edits and undo/redo, and curves."""
import numpy as np
import pytest

import vz


def counts(solid):
    return solid.getFaceCount(), solid.getEdgeCount(), solid.getVertexCount()


def test_block_is_a_sound_closed_solid():
    solid = vz.Solid()
    assert vz.SolidEdit.makeBlock(solid, 2.0, 4.0, 6.0)
    assert counts(solid) == (6, 12, 8)
    assert solid.isClosed() and solid.eulerCharacteristicHolds()
    assert solid.checkIntegrity() == (True, "")
    corners = np.array([solid.getVertexPosition(v).toTuple() for v in solid.getVertexIds()])
    np.testing.assert_allclose(np.ptp(corners, axis=0), [2.0, 4.0, 6.0])


def extent(solid):
    """The tessellated solid's size; None when a sheared sweep left faces the
    tessellator refuses."""
    faces = vz.IndexFaceSet()
    try:
        solid.toFaceSet(faces)
    except vz.Error:
        return None
    return tuple(np.round(np.ptp(faces.getVertices(), axis=0), 6))


def test_sweep_is_undone_and_redone_whole():
    solid = vz.Solid()
    history = vz.SolidHistory(solid)
    vz.SolidEdit.makeBlock(solid, 2.0, 2.0, 2.0)
    # Sweeping each face up by 3 and undoing it: only the top face grows
    # the block to a height of 5; every undo gives the block back.
    grown = []
    for face in solid.getFaceIds():
        try:
            vz.SolidEdit.sweepFace(solid, face, (0.0, 0.0, 3.0))
        except vz.Error as refused:
            # A side face: the offset lies in its plane. Nothing changed.
            assert refused.message.startswith("Degenerate Error")
            assert counts(solid) == (6, 12, 8) and history.getUndoName() == "block"
            continue
        assert counts(solid) == (10, 20, 12)
        if extent(solid) == (2.0, 2.0, 5.0):
            grown.append(face)
        assert history.undo()
        assert counts(solid) == (6, 12, 8) and extent(solid) == (2.0, 2.0, 2.0)
    assert len(grown) == 1
    assert history.canRedo() and history.redo()
    assert counts(solid) == (10, 20, 12)
    assert solid.checkIntegrity() == (True, "")


def test_history_keeps_its_solid_alive():
    solid = vz.Solid()
    history = vz.SolidHistory(solid)
    vz.SolidEdit.makePrism(solid, 5, 1.0, 2.0)
    del solid
    assert history.isAttached() and history.undo()


def test_quadratic_bezier_against_its_closed_form():
    curve = vz.Curve()
    assert curve.setBezier([(0, 0, 0), (1, 2, 0), (2, 0, 0)])
    u = np.linspace(0.0, 1.0, 11)
    expected = np.stack([2 * u, 4 * u * (1 - u), 0 * u], axis=1)
    np.testing.assert_allclose(curve.pointsAt(u), expected, atol=1e-12)
    point, first, second = curve.evaluate(0.25)
    np.testing.assert_allclose(first.toTuple(), (2.0, 4.0 - 8.0 * 0.25, 0.0), atol=1e-12)
    np.testing.assert_allclose(second.toTuple(), (0.0, -8.0, 0.0), atol=1e-12)
    before, after = curve.split(0.5)
    np.testing.assert_allclose(before.pointAt(before.getEnd()).toTuple(), (1.0, 1.0, 0.0), atol=1e-12)
    np.testing.assert_allclose(after.pointAt(after.getStart()).toTuple(), (1.0, 1.0, 0.0), atol=1e-12)


def test_straight_curve_length_and_closest_point():
    curve = vz.Curve()
    curve.setUniformBSpline(3, [(0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0), (4, 0, 0)])
    assert curve.arcLength() == pytest.approx(4.0)
    u, point = curve.closestPoint((2.5, 1.0, 0.0))
    np.testing.assert_allclose(point.toTuple(), (2.5, 0.0, 0.0), atol=1e-7)
    assert curve.insertKnot(u) and curve.pointAt(u) == point


def test_curve_shape_follows_its_curve():
    curve = vz.Curve()
    curve.setBezier([(0, 0, 0), (1, 2, 0), (2, 0, 0)])
    shape = vz.CurveShape(curve, 0.01)
    params = shape.getParameters()
    assert params[0] == 0.0 and params[-1] == 1.0 and len(params) > 3
    model = vz.Model(shape)
    del shape
    assert model.getAttachedShape().getCurve().getDegree() == 2
