#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The web search the adoption sheets offer for the words of a file name: the search page with
// the words as its one "q" value. Pure; any thread.
namespace WebSearch {

// The search page, "?q=" and `words` with every character outside the unreserved set
// percent-encoded from its UTF-8 bytes: a blank becomes "%20", and "&", "+" and "=" stay inside
// the one value instead of starting another, or reading as a blank. Nothing when the page
// address does not form.
std::optional<QUrl> searchURL(const QString &words);

} // namespace WebSearch
