/*
 * Builds the details of one chosen item from several requests that run in turn. The first answer
 * gives title, year and claims; labelSteps turns the claims into a list of linked item ids, each
 * paired with the draft field its label belongs in, and a fold looks the labels up and fills the
 * draft step by step. For a game, a further claims request collects every platform instead of the
 * first alone. Continuations that start another request are bound to the service, and unwrap
 * flattens the future they return.
 */
#include "core/sources/WikidataDetails.h"

#include "core/sources/FutureSequence.h"
#include "core/sources/WikidataEntity.h"
#include "core/sources/WikidataProperties.h"
#include "core/sources/WikidataQuery.h"
#include "core/sources/WikidataService.h"

#include <utility>

using D = OriginalSourceDraft;
namespace P = WikidataProperties;

namespace {

using LabelStep = std::pair<QString, QString D::*>; // item id, the draft text its label fills

// The parameters go out in the order they are appended. With english set, the answer's texts are
// limited to English; the claims-only request passes false, as it reads no labels.
QUrl itemURL(const QString &id, const QString &props, bool english)
{
    WikidataQuery::Parameters parameters{{QStringLiteral("action"), QStringLiteral("wbgetentities")},
                                         {QStringLiteral("ids"), id},
                                         {QStringLiteral("props"), props}};
    if (english)
        parameters.append({QStringLiteral("languages"), QStringLiteral("en")});
    parameters.append({QStringLiteral("format"), QStringLiteral("json")});
    return WikidataQuery::wikidataURL(parameters);
}

// A missing entity or a wrong kind at either step ends as an empty object, in which a reader then
// finds no statements.
QJsonObject claimsOf(const QJsonObject &answer, const QString &id)
{
    return WikidataEntity::claims(answer.value(QLatin1String("entities")).toObject().value(id).toObject());
}

// The linked items whose labels the category shows, in the order they are read. Music names the
// composer only when no performer is listed.
QList<LabelStep> labelSteps(const QJsonObject &claims, SourceCategory category)
{
    QList<std::pair<QList<QString>, QString D::*>> properties;
    switch (category) {
    case SourceCategory::FilmTV:
        properties = {{{P::propDirector}, &D::director}, {{P::propProduction}, &D::studio}};
        break;
    case SourceCategory::TV:
        properties = {{{P::propProduction}, &D::studio}};
        break;
    case SourceCategory::Game:
        properties = {{{P::propDeveloper}, &D::developer}, {{P::propPlatform}, &D::platform}};
        break;
    case SourceCategory::Music:
        properties = {{{P::propPerformer, P::propComposer}, &D::creator},
                      {{P::propPartOf}, &D::album},
                      {{P::propRecordLabel}, &D::provider}};
        break;
    case SourceCategory::Stock:
    case SourceCategory::Manual:
    case SourceCategory::OriginalFootage:
        break;
    }
    QList<LabelStep> steps;
    for (const auto &[candidates, field] : std::as_const(properties)) {
        for (const QString &property : candidates) {
            // The first candidate whose first statement names an item wins, and the break keeps it
            // to one step per field. A field without a match gets no step and stays as the draft
            // had it.
            if (const auto id = WikidataEntity::claimEntityId(claims, property)) {
                steps.append({*id, field});
                break;
            }
        }
    }
    return steps;
}

} // namespace

// "+1994-09-10T00:00:00Z" gives the run "+1994" and then "1994". "-0044-03-15" starts with a
// character outside the run, so the result is empty, as it is for "+994", whose three digits are
// too few once the sign is removed.
QString WikidataDetailsRules::yearOf(const QString &time)
{
    qsizetype end = 0;
    while (end < time.size() && (time.at(end) == QLatin1Char('+') || time.at(end).isNumber()))
        ++end;
    QString run = time.left(end);
    while (run.startsWith(QLatin1Char('+')))
        run.remove(0, 1);
    while (run.endsWith(QLatin1Char('+')))
        run.chop(1);
    return run.size() >= 4 ? run.left(4) : QString();
}

// The future fails when the first request fails. A label that can't be fetched comes back from
// fetchLabel as an empty text, so it leaves its field empty and the remaining steps still run.
QFuture<OriginalSourceDraft> WikidataService::fetchDetails(const QString &wikidataId, SourceCategory category)
{
    return onWorker([this, wikidataId, category] {
        return getJson(itemURL(wikidataId, QStringLiteral("claims|labels"), true))
            .then(this,
                  [this, wikidataId, category](const QJsonObject &answer) {
                      const QJsonObject entity = answer.value(QLatin1String("entities")).toObject().value(wikidataId).toObject();
                      const QJsonObject claims = WikidataEntity::claims(entity);
                      OriginalSourceDraft draft;
                      draft.category = category;
                      draft.wikidataId = wikidataId;
                      draft.title = WikidataEntity::englishLabel(entity);
                      draft.year = WikidataDetailsRules::yearOf(
                          WikidataEntity::claimStringValue(claims, P::propPublicationDate).value_or(QString()));
                      // One label at a time: each field is read only after the one before.
                      return foldInOrder(this, labelSteps(claims, category), draft,
                                         [this](const LabelStep &step, OriginalSourceDraft filled) {
                                             // The step's member pointer chooses which text to
                                             // write, so one lambda serves director, studio, album
                                             // and the rest. The draft is captured by value and
                                             // handed on as the input of the next step.
                                             return fetchLabel(step.first).then(
                                                 [filled, field = step.second](const QString &label) mutable {
                                                     filled.*field = label;
                                                     return filled;
                                                 });
                                         });
                  })
            .unwrap();
    });
}

// Other categories finish with the draft and no platforms, without a second request. For a game, a
// failed claims request fails the whole future, while a failed label batch only leaves platforms
// empty, since batchFetchLabels answers a failure with an empty hash.
QFuture<WikidataDetails> WikidataService::fetchDetailsWithPlatforms(const QString &wikidataId, SourceCategory category)
{
    return fetchDetails(wikidataId, category)
        .then(this,
              [this, wikidataId, category](const OriginalSourceDraft &draft) {
                  if (category != SourceCategory::Game)
                      return readyFuture(WikidataDetails{draft, {}});
                  return getJson(itemURL(wikidataId, QStringLiteral("claims"), false))
                      .then(this,
                            [this, draft, wikidataId](const QJsonObject &answer) {
                                const QStringList ids = WikidataEntity::claimAllEntityIds(claimsOf(answer, wikidataId),
                                                                                          P::propPlatform);
                                if (ids.isEmpty())
                                    return readyFuture(WikidataDetails{draft, {}});
                                return batchFetchLabels(ids).then([draft, ids](const QHash<QString, QString> &labels) {
                                    WikidataDetails details{draft, {}};
                                    // Walking ids rather than the hash keeps statement order, as
                                    // QHash has none; an id without an English label is passed
                                    // over.
                                    for (const QString &id : ids) {
                                        if (labels.contains(id))
                                            details.platforms.append(labels.value(id));
                                    }
                                    return details;
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}
