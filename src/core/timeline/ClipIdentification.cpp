/*
 * Sorts a parsed timeline's files into identified sources, stock and unknown names by running one
 * cascade of rules over them. identifyFiles() builds a Cascade for a single run: tags are read
 * ahead on several threads, then identify() takes the files one by one on the calling thread, and
 * the lists are tidied once the loop is done. Answers that cost a read of the file are kept by
 * local path, including the answer "nothing", so a file listed many times is read once. A service
 * that is not set makes its rule give nothing.
 */
#include "core/timeline/ClipIdentification.h"

#include "core/media/ImageMetadata.h"
#include "core/media/PHashIndex.h"
#include "core/timeline/BracketedId.h"
#include "core/timeline/FileNameText.h"
#include "core/timeline/FrameRanges.h"
#include "core/timeline/IdentifiedSources.h"
#include "core/timeline/PathText.h"
#include "core/timeline/StockRules.h"
#include "core/timeline/TimelinePaths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>

#include <array>

namespace TimelineAnalysis {

namespace {

// What editors and converters append to a file's name when they export or transcode it, in the
// order in which they are tried.
const std::array<QLatin1String, 19> kExportSuffixes{
    QLatin1String("_compressed"), QLatin1String("_h264"),   QLatin1String("_h265"),  QLatin1String("_hevc"),
    QLatin1String("_prores"),     QLatin1String("_proxy"),  QLatin1String("_lores"), QLatin1String("_web"),
    QLatin1String("_720p"),       QLatin1String("_1080p"),  QLatin1String("_4k"),    QLatin1String("_2k"),
    QLatin1String("_dnx"),        QLatin1String("_small"),  QLatin1String("_export"), QLatin1String("_master"),
    QLatin1String("_final"),      QLatin1String("_transcoded"), QLatin1String("_converted")};

// One identification run: the indexes it reads and the lists it fills.
class Cascade
{
public:
    Cascade(const TimelineParseResult &parsed, const LogIndex &log, const LogIndex &byBaseName,
            const QString &timelineFolder, const AnalysisContext &context)
        : m_parsed(parsed)
        , m_log(log)
        , m_byBaseName(byBaseName)
        , m_folder(timelineFolder)
        , m_context(context)
        , m_services(context.services)
        , m_loggedIds(log.keyBegin(), log.keyEnd())
    {
        if (m_services.loadHashIndex)
            m_hashIndex = m_services.loadHashIndex();
        // The index can hold its version entry beside the hashes, so being non-empty does not mean
        // there is anything to match. Without a real entry visualMatch() gives up before it hashes
        // a file.
        m_hasHashes = std::any_of(m_hashIndex.keyBegin(), m_hashIndex.keyEnd(),
                                  [](const QString &key) { return key != PHashIndex::versionKey; });
    }

    std::optional<Identification> run()
    {
        // Must precede the loop: embeddedAddress() takes the tags from m_tags and reads a file
        // itself only when it is missing there.
        readTagsAhead();
        const qsizetype total = m_parsed.files.size();
        for (qsizetype done = 0; done < total; ++done) {
            // A stop during the read-ahead leaves tags recorded as absent that were never read;
            // this test ends the run before identify() can use them.
            if (m_context.stopped())
                return std::nullopt;
            m_context.reportProgress(done, total);
            identify(m_parsed.files.at(done));
        }
        m_context.reportProgress(total, total);
        dropCompanionWavs();
        sortByAppearance(m_found.main);
        sortByAppearance(m_found.stock);
        queueHashLearning();
        m_found.disconnectedVolumes =
            TimelinePaths::detectDisconnectedVolumes(m_parsed.files, m_folder, m_services.mountRoots);
        // The move empties m_found, so a Cascade runs once, and whatever reads the lists has to
        // come before this.
        return std::move(m_found);
    }

private:
    // The video id a file's name gives, by its bracket or a logged id it was cut from.
    std::optional<QString> idOfName(const QString &name) const
    {
        std::optional<QString> id = bracketedVideoId(name);
        if (!id)
            id = loggedIdOfShortBracket(name, m_log, m_loggedIds, m_services);
        return id;
    }

    // Whether the file's own tag is asked: its name gives neither a video id nor a stock agency,
    // and the timeline uses it.
    bool reachesTagRule(const TimelineFile &file) const
    {
        // Mirrors the tests identify() makes before its tag rule. If a rule is added or moved
        // there, this has to follow; otherwise files are read that are never asked about, or are
        // read later one at a time.
        return !idOfName(file.name) && !detectStock(file.name)
            && !deduplicateRanges(m_parsed.clipUsages.value(file.id)).isEmpty();
    }

    // A timeline lists one file under many entries (every use, in some exports): each distinct
    // file whose tag the cascade will ask is read once, before it, side by side up to the
    // machine's cores, as each read waits mostly on the media processor it starts.
    void readTagsAhead()
    {
        if (!m_services.embeddedSourceURL)
            return;
        QStringList paths;
        QSet<QString> seen;
        for (const TimelineFile &file : m_parsed.files) {
            if (m_context.stopped())
                return;
            if (!reachesTagRule(file))
                continue;
            const QString local = localPath(file);
            if (local.isEmpty() || seen.contains(local))
                continue;
            seen.insert(local);
            // A path that is missing or is no regular file is noted as having no tag and is not
            // handed to a reader.
            if (QFileInfo(local).isFile())
                paths.append(local);
            else
                m_tags.insert(local, std::nullopt);
        }
        // Sized before the jobs start and not resized while they run: each job writes its own
        // element, so no lock is needed.
        std::vector<std::optional<QString>> found(size_t(paths.size()));
        QThreadPool readers;
        readers.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        for (qsizetype i = 0; i < paths.size(); ++i) {
            readers.start([this, &paths, &found, i] {
                // The service is called from several threads at once and so must allow that. A job
                // that finds the stop flag set leaves its element empty.
                if (!m_context.stopped())
                    found[size_t(i)] = m_services.embeddedSourceURL(paths.at(i));
            });
        }
        // The jobs hold references to paths and found, so both must outlive them. m_tags is filled
        // after this on one thread, as QHash does not allow concurrent writes.
        readers.waitForDone();
        for (qsizetype i = 0; i < paths.size(); ++i)
            m_tags.insert(paths.at(i), found[size_t(i)]);
    }

    void identify(const TimelineFile &file)
    {
        const FileOnTimeline onTimeline{file.name, deduplicateRanges(m_parsed.clipUsages.value(file.id))};
        const QString &name = file.name;
        // An id in the name identifies the file even when the log has no such row: logRow() then
        // gives nothing and the source is still recorded.
        if (const std::optional<QString> id = idOfName(name)) {
            m_found.main.append(filenameSource(onTimeline, *id, logRow(*id), lookup(*id, name)));
            return;
        }
        if (const auto stock = detectStock(name)) {
            m_found.stock.append(stockSource(onTimeline, *stock, imageCredit(file)));
            return;
        }
        if (onTimeline.appearances.isEmpty())
            return; // a file the timeline never uses is neither a source nor unidentified
        const QString local = localPath(file);
        if (const auto address = embeddedAddress(local)) {
            // An address that holds no YouTube id does not end the search; the file goes on to the
            // base-name rule.
            if (const auto taggedId = extractYouTubeVideoId(*address)) {
                m_found.main.append(
                    fileTagSource(onTimeline, *taggedId, *address, logRow(*taggedId), lookup(*taggedId, name)));
                return;
            }
        }
        std::optional<LogIndexRow> row;
        // Looked up in lower case, so byBaseName must be keyed by lower-case base names. The whole
        // name is tried here because fuzzyRescue() looks up only after it has removed a suffix.
        if (const auto held = m_byBaseName.constFind(PathText::withoutExtension(name).toLower());
            held != m_byBaseName.cend())
            row = *held;
        else
            row = fuzzyRescue(name, m_byBaseName);
        if (row) {
            // A logged row may have no video id; the lookup then goes by name alone, not by an
            // empty id.
            const QString loggedId = row->value(CSVLogger::Column::VideoId).value_or(QString());
            m_found.main.append(rescuedSource(onTimeline, *row, lookup(loggedId.isEmpty() ? std::nullopt : std::optional(loggedId), name)));
            return;
        }
        if (const auto record = lookup(std::nullopt, name)) {
            m_found.main.append(sidecarSource(onTimeline, *record));
            return;
        }
        if (const auto matchedId = visualMatch(local)) {
            // visualMatch() gives only ids that m_log holds, so the row can be dereferenced.
            m_found.main.append(visualMatchSource(onTimeline, *matchedId, *logRow(*matchedId), lookup(*matchedId, name)));
            return;
        }
        m_found.unidentified.append(name);
    }

    std::optional<LogIndexRow> logRow(const QString &videoId) const
    {
        const auto found = m_log.constFind(videoId);
        if (found == m_log.cend())
            return std::nullopt;
        return *found;
    }

    std::optional<OriginalSource> lookup(const std::optional<QString> &videoId, const QString &name) const
    {
        if (!m_services.originalSource)
            return std::nullopt;
        return m_services.originalSource(videoId, name);
    }

    QString localPath(const TimelineFile &file) const { return TimelinePaths::localPath(file.path, m_folder); }

    // The credit line of a stock image; nothing for other stock files.
    std::optional<QString> imageCredit(const TimelineFile &file)
    {
        const QString local = localPath(file);
        QString extension = PathText::extension(local).toLower();
        if (extension.isEmpty())
            extension = PathText::extension(file.name).toLower();
        if (!ImageMetadata::imageExtensions().contains(extension) || local.isEmpty() || !m_services.imageCredit
            || !QFileInfo(local).isFile())
            return std::nullopt;
        // A stored empty optional means that the file was asked and had no credit, so it is not
        // read again.
        if (const auto known = m_credits.constFind(local); known != m_credits.cend())
            return *known;
        return *m_credits.insert(local, m_services.imageCredit(local));
    }

    std::optional<QString> embeddedAddress(const QString &local)
    {
        if (local.isEmpty() || !m_services.embeddedSourceURL)
            return std::nullopt;
        if (const auto known = m_tags.constFind(local); known != m_tags.cend())
            return *known;
        if (!QFileInfo(local).isFile())
            return std::nullopt;
        return *m_tags.insert(local, m_services.embeddedSourceURL(local));
    }

    // The logged video id whose stored hashes the file's hashes match.
    std::optional<QString> visualMatch(const QString &local)
    {
        // A FIFO or device named by a timeline is never opened: reading one can wait for good.
        if (local.isEmpty() || !m_hasHashes || !m_services.computeHashes)
            return std::nullopt;
        if (const auto known = m_visualMatches.constFind(local); known != m_visualMatches.cend())
            return *known;
        std::optional<QString> matched;
        if (QFileInfo(local).isFile()) {
            if (const auto hashes = m_services.computeHashes(local)) {
                const auto match = PHashManager::findMatch(*hashes, m_hashIndex, PHashManager::clipMatchThreshold);
                // An id that is in the hash index but not in the log is refused, as identify()
                // needs its row.
                if (match && m_log.contains(match->videoId))
                    matched = match->videoId;
            }
        }
        return *m_visualMatches.insert(local, matched);
    }

    // An exported timeline often lists a clip's separate sound as a WAV of the same name: once
    // the clip is identified, its WAV is not reported as unknown.
    void dropCompanionWavs()
    {
        QSet<QString> identifiedStems;
        // An identified "Shot 4.mov" removes "Shot 4.wav" from the unknown names but leaves "shot
        // 4.wav", as stems are compared with their case.
        for (const MatchedSource &source : std::as_const(m_found.main))
            identifiedStems.insert(PathText::withoutExtension(source.filename));
        m_found.unidentified.removeIf([&identifiedStems](const QString &name) {
            return PathText::extension(name).toLower() == u"wav"
                && identifiedStems.contains(PathText::withoutExtension(name));
        });
    }

    void queueHashLearning() const
    {
        if (!m_services.learnHashes)
            return;
        QHash<QString, QString> pathOf;
        for (const TimelineFile &file : m_parsed.files) {
            // Sources are traced back to a path by file name; of several files with one name, the
            // first that has a path is taken.
            if (!file.path.isEmpty() && !pathOf.contains(file.name))
                pathOf.insert(file.name, file.path);
        }
        for (const MatchedSource &source : m_found.main) {
            // A source without a video id has no key to learn under, and an id already in the
            // index is not hashed again.
            if (source.videoId.isEmpty() || m_hashIndex.contains(source.videoId))
                continue;
            const QString path = pathOf.value(source.filename);
            if (path.isEmpty())
                continue;
            const QString local = TimelinePaths::localPath(path, m_folder);
            if (QFileInfo(local).isFile())
                m_services.learnHashes(source.videoId, local);
        }
    }

    // The references belong to the caller, so a Cascade must not outlive them; identifyFiles()
    // uses a temporary that ends with the call.
    const TimelineParseResult &m_parsed;
    const LogIndex &m_log;
    const LogIndex &m_byBaseName;
    const QString m_folder;
    const AnalysisContext &m_context;
    const IdentificationServices &m_services;
    const QSet<QString> m_loggedIds;
    PHashIndex::Index m_hashIndex;
    bool m_hasHashes = false;
    Identification m_found;
    // What each distinct local file gave when it was read, by its path: a file listed again is
    // not read again.
    QHash<QString, std::optional<QString>> m_tags;
    QHash<QString, std::optional<QString>> m_credits;
    QHash<QString, std::optional<QString>> m_visualMatches;
};

} // namespace

std::optional<Identification> identifyFiles(const TimelineParseResult &parsed, const LogIndex &log,
                                            const LogIndex &byBaseName, const QString &timelineFolder,
                                            const AnalysisContext &context)
{
    return Cascade(parsed, log, byBaseName, timelineFolder, context).run();
}

std::optional<LogIndexRow> fuzzyRescue(const QString &filename, const LogIndex &byBaseName)
{
    QString base = PathText::withoutExtension(filename).toLower();
    // "Talk_1080p_proxy.mov" starts as "talk_1080p_proxy", is looked up as "talk_1080p" and, if
    // that is unknown, as "talk". Every strip shortens the name, so the loop ends.
    for (;;) {
        const auto suffix = std::find_if(kExportSuffixes.cbegin(), kExportSuffixes.cend(),
                                         [&base](QLatin1String s) { return base.endsWith(s); });
        if (suffix == kExportSuffixes.cend())
            return std::nullopt;
        base.chop(suffix->size());
        if (const auto held = byBaseName.constFind(base); held != byBaseName.cend())
            return *held;
    }
}

std::optional<QString> handleOf(const QString &name)
{
    // The run takes in hyphens inside the handle: "@a-b - Title" gives "a-b". With Unicode
    // properties on, a no-break space also counts as a space and ends the handle.
    static const QRegularExpression pattern(QStringLiteral("^@(\\S+)\\s*-\\s*"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).remove(u'@');
}

bool isAudioSource(const MatchedSource &source, const QSet<QString> &audioFileExts)
{
    // A listed extension settles it, so the address matters only for the other files. The set must
    // hold lower-case extensions.
    if (audioFileExts.contains(PathText::extension(source.filename).toLower()))
        return true;
    static const std::array<QLatin1String, 3> musicSites{
        QLatin1String("soundcloud.com"), QLatin1String("bandcamp.com"), QLatin1String("spotify.com")};
    const QString address = source.sourceURL.toLower();
    // A substring test, so addresses with a subdomain match as well.
    for (const QLatin1String site : musicSites) {
        if (address.contains(site))
            return true;
    }
    return false;
}

} // namespace TimelineAnalysis
