#include "RevealFile.h"

#include "platform/FileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace RevealFile {

void show(const QString &path, QWidget *window)
{
    QPointer<QWidget> owner(window);
    FileManager::reveal(path, [path, owner] {
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("no file manager"),
                                    QStringLiteral("couldn't find a file manager to show this file. it's here:\n")
                                        + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                    QMessageBox::Ok, owner ? owner->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->setWindowModality(Qt::NonModal);
        box->show();
    });
}

} // namespace RevealFile
