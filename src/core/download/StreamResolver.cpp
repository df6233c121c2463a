/*
 * Resolves a post address to a streaming address with two chained requests: the first reads the
 * upload id from the post's JSON, the second follows redirects and takes the address it ends at.
 * The helpers before the fetch check input and build addresses, and an empty result from one of
 * them ends the chain. Both reply handlers share one promise and one network manager, which are
 * settled and released together.
 */
#include "core/download/StreamResolver.h"

#include "core/base/AddressAdmission.h"
#include "core/base/Endpoints.h"
#include "core/base/WebGuard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QStringList>

#include <chrono>
#include <memory>

namespace StreamResolver {

namespace {

using namespace std::chrono_literals;

// The platform's own session gives up on a request that stays silent this long.
constexpr auto postRequestTimeout = 60s;
constexpr auto sourceRequestTimeout = 10s;

bool isPathSegment(const QString &text)
{
    // Percent-encoding leaves dots as they are, so "." and ".." would survive escapedSegment() and
    // act as path steps.
    return !text.isEmpty() && text != u"." && text != u"..";
}

QString escapedSegment(const QString &text)
{
    // A slash is escaped too: "a/b" becomes "a%2Fb" and stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Whether a response arrived at all. An HTTP error status still counts: only the body or the
// final address matters, never the status.
bool hasResponse(const QNetworkReply *reply)
{
    const int error = reply->error();
    // Qt numbers connection and proxy errors below 200 and protocol errors from 301; a 404 is 203
    // and so passes.
    const bool transportError = (error >= 1 && error < 200) || (error >= 300 && error < 400);
    return !transportError && WebGuard::stopOf(reply) == WebGuard::Stop::None
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

std::optional<QUrl> postApiURL(const QString &postURL)
{
    const auto post = AddressAdmission::parse(postURL);
    if (!post || post->host().isEmpty() || !AddressAdmission::isWebScheme(post->scheme()))
        return std::nullopt;
    // Split while still encoded, so an escaped slash does not cut the slug: "/p/a%2Fb/comments"
    // gives "p", "a%2Fb" and "comments", and what follows the slug is ignored.
    const QStringList parts = post->path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.at(0) != u"p")
        return std::nullopt;
    const QString slug = QUrl::fromPercentEncoding(parts.at(1).toUtf8());
    if (!isPathSegment(slug))
        return std::nullopt;

    // Built from nothing instead of from a copy of the post address, which leaves its query,
    // fragment and user info behind.
    QUrl api;
    api.setScheme(post->scheme().toLower());
    api.setHost(post->host());
    api.setPort(post->port());
    // The default mode would take percent signs literally and turn "%20" into "%2520".
    api.setPath(QLatin1String("/api/v1/posts/") + escapedSegment(slug), QUrl::TolerantMode);
    if (!api.isValid())
        return std::nullopt;
    return api;
}

std::optional<QString> videoUploadId(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue id = document.object().value(QLatin1String("video_upload_id"));
    // A missing member reads as undefined and fails here like a null or a number; an empty text
    // passes and is left to sourceURL().
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

std::optional<QUrl> sourceURL(const QString &videoUploadId)
{
    return Endpoints::segmentURL(Endpoint::PublishingApi, QStringLiteral("/api/v1/video/upload/"),
                                 videoUploadId, QStringLiteral("/src"));
}

bool isStreamingAddress(const QUrl &url)
{
    const QString service = Endpoints::host(Endpoint::StreamingService);
    const QString host = url.host().toLower();
    // The added dot keeps out a host that merely ends in the same letters. Without the empty
    // check, an address with no host would equal an unset service.
    return !service.isEmpty() && (host == service || host.endsWith(u'.' + service));
}

QFuture<std::optional<QString>> fetchSubstackMuxURL(const QString &postURL, const QString &postId)
{
    Q_UNUSED(postId);
    using Result = std::optional<QString>;
    const auto api = postApiURL(postURL);
    if (!api)
        return QtFuture::makeReadyFuture(Result());

    // Shared because QPromise can only be moved, while the handlers below capture by copy.
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    // One manager per resolution; it goes, with its replies, once the answer is known.
    auto *network = new QNetworkAccessManager;
    // Each path must reach this exactly once. It runs inside a reply's signal, so the manager is
    // deleted later, not on the spot.
    const auto finish = [promise, network](const Result &result) {
        promise->addResult(result);
        promise->finish();
        network->deleteLater();
    };

    QNetworkRequest postRequest(*api);
    // Counts silence, not total time: the limit starts again whenever bytes move.
    postRequest.setTransferTimeout(std::chrono::milliseconds(postRequestTimeout).count());
    QNetworkReply *postReply = WebGuard::send(*network, postRequest, WebGuard::lookupLimits);
    QObject::connect(postReply, &QNetworkReply::finished, network, [=] {
        postReply->deleteLater();
        const auto id = hasResponse(postReply) ? videoUploadId(postReply->readAll()) : Result();
        const auto source = id ? sourceURL(*id) : std::nullopt;
        if (!source)
            return finish(std::nullopt);

        QNetworkRequest sourceRequest(*source);
        sourceRequest.setTransferTimeout(std::chrono::milliseconds(sourceRequestTimeout).count());
        // Only the final address is wanted, so a HEAD request avoids fetching the video itself.
        QNetworkReply *sourceReply =
            WebGuard::send(*network, sourceRequest, WebGuard::lookupLimits, WebGuard::Verb::Head);
        QObject::connect(sourceReply, &QNetworkReply::finished, network, [=] {
            sourceReply->deleteLater();
            const QUrl final = sourceReply->url();
            // An answer without a redirect leaves the address on the video API's host, which the
            // last check turns down.
            if (!hasResponse(sourceReply) || final.isEmpty() || !isStreamingAddress(final))
                return finish(std::nullopt);
            finish(final.toString(QUrl::FullyEncoded));
        });
    });
    return promise->future();
}

} // namespace StreamResolver
