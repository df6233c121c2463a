#pragma once

#include "core/adoption/BatchItem.h"
#include "core/adoption/BatchTone.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The content of a batch row's "why this row" popup: what the file-name analysis found, the
// resolved video id and where it came from, the embedded source address, how the file was found
// in the download log, its status and the looked-up title. Built from the item's current values
// each time it is shown; read-only.
namespace BatchRowRules {

QString analysisSummary(const ExternalFileAdoption::FilenameAnalysis &analysis);
// The match flags set on the item, joined with ", ", or "unknown" when none is.
QString loggedMatchSummary(const BatchItem &item);

struct EvidenceLine
{
    enum class Kind {
        Text,
        EmbeddedSource, // "embedded source url found", its tip the full text, one line
        OpenSource,     // the "open source" button
    };

    Kind kind = Kind::Text;
    QString text;
    BatchTone tone = BatchTone::Primary;
    QString tip;

    friend bool operator==(const EvidenceLine &, const EvidenceLine &) = default;
};

struct Evidence
{
    QString title;    // "why this row"
    QString filename; // verbatim, monospaced, at most two lines
    QList<EvidenceLine> lines;
    // Where "open source" goes: the embedded text when it parses as an address.
    std::optional<QUrl> sourceAddress;
    // "YouTube title: " and the title, below a second divider; empty without a title.
    QString titleLine;
};

Evidence evidence(const BatchItem &item);

// Whether "open source" may hand `address` to the desktop: web addresses only.
bool opensInBrowser(const QUrl &address);

} // namespace BatchRowRules
