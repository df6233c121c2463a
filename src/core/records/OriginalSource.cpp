/*
 * Turns a source record into a one-line label and converts it to and from a JSON object. Both JSON
 * directions walk one table pairing each optional field's key with its member, so an entry added
 * there is written and read alike; the four required strings are handled by name in each
 * direction. The label is the title followed by details chosen by category. An optional that is
 * absent and one that is empty read the same in the label but stay distinct in JSON.
 */
#include "core/records/OriginalSource.h"

#include "core/records/VideoMetadata.h"

#include <QJsonValue>
#include <QStringList>

namespace {

using OptionalText = std::optional<QString> OriginalSource::*;

struct OptionalField
{
    const char *key;
    OptionalText member;
};

// The optional fields in declaration order, which is also the order they are encoded in.
const OptionalField optionalFields[] = {
    {"year", &OriginalSource::year},
    {"director", &OriginalSource::director},
    {"studio", &OriginalSource::studio},
    {"developer", &OriginalSource::developer},
    {"platform", &OriginalSource::platform},
    {"season", &OriginalSource::season},
    {"episode", &OriginalSource::episode},
    {"episodeTitle", &OriginalSource::episodeTitle},
    {"outlet", &OriginalSource::outlet},
    {"provider", &OriginalSource::provider},
    {"agency", &OriginalSource::agency},
    {"creator", &OriginalSource::creator},
    {"album", &OriginalSource::album},
    {"sourceDescription", &OriginalSource::sourceDescription},
    {"assetId", &OriginalSource::assetId},
    {"wikidataId", &OriginalSource::wikidataId},
    {"license", &OriginalSource::license},
    {"notes", &OriginalSource::notes},
    {"obtainedURL", &OriginalSource::obtainedURL},
};

// Counted in graphemes, without the three dots that follow a cut.
const qsizetype NotesLength = 50;

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Season "2", episode "5" and episode title "Pilot" give S2E5 "Pilot", quotes included. An episode
// number without a season is left out, while the episode title stands on its own.
QString tvPart(const OriginalSource &source)
{
    QString part;
    if (filled(source.season)) {
        part = QLatin1Char('S') + *source.season;
        if (filled(source.episode))
            part += QLatin1Char('E') + *source.episode;
    }
    if (filled(source.episodeTitle)) {
        if (!part.isEmpty())
            part += QLatin1Char(' ');
        part += QLatin1Char('"') + *source.episodeTitle + QLatin1Char('"');
    }
    return part;
}

// A note of 50 graphemes comes back whole; one of 51 becomes its first 50 and the dots.
QString notesPart(const QString &notes)
{
    if (Graphemes::count(notes) > NotesLength)
        return Graphemes::prefix(notes, NotesLength) + QStringLiteral("...");
    return notes;
}

} // namespace

// The order of the add() calls is the order shown: a film titled "Dawn" with year "1999" and
// studio "Acme" gives Dawn (1999, Acme).
QString OriginalSource::displayLine() const
{
    QStringList parts;
    const auto add = [&parts](const std::optional<QString> &text) {
        if (filled(text))
            parts.append(*text);
    };

    add(year);
    switch (sourceType) {
    case SourceCategory::FilmTV:
        add(studio);
        break;
    case SourceCategory::TV: {
        const QString part = tvPart(*this);
        if (!part.isEmpty())
            parts.append(part);
        break;
    }
    case SourceCategory::Game:
        add(developer);
        break;
    case SourceCategory::Stock:
        add(provider);
        add(creator);
        add(agency);
        break;
    case SourceCategory::Music:
        add(creator);
        add(provider);
        break;
    // Notes stand in only when the creator is absent or empty.
    case SourceCategory::Manual:
        if (filled(creator))
            add(creator);
        else if (filled(notes))
            parts.append(notesPart(*notes));
        break;
    case SourceCategory::OriginalFootage:
        add(creator);
        add(studio);
        add(provider);
        break;
    }

    // Without this, a record with no details would end in empty parentheses.
    if (parts.isEmpty())
        return title;
    return title + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QJsonObject OriginalSource::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String("keyType"), keyType);
    object.insert(QLatin1String("sourceType"), toString(sourceType));
    object.insert(QLatin1String("title"), title);
    for (const OptionalField &field : optionalFields) {
        // Tests presence, not filled(): an empty string is written too, so it survives a round
        // trip.
        if (const std::optional<QString> &value = this->*field.member)
            object.insert(QLatin1String(field.key), *value);
    }
    object.insert(QLatin1String("addedDate"), addedDate);
    return object;
}

// A required key that is missing or not a string yields no record; an empty string is accepted.
std::optional<OriginalSource> OriginalSource::fromJson(const QJsonObject &object)
{
    const auto required = [&object](const char *key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };

    const std::optional<QString> keyType = required("keyType");
    const std::optional<QString> sourceType = required("sourceType");
    const std::optional<QString> title = required("title");
    const std::optional<QString> addedDate = required("addedDate");
    if (!keyType || !sourceType || !title || !addedDate)
        return std::nullopt;

    OriginalSource source;
    source.keyType = *keyType;
    source.sourceType = sourceCategoryFromStored(*sourceType);
    source.title = *title;
    source.addedDate = *addedDate;
    for (const OptionalField &field : optionalFields) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        // A null leaves the member unset, so toJson() later omits the key.
        if (value.isUndefined() || value.isNull())
            continue;
        // A value of another type, such as the number 1999 for the year, rejects the whole record,
        // not just that field.
        if (!value.isString())
            return std::nullopt;
        source.*field.member = value.toString();
    }
    return source;
}
