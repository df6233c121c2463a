/*
 * Shows the update notice in a single shared message box, built on demand and reused while it is
 * open.
 */
#include "ui/widgets/UpdateAlert.h"

#include "core/tools/AppUpdateManager.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace UpdateAlert {

QMessageBox *show(const UpdateConfigurationAlert &alert, QWidget *keyWindow)
{
    // Turns null by itself when the closed box is deleted, and the next call then builds a new
    // one. Until then a later call's alert and window are ignored.
    static QPointer<QMessageBox> open;
    if (!open) {
        auto *box = new QMessageBox(QMessageBox::Information, alert.title, alert.title, QMessageBox::NoButton,
                                    keyWindow);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(alert.text);
        box->setDefaultButton(box->addButton(alert.buttonTitle, QMessageBox::AcceptRole));
        box->setWindowModality(keyWindow ? Qt::WindowModal : Qt::ApplicationModal);
        open = box;
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

} // namespace UpdateAlert
