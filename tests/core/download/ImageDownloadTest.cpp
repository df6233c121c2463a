#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "TempHome.h"

#include "core/base/AddressAdmission.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/DesktopNotices.h"
#include "core/download/ImageDownload.h"
#include "core/download/ImageURL.h"
#include "core/records/CSVLogger.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

const QByteArray imageBytes("\x89PNG\r\n\x1a\nnot really an image", 27);

// Records what a finished download asks of the desktop.
class RecordingNotices : public DesktopNotices
{
public:
    RecordingNotices(bool active, QStringList *record) : m_active(active), m_record(record) {}
    void playSound(const QString &name) override { m_record->append(QStringLiteral("sound ") + name); }
    void showNotification(const QString &title, const QString &body) override
    {
        m_record->append(title + QStringLiteral(" / ") + body);
    }
    bool applicationIsActive() const override { return m_active; }

private:
    bool m_active;
    QStringList *m_record;
};

} // namespace

class ImageDownloadTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        AddressAdmission::setLocalAddressesAllowed(true);
        ASSERT_TRUE(QDir().mkpath(library().folder()));
        ASSERT_TRUE(m_server.isListening());
    }

    void TearDown() override
    {
        AddressAdmission::setLocalAddressesAllowed(false);
        DesktopNotices::install(nullptr);
        TempHomeTest::TearDown();
    }

    // Runs one download of `url` to its end and returns its item as the queue would show it.
    QueueItem download(const QString &url, const QString &tag = QStringLiteral("project"))
    {
        auto item = ImageDownload::makeItem(url, tag);
        EXPECT_TRUE(item);
        if (!item)
            return {};
        auto *job = new ImageDownload(*item, library().log(), library().folder(), library().settings(), &m_owner);
        QSignalSpy finished(job, &ImageDownload::finished);
        job->start();
        EXPECT_TRUE(finished.count() == 1 || finished.wait(kEventLimitMs));
        if (finished.count() != 1)
            return *item;
        EXPECT_EQ(finished.at(0).at(0).value<QUuid>(), item->id);
        finished.at(0).at(1).value<ImageDownloadOutcome>().applyTo(*item);
        return *item;
    }

    QStringList libraryFiles()
    {
        return QDir(library().folder()).entryList(QDir::Files);
    }

    LocalHttpServer m_server;
    QObject m_owner;
};

TEST_F(ImageDownloadTest, MakesAnItemOnlyForAnAddress)
{
    const auto item = ImageDownload::makeItem(QStringLiteral("  https://x.example/a.jpg\n"),
                                              QStringLiteral("label"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->url, QStringLiteral("https://x.example/a.jpg"));
    EXPECT_EQ(item->tag, QStringLiteral("label"));
    EXPECT_EQ(item->quality, QualityChoice::Default);
    EXPECT_EQ(item->state, DownloadState::downloading());
    EXPECT_EQ(item->statusMessage, QStringLiteral("Downloading image..."));
    EXPECT_EQ(item->progress, 0);
    EXPECT_TRUE(item->filename.isEmpty() && item->title.isEmpty() && !item->fileURL);

    EXPECT_FALSE(ImageDownload::makeItem(QStringLiteral(" \n"), {}));
    EXPECT_FALSE(ImageDownload::makeItem(QStringLiteral("https://x.example/a b.jpg"), {}));
}

TEST_F(ImageDownloadTest, SavesLogsAndCompletes)
{
    m_server.setFile(QStringLiteral("/photos/Sunset%20Beach.jpg"), imageBytes, 200, "image/png");
    const QString url = m_server.address(QStringLiteral("/photos/Sunset%20Beach.jpg"));
    FailedDownloadStore::log(url, QStringLiteral("HTTP 500"));
    QSignalSpy completed(&AppBus::shared(), &AppBus::downloadComplete);

    const QueueItem item = download(QStringLiteral(" ") + url + QStringLiteral("\n"));

    const QString hash = ImageURL::shortHash(url);
    const QString name = QStringLiteral("0 - Sunset Beach [%1].jpg").arg(hash);
    const QString path = QDir(library().folder()).filePath(name);
    EXPECT_EQ(item.state, DownloadState::complete());
    EXPECT_EQ(item.progress, 100);
    EXPECT_EQ(item.statusMessage, name);
    EXPECT_EQ(item.filename, name);
    EXPECT_EQ(item.title, QStringLiteral("Sunset Beach"));
    EXPECT_EQ(item.fileURL, QUrl::fromLocalFile(path));
    EXPECT_EQ(readFile(path), imageBytes);
    EXPECT_EQ(libraryFiles(), QStringList{name});

    const QList<LoggedRow> rows = library().log().readEntries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).fields().mid(1),
              QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Sunset Beach"), url, QStringLiteral("NA"), hash, name, QStringLiteral("project"),
                           QString::fromLatin1(QCryptographicHash::hash(
                               imageBytes, QCryptographicHash::Sha256).toHex())}));
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
    EXPECT_TRUE(completed.count() == 1 || completed.wait(kEventLimitMs));
}

TEST_F(ImageDownloadTest, SameAddressTwiceReplacesTheFileAndLogsOnce)
{
    m_server.setFile(QStringLiteral("/a/Harbour.png"), "first");
    const QString url = m_server.address(QStringLiteral("/a/Harbour.png"));
    download(url);
    m_server.setFile(QStringLiteral("/a/Harbour.png"), "second");
    const QueueItem item = download(url);

    EXPECT_EQ(item.state, DownloadState::complete());
    EXPECT_EQ(libraryFiles(), QStringList{item.filename});
    EXPECT_EQ(readFile(item.fileURL->toLocalFile()), "second");
    EXPECT_EQ(library().log().readEntries().size(), 1);
}

TEST_F(ImageDownloadTest, HttpErrorSavesNothingAndRecordsTheFailure)
{
    const QString url = m_server.address(QStringLiteral("/missing.jpg"));
    const QueueItem item = download(url);

    EXPECT_EQ(item.state, DownloadState::error(QStringLiteral("HTTP 404")));
    EXPECT_EQ(item.statusMessage, QStringLiteral("Download failed"));
    EXPECT_TRUE(libraryFiles().isEmpty());
    EXPECT_TRUE(library().log().readEntries().isEmpty());
    const QList<FailedDownload> failed = FailedDownloadStore::load();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).url, url);
    EXPECT_EQ(failed.at(0).error, QStringLiteral("HTTP 404"));
}

TEST_F(ImageDownloadTest, MissingLibraryFolderFailsTheWrite)
{
    m_server.setFile(QStringLiteral("/b/Pier.jpg"), imageBytes);
    ASSERT_TRUE(QDir(library().folder()).removeRecursively());
    const QString url = m_server.address(QStringLiteral("/b/Pier.jpg"));
    const QueueItem item = download(url);

    EXPECT_TRUE(item.state.isError());
    EXPECT_FALSE(item.state.errorMessage().isEmpty());
    EXPECT_EQ(item.statusMessage, QStringLiteral("Download failed"));
    EXPECT_FALSE(QFileInfo::exists(library().folder()));
    EXPECT_TRUE(library().log().readEntries().isEmpty());
    ASSERT_EQ(FailedDownloadStore::load().size(), 1);
    EXPECT_EQ(FailedDownloadStore::load().at(0).error, item.state.errorMessage());
}

TEST_F(ImageDownloadTest, RefusedAddressesFetchNothing)
{
    AddressAdmission::setLocalAddressesAllowed(false);
    const std::pair<QString, QString> cases[] = {
        {m_server.address(QStringLiteral("/a.jpg")), QStringLiteral("Local URLs are not supported")},
        {QStringLiteral("ftp://x.example/a.jpg"), QStringLiteral("Invalid URL")},
        {QStringLiteral("/a.jpg"), QStringLiteral("Invalid URL")},
    };
    for (const auto &[url, message] : cases) {
        const QueueItem item = download(url);
        EXPECT_EQ(item.state, DownloadState::error(message)) << url.toStdString();
        EXPECT_EQ(item.statusMessage, QStringLiteral("Download failed"));
    }
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
    EXPECT_TRUE(libraryFiles().isEmpty());
}

TEST_F(ImageDownloadTest, RedirectsPassTheSameAdmission)
{
    AddressAdmission::setLocalAddressesAllowed(false);
    const QUrl https(QStringLiteral("https://x.example/a.jpg"));
    const std::pair<const char *, const char *> cases[] = {
        {"https://cdn.example/a.jpg", ""},
        {"http://cdn.example/a.jpg", "Insecure redirect"},
        {"ftp://cdn.example/a.jpg", "Insecure redirect"},
        {"https://127.0.0.1/a.jpg", "Local URLs are not supported"},
        {"https://192.168.0.10/a.jpg", "Local URLs are not supported"},
    };
    for (const auto &[target, refusal] : cases)
        EXPECT_EQ(ImageDownload::redirectRefusal(https, QUrl(QString::fromUtf8(target))),
                  QString::fromUtf8(refusal))
            << target;
    EXPECT_EQ(ImageDownload::redirectRefusal(QUrl(QStringLiteral("http://x.example/a")),
                                             QUrl(QStringLiteral("https://cdn.example/a.jpg"))),
              QString());
}

TEST_F(ImageDownloadTest, FollowsAnAdmittedRedirect)
{
    m_server.setRedirect(QStringLiteral("/short/abc"), m_server.address(QStringLiteral("/full/Lake.jpg")));
    m_server.setFile(QStringLiteral("/full/Lake.jpg"), imageBytes);
    const QueueItem item = download(m_server.address(QStringLiteral("/short/abc")));
    EXPECT_EQ(item.state, DownloadState::complete());
    EXPECT_EQ(readFile(item.fileURL->toLocalFile()), imageBytes);
}

TEST_F(ImageDownloadTest, NotifiesOnlyInTheBackground)
{
    m_server.setFile(QStringLiteral("/c/Dunes.jpg"), imageBytes);
    const QString url = m_server.address(QStringLiteral("/c/Dunes.jpg"));
    const QString name = QStringLiteral("0 - Dunes [%1].jpg").arg(ImageURL::shortHash(url));
    struct Case
    {
        bool active;
        bool showTitle;
        QStringList expected;
    };
    const Case cases[] = {
        {true, true, {QStringLiteral("sound Glass")}},
        {false, true, {QStringLiteral("sound Glass"), QStringLiteral("Image saved / ") + name}},
        {false, false, {QStringLiteral("sound Glass"), QStringLiteral("Image saved / ")}},
    };
    for (const Case &c : cases) {
        QStringList record;
        DesktopNotices::install(std::make_unique<RecordingNotices>(c.active, &record));
        settings().setNotificationShowTitle(c.showTitle);
        download(url);
        EXPECT_EQ(record, c.expected);
    }
}
