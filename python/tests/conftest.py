# SPDX-License-Identifier: MIT
"""Fixtures: the built tools, the example recordings and a generated recording. The test driver
(tests/capi/python_package) sets the environment variables; a test whose input is missing is
skipped with the reason."""

import os
import subprocess
from pathlib import Path

import pytest


def _env_path(name: str) -> Path:
    value = os.environ.get(name)
    if not value or not Path(value).exists():
        pytest.skip(f"{name} does not name an existing file or folder")
    return Path(value)


@pytest.fixture(scope="session")
def examples() -> Path:
    return _env_path("IBT_EXAMPLES_DIR")


@pytest.fixture(scope="session")
def bin_dir() -> Path:
    return _env_path("IBT_BIN_DIR")


@pytest.fixture(scope="session")
def generated(tmp_path_factory) -> Path:
    """Two flying laps with GPS, from the project's recording generator."""
    path = tmp_path_factory.mktemp("generated") / "two-laps.ibt"
    subprocess.run([str(_env_path("IBT_IBTGEN")), "--laps", "2", "--gps", "--seed", "5",
                    "--out", str(path)], check=True, capture_output=True)
    return path
