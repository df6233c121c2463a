#pragma once

#include <QString>

// The plain-text error log, error.log in the application-data folder: one timestamped line per
// reported problem. Every message is also forwarded to the diagnostics log (category legacy,
// level error). Appends run in call order on a worker thread of their own.
namespace ErrorLogger {

// Returns at once; never fails. Safe from any thread.
void log(const QString &message, const QString &context = {});

// Deletes the file now, on the caller's thread; an append already queued may recreate it. True
// when the file is gone (a missing file counts as gone).
bool clear();

// <application data>/error.log; the folder is created when missing.
QString logPath();

// Waits until every queued append has run. Tests only: the GUI never waits.
void flush();

constexpr qint64 maxLogBytes = 500000;
constexpr int piecesKeptByTrim = 500;

} // namespace ErrorLogger
