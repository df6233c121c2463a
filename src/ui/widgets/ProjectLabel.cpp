/*
 * Turns free text into labels of lowercase ASCII letters, numbers and hyphens, and checks and
 * completes such labels. normalizeOnce makes one pass, and normalize repeats it until the text
 * stops changing. Lengths count code points, not UTF-16 units.
 */
#include "ui/widgets/ProjectLabel.h"

namespace ProjectLabel {

namespace {

bool isAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Keeps the first `count` code points of a text.
QString leftCodePoints(const QString &text, int count)
{
    // Cutting by code points never splits a surrogate pair.
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), count);
}

} // namespace

QString normalizeOnce(const QString &text)
{
    QString mapped;
    mapped.reserve(text.size());
    for (const uint point : text.toLower().toUcs4()) {
        const char32_t c = point;
        if (isAsciiLetter(c) || QChar::isNumber(c) || c == U'-')
            mapped.append(QString::fromUcs4(&c, 1));
        else if (c == U' ')
            mapped.append(QLatin1Char('-'));
    }
    // One sweep only shortens longer runs: "a - b" maps to "a---b" and leaves as "a--b", and the
    // next pass gives "a-b".
    mapped.replace(QStringLiteral("--"), QStringLiteral("-"));
    return leftCodePoints(mapped, maxLength);
}

QString normalize(const QString &text)
{
    QString current = text;
    for (QString next = normalizeOnce(current); next != current; next = normalizeOnce(current))
        current = next;
    return current;
}

int length(const QString &label)
{
    return static_cast<int>(label.toUcs4().size());
}

bool isValid(const QString &label)
{
    // Empty means no label and is accepted; the upper limit is not checked here.
    return label.isEmpty() || length(label) >= minLength;
}

QStringList suggestions(const QStringList &allTags, const QString &label)
{
    QStringList found;
    // Every tag starts with an empty text, so without this all would be offered.
    if (label.isEmpty())
        return found;
    for (const QString &tag : allTags) {
        if (tag.startsWith(label) && tag != label)
            found.append(tag);
    }
    return found;
}

} // namespace ProjectLabel
