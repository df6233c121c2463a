#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// Request addresses of Wikidata's MediaWiki API (Endpoints: wikidata, path "/w/api.php").
namespace WikidataQuery {

using Parameters = QList<std::pair<QString, QString>>;

// The API address with the parameters as its query, in the given order. Every name and value is
// percent-encoded except letters, digits and "-._~", so "&", "=", "+" and "|" reach the server as
// typed: a "+" left bare would be read as a blank.
QUrl wikidataURL(const Parameters &parameters);

} // namespace WikidataQuery
