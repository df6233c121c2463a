#include "core/adoption/AdoptableFile.h"

#include "core/records/CSVLogger.h"

#include <QFile>
#include <QFileInfo>

namespace AdoptableFile {

QString nameProblem(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Bytes that are not UTF-8 are listed as U+FFFD, under which no file can be opened.
    if (name.contains(QChar::ReplacementCharacter) && !info.exists())
        return undecodableNameReason;
    // The name as a reader of the log gets it back.
    const QString stored = CSVLogger::unguardFilename(
        CSVLogger::parseCSVLine(CSVLogger::encodeGuardedQuoted(name)).value(0).trimmed());
    return stored == name ? QString() : QString(unloggableNameReason);
}

QString problem(const QString &path)
{
    if (path.isEmpty())
        return missingReason;
    if (const QString named = nameProblem(path); !named.isEmpty())
        return named;
    if (!QFileInfo(path).isFile())
        return missingReason;
    // Permission bits alone say nothing to a privileged user or under access lists: opening does.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableReason;
    return {};
}

} // namespace AdoptableFile
