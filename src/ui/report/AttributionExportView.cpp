/*
 * Lays out the credits export sheet and shows what its presenter holds. Buttons call the
 * presenter, which signals a change, and refresh() then sets the checked buttons, the style row,
 * the preview and the copy button's text from it. A timer calls refresh() too, as the text can
 * depend on the time. The button ids are positions in the arrays of formats and styles, and this
 * links a click to a value and a value back to its button.
 */
#include "ui/report/AttributionExportView.h"

#include "ui/widgets/MainStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using MainStyle::Tone;
using CreditsText::CitStyle;
using CreditsText::CreditFormat;

namespace {

// A row of exclusive, checkable buttons, one per label, their ids the labels' indexes.
QWidget *segments(QButtonGroup *group, const QStringList &labels, int maxWidth, QWidget *parent)
{
    auto *control = new QWidget(parent);
    control->setMaximumWidth(maxWidth);
    auto *row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Checking one button unchecks the others, and a click on the checked one leaves it checked,
    // so a choice is always kept once made.
    group->setExclusive(true);
    for (int id = 0; id < labels.size(); ++id) {
        auto *segment = new QPushButton(labels.at(id), control);
        segment->setCheckable(true);
        segment->setFont(MainStyle::font(11));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The id is given explicitly because the click handlers use it as an index; left out, the
        // group would hand out negative ids of its own.
        group->addButton(segment, id);
        row->addWidget(segment);
    }
    return control;
}

} // namespace

AttributionExportView::AttributionExportView(QList<HistoryEntry> entries, DiagnosticsManager &diagnostics,
                                             AttributionExportPresenter::Services services, QWidget *parent)
    : QDialog(parent)
    , m_presenter(new AttributionExportPresenter(std::move(entries), diagnostics, std::move(services), this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("export credits"));
    setFixedSize(520, 420);
    // The presenter has no widgets, so it has to be told which window its save dialog belongs to.
    m_presenter->setDialogParent(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(MainStyle::label(QStringLiteral("export credits"), 16, Tone::Primary, QFont::Bold, this), 0,
                      Qt::AlignHCenter);
    m_count = MainStyle::label(m_presenter->countText(), 12, Tone::Secondary, QFont::Normal, this);
    column->addWidget(m_count, 0, Qt::AlignHCenter);
    column->addWidget(makeFormatPicker());

    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    // Read-only text alone can be selected with the mouse only; the keyboard flag lets it be
    // selected and copied without one.
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_preview->setFont(MainStyle::monoFont(11));
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_preview->document()->setDocumentMargin(12);
    QColor shade = MainStyle::color(this, Tone::Primary);
    shade.setAlphaF(0.03f);
    // The colour is written with its alpha first, as #AARRGGBB. The plain form of the name would
    // drop the alpha and paint the panel in the solid text colour.
    m_preview->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: 6px; }")
                                 .arg(shade.name(QColor::HexArgb)));
    // The preview alone stretches, so it takes whatever height the other rows leave of the fixed
    // 420.
    column->addWidget(m_preview, 1);
    column->addWidget(makeActionBar());

    connect(m_presenter, &AttributionExportPresenter::choicesChanged, this, &AttributionExportView::refresh);
    connect(m_presenter, &AttributionExportPresenter::copiedChanged, this, &AttributionExportView::refresh);
    connect(m_presenter, &AttributionExportPresenter::warningRaised, this, &AttributionExportView::showWarning);
    // The formal report names the time it was made; the shown text follows the clock, as copy
    // and save do.
    auto *clockTick = new QTimer(this);
    // Every 15 seconds, so a time shown in the preview trails the clock by about that much at
    // most.
    clockTick->setInterval(15000);
    connect(clockTick, &QTimer::timeout, this, &AttributionExportView::refresh);
    clockTick->start();
    // Comes last because it uses widgets made by both builder functions. It also sets the first
    // checked buttons and the copy button's text, which are left blank until now.
    refresh();
}

QWidget *AttributionExportView::makeFormatPicker()
{
    auto *picker = new QWidget(this);
    auto *rows = new QVBoxLayout(picker);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(MainStyle::label(QStringLiteral("format:"), 12, Tone::Secondary, QFont::Normal, picker));
    // The group is no widget and draws nothing; it only ties the buttons together. The sheet owns
    // it, while the buttons belong to the row.
    m_formats = new QButtonGroup(this);
    QStringList formatLabels;
    // Labels are added in array order, so that a button's position equals the index of its format.
    // The styles below follow the same rule.
    for (const CreditFormat format : CreditsText::allCreditFormats)
        formatLabels << CreditsText::toString(format);
    formatRow->addWidget(segments(m_formats, formatLabels, 360, picker));
    formatRow->addStretch(1);
    rows->addLayout(formatRow);

    // A widget of its own rather than a bare layout, so that refresh() can hide the label and
    // buttons together.
    m_styleRow = new QWidget(picker);
    auto *styleRow = new QHBoxLayout(m_styleRow);
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->addWidget(MainStyle::label(QStringLiteral("style:"), 12, Tone::Secondary, QFont::Normal, m_styleRow));
    m_styles = new QButtonGroup(this);
    QStringList styleLabels;
    for (const CitStyle style : CreditsText::allCitStyles)
        styleLabels << CreditsText::toString(style);
    styleRow->addWidget(segments(m_styles, styleLabels, 200, m_styleRow));
    styleRow->addStretch(1);
    rows->addWidget(m_styleRow);

    // idClicked comes from clicks, not from setChecked(), so refresh() can set the buttons without
    // calling back into the presenter.
    connect(m_formats, &QButtonGroup::idClicked, m_presenter,
            [this](int id) { m_presenter->setFormat(CreditsText::allCreditFormats.at(std::size_t(id))); });
    connect(m_styles, &QButtonGroup::idClicked, m_presenter,
            [this](int id) { m_presenter->setCitStyle(CreditsText::allCitStyles.at(std::size_t(id))); });
    return picker;
}

QWidget *AttributionExportView::makeActionBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("cancel"), bar);
    m_save = new QPushButton(QStringLiteral("save to file..."), bar);
    m_copy = new QPushButton(bar);
    // Return presses copy unless another button has the focus.
    m_copy->setDefault(true);
    for (QPushButton *button : {m_cancel, m_save, m_copy})
        button->setFont(MainStyle::font(12));
    row->addWidget(m_cancel);
    row->addStretch(1);
    row->addWidget(m_save);
    row->addWidget(m_copy);

    // Cancel closes without copying or saving; saving leaves the sheet open.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, m_presenter, &AttributionExportPresenter::saveToFile);
    connect(m_copy, &QPushButton::clicked, m_presenter, &AttributionExportPresenter::copyToClipboard);
    return bar;
}

void AttributionExportView::refresh()
{
    // The distance from the start of the array is the button's id, so the first format gives 0.
    // The presenter's value must be in the array: otherwise the id equals the array's size, and no
    // button has it.
    const auto formatId = std::find(CreditsText::allCreditFormats.begin(), CreditsText::allCreditFormats.end(),
                                    m_presenter->format()) - CreditsText::allCreditFormats.begin();
    const auto styleId = std::find(CreditsText::allCitStyles.begin(), CreditsText::allCitStyles.end(),
                                   m_presenter->citStyle()) - CreditsText::allCitStyles.begin();
    m_formats->button(int(formatId))->setChecked(true);
    m_styles->button(int(styleId))->setChecked(true);
    // Only the row's visibility changes. The chosen style stays checked and is back when the
    // academic format is picked again.
    m_styleRow->setVisible(m_presenter->showsStyleRow());
    const QString text = m_presenter->preview();
    // Replacing the text clears the selection and scrolls to the top, so it is done only when the
    // text differs. Otherwise each timer tick would undo what the user had selected.
    if (m_preview->toPlainText() != text)
        m_preview->setPlainText(text);
    m_copy->setText(m_presenter->copyButtonText());
}

void AttributionExportView::showWarning(const QString &title, const QString &text)
{
    // open() returns at once, so the box is made on the heap and deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // File names and error texts are shown as they are; the default would guess, and might treat
    // some as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}
