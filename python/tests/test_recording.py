# SPDX-License-Identifier: MIT
"""Channels, values, laps and session information through the package."""

import numpy as np
import pytest

import ibt_telemetry as ibt


def test_channel_values_equal_what_the_session_document_carries(examples):
    path = examples / "recordings" / "two-laps-gps.ibt"
    document = ibt.session_document(path)
    with ibt.open(path) as rec:
        laps = {lap.number: lap for lap in rec.laps if lap.valid}
        values = rec.read(["Speed", "RPM", "Throttle", "LapDistPct", "Gear"])
        assert values["Gear"].dtype == np.int32
        for lap_object in document["laps"]:
            lap = laps[lap_object["lap_number"]]
            samples = lap_object["samples"]
            assert len(samples) == len(lap.records)
            span = slice(lap.first_record, lap.end_record)
            speed = values["Speed"][span]
            assert np.allclose([s["s"] for s in samples], speed, atol=0.005 + 1e-4)
            assert np.allclose([s["r"] for s in samples], values["RPM"][span], atol=0.5 + 1e-3)
            assert np.allclose([s["th"] for s in samples], values["Throttle"][span] * 10000,
                               atol=0.5 + 1e-3)
            assert np.allclose([s["d"] for s in samples], values["LapDistPct"][span] * 10000,
                               atol=0.5 + 1e-2)
            assert [s["g"] for s in samples] == list(values["Gear"][span])


def test_a_channel_read_whole_equals_one_record_at_a_time(generated):
    with ibt.open(generated) as rec:
        whole = rec.read(["SessionTime", "Speed", "Gear", "Lat"])
        step = max(1, rec.record_count // 500)
        for i in range(0, rec.record_count, step):
            one = rec.read(["SessionTime", "Speed", "Gear", "Lat"], first=i, count=1)
            for name, values in whole.items():
                assert one[name][0] == values[i], (name, i)
        # The same values converted to double, and through rec[name].
        assert np.array_equal(rec.read(["Speed"], as_double=True)["Speed"],
                              whole["Speed"].astype(np.float64))
        assert np.array_equal(rec["Gear"], whole["Gear"])


def test_metadata_of_a_generated_recording(generated):
    with ibt.open(generated) as rec:
        channels = rec.channels
        assert len(channels) > 100
        speed = channels["Speed"]
        assert (speed.unit, speed.type, speed.count, speed.dtype) == ("m/s", "float", 1,
                                                                      np.float32)
        assert channels["SessionTime"].unit == "s"
        assert channels["Lap"].type == "int"
        assert rec.header.record_count == rec.record_count == len(rec)
        info = rec.session_info
        assert info.track_name and info.car_name
        assert info.track_name in info.text
        arrays = [c for c in channels.values() if c.count > 1]
        for c in arrays[:3]:
            assert rec[c.name].shape == (rec.record_count, c.count)


def test_laps_and_the_records_of_one_lap(generated):
    with ibt.open(generated) as rec:
        laps = rec.laps
        assert [lap.number for lap in laps][:3] == [0, 1, 2]
        assert laps[-1].extractable is False  # the lap running at the end is never extracted
        lap1 = rec.lap(1)
        assert lap1.info.valid and lap1.info.extractable
        assert np.array_equal(lap1["Speed"], rec["Speed"][lap1.info.first_record:
                                                           lap1.info.end_record])
        document = rec.lap_document(1)
        assert document["sampleCount"] == len(lap1)
        with pytest.raises(ibt.LapNotFoundError) as e:
            rec.lap(42)
        assert [n for n, _ in e.value.laps] == [lap.number for lap in laps if lap.extractable]


def test_to_pandas(generated, monkeypatch):
    pd = pytest.importorskip("pandas")
    with ibt.open(generated) as rec:
        frame = rec.to_pandas(["Speed", "Gear", "SessionTime"])
        assert list(frame.columns) == ["Speed", "Gear", "SessionTime"]
        assert frame["Gear"].dtype == np.int32
        assert np.array_equal(frame["Speed"].to_numpy(), rec["Speed"])
        lap = rec.to_pandas(lap=1)
        info = rec.lap(1).info
        assert lap.index[0] == info.first_record and len(lap) == len(info.records)
        assert len(lap.columns) >= len(rec.channels)
        assert isinstance(lap, pd.DataFrame)
        array = next(c for c in rec.channels.values() if c.count > 1)
        wide = rec.to_pandas([array.name])
        assert list(wide.columns) == [f"{array.name}[{k}]" for k in range(array.count)]
        assert np.array_equal(wide.to_numpy(), rec[array.name])
        monkeypatch.setitem(__import__("sys").modules, "pandas", None)
        with pytest.raises(ImportError, match="needs pandas"):
            rec.to_pandas()
