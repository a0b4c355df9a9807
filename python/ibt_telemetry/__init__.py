# SPDX-License-Identifier: MIT
"""IBT telemetry recordings in Python: every channel as a NumPy array, the laps, and the session
and lap documents of sesscan and runpick.

    import ibt_telemetry as ibt

    with ibt.open("session.ibt") as rec:
        speed = rec["Speed"]                 # a NumPy array, one value per record
        for lap in rec.laps:
            print(lap.number, lap.lap_time_ms, lap.valid)
        best = rec.lap(2)                    # the records of lap 2, as runpick extracts it
        frame = rec.to_pandas(["Speed", "Throttle", "Brake"], lap=2)

    document = ibt.session_document("session.ibt")      # sesscan's document, parsed
    raw = ibt.lap_document("session.ibt", 2, raw=True)   # runpick's bytes, exactly

Every error is an IbtError (kind, the tools' error line in `line`); a closed recording raises
ClosedRecordingError, a lap that runpick does not extract LapNotFoundError.

The package calls the library's C interface through ctypes; it needs NumPy, and pandas for
to_pandas() only.
"""

from __future__ import annotations

import ctypes
import json
import os
import re
from dataclasses import dataclass, field
from typing import Any, Dict, Iterable, Iterator, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _native

__all__ = [
    "open",
    "open_bytes",
    "session_document",
    "lap_document",
    "Recording",
    "Channel",
    "Lap",
    "LapRecords",
    "Header",
    "SessionInfo",
    "IbtError",
    "RecordingOsError",
    "TruncatedRecordingError",
    "InvalidRecordingError",
    "LapNotFoundError",
    "ClosedRecordingError",
    "InvalidArgumentError",
]

__version__ = "2.0.0"

PathLike = Union[str, "os.PathLike[str]"]


# ---- Errors ---------------------------------------------------------------------------------


class IbtError(Exception):
    """Every error of this package.

    kind: a short name of the error ("os", "unexpected_eof", "invalid_data", "lap_not_found",
    "closed", "invalid_argument", ...); line: the error line the tools print for the same failure
    ("Error: ..."), or the library's message for an error of the interface's use.
    """

    kind: str = "error"

    def __init__(self, line: str) -> None:
        super().__init__(line)
        self.line = line


class RecordingOsError(IbtError):
    """The system refused a file operation (a missing file, no permission)."""

    kind = "os"


class TruncatedRecordingError(IbtError):
    """The recording ends before what its headers announce."""

    kind = "unexpected_eof"


class InvalidRecordingError(IbtError):
    """The recording contradicts itself (a negative length, a channel outside the record)."""

    kind = "invalid_data"


class LapNotFoundError(IbtError):
    """runpick does not extract the lap asked for. `laps` holds the laps it offers, as
    (number, seconds) pairs, and `line` runpick's whole listing."""

    kind = "lap_not_found"

    def __init__(self, line: str) -> None:
        super().__init__(line)
        self.laps: List[Tuple[int, float]] = [
            (int(n), float(s)) for n, s in re.findall(r"^  Lap (-?\d+): ([0-9.]+)s$", line, re.M)
        ]


class ClosedRecordingError(IbtError):
    """The recording was closed."""

    kind = "closed"


class InvalidArgumentError(IbtError, ValueError):
    """An argument the library cannot take (an unknown channel, a record range outside the
    recording)."""

    kind = "invalid_argument"


class _OtherError(IbtError):
    kind = "other"


_ERRORS = {
    _native.IBT_ERROR_INVALID_ARGUMENT: InvalidArgumentError,
    _native.IBT_ERROR_INVALID_HANDLE: ClosedRecordingError,
    _native.IBT_ERROR_OS: RecordingOsError,
    _native.IBT_ERROR_UNEXPECTED_EOF: TruncatedRecordingError,
    _native.IBT_ERROR_INVALID_DATA: InvalidRecordingError,
    _native.IBT_ERROR_LAP_NOT_FOUND: LapNotFoundError,
}


def _check(status: int) -> None:
    if status != _native.IBT_OK:
        lib = _native.library()
        message = lib.ibt_last_error().decode("utf-8", "replace")
        raise _ERRORS.get(status, _OtherError)(message)


def _text(value: Optional[bytes]) -> str:
    return (value or b"").decode("utf-8", "replace")


# ---- Plain records ---------------------------------------------------------------------------

# NumPy types of the recording's type codes: char, bool, int, bitfield, float, double.
_DTYPES = {0: np.dtype(np.uint8), 1: np.dtype(np.bool_), 2: np.dtype(np.int32),
           3: np.dtype(np.uint32), 4: np.dtype(np.float32), 5: np.dtype(np.float64)}
_TYPE_NAMES = {0: "char", 1: "bool", 2: "int", 3: "bitfield", 4: "float", 5: "double"}


@dataclass(frozen=True)
class Channel:
    """One channel of a recording: its name, unit and description as the recording stores them,
    its type ("char", "bool", "int", "bitfield", "float", "double"), the number of values per
    record (more than 1 for an array channel), and the NumPy type its values read as."""

    index: int
    name: str
    unit: str
    description: str
    type: str
    count: int
    dtype: Optional[np.dtype]
    offset: int
    readable: bool


@dataclass(frozen=True)
class Lap:
    """A lap as sesscan finds it: records first_record up to (not including) end_record, its
    times in seconds, its time in milliseconds (truncated), whether it is valid (more than 10 s
    and less than 600 s), and whether runpick extracts it when asked for its number."""

    number: int
    first_record: int
    end_record: int
    start_time: float
    end_time: float
    lap_time_ms: int
    valid: bool
    extractable: bool

    @property
    def records(self) -> range:
        """The record indices of the lap."""
        return range(self.first_record, self.end_record)


@dataclass(frozen=True)
class Header:
    """The values of the recording's header, as stored."""

    version: int
    tick_rate: int
    session_info_length: int
    session_info_offset: int
    channel_count: int
    channel_header_offset: int
    record_length: int
    data_offset: int
    record_count: int


@dataclass(frozen=True)
class SessionInfo:
    """The session information: the whole text (UTF-8) and the values the tools take from it."""

    text: str
    track_name: str
    track_config: str
    track_id: int
    track_length_km: float
    car_name: str
    car_id: int
    session_type: str
    air_temp_c: float
    track_temp_c: float
    sector_boundaries: Tuple[float, ...] = field(default_factory=tuple)


# ---- Recordings ------------------------------------------------------------------------------


class Recording:
    """An open recording. Use it as a context manager, or call close().

    rec["Speed"] gives a channel's values for every record as a NumPy array in the channel's
    own type (2-D, records x values, for an array channel); read() gives several channels in one
    pass over the records.
    """

    def __init__(self, handle: _native.Recording, name: str) -> None:
        self._handle = handle
        self._name = name
        self._channels: Optional[Dict[str, Channel]] = None
        self._closed = False

    # Life cycle.

    def close(self) -> None:
        """Closes the recording; closing it again raises ClosedRecordingError."""
        status = _native.library().ibt_close(self._handle)
        self._closed = True
        _check(status)

    def __enter__(self) -> "Recording":
        return self

    def __exit__(self, *exc: object) -> None:
        try:
            self.close()
        except ClosedRecordingError:
            pass

    def __del__(self) -> None:
        # A recording dropped without close() gives its handle back.
        try:
            if not getattr(self, "_closed", True):
                _native.library().ibt_close(self._handle)
        except Exception:
            pass

    def __repr__(self) -> str:
        return f"<ibt_telemetry.Recording {self._name!r}>"

    # Header and session information.

    @property
    def header(self) -> Header:
        """The header values."""
        h = _native.Header()
        _check(_native.library().ibt_get_header(self._handle, ctypes.byref(h)))
        return Header(*(getattr(h, name) for name, _ in _native.Header._fields_))

    @property
    def record_count(self) -> int:
        """The number of records (the header's count; 0 when it is negative)."""
        n = ctypes.c_uint64()
        _check(_native.library().ibt_record_count(self._handle, ctypes.byref(n)))
        return n.value

    def __len__(self) -> int:
        return self.record_count

    @property
    def session_info(self) -> SessionInfo:
        """The session information text and the values parsed from it."""
        lib = _native.library()
        text = ctypes.c_void_p()
        size = ctypes.c_size_t()
        _check(lib.ibt_session_text(self._handle, ctypes.byref(text), ctypes.byref(size)))
        decoded = ctypes.string_at(text, size.value).decode("utf-8", "replace") if size.value else ""
        v = _native.SessionValues()
        _check(lib.ibt_session_values_get(self._handle, ctypes.byref(v)))
        return SessionInfo(
            text=decoded,
            track_name=_text(v.track_name),
            track_config=_text(v.track_config),
            track_id=v.track_id,
            track_length_km=v.track_length_km,
            car_name=_text(v.car_name),
            car_id=v.car_id,
            session_type=_text(v.session_type),
            air_temp_c=v.air_temp_c,
            track_temp_c=v.track_temp_c,
            sector_boundaries=tuple(v.sector_boundaries[i] for i in range(v.sector_count)),
        )

    # Channels.

    @property
    def channels(self) -> Dict[str, Channel]:
        """Every channel by name, in the order of the recording (the first of two channels with
        one name wins)."""
        if self._channels is None:
            lib = _native.library()
            n = ctypes.c_size_t()
            _check(lib.ibt_channel_count(self._handle, ctypes.byref(n)))
            channels: Dict[str, Channel] = {}
            info = _native.Channel()
            for i in range(n.value):
                _check(lib.ibt_channel_info(self._handle, i, ctypes.byref(info)))
                c = Channel(i, _text(info.name), _text(info.unit), _text(info.description),
                            _TYPE_NAMES.get(info.type, f"type {info.type}"), info.count,
                            _DTYPES.get(info.type), info.offset, bool(info.readable))
                channels.setdefault(c.name, c)
            self._channels = channels
        else:
            # A closed recording still says so.
            self.record_count
        return self._channels

    def __contains__(self, name: object) -> bool:
        return name in self.channels

    def __iter__(self) -> Iterator[str]:
        return iter(self.channels)

    def _channel(self, name: str) -> Channel:
        c = self.channels.get(name)
        if c is None:
            raise InvalidArgumentError(f"no channel named {name}")
        if not c.readable or c.dtype is None:
            raise InvalidRecordingError(f"channel {name} does not lie inside a record")
        return c

    def _range(self, first: int, count: Optional[int]) -> Tuple[int, int]:
        total = self.record_count
        if count is None:
            count = max(total - first, 0)
        if first < 0 or count < 0:
            raise InvalidArgumentError("first and count must not be negative")
        return first, count

    def read(self, names: Optional[Iterable[str]] = None, first: int = 0,
             count: Optional[int] = None, as_double: bool = False) -> Dict[str, np.ndarray]:
        """Several channels (all when names is None) for records first .. first+count-1 (to the
        end when count is None), in one pass over the records. Each array is in the channel's own
        type, or float64 with as_double; an array channel gives a 2-D array (records x values)."""
        chosen = [self._channel(n) for n in (self.channels if names is None else names)]
        first, count = self._range(first, count)
        arrays: Dict[str, np.ndarray] = {}
        reads = (_native.ChannelRead * max(len(chosen), 1))()
        for i, c in enumerate(chosen):
            dtype = np.dtype(np.float64) if as_double else c.dtype
            shape = (count,) if c.count == 1 else (count, c.count)
            a = np.empty(shape, dtype=dtype)
            arrays[c.name] = a
            reads[i] = _native.ChannelRead(c.index, _native.IBT_AS_DOUBLE if as_double else
                                           _native.IBT_AS_STORED, a.ctypes.data, a.nbytes)
        _check(_native.library().ibt_read_channels(self._handle, reads, len(chosen), first, count))
        return arrays

    def __getitem__(self, name: str) -> np.ndarray:
        """The values of one channel for every record."""
        return self.read([name])[name]

    # Laps.

    @property
    def laps(self) -> List[Lap]:
        """The laps as sesscan finds them, in file order (the lap running at the end included)."""
        lib = _native.library()
        n = ctypes.c_size_t()
        status = lib.ibt_laps(self._handle, None, 0, ctypes.byref(n))
        if status != _native.IBT_ERROR_BUFFER_TOO_SMALL:
            _check(status)
        laps = (_native.Lap * max(n.value, 1))()
        _check(lib.ibt_laps(self._handle, laps, n.value, ctypes.byref(n)))
        return [Lap(l.number, l.first_record, l.end_record, l.start_time, l.end_time,
                    l.lap_time_ms, bool(l.valid), bool(l.extractable)) for l in laps[:n.value]]

    def _extracted_lap(self, number: int) -> Lap:
        for lap in self.laps:
            if lap.number == number and lap.extractable:
                return lap
        # The library's own listing and status.
        self.lap_document(number, raw=True)
        raise LapNotFoundError(f"Lap {number} not found or invalid.")  # not reached

    def lap(self, number: int) -> "LapRecords":
        """The records of lap `number` as runpick extracts it (the first valid lap with that
        number); LapNotFoundError when runpick does not extract it."""
        return LapRecords(self, self._extracted_lap(number))

    # pandas.

    def to_pandas(self, channels: Optional[Sequence[str]] = None,
                  lap: Optional[int] = None) -> "Any":
        """A pandas DataFrame of the channels (all when None), one row per record (the index is
        the record number), for the whole recording or for the lap runpick extracts as `lap`.
        Array channels become one column per value ("Name[0]", "Name[1]", ...). Needs pandas."""
        try:
            import pandas as pd
        except ImportError as e:
            raise ImportError("to_pandas() needs pandas: install pandas "
                              "(on Debian: apt install python3-pandas)") from e
        first, count = 0, None
        if lap is not None:
            chosen_lap = self._extracted_lap(lap)
            first, count = chosen_lap.first_record, chosen_lap.end_record - chosen_lap.first_record
        return _frame(pd, self, list(self.channels) if channels is None else list(channels),
                      *self._range(first, count))

    # Documents.

    def session_document(self, raw: bool = False) -> Union[Dict[str, Any], bytes]:
        """sesscan's session document of this recording: parsed, or with raw=True the exact
        bytes `sesscan --output` writes."""
        data = _collect(lambda fn: _native.library().ibt_session_document(self._handle, fn, None))
        return data if raw else json.loads(data)

    def lap_document(self, number: int, raw: bool = False) -> Union[Dict[str, Any], bytes]:
        """runpick's lap document of lap `number`: parsed, or with raw=True the exact bytes
        runpick writes on standard output."""
        data = _collect(lambda fn: _native.library().ibt_lap_document(self._handle, number, fn,
                                                                      None))
        return data if raw else json.loads(data)


class LapRecords:
    """The records of one lap: lap_records["Speed"] is the channel's values over the lap;
    read() and to_pandas() as on the recording."""

    def __init__(self, recording: Recording, lap: Lap) -> None:
        self.recording = recording
        self.info = lap

    def __len__(self) -> int:
        return self.info.end_record - self.info.first_record

    def read(self, names: Optional[Iterable[str]] = None,
             as_double: bool = False) -> Dict[str, np.ndarray]:
        """Several channels (all when None) over the lap, in one pass."""
        return self.recording.read(names, self.info.first_record, len(self), as_double)

    def __getitem__(self, name: str) -> np.ndarray:
        return self.read([name])[name]

    def to_pandas(self, channels: Optional[Sequence[str]] = None) -> "Any":
        """A DataFrame of the lap's records (see Recording.to_pandas)."""
        return self.recording.to_pandas(channels, lap=self.info.number)

    def __repr__(self) -> str:
        return f"<ibt_telemetry.LapRecords lap {self.info.number}, {len(self)} records>"


def _frame(pd: Any, rec: Recording, names: List[str], first: int, count: int) -> Any:
    """One pass over the records into one block per NumPy type, which pandas takes without a
    copy; the columns in the recording's order."""
    chosen = [rec._channel(n) for n in names]
    groups: Dict[np.dtype, List[Channel]] = {}
    for c in chosen:
        groups.setdefault(c.dtype, []).append(c)
    blocks = {}
    reads = (_native.ChannelRead * max(len(chosen), 1))()
    i = 0
    for dtype, members in groups.items():
        width = sum(c.count for c in members)
        block = np.empty((width, count), dtype=dtype)  # one row per column of the frame
        row = 0
        columns = []
        for c in members:
            # An array channel's values interleave per record: its rows are written as one
            # records x values block and transposed in place below.
            target = block[row:row + c.count]
            if c.count == 1:
                reads[i] = _native.ChannelRead(c.index, _native.IBT_AS_STORED, target.ctypes.data,
                                               target.nbytes)
                columns.append(c.name)
            else:
                scratch = np.empty((count, c.count), dtype=dtype)
                reads[i] = _native.ChannelRead(c.index, _native.IBT_AS_STORED,
                                               scratch.ctypes.data, scratch.nbytes)
                blocks.setdefault("_arrays", []).append((target, scratch))
                columns.extend(f"{c.name}[{k}]" for k in range(c.count))
            row += c.count
            i += 1
        blocks[dtype] = (block, columns)
    _check(_native.library().ibt_read_channels(rec._handle, reads, len(chosen), first, count))
    for target, scratch in blocks.pop("_arrays", []):
        target[...] = scratch.T
    index = pd.RangeIndex(first, first + count, name="record")
    order: List[str] = []
    for c in chosen:
        order.extend([c.name] if c.count == 1 else [f"{c.name}[{k}]" for k in range(c.count)])
    position = {name: i for i, name in enumerate(order)}
    try:
        return _frame_of_blocks(pd, blocks, position, order, index)
    except Exception:  # another pandas: its public constructors, at the cost of a copy
        frames = [pd.DataFrame(block.T, columns=columns, index=index, copy=False)
                  for block, columns in blocks.values()]
        if not frames:
            return pd.DataFrame(index=index)
        frame = frames[0] if len(frames) == 1 else pd.concat(frames, axis=1, copy=False)
        return frame[order] if list(frame.columns) != order else frame


def _frame_of_blocks(pd: Any, blocks: Dict[Any, Any], position: Dict[str, int],
                     order: List[str], index: Any) -> Any:
    """A DataFrame that holds the blocks as they are, one per type, each column at its place
    (pandas' interface for libraries that build frames, pandas.core.internals.api)."""
    from pandas.core.internals import BlockManager
    from pandas.core.internals.api import make_block

    made = [make_block(block, placement=np.array([position[c] for c in columns]), ndim=2)
            for block, columns in blocks.values()]
    manager = BlockManager(made, [pd.Index(order), index])
    from_manager = getattr(pd.DataFrame, "_from_mgr", None)
    return from_manager(manager, manager.axes) if from_manager else pd.DataFrame(manager)


def _collect(call: Any) -> bytes:
    """Runs a document call with a write callback and returns the bytes written."""
    parts: List[bytes] = []

    def write(_context: Any, data: Any, size: int) -> int:
        parts.append(ctypes.string_at(data, size))
        return 0

    _check(call(_native.WRITE_FN(write)))
    return b"".join(parts)


# ---- Functions -----------------------------------------------------------------------------------


def open(path: PathLike) -> Recording:  # noqa: A001 - the package's front door, as io.open
    """Opens a recording by path; use the result as a context manager."""
    handle = _native.Recording()
    _check(_native.library().ibt_open(_path_bytes(path), ctypes.byref(handle)))
    return Recording(handle, os.fspath(path))


def open_bytes(data: bytes) -> Recording:
    """Opens a recording held in memory (the bytes are copied)."""
    handle = _native.Recording()
    buffer = bytes(data)
    _check(_native.library().ibt_open_memory(buffer, len(buffer), ctypes.byref(handle)))
    return Recording(handle, "<memory>")


def _path_bytes(path: PathLike) -> bytes:
    """A path as the library takes it: the file system's bytes, UTF-8 on Windows."""
    return os.fsencode(os.fspath(path)) if os.name != "nt" else os.fspath(path).encode("utf-8")


def session_document(path: PathLike, raw: bool = False) -> Union[Dict[str, Any], bytes]:
    """sesscan's session document of the recording at path: parsed, or with raw=True the exact
    bytes `sesscan --output` writes. A failure raises the IbtError of sesscan's error line."""
    data = _collect(lambda fn: _native.library().ibt_session_document_file(_path_bytes(path), fn,
                                                                           None))
    return data if raw else json.loads(data)


def lap_document(path: PathLike, number: int, raw: bool = False) -> Union[Dict[str, Any], bytes]:
    """runpick's lap document of lap `number` of the recording at path: parsed, or with raw=True
    the exact bytes runpick writes on standard output. LapNotFoundError (with the laps runpick
    offers) when runpick does not extract the lap."""
    data = _collect(lambda fn: _native.library().ibt_lap_document_file(_path_bytes(path), number,
                                                                       fn, None))
    return data if raw else json.loads(data)
