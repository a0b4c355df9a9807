# SPDX-License-Identifier: MIT
"""The README's Python examples, run as written on a generated recording named session.ibt."""

import os
import re
import runpy
from pathlib import Path

import pytest


def readme_examples():
    source = os.environ.get("IBT_SOURCE_DIR")
    if not source:
        pytest.skip("IBT_SOURCE_DIR is not set")
    text = (Path(source) / "README.md").read_text()
    section = text[text.index("\n## Python\n"):]
    section = section[:section.index("\n## ", 1)]
    return re.findall(r"```python\n(.*?)```", section, re.S)


def test_readme_python_examples(generated, tmp_path, monkeypatch, capsys):
    examples = readme_examples()
    assert len(examples) >= 4
    (tmp_path / "session.ibt").symlink_to(generated)
    monkeypatch.chdir(tmp_path)
    for i, code in enumerate(examples):
        script = tmp_path / f"example{i}.py"
        script.write_text(code)
        runpy.run_path(str(script), run_name="__main__")
    out = capsys.readouterr().out
    assert re.search(r"lap 1: \d+\.\d{3} s, top speed \d+\.\d km/h", out)
    assert re.search(r"laps runpick offers: \[\(.*\(1, \d+\.\d+\)", out)
    assert (tmp_path / "best-lap.png").stat().st_size > 10000
    header = (tmp_path / "lap1.csv").read_text().split("\n", 1)[0].split(",")
    assert header[0] == "record" and "Speed" in header and len(header) > 100
