// The adoption sheet's two log checks over a 100,000-row download log, for a file the log does not
// hold (each scan then runs to the end): checkCSVLog (by the video id and the reliable name) and
// the tag check's pass by the embedded address's video id (and the whole tag check, which adds
// the pass by the address), each with its read of the log, beside Python's csv module reading the
// same file and comparing the same cells, in the same run. Target: each check at most half of
// Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target KnownFileCheckBench
//   build/bench/KnownFileCheckBench
//
// Each side is timed as the best of several passes, so that other work on the machine distorts
// the ratio less; Python's figure is its own measurement inside a fresh process.

#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/adoption/KnownFileCheck.h"
#include "core/adoption/LogCheck.h"
#include "core/adoption/TagCheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kPasses = 7;

// Neither the id nor the name is logged.
const QString kFilename = QStringLiteral("@outside - Harbour night [Qq1Ww2Ee3Rr] (2024-01-01).mp4");
const QString kAddress = QStringLiteral("https://www.youtube.com/watch?v=Qq1Ww2Ee3Rr");

// Every row read with the csv module; the rows compared as the checks compare them.
const char kPython[] = R"(
import csv, sys, time
path, name, vid, address = sys.argv[1], sys.argv[2].lower(), sys.argv[3], sys.argv[4]
best = 1e9; found = 0
for _ in range(%1):
    t = time.perf_counter()
    found = 0
    with open(path, newline='', encoding='utf-8') as f:
        rows = csv.reader(f)
        next(rows, None)
        for cells in rows:
            if len(cells) >= 8:
                n = cells[7].strip('" \t\r\n')
                if len(n) > 1 and n[0] == "'" and n[1] in "=+-@":
                    n = n[1:]
                if cells[6].strip('" \t\r\n') == vid or n.lower() == name:
                    found += 1
                    break
    best = min(best, time.perf_counter() - t)
print(best, found)
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString logPath = home.filePath(QStringLiteral("Corvantis_downloads.csv"));
    writeBenchLog(logPath, kRows);

    int logFound = 0;
    const double logCheck = bestSecondsOf(kPasses, [&] {
        const std::optional<QString> text = KnownFileCheck::readLogText(logPath);
        logFound = text && LogCheck::checkCSVLog(*text, kFilename) ? 1 : 0;
    });
    int idFound = 0;
    const double idPass = bestSecondsOf(kPasses, [&] {
        const std::optional<QString> text = KnownFileCheck::readLogText(logPath);
        idFound = text && TagCheck::rowById(*text, QStringLiteral("Qq1Ww2Ee3Rr")) ? 1 : 0;
    });
    QString tagLine;
    const double tagCheck = bestSecondsOf(kPasses, [&] {
        tagLine = TagCheck::recognise({kAddress, true}, KnownFileCheck::readLogText(logPath), kFilename,
                                      [](const QString &) { return QString(); })
                      .fetchSuccess;
    });

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kPython).arg(kPasses),
                                                      logPath, kFilename, QStringLiteral("Qq1Ww2Ee3Rr"), kAddress});
    python.waitForFinished(600000);
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    const double pythonSeconds = figures.value(0).toDouble();

    std::printf("%d rows, %.1f MB; a file the log does not hold (found: %d %d, python %s)\n", kRows,
                QFileInfo(logPath).size() / 1048576.0, logFound, idFound, figures.value(1).constData());
    std::printf("python csv, best of %d:                    %.3f s\n", kPasses, pythonSeconds);
    std::printf("checkCSVLog with its read, best of %d:     %.3f s = %.2f of python (target <= 0.5)\n", kPasses,
                logCheck, logCheck / pythonSeconds);
    std::printf("tag check id pass with its read, best of %d: %.3f s = %.2f of python (target <= 0.5)\n", kPasses,
                idPass, idPass / pythonSeconds);
    std::printf("whole tag check (id and address passes):   %.3f s = %.2f of python (\"%s\")\n", tagCheck,
                tagCheck / pythonSeconds, qPrintable(tagLine));
    return 0;
}
