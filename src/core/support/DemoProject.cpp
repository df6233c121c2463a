#include "core/support/DemoProject.h"

#include "core/base/AppBus.h"
#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"
#include "core/records/CSVLogIO.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/LogColumns.h"

#include <QMutexLocker>
#include <QSet>


namespace DemoProject {

namespace {

// Download-log rows as the writer would store them; the file names are quoted, the rest is plain.
const QStringList &sourceRows()
{
    static const QStringList rows = {
        QStringLiteral("2024-03-08 14:22,APnews,AP News,Heavy Rainfall Flooding Los Angeles 2024,"
                       "https://www.youtube.com/watch?v=Zq3vX9aK5m1,2024-03-07,Zq3vX9aK5m1,"
                       "\"@APNews_FloodArchive [Zq3vX9aK5m1].mp4\",demo,"),
        QStringLiteral("2024-03-08 14:22,Reuters,Reuters,Storm Surge Coastal Impact Footage,"
                       "https://www.youtube.com/watch?v=Rt3uV8sK2pL,2024-03-06,Rt3uV8sK2pL,"
                       "\"@Reuters_StormSurge [Rt3uV8sK2pL].mp4\",demo,"),
        QStringLiteral("2024-03-08 14:22,BBCNews,BBC News,California Wildfire Season Overview,"
                       "https://www.youtube.com/watch?v=k8YpL2wR4jE,2024-02-28,k8YpL2wR4jE,"
                       "\"@BBCNews_WildfireDoc [k8YpL2wR4jE].mp4\",demo,"),
        QStringLiteral("2024-03-08 14:22,AFPVideo,AFP Video,Emergency Services Response Clip,"
                       "https://www.youtube.com/watch?v=mN7pQ3rT9xL,2024-03-01,mN7pQ3rT9xL,"
                       "\"@AFPVideo_Emergency [mN7pQ3rT9xL].mp4\",demo,"),
        QStringLiteral("2024-03-08 14:22,NBCNews,NBC News,Governor Press Conference Excerpt,"
                       "https://www.youtube.com/watch?v=pR4sK8wL2nV,2024-03-07,pR4sK8wL2nV,"
                       "\"@NBCNews_GovPressConf [pR4sK8wL2nV].mp4\",demo,"),
    };
    return rows;
}

struct DemoAsset
{
    const char *id;
    const char *name;
    const char *duration;
};

// r9 is original footage that no clip uses; r7 has no record and r8 is a stock-agency clip.
constexpr DemoAsset kAssets[] = {
    {"r2", "@APNews_FloodArchive [Zq3vX9aK5m1].mp4", "2250/25s"},
    {"r3", "@Reuters_StormSurge [Rt3uV8sK2pL].mp4", "750/25s"},
    {"r4", "@BBCNews_WildfireDoc [k8YpL2wR4jE].mp4", "3000/25s"},
    {"r5", "@AFPVideo_Emergency [mN7pQ3rT9xL].mp4", "375/25s"},
    {"r6", "@NBCNews_GovPressConf [pR4sK8wL2nV].mp4", "900/25s"},
    {"r7", "interview_broll_raw.mp4", "1500/25s"},
    {"r8", "GettyImages-2043847521-1986-Tobin-Maresca-speech.mp4", "900/25s"},
    {"r9", "original_cam_footage.mp4", "2250/25s"},
};

struct DemoClip
{
    const char *ref;
    const char *offset;
    const char *duration;
    const char *start;
};

constexpr DemoClip kClips[] = {
    {"r3", "0/25s", "150/25s", "0s"},       {"r2", "150/25s", "250/25s", "0s"},
    {"r5", "1375/25s", "425/25s", "0s"},    {"r4", "2125/25s", "1500/25s", "0s"},
    {"r2", "4250/25s", "375/25s", "250s"},  {"r3", "5000/25s", "175/25s", "100s"},
    {"r7", "5550/25s", "700/25s", "0s"},    {"r8", "6295/25s", "200/25s", "0s"},
    {"r6", "6875/25s", "175/25s", "0s"},    {"r2", "7275/25s", "225/25s", "500s"},
};

// The sources sit in a made-up library of a user "demo"; the report matches them by name.
constexpr char kAssetFolder[] = "file:///home/demo/Videos/Corvantis/";

// None of the names holds a character that XML would need escaped, so the text is fixed.
QByteArray timelineText()
{
    QByteArray xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE fcpxml>\n"
           "<fcpxml version=\"1.9\">\n"
           "  <resources>\n"
           "    <format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>\n";
    for (const DemoAsset &asset : kAssets) {
        xml += QByteArray("    <asset id=\"") + asset.id + "\" name=\"" + asset.name + "\" src=\""
            + kAssetFolder + asset.name + "\" start=\"0s\" duration=\"" + asset.duration
            + "\" hasVideo=\"1\" format=\"r1\"/>\n";
    }
    xml += "  </resources>\n"
           "  <library>\n"
           "    <event name=\"Demo Project\">\n"
           "      <project name=\"Demo Timeline\">\n"
           "        <sequence format=\"r1\" duration=\"7500/25s\" tcStart=\"0s\" tcFormat=\"NDF\" audioLayout=\"stereo\" audioRate=\"48k\">\n"
           "          <spine>\n";
    for (const DemoClip &clip : kClips) {
        xml += QByteArray("            <asset-clip ref=\"") + clip.ref + "\" offset=\"" + clip.offset
            + "\" duration=\"" + clip.duration + "\" start=\"" + clip.start + "\"/>\n";
    }
    xml += "          </spine>\n"
           "        </sequence>\n"
           "      </project>\n"
           "    </event>\n"
           "  </library>\n"
           "</fcpxml>\n";
    return xml;
}

} // namespace

QStringList parseCSVLine(const QString &line)
{
    return CSVLogger::parseCSVLine(line);
}

const QStringList &videoIds()
{
    static const QStringList ids = {
        QStringLiteral("Zq3vX9aK5m1"), QStringLiteral("Rt3uV8sK2pL"), QStringLiteral("k8YpL2wR4jE"),
        QStringLiteral("mN7pQ3rT9xL"), QStringLiteral("pR4sK8wL2nV"), QStringLiteral("aB3cD4eF5gH"),
        QStringLiteral("iJ6kL7mN8oP"), QStringLiteral("qR9sT0uV1wX"), QStringLiteral("yZ2aB3cD4eF"),
        QStringLiteral("gH5iJ6kL7mN"), QStringLiteral("oP8qR9sT0uV"), QStringLiteral("wX1yZ2aB3cD"),
        QStringLiteral("eF4gH5iJ6kL"), QStringLiteral("mN7oP8qR9sT"), QStringLiteral("uV0wX1yZ2aB"),
        QStringLiteral("cD3eF4gH5iJ"), QStringLiteral("kL6mN7oP8qR"), QStringLiteral("sT9uV0wX1yZ"),
        QStringLiteral("aB2cD3eF4gH"), QStringLiteral("iJ5kL6mN7oP"), QStringLiteral("qR8sT9uV0wX"),
        QStringLiteral("yZ1aB2cD3eF"), QStringLiteral("gH4iJ5kL6mN"), QStringLiteral("oP7qR8sT9uV"),
        QStringLiteral("wX0yZ1aB2cD"),
    };
    return ids;
}

QList<LoggedRow> historyRows()
{
    QList<LoggedRow> rows;
    for (const QString &line : sourceRows())
        rows.append(CSVLogger::parseRow(line));
    return rows;
}

QList<HistoryEntry> historyEntries()
{
    QList<HistoryEntry> entries;
    for (const LoggedRow &row : historyRows())
        entries.append(HistoryEntries::entryFromRow(row));
    return entries;
}

std::optional<QUrl> writeFCPXML()
{
    const QString folder = Paths::privateTempFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = folder + QStringLiteral("/Corvantis_demo_timeline.fcpxml");
    if (!AtomicFile::write(path, timelineText()))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

namespace {

// Takes the demo rows out of the library log under the log's lock; false when the log cannot be
// read.
bool removeDemoRows(Library &library)
{
    const QSet<QString> demoIds(videoIds().cbegin(), videoIds().cend());
    // One step with the log's appends and edits, so none of them is lost by this rewrite.
    const QMutexLocker guard(&library.log().lock());
    const QString path = library.logPath();
    const CSVLogger::detail::LogFileLock fileLock(path);
    if (!fileLock.acquired())
        return false;
    const auto text = CSVLogger::detail::readBytes(path);
    if (!text)
        return false;
    // Kept lines are copied byte for byte, so a row this clean-up does not own is never
    // re-encoded, and the header and the final line feed survive.
    QList<QByteArray> kept;
    const LogColumns columns = LogColumns::ofLog(*text);
    for (const QByteArray &line : text->split('\n')) {
        const LoggedRow row = CSVLogger::parseRow(QString::fromUtf8(line).trimmed(), columns);
        if (!demoIds.contains(CSVLogger::detail::rowVideoId(row)))
            kept.append(line);
    }
    const QByteArray cleaned = kept.join('\n');
    if (cleaned != *text && CSVLogger::detail::writeAtomically(path, cleaned))
        library.noteLogChanged();
    return true;
}

} // namespace

void remove(Library &library)
{
    if (!removeDemoRows(library)) {
        // Nothing was cleaned: open history lists reload at once.
        AppBus::shared().postDownloadComplete();
        return;
    }
    // After a rewrite the reload waits for the event loop, so the caller (the tour ending, a
    // banner closing) finishes its own step before history lists read the cleaned log.
    QMetaObject::invokeMethod(
        &AppBus::shared(), [] { AppBus::shared().postDownloadComplete(); }, Qt::QueuedConnection);
}

} // namespace DemoProject
