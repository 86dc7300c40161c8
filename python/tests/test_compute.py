"""lkrva.compute against `lkrva compute --exact`: the same bits on the same survey."""

import ctypes
import ctypes.util

import numpy as np
import pytest

import lkrva
from conftest import SURVEYS, bits, read_exact_csv, write_survey_csv

RESULTS = ("CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")
BUNDLED = sorted(p.name for p in SURVEYS.glob("*.csv"))


@pytest.mark.parametrize("survey", BUNDLED)
@pytest.mark.parametrize("declination, gtdjs", [(0.0, 30.0), (-2.5, 25.0), (7.75, 100.0)])
def test_bundled_surveys_give_the_tools_bits(tool, survey, declination, gtdjs):
    done = tool("compute", SURVEYS / survey, "--exact", "--declination", declination,
                "--gtdjs", gtdjs, check=False)
    if done.returncode == 2 and "no header line" in done.stderr:
        pytest.skip(f"the tool reads no survey from {survey}")
    assert done.returncode == 0, done.stderr
    expected = read_exact_csv(done.stdout)
    got = lkrva.compute(expected["JS"], expected["JXJ"], expected["FWJ"],
                        declination=declination, gtdjs=gtdjs)
    assert sorted(got) == sorted(RESULTS)
    for name in RESULTS:
        assert got[name].dtype == np.float64
        np.testing.assert_array_equal(bits(got[name]), bits(expected[name]), err_msg=name)


@pytest.mark.parametrize("survey", BUNDLED)
@pytest.mark.parametrize("method", ["mc", "rc"])
def test_a_method_and_a_tie_in_give_the_tools_bits(tool, tmp_path, survey, method):
    """The whole survey by the method, then its lower half tied in at the station above it
    (its readings and its results): the tool's bits, and those of the whole walk below."""
    done = tool("compute", SURVEYS / survey, "--exact", "--method", method, "--declination", -2.5,
                check=False)
    if done.returncode == 2 and "no header line" in done.stderr:
        pytest.skip(f"the tool reads no survey from {survey}")
    assert done.returncode == 0, done.stderr
    whole = read_exact_csv(done.stdout)
    got = lkrva.compute(whole["JS"], whole["JXJ"], whole["FWJ"], declination=-2.5, method=method)
    for name in RESULTS:
        np.testing.assert_array_equal(bits(got[name]), bits(whole[name]), err_msg=name)

    k = len(whole["JS"]) // 2
    tie_in = [whole[name][k] for name in ("JS", "CZJS", "X", "Y", "JXJ", "FWJ")]
    lower = {name: values[k + 1:] for name, values in whole.items()}
    path = tmp_path / "lower.csv"
    write_survey_csv(path, lower["JS"], lower["JXJ"], lower["FWJ"])
    by_tool = read_exact_csv(tool("compute", path, "--exact", "--method", method, "--declination",
                                  -2.5, "--tie-in", ",".join(map(repr, tie_in))).stdout)
    got = lkrva.compute(lower["JS"], lower["JXJ"], lower["FWJ"], declination=-2.5,
                        method=method, tie_in=tie_in)
    for name in RESULTS:
        np.testing.assert_array_equal(bits(got[name]), bits(by_tool[name]), err_msg=name)
        np.testing.assert_array_equal(bits(got[name]), bits(lower[name]), err_msg=name)


def test_the_long_method_names_and_the_default():
    md, inc, azi = [100.0, 200.0, 300.0], [1.0, 5.0, 12.0], [10.0, 40.0, 80.0]
    mc = lkrva.compute(md, inc, azi, method="mc")
    rc = lkrva.compute(md, inc, azi)
    assert not np.array_equal(mc["X"], rc["X"])
    for name, expected in (("Minimum-Curvature", mc), ("radius-of-curvature", rc), ("RC", rc)):
        got = lkrva.compute(md, inc, azi, method=name)
        for result in RESULTS:
            np.testing.assert_array_equal(bits(got[result]), bits(expected[result]))


@pytest.mark.parametrize("options, message", [
    ({"method": "tangential"}, 'method "tangential" is not known'),
    ({"method": None}, "is not known"),
    ({"tie_in": [0.0, 0.0, 0.0, 0.0, 0.0]}, r"six numbers MD,CZJS,X,Y,JXJ,FWJ \(got 5\)"),
    ({"tie_in": [0.0, 0.0, 0.0, 0.0, 0.0, "north"]}, "six numbers"),
    ({"tie_in": 50.0}, "six numbers"),
    ({"tie_in": [0.0, 0.0, 0.0, np.nan, 0.0, 0.0]}, "tie_in: Y is not a finite number"),
])
def test_a_bad_method_or_tie_in_is_a_value_error(options, message):
    with pytest.raises(ValueError, match=message):
        lkrva.compute([100.0, 200.0], [1.0, 2.0], [10.0, 20.0], **options)


def test_missing_readings_are_filled_as_the_tool_fills_them(tool, tmp_path):
    """NaN is an empty cell: filled in depth, across north, at the ends, at a repeated depth."""
    full = read_exact_csv(tool("compute", SURVEYS / "deviation-m.csv", "--exact").stdout)
    md, inc, azi = full["JS"].copy(), full["JXJ"].copy(), full["FWJ"].copy()
    azi[10:14] = [350.0, np.nan, np.nan, 10.0]  # the shorter arc across north
    inc[0] = np.nan  # no complete record above
    azi[-1] = np.nan  # none below
    inc[20:60:7] = np.nan
    azi[25:70:5] = np.nan
    md[30] = md[31]  # a record at the same depth lends its readings
    inc[30] = np.nan
    path = tmp_path / "gaps.csv"
    write_survey_csv(path, md, inc, azi)
    expected = read_exact_csv(tool("compute", path, "--exact", "--declination", -2.5).stdout)
    got = lkrva.compute(md, inc, azi, declination=-2.5)
    for name in RESULTS:
        np.testing.assert_array_equal(bits(got[name]), bits(expected[name]), err_msg=name)


def test_stations_are_walked_in_ascending_depth_and_answered_in_place(tool):
    """A survey out of depth order is walked downwards, as the tool walks a CSV; each
    station's results stand where its depth stood, equal depths keep their order."""
    full = read_exact_csv(tool("compute", SURVEYS / "deviation-m.csv", "--exact").stdout)
    md, inc, azi = full["JS"].copy(), full["JXJ"].copy(), full["FWJ"].copy()
    md[40], inc[41] = md[41], np.nan  # equal depths: the first lends its readings
    inc[10] = azi[20] = np.nan
    in_order = lkrva.compute(md, inc, azi, declination=-2.5)
    shuffle = np.random.default_rng(7).permutation(len(md))
    at40, at41 = np.flatnonzero(shuffle == 40)[0], np.flatnonzero(shuffle == 41)[0]
    if at40 > at41:  # station 40 before 41, as in the survey
        shuffle[at40], shuffle[at41] = 41, 40
    got = lkrva.compute(md[shuffle], inc[shuffle], azi[shuffle], declination=-2.5)
    for name in RESULTS:
        np.testing.assert_array_equal(bits(got[name]), bits(in_order[name][shuffle]),
                                      err_msg=name)


def test_the_callers_rounding_mode_changes_no_bit_and_is_given_back(tool):
    """A host thread rounding toward zero (x87 and SSE) gets the bits of one rounding to nearest."""
    full = read_exact_csv(tool("compute", SURVEYS / "deviation-m.csv", "--exact").stdout)
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    fe_towardzero, fe_tonearest = 0xC00, 0
    assert libm.fesetround(fe_towardzero) == 0
    try:
        got = lkrva.compute(full["JS"], full["JXJ"], full["FWJ"])
        assert libm.fegetround() == fe_towardzero
    finally:
        libm.fesetround(fe_tonearest)
    for name in RESULTS:
        np.testing.assert_array_equal(bits(got[name]), bits(full[name]), err_msg=name)


def test_the_callers_arrays_stay_as_they_were():
    inc = np.array([1.0, np.nan, 3.0])
    lkrva.compute([100.0, 200.0, 300.0], inc, [10.0, 20.0, 30.0])
    assert np.isnan(inc[1])


def test_any_sequence_of_numbers_is_taken():
    as_lists = lkrva.compute([100, 200], [1, 2], [10, 20])
    as_float32 = lkrva.compute(np.array([100, 200], np.float32), [1.0, 2.0], [10.0, 20.0])
    for name in RESULTS:
        np.testing.assert_array_equal(as_lists[name], as_float32[name])


@pytest.mark.parametrize("md, inc, azi, message", [
    ([100.0, 200.0], [1.0], [10.0, 20.0], "same length"),
    ([], [], [], "no stations"),
    ([[100.0]], [[1.0]], [[10.0]], "one-dimensional"),
    ([100.0, np.nan], [1.0, 2.0], [10.0, 20.0], "station 2: the measured depth is missing"),
])
def test_unusable_input_is_a_value_error(md, inc, azi, message):
    with pytest.raises(ValueError, match=message):
        lkrva.compute(md, inc, azi)


def test_an_overflow_names_the_station_as_the_tool_does(tool, tmp_path):
    """A curvature of 38 degrees over a micrometre, per 10^305 m, is no finite number."""
    md, inc, azi = [100.0, 200.0, 200.000001], [1.0, 2.0, 40.0], [10.0, 20.0, 30.0]
    path = tmp_path / "huge.csv"
    write_survey_csv(path, md, inc, azi)
    refused = tool("compute", path, "--gtdjs", 1e305, check=False)
    assert refused.returncode == 1
    with pytest.raises(ValueError) as error:
        lkrva.compute(md, inc, azi, gtdjs=1e305)
    assert str(error.value) == "station 3 at depth 200.000001: the curvature is not a finite number"
    assert str(error.value) in refused.stderr
