#include "CleanExport.h"

#include "history/CleanCopy.h"
#include "widgets/FileDialogs.h"
#include "widgets/RevealFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace HistoryCleanExport {

void cleanExportFile(const QString &sourceFile, QWidget *window)
{
    const QString proposed = QFileInfo(sourceFile).dir().filePath(CleanCopy::proposedName(sourceFile));
    QPointer<QWidget> owner(window);
    FileDialogs::chooseSaveFile(window, proposed, [sourceFile, owner](const QString &destination) {
        CleanCopy::write(sourceFile, destination).then(QtFuture::Launch::Sync, [destination, owner](bool done) {
            if (done)
                RevealFile::show(destination, owner.data());
        });
    });
}

} // namespace HistoryCleanExport
