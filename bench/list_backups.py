#!/usr/bin/env python3
"""Lists the download-log backups of a folder the plain way, to set the pace for the restore
sheet's listing: the names between the prefix and ".csv", newest first by name; each file read
whole and decoded as UTF-8 (0 rows when it is not), its lines split at line feeds and counted when
something is left after stripping, less the header; the stamp read and written as a date.

    list_backups.py folder passes

Prints the best seconds over the passes, then the row counts in list order."""

import datetime
import os
import sys
import time

PREFIX = "Corvantis_downloads_backup_"
SUFFIX = ".csv"


def listing(folder):
    names = sorted((n for n in os.listdir(folder) if n.startswith(PREFIX) and n.endswith(SUFFIX)), reverse=True)
    backups = []
    for name in names:
        try:
            with open(os.path.join(folder, name), "rb") as f:
                text = f.read().decode("utf-8")
            rows = max(sum(1 for line in text.split("\n") if line.strip()) - 1, 0)
        except (OSError, UnicodeDecodeError):
            rows = 0
        stamp = name[len(PREFIX):-len(SUFFIX)]
        try:
            date = datetime.datetime.strptime(stamp, "%Y-%m-%d-%H%M%S").strftime("%b %-d, %Y at %-I:%M %p")
        except ValueError:
            date = stamp
        backups.append((name, date, rows))
    return backups


def main():
    folder, passes = sys.argv[1], int(sys.argv[2])
    best = float("inf")
    backups = []
    for _ in range(passes):
        start = time.perf_counter()
        backups = listing(folder)
        best = min(best, time.perf_counter() - start)
    print(best)
    print(" ".join(str(rows) for _, _, rows in backups))


if __name__ == "__main__":
    main()
