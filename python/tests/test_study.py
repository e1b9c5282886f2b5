"""magest.study against magest-study: every figure of the JSON document from a path, a DataFrame
(categorical and missing cells, non-ASCII names) and a dict of arrays; save() byte for byte as
--out; the faults as exceptions; the analysis without the interpreter's lock, stopped by Ctrl+C."""

import _thread
import csv
import filecmp
import subprocess
import threading
import time

import numpy as np
import pytest

import magest
from conftest import EXAMPLES, FIXTURES, extended_to_float, fixture_json, program, same_value

LOUDNESS = EXAMPLES / "study" / "loudness-study.csv"


def flatten(condition: dict) -> dict:
    """A condition of the JSON document as the conditions table names its columns."""
    flat = {}
    for key, value in condition.items():
        if key in ("Beta", "Beta1", "PooledFit"):
            flat.update({f"{key}.{member}": v for member, v in value.items()})
        elif key != "Pooled":
            flat[key] = value
    return flat


def differences(table, rows: list) -> list:
    """The cells of `table` that differ from the JSON rows (members the table has)."""
    found = []
    for i, row in enumerate(rows):
        for key, want in row.items():
            if key in table.columns and not same_value(table[key].iloc[i], want):
                found.append((i, key, table[key].iloc[i], want))
    return found


def assert_equals_document(study, document):
    assert len(study.observers) == len(document["observers"])
    assert differences(study.observers, document["observers"]) == []
    conditions = [flatten(c) for c in document["conditions"]]
    assert differences(study.conditions, conditions) == []
    pooled = [dict(p, **({"Condition": c["Condition"]} if "Condition" in c else {}))
              for c in document["conditions"] for p in c["Pooled"]]
    assert differences(study.pooled, pooled) == []
    assert len(study.pooled) == len(pooled)


@pytest.mark.parametrize("options, document", [
    ({}, "loudness.json"),
    ({"normalize": "modulus", "fit": "means", "threshold_fit": "global"}, "loudness-modulus-means-global.json"),
])
def test_a_table_file_gives_the_programs_figures(needs_pandas, options, document):
    assert_equals_document(magest.study(LOUDNESS, **options), fixture_json(document))


def test_a_dataframe_gives_the_figures_of_its_file(needs_pandas):
    pd = needs_pandas
    frame = pd.read_csv(LOUDNESS)
    study = magest.study(frame)
    assert_equals_document(study, fixture_json("loudness.json"))
    assert study.summary == (FIXTURES / "loudness-out/summary.txt").read_text(encoding="utf-8").replace("\r\n", "\n")


def test_categorical_and_missing_cells_and_japanese_names(needs_pandas):
    pd = needs_pandas
    frame = pd.read_csv(FIXTURES / "japanese-study.csv", encoding="utf-8")
    frame["条件"] = frame["条件"].astype("category")
    frame["被験者"] = frame["被験者"].astype("category")
    assert frame["評定"].isna().sum() == 1 and frame["被験者"].isna().sum() == 1
    study = magest.study(frame)
    assert_equals_document(study, fixture_json("japanese-study.json"))
    assert list(study.observers["Observer"].unique()) == ["佐藤", "鈴木", "高橋"]
    assert "1 without an observer or condition" in study.summary


def test_a_dict_of_numpy_arrays_with_none_cells():
    rows = [line.split(",") for line in (FIXTURES / "japanese-study.csv").read_text(encoding="utf-8").splitlines()]
    header, cells = rows[0], rows[1:]
    data = {
        header[0]: np.array([c[0] or None for c in cells], dtype=object),
        header[1]: np.array([c[1] for c in cells]),
        header[2]: np.array([float(c[2]) for c in cells]),
        header[3]: np.array([np.nan if c[3] == "NA" else float(c[3]) for c in cells]),
    }
    study = magest.study(data, observer="被験者", condition=2)
    document = fixture_json("japanese-study.json")
    estimates = list(study.observers["EstBeta1"])
    assert estimates == [o["EstBeta1"] for o in document["observers"]]


def assert_rows_equal(table, rows: list):
    """Every member of the JSON rows is a column of `table`, and the cells equal them."""
    assert len(next(iter(table.values())) if isinstance(table, dict) else table) == len(rows)
    for row in rows:
        assert set(row) <= set(table.keys() if isinstance(table, dict) else table.columns)
    assert differences(table, rows) == []


def test_the_comparisons_and_the_mixed_model_equal_the_json_field_by_field(needs_pandas):
    document = fixture_json("loudness.json")
    study = magest.study(LOUDNESS)
    assert document["comparisons"] and document["mixedModel"]["FixedEffects"]  # figures to compare
    assert list(study.comparisons.columns) == list(document["comparisons"][0])
    assert_rows_equal(study.comparisons, document["comparisons"])
    model, expected = study.mixed, document["mixedModel"]
    assert model.Fitted
    for member, attribute in magest._MIXED_TABLES.items():
        want = expected[member]
        assert_rows_equal(getattr(model, attribute), want if isinstance(want, list) else [want])
    scalars = {k: v for k, v in expected.items() if k not in magest._MIXED_TABLES}
    assert [k for k, v in scalars.items() if not same_value(getattr(model, k), v)] == []


def csv_rows(path):
    with open(path, encoding="utf-8-sig", newline="") as file:
        return list(csv.reader(file))


def same_cell(value, text: str) -> bool:
    """A table's value against its CSV field: empty for None or NaN, the extended real's text
    rounded once for a float, the text itself otherwise."""
    if value is None or (isinstance(value, float) and np.isnan(value)):
        return text == ""
    if isinstance(value, (float, np.floating)):
        return text != "" and float(value) == extended_to_float(text)
    if isinstance(value, (bool, np.bool_)):
        return text == ("true" if value else "false")
    return str(value) == text


@pytest.mark.parametrize("attribute, file", [("comparisons", "comparisons.csv"), ("mixed_model", "mixed-model.csv")])
def test_the_tables_equal_their_csv_files_cell_for_cell(needs_pandas, attribute, file):
    table = getattr(magest.study(LOUDNESS), attribute)
    header, *rows = csv_rows(FIXTURES / "loudness-out" / file)
    assert list(table.columns) == header and len(table) == len(rows) > 1
    mismatch = [(i, name, table[name].iloc[i], text) for i, row in enumerate(rows)
                for name, text in zip(header, row) if not same_cell(table[name].iloc[i], text)]
    assert mismatch == []


def test_without_the_mixed_model_it_is_none_as_the_json_has_null():
    study = magest.study(LOUDNESS, mixed=False)
    assert study.mixed is None and study.mixed_model is None
    assert magest.study(LOUDNESS, mixed="none").mixed is None
    assert magest.study(LOUDNESS, mixed=True, random_effects="slope").mixed.RandomEffects == "slope"


def save_or_skip(study, folder, **options):
    """save(); where the picture module is not installed (a pip installation) it must write
    nothing and say why, and the test is skipped."""
    try:
        study.save(folder, **options)
    except magest.DataError as error:
        if "pictures need the drawing module" not in str(error):
            raise
        assert not folder.exists()
        pytest.skip(f"without the picture module: {error}")


def test_save_writes_the_files_of_out_byte_for_byte(tmp_path):
    folder = tmp_path / "loudness"
    save_or_skip(magest.study(LOUDNESS), folder, reports=True)
    expected = FIXTURES / "loudness-out"
    names = ["observers.csv", "pooled.csv", "summary.txt", "pooled-report-quiet.txt", "pooled-report-noise.txt",
             "comparisons.csv", "mixed-model.csv"]
    names += [f"reports/{p.name}" for p in (expected / "reports").iterdir()]
    mismatch = [n for n in names if (folder / n).read_bytes() != (expected / n).read_bytes()]
    assert mismatch == []
    assert (folder / "study.png").is_file() and (folder / "exponents.png").is_file()


def test_save_equals_a_run_of_magest_study_picture_included(tmp_path):
    study_program = program("magest-study")
    if study_program is None:
        pytest.skip("magest-study is not built")
    subprocess.run([study_program, "--normalize", "modulus", "--out", tmp_path / "program", LOUDNESS], check=True,
                   env={"LC_ALL": "C", "QT_QPA_PLATFORM": "offscreen"})
    save_or_skip(magest.study(LOUDNESS, normalize="modulus"), tmp_path / "python")
    comparison = filecmp.dircmp(tmp_path / "program", tmp_path / "python")
    assert comparison.left_only == [] and comparison.right_only == []
    _, mismatch, errors = filecmp.cmpfiles(tmp_path / "program", tmp_path / "python", comparison.common_files,
                                           shallow=False)
    assert (mismatch, errors) == ([], [])
    assert {"study.png", "exponents.png", "comparisons.csv", "mixed-model.csv"} <= set(comparison.common_files)


STUDY_FAULTS = [
    # (data, arguments, exception, words of the message)
    ({"Subject": ["a"], "Level": [1.0], "Rating": [2.0]}, {}, magest.DataError, 'the columns are: 1 "Subject", 2 "Level", 3 "Rating"'),
    ({"Observer": ["a", "b"], "Stimulus": [1.0], "Rating": [1.0, 2.0]}, {}, magest.DataError, "different lengths"),
    ({"Observer": [], "Stimulus": [], "Rating": []}, {}, magest.DataError, "no observer has any row"),
    ({"Observer": ["a"], "Stimulus": ["ten"], "Rating": [1.0]}, {}, magest.DataError, "ten"),
    ({"Observer": ["a"], "Stimulus": [1.0], "Rating": [1.0]}, {"fit": "median"}, magest.DataError, "fit must be"),
    ({"Observer": ["a"], "Stimulus": [1.0], "Rating": [1.0]}, {"jobs": 0}, magest.DataError, "jobs must be"),
    ({"Observer": ["a"], "Stimulus": [1.0], "Rating": [1.0]}, {"random_effects": "all"}, magest.DataError,
     'random_effects must be slope or maximal, not "all"'),
    ({"Observer": ["a"], "Stimulus": [1.0], "Rating": [1.0]}, {"mixed": "ml"}, magest.DataError,
     'mixed must be reml or none, not "ml"'),
    ({"Observer": ["a"], "Stimulus": [1.0], "Rating": [1.0]}, {"mixed": False, "random_effects": "slope"},
     magest.DataError, "applies to the mixed model"),
    ({"Observer": ["a"], "Stimulus": [1.0], "Rating": [1.0]}, {"encoding": "utf-8"}, magest.DataError,
     "apply to a table file"),
    ([1, 2, 3], {}, TypeError, "DataFrame, a dict of arrays or a path"),
]


@pytest.mark.parametrize("data, arguments, error, words", STUDY_FAULTS)
def test_study_faults_raise_clear_exceptions(data, arguments, error, words):
    with pytest.raises(error) as raised:
        magest.study(data, **arguments)
    assert words in str(raised.value)


def test_a_missing_table_file_is_an_os_error(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(OSError, match='Cannot open file "missing.csv": No such file') as raised:
        magest.study("missing.csv")
    assert isinstance(raised.value, magest.FileError)


def test_a_non_positive_rating_fails_its_observer_only():
    data = {"Observer": ["a"] * 4 + ["b"] * 4, "Stimulus": [1.0, 2, 3, 4] * 2, "Rating": [1.0, 2, 3, 4, 1, -2, 3, 4]}
    kept = magest.study(data).observers
    assert kept["Status"].iloc[0] == "ok" and "not positive" in kept["Status"].iloc[1]
    assert np.isnan(kept["EstBeta"].iloc[1])
    dropped = magest.study(data, nonpositive="drop").observers
    assert list(dropped["Status"]) == ["ok", "ok"] and list(dropped["Skipped"]) == [0, 1]


def long_study(observers: int = 300, points: int = 200) -> dict:
    """Observers whose threshold fits take a while: a power law with noise."""
    rng = np.random.default_rng(7)
    stimulus = np.tile(np.geomspace(1, 1000, points), observers)
    rating = 2.0 * stimulus**0.6 * np.exp(rng.normal(0, 0.2, stimulus.size))
    return {"Observer": np.repeat([f"O{i:03d}" for i in range(observers)], points), "Stimulus": stimulus,
            "Rating": rating}


def test_another_thread_runs_during_a_study():
    data = long_study()
    ticks = []
    finished = threading.Event()

    def analyse():
        magest.study(data, jobs=1, mixed=False)
        finished.set()

    worker = threading.Thread(target=analyse)
    started = time.perf_counter()
    worker.start()
    while not finished.is_set():
        ticks.append(time.perf_counter())
        time.sleep(0.001)
    worker.join()
    elapsed = time.perf_counter() - started
    gaps = np.diff([started] + ticks)
    # Held for the whole analysis, the lock would leave one gap as long as the study.
    assert elapsed > 0.2 and len(ticks) > 20
    assert gaps.max() < elapsed / 4


def test_ctrl_c_stops_a_study_between_observers():
    data = long_study()
    timer = threading.Timer(0.05, _thread.interrupt_main)
    timer.start()
    started = time.perf_counter()
    with pytest.raises(KeyboardInterrupt):
        magest.study(data, jobs=1, mixed=False)
    timer.join()
    full = time.perf_counter()
    magest.study(data, jobs=1, mixed=False)
    assert (time.perf_counter() - full) > 2 * (full - started)  # stopped well before the end


def test_without_pandas_the_tables_are_dicts_of_numpy_arrays(monkeypatch):
    data = {"Observer": np.array(["b", "a", None, "b", "a"] * 4, dtype=object),
            "Stimulus": np.repeat([1.0, 2.0, 4.0, 8.0], 5), "Rating": np.repeat([1.0, 1.5, 2.3, 3.4], 5)}
    with_pandas = magest.study(data, mixed=False).observers
    monkeypatch.setattr(magest, "_pd", None)
    observers = magest.study(data, mixed=False).observers
    assert isinstance(observers, dict) and isinstance(observers["EstBeta"], np.ndarray)
    assert list(observers["Observer"]) == ["b", "a"] and list(observers["EstBeta"]) == list(with_pandas["EstBeta"])
    assert "4 without an observer" in magest.study(data, mixed=False).summary


def test_plot_draws_each_condition():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    ax = magest.study(LOUDNESS).plot()
    assert ax.get_xscale() == "log" and ax.get_yscale() == "log"
    # Per condition: the observers' points, the pooled means, the power and threshold curves.
    assert len(ax.get_lines()) == 2 * 4


def test_plot_of_the_exponents_joins_each_observer_and_shows_the_group_intervals():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    study = magest.study(LOUDNESS)
    ax = study.plot(kind="exponents")
    assert ax.get_yscale() == "linear" and [t.get_text() for t in ax.get_xticklabels()] == ["quiet", "noise"]
    observers = study.observers["Observer"].nunique()
    lines = ax.get_lines()
    assert len([line for line in lines if len(line.get_xdata()) == 2]) >= observers
    estimates = [line for line in lines if list(line.get_ydata()) == list(study.mixed.exponents["Estimate"])]
    assert len(estimates) == 1
    with pytest.raises(magest.DataError, match="needs the fitted mixed model"):
        magest.study(LOUDNESS, mixed=False).plot(kind="exponents")
