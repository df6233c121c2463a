#!/usr/bin/env python3
"""Sets the project labels of a batch of rows in a download log and its master log the plain way
(the csv module reads each log; the first row of each video id, or of each file name for a change
without one, takes the label, a later change of the same row winning; each changed row is written
back with the program's field encodings; each log is written once, to a temporary file that is
synced and renamed over it), to set the pace for the program's own batch label apply.

    apply_labels.py log-template master-template changes.csv log master passes

changes.csv holds one change per row: video id, file name, label. Each pass copies the templates
to the two logs (not timed), then times the apply. Prints the best seconds over the passes; the
logs are left as the last pass wrote them."""

import csv
import os
import shutil
import sys
import time

VIDEO_ID, FILENAME, LABEL = 6, 7, 8
QUOTED = {2, 3, 4, 7, 8}  # display name, title, url, file name, label
GUARDS = ("=", "+", "-", "@")


def quote_always(value):
    value = value.replace("\r\n", " ").replace("\n", " ").replace("\r", " ")
    value = "".join(c for c in value if c == "\t" or ord(c) >= 32)
    return '"' + value.replace('"', '""') + '"'


def encode_raw(value):
    if any(c in value for c in ',"\n\r'):
        return quote_always(value)
    return value


def format_row(fields):
    return ",".join(quote_always(f) if i in QUOTED else encode_raw(f) for i, f in enumerate(fields))


def guarded(name):
    return "'" + name if name.startswith(GUARDS) else name


def apply(path, changes):
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    by_id, by_name = {}, {}
    rows = {}
    numbers = [i for i in range(1, len(lines)) if lines[i].strip()]
    for i, row in zip(numbers, csv.reader(lines[i].strip() for i in numbers)):
        if len(row) <= LABEL:
            continue
        by_id.setdefault(row[VIDEO_ID].strip(), i)
        by_name.setdefault(row[FILENAME].strip(), i)
        rows[i] = row
    found, labels = [], {}
    for video_id, filename, label in changes:
        if video_id:
            at = by_id.get(video_id)
        else:
            hits = [n for n in (by_name.get(filename), by_name.get(guarded(filename))) if n is not None]
            at = min(hits) if hits else None
        found.append(at is not None)
        if at is not None:
            labels[at] = label
    for at, label in labels.items():
        row = rows[at]
        row[LABEL] = label
        lines[at] = format_row(row)
    if labels:
        temp = path + ".tmp"
        with open(temp, "w", encoding="utf-8", newline="") as f:
            f.write("\n".join(lines))
            f.flush()
            os.fsync(f.fileno())
        os.replace(temp, path)
    return found


def main():
    log_template, master_template, changes_path, log, master, passes = sys.argv[1:7]
    with open(changes_path, encoding="utf-8", newline="") as f:
        changes = [tuple(row) for row in csv.reader(f)]
    best = float("inf")
    for _ in range(int(passes)):
        shutil.copyfile(log_template, log)
        shutil.copyfile(master_template, master)
        start = time.perf_counter()
        found = apply(log, changes)
        apply(master, [c for c, hit in zip(changes, found) if hit])
        best = min(best, time.perf_counter() - start)
    print(best)


if __name__ == "__main__":
    main()
