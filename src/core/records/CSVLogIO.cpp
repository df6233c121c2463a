#include "CSVLogIO.h"

#include "CSVLogger.h"
#include "media/LibraryWatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CSVLogger::detail {

namespace {

mode_t toMode(QFileDevice::Permissions p)
{
    const auto bits = static_cast<unsigned>(p.toInt());
    return static_cast<mode_t>((((bits >> 12) & 7u) << 6) | (((bits >> 4) & 7u) << 3) | (bits & 7u));
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// What must precede new rows so that they start on a line of their own: the header for an empty
// file, a line feed after a last line that has none.
QByteArray leadFor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    if (st.st_size == 0)
        return QByteArray(header.data(), header.size()) + '\n';
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        return QByteArrayLiteral("\n");
    return {};
}

} // namespace

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> readUtf8(const QString &path)
{
    const auto bytes = readBytes(path);
    return bytes ? decodeUtf8(*bytes) : std::nullopt;
}

bool writeAtomically(const QString &path, const QByteArray &bytes,
                     std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

AppendOutcome appendRows(const QString &path, const QByteArray &rows, QFileDevice::Permissions createMode)
{
    const QByteArray name = QFile::encodeName(path);
    // Read access only for peeking at the last byte; O_APPEND puts every write at the end.
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, toMode(createMode));
    if (fd < 0)
        return AppendOutcome::NotOpened;
    const QByteArray buffer = leadFor(fd) + rows;
    const bool written = writeAll(fd, buffer.constData(), buffer.size());
    // A short write still reaches the disk; the next append starts on a fresh line after it.
    ::fsync(fd);
    ::close(fd);
    return written ? AppendOutcome::Written : AppendOutcome::Incomplete;
}

void requestRescan()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [] { LibraryWatcher::shared().scan(); }, Qt::QueuedConnection);
}

QString rowVideoId(const QStringList &fields)
{
    return fields.size() > columnIndex(Column::VideoId) ? fields.at(columnIndex(Column::VideoId)).trimmed() : QString();
}

} // namespace CSVLogger::detail
