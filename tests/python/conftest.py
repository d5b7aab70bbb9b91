# SPDX-License-Identifier: MIT
import os
import pathlib

import numpy as np
import pytest

import vz

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(autouse=True)
def raise_errors():
    """Every test starts and ends with refused calls raising vz.Error."""
    vz.setErrorRouting("raise")
    yield
    vz.setErrorRouting("raise")


def read_png(path):
    image = vz.Image()
    assert vz.readImagePNG(str(path), image)
    return image.toNumpy()


def assert_pictures_match(picture, reference_path, fuzz=15, max_share=0.005, ignore=None):
    """Whole-picture comparison: a pixel differs when a channel is off by
    more than fuzz; at most max_share of the pixels may differ. ignore is a
    (rows, columns) pair of slices left out of the comparison."""
    reference = read_png(reference_path)
    assert picture.shape == reference.shape
    differs = (np.abs(picture.astype(int) - reference.astype(int)) > fuzz).any(axis=2)
    if ignore is not None:
        differs[ignore] = False
    share = differs.mean()
    if share > max_share:
        out = pathlib.Path(os.environ.get("VZ_TEST_OUT", "/tmp")) / ("diff-" + pathlib.Path(reference_path).name)
        diff = vz.Image()
        marked = picture.copy()
        marked[differs] = (255, 0, 0, 255)
        diff.fromNumpy(marked)
        vz.writeImagePNG(str(out), diff)
        pytest.fail("%.4f of the pixels differ from %s (diff in %s)" % (share, reference_path, out))
