#include "HistorySheets.h"

#include "widgets/MainStyle.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

BatchLabelSheet::BatchLabelSheet(int count, const QString &labelText, const QStringList &existingLabels,
                                 std::function<void(const QString &)> onApply, QWidget *parent)
    : QDialog(parent)
    , m_field(new QComboBox(this))
    , m_onApply(std::move(onApply))
{
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MainStyle::label(QStringLiteral("project label for %1 item%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")),
                                       12, Tone::Primary, QFont::Medium));
    m_field->setEditable(true);
    m_field->addItems(existingLabels);
    m_field->setEditText(labelText);
    m_field->lineEdit()->setPlaceholderText(QStringLiteral("label"));
    layout->addWidget(m_field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("cancel"));
    auto *applyButton = buttons->addButton(QStringLiteral("apply"), QDialogButtonBox::AcceptRole);
    applyButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchLabelSheet::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void BatchLabelSheet::apply()
{
    if (m_onApply)
        m_onApply(m_field->currentText());
    accept();
}

AttributionExportView::AttributionExportView(const QList<HistoryEntry> &entries, QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MainStyle::label(QStringLiteral("export credits"), 13, Tone::Primary, QFont::DemiBold));
    layout->addWidget(MainStyle::label(countText(entries.size()), 11, Tone::Secondary));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString AttributionExportView::countText(qsizetype count)
{
    return QStringLiteral("%1 entr%2 selected").arg(count).arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
}
