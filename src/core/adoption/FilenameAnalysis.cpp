#include "core/adoption/FilenameAnalysis.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace ExternalFileAdoption {

namespace {

constexpr QStringView kSeparators{u"-_. []()"};
constexpr qsizetype kIdLength = 11;

// What a reader calls a character: one grapheme, tested by its first code point.
QStringList characters(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        result.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return result;
}

char32_t firstCodePoint(const QString &character)
{
    const QList<uint> points = character.toUcs4();
    return points.isEmpty() ? 0 : char32_t(points.first());
}

bool isLetter(const QString &character) { return QChar::isLetter(firstCodePoint(character)); }
bool isDigit(const QString &character) { return QChar::isNumber(firstCodePoint(character)); }

struct Shape
{
    qsizetype length = 0;
    qsizetype letters = 0;
    qsizetype digits = 0;
    qsizetype vowels = 0;
};

bool isAsciiVowel(QChar c)
{
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
}

Shape shapeOf(const QString &token)
{
    Shape shape;
    // Most names are plain ASCII, where every character but a CR LF pair is one grapheme: count
    // them directly, without the boundary finder.
    const bool plain = std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
    if (plain) {
        for (const QChar c : token) {
            ++shape.length;
            if (c.isLetter())
                ++shape.letters;
            if (c.isNumber())
                ++shape.digits;
            if (isAsciiVowel(c))
                ++shape.vowels;
        }
        return shape;
    }
    for (const QString &c : characters(token)) {
        ++shape.length;
        if (isLetter(c))
            ++shape.letters;
        if (isDigit(c))
            ++shape.digits;
        if (c.size() == 1 && QStringLiteral("aeiou").contains(c.front()))
            ++shape.vowels;
    }
    return shape;
}

// The lower-cased pieces of the base name, cut at the eight separators, empty pieces dropped.
QStringList pieces(const QString &filename)
{
    QStringList result;
    QString current;
    for (const QChar c : withoutExtension(filename)) {
        if (kSeparators.contains(c)) {
            if (!current.isEmpty())
                result.append(current.toLower());
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        result.append(current.toLower());
    return result;
}

bool touchesSiteWord(const QString &token)
{
    for (const QString &word : downloaderSiteWords()) {
        if (token.contains(word) || word.contains(token))
            return true;
    }
    return false;
}

// The tests both word filters make first: numbers, junk, site words and single letters go.
bool droppedByCommonRules(const QString &token, const Shape &shape)
{
    return shape.digits == shape.length || junkTokens().contains(token) || touchesSiteWord(token)
           || shape.length < 2;
}

bool mostlyDigits(const Shape &shape)
{
    return double(shape.digits) / double(shape.length) > 0.5;
}

bool keptForAnalysis(const QString &token)
{
    const Shape shape = shapeOf(token);
    if (droppedByCommonRules(token, shape))
        return false;
    if (shape.length < 8)
        return true;
    if (shape.letters > 0 && double(shape.vowels) / double(shape.letters) < 0.15)
        return false;
    return !mostlyDigits(shape);
}

bool keptForSearch(const QString &token)
{
    const Shape shape = shapeOf(token);
    if (droppedByCommonRules(token, shape))
        return false;
    if (shape.length == 11 && shape.letters > 0)
        return false;
    return shape.length < 8 || !mostlyDigits(shape);
}

bool isIdCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
}

bool allIdCharacters(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), isIdCharacter);
}

// The id of a first match when it holds a letter; later matches are not tried.
QString idWithLetter(QStringView id)
{
    if (id.isEmpty() || std::none_of(id.cbegin(), id.cend(), [](QChar c) { return c.isLetter(); }))
        return {};
    return id.toString();
}

// The first match of "\[([A-Za-z0-9_-]{11})\]", scanned by hand: batch adoption runs this per
// file, and a compiled pattern per call cost more than the rest of the analysis.
QString bracketedId(QStringView base)
{
    for (qsizetype i = 0; i + kIdLength + 1 < base.size(); ++i) {
        if (base[i] == u'[' && base[i + kIdLength + 1] == u']' && allIdCharacters(base.mid(i + 1, kIdLength)))
            return idWithLetter(base.mid(i + 1, kIdLength));
    }
    return {};
}

// The first match of "(?<![A-Za-z0-9_-])([A-Za-z0-9_-]{11})(?![A-Za-z0-9_-])": the first run of
// id characters exactly 11 long.
QString freeStandingId(QStringView base)
{
    qsizetype i = 0;
    while (i < base.size()) {
        if (!isIdCharacter(base[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < base.size() && isIdCharacter(base[end]))
            ++end;
        if (end - i == kIdLength)
            return idWithLetter(base.mid(i, kIdLength));
        i = end;
    }
    return {};
}

} // namespace

QString withoutExtension(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? filename.left(dot) : filename;
}

FilenameAnalysis analyzeFilename(const QString &filename)
{
    const QString base = withoutExtension(filename);
    for (const auto find : {bracketedId, freeStandingId}) {
        const QString id = find(base);
        if (!id.isEmpty())
            return FilenameAnalysis::youtubeIdFound(id);
    }
    QStringList kept;
    for (const QString &token : pieces(filename)) {
        if (keptForAnalysis(token))
            kept.append(token);
    }
    if (kept.size() > 2)
        return FilenameAnalysis::searchable(kept.join(QLatin1Char(' ')));
    return FilenameAnalysis::garbage();
}

QString cleanFilenameForSearch(const QString &filename)
{
    QStringList kept;
    for (const QString &token : pieces(filename)) {
        if (keptForSearch(token))
            kept.append(token);
    }
    return kept.join(QLatin1Char(' '));
}

const QSet<QString> &junkTokens()
{
    static const QSet<QString> set = [] {
        const char *const words[] = {
            "x264", "x265", "h264", "h265", "hevc", "avc", "aac", "ac3", "dts", "webrip",
            "bluray", "brrip", "dvdrip", "hdtv", "web", "dl", "1080p", "720p", "480p", "360p",
            "2160p", "4k", "mp4", "mkv", "webm", "mov", "avi", "flac", "mp3", "yts",
            "mx", "yify", "rarbg", "eztv", "aac5", "aac2", "5ch", "2ch", "6ch", "com",
            "www", "http", "https", "video", "reel", "media", "download", "save", "youtube", "tiktok",
            "instagram", "twitter", "bluesky", "facebook", "ytdown", "shorts", "reels", "stories", "clip",
        };
        QSet<QString> result;
        for (const char *word : words)
            result.insert(QString::fromLatin1(word));
        return result;
    }();
    return set;
}

const QStringList &downloaderSiteWords()
{
    // The first is a downloader site's whole domain: pieces never hold a dot, so only "the word
    // holds the piece" can match it. A short one, so it drops few real words.
    static const QStringList words = {
        QStringLiteral("yt1s.com"),      QStringLiteral("savefrom"),      QStringLiteral("snapsave"),
        QStringLiteral("ssstik"),        QStringLiteral("ssstiktok"),     QStringLiteral("bluesky-video"),
        QStringLiteral("twitter-video"), QStringLiteral("ig-video"),      QStringLiteral("tiktok-video"),
        QStringLiteral("y2mate"),        QStringLiteral("ytmp3"),         QStringLiteral("clipconverter"),
    };
    return words;
}

} // namespace ExternalFileAdoption
