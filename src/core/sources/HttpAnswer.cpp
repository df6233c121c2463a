/*
 * Puts into words why a web reply cannot be used, or gives an empty text when none of its checks
 * finds a failure.
 */
#include "core/sources/HttpAnswer.h"

#include "core/base/WebGuard.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

QString HttpAnswer::failure(QNetworkReply &reply)
{
    // The guard's own stop is asked first, since the status or error text of a stopped reply would
    // not name the real reason.
    switch (WebGuard::stopOf(&reply)) {
    case WebGuard::Stop::None:
        break;
    case WebGuard::Stop::RedirectRefused:
    case WebGuard::Stop::Downgrade:
        return QStringLiteral("redirect refused");
    case WebGuard::Stop::TooLarge:
        return QStringLiteral("answer too large");
    case WebGuard::Stop::TimedOut:
        return QStringLiteral("no complete answer in time");
    case WebGuard::Stop::AddressRefused:
        return QStringLiteral("local address refused");
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP response was received; the fallback keeps this result from being
    // empty, which would read as success.
    if (!status.isValid()) {
        const QString why = reply.errorString();
        return why.isEmpty() ? QStringLiteral("no answer") : why;
    }
    if (status.toInt() >= 400)
        return QStringLiteral("HTTP status %1").arg(status.toInt());
    // A status below 400 does not prove a whole body. Qt numbers network and proxy errors below
    // 200, so those are still reported here.
    if (reply.error() != QNetworkReply::NoError && int(reply.error()) < 200)
        return reply.errorString(); // a connection cut in the middle of the body
    return {};
}
