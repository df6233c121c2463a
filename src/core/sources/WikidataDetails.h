#pragma once

#include "core/records/OriginalSourceDraft.h"

#include <QString>
#include <QStringList>

// What Wikidata tells about one chosen item: a draft of the category asked for (title, year,
// the people and companies of that category, the item id; other texts empty) and, for a game,
// the names of every platform the item lists that has an English label, in statement order.
struct WikidataDetails
{
    OriginalSourceDraft draft;
    QStringList platforms;
};

namespace WikidataDetailsRules {

// The year of a publication-date time text: the run of "+" and digits at its start, without its
// "+" ends, when at least four characters long, cut to four; otherwise empty.
QString yearOf(const QString &time);

} // namespace WikidataDetailsRules
