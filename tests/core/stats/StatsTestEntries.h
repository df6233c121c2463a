/*
 * Gives tests a history entry with just platform, file name and date filled in, and lets
 * GoogleTest print two result types as text.
 */
#pragma once

#include "core/records/HistoryEntry.h"
#include "core/stats/LibraryFigures.h"

#include <QString>

#include <ostream>

// Entries built field by field, and readable failure messages for the figures.
inline HistoryEntry statsEntry(const QString &platform, const QString &filename = QStringLiteral("clip.mp4"),
                               const QString &date = QStringLiteral("2024-03-06 12:00"))
{
    HistoryEntry entry;
    entry.platform = platform;
    entry.filename = filename;
    entry.date = date;
    return entry;
}

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay in the same one as
// the type.
inline void PrintTo(const NamedCount &pair, std::ostream *out)
{
    *out << '(' << pair.name.toStdString() << ", " << pair.count << ')';
}

inline void PrintTo(const RecentEntry &recent, std::ostream *out)
{
    *out << '(' << recent.title.toStdString() << ", " << recent.date.toStdString() << ')';
}
