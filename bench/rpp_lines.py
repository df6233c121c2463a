# The REAPER bench's anchor: a plain Python line parser that keeps what the reader keeps (each
# media file once, each item's time as frames), reading the project as UTF-8 text line by line.
# Prints the files, the items, the peak memory (kB) and the seconds of the read.
import math
import sys
import time


def peak():
    for line in open('/proc/self/status'):
        if line.startswith('VmHWM:'):
            return int(line.split()[1])
    return 0


def read(path):
    files = {}
    times = []
    depth = item_depth = without_file = 0
    fps = None
    item = None
    with open(path, encoding='utf-8') as f:
        for raw in f:
            line = raw.strip()
            if line.startswith('<'):
                depth += 1
                if line.startswith('<ITEM') and item_depth == 0:
                    item = ['', '', 0.0, 0.0]
                    item_depth = depth
            elif line == '>':
                if item_depth >= 1 and depth == item_depth:
                    name, path_, position, length = item
                    if path_:
                        key = path_
                    else:
                        without_file += 1
                        key = 'rpp_%d' % without_file
                    if key not in files:
                        files[key] = (key, name or path_.rsplit('/', 1)[-1], path_)
                    times.append((key, position, length))
                    item_depth = 0
                depth -= 1
            elif line.startswith('TIMEMODE '):
                if fps is None:
                    fields = line.split()
                    fps = int(fields[4]) if len(fields) > 4 and fields[4].isdigit() else 24
            elif item_depth < 1:
                continue
            elif line.startswith('POSITION '):
                item[2] = float(line[9:])
            elif line.startswith('LENGTH '):
                item[3] = float(line[7:])
            elif line.startswith('NAME ') and depth == item_depth:
                item[0] = line[5:].strip('"')
            elif line.startswith('FILE '):
                value = line[5:]
                item[1] = value[1:value.index('"', 1)] if value.startswith('"') and '"' in value[1:] else value
    fps = fps or 24
    usages = {}
    for key, position, length in times:
        start, end = math.trunc(position * fps), math.trunc((position + length) * fps)
        if start < end:
            usages.setdefault(key, []).append((start, end))
    return files, times, usages


started = time.perf_counter()
files, times, usages = read(sys.argv[1])
seconds = time.perf_counter() - started
print(len(files), len(times), peak(), '%.5f' % seconds)
