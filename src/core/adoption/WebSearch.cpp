/*
 * Builds the address of a web search from free text.
 */
#include "core/adoption/WebSearch.h"

#include "core/base/Endpoints.h"

namespace WebSearch {

std::optional<QUrl> searchURL(const QString &words)
{
    const QUrl page = Endpoints::base(Endpoint::SearchPage);
    if (!page.isValid() || page.isEmpty())
        return std::nullopt;
    // Any query or fragment of the page address is dropped first, so "?q=" starts the only query
    // and isn't swallowed by a fragment.
    QUrl url(page.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded) + QStringLiteral("?q=")
                 + QString::fromLatin1(QUrl::toPercentEncoding(words)),
             QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace WebSearch
