/*
 * Drives the batch adoption sheet with mouse clicks and key presses while its model scans and
 * adopts files in a temporary home. A test presents a sheet, waits in scanned() until the model
 * has rows and is idle, then turns a row number into a point in the list and clicks there. Results
 * are checked in the widgets, in the model's BatchItem rows and, for some runs, in the log and
 * receipt files on disk. A sheet that goes away leaves its model to finish alone, so tests that
 * follow this keep a QPointer to the model and wait for it to turn null.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "ui/adoption/BatchAdoptView.h"

#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Endpoints.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "ui/adoption/BatchAdoptSheetPresenter.h"
#include "ui/adoption/EvidencePopup.h"

#include "LocalHttpServer.h"
#include "OfflineEndpoints.h"
#include "TempHome.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The ten columns of the log. The row written by the hand-off test has to keep this order, with
// the filename in the eighth place.
const char kHeader[] =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
// Eleven characters, the length of a YouTube video id. It is part of the clip's file name and
// decides how the title look-up answers.
const char kClipId[] = "aBcDeFgHiJk";

// A batch sheet over a fixture folder: a photo, an mp3, a clip whose name holds a video id and a
// stock-named file, with a server on 127.0.0.1 answering the connectivity probe, the title
// look-up (the clip's title) and the stock page (nothing).
class BatchAdoptViewTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>(settings());
        // The overrides are not tied to this object, so TearDown clears them while the server they
        // point to, a member of the fixture, is still alive.
        Endpoints::setOverride(Endpoint::Connectivity, m_server.url(QStringLiteral("/generate_204")));
        Endpoints::setOverride(Endpoint::OEmbed, m_server.url(QStringLiteral("/oembed")));
        Endpoints::setOverride(Endpoint::WatchPage, m_server.url(QStringLiteral("/watch")));
        Endpoints::setOverride(Endpoint::StockAgency, m_server.url(QStringLiteral("/stock")));
        m_server.setFile(QStringLiteral("/generate_204"), {}, 204);
        // The title is given just for a look-up whose url parameter contains the clip's id; other
        // look-ups get a 404 with an empty object.
        m_server.setHandler(QStringLiteral("/oembed"), [](const LocalHttpServer::Request &request) {
            if (!request.queryValue(QStringLiteral("url")).contains(QLatin1String(kClipId)))
                return LocalHttpServer::Response{404, "{}"};
            return LocalHttpServer::Response{
                200, QJsonDocument(QJsonObject{{QStringLiteral("title"), QStringLiteral("Harbour at dawn")}}).toJson()};
        });
        QDir().mkpath(homePath(QStringLiteral("in")));
        m_photo = homePath(QStringLiteral("in/photo.jpg"));
        // A picture that can be decoded, unlike the two text files below that merely carry a
        // movie's extension.
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(m_photo));
        m_song = homePath(QStringLiteral("in/song.mp3"));
        // Makes a fifth of a second of mono silence, about 4410 samples at 22050 a second. The
        // source has no end of its own, so the -t limit is what lets ffmpeg finish. Without ffmpeg
        // at this path the setup fails.
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=22050:cl=mono"), QStringLiteral("-t"), QStringLiteral("0.2"), QStringLiteral("-y"), m_song});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        // The content is plain text, so what the scan learns about this clip has to come from the
        // name: "harbour [aBcDeFgHiJk].mp4".
        m_clip = writeFile(QStringLiteral("in/harbour [%1].mp4").arg(QString::fromUtf8(kClipId)), "not really a movie");
        m_stock = writeFile(QStringLiteral("in/GettyImages-123456789.mp4"), "not really a movie");
    }

    void TearDown() override
    {
        // Overrides and library go before the base class takes down the settings and home that the
        // library was built on.
        Endpoints::clearOverrides();
        m_library.reset();
        TempHomeTest::TearDown();
    }

    // A sheet presented as the presenters do: its close actions ask, the presenter dismisses.
    BatchAdoptView *present(const QStringList &files, AdoptionServices::SingleFileView singleFile = {})
    {
        auto *sheet = new BatchAdoptView(files, {}, AdoptionServices{*m_library, settings(), std::move(singleFile)});
        // Makes an accepted close delete the sheet, which is how the QPointers held by the tests
        // turn null.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // Counts the request first and then grants it. A sheet built without this callback stays
        // open when asked to close, as the Escape test shows.
        sheet->setOnDismiss([this, sheet] {
            ++m_dismissals;
            sheet->dismiss();
        });
        // With both pauses at zero the runs take no longer than the work itself; the mid-run test
        // raises the adoption pause again afterwards.
        sheet->items().setLookupPause(std::chrono::milliseconds(0));
        sheet->items().setAdoptionPause(std::chrono::milliseconds(0));
        sheet->show();
        return sheet;
    }

    // Both conditions are needed: a model that has not listed its files yet has no rows, and one
    // still looking them up is busy. The wait is long because the scan does file and network work.
    static bool scanned(BatchAdoptView *sheet)
    {
        return QTest::qWaitFor([&] { return !sheet->items().items().isEmpty() && !sheet->items().isBusy(); }, 60000);
    }

    // Looks the row up by name so that tests need not rely on the order in which the model lists
    // the files. Returns -1 when no row matches.
    static int rowNamed(BatchAdoptView *sheet, const QString &filename)
    {
        const QList<BatchItem> &items = sheet->items().items();
        for (qsizetype row = 0; row < items.size(); ++row) {
            if (items.at(row).filename == filename)
                return int(row);
        }
        return -1;
    }

    // The click goes to the viewport because an item view receives its mouse events there and
    // visualRect uses the same coordinates. Pending events are handled afterwards, so follow-up
    // work has a chance to run before the caller checks.
    static void clickAt(BatchAdoptView *sheet, const QPoint &at)
    {
        QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    // The point 24 pixels in from the row's left edge lies on the box. It depends on how rows are
    // laid out, so a change there has to be made here too.
    static QPoint checkboxOf(BatchAdoptView *sheet, int row)
    {
        const QRect rect = sheet->list()->visualRect(sheet->items().index(row));
        return QPoint(rect.left() + 24, rect.center().y());
    }

    // 120 pixels in is past the checkbox, on the part of the row whose click opens the single-file
    // view.
    static QPoint rowMiddle(BatchAdoptView *sheet, int row)
    {
        const QRect rect = sheet->list()->visualRect(sheet->items().index(row));
        return QPoint(rect.left() + 120, rect.center().y());
    }

    // Saved for a person to look at when CORVANTIS_SCREENSHOT_DIR names a folder.
    static void keepShot(QWidget &widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            widget.grab().save(QDir(folder).filePath(name));
    }

    // The sheet with its popup drawn where it stands on the screen.
    static void keepShotWithPopup(QWidget &sheet, QWidget &popup, const QString &name)
    {
        const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        const QRect sheetArea(sheet.mapToGlobal(QPoint(0, 0)), sheet.size());
        const QRect popupArea(popup.mapToGlobal(QPoint(0, 0)), popup.size());
        // The smallest area that holds both. A sheet at (100, 100) with a popup at (500, 50) gives
        // a top left corner of (100, 50), so the sheet is drawn at (0, 50) and the popup at (400,
        // 0).
        const QRect both = sheetArea.united(popupArea);
        QPixmap canvas(both.size());
        canvas.fill(Qt::darkGray);
        QPainter painter(&canvas);
        painter.drawPixmap(sheetArea.topLeft() - both.topLeft(), sheet.grab());
        painter.drawPixmap(popupArea.topLeft() - both.topLeft(), popup.grab());
        // Painting has to end before the pixmap is saved.
        painter.end();
        canvas.save(QDir(folder).filePath(name));
    }

    LocalHttpServer m_server;
    QString m_photo;
    QString m_song;
    QString m_clip;
    QString m_stock;
    // Counts how often a sheet made by present() asked to be closed.
    int m_dismissals = 0;
};

} // namespace

// Adopts three files and records what the sheet shows at each step of the run. The scan ticks the
// song and the stock file by itself; with the photo ticked by hand the button offers 3 files.
TEST_F(BatchAdoptViewTest, RunsThroughItsProgressToTheResultLine)
{
    QPointer<BatchAdoptView> sheet = present({m_photo, m_song, m_stock});
    EXPECT_EQ(sheet->headerCountLabel()->text(), QStringLiteral("3 media files found"));
    ASSERT_TRUE(scanned(sheet));
    EXPECT_FALSE(sheet->offlineNotice()->isVisible());
    // A photo without credits waits unticked; the user ticks it.
    const int photo = rowNamed(sheet, QStringLiteral("photo.jpg"));
    // A click toggles the box, so the photo must start unticked for the click below to tick it.
    ASSERT_FALSE(sheet->items().items().at(photo).selected);
    clickAt(sheet, checkboxOf(sheet, photo));
    keepShot(*sheet, QStringLiteral("batch-adopt-scanned.png"));
    ASSERT_TRUE(sheet->adoptButton()->isVisible());
    EXPECT_EQ(sheet->adoptButton()->text(), QStringLiteral("adopt 3 files"));
    EXPECT_TRUE(sheet->renameButton()->isVisible());

    QStringList progress;
    bool buttonsHidden = true;
    // Runs at each change of the count, when the state in mid-run can be seen. The flag stays
    // false once any step has shown a wrong set of buttons, so one check after the run covers all
    // of them.
    auto note = [&] {
        progress << sheet->progressLabel()->text();
        buttonsHidden = buttonsHidden && !sheet->adoptButton()->isVisible() && !sheet->renameButton()->isVisible()
                        && sheet->closeButton()->isVisible() && sheet->progressLine()->isVisible();
    };
    QObject::connect(&sheet->items(), &BatchAdoptModel::processedCountChanged, sheet, note);
    QTest::mouseClick(sheet->adoptButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->items().isProcessing(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->width(), 520);
    // Four texts for three files: the count is signalled as 0 when the run starts and then after
    // each file.
    EXPECT_EQ(progress, QStringList({QStringLiteral("adopting 0/3..."), QStringLiteral("adopting 1/3..."), QStringLiteral("adopting 2/3..."), QStringLiteral("adopting 3/3...")}));
    EXPECT_TRUE(buttonsHidden);
    EXPECT_FALSE(sheet->progressLine()->isVisible());
    EXPECT_TRUE(sheet->resultLabel()->isVisible());
    EXPECT_TRUE(sheet->resultLabel()->text().endsWith(QStringLiteral("(3/3 adopted)"))) << sheet->resultLabel()->text().toStdString();
    keepShot(*sheet, QStringLiteral("batch-adopt-after-run.png"));
    // Nothing is left to adopt: no adopt button, the rename preview stays.
    EXPECT_FALSE(sheet->adoptButton()->isVisible());
    EXPECT_TRUE(sheet->renameButton()->isVisible());
    EXPECT_EQ(sheet->stripLabels().first()->text(), QStringLiteral("3 adopted"));
    delete sheet;
}

// Closes the sheet after the first of three files and checks that the run still completes: three
// log entries and one receipt for the whole run.
TEST_F(BatchAdoptViewTest, ClosingMidRunLeavesTheRowsAndTheReceipt)
{
    QPointer<BatchAdoptView> sheet = present({m_photo, m_song, m_stock});
    ASSERT_TRUE(scanned(sheet));
    clickAt(sheet, checkboxOf(sheet, rowNamed(sheet, QStringLiteral("photo.jpg"))));
    QPointer<BatchAdoptModel> items = &sheet->items();
    // present() set this pause to zero; 200 ms between files leaves time for the sheet to go while
    // files are still waiting.
    items->setAdoptionPause(std::chrono::milliseconds(200));
    // The sheet is the context object, so the connection ends with it and later counts no longer
    // reach this lambda.
    QObject::connect(items, &BatchAdoptModel::processedCountChanged, sheet, [&](int count) {
        if (count == 1 && sheet)
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    });
    QTest::mouseClick(sheet->adoptButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, kEventLimitMs));
    // One request in all: the dismissal that follows the click does not ask a second time.
    EXPECT_EQ(m_dismissals, 1);
    // The model finishes the run on its own, then goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items.isNull(); }, 60000));
    EXPECT_EQ(HistoryEntries::loadEntriesFrom(library().logPath()).size(), 3);
    EXPECT_EQ(QDir(m_library->dataFolder() + QStringLiteral("/adopt_receipts")).entryList(QDir::Files).size(), 1);
}

TEST_F(BatchAdoptViewTest, OfflineShowsTheNoticeAndStillScans)
{
    // Replaces the server addresses from SetUp, and has to do so before the sheet starts its scan.
    pointAdoptionEndpointsNowhere();
    QPointer<BatchAdoptView> sheet = present({m_photo, m_song, m_clip, m_stock});
    // Just shown: the count, no strip, nothing in the footer but "close".
    EXPECT_EQ(sheet->headerCountLabel()->text(), QStringLiteral("4 media files found"));
    // Read before the event loop has run again, so these checks see the sheet as it is straight
    // after show().
    EXPECT_FALSE(sheet->summaryStrip()->isVisible());
    EXPECT_FALSE(sheet->renameButton()->isVisible());
    EXPECT_FALSE(sheet->adoptButton()->isVisible());
    EXPECT_FALSE(sheet->hintLabel()->isVisible());
    // Rows are listed before their checks are done, so this wait ends earlier than scanned() and
    // the picture can catch a scan under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->items().items().isEmpty(); }, kEventLimitMs));
    keepShot(*sheet, QStringLiteral("batch-adopt-scanning.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->offlineNotice()->isVisible(); }, kEventLimitMs));
    ASSERT_TRUE(scanned(sheet));
    // The notice must outlast the scan, not just appear during it.
    EXPECT_TRUE(sheet->offlineNotice()->isVisible());
    EXPECT_TRUE(sheet->summaryStrip()->isVisible());
    keepShot(*sheet, QStringLiteral("batch-adopt-offline.png"));
    delete sheet;
}

// Escape and close() both go through the dismiss callback, and the callback decides. The first
// sheet's callback dismisses it, so it goes; the second one's just counts, so it stays visible.
TEST_F(BatchAdoptViewTest, EscapeAndTheWindowsCloseButtonOnlyAsk)
{
    QPointer<BatchAdoptView> sheet = present({m_photo});
    QPointer<BatchAdoptModel> dismissedItems = &sheet->items();
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(m_dismissals, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, kEventLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismissedItems.isNull(); }, 60000));

    // Built without present(), so it neither dismisses itself nor deletes itself on close, and the
    // test has to delete it.
    auto *kept = new BatchAdoptView({m_photo}, {}, AdoptionServices{*m_library, settings(), {}});
    int asked = 0;
    kept->setOnDismiss([&] { ++asked; });
    kept->show();
    kept->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(kept->isVisible()); // the presenter did not dismiss it
    // Taken before the delete, since the model can no longer be reached through the sheet after
    // it.
    QPointer<BatchAdoptModel> items = &kept->items();
    delete kept;
    // The scan the sheet started finishes on its own, then its model goes; a process that ended
    // first would tear down under its network and file work.
    EXPECT_TRUE(QTest::qWaitFor([&] { return items.isNull(); }, 60000));
}

// Clicks the clip's row, lets a small dialog log the file in place of the user, and checks that
// the sheet takes the file as adopted and unticked when the dialog reports back.
TEST_F(BatchAdoptViewTest, HandOffLeavesTheLoggedFileAdoptedAndUnticked)
{
    QStringList opened;
    QStringList initialURLs;
    // Stands in for the single-file view: it logs the file and ends through its own button.
    auto singleFile = [&](const QString &filename, const QString &, const QString &initialURL,
                          std::function<void()> onDismiss, QWidget *parent) -> QDialog * {
        opened << filename;
        initialURLs << initialURL;
        auto *view = new QDialog(parent);
        // A zero timer runs after this function has returned, so the sheet already has the dialog
        // when onDismiss is called. The name and the callback are copied because the parameters
        // are gone by then, and the dialog as context cancels the timer if it is destroyed first.
        QTimer::singleShot(0, view, [this, filename, onDismiss] {
            // onDismiss carries no result, so this log row is the trace of the adoption: title
            // "t", a web address and the quoted name under the filename column.
            writeFile(m_library->logPath(), QByteArray(kHeader) + "2024-01-01,,,t,https://example.com/x,,,\""
                                                + filename.toUtf8() + "\",,\n");
            onDismiss();
        });
        return view;
    };
    QPointer<BatchAdoptView> sheet = present({m_photo, m_clip}, singleFile);
    ASSERT_TRUE(scanned(sheet));
    const int clip = rowNamed(sheet, QFileInfo(m_clip).fileName());
    ASSERT_GE(clip, 0);
    ASSERT_EQ(sheet->items().items().at(clip).youtubeId, QString::fromUtf8(kClipId));
    ASSERT_FALSE(sheet->items().items().at(clip).alreadyLogged);

    // Must exist before the click, as a spy does not record signals sent earlier.
    QSignalSpy settled(&sheet->sheet(), &BatchAdoptSheetPresenter::handOffSettled);
    clickAt(sheet, rowMiddle(sheet, clip));
    // The hand-off may settle while the click's events are still being handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settled.isEmpty(); }, kEventLimitMs));
    EXPECT_EQ(opened, QStringList{QFileInfo(m_clip).fileName()});
    // The address is the overridden watch page plus "?v=" and the id taken from the file name, so
    // the dialog opens with its URL filled in.
    EXPECT_EQ(initialURLs, QStringList{m_server.address(QStringLiteral("/watch")) + QStringLiteral("?v=") + QString::fromUtf8(kClipId)});
    const BatchItem &item = sheet->items().items().at(clip);
    EXPECT_EQ(item.status, BatchItem::Status::Adopted);
    EXPECT_TRUE(item.alreadyLogged);
    EXPECT_FALSE(item.selected);
    EXPECT_FALSE(sheet->sheet().singleAdoptItem());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->singleFileView(); }, kEventLimitMs));
    delete sheet;
}

// Sets row 0 to each state by hand, since a finished scan has left them behind, and clicks the
// same spot each time.
TEST_F(BatchAdoptViewTest, PendingAndCheckingRowsIgnoreClicks)
{
    int opened = 0;
    auto singleFile = [&](const QString &, const QString &, const QString &, std::function<void()>,
                          QWidget *parent) -> QDialog * {
        ++opened;
        return new QDialog(parent);
    };
    QPointer<BatchAdoptView> sheet = present({m_photo, m_song}, singleFile);
    ASSERT_TRUE(scanned(sheet));
    for (BatchItem::Status status : {BatchItem::Status::Pending, BatchItem::Status::Checking}) {
        sheet->items().updateItem(0, [status](BatchItem &item) { item.status = status; });
        clickAt(sheet, rowMiddle(sheet, 0));
        EXPECT_EQ(opened, 0) << qPrintable(toString(status));
    }
    // The counter-check: the same click opens the view once the row needs a URL, so the zeros
    // above do not come from a click that missed.
    sheet->items().updateItem(0, [](BatchItem &item) { item.status = BatchItem::Status::NeedsURL; });
    clickAt(sheet, rowMiddle(sheet, 0));
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(sheet->singleFileView());
    // Closed without its own buttons: nothing else happens.
    sheet->singleFileView()->reject();
    // reject() skips onDismiss, yet the sheet must still forget which item it had handed over.
    EXPECT_FALSE(sheet->sheet().singleAdoptItem());
    delete sheet;
}

TEST_F(BatchAdoptViewTest, CheckboxTicksOnlyAdoptableRows)
{
    QPointer<BatchAdoptView> sheet = present({m_photo, m_song});
    ASSERT_TRUE(scanned(sheet));
    // Computed once and used for each click, which relies on row 0 staying in its place.
    const QPoint box = checkboxOf(sheet, 0);
    ASSERT_TRUE(sheet->items().items().at(0).canAdopt());
    ASSERT_FALSE(sheet->items().items().at(0).selected);
    // The one file is the song, ticked by the scan; ticking the photo makes it 2 and unticking
    // brings it back to 1.
    EXPECT_EQ(sheet->adoptButton()->text(), QStringLiteral("adopt 1 file"));
    clickAt(sheet, box);
    EXPECT_TRUE(sheet->items().items().at(0).selected);
    EXPECT_EQ(sheet->adoptButton()->text(), QStringLiteral("adopt 2 files"));
    clickAt(sheet, box);
    EXPECT_FALSE(sheet->items().items().at(0).selected);
    EXPECT_EQ(sheet->adoptButton()->text(), QStringLiteral("adopt 1 file"));
    // Leaves the box ticked, so the last check can tell a kept tick from a cleared one.
    clickAt(sheet, box);
    // Once it cannot be adopted, the box is gone and the tick stays as it was.
    sheet->items().updateItem(0, [](BatchItem &item) { item.alreadyLogged = true; });
    // Goes straight to the model, which has to refuse the change itself and say so by returning
    // false.
    EXPECT_FALSE(sheet->items().setData(sheet->items().index(0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(sheet->items().items().at(0).selected);
    delete sheet;
}

// One popup serves all rows: the same button opens and closes it, and another row's button moves
// it there with a single click. The widget and the presenter's evidenceItemId are compared after
// each step so that the two cannot drift apart.
TEST_F(BatchAdoptViewTest, InfoButtonOpensClosesAndMovesThePopup)
{
    QPointer<BatchAdoptView> sheet = present({m_photo, m_clip});
    ASSERT_TRUE(scanned(sheet));
    const QUuid first = sheet->items().items().at(0).id;
    const QUuid second = sheet->items().items().at(1).id;
    // A popup that exists but is hidden counts as none, so closing may either hide or destroy it.
    auto popupFor = [&]() -> std::optional<QUuid> {
        if (!sheet->evidencePopup() || !sheet->evidencePopup()->isVisible())
            return std::nullopt;
        return sheet->evidencePopup()->itemId();
    };

    clickAt(sheet, sheet->infoButtonRect(0).center());
    EXPECT_EQ(popupFor(), first);
    EXPECT_EQ(sheet->sheet().evidenceItemId(), first);
    EXPECT_EQ(sheet->evidencePopup()->width(), 360);
    keepShotWithPopup(*sheet, *sheet->evidencePopup(), QStringLiteral("batch-adopt-evidence.png"));

    clickAt(sheet, sheet->infoButtonRect(0).center());
    EXPECT_EQ(popupFor(), std::nullopt);
    EXPECT_EQ(sheet->sheet().evidenceItemId(), std::nullopt);

    clickAt(sheet, sheet->infoButtonRect(0).center());
    EXPECT_EQ(popupFor(), first);
    clickAt(sheet, sheet->infoButtonRect(1).center());
    EXPECT_EQ(popupFor(), second);
    EXPECT_EQ(sheet->sheet().evidenceItemId(), second);
    delete sheet;
}

TEST_F(BatchAdoptViewTest, ListModelPassesTheModelTester)
{
    QPointer<BatchAdoptView> sheet = present({m_photo, m_song, m_clip, m_stock});
    // Attached before the event loop runs, so it also watches the rows as the scan adds and
    // changes them. In Fatal mode a broken model rule ends the test program at once.
    QAbstractItemModelTester tester(&sheet->items(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(scanned(sheet));
    // Tries each row, whether or not it accepts the change. The return value is ignored, since the
    // tester is what judges the signals.
    for (int row = 0; row < sheet->items().rowCount(); ++row)
        sheet->items().setData(sheet->items().index(row), Qt::Unchecked, Qt::CheckStateRole);
    delete sheet;
}
