#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Python package against reading the file and against the tools, on a one-hour recording.

    bench/python_bench.py [--runs N] [--build DIR] [--recording PATH]

Run with Debian's python3 (NumPy, pandas). Uses the package from python/ with the shared library
of the build (IBT_TELEMETRY_LIBRARY). Generates build/bench-cache/hour-gps.ibt with ibtgen
(--minutes 60 --gps) unless --recording names one. Each figure is the median of N runs, each in a
fresh interpreter (so the peak resident set is that of the step alone); the file is in the page
cache for all of them (read once before).

  - cat of the file into /dev/null;
  - one channel (Speed) for every record: rec["Speed"], and the pure-NumPy way: a structured
    dtype over the records, np.fromfile, the field copied out;
  - every channel into a DataFrame: rec.to_pandas(), and pd.DataFrame over the np.fromfile array
    (pandas takes no array fields: the pure-NumPy frame holds the channels of one value only);
    time and the growth of the peak resident set, against the bytes of the channel data itself;
  - the session document: ibt.session_document(raw=True) against sesscan --output.
Wall time and CPU time (user + system) are both given: on a busy machine the CPU time is the
steadier figure. Python steps are timed inside the interpreter, after its imports.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ap = argparse.ArgumentParser()
ap.add_argument("--runs", type=int, default=5)
ap.add_argument("--build", default=os.path.join(root, "build", "release"))
ap.add_argument("--recording")
args = ap.parse_args()

library = os.path.join(args.build, "capi", "libibt_telemetry.so.1")
sesscan = os.path.join(args.build, "src", "sesscan")
recording = args.recording
if recording is None:
    cache = os.path.join(root, "build", "bench-cache")
    os.makedirs(cache, exist_ok=True)
    recording = os.path.join(cache, "hour-gps.ibt")
    if not os.path.exists(recording):
        subprocess.run([os.path.join(args.build, "tools", "ibtgen"), "--minutes", "60", "--gps",
                        "--out", recording], check=True, stdout=subprocess.DEVNULL)
env = dict(os.environ, IBT_TELEMETRY_LIBRARY=library,
           PYTHONPATH=os.path.join(root, "python"))

PRELUDE = """
import resource, sys, time, json
import numpy as np
import pandas as pd
import ibt_telemetry as ibt
path = sys.argv[1]
def rss(): return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
def structured(path, scalar_only=False):
    # The recording's layout as a NumPy structured dtype, from the header (the natural way
    # without this package: the offsets and types of the channel table).
    with ibt.open(path) as rec:
        h = rec.header
        fields = [c for c in rec.channels.values()
                  if c.readable and (c.count == 1 or not scalar_only)]
    names = [c.name for c in fields]
    formats = [c.dtype if c.count == 1 else (c.dtype, (c.count,)) for c in fields]
    formats = ['u1' if c.type == 'bool' else f for c, f in zip(fields, formats)]
    dtype = np.dtype({'names': names, 'formats': formats,
                      'offsets': [c.offset for c in fields], 'itemsize': h.record_length})
    return dtype, h.data_offset, h.record_count
base = rss()
start = time.perf_counter()
cpu = time.process_time()
"""

STEPS = {
    "package: one channel": "with ibt.open(path) as rec: a = rec['Speed']",
    "numpy: one channel": ("dtype, offset, n = structured(path)\n"
                           "a = np.fromfile(path, dtype, count=n, offset=offset)['Speed'].copy()"),
    "package: every channel into a DataFrame":
        "with ibt.open(path) as rec: frame = rec.to_pandas()",
    "numpy: every channel into a DataFrame":
        ("dtype, offset, n = structured(path, scalar_only=True)\n"
         "frame = pd.DataFrame(np.fromfile(path, dtype, count=n, offset=offset))"),
    "package: session_document(raw=True)": "doc = ibt.session_document(path, raw=True)",
}

EPILOGUE = """
seconds = time.perf_counter() - start
print(json.dumps({'seconds': seconds, 'cpu': time.process_time() - cpu,
                  'rss_growth': rss() - base}))
"""


def python_step(code):
    out = subprocess.run([sys.executable, "-c", PRELUDE + code + EPILOGUE, recording], env=env,
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def timed(command):
    before = os.times()
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system -
                                                           before.children_system)
    return {"seconds": time.perf_counter() - start, "cpu": cpu, "rss_growth": 0}


def median(samples, key):
    return statistics.median(s[key] for s in samples)


subprocess.run(["cat", recording], check=True, stdout=subprocess.DEVNULL)  # into the page cache
channel_bytes = json.loads(subprocess.run(
    [sys.executable, "-c",
     "import json, sys, ibt_telemetry as ibt\n"
     "rec = ibt.open(sys.argv[1])\n"
     "print(json.dumps(sum(c.count * c.dtype.itemsize for c in rec.channels.values()"
     " if c.readable) * rec.record_count))", recording],
    env=env, check=True, capture_output=True, text=True).stdout)

results = {}
output = os.path.join(os.path.dirname(recording), "bench-session.json")
for run in range(args.runs):
    # Interleaved, so that a slower moment of the machine touches every step alike.
    results.setdefault("cat", []).append(timed(["cat", recording]))
    results.setdefault("sesscan --output", []).append(
        timed([sesscan, recording, "--quiet", "--output", output]))
    for name, code in STEPS.items():
        results.setdefault(name, []).append(python_step(code))
os.remove(output)

size = os.path.getsize(recording)
print(f"recording: {recording}, {size / 1e6:.1f} MB; channel data {channel_bytes / 1e6:.1f} MB; "
      f"median of {args.runs} runs")
print("| step | seconds | CPU seconds | peak RSS growth (MB) |")
print("|---|---:|---:|---:|")
for name, samples in results.items():
    print(f"| {name} | {median(samples, 'seconds'):.3f} | {median(samples, 'cpu'):.3f} | "
          f"{median(samples, 'rss_growth') / 1e6:.0f} |")
cat = median(results["cat"], "seconds")
one = median(results["package: one channel"], "seconds")
frame = median(results["package: every channel into a DataFrame"], "seconds")
frame_memory = median(results["package: every channel into a DataFrame"], "rss_growth")
document = median(results["package: session_document(raw=True)"], "seconds")
tool = median(results["sesscan --output"], "seconds")
print(f"one channel / cat: {one / cat:.2f}x (limit 3x)")
print(f"every channel into a DataFrame: {frame:.2f} s (limit 1.5 s), "
      f"memory {frame_memory / channel_bytes:.2f}x the channel data (limit 1.3x)")
print(f"session_document(raw=True) / sesscan: {document / tool:.3f} (limit 1.10)")
