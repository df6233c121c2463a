// File-name analysis over 100,000 generated names (video ids, camera names, junk-laden titles),
// beside a Python script that applies the same two patterns and token filter. Batch adoption
// runs the analysis once per file, so it should take no longer than the plain script.

#include "core/adoption/FilenameAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

using namespace ExternalFileAdoption;

namespace {

// The fixed seed gives repeated runs the same list. The index modulo 3 picks the shape of a name,
// so the three kinds come in near-equal shares: of 100,000 names, 33,334 carry an id and 33,333
// fall to each of the other two.
QStringList generatedNames(int count)
{
    QRandomGenerator random(35);
    const QStringList words = {QStringLiteral("interview"), QStringLiteral("harbour"), QStringLiteral("Protest"),
                               QStringLiteral("summit"),    QStringLiteral("speech"),  QStringLiteral("policy"),
                               QStringLiteral("the"),       QStringLiteral("from"),    QStringLiteral("B-roll"),
                               QStringLiteral("warehouse"), QStringLiteral("Caf\u00e9"), QStringLiteral("night")};
    const QStringList junk = {QStringLiteral("1080p"), QStringLiteral("x264"), QStringLiteral("WEBRip"),
                              QStringLiteral("YTS"),   QStringLiteral("y2mate.com"), QStringLiteral("2024-01-15")};
    const QString idChars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0: {
            QString id;
            // Eleven characters from the 64 that `idChars` holds, set in square brackets at the
            // end of the name below.
            for (int c = 0; c < 11; ++c)
                id.append(idChars.at(random.bounded(idChars.size())));
            names.append(QStringLiteral("%1 %2 [%3].mp4").arg(words.at(random.bounded(words.size())),
                                                              words.at(random.bounded(words.size())), id));
            break;
        }
        // In this case `i` runs 1, 4, 7 and so on, so its parity alternates: 1 gives MP4, 4 gives
        // jpg. The number is not padded, so 7 stays a single digit.
        case 1:
            names.append(QStringLiteral("%1_%2.%3")
                             .arg(QStringList{QStringLiteral("IMG"), QStringLiteral("DSC"), QStringLiteral("C0001"),
                                              QStringLiteral("GX01")}
                                      .at(random.bounded(4)))
                             .arg(random.bounded(10000))
                             .arg(i % 2 ? QStringLiteral("MP4") : QStringLiteral("jpg")));
            break;
        default: {
            QStringList parts;
            // The limit is drawn again before each turn: three parts are certain, a seventh is the
            // last possible, and longer names are rarer. About two parts in three are words, the
            // rest junk.
            for (int w = 0; w < 3 + random.bounded(5); ++w)
                parts.append(random.bounded(3) ? words.at(random.bounded(words.size()))
                                               : junk.at(random.bounded(junk.size())));
            names.append(parts.join(QLatin1Char(random.bounded(2) ? '.' : ' ')) + QStringLiteral(".mkv"));
        }
        }
    }
    return names;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList names = generatedNames(100000);
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("names.txt"));
    QFile out(list);
    // One name per line, which works because no generated name contains a line break.
    if (!out.open(QIODevice::WriteOnly) || out.write(names.join(QLatin1Char('\n')).toUtf8()) < 0)
        return 1;
    // Closed before the script starts, so that buffered names are on disk when it reads them.
    out.close();

    double best = 1e9;
    int counts[3] = {0, 0, 0};
    for (int run = 0; run < 5; ++run) {
        // Counted afresh in each pass, so the totals compared later are those of one pass, not the
        // sum of five.
        int found[3] = {0, 0, 0};
        QElapsedTimer timer;
        timer.start();
        for (const QString &name : names) {
            const FilenameAnalysis verdict = analyzeFilename(name);
            // The slots stand for id, searchable and everything else, in the order the script must
            // print its counts.
            ++found[verdict.kind == FilenameAnalysis::Kind::YoutubeIdFound ? 0
                    : verdict.kind == FilenameAnalysis::Kind::Searchable   ? 1
                                                                            : 2];
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        std::copy(std::begin(found), std::end(found), std::begin(counts));
    }

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess script;
    script.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/filename_analysis.py"), list});
    // The script gets ten minutes; a missing interpreter, a timeout or a non-zero exit ends the
    // benchmark without a comparison.
    if (python.isEmpty() || !script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "filename_analysis.py did not run: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    // Trimming drops the final line break, which would otherwise add an empty third element. The
    // first line is the script's time in seconds, the second its three counts.
    const QList<QByteArray> lines = script.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != 2)
        return 1;
    const double pythonSeconds = lines.at(0).toDouble();
    // Compared byte for byte with the script's line, so the single spaces matter as much as the
    // numbers.
    const QByteArray ours = QByteArray::number(counts[0]) + ' ' + QByteArray::number(counts[1]) + ' '
                            + QByteArray::number(counts[2]);
    std::printf("verdicts (id searchable garbage): %s here, %s Python: %s\n", ours.constData(),
                lines.at(1).constData(), ours == lines.at(1) ? "same" : "DIFFERENT");
    std::printf("100000 names: %.1f ms here, %.1f ms Python (%.0f%% of Python's time; target at most 100%%)\n",
                best * 1e3, pythonSeconds * 1e3, 100 * best / pythonSeconds);
    // Only differing verdicts fail the run; missing the time target is printed but still exits
    // with 0.
    return ours == lines.at(1) ? 0 : 1;
}
