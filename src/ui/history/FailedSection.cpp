/*
 * Shows the tab presenter's failed downloads as rows under a disclosure button. The buttons only
 * call the presenter, by address or with the whole record, and never edit the rows themselves. Its
 * failedChanged signal then leads to rebuild(), which discards the rows and makes new ones from
 * the current list. Each row button carries its record's address as a property, by which button()
 * finds it.
 */
#include "ui/history/FailedSection.h"

#include "core/tools/DownloadErrorClassifier.h"
#include "ui/history/HistoryDivider.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

const QString mutedRed = QStringLiteral("rgb(184,51,51)");

// An address shortened in the middle, so both its host and its end stay readable.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // A plain label asks for the width of its whole text, which would stop a long address from
    // shrinking with the window. A minimum of 40 lets the layout narrow it, and resizeEvent()
    // shortens the text to fit.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    // Elides from the stored full address, not from the text on show, so widening the row brings
    // the hidden middle back.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
    }

public:
    // The whole text stands in the label until the next resize event shortens it; the tooltip
    // keeps the full address.
    void setFull(const QString &text)
    {
        m_full = text;
        setToolTip(MainStyle::plainToolTip(text));
        QLabel::setText(text);
    }

private:
    QString m_full;
};

} // namespace

// m_records is created before m_recordsLayout, which is installed on it. The disclosure button
// starts without a parent and gets this widget as parent when its line is added to the outer
// layout.
FailedSection::FailedSection(HistoryTabPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_disclosure(MainStyle::plainButton(QString(), 10, Tone::Primary, QFont::Medium))
    , m_records(new QWidget(this))
    , m_recordsLayout(new QVBoxLayout(m_records))
{
    m_disclosure->setStyleSheet(QStringLiteral("color: %1; text-align: left;").arg(mutedRed));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(12, 4, 12, 4);
    line->addWidget(m_disclosure);
    line->addStretch(1);
    layout->addLayout(line);
    m_recordsLayout->setContentsMargins(0, 0, 0, 0);
    m_recordsLayout->setSpacing(0);
    layout->addWidget(m_records);
    layout->addWidget(historyDivider(this));

    connect(m_disclosure, &QPushButton::clicked, m_presenter, &HistoryTabPresenter::toggleShowFailed);
    connect(m_presenter, &HistoryTabPresenter::failedChanged, this, &FailedSection::rebuild);
    rebuild();
}

// Compares both the label and the address, since the labels repeat in every row. If two records
// share an address, the first match in child order is returned; without a match the result is
// null.
QPushButton *FailedSection::button(const QString &url, const QString &text) const
{
    for (QPushButton *b : m_records->findChildren<QPushButton *>()) {
        if (b->text() == text && b->property("failedURL").toString() == url)
            return b;
    }
    return nullptr;
}

// Runs for a change in the records and for opening or closing the list alike, so the title, with
// its arrow and count, is set before anything else. The list is held by reference and must not
// change while the rows are built.
void FailedSection::rebuild()
{
    const QList<FailedDownload> &failed = m_presenter->failedDownloads();
    m_disclosure->setText((m_presenter->showFailed() ? QStringLiteral("▾ ") : QStringLiteral("▸ "))
                          + HistoryTabPresenter::failedTitle(failed.size()));
    // Taking an item out of the layout does not delete its widget, so the two are released
    // separately. The widget goes through deleteLater() because this may run inside a click on one
    // of its own buttons, which has to survive until the handler returns.
    while (QLayoutItem *item = m_recordsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_records->setVisible(m_presenter->showFailed());
    // A closed list builds no rows at all; opening it needs a failedChanged from the presenter to
    // create them.
    if (!m_presenter->showFailed())
        return;
    for (const FailedDownload &record : failed) {
        // Supplies both the message shown and the help anchor that decides whether the row gets
        // "more".
        const DownloadErrorInfo info = classifyDownloadError(record.error);
        auto *row = new QFrame(m_records);
        row->setObjectName(QStringLiteral("failedRow"));
        row->setStyleSheet(QStringLiteral("#failedRow { background: rgba(255,149,0,20); border-radius: 4px; }"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 6, 12, 6);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(MainStyle::label(QStringLiteral("⚠"), 10, Tone::Secondary));
        auto *text = new QVBoxLayout;
        text->setSpacing(1);
        auto *address = new ElidedLabel(row);
        address->setFont(MainStyle::font(10));
        address->setFull(record.url);
        text->addWidget(address);
        auto *message = MainStyle::label(info.message, 9, Tone::Secondary);
        message->setWordWrap(true);
        text->addWidget(message);
        auto *dateLine = new QHBoxLayout;
        dateLine->setSpacing(3);
        dateLine->addWidget(MainStyle::label(record.date, 9, Tone::Tertiary));
        // Returns the button it marks so that it can wrap the creating call. The record is
        // captured by reference, which holds because the lambda is used only within this pass of
        // the loop.
        auto tag = [&record](QPushButton *b) {
            b->setProperty("failedURL", record.url);
            return b;
        };
        if (!info.faqAnchor.isEmpty()) {
            auto *more = tag(MainStyle::plainButton(QStringLiteral("more"), 9, Tone::Accent));
            // Captures a copy of the record, since the loop's reference points into the
            // presenter's list, which may have changed by the time of the click.
            connect(more, &QPushButton::clicked, this, [this, record] { m_presenter->showHelpFor(record); });
            dateLine->addWidget(more);
        }
        dateLine->addStretch(1);
        text->addLayout(dateLine);
        rowLayout->addLayout(text, 1);
        auto *dismiss = tag(MainStyle::plainButton(QStringLiteral("dismiss"), 10, Tone::Secondary));
        auto *retry = tag(MainStyle::plainButton(QStringLiteral("retry"), 10, Tone::Accent));
        // The address is copied for the same reason; both handlers below keep their own copy.
        const QString url = record.url;
        connect(dismiss, &QPushButton::clicked, this, [this, url] { m_presenter->dismissFailed(url); });
        connect(retry, &QPushButton::clicked, this, [this, url] { m_presenter->retryFailed(url); });
        rowLayout->addWidget(dismiss);
        rowLayout->addWidget(retry);
        m_recordsLayout->addWidget(row);
    }
    // A single record is cleared by its own "dismiss", so the extra line appears from two records
    // on.
    if (failed.size() >= 2) {
        auto *line = new QWidget(m_records);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(12, 2, 12, 0);
        lineLayout->addStretch(1);
        auto *clearAll = MainStyle::plainButton(QStringLiteral("clear all"), 9, Tone::Secondary);
        clearAll->setProperty("failedURL", QString());
        connect(clearAll, &QPushButton::clicked, m_presenter, &HistoryTabPresenter::clearAllFailed);
        lineLayout->addWidget(clearAll);
        m_recordsLayout->addWidget(line);
    }
}
