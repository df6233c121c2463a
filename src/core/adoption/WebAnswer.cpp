#include "core/adoption/WebAnswer.h"

#include "core/base/WebGuard.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

#include <memory>

namespace {

// The reply's error codes below 200 are the transport's (connection, time-out, proxy); from 200
// on they only restate an HTTP status, and the answer itself is still there to be read.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

} // namespace

QFuture<WebAnswer> getOnce(QNetworkAccessManager &network, QNetworkRequest request,
                           std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<QPromise<WebAnswer>>();
    promise->start();
    request.setTransferTimeout(int(timeout.count()));
    QNetworkReply *reply = WebGuard::send(network, request, WebGuard::lookupLimits);
    QObject::connect(reply, &QNetworkReply::finished, reply, [promise, reply] {
        WebAnswer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A reply the guard stopped may still have finished whole (its last progress report
        // comes as it finishes): what it holds is no answer.
        if (status.isValid() && !isTransportError(reply->error())
            && WebGuard::stopOf(reply) == WebGuard::Stop::None) {
            answer.answered = true;
            answer.status = status.toInt();
            answer.body = reply->readAll();
        }
        promise->addResult(answer);
        promise->finish();
        reply->deleteLater();
    });
    return promise->future();
}
