/*
 * Builds a file name from what is known of a video and makes it fit for the disk. propose takes
 * either the standard name of the fetched metadata or a sanitized title with the id in brackets,
 * stops when the file already bears that name, and passes the rest through safeFileName.
 * SingleFileSave calls safeFileName again on the requested name just before the move. The only
 * state kept between calls is constant: patterns and a prefix list built on first use.
 */
#include "core/adoption/RenameSuggestion.h"

#include "core/adoption/FilenameAnalysis.h"
#include "core/base/PlatformDetector.h"
#include "core/media/MetadataTagger.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace RenameSuggestion {

namespace {

// Counts user-perceived characters, so it does not bound the bytes: 140 characters of three bytes
// each make 420. safeFileName applies the byte limit separately.
constexpr qsizetype maxTitleCharacters = 140;

// The text after the name's last full stop; none for a name that only starts with one.
QString extensionOf(const QString &filename)
{
    // Equal sizes mean that nothing was taken off. For "clip.mp4" the base has 4 characters, so
    // the text from position 5, past the full stop, is "mp4".
    const QString base = ExternalFileAdoption::withoutExtension(filename);
    return base.size() == filename.size() ? QString() : filename.mid(base.size() + 1);
}

QString idInAddress(const QString &address)
{
    // Captures exactly 11 characters: "youtu.be/abcdefghijk?t=5" gives "abcdefghijk". Without a
    // match the id is empty and propose adds no brackets.
    static const QRegularExpression pattern(QStringLiteral("(?:v=|youtu\\.be/)([A-Za-z0-9_-]{11})"));
    const QRegularExpressionMatch match = pattern.match(address);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString withExtension(const QString &stem, const QString &extension)
{
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

// The longest prefix of `text` of whole user-perceived characters within `bytes` bytes of UTF-8.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        // The whole prefix is measured in UTF-8 because one character may take several bytes: with
        // 2 bytes allowed, "aé" needs 3 and only "a" is kept. Past the end the finder returns -1,
        // which ends the loop.
        if (text.left(next).toUtf8().size() > bytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

} // namespace

const QStringList &genericPrefixes()
{
    // Entries must be lower case, since propose compares them with a lower-cased name.
    static const QStringList prefixes{QStringLiteral("videoplayback"), QStringLiteral("video"),
                                      QStringLiteral("download"),      QStringLiteral("file"),
                                      QStringLiteral("clip"),          QStringLiteral("html5")};
    return prefixes;
}

QString sanitize(const QString &title)
{
    static const QRegularExpression forbidden(QStringLiteral("[/:*?\"<>|]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = title;
    // Forbidden characters go first, so the blanks they leave are merged by the next step: "A: B"
    // becomes "A", two blanks, "B", and then "A B".
    text.replace(forbidden, QStringLiteral(" "));
    text.replace(blanks, QStringLiteral(" "));
    text = text.trimmed();
    if (Graphemes::count(text) > maxTitleCharacters)
        text = Graphemes::prefix(text, maxTitleCharacters).trimmed();
    return text;
}

std::optional<QString> safeFileName(const QString &proposal, const QString &extension)
{
    // A "/" would make the name point into another folder once it is joined to the file's
    // directory.
    if (proposal.isEmpty() || proposal == QLatin1String(".") || proposal == QLatin1String("..")
        || proposal.contains(QLatin1Char('/')) || proposal.contains(QChar(u'\0')))
        return std::nullopt;
    // The size test asks for at least one character before the full stop, so ".mp4" alone is
    // treated as a stem without extension.
    const bool hasExtension = !extension.isEmpty() && proposal.size() > extension.size() + 1
                              && proposal.endsWith(QLatin1Char('.') + extension);
    QString stem = hasExtension ? proposal.chopped(extension.size() + 1) : proposal;
    // A leading full stop hides the file from file managers, the untracked scan and later drops.
    while (!stem.isEmpty() && (stem.front() == u'.' || stem.front().isSpace()))
        stem.remove(0, 1);
    // Room is left for the tag's temporary copy, or the renamed file could never be tagged.
    const qsizetype room = MetadataTagger::maxTaggableNameBytes(extension)
                           - (hasExtension ? extension.toUtf8().size() + 1 : 0);
    // The limit covers the whole name, so the extension and its full stop were taken off first:
    // with a limit of 200, "mp4" leaves 196 bytes for the stem. If no room is left, the stem is
    // empty and the proposal is refused.
    const QString cut = room > 0 ? cutToBytes(stem, room).trimmed() : QString();
    if (cut.isEmpty())
        return std::nullopt;
    return hasExtension ? withExtension(cut, extension) : cut;
}

Proposal propose(const Inputs &in)
{
    QString extension = extensionOf(in.filename);
    if (extension.isEmpty())
        extension = extensionOf(QFileInfo(in.filePath).fileName());
    const QString base = ExternalFileAdoption::withoutExtension(in.filename);

    QString name;
    if (in.fetchedMetadata) {
        const VideoMetadata &metadata = *in.fetchedMetadata;
        QString address = in.sourceURL.trimmed();
        if (address.isEmpty())
            address = metadata.webpageURL;
        // The names alone are wanted; the title handed over may be shortened, the record's is not.
        QString title = metadata.title;
        const auto names = PlatformDetector::extractNames(PlatformDetector::detect(address), address,
                                                          metadata.uploaderId, metadata.channel, metadata.uploader,
                                                          metadata.extractor, metadata.videoId, title);
        const QString standard = metadata.filename(names.handle, metadata.uploadDate, names.isSocial);
        // The standard name's own extension is replaced by that of the file, whose format a rename
        // does not change.
        const QString stem = ExternalFileAdoption::withoutExtension(standard);
        const QString candidate = withExtension(stem, extension);
        // Names that differ only in case count as the same, and a matching stem is enough, so
        // neither case nor extension alone leads to a proposal.
        if (in.filename.compare(candidate, Qt::CaseInsensitive) == 0 || base.compare(stem, Qt::CaseInsensitive) == 0)
            return {};
        name = candidate;
    } else {
        const QString cleaned = sanitize(in.fetchedTitle.isEmpty() ? in.draftTitle : in.fetchedTitle);
        if (cleaned.isEmpty())
            return {};
        const QString id = in.fetchedVideoId.isEmpty() ? idInAddress(in.sourceURL) : in.fetchedVideoId;
        // "My clip" with the id "abcdefghijk" gives "My clip [abcdefghijk]", a form from which
        // UntrackedScan::bracketedId can read the id back.
        const QString stem = id.isEmpty() ? cleaned : cleaned + QStringLiteral(" [") + id + QLatin1Char(']');
        if (base.compare(stem, Qt::CaseInsensitive) == 0)
            return {};
        name = withExtension(stem, extension);
    }

    const std::optional<QString> safe = safeFileName(name, extension);
    if (!safe)
        return {};
    // Judged on the present name, not the proposed one; a matching start is enough, so
    // "VideoPlayback (1)" is generic.
    const QString lowerBase = base.toLower();
    const bool generic = std::any_of(genericPrefixes().cbegin(), genericPrefixes().cend(),
                                     [&lowerBase](const QString &prefix) { return lowerBase.startsWith(prefix); });
    return {*safe, generic};
}

} // namespace RenameSuggestion
