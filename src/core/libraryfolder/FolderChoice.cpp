/*
 * Compares the picked folder with the current one, then looks for a readable log in the picked
 * folder, and only then counts what the current folder holds. The first test that applies decides.
 */
#include "core/libraryfolder/FolderChoice.h"

#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace FolderChoice {

namespace {

// Makes "/a/b/" and "/a/c/../b" compare equal; symbolic links are not resolved.
QString normalised(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

int entryCount(const QString &logText)
{
    int lines = 0;
    for (const QStringView line : QStringView(logText).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            ++lines;
    }
    // A header and two rows give 2; a header alone or an empty text gives 0.
    return lines > 1 ? lines - 1 : 0;
}

Choice decide(const QString &picked, const QString &current)
{
    if (picked.isEmpty() || normalised(picked) == normalised(current))
        return {};

    QFile log(Library::logPathIn(picked));
    if (log.open(QIODevice::ReadOnly)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(log.readAll());
        // A log that is not UTF-8 is no library to join; the choice goes on as for a plain folder.
        if (!decoder.hasError())
            return {Kind::Join, entryCount(text)};
    }

    const QDir dir(current);
    // A missing or unreadable current folder counts as empty and so leads to Switch.
    const qsizetype entries = dir.exists() && dir.isReadable()
        ? dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort).size()
        : 0;
    if (entries == 0)
        return {Kind::Switch, 0};
    return {Kind::Move, int(entries)};
}

} // namespace FolderChoice
