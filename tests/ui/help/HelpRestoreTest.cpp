/*
 * Runs the restore of a history backup through the help page, from the button over the sheet to
 * the bytes of the log file. Each test writes its backups and log into a temporary home, opens the
 * sheet and presses one of its buttons. The restore works in the background, so outcomes are
 * awaited: success closes the sheet, failure changes the result line and keeps the sheet. The
 * buttons follow the listing, newest first, and the tests pick a backup by that index.
 */
#include "../../core/download/QStringPrinter.h"
#include "core/base/Defaults.h"
#include "core/media/BackupManager.h"
#include "core/records/Library.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpView.h"
#include "ui/help/RestoreBackupPresenter.h"
#include "ui/help/RestoreBackupView.h"
#include "ui/help/RestoreEntry.h"
#include "ui/history/HistoryListModel.h"
#include "ui/widgets/MainStyle.h"

#include "TempHome.h"
#include "WaitFor.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Ten columns; the rows built below must have the same number of fields in the same order.
const QByteArray header =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

// One arg call fills all three places marked %1. "Older0001" becomes the end of the URL, the video
// id and the file name "clip Older0001.mp4". The empty field before the hash is the project tag.
QByteArray row(const QString &videoId)
{
    return QStringLiteral("2026-03-01 09:00,h,N,T,https://a.example/%1,20260301,%1,clip %1.mp4,,abc\n")
        .arg(videoId)
        .toUtf8();
}

// Built from the manager's own prefix, stamp format and suffix, so that the listing recognises the
// file and reads the time back from its name.
QString backupName(const QDateTime &time)
{
    return BackupManager::logBackupPrefix + time.toString(BackupManager::stampFormat) + BackupManager::logBackupSuffix;
}

// Must match the sheet's wording exactly, as the tests search for it as a whole label. In an
// English locale 2 March 2026, 9:41, reads "Mar 2, 2026 at 9:41 AM".
QString dateText(const QDateTime &time)
{
    return QLocale().toString(time, QStringLiteral("MMM d, yyyy 'at' h:mm AP"));
}

// The texts keep the order in which the labels are found, which the test for newest-first listing
// relies on.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// Owns its library, so the view and the library can be taken down in a set order.
class HelpRestoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>(settings());
        HelpPageServices services;
        auto *model = new HelpPagePresenter(*m_library, settings(), services);
        model->setScrollDelay(0);
        m_view = std::make_unique<HelpView>(model);
        m_view->resize(440, 560);
        m_view->show();
    }

    // Reverse of the set-up: the presenter was built on this library, so the view has to go before
    // it, and both before the temporary home.
    void TearDown() override
    {
        m_view.reset();
        m_library.reset();
        TempHomeTest::TearDown();
    }

    // A failed assertion leaves only this helper, not the calling test. The file is closed when it
    // goes out of scope, so the bytes are written before the sheet lists them.
    void putBackup(const QDateTime &time, const QByteArray &bytes) const
    {
        QDir().mkpath(BackupManager::backupDir());
        QFile file(BackupManager::backupDir() + u'/' + backupName(time));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    RestoreEntry *entry() const { return m_view->restoreEntry(); }

    // Presses "restore from backup..." and waits for the sheet, which opens with the list.
    RestoreBackupView *openSheet() const
    {
        entry()->button()->click();
        // Running out of time is noted as a failure but does not stop here; the null then returned
        // is caught by the caller's assertion.
        EXPECT_TRUE(waitFor([this] { return entry()->sheet() != nullptr; }));
        return entry()->sheet();
    }

    // Success and failure differ in colour as well as wording, so the tests read the colour from
    // the label's palette.
    QColor resultColor() const { return entry()->resultLine()->palette().color(QPalette::WindowText); }

    std::unique_ptr<HelpView> m_view;
};

// With an empty listing, cancel is the only push button in the sheet, and using it leaves no
// result behind.
TEST_F(HelpRestoreTest, WithoutBackupsTheSheetOffersOnlyCancel)
{
    RestoreBackupView *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->width(), 380);
    EXPECT_TRUE(labelTexts(sheet).contains(QStringLiteral("no backups found")));
    EXPECT_TRUE(sheet->restoreButtons().isEmpty());
    EXPECT_EQ(sheet->findChildren<QPushButton *>(), QList<QPushButton *>{sheet->cancelButton()});

    sheet->cancelButton()->click();
    EXPECT_TRUE(waitFor([this] { return entry()->sheet() == nullptr; }));
    EXPECT_FALSE(m_view->presenter()->restoreResult());
    EXPECT_TRUE(entry()->resultLine()->isHidden());
}

// Follows a successful restore to its end: the file, the result line and a history model that was
// already open.
TEST_F(HelpRestoreTest, ARestoreReplacesTheLogClosesTheSheetAndTheHistoryShowsItsRows)
{
    QDir().mkpath(m_library->dataFolder());
    QFile log(m_library->logPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(header + row(QStringLiteral("Current01")));
    // Closed before the model is built, so that the row is on disk when the model reads it.
    log.close();
    HistoryListModel history(*m_library);
    // Starting from one loaded row makes the later change to two rows attributable to the restore.
    ASSERT_TRUE(waitFor([&history] { return history.entries().size() == 1; }));

    const QDateTime first(QDate(2026, 3, 1), QTime(9, 41));
    const QDateTime second(QDate(2026, 3, 2), QTime(9, 41));
    const QByteArray chosen = header + row(QStringLiteral("Restored1")) + row(QStringLiteral("Restored2"));
    putBackup(first, header + row(QStringLiteral("Older0001")));
    putBackup(second, chosen);

    RestoreBackupView *sheet = openSheet();
    ASSERT_TRUE(sheet);
    const QStringList texts = labelTexts(sheet);
    EXPECT_LT(texts.indexOf(dateText(second)), texts.indexOf(dateText(first)));
    // The counts leave out the header line: the newer backup has two rows, the older one. The
    // wording stays "1 downloads".
    EXPECT_TRUE(texts.contains(QStringLiteral("2 downloads")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1 downloads")));
    ASSERT_EQ(sheet->restoreButtons().size(), 2);

    // Index 0 is the newest backup, the one from 2 March that holds the two restored rows.
    sheet->restoreButtons().at(0)->click();
    // The restore runs off the GUI thread; nothing can be pressed meanwhile.
    EXPECT_FALSE(sheet->restoreButtons().at(1)->isEnabled());
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    ASSERT_TRUE(waitFor([this] { return entry()->sheet() == nullptr; }));

    // Compared byte for byte: the backup replaces the log and is not merged with the current row.
    EXPECT_EQ(TempHomeTest::readFile(m_library->logPath()), chosen);
    EXPECT_EQ(m_view->presenter()->restoreResult(), QStringLiteral("history restored from ") + dateText(second));
    EXPECT_EQ(entry()->resultLine()->text(), QStringLiteral("history restored from ") + dateText(second));
    EXPECT_FALSE(entry()->resultLine()->isHidden());
    EXPECT_EQ(resultColor(), MainStyle::color(entry()->resultLine(), MainStyle::Tone::Green));
    // The model follows the change with a delay of its own, so its rows are awaited. The first id
    // is checked too, as the count alone would not show where the rows came from.
    EXPECT_TRUE(waitFor([&history] {
        return history.entries().size() == 2 && history.entries().constFirst().videoId.startsWith(u"Restored");
    }));
}

// Restores once with success, then again from a file deleted while the sheet is open, and checks
// that the failure alters nothing but the result line.
TEST_F(HelpRestoreTest, ABackupGoneSinceTheListingFailsAndTheSheetStaysAsItWas)
{
    const QDateTime first(QDate(2026, 3, 1), QTime(9, 41));
    const QDateTime second(QDate(2026, 3, 2), QTime(9, 41));
    putBackup(first, header + row(QStringLiteral("Older0001")));
    putBackup(second, header + row(QStringLiteral("Newer0001")));
    QDir().mkpath(m_library->dataFolder());
    QFile log(m_library->logPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(header + row(QStringLiteral("Current01")));
    log.close();

    // A success first, then the failure turns the line from green to orange.
    RestoreBackupView *sheet = openSheet();
    ASSERT_TRUE(sheet);
    // Of two backups, index 1 is the older one, from 1 March.
    sheet->restoreButtons().at(1)->click();
    ASSERT_TRUE(waitFor([this] { return entry()->sheet() == nullptr; }));
    EXPECT_EQ(resultColor(), MainStyle::color(entry()->resultLine(), MainStyle::Tone::Green));
    // Kept as the reference for the last check, since the failed attempt must leave exactly these
    // bytes.
    const QByteArray restored = TempHomeTest::readFile(m_library->logPath());

    sheet = openSheet();
    ASSERT_TRUE(sheet);
    // The replaced log was kept: it is the newest backup now.
    ASSERT_EQ(sheet->restoreButtons().size(), 3);
    // The kept log now sits at index 0, which moves the 2 March backup to index 1 and the older
    // one to 2. The file removed here is thus the one whose button is pressed next.
    ASSERT_TRUE(QFile::remove(BackupManager::backupDir() + u'/' + backupName(second)));
    sheet->restoreButtons().at(1)->click();
    // The sheet stays open on failure, so the text is the sign to wait for. "history restored
    // from" contains "restored", while "restore failed" does not.
    ASSERT_TRUE(waitFor([this] { return !entry()->resultLine()->text().contains(u"restored"); }));

    EXPECT_EQ(entry()->resultLine()->text(), QStringLiteral("restore failed. the backup file may be damaged."));
    EXPECT_EQ(resultColor(), MainStyle::color(entry()->resultLine(), MainStyle::Tone::Orange));
    EXPECT_EQ(entry()->sheet(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The list is not read again after the failure: the row of the deleted file is still shown and
    // its button can be pressed once more.
    EXPECT_EQ(sheet->restoreButtons().size(), 3);
    EXPECT_TRUE(labelTexts(sheet).contains(dateText(second)));
    EXPECT_TRUE(sheet->restoreButtons().at(1)->isEnabled());
    EXPECT_EQ(TempHomeTest::readFile(m_library->logPath()), restored);
}
