#pragma once

#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/stats/ReconcileCoordinator.h"
#include "core/tools/BinaryManager.h"

#include "LogRows.h"
#include "TempHome.h"

#include <QDir>
#include <QStringList>

#include <optional>

// A library over the test's settings with its folder made, its watcher and a reconcile
// coordinator over them; torn down in the reverse order. Build it after the home is in place.
struct ReconcileLibrary
{
    Library library;
    LibraryWatcher watcher{library};
    ReconcileCoordinator coordinator{library.settings(), watcher};

    explicit ReconcileLibrary(Defaults &settings)
        : library(settings)
    {
        QDir().mkpath(library.folder());
    }

    // An issue about `filename`, titled so.
    static ReconcileIssue issue(const QString &category, const QString &filename, bool safe = false,
                                const QString &url = {}, const QString &videoId = {})
    {
        ReconcileIssue made;
        made.category = category;
        made.title = filename;
        made.filename = filename;
        made.sourceURL = url;
        made.videoId = videoId;
        made.canAutoRepair = safe;
        return made;
    }

    QString inLibrary(const QString &name) const { return QDir(library.folder()).filePath(name); }

    // One column of every row of the log on disk, without the formula guard.
    QStringList logged(CSVLogger::Column column) const
    {
        QStringList values;
        for (const QStringList &row : logRowsOnDisk(library.logPath())) {
            const QString stored = row.value(CSVLogger::columnIndex(column));
            values.append(column == CSVLogger::Column::Filename ? CSVLogger::unguardFilename(stored)
                                                                : CSVLogger::unguard(stored));
        }
        return values;
    }
};

// A test with its own home, no media processor, and a rig (a ReconcileLibrary or one built on it)
// made in that home.
template <typename Rig>
class ReconcileRigTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_rig.emplace(settings());
    }

    void TearDown() override
    {
        m_rig.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    std::optional<Rig> m_rig;
};
