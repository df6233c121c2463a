/*
 * Supplies three fixed word lists and two small text helpers; each list is built once, on its
 * first call, and handed out by reference, so threads share one copy without locking.
 */
#include "core/sources/WikidataWords.h"

#include "core/base/Blanks.h"

namespace WikidataWords {

// Entries as short as "a" suit comparison with whole words: passed to containsAny, "a" would
// already match "drama".
const QStringList &stopWords()
{
    static const QStringList words{
        QStringLiteral("a"),  QStringLiteral("an"),   QStringLiteral("and"),  QStringLiteral("as"),
        QStringLiteral("at"), QStringLiteral("by"),   QStringLiteral("for"),  QStringLiteral("from"),
        QStringLiteral("in"), QStringLiteral("is"),   QStringLiteral("of"),   QStringLiteral("on"),
        QStringLiteral("or"), QStringLiteral("the"),  QStringLiteral("to"),   QStringLiteral("with"),
    };
    return words;
}

const QStringList &listPageWords()
{
    static const QStringList words{
        QStringLiteral("wikimedia list"), QStringLiteral("list of songs"), QStringLiteral("discography"),
        QStringLiteral("disambiguation"), QStringLiteral("category"),      QStringLiteral("article"),
    };
    return words;
}

const QStringList &trackWords()
{
    // A short entry reaches further than it looks: "track" also matches "soundtrack".
    static const QStringList words{
        QStringLiteral("song"),            QStringLiteral("single"),      QStringLiteral("track"),
        QStringLiteral("recording"),       QStringLiteral("soundtrack"),  QStringLiteral("podcast"),
        QStringLiteral("podcast episode"), QStringLiteral("spoken word"), QStringLiteral("comedy"),
        QStringLiteral("stand-up"),        QStringLiteral("audiobook"),   QStringLiteral("audio drama"),
        QStringLiteral("interview"),       QStringLiteral("lecture"),     QStringLiteral("speech"),
    };
    return words;
}

bool containsAny(const QString &lowered, const QStringList &words)
{
    // The first hit ends the loop, so list order never changes the answer; an empty list gives
    // false, while an empty word would match every text.
    for (const QString &word : words) {
        if (lowered.contains(word))
            return true;
    }
    return false;
}

QString trimmedBlanks(const QString &text)
{
    return Blanks::trimmed(text);
}

} // namespace WikidataWords
