// The whole chain from a timeline dropped on the source report to what the user takes away: any
// reader's analysis, every report in every citation style, and both overlay timelines.
#include "FuzzSupport.h"

#include "core/base/Defaults.h"
#include "core/report/FCPXMLGenerator.h"
#include "core/report/PremiereXMLGenerator.h"
#include "core/report/ReportText.h"
#include "core/timeline/TimelineAnalysis.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace FuzzSupport;

namespace {

QString g_folder;
QString g_logPath;

bool wellFormed(const QString &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// No duration in an overlay is negative.
bool noNegativeDuration(const QString &document)
{
    static const QRegularExpression negative(QStringLiteral("duration=\"-|<duration>-|<out>-"));
    return !negative.match(document).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    g_folder = QDir::homePath() + QStringLiteral("/timelines");
    g_logPath = QDir::homePath() + QStringLiteral("/Corvantis_downloads.csv");
    // A library that logged the ids the seeds name, so identification reaches the logged rows.
    writeFile(g_logPath,
              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
              "2024-03-01 10:00,newsdesk,\"\"\"News\"\"\",\"Say \"\"cheese\"\"\",https://www.youtube.com/watch?v="
              "dQw4w9WgXcQ,20240301,dQw4w9WgXcQ,\"@newsdesk - Interview [dQw4w9WgXcQ].mp4\",storm,\n"
              "2024-03-01 10:05,coastcam,Coast Cam,Harbour waves,,20240301,abcdefghijk,x.mp4,,\n"
              "2024-03-01 10:15,composer,Composer,Low tide,https://soundcloud.com/c/low,20240301,Xy7_-abcdEF,"
              "\"@composer - Low tide [Xy7_-abcdEF].mp3\",,\n");
    return 0;
}

// The first byte chooses the reader (by the file's extension); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char *const extensions[] = {"xml", "fcpxml", "rpp", "txt"};
    const QString path = g_folder + QStringLiteral("/cut.") + QLatin1String(extensions[data[0] % 4]);
    writeFile(path, bytes(data + 1, size - 1));

    AnalysisContext context;
    context.logPath = g_logPath;
    context.readers = TimelineAnalysis::builtInReaders();
    context.audioFileExts = {QStringLiteral("mp3"), QStringLiteral("wav")};
    // The name rules need the library's id rule only; nothing runs a tool or reads media.
    context.services.isVideoIdLogged = [](const QString &id, const QSet<QString> &logged) {
        return logged.contains(id)
            || (id.size() >= 8 && std::count_if(logged.cbegin(), logged.cend(),
                                                 [&id](const QString &l) { return l.startsWith(id); }) == 1);
    };
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, context);
    QFile::remove(path);
    if (!outcome.result)
        return 0;
    check(outcome.result->fps > 0 && outcome.result->fps <= TimelineParseResult::maxFps, "the rate is within its bound");

    ProjectAnalysis::ReportState state;
    state.result = *outcome.result;
    ProjectAnalysis::ReportEnv env;
    env.clock = [] { return QDateTime(QDate(2024, 3, 8), QTime(14, 22)); };
    for (const ProjectAnalysis::ReportFormat format : ProjectAnalysis::allReportFormats) {
        state.format = format;
        for (const ProjectAnalysis::CitationStyle style : ProjectAnalysis::allCitationStyles) {
            state.citationStyle = style;
            ProjectAnalysis::reportText(state, env);
        }
    }
    const qint64 fps = state.fps();
    const QString fcpxml = FCPXMLGenerator::generate(settings(), state.result.sources, state.result.stockSources, fps,
                                                     state.result.projectName);
    check(wellFormed(fcpxml), "the FCPXML overlay is well-formed");
    check(noNegativeDuration(fcpxml), "no FCPXML title lasts less than nothing");
    const QString xmeml = PremiereXMLGenerator::generate(settings(), state.result.sources, state.result.stockSources, fps,
                                                         state.result.projectName, 1920, 1080);
    check(wellFormed(xmeml), "the Premiere overlay is well-formed");
    check(noNegativeDuration(xmeml), "no Premiere title lasts less than nothing");
    return 0;
}
