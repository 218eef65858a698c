#!/usr/bin/env python3
# Writes the benchmark trees into WORK: large/ (LARGE_FILES files of 1 MiB to
# LARGE_MAX_MIB; 2 GiB exactly when that is 20) and small/ (SMALL_FILES files of 1-16
# KiB, 200 to a folder).
# Sizes are drawn from a fixed seed so every run times the same files; the content is
# random, which MD5 does not care about but compression-minded file systems do.
# Usage: bench/make_trees.py WORK LARGE_FILES LARGE_MAX_MIB SMALL_FILES
import os, random, sys
work, large_files, large_max_mib, small_files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(20261213)
chunk = os.urandom(32 << 20)
large = os.path.join(work, "large")
os.makedirs(large)
if large_max_mib == 20:
    # 200 sizes from 1 to 20 MiB that add up to 2 GiB exactly.
    sizes = [rng.randint(1 << 20, 20 << 20) for _ in range(large_files)]
    scale = (2 << 30) / sum(sizes)
    sizes = [min(20 << 20, max(1 << 20, int(s * scale))) for s in sizes]
    sizes[-1] += (2 << 30) - sum(sizes)
else:
    sizes = [rng.randint(1 << 20, large_max_mib << 20) for _ in range(large_files)]
for i, size in enumerate(sizes):
    offset = rng.randrange(0, len(chunk) - (20 << 20))
    with open(os.path.join(large, "file%03d.bin" % i), "wb") as out:
        out.write(chunk[offset:offset + size])
small = os.path.join(work, "small")
for i in range(small_files):
    folder = os.path.join(small, "d%03d" % (i // 200))
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(1 << 10, 16 << 10)
    offset = rng.randrange(0, len(chunk) - size)
    with open(os.path.join(folder, "f%05d.dat" % i), "wb") as out:
        out.write(chunk[offset:offset + size])
