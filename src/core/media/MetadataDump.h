#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// The media processor's dump of a file's container metadata in its "ffmetadata" text form
// (key=value lines, special characters escaped with a backslash). The one dump behind the
// provenance-tag test, the tag reader, the launch back-fill and the library scan.
// Free functions without state; any thread but the GUI thread.
namespace MetadataDump {

// A dump of a file the processor chokes on is stopped after this long.
inline constexpr std::chrono::milliseconds timeLimit{std::chrono::seconds(30)};

// The media processor's arguments: the file as input, the dump written to standard output.
QStringList arguments(const QString &path);

// Runs the dump of `path` with the media processor at `ffmpegPath` and waits for it, blocking
// the calling thread, which must not be the GUI thread. The standard output, one line feed after
// each line, whatever the exit status; empty when the processor could not start or was stopped
// by `limit`, since a cut dump says nothing reliable.
QString run(const QString &ffmpegPath, const QString &path, std::chrono::milliseconds limit = timeLimit);

} // namespace MetadataDump
