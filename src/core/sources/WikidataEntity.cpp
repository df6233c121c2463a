/*
 * Walks fixed paths through an entity's JSON without checking each step: Qt returns an undefined
 * value for a missing key and an empty object or text when a value has another kind, so a broken
 * path simply runs out empty. The claim readers share statements and statementValue; itemIdOf
 * turns a value into an item id, and the two id readers differ only in how many statements they
 * look at.
 */
#include "core/sources/WikidataEntity.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

QString englishText(const QJsonObject &entity, QLatin1String key)
{
    return entity.value(key).toObject().value(QLatin1String("en")).toObject()
        .value(QLatin1String("value")).toString();
}

QJsonArray statements(const QJsonObject &claims, const QString &property)
{
    return claims.value(property).toArray();
}

// mainsnak → datavalue → value of one statement; an empty object when a step is missing.
QJsonObject statementValue(const QJsonValue &statement)
{
    return statement.toObject().value(QLatin1String("mainsnak")).toObject()
        .value(QLatin1String("datavalue")).toObject().value(QLatin1String("value")).toObject();
}

// 11424 becomes "Q11424". A number with a fraction makes toInteger return -1 and is rejected with
// the negative ones.
std::optional<QString> itemIdOf(const QJsonValue &statement)
{
    const QJsonValue number = statementValue(statement).value(QLatin1String("numeric-id"));
    if (!number.isDouble())
        return std::nullopt;
    // Read as a whole number: a double would come out as "1e+06" for item 1000000.
    const qint64 id = number.toInteger(-1);
    if (id < 0)
        return std::nullopt;
    return QLatin1Char('Q') + QString::number(id);
}

} // namespace

namespace WikidataEntity {

// The size check also keeps front() off an empty text. "Q42" passes; "Q", "q42" and "Q4a" do not.
bool isItemId(const QString &id)
{
    if (id.size() < 2 || id.front() != QLatin1Char('Q'))
        return false;
    for (qsizetype i = 1; i < id.size(); ++i) {
        if (id.at(i) < QLatin1Char('0') || id.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString englishLabel(const QJsonObject &entity)
{
    return englishText(entity, QLatin1String("labels"));
}

QString englishDescription(const QJsonObject &entity)
{
    return englishText(entity, QLatin1String("descriptions"));
}

QJsonObject claims(const QJsonObject &entity)
{
    return entity.value(QLatin1String("claims")).toObject();
}

QStringList claimAllEntityIds(const QJsonObject &claims, const QString &property)
{
    QStringList ids;
    for (const QJsonValue &statement : statements(claims, property)) {
        if (const auto id = itemIdOf(statement))
            ids.append(*id);
    }
    return ids;
}

std::optional<QString> claimEntityId(const QJsonObject &claims, const QString &property)
{
    const QJsonArray list = statements(claims, property);
    if (list.isEmpty())
        return std::nullopt;
    return itemIdOf(list.first());
}

std::optional<QString> claimStringValue(const QJsonObject &claims, const QString &property)
{
    const QJsonArray list = statements(claims, property);
    if (list.isEmpty())
        return std::nullopt;
    const QJsonValue time = statementValue(list.first()).value(QLatin1String("time"));
    // Testing the kind first keeps a missing time apart from an empty text, which toString alone
    // would not.
    if (!time.isString())
        return std::nullopt;
    return time.toString();
}

} // namespace WikidataEntity
