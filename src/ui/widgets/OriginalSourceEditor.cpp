#include "OriginalSourceEditor.h"

#include "widgets/MainStyle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

OriginalSourceEditor::OriginalSourceEditor(QWidget *parent)
    : QWidget(parent)
    , m_category(new QComboBox(this))
    , m_title(new QLineEdit(this))
    , m_creator(new QLineEdit(this))
    , m_notes(new QLineEdit(this))
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 2, 0, 0);
    form->setVerticalSpacing(4);
    for (const SourceCategory category : allSourceCategories)
        m_category->addItem(displayName(category).toLower(), toString(category));
    m_title->setPlaceholderText(QStringLiteral("title"));
    m_creator->setPlaceholderText(QStringLiteral("creator"));
    m_notes->setPlaceholderText(QStringLiteral("notes"));
    const auto caption = [this](const QString &text) {
        return MainStyle::label(text, 11, MainStyle::Tone::Secondary, QFont::Normal, this);
    };
    form->addRow(caption(QStringLiteral("type")), m_category);
    form->addRow(caption(QStringLiteral("title")), m_title);
    form->addRow(caption(QStringLiteral("creator")), m_creator);
    form->addRow(caption(QStringLiteral("notes")), m_notes);
    for (QWidget *field : {static_cast<QWidget *>(m_category), static_cast<QWidget *>(m_title),
                           static_cast<QWidget *>(m_creator), static_cast<QWidget *>(m_notes)})
        field->setFont(MainStyle::font(12));

    connect(m_category, &QComboBox::activated, this, &OriginalSourceEditor::edited);
    for (QLineEdit *edit : {m_title, m_creator, m_notes})
        connect(edit, &QLineEdit::textEdited, this, &OriginalSourceEditor::edited);
}

void OriginalSourceEditor::setDraft(const OriginalSourceDraft &draft)
{
    m_draft = draft;
    m_category->setCurrentIndex(m_category->findData(toString(draft.category)));
    // Only texts that differ are written back, so the cursor of the field being typed in stays.
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    show(m_title, draft.title);
    show(m_creator, draft.creator);
    show(m_notes, draft.notes);
}

void OriginalSourceEditor::edited()
{
    m_draft.category = fromString<SourceCategory>(m_category->currentData().toString()).value_or(SourceCategory::FilmTV);
    m_draft.title = m_title->text();
    m_draft.creator = m_creator->text();
    m_draft.notes = m_notes->text();
    Q_EMIT draftEdited(m_draft);
}
