"""magest's core compiled for Python (pybind11): the analysis, the reading and the study."""

from typing import Optional

import numpy as np
import numpy.typing as npt

version: str

class Error(Exception):
    """Any error magest reports, with magest's message."""

class DataError(Error, ValueError):
    """Data, a table or an option magest cannot take."""

class FileError(Error, OSError):
    """A file magest cannot open, read or write."""

def fit(stimulus: npt.NDArray[np.float64], rating: npt.NDArray[np.float64],
        threshold_fit: str = "specified") -> dict[str, object]:
    """The fields of magest-batch --json of one observer's points."""

def report(stimulus: npt.NDArray[np.float64], rating: npt.NDArray[np.float64], threshold_fit: str = "specified") -> str:
    """The report of one observer's points as the window writes it (LF line ends)."""

def read_table(path: str, encoding: Optional[str] = None, delimiter: Optional[str] = None,
               decimal_separator: Optional[str] = None) -> list[tuple[str, object]]:
    """A table's columns as magest-study reads them: float arrays (NaN missing) or lists of str (None missing)."""

def read_data_file(path: str, decimal_separator: Optional[str] = None) -> tuple[list[tuple[str, object]], str]:
    """A data file's Stimulus and Rating as the window loads them, and a warning (empty for none)."""

class StudyResults:
    """A study read and analysed by magest's core."""
    def observers(self) -> dict[str, list]: ...
    def pooled(self) -> dict[str, list]: ...
    def conditions(self) -> dict[str, list]: ...
    def comparisons(self) -> dict[str, list]: ...
    def mixed(self) -> Optional[dict[str, object]]: ...
    def mixed_model(self) -> Optional[dict[str, list]]: ...
    def points(self) -> dict[str, np.ndarray]: ...
    def summary(self) -> str: ...
    def save(self, folder: str, reports: bool = False, csv_encoding: str = "utf-8-bom", raw_text_cells: bool = False,
             graph_format: str = "png", size: str = "1200x800") -> None: ...

def study_of_table(path: str, options: list[tuple[str, str]]) -> StudyResults:
    """A table file read and analysed with magest-study's options (their names with --)."""

def study_of_columns(columns: list[tuple[str, Optional[np.ndarray], Optional[list[str]], Optional[np.ndarray]]],
                     name: str, options: list[tuple[str, str]]) -> StudyResults:
    """Columns in memory, (name, float64 numbers or None, levels or None, int32 codes or None), read and analysed."""
