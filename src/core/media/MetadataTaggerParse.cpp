#include "core/media/MetadataTagger.h"
#include "core/media/MetadataTaggerDetail.h"
#include "core/media/ProvenanceAddress.h"

#include <QRegularExpression>
#include <QSet>

namespace {


// The first "=" that the format did not escape, or -1.
qsizetype separatorOf(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'\\')
            ++i;
        else if (line.at(i) == u'=')
            return i;
    }
    return -1;
}

// The format escapes "=", ";", "#", "\" and line breaks with a backslash; each escaped character
// stands for itself. A backslash that ends the line escaped the line break the split removed.
QString unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            if (++i == text.size())
                break;
        }
        out.append(text.at(i));
    }
    return out;
}

const QSet<QString> &fallbackKeys()
{
    static const QSet<QString> keys{QStringLiteral("comment"), QStringLiteral("purl"), QStringLiteral("url"),
                                    QStringLiteral("webpage_url"), QStringLiteral("website")};
    return keys;
}

} // namespace

namespace MetadataTagger {

std::optional<EmbeddedSourceURL> parseEmbeddedSourceURL(const QString &ffmetadata)
{
    std::optional<QString> fallback;
    // Every newline character ends a line (\v: line feed, vertical tab, form feed, carriage
    // return, NEL and the line and paragraph separators).
    static const QRegularExpression newline(QStringLiteral(R"(\v)"));
    for (const QString &raw : ffmetadata.split(newline)) {
        const QString line = raw.trimmed();
        const qsizetype separator = separatorOf(line);
        if (line.isEmpty() || separator < 0)
            continue;
        const QString key = unescaped(line.left(separator)).toLower();
        const QString value = unescaped(line.mid(separator + 1)).trimmed();
        if (value.isEmpty())
            continue;
        const qsizetype at = value.indexOf(ProvenanceAddress::tagPrefix, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            if (std::optional<QString> url = detail::firstURL(value.mid(at + ProvenanceAddress::tagPrefix.size()).trimmed()))
                return EmbeddedSourceURL{*url, true};
        }
        if (!fallback && fallbackKeys().contains(key))
            fallback = detail::firstURL(value);
    }
    if (fallback)
        return EmbeddedSourceURL{*fallback, false};
    return std::nullopt;
}

namespace detail {

std::optional<QString> firstURL(const QString &text)
{
    // White space in the Unicode sense ends an address, as it does for the rest of the system.
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s"']+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

} // namespace detail

} // namespace MetadataTagger
