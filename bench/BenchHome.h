#pragma once

// A private home for one benchmark run, so that nothing the run writes (settings, the master log,
// backups, the library) lands in the user's own. Made at the top of main(), before the
// application object, whose standard places must already lie below it; settings are pointed
// into it after the application object exists. Lives as long as main(), on the main thread.

#include "core/base/Defaults.h"

#include <QFile>
#include <QTemporaryDir>

// Settings kept in a file in `home`, the library in its "library" folder.
inline void useBenchLibraryIn(const QString &home)
{
    Defaults::shared().useFile(home + QStringLiteral("/Corvantis.conf"));
    Defaults::shared().setDownloadFolderPath(home + QStringLiteral("/library"));
}

class BenchHome
{
public:
    // HOME points at the temporary folder; the XDG overrides go, so that every standard place
    // follows HOME.
    BenchHome()
    {
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Once the application object exists: settings in a file here.
    void useSettings() const { Defaults::shared().useFile(path() + QStringLiteral("/Corvantis.conf")); }
    // Settings in a file here and the library in the "library" folder.
    void useLibrary() const { useBenchLibraryIn(path()); }

private:
    QTemporaryDir m_dir;
};
