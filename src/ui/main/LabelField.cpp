/*
 * Shows the project label, its suggestions and the collapsible source editor, with the presenters
 * holding the actual values. Edits and clicks go to a presenter, whose change signal leads back to
 * a show method that reads the current state again, so these methods can be called at any time.
 * The constructor calls each of them once after connecting, because the signals report only later
 * changes. The guided tour adds a pulsing border while it stands at the label stop.
 */
#include "ui/main/LabelField.h"

#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/FieldText.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/SourceDraftPresenter.h"
#include "ui/main/rules/GuidedTour.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/OriginalSourceEditor.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QEasingCurve>
#include <QVariantAnimation>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// Writes the colour as style sheet text, with `alpha` as a fraction from 0 to 1 in place of the
// colour's own.
QString rgba(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

} // namespace

LabelField::LabelField(LabelFieldPresenter *label, SourceDraftPresenter *sourceDraft, AddressEntryPresenter *entry,
                       GuidedTour *tour, Defaults &settings, QWidget *parent)
    : QWidget(parent)
    , m_labelModel(label)
    , m_sourceDraft(sourceDraft)
    , m_entry(entry)
    , m_tour(tour)
    , m_settings(settings)
    , m_edit(new QLineEdit(this))
    , m_suggestions(new QWidget(this))
    , m_suggestionColumn(new QVBoxLayout(m_suggestions))
    , m_sourceInfo(MainStyle::plainButton({}, 12, Tone::Secondary, QFont::Normal, this))
    , m_editorArea(new QScrollArea(this))
    , m_pulse(new QVariantAnimation(this))
{
    // Drops belong to the window, which decides what a dropped address or file means.
    m_edit->setAcceptDrops(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(MainStyle::label(QStringLiteral("label"), 12, Tone::Secondary, QFont::Normal, this));
    m_edit->setObjectName(QStringLiteral("labelField"));
    m_edit->setPlaceholderText(QStringLiteral("add project-label..."));
    m_edit->setFont(MainStyle::monoFont(12));
    m_edit->setMaximumWidth(200);
    m_edit->setFrame(false);
    showBorder();
    row->addWidget(m_edit, 1);
    row->addStretch(0);
    column->addLayout(row);

    m_suggestionColumn->setContentsMargins(40, 0, 0, 0);
    m_suggestionColumn->setSpacing(0);
    column->addWidget(m_suggestions);

    m_sourceInfo->setObjectName(QStringLiteral("sourceInfoButton"));
    m_sourceInfo->setContentsMargins(2, 0, 0, 0);
    m_sourceInfo->setIconSize(QSize(9, 9));
    column->addWidget(m_sourceInfo, 0, Qt::AlignLeft);
    // A category with many rows (stock, original footage with more fields) asks for more height
    // than the fixed window has beside a finished download; the rows scroll rather than overlap.
    m_editorArea->setFrameShape(QFrame::NoFrame);
    // Lets the editor follow the area's width, which matters because the horizontal scroll bar is
    // switched off below.
    m_editorArea->setWidgetResizable(true);
    m_editorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editorArea->viewport()->setAutoFillBackground(false);
    m_editorArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(m_editorArea);

    // textEdited fires for the user's typing but not for setText, so showLabel can write to the
    // field without starting a loop. Calling it right after the presenter has taken the text
    // brings the field back in line if the presenter holds something else.
    connect(m_edit, &QLineEdit::textEdited, this, [this, label](const QString &text) {
        label->setText(text);
        showLabel();
    });
    connect(m_edit, &QLineEdit::returnPressed, label, &LabelFieldPresenter::accept);
    connect(label, &LabelFieldPresenter::changed, this, [this] {
        showLabel();
        showSuggestions();
    });
    connect(m_sourceInfo, &QPushButton::clicked, m_sourceDraft, &SourceDraftPresenter::toggleOriginalSource);
    connect(m_sourceDraft, &SourceDraftPresenter::changed, this, &LabelField::showOriginalSource);
    connect(m_entry, &AddressEntryPresenter::controlsChanged, this, &LabelField::showEnabled);

    // One run is a whole breath, out to 0.85 and back, each way eased in and out over 1 s.
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(2000);
    // Repeats without end; followTour is what stops it.
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        // Folds the run into a way out and a way back: t = 0.25 gives 0.5 and an opacity of 0.6, t
        // = 0.5 gives 1 and 0.85, and t = 0.75 is back at 0.6. Start and end both give 0.35, so
        // the loop joins without a jump.
        const qreal way = t < 0.5 ? 2 * t : 2 - 2 * t;
        m_borderOpacity = 0.35 + 0.5 * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(way);
        showBorder();
    });
    connect(m_tour, &GuidedTour::positionChanged, this, &LabelField::followTour);

    showLabel();
    showSuggestions();
    showOriginalSource();
    showEnabled();
    followTour();
}

void LabelField::followTour()
{
    const bool atStop = m_tour->position().stop == TourStop::Labels;
    // Compares the wanted state with the running one, so a position change that stays at the label
    // stop does not restart the breath, and one between two other stops does nothing.
    if (atStop == (m_pulse->state() == QAbstractAnimation::Running))
        return;
    if (atStop) {
        m_borderOpacity = 0.35;
        m_pulse->start();
    } else {
        // Stopped before the opacity is cleared, so no further pulse value can bring the border
        // back.
        m_pulse->stop();
        m_borderOpacity = 0.0;
    }
    showBorder();
}

void LabelField::showBorder()
{
    // The border keeps its 1.5 pixels at opacity 0 and merely turns transparent, so the field does
    // not change size when the pulse starts or ends. The whole sheet is set again because the
    // opacity is part of its text.
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1.5px solid %2; border-radius: 4px; padding: 3px 5px; }")
            .arg(rgba(MainStyle::color(this, Tone::Primary), 0.03),
                 rgba(MainStyle::color(this, Tone::Accent), m_borderOpacity)));
}

void LabelField::showLabel()
{
    showFieldText(m_edit, m_labelModel->text());
}

void LabelField::showSuggestions()
{
    const QStringList shown = m_labelModel->shownSuggestions();
    const int selected = m_labelModel->selected();
    while (m_suggestionButtons.size() > shown.size())
        delete m_suggestionButtons.takeLast();
    // Existing buttons are reused, so going from 2 suggestions to 5 creates three; the loop
    // further down then gives every button its current text and colour.
    while (m_suggestionButtons.size() < shown.size()) {
        auto *button = new QPushButton(m_suggestions);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(MainStyle::monoFont(12));
        button->setMaximumWidth(232);
        // A click must not take the keyboard focus away from the label field.
        button->setFocusPolicy(Qt::NoFocus);
        // The text is read at the click instead of being captured, because a reused button shows
        // different suggestions over time.
        connect(button, &QPushButton::clicked, this, [this, button] { m_labelModel->pick(button->text()); });
        m_suggestionColumn->addWidget(button, 0, Qt::AlignLeft);
        m_suggestionButtons.append(button);
    }
    const QColor highlight = MainStyle::color(this, Tone::Accent);
    const QColor plain = MainStyle::color(this, Tone::Primary);
    for (int i = 0; i < shown.size(); ++i) {
        QPushButton *button = m_suggestionButtons.at(i);
        button->setText(shown.at(i));
        button->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 3px; padding: 4px 8px; "
                           "background: %1; }")
                .arg(i == selected ? rgba(highlight, 0.15) : rgba(plain, 0.04)));
    }
    // Hidden when empty, so the column reserves neither a row nor its spacing for it.
    m_suggestions->setVisible(!shown.isEmpty());
}

// Brings the toggle button and the editor in line with the draft presenter. A visible editor is
// refreshed with updateDraft, a hidden one with setDraft. The area is shown last, so an editor
// that is just being opened still counts as hidden and takes setDraft. The condition calls
// editor() first, which guarantees that m_editor exists in both branches.
void LabelField::showOriginalSource()
{
    const bool open = m_sourceDraft->showOriginalSource();
    m_sourceInfo->setText(open ? QStringLiteral("hide source info") : QStringLiteral("add source info"));
    m_sourceInfo->setIcon(Symbols::icon(open ? Symbol::Minus : Symbol::Plus, MainStyle::color(this, Tone::Secondary), 9, this));
    // Closed and never opened, there is no editor to keep up to date: it takes the draft when built.
    if (open || m_editor)
        editor()->isVisible() ? m_editor->updateDraft(m_sourceDraft->originalSourceDraft())
                              : m_editor->setDraft(m_sourceDraft->originalSourceDraft());
    m_editorArea->setVisible(open);
}

// Builds the editor at first need and returns the same one afterwards. The draft is set before
// draftEdited is connected, so filling the new editor cannot come back to the presenter as an
// edit.
OriginalSourceEditor *LabelField::editor()
{
    if (!m_editor) {
        m_editor = new OriginalSourceEditor(m_settings, this);
        m_editor->setDraft(m_sourceDraft->originalSourceDraft());
        m_editorArea->setWidget(m_editor);
        // Has to follow setWidget, which turns background filling on for the widget it is given.
        m_editor->setAutoFillBackground(false);
        // A widget given to a scroll area that is already visible stays hidden until it is shown
        // explicitly.
        m_editor->show();
        connect(m_editor, &OriginalSourceEditor::draftEdited, m_sourceDraft, &SourceDraftPresenter::setOriginalSourceDraft);
    }
    return m_editor;
}

// Blocks typing and the source toggle while the entry presenter reports an install; the label and
// the draft keep their values.
void LabelField::showEnabled()
{
    const bool enabled = !m_entry->isInstalling();
    m_edit->setEnabled(enabled);
    m_sourceInfo->setEnabled(enabled);
}
