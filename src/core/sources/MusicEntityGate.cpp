/*
 * Applies an ordered chain of tests to an item's description and claims, returning at the first
 * that decides. Refusal by description comes first, so a later match on class, claim or music word
 * cannot bring such an item back.
 */
#include "core/sources/MusicEntityGate.h"

#include "core/sources/WikidataClasses.h"
#include "core/sources/WikidataEntity.h"
#include "core/sources/WikidataProperties.h"
#include "core/sources/WikidataWords.h"

namespace {

// The list-page words, then people, places and publications.
const QStringList kExclusionPhrases = WikidataWords::listPageWords() + QStringList{
    QStringLiteral("family name"), QStringLiteral("given name"), QStringLiteral("human"),
    QStringLiteral("person"),      QStringLiteral("village"),    QStringLiteral("township"),
    QStringLiteral("city"),        QStringLiteral("settlement"), QStringLiteral("emperor"),
    QStringLiteral("dynasty"),     QStringLiteral("journal"),    QStringLiteral("newspaper"),
};

// The track words, then programmes and collections.
const QStringList kMusicWords = WikidataWords::trackWords() + QStringList{
    QStringLiteral("radio program"), QStringLiteral("audio program"), QStringLiteral("mixtape"),
    QStringLiteral("extended play"), QStringLiteral("ep"),            QStringLiteral("album"),
};

} // namespace

namespace MusicEntityGate {

bool isAllowedMusicEntity(const QJsonObject &claims, const QString &description)
{
    using namespace WikidataProperties;
    const QString lowered = description.toLower();
    if (WikidataWords::containsAny(lowered, kExclusionPhrases))
        return false;

    // The set is dereferenced without a test, so WikidataClasses must keep one for Music.
    const QSet<QString> musicClasses = *WikidataClasses::p31Set(SourceCategory::Music);
    // Both relations are pooled, so an item that is itself a subclass of a music class passes as
    // an instance would.
    const QStringList classes = WikidataEntity::claimAllEntityIds(claims, propInstanceOf)
        + WikidataEntity::claimAllEntityIds(claims, propSubclassOf);
    for (const QString &id : classes) {
        if (musicClasses.contains(id))
            return true;
    }

    // Only the presence of the claim counts; its value is not read.
    for (const QString &property : {propPerformer, propComposer, propRecordLabel, propPartOf}) {
        if (claims.contains(property))
            return true;
    }
    // The last resort for items whose claims say nothing about music.
    return WikidataWords::containsAny(lowered, kMusicWords);
}

} // namespace MusicEntityGate
