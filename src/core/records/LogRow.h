#pragma once

#include <QString>

// One row handed to the download log, its values unencoded, in header order less the download
// date, which the log stamps when it appends. Built with designated initialisers, so a title can
// never land in the address's column; a value left out is written empty.
struct LogRow
{
    QString handle;
    QString displayName;
    QString title;
    QString url;
    QString uploadDate;
    QString videoId;
    QString filename;
    QString tag;
    QString sha256;

    friend bool operator==(const LogRow &, const LogRow &) = default;
};
