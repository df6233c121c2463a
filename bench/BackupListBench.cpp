// Listing the log backups as the restore sheet does: 20 backups of a generated 100,000-row log,
// each read whole and its non-blank lines counted, with their dates. The same listing is run in
// the same run by bench/list_backups.py (the plain way: read, decode, split, strip); both must
// find the same rows. Target: at most half of Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target BackupListBench
//   build/bench/BackupListBench
//
// Both figures are the best of several passes within one process; the files are in the page
// cache for both after the first pass.

#include "BenchHome.h"
#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/media/BackupManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kBackups = 20;
constexpr int kPasses = 7;

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);

    const QString log = home.filePath(QStringLiteral("log.csv"));
    writeBenchLog(log, kRows);
    const QString folder = BackupManager::backupDir();
    QDir().mkpath(folder);
    const QDateTime first(QDate(2026, 3, 1), QTime(9, 41));
    for (int i = 0; i < kBackups; ++i) {
        const QString name = BackupManager::logBackupPrefix + first.addDays(i).toString(BackupManager::stampFormat)
                             + BackupManager::logBackupSuffix;
        if (!QFile::copy(log, folder + u'/' + name))
            return 1;
    }

    QList<BackupManager::Backup> listed;
    const double best = bestSecondsOf(kPasses, [&] { listed = BackupManager::availableBackups(); });
    QStringList ourRows;
    for (const BackupManager::Backup &backup : std::as_const(listed))
        ourRows.append(QString::number(backup.rows));

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess script;
    script.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/list_backups.py"), folder, QString::number(kPasses)});
    if (python.isEmpty() || !script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "list_backups.py did not run: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    const QList<QByteArray> output = script.readAllStandardOutput().trimmed().split('\n');
    const double pythonBest = output.value(0).toDouble();
    const bool same = listed.size() == kBackups && QString::fromUtf8(output.value(1)) == ourRows.join(u' ');

    std::printf("%d backups of %lld bytes each; rows listed: %s\n", kBackups, qint64(QFileInfo(log).size()),
                qPrintable(ourRows.value(0)));
    std::printf("same rows as Python: %s\n", same ? "yes" : "NO");
    std::printf("listing: %.2f ms here, %.2f ms Python (%.0f%% of Python's time; target at most 50%%)\n", best * 1e3,
                pythonBest * 1e3, 100 * best / pythonBest);
    return same ? 0 : 1;
}
