/*
 * Drives the proxy pane through its real widgets on a library folder below the temporary home, and
 * checks what the presenter reports against what labels, buttons and the disk show. Proxy files
 * are laid first, then shownPane() builds the pane and returns once a count has been announced;
 * files changed later need recount() before the numbers are read. Opening a folder or the history
 * ends in callbacks that record into the fixture, where the tests read the outcome.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "ui/settings/ProxyPanePresenter.h"
#include "ui/settings/ProxySettingsView.h"

#include "TempHome.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ProxyPaneTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        // The presenter works on settings() and on lambdas that capture this fixture, so the pane
        // goes before the base class takes down what it set up.
        pane.reset();
        TempHomeTest::TearDown();
    }

    QString library() const { return homePath(QStringLiteral("library")); }
    QString proxies() const { return library() + QStringLiteral("/_proxies"); }

    // A file of the given size below the proxy folder (sparse: only its length counts).
    void proxyFile(const QString &relative, qint64 size) const
    {
        const QString path = proxies() + QLatin1Char('/') + relative;
        // Opening a file creates no folders, so the parents of a name like "day
        // 1/clip_proxy_high.mp4" are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed ASSERT leaves only this helper: the test is marked failed but runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    // Each call replaces the pane, so a reference returned earlier must not be used after the next
    // call.
    ProxyPanePresenter &shownPane()
    {
        pane = std::make_unique<ProxySettingsView>(
            new ProxyPanePresenter(settings(), [this] { return library(); }), [this] { ++historyOpened; });
        // The opener is in place before any click. It notes the folder in both cases and calls
        // notShown only when openerAnswers is false, which plays a desktop unable to show it.
        pane->presenter()->setFolderOpener([this](const QString &folder, std::function<void()> notShown) {
            opened.append(folder);
            if (!openerAnswers)
                notShown();
        });
        // The spy must listen before show(): a count announced during show() would otherwise be
        // missed, and wait(), which sees only later signals, would run to its limit.
        QSignalSpy counted(pane->presenter(), &ProxyPanePresenter::changed);
        pane->show(); // comes into view: counts
        // EXPECT, not ASSERT, because ASSERT returns without a value and this function has to
        // return a reference.
        EXPECT_TRUE(!counted.isEmpty() || counted.wait(kEventLimitMs));
        return *pane->presenter();
    }
    // Counts again and waits until the walk has answered.
    void recount()
    {
        QSignalSpy counted(pane->presenter(), &ProxyPanePresenter::changed);
        pane->presenter()->refreshProxyStats();
        ASSERT_TRUE(!counted.isEmpty() || counted.wait(kEventLimitMs));
    }
    template <typename T>
    T *find(const QString &name) const
    {
        return pane->findChild<T *>(name);
    }

    std::unique_ptr<ProxySettingsView> pane;
    QStringList opened;
    bool openerAnswers = true;
    int historyOpened = 0;
};

TEST_F(ProxyPaneTest, SizeStringsInBinaryMegabytesAndGigabytes)
{
    // The unit is chosen from the byte count before rounding: one byte short of a gigabyte still
    // reads in MB and rounds up to 1024. In the last case the LL suffix keeps the product by 5
    // from overflowing an int, and multiplying before halving keeps it exact.
    const std::pair<qint64, const char *> cases[] = {
        {0, "< 1 MB"},
        {512 * 1024, "< 1 MB"},
        {1048576, "1 MB"},
        {1048576LL * 42, "42 MB"},
        {1073741824LL - 1, "1024 MB"},
        {1073741824LL, "1.0 GB"},
        {1073741824LL * 5 / 2, "2.5 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(ProxyPanePresenter::sizeString(bytes), QLatin1String(text)) << bytes;
}

TEST_F(ProxyPaneTest, TheWalkCountsRegularVisibleFilesAtAnyDepthAndFollowsNoLink)
{
    proxyFile(QStringLiteral("clip_proxy_draft.mp4"), 1000);
    proxyFile(QStringLiteral("day 1/clip_proxy_high.mp4"), 24);
    proxyFile(QStringLiteral(".hidden"), 7000);
    proxyFile(QStringLiteral(".hiddendir/x"), 9000);
    // A loop back to the folder and a link to a counted file add nothing.
    ASSERT_TRUE(QFile::link(proxies(), proxies() + QStringLiteral("/day 1/loop")));
    // Counted like a file, this link would make three files and 2024 bytes.
    ASSERT_TRUE(QFile::link(proxies() + QStringLiteral("/clip_proxy_draft.mp4"), proxies() + QStringLiteral("/alias.mp4")));

    ProxyPanePresenter &model = shownPane();
    EXPECT_EQ(model.proxyFileCount(), 2);
    // 1000 + 24 bytes; the hidden file and the file in the hidden folder would add 16000 more.
    EXPECT_EQ(model.proxyDiskBytes(), 1024);
    EXPECT_EQ(find<QLabel>(QStringLiteral("proxyCount"))->text(), QStringLiteral("2 files — < 1 MB"));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("deleteAll"))->isHidden());

    // The folder itself goes, so the next count meets a missing path and must still answer, with
    // zeros.
    QDir(proxies()).removeRecursively();
    recount();
    EXPECT_EQ(model.proxyFileCount(), 0);
    EXPECT_EQ(model.proxyDiskBytes(), 0);
    EXPECT_EQ(find<QLabel>(QStringLiteral("proxyCount"))->text(), QStringLiteral("no proxy files"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("deleteAll"))->isHidden());
}

TEST_F(ProxyPaneTest, CountLineAndConfirmationForOneAndForThreeFiles)
{
    proxyFile(QStringLiteral("a_proxy_draft.mp4"), 1000);
    ProxyPanePresenter &one = shownPane();
    EXPECT_EQ(one.countLine(), QStringLiteral("1 file — < 1 MB"));
    EXPECT_EQ(one.deleteTitle(), QStringLiteral("delete all 1 proxy file?"));

    // The same name as above: the file is truncated and grown anew, so there are three files, not
    // four, and 20 + 12 + 10 = 42 MB.
    proxyFile(QStringLiteral("a_proxy_draft.mp4"), 1048576LL * 20);
    proxyFile(QStringLiteral("b_proxy_standard.mp4"), 1048576LL * 12);
    proxyFile(QStringLiteral("c_proxy_high.mp4"), 1048576LL * 10);
    ProxyPanePresenter &three = shownPane();
    EXPECT_EQ(three.countLine(), QStringLiteral("3 files — 42 MB"));
    EXPECT_EQ(three.deleteTitle(), QStringLiteral("delete all 3 proxy files?"));
    EXPECT_EQ(three.deleteMessage(),
              QStringLiteral("this removes 42 MB from your _proxies/ folder. your original files are not affected."));
}

TEST_F(ProxyPaneTest, ATextThatIsNoFormatShowsNoChoiceAndTheLineOfItsTiersOwnDefault)
{
    // Presets are numbered from 1 in the settings and widget names, this array from 0, hence n - 1
    // below.
    const char *ownDefaultLine[] = {"~3–8 MB/min · 480p video proxy", "~10–25 MB/min · 720p video proxy",
                                    "~30–70 MB/min · 1080p video proxy"};
    for (int n = 1; n <= 3; ++n)
        settings().setProxyPreset(n, QStringLiteral("video ultra"));
    shownPane();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // An index of -1 is how a combo box says that no item is chosen.
        EXPECT_EQ(find<QComboBox>(QStringLiteral("preset%1").arg(n))->currentIndex(), -1);
        EXPECT_EQ(find<QLabel>(QStringLiteral("presetLine%1").arg(n))->text(), QString::fromUtf8(ownDefaultLine[n - 1]));
    }
}

TEST_F(ProxyPaneTest, PickingStoresTheFormatAndResetRestoresTheThreeDefaults)
{
    ProxyPanePresenter &model = shownPane();
    for (int n = 1; n <= 3; ++n) {
        auto *picker = find<QComboBox>(QStringLiteral("preset%1").arg(n));
        EXPECT_EQ(picker->currentText(), Defaults::proxyPresetDefault(n));
        const int audio = picker->findData(QStringLiteral("audio standard"));
        picker->setCurrentIndex(audio);
        // Setting the index from code does not emit activated(), which Qt keeps for a user's
        // choice, so the test emits it to stand for the pick.
        Q_EMIT picker->activated(audio);
        EXPECT_EQ(settings().proxyPreset(n), QStringLiteral("audio standard"));
        EXPECT_EQ(find<QLabel>(QStringLiteral("presetLine%1").arg(n))->text(),
                  QStringLiteral("~2–3 MB/min · strips video to MP3 320k"));
    }
    QTest::mouseClick(find<QPushButton>(QStringLiteral("resetPresets")), Qt::LeftButton);
    // The presenter counts presets from 0, so preset(2) is the one shown by the picker "preset3".
    EXPECT_EQ(model.preset(0), QStringLiteral("video low"));
    EXPECT_EQ(model.preset(1), QStringLiteral("video default"));
    EXPECT_EQ(model.preset(2), QStringLiteral("video high"));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("preset3"))->currentText(), QStringLiteral("video high"));
}

TEST_F(ProxyPaneTest, DeleteAllAsksFirstThenEmptiesTheFolder)
{
    proxyFile(QStringLiteral("a_proxy_draft.mp4"), 100);
    proxyFile(QStringLiteral("deep/b_proxy_high.mp4"), 100);
    ProxyPanePresenter &model = shownPane();
    auto *deleteAll = find<QPushButton>(QStringLiteral("deleteAll"));

    // Cancelled: nothing goes.
    QTest::mouseClick(deleteAll, Qt::LeftButton);
    // The click returns while the question is still open, which is what lets the test answer it
    // here.
    QMessageBox *box = pane->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("delete all 2 proxy files?"));
    for (QAbstractButton *button : box->buttons()) {
        // Buttons are found by role, so their wording may change without breaking the test.
        if (box->buttonRole(button) == QMessageBox::RejectRole)
            button->click();
    }
    EXPECT_TRUE(QFileInfo::exists(proxies() + QStringLiteral("/deep/b_proxy_high.mp4")));
    EXPECT_EQ(model.proxyFileCount(), 2);

    QTest::mouseClick(deleteAll, Qt::LeftButton);
    // Fetched again, since the first box has already been answered.
    box = pane->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    }
    EXPECT_FALSE(QFileInfo::exists(proxies()));
    // No recount() comes before this: the presenter must have the new numbers by the time the
    // click on the destructive button returns.
    EXPECT_EQ(model.proxyFileCount(), 0);
    EXPECT_EQ(model.proxyDiskBytes(), 0);
    EXPECT_EQ(find<QLabel>(QStringLiteral("proxyCount"))->text(), QStringLiteral("no proxy files"));
    EXPECT_TRUE(deleteAll->isHidden());
}

TEST_F(ProxyPaneTest, RevealMakesTheFolderAndOpensItAndTheLinkOpensTheHistory)
{
    shownPane();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("reveal")), Qt::LeftButton);
    // No proxy file was laid in this test, so the folder can only come from the click.
    EXPECT_TRUE(QFileInfo(proxies()).isDir());
    EXPECT_EQ(opened, QStringList{proxies()});
    QTest::mouseClick(find<QPushButton>(QStringLiteral("openHistory")), Qt::LeftButton);
    EXPECT_EQ(historyOpened, 1);
}

// When nothing can show the folder, the pane says so and names it, instead of nothing happening.
TEST_F(ProxyPaneTest, RevealSaysSoWhenNothingCanShowTheFolder)
{
    openerAnswers = false;
    shownPane();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("reveal")), Qt::LeftButton);
    QMessageBox *box = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Only a visible box counts, since the top-level widgets also include hidden ones.
        if (auto *found = qobject_cast<QMessageBox *>(window); found && found->isVisible())
            box = found;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("no file manager"));
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(proxies()))) << box->text().toStdString();
    delete box;
}

} // namespace
