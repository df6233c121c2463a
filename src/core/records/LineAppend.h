#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

// Durable appends of whole lines to the library's append-only records (the download logs and the
// original-source store).
namespace LineAppend {

enum class Outcome { NotOpened, Incomplete, Written };

// Appends `lines` (whole lines, each ending in a line feed) in one write, then fsync. A file that
// is new or empty gets `headerWhenEmpty` first; a file whose last line has no line feed (left by a
// crash) gets one first, so the new lines never fuse with it. `createMode` applies when the file
// is created. Written only when every byte was written and synced.
Outcome append(const QString &path, const QByteArray &lines, QFileDevice::Permissions createMode,
               QByteArrayView headerWhenEmpty = {});

} // namespace LineAppend
