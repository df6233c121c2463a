/*
 * Fetches one image over HTTP, saves and logs it on a worker, and reports the outcome once.
 * start() names the file and vets the address, then the reply's signals drive the rest:
 * onReplyFinished() either fails or hands the body to saveAndLog(), whose result comes back
 * through the future watcher to onSaved(). Every ending passes through report(), which emits
 * finished() and schedules the object's deletion. Code after report() may therefore still use the
 * members, but only until control returns to the event loop.
 */
#include "core/download/ImageDownload.h"

#include "core/base/AddressAdmission.h"
#include "core/base/AppBus.h"
#include "core/base/AtomicFile.h"
#include "core/base/Defaults.h"
#include "core/base/DesktopNotices.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/WebGuard.h"
#include "core/base/WorkPool.h"
#include "core/download/DownloadCompletion.h"
#include "core/download/ImageURL.h"
#include "core/records/CSVLogger.h"
#include "core/records/DownloadLog.h"
#include "core/records/FailedDownloadStore.h"
#include "core/tools/FileDigest.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The platform's own session gives up on a request that stays silent this long.
constexpr auto requestTimeout = 60s;

const QString failedStatus = QStringLiteral("Download failed");
const QString invalidURLText = QStringLiteral("Invalid URL");
const QString localURLText = QStringLiteral("Local URLs are not supported");
const QString insecureRedirectText = QStringLiteral("Insecure redirect");
const QString redirectLoopText = QStringLiteral("Too many redirects");
const QString tooLargeText = QStringLiteral("Image too large");
const QString timedOutText = QStringLiteral("Timed out");

} // namespace

void ImageDownloadOutcome::applyTo(QueueItem &item) const
{
    // A failure writes just the state and status. The specific cause travels in the error state,
    // while the status line stays the same for every cause.
    if (!succeeded) {
        item.state = DownloadState::error(error);
        item.statusMessage = failedStatus;
        return;
    }
    item.state = DownloadState::complete();
    item.progress = 100;
    item.filename = fileName;
    item.fileURL = QUrl::fromLocalFile(filePath);
    item.title = title;
    item.statusMessage = fileName;
}

// Only parsing is tested here. An address that parses but is refused still gets its item, and
// start() then turns that item into an error the user can see.
std::optional<QueueItem> ImageDownload::makeItem(const QString &url, const QString &tag)
{
    const QString trimmed = url.trimmed();
    if (!AddressAdmission::parse(trimmed))
        return std::nullopt;
    QueueItem item;
    item.url = trimmed;
    item.quality = QualityChoice::Default;
    item.tag = tag;
    item.state = DownloadState::downloading();
    item.progress = 0;
    item.statusMessage = QStringLiteral("Downloading image...");
    return item;
}

ImageDownload::ImageDownload(const QueueItem &item, DownloadLog &log, const QString &libraryFolder, const Defaults &settings,
                             QObject *parent)
    : QObject(parent)
    , m_itemId(item.id)
    , m_url(item.url)
    , m_tag(item.tag)
    , m_log(log)
    , m_libraryFolder(libraryFolder)
    , m_settings(settings)
{
    // Connected before any save can begin, so the result cannot be missed. The future has finished
    // by then, so result() does not block the GUI thread.
    connect(&m_save, &QFutureWatcher<Saved>::finished, this,
            [this] { onSaved(m_save.future().result()); });
}

ImageDownload::~ImageDownload() = default;

// A refused address emits finished() from inside this call, so receivers must be connected before
// start() is called.
void ImageDownload::start()
{
    m_operation = DiagnosticsManager::shared().beginOperation(
        DiagnosticsCategory::Download, QStringLiteral("download image"),
        {{QStringLiteral("url"), DiagnosticsScrubber::urlSummary(m_url)}},
        {{QStringLiteral("url"), m_url}});

    // The names are fixed once, here, because the title may depend on the current time. The log
    // row, the outcome and the notification all use these stored values.
    const ImageURL::ImageNames names = ImageURL::names(m_url, QDateTime::currentDateTime());
    m_fileName = names.fileName;
    m_title = names.title;
    m_brand = names.brand;
    m_videoId = names.shortHash;
    m_destination = m_libraryFolder + u'/' + m_fileName;

    // An address that does not parse becomes an empty QUrl, whose empty host is logged as
    // "(invalid url)".
    const QUrl url = AddressAdmission::parse(m_url).value_or(QUrl());
    const QString host = url.host().toLower();
    DiagnosticsManager::shared().log(
        DiagnosticsLevel::Info, DiagnosticsCategory::Download,
        QStringLiteral("image destination prepared"),
        {{QStringLiteral("destination_ext"), DiagnosticsScrubber::fileType(m_fileName)},
         {QStringLiteral("host"), host.isEmpty() ? QStringLiteral("(invalid url)") : host}},
        {{QStringLiteral("destination"), m_destination}}, m_operation->id());

    // Both refusals return before a network manager exists, so nothing has been sent when they are
    // reported.
    switch (AddressAdmission::check(url)) {
    case AddressAdmission::Verdict::NotWebAddress:
        return refuse(invalidURLText, QStringLiteral("invalid url"));
    case AddressAdmission::Verdict::LocalAddress:
        return refuse(localURLText, QStringLiteral("local url rejected"),
                      {{QStringLiteral("host"), AddressAdmission::normalisedHost(url.host())}});
    case AddressAdmission::Verdict::Allowed:
        break;
    }

    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(std::chrono::milliseconds(requestTimeout).count());
    // Every hop passes the same admission as the address itself, and the host each one names is
    // resolved and checked by the egress proxy.
    QNetworkReply *reply = WebGuard::send(*m_network, request, WebGuard::imageLimits);
    // The first redirect is resolved against the requested address, so this must be set before a
    // redirect can arrive.
    m_at = url;
    connect(reply, &QNetworkReply::redirected, this, [this](const QUrl &target) { onRedirected(target); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

QString ImageDownload::redirectRefusal(const QUrl &from, const QUrl &to)
{
    switch (WebGuard::vetRedirect(from, to)) {
    case WebGuard::Stop::None:
        return {};
    case WebGuard::Stop::Downgrade:
        return insecureRedirectText;
    default:
        // Tells the remaining refusals apart by their target. A web address with a host was
        // refused for that host; another scheme, such as ftp, or a missing host counts as an
        // insecure redirect.
        return AddressAdmission::isWebScheme(to.scheme()) && !to.host().isEmpty() ? localURLText
                                                                                 : insecureRedirectText;
    }
}

void ImageDownload::onRedirected(const QUrl &target)
{
    // The guard has already decided (with the same rule); this only keeps the words for it.
    const QUrl to = m_at.resolved(target);
    // Written on every hop, so an allowed hop clears the text. m_at moves along only with allowed
    // hops, which keeps relative targets right: from /a/1.jpg, the target 2.jpg becomes /a/2.jpg.
    m_redirectRefusal = redirectRefusal(m_at, to);
    if (m_redirectRefusal.isEmpty())
        m_at = to;
}

void ImageDownload::onReplyFinished(QNetworkReply *reply)
{
    // Deferred, because this runs inside the reply's own signal and the body is still read further
    // down.
    reply->deleteLater();
    // The guard's verdict is asked first, since a reply it stopped would otherwise be described
    // only by a general network error.
    switch (WebGuard::stopOf(reply)) {
    case WebGuard::Stop::None:
        break;
    case WebGuard::Stop::RedirectRefused:
    case WebGuard::Stop::Downgrade:
        // With no refusal text, the last hop seen had passed the address rule, so the stop is put
        // down to the number of redirects.
        return fail(m_redirectRefusal.isEmpty() ? redirectLoopText : m_redirectRefusal);
    case WebGuard::Stop::AddressRefused:
        return fail(localURLText);
    case WebGuard::Stop::TooLarge:
        return fail(tooLargeText);
    case WebGuard::Stop::TimedOut:
        return fail(timedOutText);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the network error, because Qt also sets an error for statuses such as 404, and
    // the item should read "HTTP 404" instead of Qt's longer text. Without a response the
    // attribute is invalid and the error below decides; a 200 whose transfer broke off is caught
    // there too.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return failHttp(status.toInt());
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());

    // The worker function is static and gets all it needs as arguments, so it reads no member of
    // an object that belongs to the GUI thread.
    m_save.setFuture(WorkPool::run(&ImageDownload::saveAndLog, &m_log, reply->readAll(), m_libraryFolder,
                                       m_fileName, m_url, m_tag, m_brand, m_title, m_videoId));
}

ImageDownload::Saved ImageDownload::saveAndLog(DownloadLog *log, const QByteArray &body, const QString &libraryFolder,
                                               const QString &fileName, const QString &url,
                                               const QString &tag, const QString &brand,
                                               const QString &title, const QString &videoId)
{
    QString error;
    // The file comes first, the log row second and the clearing of the failed record last, so a
    // row is never written for an image that could not be saved.
    if (!AtomicFile::write(libraryFolder + u'/' + fileName, body, std::nullopt, &error))
        return {false, error};

    const LogRow row{.handle = brand,
                     .displayName = brand,
                     .title = title,
                     .url = url,
                     .uploadDate = QStringLiteral("NA"),
                     .videoId = videoId,
                     .filename = fileName,
                     .projectTag = tag,
                     .sha256 = FileDigest::sha256Hex(body)};
    // A file without its row must not stay in the library, so the image is taken out again. Any
    // outcome other than Failed counts as logged.
    if (log->logIn(libraryFolder, row) == CSVLogger::LogOutcome::Failed) {
        DownloadCompletion::removeUnlogged(libraryFolder, fileName);
        return {false, DownloadCompletion::logFailedText};
    }
    // Reached only when both file and row are in place, so an earlier failure of this address
    // stays on record until a download of it has fully succeeded.
    FailedDownloadStore::remove(url);
    return {true, {}};
}

void ImageDownload::onSaved(const Saved &saved)
{
    if (!saved.ok)
        return fail(saved.error);

    ImageDownloadOutcome outcome;
    outcome.succeeded = true;
    outcome.filePath = m_destination;
    outcome.fileName = m_fileName;
    outcome.title = m_title;
    outcome.videoId = m_videoId;
    // The queue learns of the success before the sound, the bus message and the notification go
    // out.
    report(outcome);

    auto &notices = DesktopNotices::current();
    notices.playSound(QStringLiteral("Glass"));
    m_operation->succeed(
        QStringLiteral("image download complete"),
        {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(m_fileName)},
         {QStringLiteral("url"), DiagnosticsScrubber::urlSummary(m_url)}},
        {{QStringLiteral("file_path"), m_destination}, {QStringLiteral("url"), m_url}});
    AppBus::shared().postDownloadComplete();
    // The desktop notification is only for a user who is looking elsewhere. With titles switched
    // off in the settings it carries no file name.
    if (!notices.applicationIsActive())
        notices.showNotification(QStringLiteral("Image saved"),
                                 m_settings.notificationShowTitle() ? m_fileName : QString());
}

// Shared by guard stops, network errors and failed saves. Unlike refuse(), it also records the
// address as a failed download.
void ImageDownload::fail(const QString &description)
{
    m_operation->fail(QStringLiteral("image download threw"),
                      {{QStringLiteral("error"), description}},
                      {{QStringLiteral("error"), description}, {QStringLiteral("url"), m_url}});
    ImageDownloadOutcome outcome;
    outcome.error = description;
    report(outcome);
    FailedDownloadStore::log(m_url, description);
}

void ImageDownload::failHttp(int status)
{
    m_operation->fail(QStringLiteral("image download returned http error"),
                      {{QStringLiteral("status"), QString::number(status)}});
    const QString text = QStringLiteral("HTTP %1").arg(status);
    ImageDownloadOutcome outcome;
    outcome.error = text;
    report(outcome);
    FailedDownloadStore::log(m_url, text);
}

void ImageDownload::refuse(const QString &message, const QString &diagnostic,
                           const QMap<QString, QString> &scrubbed)
{
    // Refused before any request: nothing a retry of the address could fix, so no failed record.
    m_operation->fail(diagnostic, scrubbed);
    ImageDownloadOutcome outcome;
    outcome.error = message;
    report(outcome);
}

void ImageDownload::report(const ImageDownloadOutcome &outcome)
{
    if (m_reported)
        return;
    // Set before the signal, so a slot that leads back here cannot cause a second report.
    m_reported = true;
    Q_EMIT finished(m_itemId, outcome);
    deleteLater();
}
