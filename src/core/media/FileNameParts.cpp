/*
 * Cuts file names into parts and tests text for number characters, each function working on its
 * argument alone.
 */
#include "core/media/FileNameParts.h"

#include <QRegularExpression>

#include <algorithm>

namespace FileNameParts {

QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.b.mov" gives "a.b"; no dot yields -1 and fails the test too.
    return dot > 0 ? name.left(dot) : name;
}

QStringList splitAtUnderscoresAndHyphens(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[_-]"));
    return text.split(separators);
}

bool allNumbers(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isNumber(); });
}

} // namespace FileNameParts
