/*
 * Lays out one failed download as a static row, built once in the constructor from the record it
 * is given. The raw error text is not shown itself: the classifier turns it into the message.
 */
#include "ui/debug/DebugFailedRow.h"

#include "core/tools/DownloadErrorClassifier.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/MiddleElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using MainStyle::Tone;

// Keeps its own copy of the record, so a caller may pass a temporary, as the debug panel does.
DebugFailedRow::DebugFailedRow(const FailedDownload &failed, QWidget *parent)
    : QWidget(parent)
    , m_failed(failed)
{
    const DownloadErrorInfo info = classifyDownloadError(failed.error);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(MainStyle::label(QStringLiteral("⚠"), 10, Tone::Secondary, QFont::Normal, this), 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    auto *address = new MiddleElidedLabel(failed.url, this);
    // The object names let the address and the message be found among the row's children.
    address->setObjectName(QStringLiteral("address"));
    address->setFont(MainStyle::font(10));
    text->addWidget(address);
    auto *message = MainStyle::label(info.message, 9, Tone::Secondary, QFont::Normal, this);
    message->setObjectName(QStringLiteral("message"));
    // Wrapping lets a long message add height to the row instead of width.
    message->setWordWrap(true);
    text->addWidget(message);
    auto *dateLine = new QHBoxLayout;
    dateLine->setSpacing(3);
    dateLine->addWidget(MainStyle::label(failed.date, 9, Tone::Tertiary, QFont::Normal, this));
    // Shown for every failure, whatever its anchor: the preview is about the look.
    dateLine->addWidget(MainStyle::label(QStringLiteral("more"), 9, Tone::Accent, QFont::Normal, this));
    dateLine->addStretch(1);
    text->addLayout(dateLine);
    row->addLayout(text, 1);
    row->addWidget(MainStyle::label(QStringLiteral("retry"), 10, Tone::Accent, QFont::Normal, this), 0, Qt::AlignVCenter);
}
