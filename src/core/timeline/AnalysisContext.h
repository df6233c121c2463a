#pragma once

#include "core/records/EntryStore.h"
#include "core/records/HistoryEntry.h"
#include "core/records/LogRow.h"
#include "core/timeline/AnalysisResult.h"
#include "core/timeline/IdentificationServices.h"

#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct AnalysisContext;

// A reader of one timeline format that identifies its result itself and ends the run.
using TimelineReader = std::function<AnalysisOutcome(const QString &path, const AnalysisContext &context)>;

// The readers of the formats other than Premiere-style XML; a format without one reports that it
// cannot be read.
struct TimelineReaders
{
    TimelineReader fcpxml;
    TimelineReader rpp;
    TimelineReader proToolsText;
};

// Everything a timeline analysis reads besides the file: taken on the GUI thread when the run
// starts, then read by the run on its own thread. Nothing in it is written by the run.
struct AnalysisContext
{
    // The screen was opened for the built-in demo project: the demo rows stand in for the log.
    bool fromDemo = false;
    QList<LoggedRow> demoRows;
    // The library's download log.
    QString logPath;
    // The library's entries, as the history holds them when the run starts (newest first): the
    // log's rows without reading the log again. Absent while the library has not read its log,
    // and then the log at logPath is read.
    std::optional<EntryStore> libraryEntries;
    // Extensions (lower case) of the files that count as audio sources.
    QSet<QString> audioFileExts;
    TimelineReaders readers;
    // What identification asks of the library; an empty service skips the rule that needs it.
    IdentificationServices services;
    // Set when a newer run supersedes this one: the run stops at its next file.
    std::shared_ptr<const std::atomic_bool> stop;
    // Told, on the analysing thread, how many of the timeline's files identification has looked
    // at and how many there are, before each file and once after the last; may be empty.
    std::function<void(qsizetype done, qsizetype total)> progress;

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    void reportProgress(qsizetype done, qsizetype total) const
    {
        if (progress)
            progress(done, total);
    }
};
