/*
 * Turns queue items into a compact JSON array on disk and back, one object for each download.
 * encode and decode share the keys, so a key changed in one must change in the other. save writes
 * the whole list it is given, and load drops the entries it cannot use instead of refusing the
 * file.
 */
#include "core/download/InFlightDownloads.h"

#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace InFlightDownloads {

namespace {

// A record's file is small; anything larger is not one.
constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

QJsonObject encode(const QueueItem &item)
{
    // The listed title is preferred because decode puts the stored text back into both title
    // fields.
    QJsonObject object{{QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
                       {QStringLiteral("url"), item.url},
                       {QStringLiteral("quality"), toString(item.quality)},
                       {QStringLiteral("tag"), item.tag},
                       {QStringLiteral("title"), item.listedTitle.isEmpty() ? item.title : item.listedTitle}};
    if (item.audioFormat)
        object.insert(QStringLiteral("audio"), toString(*item.audioFormat));
    return object;
}

std::optional<QueueItem> decode(const QJsonObject &object)
{
    QueueItem item;
    item.url = object.value(QStringLiteral("url")).toString();
    // A retry is impossible without an address, so such an entry is dropped. An array value that
    // is no object ends here too: toObject makes it an empty object.
    if (item.url.isEmpty())
        return std::nullopt;
    // A missing or unreadable id leaves the item with the one it was created with.
    if (const QUuid id(object.value(QStringLiteral("id")).toString()); !id.isNull())
        item.id = id;
    item.quality = fromString<QualityChoice>(object.value(QStringLiteral("quality")).toString()).value_or(QualityChoice::Default);
    // The audio format is read back for audio-only items; an unknown name leaves it unset.
    if (item.quality == QualityChoice::AudioOnly)
        item.audioFormat = fromString<AudioFormat>(object.value(QStringLiteral("audio")).toString());
    item.tag = object.value(QStringLiteral("tag")).toString();
    item.listedTitle = object.value(QStringLiteral("title")).toString();
    item.title = item.listedTitle;
    return item;
}

} // namespace

QString filePath()
{
    return Paths::appDataFolder() + QStringLiteral("/downloads_in_flight.json");
}

QList<QueueItem> load(const QString &path)
{
    QFile file(path);
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return {};
    QList<QueueItem> items;
    // Text that does not parse gives a null document with an empty array, so the loop adds
    // nothing.
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : array) {
        if (auto item = decode(value.toObject()))
            items.append(std::move(*item));
    }
    return items;
}

bool save(const QString &path, const QList<QueueItem> &items)
{
    // Having no file to remove counts as success.
    if (items.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonArray array;
    for (const QueueItem &item : items)
        array.append(encode(item));
    // The owner alone may read or write the file, which holds the addresses and titles of
    // downloads.
    return AtomicFile::write(path, QJsonDocument(array).toJson(QJsonDocument::Compact),
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace InFlightDownloads
