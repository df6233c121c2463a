#pragma once

#include "core/adoption/BatchItem.h"
#include "core/adoption/BatchTone.h"

#include <QList>
#include <QString>

#include <optional>

// The counts of the batch adoption sheet, recomputed from the items in one pass whenever they
// change, and the texts of its header, summary strip and footer that follow from them. Pure
// functions; the sheet only shows what they give.
namespace BatchSheetRules {

struct Counts
{
    int ready = 0;        // identified, not logged
    int logged = 0;       // already logged
    int unidentified = 0; // needs URL, and neither audio, screen recording nor image
    int adopted = 0;
    int selected = 0; // ticked and adoptable

    friend bool operator==(const Counts &, const Counts &) = default;
    Counts &operator+=(const Counts &other);
    Counts &operator-=(const Counts &other);
};

// One item's share of the counts, each 0 or 1; a list's counts are the sum of its items' shares,
// so a change of one item moves them by the difference of its shares.
Counts countsOf(const BatchItem &item);
Counts counts(const QList<BatchItem> &items);

// "1 media file found", "12 media files found": the files given, so shown before any item.
QString headerText(qsizetype fileCount);

struct StripText
{
    QString text;
    BatchTone tone;
    bool medium = false;

    friend bool operator==(const StripText &, const StripText &) = default;
};

// Left to right, each count of at least one; empty when every count is 0.
QList<StripText> stripTexts(const Counts &counts);

// While the scan reads the addresses embedded in the files: "reading embedded sources 12/300...";
// nothing before it starts and once every file is read.
std::optional<StripText> embeddedReadText(int done, int total);

struct Footer
{
    // While a run is going: "adopting p/N..."; nothing else but "close" is shown then.
    QString progress;
    bool renamePreview = false;
    enum class Hint { None, BesideAdopt, Unidentified } hint = Hint::None;
    // "adopt N file(s)"; empty when there is no adopt button.
    QString adoptLabel;

    friend bool operator==(const Footer &, const Footer &) = default;
};

// `runSize` is the number of items taking part in the run, fixed when it started.
Footer footer(const Counts &counts, qsizetype itemCount, bool processing, int processedCount, int runSize);

inline const QString editHint = QStringLiteral("click any file to edit details");

} // namespace BatchSheetRules
