"""What the Python package's tests share: the fixtures' folder, the programs' JSON read with each
number rounded once from the extended real to a float, and the build's programs when CTest names
the build (MAGEST_BUILD_DIR)."""

import json
import os
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = Path(__file__).resolve().parent / "fixtures"
EXAMPLES = ROOT / "examples"


def extended_to_float(text: str) -> float:
    """A JSON number of the programs (the shortest text of an 80-bit extended real) read as that
    extended real and rounded once to a double."""
    assert np.finfo(np.longdouble).nmant == 63, "the reference needs numpy's 80-bit long double"
    return float(np.longdouble(text))


def load_json(text: str):
    return json.loads(text, parse_float=extended_to_float)


def fixture_json(name: str):
    return load_json((FIXTURES / name).read_text(encoding="utf-8"))


def fixture_json_lines(name: str):
    return [load_json(line) for line in (FIXTURES / name).read_text(encoding="utf-8").splitlines()]


def same_value(got, want) -> bool:
    """Equal as the JSON has it: None for null, the same bool, int, str, or bit-equal float."""
    if want is None:
        return got is None or (isinstance(got, float) and np.isnan(got))
    if isinstance(want, bool):
        return bool(got) is want
    if isinstance(want, float):
        return isinstance(got, (float, np.floating)) and float(got) == want
    return got == want


def program(name: str):
    """The build's program (cli/NAME), or None when the build is not known."""
    build = os.environ.get("MAGEST_BUILD_DIR")
    path = Path(build) / "cli" / name if build else ROOT / "build" / "cli" / name
    return path if path.is_file() else None


@pytest.fixture
def needs_pandas():
    return pytest.importorskip("pandas")
