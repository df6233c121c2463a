/*
 * Turns a stored source entry, a photo's metadata or a file name into short texts for the sheet.
 * The public functions do not depend on each other and keep nothing between calls. Their shared
 * helpers treat an absent value and an empty one alike, so a missing part leaves no bare label or
 * separator behind. Where nothing usable is found the result is empty or absent, except for the
 * stored address, which becomes a fixed notice.
 */
#include "core/adoption/OpeningClues.h"

#include "core/adoption/FilenameAnalysis.h"
#include "core/base/Endpoints.h"

#include <QStringList>

namespace OpeningClues {

namespace {

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

QString capitalisedWords(const QStringList &words)
{
    QStringList out;
    for (const QString &word : words)
        out.append(word.left(1).toUpper() + word.mid(1).toLower());
    return out.join(QLatin1Char(' '));
}

bool allDigits(const QString &piece)
{
    // An empty piece passes as all digits, since the loop finds nothing against it.
    for (const QChar c : piece)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

QString storedSourceLine(const OriginalSource &entry)
{
    QString line = entry.title;
    if (hasText(entry.year))
        line += QStringLiteral(" (") + *entry.year + QLatin1Char(')');
    switch (entry.sourceType) {
    case SourceCategory::Game:
        if (hasText(entry.platform))
            line += QStringLiteral(" [") + *entry.platform + QLatin1Char(']');
        break;
    case SourceCategory::TV:
        // The episode and its title appear only under a season. Season "2", episode "5" and title
        // "Pilot" add S2E5 "Pilot"; the numbers are used as stored, without padding.
        if (hasText(entry.season)) {
            line += QStringLiteral(" S") + *entry.season;
            if (hasText(entry.episode))
                line += QLatin1Char('E') + *entry.episode;
            if (hasText(entry.episodeTitle))
                line += QStringLiteral(" \"") + *entry.episodeTitle + QLatin1Char('"');
        }
        break;
    case SourceCategory::FilmTV:
        if (hasText(entry.director))
            line += QStringLiteral(" dir. ") + *entry.director;
        break;
    default:
        break;
    }
    return line;
}

QString storedSourceAddress(const OriginalSource &entry)
{
    return hasText(entry.obtainedURL) ? *entry.obtainedURL : QString(noStoredAddress);
}

std::optional<QString> stockPageAddress(const QString &provider, const QString &assetId)
{
    std::optional<QUrl> url;
    if (provider == QLatin1String("Getty Images"))
        url = Endpoints::segmentURL(Endpoint::StockAgency, QStringLiteral("/detail/"), assetId);
    else if (provider == QLatin1String("Unsplash"))
        url = Endpoints::segmentURL(Endpoint::FreePhotoSite, QStringLiteral("/photos/"), assetId);
    if (!url)
        return std::nullopt;
    // FullyEncoded keeps the escapes of the id in the text, where the default form would decode
    // some of them for display.
    return url->toString(QUrl::FullyEncoded);
}

QString creatorFromName(const QString &provider, const QString &filename)
{
    const QStringList parts = ExternalFileAdoption::withoutExtension(filename).toLower().split(QLatin1Char('-'));
    if (provider == QLatin1String("Unsplash")) {
        // "anna-lee-x1y2z3-unsplash.jpg" splits into four parts with the site's name at 3, so the
        // first two give "Anna Lee". An index below 2 leaves no word before the id, and a missing
        // site name gives -1.
        const qsizetype at = parts.indexOf(QStringLiteral("unsplash"));
        // The part just before the site's name is the photo's id.
        return at >= 2 ? capitalisedWords(parts.mid(0, at - 1)) : QString();
    }
    if (provider == QLatin1String("Pexels")) {
        if (parts.size() < 3 || parts.first() != QLatin1String("pexels"))
            return {};
        QStringList words;
        // Drops the site's name in front and the last part, whatever it is:
        // "pexels-anna-lee-12345.jpg" keeps "anna" and "lee". Pieces of digits only in between are
        // left out too.
        for (const QString &part : parts.mid(1, parts.size() - 2))
            if (!part.isEmpty() && !allDigits(part))
                words.append(part);
        return capitalisedWords(words);
    }
    return {};
}

QString cameraText(const ImageMetadata::EXIFData &image)
{
    QStringList parts;
    for (const auto &value : {image.cameraMake, image.cameraModel}) {
        // Trimming before the test makes a make or model of blanks count as missing, so no stray
        // blank gets into the joined text.
        const QString trimmed = text(value).trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(QLatin1Char(' '));
}

QString technicalNotes(const ImageMetadata::EXIFData &image)
{
    QStringList notes;
    if (hasText(image.lensModel))
        notes.append(QStringLiteral("Lens: ") + *image.lensModel);
    if (hasText(image.iso))
        notes.append(QStringLiteral("ISO ") + *image.iso);
    if (hasText(image.fNumber))
        notes.append(QStringLiteral("f/") + *image.fNumber);
    if (hasText(image.exposureTime))
        notes.append(*image.exposureTime + QLatin1Char('s'));
    if (hasText(image.copyright))
        notes.append(*image.copyright);
    // Joining at the end puts separators only between notes that exist: ISO "200" and exposure
    // "1/125" alone give "ISO 200 · 1/125s".
    return notes.join(QStringLiteral(" \u00B7 "));
}

QString yearOfDateCreated(const QString &dateCreated)
{
    // Without a ", " the split returns the whole text as its one part, so last() has an element
    // even for an empty date and a bare "2019" is accepted.
    const QString last = dateCreated.split(QStringLiteral(", ")).last();
    return last.size() == 4 ? last : QString();
}

} // namespace OpeningClues
