/*
 * Builds a message box owned by the window, opens it without blocking the caller, and lets closing
 * it delete it.
 */
#include "app/LaunchMessage.h"

#include <QMessageBox>

namespace LaunchMessage {

void show(QWidget &window, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, &window);
    box->setObjectName(QStringLiteral("launchMessage"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace LaunchMessage
