/*
 * Drives the rename preview dialog over a real batch model and real files in a temporary home
 * folder. The fixture scans five files, gives them looked-up titles and prepares the rename
 * candidates; the tests then click the dialog's boxes and buttons. Effects are checked on three
 * levels: the button text and state, the model's candidates and receipt, and the file names on
 * disk. The dialog refers to the model it is given, and a newly prepared preview reaches it while
 * it is open.
 */
#include "WaitFor.h"

#include "ui/adoption/RenamePreviewSheet.h"

#include "core/base/Defaults.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Endpoints.h"
#include "core/records/Library.h"

#include "OfflineEndpoints.h"
#include "TempHome.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three files known by a video id and a looked-up title (each renamed), a stock file (blocked)
// and a file whose name stays.
class RenamePreviewSheetTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the library is built on its settings, and the
        // endpoints are redirected before the model exists, so the scan already runs against the
        // redirected ones.
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>(settings());
        pointAdoptionEndpointsNowhere();
        const QStringList names{QStringLiteral("@chan - one [aaaaaaaaaaa].mp4"), QStringLiteral("two [bbbbbbbbbbb].mp4"),
                                QStringLiteral("three [ccccccccccc].mp4"), QStringLiteral("GettyImages-123456789.mp4"), QStringLiteral("holiday.mov")};
        QStringList files;
        for (const QString &name : names)
            files << writeFile(QStringLiteral("in/") + name, "not really a movie");
        m_model = std::make_unique<BatchAdoptModel>(files, *m_library);
        m_model->setLookupPause(std::chrono::milliseconds(0));
        QFuture<void> scan = m_model->scanFiles();
        // qWaitFor keeps the event loop running while it polls, so work that the scan posts to
        // this thread can still complete. If the limit passes, the assertion ends SetUp and the
        // test body is skipped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scan.isFinished(); }, kEventLimitMs));
        const QStringList titles{QStringLiteral("First: a/b"), QStringLiteral("Second"), QStringLiteral("Third?"), QStringLiteral("Harbour"), QStringLiteral("")};
        const QStringList ids{QStringLiteral("aaaaaaaaaaa"), QStringLiteral("bbbbbbbbbbb"), QStringLiteral("ccccccccccc"), QStringLiteral(""), QStringLiteral("")};
        // Titles and ids are matched to the files by position, so the three lists must keep the
        // same order and length. They are written after the scan, so its results cannot replace
        // them, and before the preview, which is worked out from them.
        for (int row = 0; row < names.size(); ++row) {
            m_model->updateItem(row, [&](BatchItem &item) {
                item.youtubeTitle = titles[row];
                item.youtubeId = ids[row];
            });
        }
        m_model->prepareRenamePreview();
    }
    void TearDown() override
    {
        // The model was built on a reference to the library, so it is destroyed first; the
        // temporary home goes last.
        m_model.reset();
        m_library.reset();
        Endpoints::clearOverrides();
        TempHomeTest::TearDown();
    }

    // Saved for a person to look at when CORVANTIS_SCREENSHOT_DIR names a folder.
    static void keepShot(QWidget &widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            widget.grab().save(QDir(folder).filePath(name));
    }

    static QStringList labelTexts(const QWidget &widget)
    {
        QStringList texts;
        for (const QLabel *label : widget.findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    std::unique_ptr<BatchAdoptModel> m_model;
};

} // namespace

TEST_F(RenamePreviewSheetTest, TicksFollowTheModelAndApplyRenamesTheTickedFiles)
{
    RenamePreviewSheet sheet(*m_model);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, kEventLimitMs));

    // Only the first three rows can be renamed, and they start ticked. The other two have a null
    // box instead of being left out, so an index into the boxes is still the row number.
    EXPECT_EQ(sheet.applyButton()->text(), QStringLiteral("apply 3 renames"));
    EXPECT_TRUE(sheet.applyButton()->isEnabled());
    ASSERT_EQ(sheet.checkBoxes().size(), 5);
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(sheet.checkBoxes()[row], nullptr);
        EXPECT_TRUE(sheet.checkBoxes()[row]->isChecked());
    }
    EXPECT_EQ(sheet.checkBoxes()[3], nullptr);
    EXPECT_EQ(sheet.checkBoxes()[4], nullptr);
    const QStringList texts = labelTexts(sheet);
    // The title "First: a/b" loses its colon and slash in the file name, while the channel prefix
    // and the bracketed id of the old name are kept.
    EXPECT_TRUE(texts.contains(QStringLiteral("@chan - First a b [aaaaaaaaaaa].mp4")));
    EXPECT_TRUE(texts.contains(QStringLiteral("blocked: stock/wire/handout files are never renamed")));
    EXPECT_TRUE(texts.contains(QStringLiteral("no rename needed")));
    keepShot(sheet, QStringLiteral("rename-preview-3.png"));

    // Clicking goes through the same signals as a user would, so this also shows that unticking
    // reaches the model's candidates.
    for (int row = 0; row < 3; ++row)
        sheet.checkBoxes()[row]->click();
    EXPECT_EQ(sheet.applyButton()->text(), QStringLiteral("apply 0 renames"));
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    EXPECT_EQ(sheet.selectedCount(), 0);
    for (const BatchRename::RenameCandidate &candidate : m_model->renameCandidates())
        EXPECT_FALSE(candidate.selected);
    keepShot(sheet, QStringLiteral("rename-preview-0.png"));

    sheet.checkBoxes()[1]->click();
    EXPECT_EQ(sheet.applyButton()->text(), QStringLiteral("apply 1 rename"));
    // Only the second row is ticked, so one file gets its new name on disk and in the model, and
    // the first keeps its old one despite having a candidate.
    sheet.applyButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m_model->receiptStatus(), QStringLiteral("renamed 1 file"));
    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/Second [bbbbbbbbbbb].mp4"))));
    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/@chan - one [aaaaaaaaaaa].mp4"))));
    EXPECT_EQ(m_model->items()[1].filename, QStringLiteral("Second [bbbbbbbbbbb].mp4"));
}

TEST_F(RenamePreviewSheetTest, CancelRenamesNothing)
{
    RenamePreviewSheet sheet(*m_model);
    sheet.show();
    sheet.cancelButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_TRUE(m_model->receiptStatus().isEmpty());
    // Still five files in the folder, so nothing was added or removed either.
    EXPECT_EQ(QDir(homePath(QStringLiteral("in"))).entryList(QDir::Files).size(), 5);
    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/two [bbbbbbbbbbb].mp4"))));
}

TEST_F(RenamePreviewSheetTest, ANewPreviewRebuildsTheRows)
{
    RenamePreviewSheet sheet(*m_model);
    sheet.checkBoxes()[0]->click();
    EXPECT_EQ(sheet.applyButton()->text(), QStringLiteral("apply 2 renames"));
    // Preparing again while the sheet exists discards the unticked choice: the count goes from 2
    // back to 3. The box is then fetched afresh, not reused from before the rebuild.
    m_model->prepareRenamePreview();
    EXPECT_EQ(sheet.applyButton()->text(), QStringLiteral("apply 3 renames"));
    ASSERT_NE(sheet.checkBoxes()[0], nullptr);
    EXPECT_TRUE(sheet.checkBoxes()[0]->isChecked());
}
