#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The receipt of a batch adoption run: one CSV file per run in <library>/_library/adopt_receipts,
// one line per file that took part, so the user can see later what a batch did. Nothing reads it
// back. Free functions, safe on any thread; the run writes it on a worker thread.
namespace AdoptionReceipt {

inline constexpr QLatin1String folderName{"adopt_receipts"};
inline constexpr QLatin1String header{"filename,status,type,reason"};

struct Row
{
    QString filename;
    QString status; // "adopted" or "failed"
    QString type;   // the kind label
    QString reason; // empty when adopted, else the kind label

    friend bool operator==(const Row &, const Row &) = default;
};

// The file's bytes: the header, then each row with every field quoted (quotes doubled, commas and
// line breaks kept inside the quotes), lines joined by LF, no LF after the last.
QByteArray text(const QList<Row> &rows);

// "adopt_receipt_yyyy-MM-dd-HHmmss.csv" for the local time `at`; `copy` 2 and up adds "-2", ...
QString fileName(const QDateTime &at, int copy = 1);

// Writes the receipt into the library at `libraryFolder`, creating the folders it needs. An
// earlier receipt is never replaced: a second one in the same second takes the next free "-N".
// Returns the written file's path, or nothing when it could not be written.
std::optional<QString> write(const QString &libraryFolder, const QList<Row> &rows,
                             const QDateTime &at = QDateTime::currentDateTime());

} // namespace AdoptionReceipt
