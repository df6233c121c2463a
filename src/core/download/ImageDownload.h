#pragma once

#include "core/records/QueueItem.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

class Defaults;
class DiagnosticsOperationHandle;
class DownloadLog;
class QNetworkAccessManager;
class QNetworkReply;

// How a direct image download ended: what the queue writes into the download's item.
struct ImageDownloadOutcome
{
    bool succeeded = false;
    QString error;    // the item's error text when it failed ("HTTP 404", a network error, ...)
    QString filePath; // the saved file, in the library folder
    QString fileName;
    QString title;
    QString videoId;  // the short hash, as logged

    // Complete with the file's name as status, or error with "Download failed" as status.
    void applyTo(QueueItem &item) const;
};

// One image fetched straight over HTTP, beside the queue and outside its one-at-a-time order:
// saved in the library folder under its brand, title and short hash, logged like any download
// (with the short hash as video id and "NA" as upload date) and announced when done. A failure
// saves nothing, logs no row and records a failed download.
//
// It lives on the GUI thread and never waits: the request is asynchronous and the save, checksum
// and log append run on a worker. It never touches the queue; it reports once through finished(),
// and then deletes itself.
class ImageDownload final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageDownload)

public:
    // The queue item for the address: trimmed, downloading, "Downloading image...". Nothing when
    // the trimmed address is empty or does not parse: then nothing is started at all.
    static std::optional<QueueItem> makeItem(const QString &url, const QString &tag);

    // Takes the item that makeItem() made and the library folder it goes into, whose row `log`
    // (which outlives the download) appends; start() begins the work.
    ImageDownload(const QueueItem &item, DownloadLog &log, const QString &libraryFolder, const Defaults &settings,
                  QObject *parent = nullptr);
    ~ImageDownload() override;

    QUuid itemId() const { return m_itemId; }
    void start();

    // Why a redirect from `from` to `to` is not followed (WebGuard::vetRedirect's verdict in the
    // item's words: "Insecure redirect" for another scheme or a step down from https, "Local URLs
    // are not supported" for a refused host), or empty text when it is followed.
    static QString redirectRefusal(const QUrl &from, const QUrl &to);

Q_SIGNALS:
    // Once per download. The queue publishes a success as its most recent file (file path, file
    // name and video id), then applies the outcome to the item with this id if it still has it.
    void finished(const QUuid &itemId, const ImageDownloadOutcome &outcome);

private:
    struct Saved
    {
        bool ok = false;
        QString error;
    };

    void onRedirected(const QUrl &target);
    void onReplyFinished(QNetworkReply *reply);
    void onSaved(const Saved &saved);
    void fail(const QString &description);
    void failHttp(int status);
    void refuse(const QString &message, const QString &diagnostic,
                const QMap<QString, QString> &scrubbed = {});
    void report(const ImageDownloadOutcome &outcome);

    static Saved saveAndLog(DownloadLog *log, const QByteArray &body, const QString &libraryFolder,
                            const QString &fileName, const QString &url, const QString &tag,
                            const QString &brand, const QString &title, const QString &videoId);

    const QUuid m_itemId;
    const QString m_url; // trimmed
    const QString m_tag;
    QString m_fileName;
    QString m_title;
    QString m_brand;
    QString m_videoId;
    DownloadLog &m_log;
    QString m_libraryFolder; // the library when the download started
    const Defaults &m_settings;
    QString m_destination;
    QString m_redirectRefusal;
    QUrl m_at; // where the last allowed hop led
    std::shared_ptr<DiagnosticsOperationHandle> m_operation;
    QNetworkAccessManager *m_network = nullptr;
    QFutureWatcher<Saved> m_save;
    bool m_reported = false;
};
