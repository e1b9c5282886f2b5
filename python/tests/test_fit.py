"""magest.fit and magest.read against the programs: every field of magest-batch --json for the
examples (both fits of the threshold model), the report, the faults as exceptions."""

import math
import warnings

import numpy as np
import pytest

import magest
from conftest import EXAMPLES, FIXTURES, ROOT, fixture_json_lines, same_value

BATCH_LINES = {"specified": fixture_json_lines("examples.jsonl"), "global": fixture_json_lines("examples-global.jsonl")}


@pytest.mark.parametrize("threshold_fit", ["specified", "global"])
@pytest.mark.parametrize("index", range(3))
def test_every_field_equals_the_batch_json(threshold_fit, index):
    line = BATCH_LINES[threshold_fit][index]
    points = magest.read(ROOT / line["file"], data_file=True)
    result = magest.fit(points["Stimulus"], points["Rating"], threshold_fit=threshold_fit)
    fields = result.as_dict()
    expected = {k: v for k, v in line.items() if k not in ("file", "Version")}
    assert list(fields) == list(expected)
    different = {k: (fields[k], v) for k, v in expected.items() if not same_value(fields[k], v)}
    assert different == {}
    assert result.EstTheta1 == expected["EstTheta1"] and result.PValue == expected["PValue"]


def test_plain_lists_give_the_figures_of_the_file():
    line = BATCH_LINES["specified"][1]  # six-points.csv
    result = magest.fit([10, 20, 40, 80, 160, 320], [2.0, 2.6, 4.1, 6.3, 9.8, 15.2])
    assert result.EstBeta1 == line["EstBeta1"] and result.LRPValue == line["LRPValue"]


def test_report_is_the_windows_report():
    points = magest.read(EXAMPLES / "six-points.csv", data_file=True)
    report = magest.fit(points["Stimulus"], points["Rating"]).report()
    assert report == (FIXTURES / "six-points-report.txt").read_text(encoding="utf-8")


def test_null_fields_are_none():
    # Two distinct stimuli: model 2 is not identified and its statistics are null.
    result = magest.fit([1, 1, 2, 2], [1.0, 1.1, 2.0, 2.1])
    assert result.Model2Identified is False
    assert result.StdErrTheta1 is None and result.StatisticsNote


FAULTS = [
    # (stimulus, rating, exception, words of the message)
    ([1, 2, float("nan")], [1, 2, 3], magest.DataError, "stimulus: the value at index 2 is missing"),
    ([1, 2, 3], [1, None, 3], magest.DataError, "rating: the value at index 1 is missing"),
    ([1, 2, math.inf], [1, 2, 3], magest.DataError, "index 2 is infinite"),
    ([1, 2, 3], [1, 2], magest.DataError, "different lengths (3 and 2)"),
    ([1, 2, 3, 4], [1, -2, 3, 4], magest.DataError, "a rating not positive (Invalid floating point operation)"),
    ([1, 2, 3, 4], [2, 2, 2, 2], magest.DataError, "the ratings are all equal"),
    ([], [], magest.DataError, "too few points"),
    ([[1, 2], [3, 4]], [1, 2], magest.DataError, "one value per point"),
    (["a", "b"], [1, 2], magest.DataError, "stimulus: not numbers"),
    (list(range(1, 10002)), list(range(1, 10002)), magest.DataError, "10000"),
]


@pytest.mark.parametrize("stimulus, rating, error, words", FAULTS)
def test_faults_raise_value_errors_with_magests_message(stimulus, rating, error, words):
    with pytest.raises(error) as raised:
        magest.fit(stimulus, rating)
    assert isinstance(raised.value, ValueError) and isinstance(raised.value, magest.Error)
    assert words in str(raised.value)


def test_an_unknown_threshold_fit_names_the_argument():
    with pytest.raises(ValueError, match="threshold_fit must be specified or global"):
        magest.fit([1, 2, 3, 4], [1, 2, 3, 4], threshold_fit="best")


def test_read_a_table_as_magest_reads_it(needs_pandas):
    # A decimal comma in semicolon-separated columns, as LibreOffice writes it in German.
    table = magest.read(ROOT / "tests/data/tables/libreoffice-de.csv", decimal_separator=",")
    assert len(table.columns) >= 2
    numbers = [c for c in table.columns if table[c].dtype == np.float64]
    assert numbers and all(np.isfinite(table[c].dropna()).all() for c in numbers)
    study = magest.read(EXAMPLES / "study/loudness-study.csv")
    assert list(study.columns) == ["Participant", "Condition", "Trial", "Stimulus", "Rating"]
    assert study["Participant"].iloc[0] == "P01" and study["Rating"].isna().sum() == 1


@pytest.mark.parametrize("path, options, error, words", [
    (ROOT / "no-such-file.csv", {}, magest.FileError, 'Cannot open file ".*no-such-file.csv"'),
    (EXAMPLES / "study/loudness-study.csv", {"encoding": "latin-1"}, magest.DataError,
     "encoding must be utf-8 or cp932"),
    (EXAMPLES / "study/loudness-study.csv", {"delimiter": ",", "decimal_separator": ","}, magest.DataError,
     "the decimal separator cannot be the comma when the fields are separated by commas"),
])
def test_read_faults(path, options, error, words):
    with pytest.raises(error, match=words):
        magest.read(path, **options)


def test_a_data_file_that_is_a_table_fails_with_the_load_rules_words(tmp_path):
    path = tmp_path / "two-columns.csv"
    path.write_text("Stimulus,Rating\n10,2\n20,3\n", encoding="ascii")
    with pytest.raises(magest.DataError, match="Invalid data in input file"):
        magest.read(path, data_file=True)


def test_plot_draws_data_and_both_curves():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    points = magest.read(EXAMPLES / "threshold.csv", data_file=True)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        ax = magest.fit(points["Stimulus"], points["Rating"]).plot()
    assert ax.get_xscale() == "log" and ax.get_yscale() == "log"
    assert len(ax.get_lines()) == 3  # the data, the power function, the threshold power function
