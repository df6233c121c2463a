/*
 * Builds a folder path of a chosen length, plants a file in it and points XDG_RUNTIME_DIR there
 * until the destructor puts the saved value back.
 */
#include "NoPrivateFolder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>

namespace {

// "<runtime>/Corvantis" fits the system's path limit; "<runtime>/Corvantis-XXXXXX" does not.
constexpr int kRuntimeLength = PATH_MAX - 1 - 13;

} // namespace

NoPrivateFolder::NoPrivateFolder(const QString &root)
    : m_saved(qgetenv("XDG_RUNTIME_DIR"))
{
    QString path = root;
    // Stops at exactly kRuntimeLength characters, in names of at most 200, as file systems
    // commonly allow 255. With a PATH_MAX of 4096 that is 4082: "/Corvantis" makes 4092, within
    // 4095, and "/Corvantis-XXXXXX" makes 4099.
    while (path.size() < kRuntimeLength) {
        const int room = kRuntimeLength - int(path.size()) - 1;
        path += QLatin1Char('/') + QString(std::min(room, 200), QLatin1Char('r'));
    }
    m_runtime = path;
    QFile planted(path + QStringLiteral("/Corvantis"));
    m_ready = QDir().mkpath(path) && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ExeOwner)
        && planted.open(QIODevice::WriteOnly) && planted.write("planted") == 7;
    planted.close();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
}

NoPrivateFolder::~NoPrivateFolder()
{
    qputenv("XDG_RUNTIME_DIR", m_saved);
}
