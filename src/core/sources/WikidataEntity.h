#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the few paths of a Wikidata entity object (as wbgetentities returns it) that Corvantis
// uses. A value of the wrong JSON kind at any step reads as absent. Pure functions, any thread.
namespace WikidataEntity {

// "Q" followed by one or more ASCII digits and nothing else. Only such ids taken from an answer
// ever go into a request.
bool isItemId(const QString &id);

// labels → en → value, or the empty text.
QString englishLabel(const QJsonObject &entity);
// descriptions → en → value, or the empty text.
QString englishDescription(const QJsonObject &entity);
// The entity's claims object, or an empty one.
QJsonObject claims(const QJsonObject &entity);

// Every statement of `property`, in order, whose mainsnak → datavalue → value → numeric-id is a
// whole number, as "Q" and that number; statements lacking a step are skipped.
QStringList claimAllEntityIds(const QJsonObject &claims, const QString &property);
// The same for the first statement only: none when it lacks the path, whatever later ones hold.
std::optional<QString> claimEntityId(const QJsonObject &claims, const QString &property);
// The first statement's value → time text (a sign, then year, month, day and time of day).
std::optional<QString> claimStringValue(const QJsonObject &claims, const QString &property);

} // namespace WikidataEntity
