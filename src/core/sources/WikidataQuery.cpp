/*
 * Encodes each name and value before joining them, so a separator inside a value can't be taken
 * for one between parameters: "labels|claims" becomes "labels%7Cclaims".
 */
#include "core/sources/WikidataQuery.h"

#include "core/base/Endpoints.h"

namespace WikidataQuery {

QUrl wikidataURL(const Parameters &parameters)
{
    QByteArray query;
    for (const auto &[name, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl url = Endpoints::url(Endpoint::Wikidata, QStringLiteral("/w/api.php"));
    // The query is already encoded; StrictMode has QUrl take it without repairing percent signs.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

} // namespace WikidataQuery
