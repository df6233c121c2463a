/*
 * Sends one request to the connectivity endpoint and turns its outcome into online or offline.
 */
#include "core/adoption/ConnectivityProbe.h"

#include "core/adoption/WebAnswer.h"
#include "core/base/Endpoints.h"

namespace ConnectivityProbe {

QFuture<bool> checkConnectivity(QNetworkAccessManager &network, std::chrono::milliseconds timeout)
{
    const QUrl url = Endpoints::base(Endpoint::Connectivity);
    if (!url.isValid() || url.isEmpty())
        return QtFuture::makeReadyFuture(false);
    return getOnce(network, QNetworkRequest(url), timeout).then([](const WebAnswer &answer) {
        // A network's login page answering with 200 in the endpoint's place counts as offline.
        return answer.answered && answer.status == 204;
    });
}

} // namespace ConnectivityProbe
