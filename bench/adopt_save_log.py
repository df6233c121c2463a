#!/usr/bin/env python3
"""Changes one row's file name and label in a download log and its master log, the plain way
(the csv module reads each log, the row of the video id and file name gets the new name and
label, each log is written once), to set the pace for the adoption save's log work.

    adopt_save_log.py log-template.csv master-template.csv log.csv master.csv video_id old_name new_name label passes

Each pass copies the templates (not timed), then times the change of both logs. Prints the best
seconds over the passes."""

import csv
import io
import shutil
import sys
import time

VIDEO_ID, FILENAME, LABEL = 6, 7, 8


def change(path, video_id, old_name, new_name, label):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    for row in rows[1:]:
        if len(row) > LABEL and row[VIDEO_ID].strip() == video_id and row[FILENAME].strip() == old_name:
            row[FILENAME] = new_name
            row[LABEL] = label
            break
    out = io.StringIO()
    csv.writer(out, lineterminator="\n").writerows(rows)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(out.getvalue())


def main():
    log_t, master_t, log, master, video_id, old_name, new_name, label, passes = sys.argv[1:10]
    best = float("inf")
    for _ in range(int(passes)):
        shutil.copyfile(log_t, log)
        shutil.copyfile(master_t, master)
        start = time.perf_counter()
        for path in (log, master):
            change(path, video_id, old_name, new_name, label)
        best = min(best, time.perf_counter() - start)
    print(best)


if __name__ == "__main__":
    main()
