// Building the detailed and CSV source reports of a large analysis: 5,000 clip uses (1,000
// sources with five appearances each), 100 audio and 100 stock sources, 300 unidentified files and
// no original-source records. The same analysis, written as JSON, is assembled in the same run by
// bench/report_text.py (% formatting and the csv module); both must give the same bytes.
// Target: each report in at most half of Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target ReportBuildBench
//   build/bench/ReportBuildBench
//
// Both figures are the best of several passes within one process.

#include "core/report/CSVReport.h"
#include "core/report/DetailedReport.h"
#include "core/report/HTMLReport.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using ProjectAnalysis::ReportEnv;
using ProjectAnalysis::ReportState;

// Builds one source from its index alone, so each run gets the same data. The remainders by 3, 4,
// 5 and 7 switch optional parts on and off independently, and every combination comes up within
// 420 consecutive indexes. Index 0 has them all: an unknown creator, a title ending in .mp4, no
// URL and a label.
MatchedSource makeSource(int i, const QString &kind, int appearances, IdentificationMethod method)
{
    MatchedSource s;
    s.displayName = i % 7 == 0 ? QStringLiteral("Unknown") : QStringLiteral("@creator%1").arg(i % 211);
    // The quotation marks here, like the comma in the label below, are characters that CSV fields
    // need quoting for, so the byte comparison covers that too.
    s.fullTitle = QStringLiteral("Harbour at dusk, take %1 \"wide\"%2").arg(i).arg(i % 3 == 0 ? QLatin1String(".mp4") : QLatin1String());
    s.filename = QStringLiteral("%1 clip %2 [abcDEF%3].mp4").arg(kind).arg(i).arg(10000 + i);
    // Stock sources carry no id. The others derive it from the index alone, so audio source 5 has
    // the same id as video source 5, abcDEF10005.
    s.videoId = method == IdentificationMethod::Stock ? QString() : QStringLiteral("abcDEF%1").arg(10000 + i);
    s.sourceURL = i % 5 == 0 ? QString() : QStringLiteral("https://www.youtube.com/watch?v=abcDEF%1").arg(10000 + i);
    // The day runs from 01 to 28, padded to two digits: index 30 gives 1 + 2, written 03.
    s.downloadDate = QStringLiteral("2026-11-%1 14:05:33").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    s.label = i % 4 == 0 ? QStringLiteral("night, harbour") : QString();
    for (int a = 0; a < appearances; ++a) {
        // Starts lie 97 frames apart and lengths run from 13 to 223, so neighbouring appearances
        // may overlap. Source 100 has its first at 60000 to 60113 and its second from 60097.
        const qint64 start = qint64(i) * 600 + a * 97;
        s.timelineAppearances.append({start, start + 13 + (i + a) % 211});
    }
    s.identifiedBy = method;
    // Only these two methods get an original name; for the rest the optional stays unset and
    // becomes null in the JSON.
    if (method == IdentificationMethod::Rescued || method == IdentificationMethod::VisualMatch)
        s.originalFilename = QStringLiteral("original %1.mov").arg(i);
    return s;
}

// Fills the one analysis that both sides build their reports from. It uses neither the clock nor
// random numbers, which the byte comparison depends on.
ReportState generateState()
{
    ReportState state;
    AnalysisResult &r = state.result;
    r.projectName = QStringLiteral("Feature Cut");
    r.timelineName = QStringLiteral("v12");
    // The sum of the lists below: 1,000 video, 100 audio, 100 stock and 300 unidentified.
    r.totalFiles = 1500;
    r.fps = 24;
    r.parseTimeMs = 812;
    const IdentificationMethod methods[] = {IdentificationMethod::Filename, IdentificationMethod::FileTag,
                                            IdentificationMethod::Sidecar, IdentificationMethod::Rescued,
                                            IdentificationMethod::VisualMatch};
    // The five methods take turns, 200 sources each. As makeSource drops the URL on the same
    // remainder by 5, the video sources without a URL are exactly those identified by file name.
    for (int i = 0; i < 1000; ++i)
        r.sources.append(makeSource(i, QStringLiteral("video"), 5, methods[i % 5]));
    // Audio sources get 0, 1 or 2 appearances and stock sources 0 to 3, so both lists include
    // sources that are never on the timeline.
    for (int i = 0; i < 100; ++i)
        r.audioSources.append(makeSource(i, QStringLiteral("audio"), i % 3, IdentificationMethod::Filename));
    for (int i = 0; i < 100; ++i)
        r.stockSources.append(makeSource(i, QStringLiteral("GettyImages"), i % 4, IdentificationMethod::Stock));
    const char *extensions[] = {"mov", "WAV", "png", "", "mp4", "txt"};
    // The dot is written only when there is an extension: index 1 gives "unknown 1.WAV", index 3
    // just "unknown 3".
    for (int i = 0; i < 300; ++i)
        r.unidentifiedFiles.append(QStringLiteral("unknown %1%2%3").arg(i).arg(*extensions[i % 6] ? QLatin1String(".") : QLatin1String()).arg(QString::fromUtf8(extensions[i % 6])));
    r.disconnectedVolumes = {QStringLiteral("Archive 2"), QStringLiteral("Field SSD")};
    return state;
}

// Writes each appearance as a [first, second] pair, and an empty array for a source without any.
// The key names must match what the Python scripts look up.
QJsonArray sourcesJson(const QList<MatchedSource> &sources)
{
    QJsonArray array;
    for (const MatchedSource &s : sources) {
        QJsonArray appearances;
        for (const FrameRange &range : s.timelineAppearances)
            appearances.append(QJsonArray{range.first, range.second});
        array.append(QJsonObject{
            {QStringLiteral("displayName"), s.displayName}, {QStringLiteral("fullTitle"), s.fullTitle}, {QStringLiteral("filename"), s.filename},
            {QStringLiteral("videoId"), s.videoId}, {QStringLiteral("sourceURL"), s.sourceURL}, {QStringLiteral("downloadDate"), s.downloadDate},
            {QStringLiteral("label"), s.label}, {QStringLiteral("identifiedBy"), toString(s.identifiedBy)},
            {QStringLiteral("originalFilename"), s.originalFilename ? QJsonValue(*s.originalFilename) : QJsonValue()},
            {QStringLiteral("appearances"), appearances}});
    }
    return array;
}

// Includes the build stamp and maker address from env, so that Python can write the same values as
// the C++ reports instead of its own.
QByteArray analysisJson(const ReportState &state, const ReportEnv &env)
{
    const AnalysisResult &r = state.result;
    return QJsonDocument(QJsonObject{
                             {QStringLiteral("projectName"), r.projectName}, {QStringLiteral("timelineName"), r.timelineName},
                             {QStringLiteral("totalFiles"), r.totalFiles}, {QStringLiteral("fps"), r.fps}, {QStringLiteral("parseTimeMs"), r.parseTimeMs},
                             {QStringLiteral("buildStamp"), env.buildStamp}, {QStringLiteral("maker"), env.makerAddress},
                             {QStringLiteral("sources"), sourcesJson(r.sources)}, {QStringLiteral("audioSources"), sourcesJson(r.audioSources)},
                             {QStringLiteral("stockSources"), sourcesJson(r.stockSources)},
                             {QStringLiteral("unidentifiedFiles"), QJsonArray::fromStringList(r.unidentifiedFiles)},
                             {QStringLiteral("disconnectedVolumes"), QJsonArray::fromStringList(r.disconnectedVolumes)}})
        .toJson(QJsonDocument::Compact);
}

// A file that can't be opened reads as empty, so a report the script failed to write shows up as a
// mismatch below.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const ReportState state = generateState();
    ReportEnv env;
    // A fixed stamp instead of the current time, so the output is the same in each pass and on
    // both sides.
    env.buildStamp = QStringLiteral("2026-12-01 09:30");
    env.makerAddress = QStringLiteral("https://example.org/maker");

    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("analysis.json"));
    QFile out(json);
    if (!out.open(QIODevice::WriteOnly) || out.write(analysisJson(state, env)) < 0)
        return 1;
    // The script reads this file from another process, so it has to be flushed and closed before
    // the start below.
    out.close();

    QString detailed;
    QString csv;
    // The passes assign to a string outside the lambda, which keeps the last result for the
    // comparison. Only building the QString is timed; the conversion to UTF-8 comes later.
    const double detailedSeconds = bestSecondsOf(7, [&] { detailed = ProjectAnalysis::detailedReport(state, env); });
    const double csvSeconds = bestSecondsOf(7, [&] { csv = ProjectAnalysis::csvReport(state); });

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess script;
    script.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/report_text.py"), json,
                          dir.filePath(QStringLiteral("detailed.txt")), dir.filePath(QStringLiteral("report.csv"))});
    // The order matters: without an interpreter the wait is skipped, and the exit code is read
    // only once the process has finished. The limit is ten minutes.
    if (python.isEmpty() || !script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "report_text.py did not run: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    // Two lines are expected, the seconds for the detailed report and then those for the CSV one.
    const QList<QByteArray> figures = script.readAllStandardOutput().trimmed().split('\n');
    const bool sameDetailed = readAll(dir.filePath(QStringLiteral("detailed.txt"))) == detailed.toUtf8();
    const bool sameCsv = readAll(dir.filePath(QStringLiteral("report.csv"))) == csv.toUtf8();
    std::printf("detailed report: %zu bytes, same bytes as Python: %s\n", size_t(detailed.toUtf8().size()),
                sameDetailed ? "yes" : "NO");
    std::printf("csv report:      %zu bytes, same bytes as Python: %s\n", size_t(csv.toUtf8().size()),
                sameCsv ? "yes" : "NO");
    // Stops before any ratio is printed, since times for differing output wouldn't be comparable.
    // The lines above have already shown which report differs.
    if (!sameDetailed || !sameCsv || figures.size() != 2)
        return 1;
    const double pyDetailed = figures.at(0).toDouble();
    const double pyCsv = figures.at(1).toDouble();
    // The share is C++ time over Python time, so 5 ms against 20 ms prints 25% and meets the
    // target.
    std::printf("detailed: %.2f ms here, %.2f ms Python (%.0f%% of Python's time; target at most 50%%)\n",
                detailedSeconds * 1e3, pyDetailed * 1e3, 100 * detailedSeconds / pyDetailed);
    std::printf("csv:      %.2f ms here, %.2f ms Python (%.0f%% of Python's time; target at most 50%%)\n",
                csvSeconds * 1e3, pyCsv * 1e3, 100 * csvSeconds / pyCsv);

    // The HTML page beside Python building the same rows with html.escape and urllib.parse.
    QString page;
    // The page is only timed, not compared byte for byte with Python's; its size is printed
    // instead.
    const double htmlSeconds = bestSecondsOf(7, [&] { page = ProjectAnalysis::htmlReport(state, env); });
    QProcess htmlScript;
    // Reads the same JSON file, which exists until dir goes out of scope. The interpreter is known
    // to be there, as main would have returned earlier without it.
    htmlScript.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/report_html.py"), json});
    if (!htmlScript.waitForFinished(600000) || htmlScript.exitCode() != 0) {
        std::fprintf(stderr, "report_html.py did not run: %s\n", htmlScript.readAllStandardError().constData());
        return 1;
    }
    // This script prints a single figure, its seconds.
    const double pyHtml = htmlScript.readAllStandardOutput().trimmed().toDouble();
    std::printf("html:     %.2f ms here (%zu bytes), %.2f ms Python (%.0f%% of Python's time; target at most 100%%)\n",
                htmlSeconds * 1e3, size_t(page.toUtf8().size()), pyHtml * 1e3, 100 * htmlSeconds / pyHtml);
    // Success means that the scripts ran and the two text reports matched; a missed time target
    // doesn't change the exit code.
    return 0;
}
