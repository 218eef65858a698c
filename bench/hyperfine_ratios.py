#!/usr/bin/env python3
"""Prints, for each comparison, the wall and CPU ratios of two commands that hyperfine
timed into one JSON export (means, user + system for CPU) against a target.
Usage: hyperfine_ratios.py WORK SCALE LABEL|FILE|COMMAND|PEER|TARGET...
  FILE is the export's name inside WORK; a comparison whose FILE is missing is left out."""
import json
import os
import sys


def cpu(result):
    return result["user"] + result["system"]


work, scale = sys.argv[1], sys.argv[2]
print(f"scale: {scale}")
for comparison in sys.argv[3:]:
    label, name, command, peer, target = comparison.split("|")
    path = os.path.join(work, name)
    if not os.path.exists(path):
        continue
    results = {r["command"]: r for r in json.load(open(path))["results"]}
    t, u = results[command], results[peer]
    print(f"{label:<46} wall {t['mean'] / u['mean']:6.3f} ({t['mean']:.3f} s vs {u['mean']:.3f} s; "
          f"target <= {target})   cpu {cpu(t) / cpu(u):6.3f} ({cpu(t):.3f} s vs {cpu(u):.3f} s)")
