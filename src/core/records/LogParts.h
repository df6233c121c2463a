#pragma once

// Reading a large log in parts on several threads, with the parts' results taken in file order:
// for the readers that go through a whole log. The file is cut into parts of a fixed number of
// bytes; a part holds the lines that start in it (CSVLogger::detail::forEachLineIn reads them), so
// no line is read twice or missed, wherever the cuts fall.

#include <QtGlobal>

#include <functional>

namespace LogParts {

// One part: the lines that start at a byte in [begin, end) (end < 0: to the end of the file, so
// that rows appended during the read are taken as a single read would take them). `slot` is the
// same for parts that are never read or folded at the same time, so that a reader can keep one
// result per slot and reuse its storage from part to part.
struct Part
{
    qsizetype index = 0;
    qint64 begin = 0;
    qint64 end = -1;
    qsizetype slot = 0;
};

// The number of slots forEachPart uses with `threads` threads, each at most `ahead` parts ahead
// of the fold: the results that stand at once.
qsizetype slotCount(int threads, int ahead = 1);

// The number of threads worth starting for `bytes` bytes in parts of `partBytes`: at most
// `maxThreads` and the machine's cores, and 1 when there is not more than one part's work.
int threadsFor(qint64 bytes, qint64 partBytes, int maxThreads);

// Cuts bytes [from, size) into parts of `partBytes` (the last running to the end of the file) and
// hands each to `read` on one of `threads` worker threads (`worker` in [0, threads), one thread
// per worker, so each may keep its own state), then to `fold` on the calling thread, in file
// order, each after its read returned. The readers run at most slotCount(threads, ahead) parts
// ahead of the fold, so little more than the folded results stands at once. With one thread, or when no
// thread could be started, every part is read and folded in turn on the calling thread. False
// when a read or a fold returned false: nothing after it is folded, and the caller then decides
// from what was folded before. Every thread it started has ended when it returns.
bool forEachPart(qint64 from, qint64 size, qint64 partBytes, int threads,
                 const std::function<bool(int worker, const Part &part)> &read,
                 const std::function<bool(const Part &part)> &fold, int ahead = 1);

} // namespace LogParts
