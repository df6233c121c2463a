#pragma once

#include <QFuture>
#include <QString>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// The title of a stock agency's asset, read from its public asset page: the caption the page
// embeds, else the page title without the agency's suffix. Batch adoption stores it with each
// agency file it finds. The look-up runs on the thread `network` lives on and never blocks it;
// the page reader is pure and runs on any thread.
namespace StockTitleLookup {

inline constexpr std::chrono::milliseconds pageTimeout{std::chrono::seconds(10)};

// Whether a provider is the agency these pages belong to, by the two spellings its file names
// give (compared exactly).
bool isAgencyProvider(const QString &provider);

// The embedded caption when it has at least 6 characters and a closing quote (its escapes left
// as they are); else the text between the first "<title>" and the first "</title>", less the
// first of the agency's suffixes it ends with; nothing when that is empty or not there.
std::optional<QString> parseGettyTitle(const QString &page);

// The asset page ("/detail/" and the id as one path segment), read whatever its status; nothing
// when no answer arrives within the limit, the body is not UTF-8 or the page gives no title.
QFuture<std::optional<QString>> fetchGettyTitle(QNetworkAccessManager &network, const QString &assetId,
                                                std::chrono::milliseconds timeout = pageTimeout);

} // namespace StockTitleLookup
