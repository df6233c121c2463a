#include "core/media/StockPageLookup.h"

#include "core/base/Endpoints.h"
#include "core/base/WebGuard.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QStringDecoder>
#include <QUrl>

#include <atomic>
#include <memory>

namespace ImageMetadata {

namespace {

std::atomic<int> g_inFlight{0};

struct PageRequest
{
    Endpoint endpoint;
    QLatin1String folder;
    QByteArray userAgent;
    int lowestStatus;
    int highestStatus;
};

// Requests the page once and hands its UTF-8 text to `read`; a transport error, a status outside
// the accepted range or a body that is not UTF-8 gives nothing.
template<typename Info>
QFuture<std::optional<Info>> fetchPage(const PageRequest &page, const QString &assetId,
                                       std::chrono::milliseconds timeout,
                                       std::optional<Info> (*read)(const QString &))
{
    using Result = std::optional<Info>;
    // The number is one escaped path segment: a file name may hold "?", "#", "%" or "/", and none
    // of them may steer the request to another page of the host.
    const auto url = Endpoints::segmentURL(page.endpoint, page.folder, assetId);
    if (!url)
        return QtFuture::makeReadyFuture(Result());

    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    // One manager per look-up; it goes, with its reply, once the answer is known.
    auto *network = new QNetworkAccessManager;
    QNetworkRequest request(*url);
    request.setRawHeader("User-Agent", page.userAgent);
    request.setTransferTimeout(int(timeout.count()));
    QNetworkReply *reply = WebGuard::send(*network, request, WebGuard::lookupLimits);
    ++g_inFlight;
    QObject::connect(reply, &QNetworkReply::finished, network, [=] {
        Result result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->error() == QNetworkReply::NoError && WebGuard::stopOf(reply) == WebGuard::Stop::None
            && status.isValid()
            && status.toInt() >= page.lowestStatus && status.toInt() <= page.highestStatus) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(reply->readAll());
            if (!utf8.hasError())
                result = read(text);
        }
        promise->addResult(result);
        promise->finish();
        network->deleteLater();
        --g_inFlight;
    });
    return promise->future();
}

} // namespace

int pageRequestsInFlightForTesting()
{
    return g_inFlight.load();
}

QFuture<std::optional<GettyAssetInfo>> fetchGettyInfo(const QString &assetId,
                                                      std::chrono::milliseconds timeout)
{
    static const PageRequest page{
        Endpoint::StockAgency, QLatin1String("/detail/"),
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36", 200, 399};
    return fetchPage<GettyAssetInfo>(page, assetId, timeout, &parseGettyHTML);
}

QFuture<std::optional<UnsplashInfo>> fetchUnsplashInfo(const QString &assetId,
                                                       std::chrono::milliseconds timeout)
{
    static const PageRequest page{
        Endpoint::FreePhotoSite, QLatin1String("/photos/"),
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
        "Version/17.6 Safari/605.1.15",
        200, 200};
    return fetchPage<UnsplashInfo>(page, assetId, timeout, &parseUnsplashHTML);
}

} // namespace ImageMetadata
