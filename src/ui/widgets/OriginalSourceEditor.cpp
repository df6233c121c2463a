#include "OriginalSourceEditor.h"

#include "OriginalSourceEditorModel.h"
#include "base/Defaults.h"
#include "widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;
using Row = OriginalSourceEditorModel::Row;

namespace {

constexpr int LabelBox = 62;
constexpr int RowSpacing = 6;
constexpr int RowIndent = 56;

QString rgba(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QHBoxLayout *rowLayout(QWidget *parent = nullptr)
{
    auto *row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(RowSpacing);
    return row;
}

} // namespace

OriginalSourceEditor::OriginalSourceEditor(QWidget *parent)
    : QWidget(parent)
    , m_model(new OriginalSourceEditorModel(Defaults::shared(), this))
    , m_title(new QLineEdit(this))
    , m_musicTip(MainStyle::label(QStringLiteral("tip: to narrow results, fill in the artist / source field before searching"),
                                  10, Tone::Tertiary, QFont::Normal, this))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(4, 0, 0, 0);
    m_column->setSpacing(8);

    auto *types = rowLayout();
    types->addWidget(MainStyle::label(QStringLiteral("type:"), 11, Tone::Secondary, QFont::Normal, this));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(3);
    for (const SourceCategory category : allSourceCategories) {
        auto *chip = new QPushButton(displayName(category), this);
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("category", toString(category));
        connect(chip, &QPushButton::clicked, this, [this, category] { m_model->chooseCategory(category); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    types->addLayout(chips);
    types->addStretch();
    m_column->addLayout(types);

    m_column->addWidget(MainStyle::label(
        QStringLiteral("optional: tag what this clip is from (e.g. a film, game, news segment)"), 10, Tone::Tertiary,
        QFont::Normal, this));

    auto *titleRow = rowLayout();
    titleRow->addWidget(rowLabel(QStringLiteral("title:")));
    m_title->setFont(MainStyle::font(12));
    m_title->setAccessibleName(QStringLiteral("title:"));
    titleRow->addWidget(m_title, 1);
    // The title search's button joins this row when the search is in.
    titleRow->addStretch();
    m_column->addLayout(titleRow);
    connect(m_title, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model->setText(&OriginalSourceDraft::title, text); });

    m_musicTip->setContentsMargins(RowIndent, 0, 0, 0);
    m_column->addWidget(m_musicTip);
    // The platform picker and the search message of the title search take their places here.

    connect(m_model, &OriginalSourceEditorModel::draftEdited, this, &OriginalSourceEditor::draftEdited);
    connect(m_model, &OriginalSourceEditorModel::layoutChanged, this, &OriginalSourceEditor::rebuildRows);
    connect(m_model, &OriginalSourceEditorModel::textsChanged, this, &OriginalSourceEditor::showTexts);
    connect(m_model, &OriginalSourceEditorModel::searchStateChanged, this, &OriginalSourceEditor::showSearchState);
    rebuildRows();
}

OriginalSourceDraft OriginalSourceEditor::draft() const
{
    return m_model->draft();
}

void OriginalSourceEditor::setDraft(const OriginalSourceDraft &draft)
{
    m_model->showDraft(draft);
}

void OriginalSourceEditor::updateDraft(const OriginalSourceDraft &draft)
{
    m_model->updateDraft(draft);
}

void OriginalSourceEditor::chooseCategory(SourceCategory category)
{
    m_model->chooseCategory(category);
}

QLabel *OriginalSourceEditor::rowLabel(const QString &text, bool fixedBox)
{
    QLabel *label = MainStyle::label(text, 11, Tone::Secondary, QFont::Normal, this);
    if (fixedBox) {
        label->setFixedWidth(LabelBox);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return label;
}

QLineEdit *OriginalSourceEditor::textField(QString OriginalSourceDraft::*field, const QString &placeholder, int width)
{
    auto *edit = new QLineEdit(m_rows);
    edit->setFont(MainStyle::font(12));
    edit->setPlaceholderText(placeholder);
    edit->setMaximumWidth(width);
    edit->setText(m_model->draft().*field);
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_model->setText(field, text); });
    m_fields.append({field, edit});
    return edit;
}

void OriginalSourceEditor::rebuildRows()
{
    delete m_rows;
    m_fields.clear();
    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    const SourceCategory category = m_model->draft().category;
    const bool showMore = m_model->showMoreOriginalFields();
    for (const Row &row : OriginalSourceEditorModel::rows(category)) {
        if (row.kind == Row::Kind::Extra && !showMore)
            continue;
        auto *line = rowLayout();
        line->addWidget(rowLabel(row.label));
        QLineEdit *edit = textField(row.field, row.placeholder, row.width);
        edit->setAccessibleName(row.label);
        line->addWidget(edit, 1);
        if (row.kind == Row::Kind::SeasonEpisode) {
            line->addWidget(rowLabel(QStringLiteral("episode:"), false));
            QLineEdit *episode = textField(&OriginalSourceDraft::episode, QStringLiteral("#"), 40);
            episode->setAccessibleName(QStringLiteral("episode:"));
            line->addWidget(episode, 1);
        } else if (row.kind == Row::Kind::Library) {
            line->addWidget(MainStyle::label(QStringLiteral("for stock music libraries"), 10, Tone::Tertiary,
                                             QFont::Normal, m_rows));
        }
        line->addStretch();
        rows->addLayout(line);
        // The control sits after the fifth row, before the extra ones.
        if (category == SourceCategory::OriginalFootage && row.field == &OriginalSourceDraft::notes) {
            auto *more = MainStyle::plainButton(showMore ? QStringLiteral("\u25BE fewer fields")
                                                         : QStringLiteral("\u25B8 more fields"),
                                                10, Tone::Tertiary, QFont::Normal, m_rows);
            more->setObjectName(QStringLiteral("moreFields"));
            connect(more, &QPushButton::clicked, m_model, &OriginalSourceEditorModel::toggleMoreFields);
            auto *moreRow = rowLayout();
            moreRow->addSpacing(RowIndent);
            moreRow->addWidget(more);
            moreRow->addStretch();
            rows->addLayout(moreRow);
        }
    }
    m_column->addWidget(m_rows);
    // A layout shows a new child only on the next pass of the event loop; the rows show now.
    m_rows->show();
    showCategory();
    showTexts();
    showSearchState();
}

void OriginalSourceEditor::showCategory()
{
    const SourceCategory category = m_model->draft().category;
    const QColor accent = MainStyle::color(this, Tone::Accent);
    const QColor primary = MainStyle::color(this, Tone::Primary);
    const QColor secondary = MainStyle::color(this, Tone::Secondary);
    for (QPushButton *chip : m_chips) {
        const bool selected = chip->property("category").toString() == toString(category);
        chip->setFont(MainStyle::font(10, selected ? QFont::DemiBold : QFont::Normal));
        chip->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; padding: 3px 6px; "
                                           "background: %1; color: %2; }")
                                .arg(rgba(selected ? accent : primary, selected ? 0.12 : 0.06),
                                     (selected ? accent : secondary).name()));
    }
    m_title->setPlaceholderText(OriginalSourceEditorModel::titlePlaceholder(category));
    m_title->setMaximumWidth(OriginalSourceEditorModel::titleWidth(category));
}

void OriginalSourceEditor::showTexts()
{
    // Only texts that differ are written back, so the cursor of the field being typed in stays.
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    const OriginalSourceDraft &draft = m_model->draft();
    show(m_title, draft.title);
    for (const auto &[field, edit] : std::as_const(m_fields))
        show(edit, draft.*field);
}

void OriginalSourceEditor::showSearchState()
{
    m_musicTip->setVisible(m_model->showsMusicTip());
}
