/*
 * Chains a save dialog, a copy and a file manager window, each step started from the callback of
 * the one before.
 */
#include "ui/history/CleanExport.h"

#include "core/history/CleanCopy.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/RevealFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace HistoryCleanExport {

void cleanExportFile(const QString &sourceFile, QWidget *window)
{
    const QString proposed = QFileInfo(sourceFile).dir().filePath(CleanCopy::proposedName(sourceFile));
    // The window may be destroyed before the copy ends; the QPointer then yields null, not a
    // dangling pointer.
    QPointer<QWidget> owner(window);
    FileDialogs::chooseSaveFile(window, proposed, [sourceFile, owner](const QString &destination) {
        CleanCopy::write(sourceFile, destination).then(QtFuture::Launch::Sync, [destination, owner](bool done) {
            if (done)
                RevealFile::show(destination, owner.data());
        });
    });
}

} // namespace HistoryCleanExport
