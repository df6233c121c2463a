#include "core/media/FileNameSourceDetectors.h"

#include "core/media/FileNameParts.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

// Reuters wire clips are named "<timestamp>_<n>_<slug>_<wire code>[_<x>]_<story>-<title words>
// [-CLIP<n>]"; the title words come in capitals and are cased back for display here.
namespace ImageMetadata {

namespace {

using FileNameParts::allNumbers;

// A leading word is a story id when it is all numbers, or a short code that begins with a letter.
bool isStoryId(const QString &word)
{
    const bool alphanumeric =
        std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter() || c.isNumber(); });
    return alphanumeric
        && (allNumbers(word) || (word.size() <= 4 && !word.isEmpty() && word.front().isLetter()));
}

QString casedWord(const QString &word)
{
    static const QSet<QString> smallWords{
        QStringLiteral("the"), QStringLiteral("in"), QStringLiteral("of"), QStringLiteral("and"),
        QStringLiteral("for"), QStringLiteral("at"), QStringLiteral("to"), QStringLiteral("a"),
        QStringLiteral("an"), QStringLiteral("on"),
    };
    static const QSet<QString> shortNames{
        QStringLiteral("usa"), QStringLiteral("uk"), QStringLiteral("eu"), QStringLiteral("un"),
        QStringLiteral("nato"), QStringLiteral("iran"), QStringLiteral("iraq"),
        QStringLiteral("gop"), QStringLiteral("nfl"), QStringLiteral("nba"), QStringLiteral("mlb"),
        QStringLiteral("nhl"), QStringLiteral("fbi"), QStringLiteral("cia"), QStringLiteral("doj"),
        QStringLiteral("hiv"), QStringLiteral("covid"), QStringLiteral("nyc"), QStringLiteral("la"),
        QStringLiteral("dc"), QStringLiteral("uae"), QStringLiteral("isis"),
        QStringLiteral("hamas"),
    };
    const QString lower = word.toLower();
    if (smallWords.contains(lower))
        return lower;
    if (shortNames.contains(lower))
        return word.toUpper();
    return word.left(1).toUpper() + word.mid(1).toLower();
}

QString capitalised(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace

std::optional<ReutersInfo> detectReuters(const QString &filename)
{
    const QString upperName = filename.toUpper();
    if (!upperName.contains(u"RTRWNEC") && !upperName.contains(u"RTRWNEV"))
        return std::nullopt;
    const QStringList pieces = FileNameParts::withoutExtension(filename).split(u'_');
    if (pieces.size() < 5)
        return std::nullopt;

    ReutersInfo info;
    if (pieces.at(0).size() >= 10) {
        info.date = pieces.at(0).left(10);
        info.year = pieces.at(0).left(4);
    }
    info.slugId = pieces.at(2);
    info.wireCode = pieces.at(3).toUpper();

    // With a sixth piece the fifth is a marker of its own and the title starts after it.
    const QString titlePart = pieces.size() == 5 ? pieces.at(4) : pieces.mid(5).join(u'_');
    QStringList words = titlePart.split(u'-');
    if (isStoryId(words.front()))
        info.storyId = words.takeFirst();
    words.removeAll(QString());

    if (!words.isEmpty() && words.back().toUpper().startsWith(u"CLIP"))
        info.clipNumber = words.takeLast().toUpper().mid(4);

    QStringList cased;
    for (const QString &word : std::as_const(words))
        cased += casedWord(word);
    info.title = capitalised(cased.join(u' '));
    return info;
}

} // namespace ImageMetadata
