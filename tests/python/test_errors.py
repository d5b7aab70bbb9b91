# SPDX-License-Identifier: MIT
"""Refused calls: vz.Error with the report's class, method, code and
message, or the report in the logger "vz" when routed there."""
import logging

import pytest

import vz

REFUSALS = [
    ("alpha", lambda: vz.Material().setAlpha(3.0), "vz_Material", "setAlpha", 1, "Alpha Value Error."),
    ("shininess", lambda: vz.Material().setShininess(500.0), "vz_Material", "setShininess", 1,
     "Shininess Value Error."),
    ("colour", lambda: vz.Color(2.0, 0.0, 0.0, 1.0), "vz_Color", "init", 1, "Color Value Error,"),
    ("background", lambda: vz.Scene().setBackgroundColor(2.0, 0.0, 0.0), "vz_Color", "init", 1,
     "Color Value Error,"),
    ("fovy", lambda: vz.Perspective().setFovy(-1.0), "vz_Perspective", "setFovy", 1, "Fovy Angle Error."),
    ("near", lambda: vz.Perspective().setNear(0.0), "vz_Perspective", "setNear", 1,
     "Near Plane Distance Error."),
    ("null direction", lambda: vz.Quaternion.VectorToHeadPitch((0, 0, 0)), "vz_Quaternion",
     "VectorToHeadPitch", 1, "Zero Vector Error."),
    ("model file", lambda: vz.importModelFile("/no/such/dir/x.obj", vz.IndexFaceSet()), "vz_ModelImport",
     "importModelFile", 1, "/no/such/dir/x.obj: No Such File."),
    ("image file", lambda: vz.readImageFile("/no/such/dir/x.png", vz.Image()), "vz_ImageReader",
     "readImageFile", 1, "/no/such/dir/x.png: No Such File."),
    ("curve degree", lambda: vz.Curve().setBezier([(0, 0, 0)]), "vz_Curve", "setBezier", 1, "Degree Error."),
    ("curve weight", lambda: vz.Curve().setNurbs(1, [(0, 0, 0), (1, 0, 0)], [1, -1], [0, 0, 1, 1]),
     "vz_Curve", "setNurbs", 4, "Weight Error."),
    ("curve parameter", lambda: bezier().pointAt(5.0), "vz_Curve", "pointAt", 6, "Parameter Out Of Range."),
    ("solid size", lambda: vz.SolidEdit.makeBlock(vz.Solid(), -1, 1, 1), "vz_SolidEdit", "makeBlock", 1,
     "Size Error: edge lengths must be positive."),
    ("solid face", lambda: vz.SolidEdit.sweepFace(block(), 999, (0, 0, 1)), "vz_SolidEdit", "sweepFace", 1,
     "Id Error: no face 999."),
    ("text size", lambda: vz.Text("x").setPixelSize(0), "vz_Text", "setPixelSize", 1, "Text Size Error."),
    ("text colour", lambda: vz.Text("x").setColor(1.5, 0, 0), "vz_Text", "setColor", 1, "Color Range Error."),
    ("text box", lambda: vz.Text("x").setBackground(0, 0, 0, 2.0), "vz_Text", "setBackground", 1,
     "Color Range Error."),
    ("text outline", lambda: vz.Text("x").setOutline(99), "vz_Text", "setOutline", 1, "Outline Error."),
    ("font file", lambda: vz.Font().open("/no/such/dir/x.ttf"), "vz_Font", "open", 1, "Font File Not Found."),
    ("unreadable font", lambda: vz.Font().open(__file__), "vz_Font", "open", 2, "Font File Unreadable."),
    ("fog colour", lambda: vz.Scene().setFogColor(0.5, 0.5, 2.0), "vz_Color", "init", 1, "Color Value Error,"),
    ("texture file", lambda: vz.loadTexture("/no/such/dir/x.png", vz.RectTexture(), vz.Image()),
     "vz_ImageReader", "loadTexture", 1, "/no/such/dir/x.png: No Such File."),
    ("textured model", lambda: vz.importTexturedModelFile("/no/such/dir/x.obj", vz.IFSTexture(), vz.Image()),
     "vz_ModelImport", "importTexturedModelFile", 1, "/no/such/dir/x.obj: No Such File."),
]


def bezier():
    curve = vz.Curve()
    curve.setBezier([(0, 0, 0), (1, 1, 0), (2, 0, 0)])
    return curve


def block():
    solid = vz.Solid()
    vz.SolidEdit.makeBlock(solid, 1, 1, 1)
    return solid


@pytest.mark.parametrize("call,cls,method,code,message", [r[1:] for r in REFUSALS],
                         ids=[r[0] for r in REFUSALS])
def test_a_refused_call_raises_its_report(call, cls, method, code, message):
    with pytest.raises(vz.Error) as caught:
        call()
    e = caught.value
    assert (e.className, e.methodName, e.code, e.message) == (cls, method, code, message)
    assert e.reports[0] == (cls, method, code, message)
    assert isinstance(e, RuntimeError)


def test_reports_do_not_leak_into_the_next_call():
    with pytest.raises(vz.Error):
        vz.Material().setAlpha(3.0)
    material = vz.Material()
    assert material.setAlpha(0.5)  # no stale report raised here
    assert material.getAlpha() == 0.5


def test_routed_to_logging_the_call_returns_and_the_report_is_logged(caplog):
    vz.setErrorRouting("log")
    assert vz.getErrorRouting() == "log"
    material = vz.Material()
    with caplog.at_level(logging.ERROR, logger="vz"):
        assert material.setAlpha(3.0) is False
    assert material.getAlpha() == 1.0
    assert [r.getMessage() for r in caplog.records] == ["vz_Material::setAlpha -- ErrorCode 1\nAlpha Value Error."]
    with pytest.raises(ValueError):
        vz.setErrorRouting("shout")
