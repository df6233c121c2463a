#pragma once

#include "core/tools/LineCollector.h"

// The standard-error lines of a child process, read while the child may still be writing: the
// whole text for a log, or the last few meaningful lines for an error message.
class LineBuffer : public LineCollector
{
public:
    QString joined(const QString &separator) const;
    // The last `count` lines that are not blank, oldest first, as they were written. A line is
    // blank when it holds nothing but spaces and tabs; a carriage return is not blank.
    QStringList tail(qsizetype count) const;
};
