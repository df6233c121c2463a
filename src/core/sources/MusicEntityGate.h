#pragma once

#include <QJsonObject>
#include <QString>

// Decides whether a fetched Wikidata item is a piece of music or another audio work at all; the
// music search uses it in place of the class filter of the other categories. Pure, any thread.
namespace MusicEntityGate {

// `description` is the item's English description, empty when it has none. The first rule that
// applies decides: a list, disambiguation, person, place or publication description refuses; a
// music class (instance or subclass of) admits; a performer, composer, record label or part-of
// claim admits; a music word in the description admits; anything else is refused.
bool isAllowedMusicEntity(const QJsonObject &claims, const QString &description);

} // namespace MusicEntityGate
