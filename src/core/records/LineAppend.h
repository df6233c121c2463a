#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

// Durable appends of whole lines to the library's append-only records (the download logs and the
// original-source store). An append is all or nothing: lines that did not all reach the disk are
// cut off again, so no reader ever meets half a line that this code left.
namespace LineAppend {

enum class Outcome {
    NotOpened, // the file could not be opened or created; it is unchanged
    Failed,    // a write or the fsync failed; the file was cut back to its earlier length
    Written,   // every byte is written and synced
};

// Appends `lines` (whole lines, each ending in a line feed) in one write, then fsync. A file that
// is new or empty gets `headerWhenEmpty` first; a file whose last line has no line feed (left by a
// crash or another program) gets one first, so the new lines never fuse with it. `createMode`
// applies when the file is created. The caller serialises writers of the file.
Outcome append(const QString &path, const QByteArray &lines, QFileDevice::Permissions createMode,
               QByteArrayView headerWhenEmpty = {});

} // namespace LineAppend
