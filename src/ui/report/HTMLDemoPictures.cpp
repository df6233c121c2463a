/*
 * Turns a picture name into JPEG bytes and keeps each answer, an empty one included, so a name is
 * converted at most once.
 */
#include "ui/report/HTMLDemoPictures.h"

#include "platform/PlatformResources.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <mutex>

namespace HTMLDemoPictures {

namespace {

QByteArray convert(const QString &name)
{
    static const QRegularExpression pictureName(QStringLiteral("^demo-thumb-[a-z]+$"));
    if (!pictureName.match(name).hasMatch())
        return {};
    static std::once_flag resources;
    // Runs once per process, ahead of the first look-up of a :/demo/ path.
    std::call_once(resources, [] { initPlatformResources(); });
    const QImage image(QStringLiteral(":/demo/") + name + QStringLiteral(".png"));
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 70))
        return {};
    return bytes;
}

} // namespace

QByteArray jpeg(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    // Held during the conversion too, so two threads asking for one name cannot both convert it; a
    // request for another name waits as well.
    QMutexLocker lock(&mutex);
    const auto found = made.constFind(name);
    if (found != made.cend())
        return *found;
    return *made.insert(name, convert(name));
}

} // namespace HTMLDemoPictures
