#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Validates session and lap documents against the JSON Schemas, and requires the schemas to
reject damaged copies of them.

    validate_documents.py SCHEMA_DIR generated BIN_DIR IBTGEN WORK_DIR
    validate_documents.py SCHEMA_DIR examples EXPECTED_DIR

`generated` writes recordings with the generator (with and without GPS, with and without sectors,
one without a valid lap), runs sesscan on each and runpick on every lap it lists, and validates
the documents. `examples` validates the expected documents (*.out.gz of the runs that exit 0).
Each document is then cut down to one lap and a few samples, and every member that the schema
requires, at every level, is removed and misspelled in turn; a copy that still validates is a
failure. Ends with "N passed, M failed".
"""
import copy
import gzip
import json
import os
import re
import subprocess
import sys

import jsonschema

schema_dir, mode, *rest = sys.argv[1:]
schemas = {}
for kind in ("session", "lap"):
    with open(os.path.join(schema_dir, kind + ".schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    schemas[kind] = jsonschema.Draft202012Validator(schema)

passed = failed = 0
valid_documents = rejected_mutations = 0


def fail(message):
    global failed
    failed += 1
    print("FAIL " + message)


def kind_of(doc):
    return "session" if "session" in doc else "lap"


def cut(doc, samples, laps=None):
    """The document with the samples of each lap (the first `laps` laps only, when given) cut down
    by `samples`; every other member stays as it is."""
    small = dict(doc)
    if "laps" in doc:
        small["laps"] = [dict(lap, samples=samples(lap["samples"])) for lap in doc["laps"][:laps]]
    else:
        small["telemetrySamples"] = samples(doc["telemetrySamples"])
    return small


def thinned(doc):
    """The document with every 20th sample of each lap (and the last one): every member and every
    kind of sample stays, at a twentieth of the validation time of a pure-Python validator."""
    return cut(doc, lambda s: s[::20] + s[-1:] if len(s) > 20 else s)


def validate(name, doc):
    """A whole document (thinned out) must validate."""
    global passed, valid_documents
    doc = thinned(doc)
    errors = sorted(schemas[kind_of(doc)].iter_errors(doc), key=lambda e: list(e.path))
    if errors:
        e = errors[0]
        fail("%s: %d errors; first at /%s: %s" % (name, len(errors),
                                                  "/".join(map(str, e.path)), e.message[:200]))
    else:
        passed += 1
        valid_documents += 1


def trimmed(doc):
    """The document with one lap and three samples: the same members, a fraction of the size."""
    return cut(doc, lambda s: s[:3], laps=1)


def objects(node, path=()):
    """Every JSON object in the tree with its path, the outline's points and samples but one."""
    if isinstance(node, dict):
        yield path, node
        for k, v in node.items():
            yield from objects(v, path + (k,))
    elif isinstance(node, list):
        for i, v in enumerate(node[:1]):
            yield from objects(v, path + (i,))


def misspell(key):
    """A near miss of the key: its last two letters swapped, or a letter doubled."""
    return key[:-2] + key[-1] + key[-2] if len(key) > 1 and key[-1] != key[-2] else key + key[-1]


def at(doc, path):
    for p in path:
        doc = doc[p]
    return doc


# Members that a document may leave out (the format reference says when). Every other member is
# required, and removing it must make the document invalid. lt/ln and x/y come in pairs, so
# removing one of a pair is invalid as well.
OPTIONAL = {
    "session": {"track_outline", "sector_times", "yr", "yw", "cl", "pi", "ro", "va", "fu", "tt", "tw"},
    "lap": set(),
}


def mutate(name, doc):
    """Every member of every kind of object, removed and misspelled: each copy must fail."""
    global passed, rejected_mutations
    kind = kind_of(doc)
    validator = schemas[kind]
    base = trimmed(doc)
    if not validator.is_valid(base):
        fail("%s: the cut-down document does not validate" % name)
        return
    seen = set()
    for path, node in list(objects(base)):
        shape = (tuple(p if isinstance(p, str) else 0 for p in path), tuple(sorted(node)))
        if shape in seen:
            continue
        seen.add(shape)
        for key in node:
            for how in ("removed", "misspelled"):
                if how == "removed" and key in OPTIONAL[kind]:
                    continue
                damaged = copy.deepcopy(base)
                target = at(damaged, path)
                value = target.pop(key)
                if how == "misspelled":
                    target[misspell(key)] = value
                if validator.is_valid(damaged):
                    fail("%s: %s member /%s still validates" % (name, how,
                                                                "/".join(map(str, path + (key,)))))
                else:
                    passed += 1
                    rejected_mutations += 1


def check(name, doc):
    validate(name, doc)
    mutate(name, doc)


def run(args, **kw):
    return subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, **kw)


if mode == "generated":
    bin_dir, ibtgen, work = rest
    os.makedirs(work, exist_ok=True)
    recordings = {
        "gps-sectors": ["--laps", "1", "--gps", "--sectors", "3", "--seed", "1"],
        "no-gps-no-sectors": ["--laps", "1", "--sectors", "0", "--seed", "2"],
        "in-lap-five-sectors": ["--laps", "1", "--in-lap", "--gps", "--sectors", "5", "--seed", "3"],
        "no-valid-lap": ["--minutes", "0.15", "--gps", "--seed", "4"],
    }
    for rec, options in recordings.items():
        path = os.path.join(work, rec + ".ibt")
        p = run([ibtgen, *options, "--out", path])
        if p.returncode != 0:
            fail("ibtgen %s: %s" % (" ".join(options), p.stderr.decode()))
            continue
        p = run([os.path.join(bin_dir, "sesscan"), path, "--quiet"])
        if p.returncode != 0:
            fail("sesscan %s: %s" % (rec, p.stderr.decode()))
            continue
        session = json.loads(p.stdout)
        check(rec + " session", session)
        if rec == "no-valid-lap" and session["laps"]:
            fail("no-valid-lap has a valid lap: pick a shorter recording")
        listing = run([os.path.join(bin_dir, "runpick"), path, "-1"]).stderr.decode()
        for lap in re.findall(r"^  Lap (\d+): ", listing, re.M):
            p = run([os.path.join(bin_dir, "runpick"), path, lap])
            if p.returncode != 0:
                fail("runpick %s %s: %s" % (rec, lap, p.stderr.decode()))
                continue
            check("%s lap %s" % (rec, lap), json.loads(p.stdout))
elif mode == "examples":
    (expected,) = rest
    seen_documents = set()
    for entry in sorted(os.listdir(expected)):
        if not entry.endswith(".status"):
            continue
        stem = entry[: -len(".status")]
        with open(os.path.join(expected, entry)) as f:
            if int(f.read()) != 0:
                continue
        with gzip.open(os.path.join(expected, stem + ".out.gz")) as f:
            text = f.read()
        if text not in seen_documents:  # the quiet runs write the same documents
            seen_documents.add(text)
            check(stem, json.loads(text))
else:
    sys.exit(__doc__)

print("schema: %d documents valid, %d damaged copies rejected" % (valid_documents,
                                                                   rejected_mutations))
print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
