/*
 * Carries out a move in run() and keeps it open until commit() or undo() settles it. run() sets
 * m_done only on success, and m_copied only when the rename reported EXDEV, so the settling calls
 * know which file is left to remove. Both clear m_done, so a second call to either does nothing.
 */
#include "core/stats/NoReplaceMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

NoReplaceMove::NoReplaceMove(QString source, QString target, Rename rename)
    : m_source(std::move(source))
    , m_target(std::move(target))
    , m_rename(std::move(rename))
{
}

int NoReplaceMove::renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    // The kernel checks and renames in one step: a file that appears at `to` after run()'s
    // exists() test gives EEXIST and is not replaced.
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

NoReplaceMove::Result NoReplaceMove::run()
{
    if (QFileInfo::exists(m_target))
        return Result::TargetExists;
    const int error = m_rename(m_source, m_target);
    if (error == 0) {
        m_done = true;
        return Result::Moved;
    }
    if (error == EEXIST)
        return Result::TargetExists;
    // Only EXDEV goes on to the copy; another errno, such as EACCES, ends here.
    if (error != EXDEV) {
        m_error = QString::fromLocal8Bit(std::strerror(error));
        return Result::Failed;
    }
    // Another file system: copy beside the target first, so the target appears whole or not at all.
    const QString temporary = QDir(QFileInfo(m_target).absolutePath())
                                  .filePath(QStringLiteral(".crvt-move-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QFile source(m_source);
    if (!source.copy(temporary)) {
        m_error = source.errorString();
        QFile::remove(temporary);
        return Result::Failed;
    }
    // The copy reaches the disk before anything may remove its source.
    QFile written(temporary);
    if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        written.close();
        QFile::remove(temporary);
        return Result::Failed;
    }
    written.close();
    // Calls the real rename and not m_rename, so an injected function that always returns EXDEV
    // cannot stop the copy from being placed.
    const int placed = renameNoReplace(temporary, m_target);
    if (placed != 0) {
        QFile::remove(temporary);
        if (placed == EEXIST)
            return Result::TargetExists;
        m_error = QString::fromLocal8Bit(std::strerror(placed));
        return Result::Failed;
    }
    m_copied = true;
    m_done = true;
    return Result::Moved;
}

void NoReplaceMove::commit()
{
    // After a plain rename the source path is already vacant, so only a copy leaves something to
    // delete.
    if (m_done && m_copied)
        QFile::remove(m_source);
    m_done = false;
}

void NoReplaceMove::undo()
{
    if (!m_done)
        return;
    if (m_copied)
        QFile::remove(m_target);
    else
        m_rename(m_target, m_source);
    m_done = false;
}
