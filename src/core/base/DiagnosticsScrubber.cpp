#include "core/base/DiagnosticsScrubber.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace {

// The last component of a file path; trailing slashes do not count, and the root stays "/".
QString lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

// The part of the last path component after its last dot; empty when it has no dot.
QString pathExtension(const QString &path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Replaces every match, last to first so earlier ranges stay where they were found.
QString replaceMatches(const QString &text, const QRegularExpression &pattern,
                       const std::function<QString(const QString &)> &reduce)
{
    QList<QRegularExpressionMatch> matches;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    QString result = text;
    for (auto m = matches.crbegin(); m != matches.crend(); ++m)
        result.replace(m->capturedStart(), m->capturedLength(), reduce(m->captured()));
    return result;
}

bool isNewline(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Every newline character ends a piece, so CR LF leaves an empty piece between the two.
QStringList splitAtNewlines(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i))) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

// The last component of a path the scrubber found, unless that component is a user's own folder
// ("/home/alice/", "/Users/alice", "~alice"): its name is the user's, and "~" stands for it.
QString scrubbedPath(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (path.startsWith(u'~'))
        return parts.size() <= 1 ? QStringLiteral("~") : parts.last();
    static const QStringList homeRoots{QStringLiteral("home"), QStringLiteral("Users")};
    if (parts.size() == 2 && homeRoots.contains(parts.first()))
        return QStringLiteral("~");
    return lastPathComponent(path);
}

QString summaryOfPath(const QString &trimmed, const QString &whenEmpty)
{
    return trimmed.isEmpty() ? whenEmpty : lastPathComponent(trimmed);
}

} // namespace

namespace DiagnosticsScrubber {

QString urlSummary(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString host = parsed.isValid() ? parsed.host().toLower() : QString();
    if (host.isEmpty())
        return url.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("(invalid url)");
    const QString ext = pathExtension(parsed.path(QUrl::FullyDecoded)).toLower();
    if (ext.isEmpty())
        return host;
    return host + QStringLiteral(" [.") + ext + QLatin1Char(']');
}

QString scrubInlineText(const QString &text)
{
    // Unicode-aware \s, so that no kind of blank ends an address or path differently from the
    // way a reader sees the text end.
    const auto options = QRegularExpression::UseUnicodePropertiesOption;
    // Every scheme's address, in any case ("HTTPS://", "rtmp://", "ftp://user:password@host"):
    // all of them can carry a user name, a password or a token. A file address is left to the
    // path rule, which keeps its file name.
    const QRegularExpression address(
        QStringLiteral("(?<![A-Za-z0-9+.-])(?!file:)[A-Za-z][A-Za-z0-9+.-]*://[^\\s\\\"']+"), options);
    // The Linux roots sit beside the original ones: home folders (root's too), the per-user
    // runtime folder and mounted volumes hold the user's name and files as surely as /Users and
    // /Volumes do. No name character may follow
    // them, so that /opt/homebrew/bin/ffmpeg stays as it is.
    const QRegularExpression path(
        QStringLiteral("/(?:Users|Volumes|private|var|tmp|Applications"
                       "|(?:home|media|mnt|run/media|run/user|root)(?![\\w.-]))"
                       "[^\\s\\\"']*"
                       // A home-relative path names the user's files too: "~/…", "~alice/…".
                       "|(?<![\\w/~])~[\\w.-]*(?:/[^\\s\\\"']*)?"),
        options);
    const QString withoutAddresses = replaceMatches(text, address, &urlSummary);
    return replaceMatches(withoutAddresses, path, &scrubbedPath);
}

QString sanitizeMultiline(const QString &text, int maxLines)
{
    QStringList kept;
    for (const QString &piece : splitAtNewlines(text)) {
        const QString line = scrubInlineText(piece.trimmed());
        if (!line.isEmpty())
            kept.append(line);
    }
    const qsizetype keep = qMax(0, maxLines);
    if (kept.size() > keep)
        kept = kept.mid(kept.size() - keep);
    return kept.join(QStringLiteral(" | "));
}

QString fileType(const QString &path)
{
    const QString ext = pathExtension(path).toLower();
    return ext.isEmpty() ? QStringLiteral("(no extension)") : QLatin1Char('.') + ext;
}

QString fileSummary(const QString &path)
{
    return summaryOfPath(path.trimmed(), QStringLiteral("(empty)"));
}

QString librarySummary(const QString &path)
{
    return summaryOfPath(path.trimmed(), QStringLiteral("(default library)"));
}

} // namespace DiagnosticsScrubber
