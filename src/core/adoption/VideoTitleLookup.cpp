/*
 * Finds a video id in an address, asks the oEmbed endpoint for that video's title, and compares
 * the title with a file name word by word. The look-up runs from fetchYouTubeTitle() through
 * oEmbedRequestURL(), which turns away texts that don't fit an id before a request is made, to
 * parseOEmbedTitle(). The comparison sends both texts through tokens(), so they are lower-cased,
 * cut and filtered by the same rules. The failures of a look-up look alike to the caller: an empty
 * optional.
 */
#include "core/adoption/VideoTitleLookup.h"

#include "core/adoption/FilenameAnalysis.h"
#include "core/adoption/WebAnswer.h"
#include "core/base/Endpoints.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace VideoTitleLookup {

namespace {

// Entries must be lower case, because tokens() lowers the text before the words are looked up
// here.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = {
        QStringLiteral("the"),   QStringLiteral("and"),      QStringLiteral("with"),
        QStringLiteral("from"),  QStringLiteral("for"),      QStringLiteral("official"),
        QStringLiteral("video"), QStringLiteral("clip"),     QStringLiteral("full"),
        QStringLiteral("music"), QStringLiteral("audio"),    QStringLiteral("hd"),
        QStringLiteral("na"),    QStringLiteral("yt"),       QStringLiteral("youtube"),
        QStringLiteral("www"),   QStringLiteral("http"),     QStringLiteral("https"),
    };
    return words;
}

// Marks count as part of a word, so an "e" followed by a combining accent doesn't cut the word in
// two.
bool isWordCodePoint(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Kept when long enough, not a stop word and not only digits; a mark belongs to the character
// before it, so it does not add to the length.
void keepWord(const QList<uint> &points, QSet<QString> &into)
{
    qsizetype length = 0;
    bool onlyDigits = true;
    for (const uint c : points) {
        if (!QChar::isMark(c))
            ++length;
        if (!QChar::isNumber(c) && !QChar::isMark(c))
            onlyDigits = false;
    }
    // An empty list ends here too, with length 0, so tokens() may call this after each separator
    // without looking. "ab" is too short and "2024" is only digits, while "mp4" passes with three
    // characters and a letter among them.
    if (length < 3 || onlyDigits)
        return;
    const QString word = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()),
                                           points.size());
    if (!stopWords().contains(word))
        into.insert(word);
}

bool isVideoId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

QString videoIdInAddress(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:v=|youtu\.be/)([a-zA-Z0-9_-]{11}))"));
    return pattern.match(address).captured(1);
}

namespace {

// Joins the id unescaped and doesn't check it: callers run isVideoId() first.
QString watchAddress(const QString &videoId)
{
    return Endpoints::base(Endpoint::WatchPage).toString() + QStringLiteral("?v=") + videoId;
}

} // namespace

std::optional<QUrl> watchPageURL(const QString &videoId)
{
    if (!isVideoId(videoId))
        return std::nullopt;
    // Strict mode makes a malformed address invalid instead of quietly repairing it, which gives
    // the check below its meaning.
    const QUrl url(watchAddress(videoId), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> oEmbedRequestURL(const QString &videoId)
{
    if (!isVideoId(videoId))
        return std::nullopt;
    // The "?" and "=" of the inner address may stand inside a query, but an "&" would end the
    // "url" value early. The characters allowed in an id include none.
    const QString text = Endpoints::base(Endpoint::OEmbed).toString() + QStringLiteral("?url=")
                         + watchAddress(videoId) + QStringLiteral("&format=json");
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> parseOEmbedTitle(const QByteArray &body)
{
    // A body that doesn't parse gives a null document, which is no object either, so no separate
    // error check is needed.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue title = document.object().value(QLatin1String("title"));
    if (!title.isString())
        return std::nullopt;
    return title.toString();
}

QFuture<std::optional<QString>> fetchYouTubeTitle(QNetworkAccessManager &network, const QString &videoId,
                                                  std::chrono::milliseconds timeout)
{
    const std::optional<QUrl> url = oEmbedRequestURL(videoId);
    if (!url)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    // The continuation captures nothing, so it doesn't depend on the caller's variables still
    // existing when the answer arrives.
    return getOnce(network, QNetworkRequest(*url), timeout).then([](const WebAnswer &answer) {
        if (!answer.answered || answer.status != 200)
            return std::optional<QString>();
        return parseOEmbedTitle(answer.body);
    });
}

QSet<QString> tokens(const QString &text)
{
    QSet<QString> result;
    QList<uint> word;
    for (const uint c : text.toLower().toUcs4()) {
        if (isWordCodePoint(c)) {
            word.append(c);
            continue;
        }
        keepWord(word, result);
        word.clear();
    }
    // A word that runs to the end of the text has no separator after it, so it's kept here.
    // "Night_Freight 1989" gives "night" and "freight"; the number reaches this call and is
    // dropped.
    keepWord(word, result);
    return result;
}

bool isLikelyYouTubeMatch(const QString &filename, const QString &fetchedTitle)
{
    static const QRegularExpression bracketed(QStringLiteral(R"(\[[^\]]+\])"));
    static const QRegularExpression datedPart(QStringLiteral(R"(\(\d{4}-\d{2}-\d{2}\))"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString name = ExternalFileAdoption::withoutExtension(filename);
    // Brackets and the date go before the hyphens are replaced, since the date pattern needs its
    // hyphens. A blank takes their place so that the words on either side don't merge. "Night
    // Freight [abc-123].mp4" leaves "night" and "freight"; a name that is nothing but a bracketed
    // id leaves no words and never matches.
    name.replace(bracketed, QStringLiteral(" "));
    name.replace(datedPart, QStringLiteral(" "));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    const QSet<QString> nameWords = tokens(name);
    const QSet<QString> titleWords = tokens(fetchedTitle);
    return !nameWords.isEmpty() && !titleWords.isEmpty() && nameWords.intersects(titleWords);
}

} // namespace VideoTitleLookup
