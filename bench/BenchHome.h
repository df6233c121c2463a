#pragma once

// A private home for one benchmark run, so that nothing the run writes (settings, the master log,
// backups, the library) lands in the user's own. Made at the top of main(), before the
// application object, whose standard places must already lie below it; the settings are made
// after the application object exists, and go before it. Lives as long as main(), on the main
// thread.

#include "core/base/Defaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Settings kept in a file in `home`, the library in its "library" folder. What they hold is in
// the file once they go, so a child process started after that reads the same.
inline std::unique_ptr<Defaults> useBenchLibraryIn(const QString &home)
{
    auto settings = std::make_unique<Defaults>(home + QStringLiteral("/Corvantis.conf"));
    settings->setDownloadFolderPath(home + QStringLiteral("/library"));
    return settings;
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

    // Once the application object exists: settings in a file here with the library in the
    // "library" folder.
    std::unique_ptr<Defaults> useLibrary() const { return useBenchLibraryIn(path()); }

private:
    QTemporaryDir m_dir;
};
