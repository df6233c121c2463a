#include "AdoptionSheets.h"

#include "widgets/MainStyle.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// Every way of closing the sheet ends in the one dismissal callback.
void closeThrough(QDialog *sheet, QVBoxLayout *column, std::function<void()> onDismiss)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("close"));
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    QObject::connect(sheet, &QDialog::finished, sheet, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
}

} // namespace

ExternalFileAdoptionView::ExternalFileAdoptionView(const QString &filename, const QString &filePath,
                                                   const QString &initialURL, std::function<void()> onDismiss,
                                                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("add to library"));
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    column->addWidget(MainStyle::label(filename, 13, Tone::Primary, QFont::Medium, this));
    QLabel *path = MainStyle::label(QFileInfo(filePath).absolutePath(), 11, Tone::Secondary, QFont::Normal, this);
    path->setWordWrap(true);
    column->addWidget(path);
    if (!initialURL.isEmpty())
        column->addWidget(MainStyle::label(initialURL, 11, Tone::Secondary, QFont::Normal, this));
    closeThrough(this, column, std::move(onDismiss));
}
