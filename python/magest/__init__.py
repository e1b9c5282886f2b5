"""magest for Python: power functions fitted to magnitude-estimation data.

The figures come from magest's core, compiled into :mod:`magest._core`: the same reading, the
same analysis in 80-bit extended precision and the same tables as the programs magest-batch and
magest-study, each figure rounded once from the extended real to a Python float.

- :func:`fit` analyses one observer's points (a :class:`Fit`, the fields of
  ``magest-batch --json``);
- :func:`read` reads a data file or a table as magest reads it;
- :func:`study` analyses a whole study from a DataFrame, a dict of arrays or a table file (a
  :class:`Study`, the tables of ``magest-study --out``).

Errors are :class:`Error`: :class:`DataError` (a ``ValueError``) for data, tables and options
magest cannot take, :class:`FileError` (an ``OSError``) for files it cannot open, read or write,
each with magest's message. Ctrl+C stops a long study between observers (``KeyboardInterrupt``).
"""

from __future__ import annotations

import math
import os
import warnings
from collections.abc import Mapping
from typing import Any, Optional, Sequence, Union

import numpy as np

from . import _core
from ._core import DataError, Error, FileError

try:
    import pandas as _pd
except ImportError:  # the tables are then dicts of numpy arrays
    _pd = None

__version__: str = _core.version.split(" ")[0]
__all__ = ["fit", "read", "study", "Fit", "Study", "MixedModel", "Error", "DataError", "FileError"]

ArrayLike = Union[Sequence[float], np.ndarray, Any]
# A table: a pandas DataFrame, or without pandas a dict of numpy arrays.
Table = Any


# ---- Tables out -------------------------------------------------------------------------------


def _array(values: list) -> np.ndarray:
    """A column's values as a numpy array: whole numbers as ints, bools as bools, other numbers
    as floats (NaN for None, as a CSV reader gives an empty cell), anything else as objects."""
    present = [v for v in values if v is not None]
    if len(present) == len(values) and all(isinstance(v, bool) for v in present):
        return np.array(values, dtype=bool)
    if len(present) == len(values) and all(isinstance(v, int) and not isinstance(v, bool) for v in present):
        return np.array(values, dtype=np.int64)
    if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in present):
        return np.array([np.nan if v is None else v for v in values], dtype=np.float64)
    return np.array(values, dtype=object)


def _table(columns: Mapping[str, list]) -> Table:
    """Columns {name: values} as a DataFrame, or a dict of numpy arrays without pandas."""
    if _pd is None:
        return {name: _array(values) for name, values in columns.items()}
    return _pd.DataFrame({name: _array(values) for name, values in columns.items()}, columns=list(columns))


def _named_table(columns: list) -> Table:
    """[(name, column)] as a table; a header may name two columns alike."""
    if _pd is None:
        return {name: np.asarray(column, dtype=None if isinstance(column, np.ndarray) else object)
                for name, column in columns}
    frame = _pd.DataFrame({i: column for i, (_, column) in enumerate(columns)})
    frame.columns = [name for name, _ in columns]
    return frame


# ---- Points in ----------------------------------------------------------------------------------


def _points(values: ArrayLike, name: str) -> np.ndarray:
    """One-dimensional finite numbers; DataError names what is wrong and where."""
    try:
        array = np.asarray(values, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise DataError(f"{name}: not numbers ({error})") from None
    if array.ndim != 1:
        raise DataError(f"{name}: one value per point is needed, not an array of shape {array.shape}")
    bad = np.flatnonzero(~np.isfinite(array))
    if bad.size:
        i = int(bad[0])
        what = "missing (None or NaN)" if np.isnan(array[i]) else "infinite"
        raise DataError(f"{name}: the value at index {i} is {what}")
    return np.ascontiguousarray(array)


# ---- One observer -------------------------------------------------------------------------------


class Fit:
    """One observer's points fitted as magest-batch fits a data file.

    Every field of ``magest-batch --json`` is an attribute of the same name (``EstK``,
    ``EstBeta``, ``EstTheta1``, ``PValue``, ``LRPValue``, ``Theta1Low95``, ...): a float, an int,
    a bool or a str, and None where the JSON has null.
    """

    NumData: int
    EstK: float
    EstBeta: float
    Sigma0: float
    LogLik0: float
    AIC0: float
    EstK1: float
    EstBeta1: float
    EstTheta1: float
    Sigma1: float
    LogLik1: float
    AIC1: float
    ChiSquare: Optional[float]
    PValue: Optional[float]
    LRStatistic: Optional[float]
    LRPValue: Optional[float]
    ThresholdFit: str
    Model2Identified: bool
    StatisticsNote: str

    def __init__(self, stimulus: np.ndarray, rating: np.ndarray, threshold_fit: str, fields: dict):
        self.stimulus = stimulus
        self.rating = rating
        self._threshold_fit = threshold_fit
        self._fields = fields
        self._report: Optional[str] = None
        self.__dict__.update(fields)

    def as_dict(self) -> dict:
        """The fields in the order of magest-batch's JSON line."""
        return dict(self._fields)

    def report(self) -> str:
        """The report as the window writes it (its text, with LF line ends); formatted when first
        asked for, by the same analysis run again."""
        if self._report is None:
            self._report = _core.report(self.stimulus, self.rating, self._threshold_fit)
        return self._report

    def plot(self, ax: Any = None) -> Any:
        """Draws the data and both curves on log axes, as the graph window does: the power
        function (thin) and the threshold power function (thick). Needs matplotlib; returns the
        axes."""
        ax = _axes(ax)
        ax.plot(self.stimulus, self.rating, "o", color="black", markersize=4, label="data")
        _draw_curves(ax, self._fields, min(self.stimulus), max(self.stimulus), "tab:blue", "")
        ax.set_xlabel("Stimulus")
        ax.set_ylabel("Rating")
        ax.legend()
        return ax

    def __repr__(self) -> str:
        return (f"Fit(NumData={self.NumData}, EstK={self.EstK!r}, EstBeta={self.EstBeta!r}, "
                f"EstK1={self.EstK1!r}, EstBeta1={self.EstBeta1!r}, EstTheta1={self.EstTheta1!r})")


def fit(stimulus: ArrayLike, rating: ArrayLike, threshold_fit: str = "specified") -> Fit:
    """Fits R = k·S^Beta and R = k1·(S − theta1)^Beta1 to one observer's points.

    ``stimulus`` and ``rating``: anything array-like of numbers, of one length, in the order of
    the trials. ``threshold_fit``: ``"specified"`` (the window's minimiser) or ``"global"`` (the
    least-squares minimum over theta1), as magest-batch's ``--threshold-fit``.

    Each number stands for the decimal its shortest text writes, as if read from a file, so the
    figures equal magest-batch's JSON for a file of the same points. Raises DataError for a
    missing or infinite value, unequal lengths, and the analysis's faults with magest's message
    (``a rating not positive (Invalid floating point operation)``).
    """
    s = _points(stimulus, "stimulus")
    r = _points(rating, "rating")
    if s.size != r.size:
        raise DataError(f"stimulus and rating have different lengths ({s.size} and {r.size})")
    return Fit(s, r, threshold_fit, _core.fit(s, r, threshold_fit))


# ---- Reading ------------------------------------------------------------------------------------


def read(path: Union[str, os.PathLike], *, data_file: bool = False, encoding: Optional[str] = None,
         delimiter: Optional[str] = None, decimal_separator: Optional[str] = None) -> Table:
    """Reads a table (or with ``data_file`` a data file of the window) as magest reads it.

    A table goes by magest-study's reading: its encoding (``"utf-8"``, ``"cp932"``), delimiter
    (``","``, ``";"``, ``"tab"``) and decimal separator (``"."``, ``","``) detected unless given;
    a column whose every cell is a number or missing (empty, NA, NaN, .) is floats with NaN,
    any other is texts with None for a missing cell. A data file goes by the window's load and
    calculate rules: the columns Stimulus and Rating (a header that suggests other columns gives
    a warning). A pandas DataFrame, or a dict of numpy arrays without pandas.
    """
    path = os.fspath(path)
    if data_file:
        if encoding is not None or delimiter is not None:
            raise DataError("encoding and delimiter apply to a table, not to a data file")
        columns, warning = _core.read_data_file(path, decimal_separator)
        if warning:
            warnings.warn(f"{path}: {warning}", stacklevel=2)
    else:
        columns = _core.read_table(path, encoding, delimiter, decimal_separator)
    return _named_table(columns)


# ---- A study ------------------------------------------------------------------------------------


def _codes(values: np.ndarray) -> tuple:
    """Texts as (levels, codes): codes 0-based into the levels, -1 for None or NaN."""
    if _pd is not None:
        codes, uniques = _pd.factorize(values)
        return [str(u) for u in uniques], np.asarray(codes, dtype=np.int32)
    values = np.asarray(values, dtype=object)
    missing = (values == None) | (values != values)  # noqa: E711 (elementwise None; NaN is not itself)
    codes = np.full(values.shape, -1, dtype=np.int32)
    levels, inverse = np.unique(values[~missing].astype(str), return_inverse=True)
    codes[~missing] = inverse
    return [str(level) for level in levels], codes


def _memory_column(name: str, values: Any) -> tuple:
    """A column for the core: (name, numbers, None, None) or (name, None, levels, codes)."""
    if _pd is not None and isinstance(values, _pd.Series):
        dtype = values.dtype
        if isinstance(dtype, _pd.CategoricalDtype):
            levels = [str(c) for c in dtype.categories]
            return (name, None, levels, values.cat.codes.to_numpy(dtype=np.int32))
        if _pd.api.types.is_numeric_dtype(dtype) and not _pd.api.types.is_bool_dtype(dtype):
            return (name, values.to_numpy(dtype=np.float64, na_value=np.nan), None, None)
        return (name, None, *_codes(values.to_numpy(dtype=object)))
    array = np.asarray(values)
    if array.ndim != 1:
        raise DataError(f"column {name!r}: one value per row is needed, not an array of shape {array.shape}")
    if array.dtype.kind in "fiu":
        return (name, array.astype(np.float64), None, None)
    return (name, None, *_codes(array))


def _memory_columns(data: Any) -> list:
    if _pd is not None and isinstance(data, _pd.DataFrame):
        return [_memory_column(str(name), data.iloc[:, i]) for i, name in enumerate(data.columns)]
    if isinstance(data, Mapping):
        return [_memory_column(str(name), values) for name, values in data.items()]
    raise TypeError(f"data must be a pandas DataFrame, a dict of arrays or a path, not {type(data).__name__}")


# The mixed model's tables: the JSON document's member of each, and its attribute here.
_MIXED_TABLES = {"FixedEffects": "fixed_effects", "RandomEffectsSD": "random_effects", "Correlations": "correlations",
                 "Exponents": "exponents", "ConditionTest": "condition_test"}


class MixedModel:
    """The mixed model of every judgement, as the JSON document's ``mixedModel``: the scalars
    ``Formula``, ``RandomEffects``, ``NumData``, ``Observers``, ``REMLCriterion``, ``SDResidual``,
    ``Singular``, ``Converged``, ``Note`` (and ``Fitted``: False when it was refused or failed,
    Note saying why), and the tables ``fixed_effects`` (the JSON's ``FixedEffects``),
    ``random_effects`` (``RandomEffectsSD``), ``correlations``, ``exponents`` and
    ``condition_test`` (one row, none without conditions), their columns the JSON's members,
    terms as R's lme4 and lmerTest name them."""

    Fitted: bool
    fixed_effects: Table
    random_effects: Table
    correlations: Table
    exponents: Table
    condition_test: Table

    def __init__(self, model: dict):
        for name, value in model.items():
            if name in _MIXED_TABLES:
                setattr(self, _MIXED_TABLES[name], _table(value))
            else:
                setattr(self, name, value)

    def __repr__(self) -> str:
        return f"MixedModel(Fitted={self.Fitted}, Formula={self.Formula!r}, Note={self.Note!r})"


class Study:
    """A study analysed as magest-study analyses it.

    ``observers`` (observers.csv), ``pooled`` (pooled.csv), ``conditions`` (the group summary of
    each condition, as the JSON document's ``conditions`` flattened: ``Beta.Mean``,
    ``PooledFit.EstBeta``, ...), ``comparisons`` (comparisons.csv: the conditions compared by
    observer, no rows without a condition column) and ``mixed_model`` (mixed-model.csv) are
    tables with the columns and values of the files, names as they are; ``mixed`` is the mixed
    model as the JSON document has it (a :class:`MixedModel`); both are None when the study was
    analysed with ``mixed=False``, as the JSON's ``mixedModel`` is null. ``summary`` is
    summary.txt's text (LF line ends).
    """

    def __init__(self, core: Any):
        self._core = core
        self._cache: dict = {}

    def _cached(self, name: str, make: Any) -> Any:
        if name not in self._cache:
            self._cache[name] = make()
        return self._cache[name]

    @property
    def observers(self) -> Table:
        return self._cached("observers", lambda: _table(self._core.observers()))

    @property
    def pooled(self) -> Table:
        return self._cached("pooled", lambda: _table(self._core.pooled()))

    @property
    def conditions(self) -> Table:
        return self._cached("conditions", lambda: _table(self._core.conditions()))

    @property
    def comparisons(self) -> Table:
        return self._cached("comparisons", lambda: _table(self._core.comparisons()))

    @property
    def mixed(self) -> Optional[MixedModel]:
        def make():
            model = self._core.mixed()
            return None if model is None else MixedModel(model)
        return self._cached("mixed", make)

    @property
    def mixed_model(self) -> Optional[Table]:
        def make():
            columns = self._core.mixed_model()
            return None if columns is None else _table(columns)
        return self._cached("mixed_model", make)

    @property
    def summary(self) -> str:
        return self._cached("summary", self._core.summary)

    def save(self, folder: Union[str, os.PathLike], *, reports: bool = False, csv_encoding: str = "utf-8-bom",
             raw_text_cells: bool = False, graph_format: str = "png", size: tuple = (1200, 800)) -> None:
        """Writes the files of ``magest-study --out FOLDER`` (with ``reports``: ``--reports``),
        byte for byte, as one set: observers.csv, pooled.csv, summary.txt, the pooled reports,
        comparisons.csv (with a condition column), study.png (or .svg), and with the mixed model
        mixed-model.csv and exponents.png. The pictures need magest's picture module (installed
        with the Debian package in /usr/lib/magest, or built beside the build's programs); without
        it nothing is written and DataError says why."""
        width, height = size
        self._core.save(os.fspath(folder), reports, csv_encoding, raw_text_cells, graph_format, f"{width}x{height}")

    def plot(self, ax: Any = None, kind: str = "study") -> Any:
        """Draws the study's picture on log axes: each observer's points in a light colour, the
        pooled geometric means, and per condition the power function (thin) and the threshold
        power function (thick) fitted to them. ``kind="exponents"`` draws exponents.png's
        picture instead: per condition each analysed observer's exponent Beta (grey points, an
        observer's points joined across conditions) and beside them the mixed model's exponent
        of the condition with its 95 % interval; it needs the fitted mixed model. Needs
        matplotlib; returns the axes."""
        if kind == "exponents":
            return self._plot_exponents(ax)
        if kind != "study":
            raise DataError(f'kind must be "study" or "exponents", not {kind!r}')
        ax = _axes(ax)
        points = self._core.points()
        observers = self._core.observers()
        conditions = self._core.conditions()
        pooled = self._core.pooled()
        names = conditions.get("Condition", [""])
        observer_condition = np.array(observers.get("Condition", [""] * len(observers["Observer"])), dtype=object)
        for i, condition in enumerate(names):
            colour = f"C{i}"
            mine = observer_condition[points["observer"]] == condition
            ax.plot(points["stimulus"][mine], points["rating"][mine], ".", color=colour, alpha=0.15, markersize=3)
            rows = [j for j, c in enumerate(pooled.get("Condition", [""] * len(pooled["Stimulus"]))) if c == condition]
            stimuli = [pooled["Stimulus"][j] for j in rows]
            ax.plot(stimuli, [pooled["GeoMean"][j] for j in rows], "o", color=colour, label=condition or "pooled")
            fields = {key.split(".", 1)[1]: values[i] for key, values in conditions.items() if key.startswith("PooledFit.")}
            if stimuli:
                _draw_curves(ax, fields, min(stimuli), max(stimuli), colour, condition)
        ax.set_xlabel("Stimulus")
        ax.set_ylabel("Rating")
        ax.legend()
        return ax

    def _plot_exponents(self, ax: Any) -> Any:
        model = self.mixed
        if model is None or not model.Fitted:
            raise DataError("the exponents' picture needs the fitted mixed model"
                            + (f" ({model.Note})" if model is not None and model.Note else ""))
        ax = _axes(ax, log=False)
        exponents = self._core.mixed()["Exponents"]
        names = exponents["Condition"]
        observers = self._core.observers()
        conditions = observers.get("Condition", [names[0]] * len(observers["Observer"]))
        joined: dict = {}
        for name, condition, beta in zip(observers["Observer"], conditions, observers["EstBeta"]):
            if beta is not None:
                joined.setdefault(name, []).append((names.index(condition), beta))
        for points in joined.values():
            at, betas = zip(*sorted(points))
            ax.plot(np.array(at) - 0.1, betas, "o-", color="grey", markersize=3, linewidth=0.8, alpha=0.7)
        at = np.arange(len(names)) + 0.15
        low, high = (np.array([np.nan if v is None else v for v in exponents[k]]) for k in ("Low95", "High95"))
        estimate = np.array(exponents["Estimate"])
        ax.errorbar(at, estimate, yerr=[estimate - low, high - estimate], fmt="D", color="black", capsize=4,
                    label="mixed model, 95 % interval")
        ax.set_xticks(np.arange(len(names)), names)
        ax.set_xlim(-0.5, len(names) - 0.5)
        ax.set_xlabel("Condition")
        ax.set_ylabel("Exponent")
        ax.legend()
        return ax


def study(data: Union[Table, Mapping, str, os.PathLike], observer: Optional[Union[str, int]] = None,
          stimulus: Optional[Union[str, int]] = None, rating: Optional[Union[str, int]] = None,
          condition: Optional[Union[str, int]] = None, fit: str = "points", normalize: str = "none",
          nonpositive: str = "error", threshold_fit: str = "specified", random_effects: Optional[str] = None,
          mixed: Union[bool, str] = True, jobs: Optional[int] = None, *, encoding: Optional[str] = None,
          delimiter: Optional[str] = None, decimal_separator: Optional[str] = None) -> Study:
    """Analyses a whole study as magest-study does.

    ``data``: a pandas DataFrame, a dict of arrays (one row per judgement) or the path of a table
    file (read with ``encoding``, ``delimiter``, ``decimal_separator`` as magest-study reads it).
    The columns are chosen by ``observer``, ``stimulus``, ``rating``, ``condition`` (a name or a
    1-based number) or found by their names as magest-study finds them. Numbers stand for the
    decimals their shortest texts write; a NaN or None cell is missing (the row is skipped and
    counted); texts and categories are read as the cells of a table.

    ``fit`` (``"points"``, ``"means"``), ``normalize`` (``"none"``, ``"modulus"``), ``nonpositive``
    (``"error"``, ``"drop"``), ``threshold_fit`` (``"specified"``, ``"global"``) and ``jobs`` (the
    observers analysed at once, default one per core) are magest-study's options, and so are
    ``mixed`` (True or ``"reml"``: the mixed model; False or ``"none"``: none) and
    ``random_effects`` (``"slope"``, ``"maximal"``; None: chosen from the design; refused
    without the mixed model). The analysis runs on the core's threads without the interpreter's
    lock; Ctrl+C stops it between observers with KeyboardInterrupt.
    """
    if isinstance(mixed, bool):
        mixed = "reml" if mixed else "none"
    options = [("--fit", fit), ("--normalize", normalize), ("--nonpositive", nonpositive),
               ("--threshold-fit", threshold_fit), ("--mixed", str(mixed))]
    for name, choice in (("--observer", observer), ("--stimulus", stimulus), ("--rating", rating),
                         ("--condition", condition), ("--jobs", jobs), ("--random-effects", random_effects)):
        if choice is not None:
            options.append((name, str(choice)))
    reading = (("--encoding", encoding), ("--delimiter", delimiter), ("--decimal-separator", decimal_separator))
    if isinstance(data, (str, os.PathLike)):
        options += [(name, value) for name, value in reading if value is not None]
        return Study(_core.study_of_table(os.fspath(data), options))
    if any(value is not None for _, value in reading):
        raise DataError("encoding, delimiter and decimal_separator apply to a table file, not to columns in memory")
    name = "DataFrame" if _pd is not None and isinstance(data, _pd.DataFrame) else "dict"
    return Study(_core.study_of_columns(_memory_columns(data), name, options))


# ---- Pictures -----------------------------------------------------------------------------------


def _axes(ax: Any, log: bool = True) -> Any:
    """The axes to draw on (new ones when None), both logarithmic unless not `log`."""
    try:
        import matplotlib.pyplot as plt
    except ImportError:
        raise ImportError("plot() needs matplotlib (Debian: python3-matplotlib)") from None
    if ax is None:
        _, ax = plt.subplots()
    if log:
        ax.set_xscale("log")
        ax.set_yscale("log")
    return ax


def _draw_curves(ax: Any, fields: Mapping, low: float, high: float, colour: str, label: str) -> None:
    """The power function (thin) and, above theta1, the threshold power function (thick) over
    [low, high], from the fields EstK, EstBeta, EstK1, EstBeta1, EstTheta1."""
    prefix = f"{label}: " if label else ""
    stimuli = np.geomspace(low, high, 200)
    k, beta = fields.get("EstK"), fields.get("EstBeta")
    if k is not None and beta is not None and not (isinstance(k, float) and math.isnan(k)):
        ax.plot(stimuli, k * stimuli**beta, "-", color=colour, linewidth=1, label=f"{prefix}R = k·S^Beta")
    k1, beta1, theta1 = fields.get("EstK1"), fields.get("EstBeta1"), fields.get("EstTheta1")
    if None not in (k1, beta1, theta1) and not any(math.isnan(v) for v in (k1, beta1, theta1)):
        above = stimuli[stimuli > theta1]
        ax.plot(above, k1 * (above - theta1)**beta1, "-", color=colour, linewidth=2.5,
                label=f"{prefix}R = k1·(S − theta1)^Beta1")
