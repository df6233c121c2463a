#pragma once

#include <QString>

// Why a reader could not read a timeline file whole; what it read before the error still counts.
struct TimelineReadError
{
    QString message;  // a short lower-case line naming the file, shown by the report screen
    qint64 line = 0;  // where the document broke off; 0 when the file could not be opened
    qint64 column = 0;
};
