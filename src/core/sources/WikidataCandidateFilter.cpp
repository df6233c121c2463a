/*
 * Turns candidate ids and their fetched entities into search results, keeping those that pass a
 * test on claims or description. The class and description filters share one loop and differ only
 * in the test they hand to it, with music sent to its own gate in the class filter. Narrowing
 * works on finished results instead, so it needs no entities.
 */
#include "core/sources/WikidataCandidateFilter.h"

#include "core/sources/MusicEntityGate.h"
#include "core/sources/WikidataClasses.h"
#include "core/sources/WikidataEntity.h"
#include "core/sources/WikidataProperties.h"
#include "core/sources/WikidataWords.h"

#include <functional>

namespace {

// Serves both narrowMusic and the music keywords of the description filter, so a change here
// affects both stages.
const QStringList kMusicDescriptionWords{
    QStringLiteral("song"),          QStringLiteral("single"),      QStringLiteral("album"),
    QStringLiteral("track"),         QStringLiteral("soundtrack"),  QStringLiteral("recording"),
    QStringLiteral("extended play"), QStringLiteral("mixtape"),     QStringLiteral("podcast"),
    QStringLiteral("radio"),         QStringLiteral("spoken word"), QStringLiteral("comedy"),
    QStringLiteral("stand-up"),      QStringLiteral("audiobook"),   QStringLiteral("audio drama"),
    QStringLiteral("lecture"),       QStringLiteral("speech"),      QStringLiteral("interview"),
};

// Consulted only by byDescription. The music gate applies its own exclusion list.
const QStringList kMusicExclusions{
    QStringLiteral("emperor"), QStringLiteral("dynasty"), QStringLiteral("human"),
    QStringLiteral("person"),  QStringLiteral("article"), QStringLiteral("journal"),
    QStringLiteral("village"),
};

// An empty list means the category has no description search, which byDescription answers with no
// results.
QStringList descriptionKeywords(SourceCategory category)
{
    switch (category) {
    case SourceCategory::FilmTV:
        return {QStringLiteral("film"),      QStringLiteral("movie"),    QStringLiteral("documentary"),
                QStringLiteral("animation"), QStringLiteral("animated"), QStringLiteral("anime"),
                QStringLiteral("cinema"),    QStringLiteral("ova")};
    case SourceCategory::TV:
        return {QStringLiteral("television"), QStringLiteral("tv series"),
                QStringLiteral("anime series"), QStringLiteral("animated series"),
                QStringLiteral("miniseries")};
    case SourceCategory::Game:
        return {QStringLiteral("video game")};
    case SourceCategory::Music:
        // The narrowing words and "ep".
        return kMusicDescriptionWords + QStringList{QStringLiteral("ep")};
    case SourceCategory::Stock:
    case SourceCategory::Manual:
    case SourceCategory::OriginalFootage:
        break;
    }
    return {};
}

using Test = std::function<bool(const QJsonObject &claims, const QString &description)>;

// Results keep the order of the candidates, not that of the hash. The test receives the
// description in its original case and has to lower it itself before comparing words.
QList<WikidataSearchResult> passing(const QStringList &candidates,
                                    const WikidataCandidateFilter::EntityMap &entities, const Test &passes)
{
    QList<WikidataSearchResult> results;
    for (const QString &id : candidates) {
        const auto entity = entities.constFind(id);
        if (entity == entities.cend())
            continue;
        const QString label = WikidataEntity::englishLabel(*entity);
        const QString description = WikidataEntity::englishDescription(*entity);
        if (passes(WikidataEntity::claims(*entity), description))
            results.append({id, label.isEmpty() ? id : label, description});
    }
    return results;
}

} // namespace

namespace WikidataCandidateFilter {

QList<WikidataSearchResult> byClass(const QStringList &candidates, const EntityMap &entities,
                                    SourceCategory category)
{
    if (category == SourceCategory::Music)
        return passing(candidates, entities, MusicEntityGate::isAllowedMusicEntity);
    const auto classes = WikidataClasses::p31Set(category);
    return passing(candidates, entities, [&](const QJsonObject &claims, const QString &) {
        // A category without a class set is not restricted, so every candidate with an entity
        // passes.
        if (!classes)
            return true;
        // Only instance-of claims are looked at, unlike the music gate, which also takes
        // subclass-of. One matching class among several is enough.
        const QStringList ids = WikidataEntity::claimAllEntityIds(claims, WikidataProperties::propInstanceOf);
        return std::any_of(ids.cbegin(), ids.cend(), [&](const QString &id) { return classes->contains(id); });
    });
}

QList<WikidataSearchResult> narrowMusic(const QList<WikidataSearchResult> &results)
{
    QList<WikidataSearchResult> narrowed;
    for (const WikidataSearchResult &result : results) {
        if (WikidataWords::containsAny(result.description.toLower(), kMusicDescriptionWords))
            narrowed.append(result);
    }
    // Narrowing must not empty the list: when no description names a kind of recording, the input
    // comes back unchanged.
    return narrowed.isEmpty() ? results : narrowed;
}

QList<WikidataSearchResult> byDescription(const QStringList &candidates, const EntityMap &entities,
                                          SourceCategory category)
{
    const QStringList keywords = descriptionKeywords(category);
    // Returns before the entities are walked, since without keywords there is nothing to match.
    if (keywords.isEmpty())
        return {};
    const bool music = category == SourceCategory::Music;
    // Claims are ignored here, so an item whose class is missing or unexpected can still be found
    // by its description.
    return passing(candidates, entities, [&](const QJsonObject &, const QString &description) {
        const QString lowered = description.toLower();
        // For music an excluded word outweighs a keyword: "song about an emperor" is refused.
        // Other categories skip that check, so "documentary about an emperor" passes for films.
        return WikidataWords::containsAny(lowered, keywords)
            && !(music && WikidataWords::containsAny(lowered, kMusicExclusions));
    });
}

} // namespace WikidataCandidateFilter
