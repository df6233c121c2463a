#!/usr/bin/env python3
"""Sorts the media files below a folder into those a download log knows and those it does not,
the plain way (os.walk with the program's pruning, the extension filter, a case-insensitive sort
by file name, the csv module's read of the log, a set of lower-cased names, a set of ids without
empty and UUID ones, and the first bracketed id found by a regular expression), to set the pace
for the program's own scan.

    untracked_scan.py folder log.csv extensions bundles passes out.txt

`extensions` and `bundles` are comma-separated lower-case extensions. Prints the best seconds over
the passes; writes the tracked and the untracked paths of the last pass to out.txt, one a line,
each list after a line holding its name."""

import csv
import os
import re
import sys
import time

FILENAME = 7
VIDEO_ID = 6
BRACKETED = re.compile(r"\[([A-Za-z0-9_-]{4,20})\]")
UUID = re.compile(r"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")


def extension(name):
    dot = name.rfind(".")
    return name[dot + 1:].lower() if dot > 0 else ""


def listing(folder, media, bundles):
    found = []
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not d.startswith(".") and extension(d) not in bundles]
        dirs.sort()
        for name in files:
            if not name.startswith(".") and extension(name) in media:
                found.append(os.path.join(root, name))
    found.sort(key=lambda path: os.path.basename(path).lower())
    return found


def scan(folder, log, media, bundles):
    files = listing(folder, media, bundles)
    names = set()
    ids = set()
    try:
        with open(log, encoding="utf-8", newline="") as f:
            rows = csv.reader(f)
            next(rows, None)
            for row in rows:
                if len(row) > FILENAME:
                    names.add(row[FILENAME].lower())
                    video_id = row[VIDEO_ID]
                    if video_id and not UUID.fullmatch(video_id):
                        ids.add(video_id)
    except OSError:
        pass
    tracked = []
    untracked = []
    for path in files:
        name = os.path.basename(path)
        if name.lower() in names:
            tracked.append(path)
            continue
        match = BRACKETED.search(name)
        (tracked if match and match.group(1) in ids else untracked).append(path)
    return tracked, untracked


def main():
    folder, log, extensions, bundle_list, passes, out = sys.argv[1:7]
    media = set(extensions.split(","))
    bundles = set(bundle_list.split(","))
    best = float("inf")
    for _ in range(int(passes)):
        start = time.perf_counter()
        tracked, untracked = scan(folder, log, media, bundles)
        best = min(best, time.perf_counter() - start)
    with open(out, "w", encoding="utf-8") as f:
        f.write("tracked\n" + "".join(p + "\n" for p in tracked))
        f.write("untracked\n" + "".join(p + "\n" for p in untracked))
    print(best)


if __name__ == "__main__":
    main()
