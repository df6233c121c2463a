#pragma once

#include "core/records/HistoryEntry.h"
#include "core/records/LogRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The ready-made example that the guided tour and the help window run the source report on:
// five logged downloads, the history built from them and an editing timeline that uses them.
// The demo rows live only here; nothing in this namespace adds them to the download log.
class Library;

namespace DemoProject {

// The line splitter the library windows share for download-log rows: quoted fields may hold
// commas, and a quote doubled inside quotes stands for one quote. Never returns an empty list.
QStringList parseCSVLine(const QString &line);

// The 25 video ids whose rows remove() takes out of the library log.
const QStringList &videoIds();

// The five demo rows as the log's reader gives them, in table order.
QList<LoggedRow> historyRows();
// The five demo rows as history entries, in table order.
QList<HistoryEntry> historyEntries();

// Writes the demo timeline as "Corvantis_demo_timeline.fcpxml" into the private temporary
// folder, replacing an earlier copy; nothing when the write fails.
std::optional<QUrl> writeFCPXML();

// Takes the demo rows (video_id column one of videoIds()) out of the library log under the log's
// lock, then queues downloadComplete for the event loop (posted at once when the log cannot be
// read). A missing log stays missing; the master log is not touched.
void remove(Library &library);

} // namespace DemoProject
