# SPDX-License-Identifier: MIT
"""Errors: missing and damaged recordings, laps that do not exist, a closed recording, the
hostile recordings of the tools' robustness table; the choice of the library file per system."""

import os
import subprocess
from pathlib import Path

import pytest

import ibt_telemetry as ibt
from ibt_telemetry import _native


def test_a_missing_file(tmp_path):
    with pytest.raises(ibt.RecordingOsError) as e:
        ibt.open(tmp_path / "missing.ibt")
    assert e.value.kind == "os"
    assert e.value.line.startswith("Error: Os { code: 2, kind: NotFound")
    with pytest.raises(ibt.IbtError) as e2:
        ibt.session_document(tmp_path / "missing.ibt")
    assert e2.value.line == e.value.line


def test_a_damaged_recording(examples, tmp_path):
    cut = tmp_path / "cut.ibt"
    cut.write_bytes((examples / "recordings" / "two-laps-gps.ibt").read_bytes()[:-100])
    with ibt.open(cut) as rec:  # the headers are whole
        with pytest.raises(ibt.TruncatedRecordingError) as e:
            rec.read(["Speed"])
        assert e.value.line == ('Error: Error { kind: UnexpectedEof, message: '
                                '"failed to fill whole buffer" }')
    with pytest.raises(ibt.TruncatedRecordingError):
        ibt.session_document(cut)
    with pytest.raises(ibt.IbtError):
        ibt.open_bytes(b"not a recording")


def test_misuse_of_a_closed_recording(examples):
    rec = ibt.open(examples / "recordings" / "two-laps-gps.ibt")
    speed = rec["Speed"]
    rec.close()
    for use in (lambda: rec["Speed"], lambda: rec.laps, lambda: rec.channels,
                lambda: rec.session_info, rec.close, lambda: rec.session_document(raw=True)):
        with pytest.raises(ibt.ClosedRecordingError):
            use()
    assert len(speed) > 0  # arrays read before stay valid


def test_arguments_the_library_refuses(examples):
    with ibt.open(examples / "recordings" / "two-laps-gps.ibt") as rec:
        with pytest.raises(ibt.InvalidArgumentError):
            rec["NoSuchChannel"]
        with pytest.raises(ValueError):
            rec.read(["Speed"], first=rec.record_count, count=1)
        with pytest.raises(ibt.InvalidArgumentError):
            rec.read(["Speed"], first=-1)


def test_hostile_recordings(tmp_path):
    writer = os.environ.get("IBT_HOSTILE_WRITER")
    if not writer:
        pytest.skip("IBT_HOSTILE_WRITER is not set")
    subprocess.run([writer, str(tmp_path)], check=True)
    for line in (tmp_path / "cases.tsv").read_text().splitlines():
        file, name, lap, s_status, s_line, r_status, r_line = line.split("\t")
        path = tmp_path / file
        before = path.read_bytes()
        if s_status == "0":
            ibt.session_document(path, raw=True)
        else:
            with pytest.raises(ibt.IbtError) as e:
                ibt.session_document(path, raw=True)
            assert e.value.line == s_line, name
        if r_status == "0":
            ibt.lap_document(path, int(lap), raw=True)
        else:
            with pytest.raises(ibt.IbtError) as e:
                ibt.lap_document(path, int(lap), raw=True)
            assert e.value.line.rstrip("\n").split("\n")[-1] == r_line, name
        try:
            with ibt.open(path) as rec:
                for names in (list(rec.channels)[:50],):
                    try:
                        rec.read(names, count=min(rec.record_count, 2000))
                    except ibt.IbtError:
                        pass
                for part in (lambda: rec.laps, lambda: rec.session_info, lambda: rec.header):
                    try:
                        part()
                    except ibt.IbtError:
                        pass
        except ibt.IbtError as e:
            assert e.line, name
        assert path.read_bytes() == before, f"{name}: the recording was changed"


@pytest.mark.parametrize("system, name", [
    ("Linux", "libibt_telemetry.so.1"),
    ("Windows", "ibt_telemetry.dll"),
    ("Darwin", "libibt_telemetry.1.dylib"),
])
def test_library_file_per_system(system, name, monkeypatch):
    monkeypatch.delenv("IBT_TELEMETRY_LIBRARY", raising=False)
    assert _native.library_file_name(system) == name
    assert _native.library_path(system) == Path(_native.__file__).resolve().parent / name
    monkeypatch.setenv("IBT_TELEMETRY_LIBRARY", "/elsewhere/lib.so")
    assert _native.library_path(system) == Path("/elsewhere/lib.so")


def test_the_installed_wheel_carries_the_library():
    assert _native.library_path().is_file()
    assert "site-packages" in str(_native.library_path()) or os.environ.get("IBT_TELEMETRY_LIBRARY")
