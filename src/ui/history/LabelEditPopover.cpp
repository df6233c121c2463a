/*
 * Lets the user type, pick or clear the project label of one history entry in a small popup. The
 * text being edited lives in the HistoryRowEditing object, not in the popup: the field starts from
 * it, each edit is written back to it, and the suggestions are computed from it. Every way of
 * saving ends in save(), which hands over the entry and closes the popup. Closing or dismissing it
 * passes through hideEvent(), which tells the editing object that the label editor is gone.
 */
#include "ui/history/LabelEditPopover.h"

#include "ui/history/HistoryRowEditing.h"
#include "ui/history/PopoverPlacement.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

LabelEditPopover::LabelEditPopover(HistoryRowEditing *editing, const HistoryEntry &entry,
                                   const QStringList &allLabels, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_editing(editing)
    , m_entry(entry)
    , m_allLabels(allLabels)
    , m_field(new QLineEdit(this))
    , m_suggestions(new QListWidget(this))
    , m_save(MainStyle::prominentButton(QStringLiteral("save"), this))
{
    // Closing destroys the popup, so a pointer to it must not be kept beyond that point.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(200);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(MainStyle::label(QStringLiteral("project label"), 11, MainStyle::Tone::Secondary,
                                       QFont::Normal, this));
    m_field->setPlaceholderText(QStringLiteral("label"));
    m_field->setFont(MainStyle::font(12));
    m_field->setFixedWidth(200);
    m_field->setText(m_editing->labelEditText());
    column->addWidget(m_field);
    m_suggestions->setFont(MainStyle::font(11));
    m_suggestions->setFrameShape(QFrame::NoFrame);
    m_suggestions->setUniformItemSizes(true);
    column->addWidget(m_suggestions);
    auto *buttons = new QHBoxLayout;
    // Without a label there is nothing to clear, so m_clear stays null and clearButton() returns
    // null for such an entry.
    if (!entry.projectTag.isEmpty()) {
        m_clear = MainStyle::plainButton(QStringLiteral("clear"), 11, MainStyle::Tone::Secondary, QFont::Normal, this);
        buttons->addWidget(m_clear);
        connect(m_clear, &QPushButton::clicked, this, [this] {
            m_field->clear();
            // Clearing the field from code does not emit textEdited, so the shared text has to be
            // emptied by hand before save().
            m_editing->setLabelEditText(QString());
            save();
        });
    }
    buttons->addStretch();
    m_save->setFont(MainStyle::font(11, QFont::Medium));
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_editing->setLabelEditText(text);
        refreshSuggestions();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &LabelEditPopover::save);
    connect(m_save, &QPushButton::clicked, this, &LabelEditPopover::save);
    // setText() emits no textEdited either, so the list is not refilled here and the clicked item
    // stays valid for both reads of its text.
    connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_field->setText(item->text());
        m_editing->setLabelEditText(item->text());
        save();
    });
    refreshSuggestions();
}

void LabelEditPopover::refreshSuggestions()
{
    const QStringList shown = HistoryRowEditing::suggestions(m_allLabels, m_editing->labelEditText());
    m_suggestions->clear();
    m_suggestions->addItems(shown);
    for (int n = 0; n < m_suggestions->count(); ++n)
        m_suggestions->item(n)->setSizeHint(QSize(0, 26));
    m_suggestions->setVisible(!shown.isEmpty());
    // The height follows from the number of matches alone, which is why each row above gets the
    // same fixed height.
    m_suggestions->setFixedHeight(HistoryRowEditing::suggestionListHeight(shown.size()));
    adjustSize();
}

void LabelEditPopover::save()
{
    m_editing->saveLabel(m_entry);
    // Hiding on close also runs hideEvent(), so closeLabel() follows saveLabel() and must not come
    // before it.
    close();
}

void LabelEditPopover::showAbove(const QRect &cell)
{
    PopoverPlacement::showAbove(this, cell);
    m_field->setFocus();
}

void LabelEditPopover::hideEvent(QHideEvent *event)
{
    m_editing->closeLabel(); // dismissed: nothing saved, the typed text kept
    QFrame::hideEvent(event);
}
