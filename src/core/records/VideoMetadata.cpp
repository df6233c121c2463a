#include "core/records/VideoMetadata.h"

#include <QTextBoundaryFinder>

#include <string>

namespace Graphemes {

qsizetype count(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

QString prefix(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace Graphemes

namespace {

const qsizetype TitleLength = 30;
const qsizetype ShortIdLength = 8;

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool allHex(QStringView text)
{
    for (const QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return !text.isEmpty();
}

// Letters, marks and numbers of any script, plus a few characters that read well in a name.
bool keepsInTitle(char32_t scalar)
{
    static const QString punctuation = QStringLiteral(" .,!?'()@-");
    if (scalar < 0x80 && punctuation.contains(QChar(scalar)))
        return true;
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

QString titlePart(const QString &title)
{
    QString cut = Graphemes::prefix(title, TitleLength);
    cut.replace(QChar(0x2018), QLatin1Char('\'')).replace(QChar(0x2019), QLatin1Char('\''));

    // Scalar by scalar, so a combining mark after a dropped symbol stays.
    std::u32string kept;
    for (const char32_t scalar : cut.toStdU32String()) {
        if (keepsInTitle(scalar))
            kept.push_back(scalar);
    }
    QString cleaned = QString::fromStdU32String(kept);

    qsizetype first = 0;
    qsizetype last = cleaned.size();
    while (first < last && cleaned.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && cleaned.at(last - 1) == QLatin1Char(' '))
        --last;
    cleaned = cleaned.mid(first, last - first);
    cleaned.replace(QStringLiteral("  "), QStringLiteral(" "));
    return cleaned.isEmpty() ? QStringLiteral("video") : cleaned;
}

QString idPart(const QString &videoId)
{
    QString id = VideoMetadata::isHashLikeId(videoId) ? Graphemes::prefix(videoId, ShortIdLength) : videoId;
    id.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    id.remove(QLatin1Char('?'));
    return id;
}

} // namespace

QString VideoMetadata::filename(const QString &handle, const QString &uploadDate, bool isSocial,
                                QDate today) const
{
    const QString date = (uploadDate.isEmpty() || uploadDate == QLatin1String("NA"))
        ? today.toString(QStringLiteral("yyyy-MM-dd"))
        : uploadDate;

    QString handlePart = handle;
    handlePart.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    if (isSocial)
        handlePart.prepend(QLatin1Char('@'));

    const QString extension = vcodec == QLatin1String("none") ? QStringLiteral("mp3") : QStringLiteral("mp4");

    return handlePart + QStringLiteral(" - ") + titlePart(title) + QStringLiteral(" [") + idPart(videoId)
        + QStringLiteral("] (") + date + QStringLiteral(").") + extension;
}

bool VideoMetadata::isHashLikeId(const QString &id)
{
    if (Graphemes::count(id) < 21)
        return false;
    // UUID-like: eight hex digits, a dash, four hex digits, a dash.
    if (id.size() >= 14 && allHex(QStringView(id).left(8)) && id.at(8) == QLatin1Char('-')
        && allHex(QStringView(id).mid(9, 4)) && id.at(13) == QLatin1Char('-'))
        return true;
    return allHex(id);
}

std::optional<QString> VideoMetadata::nilIfNA(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("NA"))
        return std::nullopt;
    return trimmed;
}
