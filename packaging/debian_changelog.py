#!/usr/bin/env python3
"""Writes CHANGELOG.md (Keep a Changelog) as a Debian changelog, for
/usr/share/doc/tarvelo-cli/changelog.gz: one entry per released version, newest
first, its sections as [ Added ] headings and its items as wrapped * lines.
Usage: debian_changelog.py CHANGELOG.md PACKAGE MAINTAINER OUT"""
import re
import sys
import textwrap
from datetime import datetime, timezone

source, package, maintainer, target = sys.argv[1:]
entries = []  # (version, date, [lines])
item = None
for line in open(source, encoding="utf-8").read().splitlines():
    heading = re.match(r"^## \[(\d+\.\d+\.\d+)\] - (\d{4}-\d{2}-\d{2})$", line)
    if heading:
        entries.append((heading.group(1), heading.group(2), []))
        item = None
        continue
    if line.startswith("## "):  # [Unreleased]
        entries.append(None)
        item = None
        continue
    if not entries or entries[-1] is None:
        continue
    body = entries[-1][2]
    if line.startswith("### "):
        body.append(("section", line[4:].strip()))
        item = None
    elif line.startswith("- "):
        item = [line[2:].strip()]
        body.append(("item", item))
    elif line.startswith("  ") and item is not None:
        item.append(line.strip())
    elif line.strip():
        body.append(("text", line.strip()))
        item = None

out = []
for entry in (e for e in entries if e is not None):
    version, date, body = entry
    out.append(f"{package} ({version}) unstable; urgency=medium\n\n")
    for kind, value in body:
        if kind == "section":
            out.append(f"  [ {value} ]\n")
        elif kind == "item":
            out.append(textwrap.fill(" ".join(value), width=78, initial_indent="  * ",
                                     subsequent_indent="    ", break_on_hyphens=False) + "\n")
        else:
            out.append(textwrap.fill(value, width=78, initial_indent="  * ",
                                     subsequent_indent="    ") + "\n")
    when = datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=timezone.utc)
    out.append(f"\n -- {maintainer}  {when.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n\n")
open(target, "w", encoding="utf-8").write("".join(out).rstrip("\n") + "\n")
