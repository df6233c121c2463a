#include "Defaults.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QStandardPaths>

Defaults &Defaults::shared()
{
    static Defaults *instance = new Defaults;
    return *instance;
}

Defaults::Defaults()
    : m_settings(std::make_unique<QSettings>(standardFile(), QSettings::IniFormat))
{
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

QString Defaults::standardFile()
{
    // The same file QSettings("Corvantis", "Corvantis") uses on Linux, named explicitly so the
    // location follows XDG_CONFIG_HOME even after Qt has cached its own settings paths.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Corvantis/Corvantis.conf");
}

void Defaults::useFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString Defaults::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key, fallback);
}

bool Defaults::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
    }
    Q_EMIT changed(key);
}

void Defaults::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->remove(key);
    }
    Q_EMIT changed(key);
}

void Defaults::sync()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
}

bool Defaults::flag(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // The INI file gives every value back as text.
    const QString s = v.toString();
    if (s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("false"))
        return false;
    return fallback;
}

qint64 Defaults::integer(const QString &key, qint64 fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? n : fallback;
}

QString Defaults::text(const QString &key, const QString &fallback) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

QString Defaults::proxyPreset(int n) const
{
    static const char *const builtIn[] = {"video low", "video default", "video high"};
    const QString fallback = (n >= 1 && n <= 3) ? QString::fromLatin1(builtIn[n - 1]) : QString();
    return text(QStringLiteral("proxyPreset%1").arg(n), fallback);
}
