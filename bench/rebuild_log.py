#!/usr/bin/env python3
"""Restores into a working download log the master-log rows whose video id it lacks, the plain
way (the csv module reads both logs; each missing id once, from its first master row, appended as
it stands, after a line feed when the log does not end in one; the file synced as the program
syncs it), to set the pace for the program's own rebuild.

    rebuild_log.py master.csv working-template.csv working.csv passes

Each pass copies the template to the working log (not timed), then times the rebuild. Prints the
best seconds over the passes; the working log is left as the last pass wrote it."""

import csv
import os
import shutil
import sys
import time

VIDEO_ID = 6


def rebuild(master_path, working_path):
    with open(master_path, encoding="utf-8", newline="") as f:
        master_lines = f.read().split("\n")
    known = set()
    working_text = ""
    if os.path.exists(working_path):
        with open(working_path, encoding="utf-8", newline="") as f:
            working_text = f.read()
        for row in csv.reader(working_text.split("\n")[1:]):
            if len(row) > VIDEO_ID and row[VIDEO_ID].strip():
                known.add(row[VIDEO_ID].strip())
    lines = [line for line in master_lines[1:] if line.strip()]
    restored = []
    for line, row in zip(lines, csv.reader(lines)):
        vid = row[VIDEO_ID].strip() if len(row) > VIDEO_ID else ""
        if vid and vid not in known:
            known.add(vid)
            restored.append(line)
    if not restored:
        return
    text = "\n".join(restored) + "\n"
    if working_text and not working_text.endswith("\n"):
        text = "\n" + text
    fd = os.open(working_path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
    try:
        os.write(fd, text.encode("utf-8"))
        os.fsync(fd)
    finally:
        os.close(fd)


def main():
    master, template, working, passes = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    best = float("inf")
    for _ in range(passes):
        shutil.copyfile(template, working)
        start = time.perf_counter()
        rebuild(master, working)
        best = min(best, time.perf_counter() - start)
    print(best)


if __name__ == "__main__":
    main()
