/*
 * Lists the metadata records whose file is missing and offers, for each one, to clear it or to
 * adopt a file for it. The constructor makes only the fixed heading; the rows come from rebuild(),
 * which has to be called to fill the popup and again whenever the watcher's findings change.
 * Clearing goes straight to the presenter. Adopting, whether with a file the presenter has found
 * or one the user selects in locate(), hands the path to the presenter's batch adoption and hides
 * the popup.
 */
#include "ui/history/OrphanPopover.h"

#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/records/SourceCategory.h"
#include "ui/history/HistoryDivider.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

// As a Qt::Popup the frame is a window of its own even when it has a parent.
OrphanPopover::OrphanPopover(HistoryTabPresenter *presenter, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_presenter(presenter)
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(280);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(MainStyle::label(QStringLiteral("orphaned metadata"), 11, Tone::Primary, QFont::DemiBold));
    auto *explain = MainStyle::label(
        QStringLiteral("these metadata entries have no matching file. this usually means a file was deleted or never "
                       "properly logged. you can clear the stale records, or locate the files to adopt them."),
        10, Tone::Secondary);
    explain->setWordWrap(true);
    layout->addWidget(explain);
    layout->addWidget(historyDivider(this));
    // The rows have their own layout, so rebuild() can empty it without touching the heading and
    // the explanation above.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    layout->addLayout(m_rows);
}

void OrphanPopover::rebuild()
{
    // takeAt() passes ownership of the layout item to the caller, and deleting the item does not
    // delete its widget, so both are disposed of here. The widget's deletion is deferred, so a
    // rebuild started from a row's own button does not destroy that button during its click.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Held in a local for the whole loop, so the iterators taken from it below stay valid.
    const QHash<QString, OriginalSource> records = m_presenter->library().originalSources().cache();
    for (const QString &key : m_presenter->watcher().integritySummary().orphanedKeys) {
        auto *row = new QWidget(this);
        // Marks the row with its key; button() finds the row again by this property.
        row->setProperty("orphanKey", key);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *left = new QVBoxLayout;
        left->setSpacing(1);
        const auto record = records.constFind(key);
        // A key may have no record in the cache. It still gets a row, with "(no title)" and the
        // key but without the source and date line, and the iterator must not be read in that
        // case.
        const bool known = record != records.constEnd();
        const QString title = known && !record->title.isEmpty() ? record->title : QStringLiteral("(no title)");
        left->addWidget(MainStyle::label(title, 10, Tone::Primary, QFont::Medium));
        if (known) {
            auto *facts = new QHBoxLayout;
            facts->setSpacing(6);
            facts->addWidget(MainStyle::label(displayName(record->sourceType), 9, Tone::Secondary));
            if (!record->addedDate.isEmpty())
                facts->addWidget(MainStyle::label(QStringLiteral("saved ") + record->addedDate, 9, Tone::Tertiary));
            facts->addStretch(1);
            left->addLayout(facts);
        }
        auto *keyLabel = MainStyle::label(key, 9, Tone::Tertiary);
        keyLabel->setFont(MainStyle::monoFont(9));
        left->addWidget(keyLabel);
        line->addLayout(left);
        line->addStretch(1);
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(4);
        auto *clear = MainStyle::plainButton(QStringLiteral("clear"), 10, Tone::Primary, QFont::Medium);
        clear->setStyleSheet(QStringLiteral("color: rgba(255,59,48,178);"));
        // The key is captured by value, because the click comes long after the loop variable is
        // gone.
        connect(clear, &QPushButton::clicked, this, [this, key] { m_presenter->clearOrphan(key); });
        buttons->addWidget(clear, 0, Qt::AlignRight);
        // The row offers either "adopt file" or "locate file", decided now and unchanged until the
        // next rebuild().
        if (const auto file = m_presenter->orphanFile(key)) {
            auto *adopt = MainStyle::plainButton(QStringLiteral("adopt file"), 10, Tone::Accent);
            // The path is copied into the handler, as the optional that holds it ends with this
            // block.
            connect(adopt, &QPushButton::clicked, this, [this, path = *file] {
                m_presenter->setBatchAdoptFiles({path});
                hide();
            });
            buttons->addWidget(adopt, 0, Qt::AlignRight);
        } else {
            auto *locateButton = MainStyle::plainButton(QStringLiteral("locate file"), 10, Tone::Secondary);
            connect(locateButton, &QPushButton::clicked, this, [this, key, title] { locate(key, title); });
            buttons->addWidget(locateButton, 0, Qt::AlignRight);
        }
        line->addLayout(buttons);
        rowLayout->addLayout(line);
        rowLayout->addWidget(historyDivider(row));
        m_rows->addWidget(row);
        // Shown now: in an open popover a layout would show the row only later, and the size
        // taken below would leave it out and squeeze every row once it appears.
        row->show();
    }
    // Comes after the loop so that the new size takes in all the rows.
    adjustSize();
}

// Searches the popup's descendants for the row marked with the key, then that row for a button
// with exactly this text. Widgets without the mark yield an empty string and are passed over for
// any non-empty key. The result is null when the key has no row or its row offers the other
// choice, for example "adopt file" where "locate file" is shown.
QPushButton *OrphanPopover::button(const QString &key, const QString &text) const
{
    for (QWidget *row : findChildren<QWidget *>()) {
        if (row->property("orphanKey").toString() != key)
            continue;
        for (QPushButton *b : row->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
    }
    return nullptr;
}

void OrphanPopover::locate(const QString &key, const QString &title)
{
    // Not modal, so the rest of the application stays usable while the user looks.
    auto *dialog = new QFileDialog(window());
    // Nothing keeps a pointer to the dialog, so it deletes itself once it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowTitle(QStringLiteral("The metadata for ") + title + QStringLiteral(" (ID: ") + key
                           + QStringLiteral(") has no matching file. Select the file to adopt it into your "
                                            "library, or use Clear instead."));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("adopt"));
    dialog->setModal(false);
    QPointer<OrphanPopover> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &path) {
        // The signal arrives after this method has returned, so the popup is checked again before
        // it is used.
        if (!self || path.isEmpty())
            return;
        // Takes the same path as the "adopt file" button: a list of one file goes to the
        // presenter, then the popup hides.
        self->m_presenter->setBatchAdoptFiles({path});
        self->hide();
    });
    // Returns at once without waiting for a choice; a cancelled dialog emits no fileSelected, so
    // the orphan and the popup's rows stay as they are.
    dialog->show();
}
