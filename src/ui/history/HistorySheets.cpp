/*
 * A window-modal dialog that edits one label for several selected clips and hands the result to a
 * callback. The text field holds the only state: chips and the clear button just change its text,
 * and each change restyles the chips through refreshChips(), so the highlighted chip follows
 * typing as well as clicks. Nothing leaves the dialog until apply() passes the field's text on and
 * closes it.
 */
#include "ui/history/HistorySheets.h"

#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using MainStyle::Tone;

BatchLabelSheet::BatchLabelSheet(int count, const QString &labelText, const QStringList &existingLabels,
                                 std::function<void(const QString &)> onApply, QWidget *parent)
    : QDialog(parent)
    , m_title(MainStyle::label(title(count), 14, Tone::Primary, QFont::DemiBold, this))
    , m_field(new QLineEdit(labelText, this))
    , m_clearLabel(MainStyle::plainButton(QStringLiteral("clear label"), 10, Tone::Secondary, QFont::Normal, this))
    , m_cancel(MainStyle::plainButton(QStringLiteral("cancel"), 12, Tone::Secondary, QFont::Normal, this))
    , m_apply(new QPushButton(QStringLiteral("apply"), this))
    , m_onApply(std::move(onApply))
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(m_title);

    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(6);
    m_field->setPlaceholderText(QStringLiteral("project label"));
    m_field->setFont(MainStyle::monoFont(12));
    fieldColumn->addWidget(m_field);
    if (!existingLabels.isEmpty()) {
        auto *chipRow = new QWidget;
        auto *chipLayout = new QHBoxLayout(chipRow);
        chipLayout->setContentsMargins(0, 0, 0, 0);
        chipLayout->setSpacing(4);
        for (const QString &label : existingLabels) {
            QPushButton *chip = MainStyle::plainButton(label, 10, Tone::Secondary, QFont::Normal, chipRow);
            // The label is kept as a property so that refreshChips() compares the exact string and
            // does not depend on how the button displays it.
            chip->setProperty("label", label);
            // The lambda copies the label because the loop variable is gone by the time of a
            // click. Setting the text triggers textChanged, which moves the highlight, so the chip
            // needs no restyling here.
            connect(chip, &QPushButton::clicked, this, [this, label] { m_field->setText(label); });
            chipLayout->addWidget(chip);
            m_chips.append(chip);
        }
        chipLayout->addStretch(1);
        // One row that scrolls sideways when the labels are many; no scroll bar is shown.
        auto *scroll = new QScrollArea(this);
        // The scroll area takes ownership of chipRow, which was created without a parent. The row
        // already has its layout and chips by now, so the height hint read below takes them into
        // account.
        scroll->setWidget(chipRow);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(chipRow->sizeHint().height());
        // setWidget() turns on background filling for the widget it is given, so switching it off
        // has to come after that call, or the row would paint its own background over the
        // dialog's.
        scroll->viewport()->setAutoFillBackground(false);
        chipRow->setAutoFillBackground(false);
        fieldColumn->addWidget(scroll);
    }
    fieldColumn->addWidget(m_clearLabel, 0, Qt::AlignLeft);
    layout->addLayout(fieldColumn);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    m_apply->setFont(MainStyle::font(12));
    // As the default button, "apply" is triggered by Return in the text field.
    m_apply->setDefault(true);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);

    connect(m_field, &QLineEdit::textChanged, this, &BatchLabelSheet::refreshChips);
    connect(m_clearLabel, &QPushButton::clicked, m_field, &QLineEdit::clear);
    // Cancel leaves every label as it was; only "apply" writes, an empty field included.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &BatchLabelSheet::apply);
    // The field received its initial text before textChanged was connected, so the first styling
    // needs this direct call.
    refreshChips();
}

QString BatchLabelSheet::title(int count)
{
    // Every count but 1 takes the plural: 1 gives "label 1 selected clip", 3 gives "label 3
    // selected clips".
    return QStringLiteral("label %1 selected clip%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

bool BatchLabelSheet::chipChosen(const QString &label) const
{
    // The match is exact and case-sensitive, so typing "demo" does not highlight a chip named
    // "Demo".
    return m_field->text() == label;
}

void BatchLabelSheet::refreshChips()
{
    for (QPushButton *chip : std::as_const(m_chips)) {
        const bool chosen = chipChosen(chip->property("label").toString());
        QColor text = MainStyle::color(this, chosen ? Tone::Accent : Tone::Secondary);
        QColor fill = MainStyle::color(this, chosen ? Tone::Accent : Tone::Primary);
        fill.setAlphaF(chosen ? 0.15f : 0.06f);
        // HexArgb keeps the alpha set above; the default colour name would drop it and make the
        // faint fill opaque.
        chip->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 3px; padding: 2px 6px;"
                                           " background: %1; color: %2; }")
                                .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb)));
    }
}

// The callback runs before the dialog is accepted, so its work is done by the time accepted() is
// emitted. Calling an empty std::function would throw, hence the check; without a callback the
// dialog simply closes.
void BatchLabelSheet::apply()
{
    // The text exactly as typed: no trimming, case kept.
    if (m_onApply)
        m_onApply(m_field->text());
    accept();
}
