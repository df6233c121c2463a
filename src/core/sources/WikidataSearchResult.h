#pragma once

#include <QString>

// One Wikidata item offered for a typed title: what the editor's result list shows and what a
// pick hands to the details look-up. A plain value, made on the Wikidata service's thread and
// read on the GUI thread.
struct WikidataSearchResult
{
    QString id;          // "Q" followed by digits
    QString label;       // the English label, or what the producing request puts in its place
    QString description; // the English description; empty when the item has none

    friend bool operator==(const WikidataSearchResult &, const WikidataSearchResult &) = default;
};
