/*
 * Builds two popup editors that work on state held in a shared HistoryRowEditing object, not in
 * the widgets. Each one fills its controls from that object, writes the user's edits back as they
 * happen, and asks the object to save the entry copied at construction. Hiding the popup, whether
 * by saving or dismissing, tells the editing object that the edit is closed. That object is held
 * by plain pointer and is used up to the hide event, so it must outlive the popover.
 */
#include "ui/history/RowPopovers.h"

#include "ui/history/HistoryRowEditing.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/OriginalSourceEditor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Above the cell, its arrow edge at the cell's top, kept on the screen.
void placeAbove(QWidget *popover, const QRect &cell)
{
    // The size must be settled first, since both the centring and the space needed above the cell
    // are computed from it.
    popover->adjustSize();
    QPoint at(cell.center().x() - popover->width() / 2, cell.top() - popover->height() - 4);
    // When no screen contains the cell's centre, the position above the cell is used unadjusted.
    if (const QScreen *screen = QGuiApplication::screenAt(cell.center())) {
        const QRect area = screen->availableGeometry();
        if (at.y() < area.top())
            at.setY(cell.bottom() + 4);
        // The left edge wins if the popover is wider than the screen: qBound needs an upper limit
        // no smaller than its lower one, and the maximum ensures that.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - popover->width())));
    }
    popover->move(at);
    popover->show();
}

} // namespace

// --- Label ---------------------------------------------------------------------------------------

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
    // close() therefore also frees the popover, so a caller must not keep the pointer after it has
    // closed.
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
    // An entry without a label has nothing to clear, so the button is not created and
    // clearButton() returns null.
    if (!entry.projectTag.isEmpty()) {
        m_clear = MainStyle::plainButton(QStringLiteral("clear"), 11, MainStyle::Tone::Secondary, QFont::Normal, this);
        buttons->addWidget(m_clear);
        connect(m_clear, &QPushButton::clicked, this, [this] {
            m_field->clear();
            // clear() on the field does not emit textEdited, so the working text has to be emptied
            // here before it is saved.
            m_editing->setLabelEditText(QString());
            save();
        });
    }
    buttons->addStretch();
    m_save->setFont(MainStyle::font(11, QFont::Medium));
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // textEdited reports user typing and not setText(), so filling the field from code does not
    // loop back through this handler.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_editing->setLabelEditText(text);
        refreshSuggestions();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &LabelEditPopover::save);
    connect(m_save, &QPushButton::clicked, this, &LabelEditPopover::save);
    connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_field->setText(item->text());
        // Picking a suggestion sets the field from code, which bypasses the typing handler. The
        // working text is updated by hand so that save() stores the picked label.
        m_editing->setLabelEditText(item->text());
        save();
    });
    refreshSuggestions();
}

void LabelEditPopover::refreshSuggestions()
{
    // Matches against the working text and not the field, so each caller must update that text
    // before calling this.
    const QStringList shown = HistoryRowEditing::suggestions(m_allLabels, m_editing->labelEditText());
    m_suggestions->clear();
    m_suggestions->addItems(shown);
    for (int n = 0; n < m_suggestions->count(); ++n)
        m_suggestions->item(n)->setSizeHint(QSize(0, 26));
    m_suggestions->setVisible(!shown.isEmpty());
    m_suggestions->setFixedHeight(HistoryRowEditing::suggestionListHeight(shown.size()));
    // The list's height has just changed or the list was hidden, so the popup is resized to fit
    // its contents.
    adjustSize();
}

void LabelEditPopover::save()
{
    // Saving comes before closing, because close() hides the popover and the hide event ends the
    // label edit.
    m_editing->saveLabel(m_entry);
    close();
}

void LabelEditPopover::showAbove(const QRect &cell)
{
    placeAbove(this, cell);
    // Focus is set after the popover is shown, so the user can type straight away.
    m_field->setFocus();
}

void LabelEditPopover::hideEvent(QHideEvent *event)
{
    m_editing->closeLabel(); // dismissed: nothing saved, the typed text kept
    QFrame::hideEvent(event);
}

// --- Original source -----------------------------------------------------------------------------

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
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *caption = MainStyle::label(QString(), 11, MainStyle::Tone::Secondary, QFont::Medium, this);
    // One line: a long title is cut short, the whole of it in the tip.
    const QString title = QStringLiteral("original source for ") + entry.title;
    // The room for text is the fixed width less the margin on each side: 380 - 28 = 352 pixels.
    // The layout's margins and this sum must change together.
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
        // The draft is stored before refreshing, since refresh() reads it back to decide whether
        // saving is possible.
        m_editing->setEditDraft(draft);
        refresh();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A failed save returns false and leaves the popup open. Closing here would end the edit
        // before the user saw the error.
        if (m_editing->saveSource(m_entry))
            close();
    });
    // The error line depends on the editing object's state, so it is updated whenever that object
    // reports a change.
    connect(m_editing, &HistoryRowEditing::changed, this, &SourceEditPopover::refresh);
    refresh();
}

void SourceEditPopover::refresh()
{
    // An unpopulated draft cannot be saved, so the button follows the working copy after every
    // edit.
    m_save->setEnabled(m_editing->editDraft().isPopulated());
    m_error->setVisible(m_editing->sourceSaveFailed());
}

void SourceEditPopover::showAbove(const QRect &cell)
{
    placeAbove(this, cell);
}

void SourceEditPopover::hideEvent(QHideEvent *event)
{
    // Runs after a successful save as well as on dismissal, so the edit is closed in one place for
    // both.
    m_editing->closeSource();
    QFrame::hideEvent(event);
}
