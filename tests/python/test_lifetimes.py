# SPDX-License-Identifier: MIT
"""An object graph dropped from Python in every order never crashes: a
model keeps its shape, a scene its models and camera, a view its scene, for
as long as the relation lasts."""
import gc
import itertools
import weakref

import pytest

import vz

NAMES = ["shape", "model", "child", "camera", "scene", "view"]


def build():
    g = {}
    g["shape"] = vz.Sphere(8, 1.0)
    g["model"] = vz.Model(g["shape"])
    g["child"] = vz.Model(vz.Block(1.0, 1.0, 1.0))
    g["child"].setParentModel(g["model"])
    g["camera"] = vz.Model()
    g["camera"].glPlace(0, 0, 20)
    g["scene"] = vz.Scene()
    g["scene"].addModel(g["model"])
    g["scene"].addModel(g["child"])
    g["scene"].setCamera(g["camera"])
    g["view"] = vz.OffscreenView(32, 32)
    g["view"].attachScene(g["scene"])
    return g


def test_drop_in_every_order():
    for order in itertools.permutations(NAMES):
        g = build()
        for name in order:
            del g[name]  # freed at once: the graph holds no reference cycles
            # What is still held keeps working.
            if "view" in g:
                assert g["view"].renderFrame()
            if "scene" in g:
                assert len(g["scene"].getModels()) == 2
        gc.collect()


def test_kept_alive_objects_are_the_same_python_objects():
    g = build()
    scene, model = g["scene"], g["model"]
    del g
    gc.collect()
    assert model.getAttachedShape().getVertexCount() > 0
    assert scene.getModels()[0] is model
    assert model.getChildren()[0].getParentModel() is model


# Relations a call can end: (make the owner and the held object and relate
# them, end the relation). While related, the owner keeps the object alive;
# once ended, dropping the script's reference frees it.
def _scene_model():
    scene, model = vz.Scene(), vz.Model(vz.Block(1, 1, 1))
    scene.addModel(model)
    return scene, model


def _scene_light():
    scene, lamp = vz.Scene(), vz.Model(vz.Light())
    scene.addModel(lamp)
    return scene, lamp


def _scene_overlay():
    scene, model = vz.Scene(), vz.Model(vz.Block(1, 1, 1))
    scene.addOverlayModel(model)
    return scene, model


def _scene_camera():
    scene, camera = vz.Scene(), vz.Model()
    scene.setCamera(camera)
    return scene, camera


def _scene_eye():
    scene, eye = vz.Scene(), vz.Model()
    scene.setStereoCamera(1, eye)
    return scene, eye


def _model_shape():
    shape = vz.Sphere(6, 1.0)
    return vz.Model(shape), shape


def _attached_shape():
    model, shape = vz.Model(), vz.Block(1, 1, 1)
    model.attachShape(shape)
    return model, shape


def _view_scene():
    view, scene = vz.OffscreenView(16, 16), vz.Scene()
    view.attachScene(scene)
    return view, scene


def _view_text():
    view, text = vz.OffscreenView(16, 16), vz.Text("x")
    view.addText(text)
    return view, text


def _label_model():
    text, model = vz.Text("x"), vz.Model()
    text.setAnchorModel(model)
    return text, model


def _manipulator_scene():
    orbit, scene = vz.OrbitManipulator(), vz.Scene()
    orbit.setScene(scene)
    return orbit, scene


def _texture_image():
    texture, image = vz.RectTexture(), vz.Image(4, 4)
    texture.setImage(image)
    return texture, image


RELATIONS = [
    ("removed model", _scene_model, lambda s, m: s.removeModel(m)),
    ("all models removed", _scene_model, lambda s, m: s.removeAllModels()),
    ("removed light", _scene_light, lambda s, m: s.removeModel(m)),
    ("display reset", _scene_model, lambda s, m: s.resetDisplay()),
    ("removed overlay", _scene_overlay, lambda s, m: s.removeOverlayModel(m)),
    ("all overlays removed", _scene_overlay, lambda s, m: s.removeAllOverlayModels()),
    ("camera replaced", _scene_camera, lambda s, c: s.setCamera(vz.Model())),
    ("default camera", _scene_camera, lambda s, c: s.setCamera(None)),
    ("eye camera cleared", _scene_eye, lambda s, e: s.setStereoCamera(1, None)),
    ("stereo reset", _scene_eye, lambda s, e: s.resetStereo()),
    ("shape of the constructor replaced", _model_shape, lambda m, s: m.attachShape(vz.Block(1, 1, 1))),
    ("shape detached", _attached_shape, lambda m, s: m.attachShape(None)),
    ("scene replaced in a view", _view_scene, lambda v, s: v.attachScene(vz.Scene())),
    ("scene detached from a view", _view_scene, lambda v, s: v.attachScene(None)),
    ("text removed from a view", _view_text, lambda v, t: v.removeText(t)),
    ("label placed at a point", _label_model, lambda t, m: t.setAnchor((0, 0, 0))),
    ("manipulator's scene replaced", _manipulator_scene, lambda o, s: o.setScene(None)),
    ("texture's image replaced", _texture_image, lambda t, i: t.setImage(None)),
]


@pytest.mark.parametrize("make,end", [r[1:] for r in RELATIONS], ids=[r[0] for r in RELATIONS])
def test_an_ended_relation_frees_what_it_held(make, end):
    owner, held = make()
    ref = weakref.ref(held)
    del held
    gc.collect()
    assert ref() is not None  # held by the owner while related
    end(owner, ref())
    gc.collect()
    assert ref() is None
    del owner


def test_a_removed_model_is_collected_while_one_still_in_the_scene_is_not():
    scene = vz.Scene()
    kept, removed = vz.Model(vz.Block(1, 1, 1)), vz.Model(vz.Sphere(6, 1.0))
    scene.addModel(kept)
    scene.addModel(removed)
    scene.addModel(removed)  # added twice, held once
    refs = weakref.ref(kept), weakref.ref(removed)
    del kept, removed
    gc.collect()
    scene.removeModel(refs[1]())
    gc.collect()
    assert refs[0]() is not None and refs[1]() is None
    assert scene.getModels() == [refs[0]()]


def test_a_refused_relation_holds_nothing():
    scene, lamp = vz.Scene(), vz.Model(vz.Light())
    scene.addOverlayModel(lamp)  # lights are refused as overlays
    ref = weakref.ref(lamp)
    del lamp
    gc.collect()
    assert ref() is None and scene.getOverlayModels() == []


class OwnScene(vz.Scene):
    pass


class OwnModel(vz.Model):
    pass


@pytest.mark.parametrize("scene_class", [vz.Scene, OwnScene])
def test_a_cycle_through_held_references_is_collected(scene_class):
    scene, model = scene_class(), OwnModel(vz.Block(1, 1, 1))
    scene.addModel(model)
    model.scene = scene  # model -> scene -> model
    refs = weakref.ref(scene), weakref.ref(model)
    del scene, model
    gc.collect()
    assert refs[0]() is None and refs[1]() is None
