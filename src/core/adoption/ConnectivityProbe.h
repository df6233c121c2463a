#pragma once

#include <QFuture>

#include <chrono>

class QNetworkAccessManager;

// Asks the connectivity endpoint whether the network works, before a batch adoption looks
// anything up. Only the offline notice depends on it: every look-up still runs and fails on its
// own. Start it on the thread `network` lives on; the future finishes there.
namespace ConnectivityProbe {

inline constexpr std::chrono::milliseconds probeTimeout{std::chrono::seconds(3)};

// Online exactly when the endpoint answers with status 204; any other status, no answer within
// the limit, or any error is offline. Never fails.
QFuture<bool> checkConnectivity(QNetworkAccessManager &network,
                                std::chrono::milliseconds timeout = probeTimeout);

} // namespace ConnectivityProbe
