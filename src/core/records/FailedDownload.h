#pragma once

#include <QString>

// One address whose download failed, as failed_downloads.json keeps it.
struct FailedDownload
{
    QString date;  // local time, "yyyy-MM-dd HH:mm", no zone
    QString url;   // exactly as the caller passed it
    QString error; // the error text, unchanged; may hold several lines

    // Identifies a record in the history window's list; never stored.
    QString id() const { return url + date; }

    friend bool operator==(const FailedDownload &, const FailedDownload &) = default;
};
