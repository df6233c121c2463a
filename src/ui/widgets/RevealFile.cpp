/*
 * Asks the platform's file manager to show a path and, where none answers, opens a message box
 * naming the place. The file and folder cases share one private helper, which words the text and
 * hands it to the general box.
 */
#include "ui/widgets/RevealFile.h"

#include "platform/FileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace {

void sayNotShown(const QString &what, const QString &path, QWidget *window)
{
    RevealFile::sayNotOpened(QStringLiteral("no file manager"),
                             QStringLiteral("couldn't find a file manager to show this %1. it's here:\n").arg(what)
                                 + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                             window);
}

} // namespace

namespace RevealFile {

void sayNotOpened(const QString &title, const QString &text, QWidget *window)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok,
                                window ? window->window() : nullptr);
    // The box is shown without blocking, so no caller remains to delete it; closing it does.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void show(const QString &path, QWidget *window)
{
    // Should the callback run after the window is gone, the guarded pointer reads null and the box
    // opens without a parent.
    QPointer<QWidget> owner(window);
    FileManager::reveal(path, [path, owner] { sayNotShown(QStringLiteral("file"), path, owner); });
}

void sayFolderNotShown(const QString &folder, QWidget *window)
{
    sayNotShown(QStringLiteral("folder"), folder, window);
}

} // namespace RevealFile
