#include "ReconcileSheet.h"

#include "shell/PlaceholderWindow.h"
#include "stats/ReconcileCoordinator.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

ReconcileSheet::ReconcileSheet(ReconcileCoordinator &coordinator, QWidget *parent)
    : QDialog(parent)
    , m_coordinator(coordinator)
{
    setWindowTitle(title());
    setWindowModality(Qt::WindowModal);
    resize(520, 360);
    auto *column = new QVBoxLayout(this);
    column->addWidget(new PlaceholderWindow(QStringLiteral("%1 library issues").arg(coordinator.issues().size()), this), 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("done"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, &m_coordinator, [this] { m_coordinator.setShowSheet(false); });
}

QString ReconcileSheet::title()
{
    return QStringLiteral("library reconcile");
}
