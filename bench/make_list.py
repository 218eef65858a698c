#!/usr/bin/env python3
"""Writes an XML update list of ROWS rows, GBK, CR LF, names and digests as a release
has them, for the signing benchmarks.  Usage: bench/make_list.py ROWS OUT"""
import hashlib
import sys

rows, path = int(sys.argv[1]), sys.argv[2]
exts = [".dll", ".exe", ".pak", ".ini", ".dat"]
out = ['<?xml version="1.0" encoding="gb18030"?>\r\n<UpdateList>']
for i in range(rows):
    name = f"bin\\Module{i % 53}\\sub{i % 7}\\file_{i}{exts[i % 5]}"
    digest = hashlib.md5(str(i).encode()).hexdigest().upper()
    out.append(f'\r\n\t<Param FileName="{name}" MD5="{digest}" Size="{i * 7919 % 50000000}"/>')
out.append("\r\n</UpdateList>")
open(path, "wb").write("".join(out).encode("gbk"))
