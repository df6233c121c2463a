# Reads what the stall probe and a driver wrote to $STALL_OUT: the driver's marks as
# (monotonic ms, action) and the probe's gaps as (end ms, gap ms, main-thread CPU ms, run-queue wait ms).
def read(path):
    marks, gaps = [], []
    for line in open(path):
        f = line.split()
        if f[0] == "mark":
            marks.append((float(f[1]), f[2]))
        elif f[0] not in ("start", "end"):
            gaps.append((float(f[0]), float(f[1]), float(f[2]), float(f[3])))
    return marks, gaps
