#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes expected/track_outline.txt: the "track_outline" member that sesscan must print, in the
pretty form, for the recording that run_test.cpp builds in outline_recording(). Computed here on
its own, from the recording's values: dead reckoning at 60 records per second from the best lap's
first yaw, scaled by the larger extent. Run it again after changing that recording."""

import math
import os
import struct
from decimal import Decimal

K_DT = 1.0 / 60.0


def f32(value):
    """The value as the recording stores it (a 32-bit float), widened back."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def best_lap_records():
    """Lap 2 of the recording (12 s, the fastest): (speed, lap_dist_pct, yaw_rate, yaw)."""
    return [(f32(40.0 + (j % 7) * 0.5), f32(j / 120.0), f32(1.2 + 0.1 * (j % 5)),
             f32(-0.25 + 0.001 * j)) for j in range(120)]


def json_number(value):
    """Shortest round-trip digits; positional for decimal exponents -5..15, else d.ddde±x."""
    if value == 0.0:
        return "-0.0" if math.copysign(1.0, value) < 0 else "0.0"
    sign, digits, exp = Decimal(repr(value)).normalize().as_tuple()
    digits = "".join(map(str, digits))
    e = len(digits) + exp - 1  # exponent of the first digit
    text = "-" if sign else ""
    if -5 <= e <= 15:
        if len(digits) <= e + 1:
            text += digits + "0" * (e + 1 - len(digits)) + ".0"
        elif e < 0:
            text += "0." + "0" * (-e - 1) + digits
        else:
            text += digits[: e + 1] + "." + digits[e + 1 :]
    else:
        text += digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e"
        text += ("-" if e < 0 else "+" if e > 0 else "") + str(abs(e))
    return text


def outline():
    records = best_lap_records()
    n = len(records)
    stride = max(n // 800, 1)
    heading = records[0][3]
    x = y = 0.0
    points = []
    xs, ys = [], []
    for i, (speed, pct, yaw_rate, _) in enumerate(records):
        heading = yaw_rate * K_DT + heading
        step = speed * K_DT
        x = x + math.cos(heading) * step
        y = y + math.sin(heading) * step
        if i % stride == 0:
            points.append((x, y, pct))
        xs.append(x)
        ys.append(y)
    min_x, min_y = min(xs), min(ys)
    width, height = max(xs) - min_x, max(ys) - min_y
    assert width >= 1.0 and height >= 1.0
    scale = height if height > width else width
    bounds = {"height": height / scale, "maxX": width / scale, "maxY": height / scale,
              "minX": 0.0, "minY": 0.0, "width": width / scale}
    lines = ['  "track_outline": {', '    "bounds": {']
    lines += [",\n".join(f'      "{k}": {json_number(v)}' for k, v in bounds.items())]
    lines += ["    },", '    "points": [']
    lines += [",\n".join(
        f'      {{\n        "distPct": {json_number(pct)},\n'
        f'        "x": {json_number((px - min_x) / scale)},\n'
        f'        "y": {json_number((py - min_y) / scale)}\n      }}' for px, py, pct in points)]
    lines += ["    ],", '    "trackConfig": "Oval",', '    "trackId": 7', "  }", "}", ""]
    return "\n".join(lines), len(points)


if __name__ == "__main__":
    text, count = outline()
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "expected", "track_outline.txt"), "w") as f:
        f.write(text)
    print(f"{count} points")
