/*
 * Maps a source category to the ids of the item classes the filtered search accepts for it. Each
 * set is a static local built on the first call for its category; later calls return the same set,
 * whose data QSet shares between copies until one is changed. A category without a set yields
 * nullopt, so a caller can tell "no class rule" from a set that matches nothing.
 */
#include "core/sources/WikidataClasses.h"

namespace {

QSet<QString> setOf(std::initializer_list<const char *> ids)
{
    QSet<QString> set;
    for (const char *id : ids)
        set.insert(QString::fromLatin1(id));
    return set;
}

} // namespace

namespace WikidataClasses {

std::optional<QSet<QString>> p31Set(SourceCategory category)
{
    switch (category) {
    case SourceCategory::FilmTV: {
        static const QSet<QString> film = setOf({"Q11424", "Q202866", "Q93204", "Q24862", "Q229390",
                                                 "Q814006", "Q1564804", "Q2484376", "Q506240",
                                                 "Q20650540"});
        return film;
    }
    case SourceCategory::TV: {
        static const QSet<QString> tv = setOf({"Q5398426", "Q21191270", "Q117467246", "Q15416",
                                               "Q1259759", "Q581714", "Q1366112"});
        return tv;
    }
    case SourceCategory::Game: {
        static const QSet<QString> game = setOf({"Q7889", "Q116758457", "Q865493"});
        return game;
    }
    case SourceCategory::Music: {
        static const QSet<QString> music = setOf({"Q7366", "Q134556", "Q482994", "Q169930",
                                                  "Q7302866", "Q188451", "Q105543609", "Q24634210",
                                                  "Q17537576", "Q758163", "Q861911", "Q816264",
                                                  "Q193977", "Q58127"});
        return music;
    }
    // These leave the switch for the nullopt below; naming them instead of using default lets a
    // compiler warn when a new category is not handled.
    case SourceCategory::Stock:
    case SourceCategory::Manual:
    case SourceCategory::OriginalFootage:
        break;
    }
    return std::nullopt;
}

} // namespace WikidataClasses
