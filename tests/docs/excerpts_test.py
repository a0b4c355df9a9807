#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The worked excerpts of the format reference are the tools' own text: regenerates the
recording named there and finds every excerpt, piece by piece, in the documents.

    excerpts_test.py FORMATS_MD BIN_DIR IBTGEN WORK_DIR
"""
import os
import re
import subprocess
import sys

formats, bin_dir, ibtgen, work = sys.argv[1:]
os.makedirs(work, exist_ok=True)
recording = os.path.join(work, "demo.ibt")
subprocess.run([ibtgen, "--laps", "5", "--gps", "--sectors", "3", "--seed", "1", "--out", recording],
               check=True, capture_output=True)
session = subprocess.run([os.path.join(bin_dir, "sesscan"), recording, "--quiet"], check=True,
                         capture_output=True).stdout.decode()
lap = subprocess.run([os.path.join(bin_dir, "runpick"), recording, "6"], check=True,
                     capture_output=True).stdout.decode()

text = open(formats, encoding="utf-8").read()
excerpts = text[text.index("## Worked excerpts"):text.index("## Messages and exit statuses")]
passed = failed = 0
for block in re.findall(r"```json\n(.*?)```", excerpts, re.S):
    if block.startswith("{\"brakingZones\""):
        # The compact lap document, cut at "...]}".
        pieces, document = [block.rstrip("\n").removesuffix("...]}")], lap
    else:
        pieces, document = re.split(r"\n *\.\.\.\n", block.rstrip("\n")), session
    for piece in pieces:
        if piece in document:
            passed += 1
        else:
            failed += 1
            print("FAIL: not in the document:\n" + piece[:300])
print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed or not passed else 0)
