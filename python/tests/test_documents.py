# SPDX-License-Identifier: MIT
"""Both documents through the package equal the tools' output for every example case; failures
carry the tools' error line."""

import gzip
import json
from pathlib import Path

import pytest

import ibt_telemetry as ibt


def example_cases(examples: Path):
    for line in (examples / "cases.txt").read_text().splitlines():
        if line:
            name, tool, recording, *args = line.split("\t")
            yield name, tool, examples / "recordings" / recording, args


def expected(examples: Path, name: str):
    base = examples / "expected" / name
    out = gzip.decompress((base.with_name(name + ".out.gz")).read_bytes())
    err = base.with_name(name + ".err").read_text()
    status = int(base.with_name(name + ".status").read_text())
    return out, err, status


def test_every_example_case(examples):
    checked = 0
    for name, tool, recording, args in example_cases(examples):
        out, err, status = expected(examples, name)
        last_line = err.rstrip("\n").split("\n")[-1]
        if tool == "sesscan":
            if status == 0:
                # sesscan adds a line feed after the document on standard output only.
                assert ibt.session_document(recording, raw=True) + b"\n" == out, name
                assert ibt.session_document(recording) == json.loads(out), name
            else:
                with pytest.raises(ibt.IbtError) as e:
                    ibt.session_document(recording, raw=True)
                assert e.value.line == last_line, name
        else:
            if not args[0].lstrip("-").isdigit():
                continue  # a lap "number" that is not one is the command line's concern
            number = int(args[0])
            if status == 0:
                assert ibt.lap_document(recording, number, raw=True) == out, name
            elif "not found or invalid" in err:
                with pytest.raises(ibt.LapNotFoundError) as e:
                    ibt.lap_document(recording, number)
                assert e.value.line == err, name
                assert e.value.kind == "lap_not_found"
                assert [f"  Lap {n}: {s:.3f}s" for n, s in e.value.laps] == err.splitlines()[1:]
            else:
                with pytest.raises(ibt.IbtError) as e:
                    ibt.lap_document(recording, number)
                assert e.value.line == last_line, name
        checked += 1
    assert checked >= 20


def test_documents_of_an_open_recording_equal_those_by_path(examples):
    path = examples / "recordings" / "two-laps-gps.ibt"
    with ibt.open(path) as rec:
        assert rec.session_document(raw=True) == ibt.session_document(path, raw=True)
        assert rec.lap_document(1, raw=True) == ibt.lap_document(path, 1, raw=True)
        with pytest.raises(ibt.LapNotFoundError):
            rec.lap_document(99)
    with ibt.open_bytes(path.read_bytes()) as rec:
        assert rec.lap_document(2) == ibt.lap_document(path, 2)
