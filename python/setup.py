"""The pip build of magest's compiled part, magest._core: the bindings in src/ and the core's
sources from the checkout beside this folder (the libraries platform, widgets, numerics,
analysis, tables, study, graph and results: every .cpp of their folders), compiled as C++20 with
the project's floating-point flags and linked with NLopt. The CMake build makes the same module
for the tests (python/CMakeLists.txt)."""

import os
import re
import subprocess
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
CORE_FOLDERS = ["platform", "platform/widgets", "numerics", "analysis", "tables", "study", "graph", "results"]


def version_source(build: Path) -> Path:
    """platform's Version.cpp as cmake/WriteVersion.cmake writes it: the project's version and the
    commit when the checkout is a git repository."""
    version = re.search(r"project\(magest VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
    try:
        commit = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short=7", "HEAD"], capture_output=True,
                                text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        commit = ""
    text = f"{version} (commit {commit})" if commit else version
    build.mkdir(parents=True, exist_ok=True)
    path = build / "Version.cpp"
    path.write_text('#include "platform/Version.h"\n\nnamespace Platform {\n\n'
                    f'std::string_view ProjectVersion() {{ return "{version}"; }}\n'
                    f'std::string_view VersionText() {{ return "{text}"; }}\n\n}}  // namespace Platform\n')
    return path


def sources() -> list:
    core = [p for folder in CORE_FOLDERS for p in sorted((ROOT / folder).glob("*.cpp"))]
    bindings = sorted((HERE / "src").glob("*.cpp"))
    generated = [version_source(HERE / "build" / "generated")]
    # setuptools takes paths relative to this folder only (the core's as ../FOLDER/NAME.cpp).
    return [os.path.relpath(p, HERE) for p in bindings + core + generated]


ParallelCompile("MAGEST_BUILD_JOBS", default=0).install()

module = Pybind11Extension(
    "magest._core",
    sources(),
    cxx_std=20,
    include_dirs=[str(ROOT)],
    # The order of operations written is the order computed: no fused multiply-adds, no fast-math.
    extra_compile_args=["-ffp-contract=off", "-fno-fast-math", "-pthread"],
    extra_link_args=["-pthread"],
    libraries=["nlopt", "dl"],
    # The picture module where the Debian package installs it, by its path from /usr/bin/python3.
    define_macros=[("MAGEST_PICTURES_FROM_PROGRAM", '"../lib/magest/"')],
)

setup(ext_modules=[module], cmdclass={"build_ext": build_ext})
