#include "core/records/FailedDownloadStore.h"

#include "core/base/AtomicFile.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/FileLock.h"
#include "core/base/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>

#include <optional>

namespace {

// The addresses a user failed to download are theirs alone, like the log.
constexpr QFileDevice::Permissions privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Callers are the download pipeline and the windows; the lock keeps two read-modify-write
// rounds from losing each other's record should one of them ever run off the GUI thread.
QMutex &storeLock()
{
    static QMutex lock;
    return lock;
}

const QString kDate = QStringLiteral("date");
const QString kUrl = QStringLiteral("url");
const QString kError = QStringLiteral("error");

// Every member must be there and be a string: one bad record makes the whole file unreadable.
std::optional<QList<FailedDownload>> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<FailedDownload> records;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        if (!value.isObject() || !object.value(kDate).isString() || !object.value(kUrl).isString()
            || !object.value(kError).isString())
            return std::nullopt;
        records.append({object.value(kDate).toString(), object.value(kUrl).toString(),
                        object.value(kError).toString()});
    }
    return records;
}

// Compact JSON with "\/" for a slash, as the file has always been written.
QByteArray encode(const QList<FailedDownload> &records)
{
    QJsonArray array;
    for (const FailedDownload &record : records)
        array.append(QJsonObject{{kDate, record.date}, {kUrl, record.url}, {kError, record.error}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact).replace('/', "\\/");
}

// Atomic, so a crash or a full disk mid-write leaves the previous list rather than a cut-off one.
bool save(const QList<FailedDownload> &records)
{
    return AtomicFile::write(FailedDownloadStore::filePath(), encode(records), privateMode);
}

// The list's bytes as stored; none when the file is missing or cannot be read.
QByteArray readFile()
{
    QFile file(FailedDownloadStore::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The list's lock between processes, taken with its folder in place.
FileLock lockFile()
{
    QDir().mkpath(Paths::appDataFolder());
    return FileLock(FailedDownloadStore::filePath());
}

void removeAddress(QList<FailedDownload> &records, const QString &url)
{
    records.removeIf([&](const FailedDownload &record) { return record.url == url; });
}

} // namespace

namespace FailedDownloadStore {

bool log(const QString &url, const QString &error)
{
    DiagnosticsManager::shared().log(
        DiagnosticsLevel::Error, DiagnosticsCategory::Download,
        QStringLiteral("failed download recorded"),
        {{kUrl, DiagnosticsScrubber::urlSummary(url)},
         {kError, DiagnosticsScrubber::sanitizeMultiline(error, 5)}},
        {{kUrl, url}, {kError, error}});

    const QMutexLocker locker(&storeLock());
    const FileLock fileLock = lockFile();
    if (!fileLock.acquired())
        return false;
    QList<FailedDownload> records = load();
    const QString date = QLocale::c().toString(QDateTime::currentDateTime(),
                                                QStringLiteral("yyyy-MM-dd HH:mm"));
    removeAddress(records, url);
    records.prepend({date, url, error});
    if (records.size() > maxRecords)
        records.resize(maxRecords);
    return save(records);
}

bool remove(const QString &url)
{
    const QMutexLocker locker(&storeLock());
    const FileLock fileLock = lockFile();
    if (!fileLock.acquired())
        return false;
    const QByteArray before = readFile();
    QList<FailedDownload> records = decode(before).value_or(QList<FailedDownload>());
    removeAddress(records, url);
    const QByteArray after = encode(records);
    // Every completed download asks: a rewrite with its sync would cost the caller (the GUI
    // thread) a disk flush each time for a list that did not change. A missing or undecodable
    // file still becomes the empty list.
    if (after == before)
        return true;
    return AtomicFile::write(filePath(), after, privateMode);
}

void clearAll()
{
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::History,
                                     QStringLiteral("failed download store cleared"));
    const QMutexLocker locker(&storeLock());
    const FileLock fileLock(filePath());
    QFile::remove(filePath());
}

QString filePath()
{
    return Paths::appDataFolder() + QStringLiteral("/failed_downloads.json");
}

QUrl fileURL()
{
    return QUrl::fromLocalFile(filePath());
}

QList<FailedDownload> load()
{
    return decode(readFile()).value_or(QList<FailedDownload>());
}

} // namespace FailedDownloadStore
