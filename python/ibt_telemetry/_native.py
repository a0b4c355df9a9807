# SPDX-License-Identifier: MIT
"""The C interface of the shared library, declared for ctypes.

Nothing here is public: the package's functions wrap these calls and turn their statuses into
exceptions.
"""

from __future__ import annotations

import ctypes
import os
import platform
from pathlib import Path

IBT_OK = 0
IBT_ERROR_INVALID_ARGUMENT = 1
IBT_ERROR_INVALID_HANDLE = 2
IBT_ERROR_OS = 3
IBT_ERROR_UNEXPECTED_EOF = 4
IBT_ERROR_INVALID_DATA = 5
IBT_ERROR_LAP_NOT_FOUND = 6
IBT_ERROR_BUFFER_TOO_SMALL = 7
IBT_ERROR_CALLBACK = 8
IBT_ERROR_OUT_OF_MEMORY = 9
IBT_ERROR_INTERNAL = 10

IBT_AS_STORED = 0
IBT_AS_DOUBLE = 1


def library_file_name(system: str) -> str:
    """The file name of the shared library on a system named as platform.system() names it."""
    if system == "Windows":
        return "ibt_telemetry.dll"
    if system == "Darwin":
        return "libibt_telemetry.1.dylib"
    return "libibt_telemetry.so.1"


def library_path(system: str | None = None) -> Path:
    """The shared library this package loads: IBT_TELEMETRY_LIBRARY when it is set, otherwise the
    file shipped beside this module."""
    override = os.environ.get("IBT_TELEMETRY_LIBRARY")
    if override:
        return Path(override)
    return Path(__file__).resolve().parent / library_file_name(system or platform.system())


class Recording(ctypes.Structure):
    _fields_ = [("id", ctypes.c_uint64)]


class Header(ctypes.Structure):
    _fields_ = [
        ("version", ctypes.c_int32),
        ("tick_rate", ctypes.c_int32),
        ("session_info_length", ctypes.c_int64),
        ("session_info_offset", ctypes.c_int64),
        ("channel_count", ctypes.c_int64),
        ("channel_header_offset", ctypes.c_int64),
        ("record_length", ctypes.c_int64),
        ("data_offset", ctypes.c_int64),
        ("record_count", ctypes.c_int32),
    ]


class SessionValues(ctypes.Structure):
    _fields_ = [
        ("track_name", ctypes.c_char_p),
        ("track_config", ctypes.c_char_p),
        ("track_id", ctypes.c_int32),
        ("track_length_km", ctypes.c_float),
        ("car_name", ctypes.c_char_p),
        ("car_id", ctypes.c_int32),
        ("session_type", ctypes.c_char_p),
        ("air_temp_c", ctypes.c_float),
        ("track_temp_c", ctypes.c_float),
        ("sector_boundaries", ctypes.POINTER(ctypes.c_float)),
        ("sector_count", ctypes.c_size_t),
    ]


class Channel(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("unit", ctypes.c_char_p),
        ("description", ctypes.c_char_p),
        ("type", ctypes.c_int32),
        ("count", ctypes.c_int32),
        ("offset", ctypes.c_int64),
        ("value_size", ctypes.c_size_t),
        ("readable", ctypes.c_int32),
    ]


class ChannelRead(ctypes.Structure):
    _fields_ = [
        ("channel", ctypes.c_size_t),
        ("form", ctypes.c_int32),
        ("dst", ctypes.c_void_p),
        ("dst_size", ctypes.c_size_t),
    ]


class Lap(ctypes.Structure):
    _fields_ = [
        ("number", ctypes.c_int32),
        ("first_record", ctypes.c_uint64),
        ("end_record", ctypes.c_uint64),
        ("start_time", ctypes.c_double),
        ("end_time", ctypes.c_double),
        ("lap_time_ms", ctypes.c_uint32),
        ("valid", ctypes.c_int32),
        ("extractable", ctypes.c_int32),
    ]


WRITE_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char),
                            ctypes.c_size_t)

_R = Recording
_P = ctypes.POINTER
_SIGNATURES = {
    "ibt_last_error": (ctypes.c_char_p, []),
    "ibt_status_name": (ctypes.c_char_p, [ctypes.c_int]),
    "ibt_open": (ctypes.c_int, [ctypes.c_char_p, _P(_R)]),
    "ibt_open_memory": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t, _P(_R)]),
    "ibt_close": (ctypes.c_int, [_R]),
    "ibt_get_header": (ctypes.c_int, [_R, _P(Header)]),
    "ibt_record_count": (ctypes.c_int, [_R, _P(ctypes.c_uint64)]),
    "ibt_session_text": (ctypes.c_int, [_R, _P(ctypes.c_void_p), _P(ctypes.c_size_t)]),
    "ibt_session_values_get": (ctypes.c_int, [_R, _P(SessionValues)]),
    "ibt_channel_count": (ctypes.c_int, [_R, _P(ctypes.c_size_t)]),
    "ibt_channel_info": (ctypes.c_int, [_R, ctypes.c_size_t, _P(Channel)]),
    "ibt_find_channel": (ctypes.c_int, [_R, ctypes.c_char_p, _P(ctypes.c_size_t)]),
    "ibt_read_channels": (ctypes.c_int, [_R, _P(ChannelRead), ctypes.c_size_t, ctypes.c_uint64,
                                         ctypes.c_uint64]),
    "ibt_laps": (ctypes.c_int, [_R, _P(Lap), ctypes.c_size_t, _P(ctypes.c_size_t)]),
    "ibt_session_document": (ctypes.c_int, [_R, WRITE_FN, ctypes.c_void_p]),
    "ibt_lap_document": (ctypes.c_int, [_R, ctypes.c_int32, WRITE_FN, ctypes.c_void_p]),
    "ibt_session_document_file": (ctypes.c_int, [ctypes.c_char_p, WRITE_FN, ctypes.c_void_p]),
    "ibt_lap_document_file": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_int32, WRITE_FN,
                                             ctypes.c_void_p]),
}

_library: ctypes.CDLL | None = None


def library() -> ctypes.CDLL:
    """The loaded shared library (loaded on first use)."""
    global _library
    if _library is None:
        lib = ctypes.CDLL(str(library_path()))
        for name, (restype, argtypes) in _SIGNATURES.items():
            function = getattr(lib, name)
            function.restype = restype
            function.argtypes = argtypes
        _library = lib
    return _library
