# SPDX-License-Identifier: MIT
"""An object graph dropped from Python in every order never crashes: a
model keeps its shape, a scene its models and camera, a view its scene."""
import gc
import itertools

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
