#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Debian's forms of the package's documentation, made at build time.

  docs.py gzip IN OUT
      IN compressed as Debian wants it: gzip -9 without a name or a time stamp, so that the
      same input always gives the same bytes.
  docs.py changelog CHANGELOG.md OUT.gz PACKAGE VERSION MAINTAINER
      The package's Debian changelog from the project's CHANGELOG.md: one entry per released
      version (a "## [x.y.z] - YYYY-MM-DD" heading), its items as "*" lines wrapped at 78
      columns, signed by the maintainer on the release date. When VERSION has no dated heading
      yet, the Unreleased items make its entry, marked UNRELEASED and dated by SOURCE_DATE_EPOCH
      (or now).
"""
import datetime
import email.utils
import gzip
import os
import re
import sys
import textwrap

HEADING = re.compile(r"^## \[([^\]]+)\](?: - (\d{4}-\d{2}-\d{2}))?\s*$")


def write_gzip(data: bytes, out: str) -> None:
    with open(out, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as gz:
            gz.write(data)


def releases(text: str):
    """(version, date or None, [(section, item text)]) for each version heading, newest first."""
    found, current, section, item = [], None, "", None
    for line in text.splitlines():
        heading = HEADING.match(line)
        if heading:
            current = (heading.group(1), heading.group(2), [])
            found.append(current)
            section, item = "", None
        elif current is None:
            continue
        elif line.startswith("### "):
            section, item = line[4:].strip(), None
        elif line.startswith("- "):
            item = [section, line[2:].strip()]
            current[2].append(item)
        elif line.startswith("  ") and item is not None and line.strip():
            item[1] += " " + line.strip()
        elif not line.strip():
            item = None
    return found


def changelog(markdown: str, package: str, version: str, maintainer: str) -> str:
    entries = []
    for number, date, items in releases(markdown):
        if number == "Unreleased":
            if any(v == version and d for v, d, _ in releases(markdown)):
                continue
            number, distribution = version, "UNRELEASED"
            epoch = int(os.environ.get("SOURCE_DATE_EPOCH", datetime.datetime.now().timestamp()))
            when = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc)
        else:
            distribution = "unstable"
            when = datetime.datetime.fromisoformat(date).replace(tzinfo=datetime.timezone.utc)
        lines = [f"{package} ({number}) {distribution}; urgency=medium", ""]
        for section, text in items or [("", "No changes recorded.")]:
            text = text.replace("`", "")
            lead = f"{section}: " if section else ""
            lines += textwrap.wrap(lead + text, 78, initial_indent="  * ",
                                   subsequent_indent="    ", break_on_hyphens=False)
        lines += ["", f" -- {maintainer}  {email.utils.format_datetime(when)}", ""]
        entries.append("\n".join(lines))
    if not entries or f"({version})" not in entries[0].splitlines()[0]:
        sys.exit(f"{sys.argv[2]}: no entry for version {version}")
    return "\n".join(entries)


def main() -> None:
    if len(sys.argv) == 4 and sys.argv[1] == "gzip":
        with open(sys.argv[2], "rb") as f:
            write_gzip(f.read(), sys.argv[3])
    elif len(sys.argv) == 7 and sys.argv[1] == "changelog":
        with open(sys.argv[2], encoding="utf-8") as f:
            text = changelog(f.read(), *sys.argv[4:7])
        write_gzip(text.encode("utf-8"), sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
