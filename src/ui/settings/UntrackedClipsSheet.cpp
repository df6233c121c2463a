#include "UntrackedClipsSheet.h"

#include "widgets/MainStyle.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

UntrackedClipsSheet::UntrackedClipsSheet(const UntrackedScanResults &results,
                                         std::function<void(const QStringList &)> onAdopt,
                                         std::function<void()> onDismiss, QWidget *parent)
    : QDialog(parent)
    , m_files(results.untracked)
    , m_list(new QListWidget(this))
    , m_adopt(new QPushButton(QStringLiteral("adopt selected"), this))
{
    setWindowTitle(QStringLiteral("untracked clips"));
    setWindowModality(Qt::WindowModal);
    resize(440, 420);
    auto *column = new QVBoxLayout(this);
    const qsizetype count = results.untracked.size();
    column->addWidget(MainStyle::label(QStringLiteral("%1 untracked clip%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")),
                                       13, Tone::Primary, QFont::Medium, this));
    QLabel *where = MainStyle::label(QStringLiteral("in %1 (%2 already in your library)")
                                         .arg(results.folder)
                                         .arg(results.tracked.size()),
                                     11, Tone::Secondary, QFont::Normal, this);
    where->setWordWrap(true);
    column->addWidget(where);

    for (const QString &file : results.untracked) {
        auto *item = new QListWidgetItem(QFileInfo(file).fileName(), m_list);
        item->setToolTip(file);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    column->addWidget(m_list, 1);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_adopt, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Close)->setText(QStringLiteral("close"));
    column->addWidget(buttons);

    connect(m_list, &QListWidget::itemChanged, this, &UntrackedClipsSheet::updateAdopt);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_adopt, &QPushButton::clicked, this, [this, onAdopt = std::move(onAdopt)] {
        m_adopting = true;
        const QStringList files = tickedFiles();
        accept();
        if (onAdopt)
            onAdopt(files);
    });
    connect(this, &QDialog::finished, this, [this, onDismiss = std::move(onDismiss)] {
        if (!m_adopting && onDismiss)
            onDismiss();
    });
    updateAdopt();
}

QStringList UntrackedClipsSheet::tickedFiles() const
{
    QStringList ticked;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->checkState() == Qt::Checked)
            ticked.append(m_files.at(row));
    }
    return ticked;
}

void UntrackedClipsSheet::updateAdopt()
{
    m_adopt->setEnabled(!tickedFiles().isEmpty());
}
