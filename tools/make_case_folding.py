#!/usr/bin/env python3
"""Writes app/core/list/case_folding_table.inc from Unicode's CaseFolding.txt
(Debian package unicode-data): the simple case folding (statuses C and S) as
runs of letters that fold by the same offset, every letter or every second
one of a run.

    python3 tools/make_case_folding.py [/usr/share/unicode/CaseFolding.txt]
"""
import os
import sys

source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/CaseFolding.txt"
target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "core", "list",
                      "case_folding_table.inc")

version = ""
folds = {}
with open(source, encoding="utf-8") as lines:
    for line in lines:
        if line.startswith("# CaseFolding-"):
            version = line[len("# CaseFolding-"):].strip().removesuffix(".txt")
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        code, status, mapping = [field.strip() for field in line.split(";")[:3]]
        if status in ("C", "S"):
            folds[int(code, 16)] = int(mapping, 16)

# Runs of (first, last, stride, offset): stride 1 for blocks such as A..Z,
# stride 2 for the alternating upper/lower pairs of Latin Extended.
runs = []
for code in sorted(folds):
    offset = folds[code] - code
    if runs:
        first, last, stride, run_offset = runs[-1]
        if run_offset == offset:
            if first == last and code - last in (1, 2):
                runs[-1] = (first, code, code - last, offset)
                continue
            if code - last == stride:
                runs[-1] = (first, code, stride, offset)
                continue
    runs.append((code, code, 1, offset))

with open(target, "w", encoding="utf-8") as out:
    out.write("// Simple case folding of Unicode %s, made by tools/make_case_folding.py:\n" % version)
    out.write("// {first, last, stride, offset}; a letter c of a run folds to c + offset.\n")
    for first, last, stride, offset in runs:
        out.write("{0x%04X, 0x%04X, %d, %d},\n" % (first, last, stride, offset))
print("%d letters in %d runs -> %s" % (len(folds), len(runs), os.path.normpath(target)))
