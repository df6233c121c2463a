/*
 * Edits an entry's original source in a popup whose draft lives in the shared HistoryRowEditing
 * object. Edits from the embedded editor go into that object, and refresh() reads them back to set
 * the save button and the error line. A successful save closes the popup, and hiding it for
 * whatever reason closes the edit, so the editing object must outlive it.
 */
#include "ui/history/SourceEditPopover.h"

#include "ui/history/HistoryRowEditing.h"
#include "ui/history/PopoverPlacement.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/OriginalSourceEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SourceEditPopover::SourceEditPopover(HistoryRowEditing *editing, const HistoryEntry &entry, Defaults &settings,
                                     QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_editing(editing)
    , m_entry(entry)
    , m_editor(new OriginalSourceEditor(settings, this))
    , m_save(MainStyle::prominentButton(QStringLiteral("save"), this))
    , m_error(MainStyle::label(QStringLiteral("couldn't save: the library folder can't be written to."), 11,
                               MainStyle::Tone::Orange, QFont::Normal, this))
{
    // Closing also deletes the popover, so pointers to it or its child widgets end there.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *caption = MainStyle::label(QString(), 11, MainStyle::Tone::Secondary, QFont::Medium, this);
    // One line: a long title is cut short, the whole of it in the tip.
    const QString title = QStringLiteral("original source for ") + entry.title;
    // The text gets 380 - 2 * 14 = 352 pixels, matching the fixed width and side margins set
    // above.
    caption->setText(caption->fontMetrics().elidedText(title, Qt::ElideRight, 380 - 2 * 14));
    caption->setToolTip(MainStyle::plainToolTip(title));
    column->addWidget(caption);
    m_editor->setDraft(m_editing->editDraft());
    column->addWidget(m_editor);
    m_error->setWordWrap(true);
    // A failure reads in red, never in the orange of a saved source.
    m_error->setStyleSheet(QStringLiteral("color: #d70015;"));
    column->addWidget(m_error);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_save->setFont(MainStyle::font(11, QFont::Medium));
    row->addWidget(m_save);
    column->addLayout(row);

    connect(m_editor, &OriginalSourceEditor::draftEdited, this, [this](const OriginalSourceDraft &draft) {
        // Store first, then refresh: the button's state is computed from the stored draft and not
        // from the signal's argument.
        m_editing->setEditDraft(draft);
        refresh();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // On failure the popup stays up with its draft, and refresh() shows the error line.
        if (m_editing->saveSource(m_entry))
            close();
    });
    connect(m_editing, &HistoryRowEditing::changed, this, &SourceEditPopover::refresh);
    refresh();
}

void SourceEditPopover::refresh()
{
    m_save->setEnabled(m_editing->editDraft().isPopulated());
    m_error->setVisible(m_editing->sourceSaveFailed());
}

void SourceEditPopover::showAbove(const QRect &cell)
{
    PopoverPlacement::showAbove(this, cell);
}

void SourceEditPopover::hideEvent(QHideEvent *event)
{
    m_editing->closeSource();
    QFrame::hideEvent(event);
}
