#pragma once

#include <QString>

// The two tabs of the history and reports window; the texts are also the segment labels.
enum class HistoryTab { History, SourceReport };

inline QString historyTabText(HistoryTab tab)
{
    switch (tab) {
    case HistoryTab::History:
        return QStringLiteral("history");
    case HistoryTab::SourceReport:
        return QStringLiteral("source report");
    }
    return {};
}
