/*
 * Exercises the credits sheet from the entries it is given to the text that leaves it. The format
 * and style pickers change the presenter, the presenter makes the preview, and copying and saving
 * hand out exactly that preview. The clock, the time the copied label stays and the file dialog's
 * answer are set by the tests, so names and waits are predictable. Only cancel closes the sheet; a
 * copy, a save and a failed save leave it open.
 */
#include "WaitFor.h"
#include "TempHome.h"

#include "core/base/DiagnosticsManager.h"
#include "ui/report/AttributionExportView.h"
#include "ui/widgets/FileDialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using CreditsText::CitStyle;
using CreditsText::CreditFormat;

namespace {

// Title and id are what differ between entries; the address and file name are built from them, so
// "Pier" with id 1 gets "Pier.mp4".
HistoryEntry entry(const QString &title, const QString &videoId)
{
    HistoryEntry e;
    e.date = QStringLiteral("2024-03-05 14:20");
    e.username = QStringLiteral("@ann");
    e.displayName = QStringLiteral("Ann Lee");
    e.title = title;
    e.url = QStringLiteral("https://vimeo.com/") + videoId;
    e.uploadDate = QStringLiteral("2023-11-09");
    e.videoId = videoId;
    e.filename = title + QStringLiteral(".mp4");
    e.platform = QStringLiteral("Vimeo");
    return e;
}

// Given in the system's own zone, so that local time reads 21:07 wherever the tests run.
const QDateTime fixedNow(QDate(2026, 12, 13), QTime(21, 7), QTimeZone::systemTimeZone());

AttributionExportPresenter::Services services(int copiedMs = 2000)
{
    AttributionExportPresenter::Services s;
    s.clock = [] { return fixedNow; };
    // How long the copy button keeps its "copied!" text; a test that waits for the reset passes a
    // smaller value.
    s.copiedMs = copiedMs;
    return s;
}

class AttributionExportTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        // The prepared answer is static and outlives the test, so one that was not used up would
        // otherwise be taken by a later test's dialog.
        FileDialogs::setNextAnswerForTesting(std::nullopt);
        TempHomeTest::TearDown();
    }

    // Goes through the real button, so the picker's connections are tested too. The id must exist
    // in the group, because button() returns null for an unknown one.
    static void click(QButtonGroup *group, int id) { group->button(id)->click(); }
};

} // namespace

TEST_F(AttributionExportTest, CountLine)
{
    const struct
    {
        QList<HistoryEntry> entries;
        const char *expected;
    } cases[] = {
        {{entry(QStringLiteral("Pier"), QStringLiteral("1"))}, "1 source selected"},
        {{entry(QStringLiteral("Pier"), QStringLiteral("1")), entry(QStringLiteral("Dusk"), QStringLiteral("2"))},
         "2 sources selected"},
        {{}, "0 sources selected"},
    };
    for (const auto &c : cases) {
        AttributionExportView sheet(c.entries, DiagnosticsManager::shared(), services());
        EXPECT_EQ(sheet.countLabel()->text(), QString::fromUtf8(c.expected));
    }
}

TEST_F(AttributionExportTest, FormatsAndTheStyleRowKeepingItsStyle)
{
    const QList<HistoryEntry> entries{entry(QStringLiteral("Pier"), QStringLiteral("1")),
                                      entry(QStringLiteral("Dusk"), QStringLiteral("2"))};
    AttributionExportView sheet(entries, DiagnosticsManager::shared(), services());
    sheet.show();
    AttributionExportPresenter &model = *sheet.presenter();
    // Reads the text widget and not the presenter, so a preview that is computed but not shown
    // would fail.
    const auto shown = [&] { return sheet.previewText()->toPlainText(); };

    // A new sheet starts with the source list, MLA kept in reserve.
    EXPECT_EQ(model.format(), CreditFormat::Youtube);
    EXPECT_FALSE(sheet.styleRow()->isVisible());
    EXPECT_EQ(shown(), CreditsText::formatYouTube(entries));

    click(sheet.formatPicker(), 1);
    // The formal text depends on the moment it is made, so the expected text is built with the
    // same fixed time.
    EXPECT_EQ(shown(), CreditsText::formatFormal(entries, fixedNow));
    EXPECT_FALSE(sheet.styleRow()->isVisible());

    click(sheet.formatPicker(), 2);
    EXPECT_TRUE(sheet.styleRow()->isVisible());
    // The style row opens on its first button, MLA, although nobody has picked a style yet.
    EXPECT_TRUE(sheet.stylePicker()->button(0)->isChecked());
    EXPECT_EQ(shown(), CreditsText::formatCitations(entries, CitStyle::Mla, {}));
    click(sheet.stylePicker(), 2);
    EXPECT_EQ(shown(), CreditsText::formatCitations(entries, CitStyle::Apa, {}));

    // Away and back: the style row hides, then returns on the style chosen before.
    click(sheet.formatPicker(), 0);
    EXPECT_FALSE(sheet.styleRow()->isVisible());
    click(sheet.formatPicker(), 2);
    EXPECT_TRUE(sheet.styleRow()->isVisible());
    // The presenter and the button must agree: the chosen APA is kept while another format is
    // shown, and not reset to MLA.
    EXPECT_EQ(model.citStyle(), CitStyle::Apa);
    EXPECT_TRUE(sheet.stylePicker()->button(2)->isChecked());
    EXPECT_EQ(shown(), CreditsText::formatCitations(entries, CitStyle::Apa, {}));
}

TEST_F(AttributionExportTest, CopyPutsThePreviewOnTheClipboardAndTheLabelResets)
{
    const QList<HistoryEntry> entries{entry(QStringLiteral("Pier"), QStringLiteral("1"))};
    // 300 ms in place of the 2000 ms default keeps the wait for the label short.
    AttributionExportView sheet(entries, DiagnosticsManager::shared(), services(300));
    sheet.show();
    sheet.presenter()->setFormat(CreditFormat::Academic);
    // A known text beforehand proves that the click replaced it; otherwise text left by an earlier
    // copy could pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    EXPECT_EQ(sheet.copyButton()->text(), QStringLiteral("copy to clipboard"));
    sheet.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet.presenter()->preview());
    EXPECT_EQ(sheet.copyButton()->text(), QStringLiteral("copied!"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.copyButton()->text() == QLatin1String("copy to clipboard"); }, kEventLimitMs));
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(AttributionExportTest, SaveProposesTheNameAtTheClockAndWritesThePreview)
{
    const QList<HistoryEntry> entries{entry(QStringLiteral("Pier"), QStringLiteral("1"))};
    AttributionExportView sheet(entries, DiagnosticsManager::shared(), services());
    sheet.show();
    sheet.presenter()->setFormat(CreditFormat::Formal);
    const QString target = homePath(QStringLiteral("credits.txt"));
    // Attached before the click, or a quick save could signal before anyone listens.
    QSignalSpy saved(sheet.presenter(), &AttributionExportPresenter::saved);
    // Must be set before the click, because the save button asks for the path at once and takes
    // this answer instead of showing a dialog.
    FileDialogs::setNextAnswerForTesting(target);
    sheet.saveButton()->click();

    // The proposed name comes from the injected clock: 13 December 2026 at 21:07 gives
    // "2026-12-13-2107".
    EXPECT_EQ(FileDialogs::lastAskedForTesting().proposedName, QStringLiteral("credits-2026-12-13-2107.txt"));
    EXPECT_TRUE(FileDialogs::lastAskedForTesting().nameFilter.contains(QStringLiteral("*.txt")));
    // The write may finish, and its signal arrive, before the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty(); }, kEventLimitMs));
    // Compared as bytes, so the file has to hold the preview in UTF-8 with nothing added.
    EXPECT_EQ(readFile(target), sheet.presenter()->preview().toUtf8());
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(AttributionExportTest, FailedSaveWarnsAndTheSheetStaysOpen)
{
    AttributionExportView sheet({entry(QStringLiteral("Pier"), QStringLiteral("1"))}, DiagnosticsManager::shared(), services());
    sheet.show();
    // Tests run as root, so an unwritable folder is no test: a regular file stands where the
    // folder should be.
    const QString notAFolder = writeFile(QStringLiteral("not-a-folder"), "x");
    QSignalSpy warnings(sheet.presenter(), &AttributionExportPresenter::warningRaised);
    QSignalSpy saved(sheet.presenter(), &AttributionExportPresenter::saved);
    FileDialogs::setNextAnswerForTesting(notAFolder + QStringLiteral("/credits.txt"));
    sheet.saveButton()->click();

    // Waits for either outcome, so that a save which wrongly succeeds ends the wait at once and is
    // reported by the next check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.isEmpty() || !saved.isEmpty(); }, kEventLimitMs));
    EXPECT_TRUE(saved.isEmpty());
    // An assertion and not an expectation, since the lines below read the first warning.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0).at(0).toString(), QStringLiteral("the credits were not saved"));
    EXPECT_TRUE(warnings.at(0).at(1).toString().contains(QStringLiteral("credits.txt")));
    // The message box is looked up among the sheet's children, so it has to be created with the
    // sheet as its parent.
    const auto *box = sheet.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("credits.txt")));
    EXPECT_TRUE(sheet.isVisible());
    bool logged = false;
    // The diagnostics manager is shared, so other events may stand around this one and the whole
    // list is searched.
    for (const auto &event : DiagnosticsManager::shared().recentEvents())
        logged = logged || event.persisted.message == QLatin1String("credits file not written");
    EXPECT_TRUE(logged);
}

TEST_F(AttributionExportTest, CancelClosesWithoutCopyingOrSaving)
{
    AttributionExportView sheet({entry(QStringLiteral("Pier"), QStringLiteral("1"))}, DiagnosticsManager::shared(), services());
    sheet.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
    // The text put there beforehand is untouched, so cancelling copied nothing.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}
