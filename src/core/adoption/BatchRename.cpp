/*
 * Proposes new file names, shows them as candidates and carries out the accepted ones.
 * prepareRenamePreview pairs the proposal of suggestedFilename with the verdict of blockedReason
 * and ticks what may change. applyRenames later finds the items again by id, so the list may have
 * been reordered or shortened since the preview. The file is moved first and the item updated
 * after, which keeps its path true when a rename fails.
 */
#include "core/adoption/BatchRename.h"

#include "core/adoption/RenameSuggestion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace BatchRename {

namespace {

constexpr int maxTitleLength = 120;

// The extension without its dot (empty when there is none) and the name without it.
std::pair<QString, QString> splitName(const QString &filename)
{
    // A dot at the very start or end marks no extension: .hidden and clip. stay whole, while
    // a.tar.gz gives a.tar and gz.
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == filename.size() - 1)
        return {filename, QString()};
    return {filename.left(dot), filename.mid(dot + 1)};
}

QString withExtension(const QString &stem, const QString &ext)
{
    return ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext;
}

// Dropping empty parts keeps a missing handle or artist from leaving a stray separator in the
// name.
QString joinNonEmpty(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(QStringLiteral(" - "));
}

// Cuts at a grapheme boundary, so an accent or a joined emoji is not torn from its base character.
// Text with fewer graphemes than `count` comes back whole.
QString leftGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++seen == count)
            return text.left(finder.position());
    }
    return text;
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString sanitize(const QString &text)
{
    QString result = text;
    // The replacement runs before the white space is collapsed: "a: b" first becomes "a" and "b"
    // with two blanks between them, then "a b".
    for (const QChar c : QStringView(u"/:*?\"<>|"))
        result.replace(c, QLatin1Char(' '));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    result.replace(whiteSpace, QStringLiteral(" "));
    result = result.trimmed();
    const QString cut = leftGraphemes(result, maxTitleLength);
    // A cut can fall right behind a blank, which would then end the name, so the shortened text is
    // trimmed once more.
    if (cut.size() < result.size())
        result = trimBlanks(cut);
    return result;
}

QString filenameHandle(const QString &base)
{
    // "@ann.b-clip" gives "@ann.b". At least one character must follow the "@", so "@ ann - clip"
    // fails here and the split below gives "@ ann".
    static const QRegularExpression handle(QStringLiteral("^@[^\\s-]+"));
    const auto match = handle.match(base);
    if (match.hasMatch())
        return match.captured(0);
    const QString first = base.split(QStringLiteral(" - ")).first();
    return first.startsWith(QLatin1Char('@')) ? first : QString();
}

namespace {

// The name built from outside texts, made a name the file can have and keep (see
// RenameSuggestion::safeFileName); the present name when nothing usable is left.
QString usableName(const QString &proposal, const QString &ext, const QString &present)
{
    return RenameSuggestion::safeFileName(proposal, ext).value_or(present);
}

} // namespace

QString suggestedFilename(const BatchItem &item)
{
    const auto [base, ext] = splitName(item.filename);
    if (!item.youtubeTitle.isEmpty()) {
        // The handle is taken from the present name, as the looked-up title need not contain it.
        // With the file "@ann - x.mp4", the title "Big: day" and the id abc, the proposal handed
        // to usableName is "@ann - Big day [abc].mp4".
        QString stem = joinNonEmpty({filenameHandle(base), sanitize(item.youtubeTitle)});
        // Reached when there is no handle and the title held nothing but replaced characters and
        // white space.
        if (stem.isEmpty())
            stem = sanitize(base);
        // The id is added after sanitize has cut the title, so a long title cannot push it out.
        if (!item.youtubeId.isEmpty())
            stem += QStringLiteral(" [") + item.youtubeId + QLatin1Char(']');
        return usableName(withExtension(stem, ext), ext, item.filename);
    }
    if (item.isAudioFile && (!item.audioArtist.isEmpty() || !item.audioTitle.isEmpty())) {
        // Joined first and sanitized after, so the length limit covers artist and title together.
        const QString stem = sanitize(joinNonEmpty({item.audioArtist, item.audioTitle}));
        return stem.isEmpty() ? item.filename : usableName(withExtension(stem, ext), ext, item.filename);
    }
    return item.filename;
}

// The first test that holds gives the reason: an item both logged and adopted reads as already
// logged. An empty result means the rename is allowed.
QString blockedReason(const BatchItem &item)
{
    if (item.isWire || !item.stockProvider.isEmpty() || !item.handoutType.isEmpty())
        return QStringLiteral("blocked: stock/wire/handout files are never renamed");
    if (item.alreadyLogged)
        return QStringLiteral("blocked: already logged");
    if (item.status == BatchItem::Status::Adopted)
        return QStringLiteral("blocked: already adopted");
    return {};
}

QList<RenameCandidate> prepareRenamePreview(const QList<BatchItem> &items)
{
    QList<RenameCandidate> candidates;
    candidates.reserve(items.size());
    for (const BatchItem &item : items) {
        RenameCandidate candidate;
        candidate.itemId = item.id;
        candidate.originalName = item.filename;
        candidate.newName = suggestedFilename(item);
        candidate.blockedReason = blockedReason(item);
        // Rows that are blocked or keep their name are still listed, just unticked.
        candidate.selected = candidate.newName != item.filename && candidate.blockedReason.isEmpty();
        candidates << candidate;
    }
    return candidates;
}

int selectedCount(const QList<RenameCandidate> &candidates)
{
    return int(std::count_if(candidates.begin(), candidates.end(),
                             [](const RenameCandidate &c) { return c.counts(); }));
}

QString applyLabel(int count)
{
    return QStringLiteral("apply %1 rename%2").arg(count).arg(count == 1 ? QLatin1String() : QLatin1String("s"));
}

QString renamedStatus(int count)
{
    return QStringLiteral("renamed %1 file%2").arg(count).arg(count == 1 ? QLatin1String() : QLatin1String("s"));
}

// A slash would lead into another folder, "." and ".." name folders themselves, and a null
// character would end the path early in system calls.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/'))
           && !name.contains(QChar(0));
}

int applyRenames(const QList<RenameCandidate> &candidates, QList<BatchItem> &items)
{
    int renamed = 0;
    for (const RenameCandidate &candidate : candidates) {
        if (!candidate.selected || !candidate.blockedReason.isEmpty())
            continue;
        // A proposal built from outside texts (a title, a tag) must never leave the folder.
        if (!isPlainFileName(candidate.newName))
            continue;
        // Looked up by id, not by position; a candidate whose item has left the list is passed
        // over.
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const BatchItem &item) { return item.id == candidate.itemId; });
        if (it == items.end())
            continue;
        const QString source = it->url;
        const QString target = QFileInfo(source).dir().filePath(candidate.newName);
        // Compares cleaned paths, so a doubled slash in the stored path does not make an unchanged
        // name look new. Such an item is not counted as renamed.
        if (QDir::cleanPath(source) == QDir::cleanPath(target))
            continue;
        // When two candidates propose the same name in one folder, the first takes it and the
        // second is skipped here.
        if (QFileInfo::exists(target))
            continue;
        // QFile::rename never replaces an existing file.
        if (!QFile::rename(source, target))
            continue;
        // Reached only after the file has moved; a failed rename leaves the item untouched and the
        // loop goes on with the next candidate.
        it->url = target;
        it->filename = candidate.newName;
        ++renamed;
    }
    return renamed;
}

} // namespace BatchRename
