/*
 * Drives the main window's view through real widgets and a fake download queue, then checks what
 * the user would see and what the queue was asked to do. Input goes in at one end, as list changes
 * and finished files from the fake or as clicks, keys, pastes and drops on the widgets, and the
 * checks read the other end: rows, buttons, the presenters' state and the calls the fake recorded.
 * Some effects are checked directly after the call that causes them, while others are waited for
 * with a limit, which shows where the window answers at once and where it answers later. Settings
 * written in the middle of a test, such as the onboarding step, steer the tour shown over the same
 * window. The help and settings windows are shared between callers, so the tests that open them
 * close them again.
 */
#include "WaitFor.h"
#include "../HandedServices.h"
#include "FakeQueue.h"
#include "NamedItem.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "ui/adoption/AdoptionSheets.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpView.h"
#include "ui/help/HelpWindowController.h"
#include "ui/main/ActionButtons.h"
#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/AddressField.h"
#include "ui/main/ContentView.h"
#include "ui/main/DownloadPill.h"
#include "ui/main/drops/AdoptDropZone.h"
#include "ui/main/DropsPresenter.h"
#include "ui/main/LabelField.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/MainFooter.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/preview/FailurePanel.h"
#include "ui/main/preview/FileNameLine.h"
#include "ui/main/preview/PlayerView.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/preview/PreviewSection.h"
#include "ui/main/QualitySentence.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/main/QueueListView.h"
#include "ui/main/QueueRow.h"
#include "ui/main/rules/GuidedTour.h"
#include "ui/main/SetupSheet.h"
#include "ui/main/SourceDraftPresenter.h"
#include "ui/playlist/PlaylistDialog.h"
#include "ui/playlist/PlaylistDialogModel.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/widgets/OriginalSourceEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVideoWidget>

#include <algorithm>

class ContentViewTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The root is moved into the temporary home before the tools are installed and before
        // anything looks for them, so that tools on the machine running the tests do not decide
        // the result.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        // Without the tools the window would present its setup sheet, as
        // MissingToolsPresentTheSetupSheet shows by removing one of them.
        installStandInTools();
        // The fixture keeps plain pointers to the queue and the presenter and has no delete for
        // either; they serve only to reach the objects during a test.
        m_queue = new FakeQueue;
        m_library = std::make_unique<Library>(settings());
        m_library->reloadEntries();
        // The entries are loaded in the background. Waiting here means the presenter and the view
        // start from a library that is ready, and a load that never ends fails the setup instead
        // of a later check.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_library->entriesReady(); }, kEventLimitMs));
        m_model = new MainWindowPresenter(m_queue, &m_tools, *m_library, settings());
        m_view = std::make_unique<ContentView>(m_model, HandedServices::navigator());
        m_handed.emplace(library());
    }

    void TearDown() override
    {
        // The view is taken down before the library, because the presenter behind it was given the
        // library by reference and the view must not outlive what it shows.
        m_view.reset();
        m_handed.reset();
        m_library.reset();
        // The root is set through a static call and so outlives the fixture; it is put back to
        // keep the next test from looking into this test's temporary home.
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // Replaces the whole list, so a second call does not add to the first. Tests read the rows
    // straight after it, without a wait.
    void setQueue(const QList<QueueItem> &items)
    {
        m_queue->setList(items);
    }

    // Goes from title to id through the fake's list and then from id to row. The result is null
    // when no row carries the id, so callers check it before use; with two items of the same
    // title, the first in the queue's list is found.
    QueueRow *row(const QString &title) const
    {
        for (QueueRow *r : m_view->queueList()->rows()) {
            if (r->itemId() == idOf(title))
                return r;
        }
        return nullptr;
    }

    // An unknown title gives a null id, not an error.
    QUuid idOf(const QString &title) const
    {
        for (const QueueItem &i : m_queue->list) {
            if (i.title == title)
                return i.id;
        }
        return {};
    }

    // This member is built before SetUp runs, so the library's folder is passed as a function:
    // library() is called only when the folder is asked for, not while the fixture is being
    // constructed.
    ToolInstallFlow m_tools{ToolLocator::process(), settings(), [this] { return library().folder(); }};
    FakeQueue *m_queue = nullptr;
    MainWindowPresenter *m_model = nullptr;
    std::unique_ptr<ContentView> m_view;
    std::optional<HandedServices> m_handed;
};

TEST_F(ContentViewTest, RowsOfferTheControlsOfTheirState)
{
    QueueItem image = namedItem(QStringLiteral("image"), DownloadState::downloading());
    // C and this item are both downloading, but only C is made the current one below. That pair
    // shows that the cancel control depends on more than the downloading state.
    image.statusMessage = QStringLiteral("Downloading image...");
    setQueue({namedItem(QStringLiteral("A"), DownloadState::error(QStringLiteral("HTTP Error 403: Forbidden"))),
              namedItem(QStringLiteral("B"), DownloadState::idle()), namedItem(QStringLiteral("C"), DownloadState::downloading()),
              namedItem(QStringLiteral("D"), DownloadState::complete()), namedItem(QStringLiteral("E"), DownloadState::idle()), image});
    m_queue->setCurrent(idOf(QStringLiteral("C")));
    m_view->show();

    // Rows know only their item's id, so the order is turned back into titles to make a failure
    // readable.
    QStringList order;
    for (QueueRow *r : m_view->queueList()->rows()) {
        for (const QueueItem &i : m_queue->list) {
            if (i.id == r->itemId())
                order.append(i.title);
        }
    }
    // The items went in as A, B, C, D, E, image. The rows come out by state: the running ones
    // first, then the waiting ones, then the failed one, then the finished one. B stays before E,
    // so items in the same state keep their queue order.
    EXPECT_EQ(order, QStringList({QStringLiteral("C"), QStringLiteral("image"), QStringLiteral("B"), QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("D")}));

    // E is left out because it is waiting just as B is; the other rows stand for one case each.
    const struct {
        const char *title;
        QStringList controls;
    } cases[] = {
        {"C", {QStringLiteral("cancel")}},
        {"image", {}}, // runs beside the queue: its cancel would stop another download
        {"B", {QStringLiteral("remove")}},
        {"A", {QStringLiteral("retry"), QStringLiteral("remove")}},
        {"D", {QStringLiteral("copyAttribution")}},
    };
    for (const auto &c : cases) {
        QueueRow *r = row(QString::fromLatin1(c.title));
        ASSERT_NE(r, nullptr) << c.title;
        EXPECT_EQ(r->visibleControls(), c.controls) << c.title;
    }
    // The notice is tied to a running download; EmptyQueueShowsNoListSection checks that it is
    // empty when the only item is waiting.
    EXPECT_EQ(m_view->queueList()->notice(),
              QStringLiteral("hang tight -- downloads run one at a time so the site doesn't block your IP."));
    // D is the finished row that makes this offer appear.
    EXPECT_TRUE(m_view->queueList()->offersClearFinished());
    // A failed row shows the classified message, and "more" for its help entry.
    auto *more = row(QStringLiteral("A"))->findChild<QPushButton *>(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisible());
}

TEST_F(ContentViewTest, AFailedRowIsDismissedWithACrossAWaitingOneRemovedWithAMinus)
{
    setQueue({namedItem(QStringLiteral("A"), DownloadState::error(QStringLiteral("HTTP Error 403: Forbidden"))),
              namedItem(QStringLiteral("B"), DownloadState::idle())});
    m_view->show();
    // An icon does not tell which symbol it was made from, so the expected symbol is drawn with
    // the same tone, size and widget and the pixels are compared. If the tone or the size differed
    // from what the row uses, the right symbol would not match either.
    const auto looksLike = [](QToolButton *button, Symbol symbol) {
        const QColor tone = MainStyle::color(button, MainStyle::Tone::Secondary);
        return button->icon().pixmap(14).toImage() == Symbols::icon(symbol, tone, 14, button).pixmap(14).toImage();
    };
    // Both buttons have the object name "remove"; only the symbol tells dismissing a failure from
    // taking a waiting item out.
    for (const auto &[title, symbol] : {std::pair{"A", Symbol::XmarkCircle}, std::pair{"B", Symbol::MinusCircle}}) {
        QueueRow *r = row(QString::fromLatin1(title));
        ASSERT_NE(r, nullptr) << title;
        auto *remove = r->findChild<QToolButton *>(QStringLiteral("remove"));
        ASSERT_NE(remove, nullptr) << title;
        EXPECT_TRUE(looksLike(remove, symbol)) << title;
        // The opposite symbol must not match. Without this check, two symbols that came out as the
        // same picture, for example both blank, would pass the check above.
        EXPECT_FALSE(looksLike(remove, symbol == Symbol::XmarkCircle ? Symbol::MinusCircle : Symbol::XmarkCircle))
            << title;
    }
}

TEST_F(ContentViewTest, FinishedRowCopiesItsAttribution)
{
    setQueue({namedItem(QStringLiteral("Storm over the bay"), DownloadState::complete())});
    m_view->show();
    QueueRow *r = row(QStringLiteral("Storm over the bay"));
    ASSERT_NE(r, nullptr);
    r->findChild<QToolButton *>(QStringLiteral("copyAttribution"))->click();
    // The text is two lines, source and address. The spaces of the title stand unescaped in the
    // address, because the copied text takes the address as the item has it.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Source: Storm over the bay\nURL: https://v.example/Storm over the bay"));
    EXPECT_TRUE(r->copiedAttribution());

    // A click on the row picks it for the preview.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(40, r->height() / 2));
    EXPECT_EQ(m_model->queueList()->selectedItemId(), idOf(QStringLiteral("Storm over the bay")));
}

TEST_F(ContentViewTest, EmptyQueueShowsNoListSection)
{
    m_view->show();
    EXPECT_FALSE(m_view->queueList()->isVisible());
    // One waiting item is enough to bring the section up, and the empty list further down must
    // hide it again, so the section is tested in both directions.
    setQueue({namedItem(QStringLiteral("B"), DownloadState::idle())});
    EXPECT_TRUE(m_view->queueList()->isVisible());
    EXPECT_TRUE(m_view->queueList()->notice().isEmpty()); // nothing runs
    EXPECT_FALSE(m_view->queueList()->offersClearFinished());
    setQueue({});
    EXPECT_FALSE(m_view->queueList()->isVisible());
}

TEST_F(ContentViewTest, PastedLinesJoinAndTheButtonFollowsTheField)
{
    m_view->show();
    QLineEdit *field = m_view->addressField()->lineEdit();
    QPushButton *download = m_view->actionButtons()->downloadButton();
    EXPECT_FALSE(download->isEnabled());

    field->setFocus();
    // The clipboard text has a space in front, a line break in the middle and a space and a line
    // break at the end. All of these are dropped and nothing is put in their place, so the two
    // lines become one unbroken string.
    QApplication::clipboard()->setText(QStringLiteral(" https://v.example/1\nhttps://v.example/2 \n"));
    field->paste();
    EXPECT_EQ(field->text(), QStringLiteral("https://v.example/1https://v.example/2"));
    // The presenter must hold the same text as the field, because the download starts from the
    // presenter's text and the button's state follows it.
    EXPECT_EQ(m_model->addressEntry()->urlText(), field->text());
    EXPECT_TRUE(download->isEnabled());

    download->click();
    // The fake only records the request and is given no answer here, so the check stays open. That
    // is why the button can be seen disabled and reading "checking..." right after the click.
    EXPECT_EQ(m_queue->checkedPlaylists, QStringList{QStringLiteral("https://v.example/1https://v.example/2")});
    EXPECT_EQ(download->text(), QStringLiteral("checking..."));
    EXPECT_FALSE(download->isEnabled());
}

// Return or Enter in the address field downloads, as Ctrl+Return does; each press starts one check.
TEST_F(ContentViewTest, ReturnInTheAddressFieldDownloads)
{
    m_view->show();
    QLineEdit *field = m_view->addressField()->lineEdit();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return); // nothing typed: nothing to start
    EXPECT_TRUE(m_queue->checkedPlaylists.isEmpty());

    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier},
    };
    // Counts the presses and also numbers the addresses, giving /1, /2 and /3. The number of
    // recorded checks must equal it after each press, so a key that started two checks or none is
    // caught at that press.
    int n = 0;
    for (const auto &press : presses) {
        const QString address = QStringLiteral("https://v.example/%1").arg(++n);
        m_model->addressEntry()->setUrlText(address);
        QTest::keyClick(field, press.key, press.modifiers);
        EXPECT_EQ(m_queue->checkedPlaylists.size(), n) << press.name;
        // value() gives an empty string for a missing index, so a press that started nothing fails
        // this comparison instead of ending the program.
        EXPECT_EQ(m_queue->checkedPlaylists.value(n - 1), address) << press.name;
        // The open check is ended with an empty answer before the next round; otherwise the next
        // key would arrive while the window was still checking the previous address.
        if (m_model->addressEntry()->isCheckingPlaylist()) {
            m_queue->answerProbe(std::nullopt);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !m_model->addressEntry()->isCheckingPlaylist(); }, kEventLimitMs)) << press.name;
        }
    }
}

TEST_F(ContentViewTest, ImageAddressReplacesTheSentence)
{
    m_view->show();
    QualitySentence *sentence = m_view->qualitySentence();
    EXPECT_FALSE(sentence->showsImageNote());
    // The information button explains itself when pressed; it carries no hover text.
    auto *info = sentence->findChild<QToolButton *>(QStringLiteral("downloadInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->toolTip().isEmpty());
    // The ending of the address alone switches the sentence to the image note, and clearing the
    // field brings the sentence back; nothing is fetched or started in between.
    m_model->addressEntry()->setUrlText(QStringLiteral("https://cdn.example/p.jpg"));
    EXPECT_TRUE(sentence->showsImageNote());
    m_model->addressEntry()->setUrlText(QString());
    EXPECT_FALSE(sentence->showsImageNote());

    // The pill's signal is sent directly, which stands in for opening its menu and choosing an
    // entry. The choice must also refill the second pill: its entries become the audio ones, and
    // the first of them, mp3, is the one selected.
    Q_EMIT sentence->formatPill()->entryChosen(QStringLiteral("audio only"));
    EXPECT_EQ(sentence->formatPill()->pillTitle(), QStringLiteral("audio only"));
    EXPECT_EQ(sentence->secondPill()->pillTitle(), QStringLiteral("mp3"));
    EXPECT_EQ(sentence->secondPill()->entries(), QStringList({QStringLiteral("mp3"), QStringLiteral("best quality (m4a/opus)")}));
}

TEST_F(ContentViewTest, LabelFieldNormalisesAndArrowsPickASuggestion)
{
    // The suggestions come from labels already in the log. Two entries with different labels that
    // both start with "n" give the field exactly two suggestions to move between.
    library().log().log(
        {.handle = QStringLiteral("@a"),
         .displayName = QStringLiteral("A"),
         .title = QStringLiteral("t"),
         .url = QStringLiteral("https://v.example/x"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("x1"),
         .filename = QStringLiteral("x.mp4"),
         .projectTag = QStringLiteral("news-a")});
    library().log().log(
        {.handle = QStringLiteral("@a"),
         .displayName = QStringLiteral("A"),
         .title = QStringLiteral("t"),
         .url = QStringLiteral("https://v.example/y"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("y1"),
         .filename = QStringLiteral("y.mp4"),
         .projectTag = QStringLiteral("news-b")});
    m_view->show();
    // Keyboard focus takes effect only in an active window, so the window is activated and waited
    // for before the field is given focus.
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get(), kEventLimitMs));
    QLineEdit *label = m_view->labelField()->lineEdit();
    label->setFocus();

    // Capitals become small letters and the space becomes a hyphen while the text is being typed,
    // not when the field is left.
    QTest::keyClicks(label, QStringLiteral("My Pro"));
    EXPECT_EQ(label->text(), QStringLiteral("my-pro"));
    label->clear();
    // The typed capital is normalised first, and the resulting "n" is what matches both "news-a"
    // and "news-b".
    QTest::keyClicks(label, QStringLiteral("N"));
    EXPECT_EQ(label->text(), QStringLiteral("n"));
    ASSERT_EQ(m_view->labelField()->suggestionButtons().size(), 2);

    QTest::keyClick(label, Qt::Key_Down);
    QTest::keyClick(label, Qt::Key_Down);
    // One press more than there are suggestions. Starting from no selection, the index goes 0, 1
    // and stays at 1; a list that wrapped round would give 0, 1, 0.
    QTest::keyClick(label, Qt::Key_Down);
    EXPECT_EQ(m_model->label()->selected(), 1);
    // With a suggestion selected, Return takes it into the field: index 1 is "news-b".
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_EQ(label->text(), QStringLiteral("news-b"));
}

TEST_F(ContentViewTest, MissingToolsPresentTheSetupSheet)
{
    // The tool has to be gone before the window is shown, because the fixture has already
    // installed it.
    QFile::remove(BinaryManager::managedYtdlpPath());
    m_view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->setupSheet() != nullptr; }, kEventLimitMs));
    EXPECT_TRUE(m_model->showSetup());
    EXPECT_TRUE(m_view->setupSheet()->isModal() || m_view->setupSheet()->windowModality() == Qt::WindowModal);
    // Closing the sheet must clear the presenter's flag even though the tool is still missing, or
    // the flag would keep asking for a sheet the user has just closed.
    m_view->setupSheet()->done(QDialog::Accepted);
    EXPECT_FALSE(m_model->showSetup());
}

// The media back end and the video widget's drawing context are slow to come up: a window that
// previews nothing must not wait for them, and the first file that plays must still get them.
TEST_F(ContentViewTest, ThePlayerIsNotCreatedBeforeTheFirstPreview)
{
    // The loaders answer at once with empty pictures and a ready player, so the path used below
    // does not have to exist and no media is decoded.
    m_model->preview()->setLoadersForTesting({[](const QString &) { return QtFuture::makeReadyFuture(QImage()); },
                                              [](const QString &) { return QtFuture::makeReadyFuture(QImage()); },
                                              [](MediaPlayer *) { return QtFuture::makeReadyFuture(true); }});
    m_view->show();
    // Work put off until after the window is shown gets its turn here. Without it, a player
    // created a moment later would go unnoticed by the three checks that follow.
    QCoreApplication::processEvents();
    PreviewSection *preview = m_view->previewSection();
    EXPECT_EQ(preview->playerView(), nullptr);
    EXPECT_TRUE(m_view->findChildren<QVideoWidget *>().isEmpty());
    EXPECT_TRUE(m_model->preview()->findChildren<QMediaPlayer *>().isEmpty());

    m_queue->finish(QStringLiteral("/nonexistent/clip [abc].mp4"), QStringLiteral("clip [abc].mp4"), QStringLiteral("abc"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->playerView() != nullptr; }, kEventLimitMs));
    MediaPlayer *player = m_model->preview()->player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(preview->mediaSlot()->currentWidget(), preview->playerView());
    // The view made late still shows the player's picture: the framework's player, made in the
    // media module, draws into the video widget of the view.
    EXPECT_EQ(player->videoView(), preview->playerView()->videoWidget());
    // The framework's player is looked up among the children of the application's own player. This
    // is the end of the path where the picture is really sent, so it is checked separately from
    // videoView().
    auto *framework = player->findChild<QMediaPlayer *>();
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(framework->videoOutput(), preview->playerView()->videoWidget());
    EXPECT_NE(qobject_cast<QVideoWidget *>(preview->playerView()->videoWidget()), nullptr);
}

TEST_F(ContentViewTest, AFinishedFileTakesTheDropZonesPlace)
{
    m_view->show();
    EXPECT_TRUE(m_view->dropZone()->isVisible());
    EXPECT_FALSE(m_view->previewSection()->isVisible());

    m_queue->finish(QStringLiteral("/nonexistent/clip [abc].mp4"), QStringLiteral("clip [abc].mp4"),
                    QStringLiteral("abc"));
    // The preview and the drop zone share one place: both checks are needed, since showing one
    // without hiding the other would pass either of them alone.
    EXPECT_TRUE(m_view->previewSection()->isVisible());
    EXPECT_FALSE(m_view->dropZone()->isVisible());
    // The base is the file name without its extension; the id in brackets still belongs to it.
    EXPECT_EQ(m_view->previewSection()->nameLine()->line().base, QStringLiteral("clip [abc]"));
}

// The queue and the preview are built when they first have something to show, after the rest of
// the column: Tab must still reach them where it did when the whole column was built at once, not
// after the footer.
TEST_F(ContentViewTest, TabReachesTheQueueAndThePreviewInTheirPlaceWhenTheyComeLate)
{
    settings().setOnboardingStep(3);
    m_view->show();
    // The preview is made to appear first and the queue second, the reverse of the order Tab must
    // follow. A focus order that merely followed creation would therefore fail below.
    m_queue->finish(QStringLiteral("/nonexistent/clip [abc].mp4"), QStringLiteral("clip [abc].mp4"), QStringLiteral("abc"));
    setQueue({namedItem(QStringLiteral("A"), DownloadState::error(QStringLiteral("HTTP Error 403: Forbidden")))});
    ASSERT_TRUE(m_view->queueList()->isVisible());
    ASSERT_TRUE(m_view->previewSection()->isVisible());

    // The controls Tab stops at, in order.
    QList<QWidget *> chain;
    // The focus chain is a ring through the widgets of the window, so the walk ends when it is
    // back at the view. It also passes widgets that Tab skips, which is why the policy is tested:
    // strong focus contains the Tab bit, click focus does not.
    for (QWidget *next = m_view->nextInFocusChain(); next != m_view.get(); next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            chain.append(next);
    }
    // Gives the position of the first Tab stop that is the part itself or lies inside it. A part
    // with no stop is reported here and gets the position after the last one.
    const auto place = [&chain](QWidget *part) {
        const auto found = std::find_if(chain.cbegin(), chain.cend(),
                                        [part](QWidget *widget) { return widget == part || part->isAncestorOf(widget); });
        EXPECT_NE(found, chain.cend()) << part->metaObject()->className() << " has no control";
        return found - chain.cbegin();
    };
    // Four comparisons of neighbours fix the whole order: label, queue, action buttons, preview,
    // footer.
    EXPECT_LT(place(m_view->labelField()), place(m_view->queueList()));
    EXPECT_LT(place(m_view->queueList()), place(m_view->actionButtons()));
    EXPECT_LT(place(m_view->actionButtons()), place(m_view->previewSection()));
    EXPECT_LT(place(m_view->previewSection()), place(m_view->findChild<MainFooter *>()));
}

TEST_F(ContentViewTest, APlaylistAnswerOpensTheDialogAndItsAnswerClosesIt)
{
    m_view->show();
    // The label is set before the download starts, because the dialog must open with the text the
    // main field has at that time.
    m_model->label()->setText(QStringLiteral("field-label"));
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/watch?v=b&list=PL"));
    m_model->addressEntry()->download();
    // Answers the check that download() opened. A list makes the window open the dialog, whereas
    // the empty answer in ReturnInTheAddressFieldDownloads just ends the check.
    m_queue->answerProbe(QList<PlaylistItem>{
        {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://v.example/a"), true},
        {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("https://v.example/b"), true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->playlistDialog() != nullptr; }, kEventLimitMs));
    // The dialog is destroyed some time after it is confirmed. A guarded pointer turns null at
    // that moment, which makes the destruction something the test can wait for.
    QPointer<PlaylistDialog> dialog = m_view->playlistDialog();
    EXPECT_EQ(dialog->labelField()->text(), QStringLiteral("field-label"));
    // The sheet's shade lies over the whole window, the queue list included, while it is up.
    QPointer<QWidget> backdrop = m_view->findChild<QWidget *>(QStringLiteral("sheetBackdrop"));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_EQ(backdrop->geometry(), m_view->rect());

    dialog->model()->showList();
    // Both entries come in chosen, so toggling index 0 takes "a" out and leaves only "b" to be
    // queued.
    dialog->model()->toggle(0);
    dialog->confirmButton()->click();
    ASSERT_EQ(m_queue->list.size(), 1);
    EXPECT_EQ(m_queue->list.first().url, QStringLiteral("https://v.example/b"));
    // The presenter's flag falls within the click, while the dialog and its backdrop disappear
    // later; hence one direct check and two waits.
    EXPECT_FALSE(m_model->addressEntry()->showPlaylistDialog());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kEventLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backdrop.isNull(); }, kEventLimitMs));
}

TEST_F(ContentViewTest, ADroppedWebAddressFillsTheField)
{
    settings().setOnboardingStep(3);
    m_view->show();
    QMimeData data;
    data.setText(QStringLiteral("https://v.example/dropped"));
    // The events are sent straight to the view, so no platform drag is needed. The enter event
    // comes first, as in a real drag, because it is what accepts the data and marks the drop zone.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(m_view->dropZone()->isDropTargeted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &drop);
    EXPECT_FALSE(m_view->dropZone()->isDropTargeted());
    // The dropped text is handled after the event has returned, so the field is waited for, while
    // the drop zone's mark must already be gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_model->addressEntry()->urlText() == QStringLiteral("https://v.example/dropped"); }, kEventLimitMs));

    // A direct image address downloads at once under the current label; the field keeps its text.
    m_model->label()->setText(QStringLiteral("stills"));
    data.setText(QStringLiteral("https://v.example/photo.jpg"));
    QDragEnterEvent imageEnter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &imageEnter);
    QDropEvent imageDrop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &imageDrop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_queue->imageDownloads.isEmpty(); }, kEventLimitMs));
    // The fake records an image download as address and label joined by a bar, so one string shows
    // that the label in force at the drop was used.
    EXPECT_EQ(m_queue->imageDownloads, QStringList{QStringLiteral("https://v.example/photo.jpg|stills")});
    EXPECT_EQ(m_model->addressEntry()->urlText(), QStringLiteral("https://v.example/dropped"));
}

TEST_F(ContentViewTest, ADroppedMediaFileOpensTheAdoptionSheetWithItsName)
{
    settings().setOnboardingStep(3);
    m_view->show();
    // The data lives only until this function returns. Whatever the view needs from it has to be
    // taken out while the drop event is being handled, even though the file itself is looked at
    // later.
    const auto drop = [this](const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &enter);
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &dropped);
    };
    // Looks for the sheet anew at each call and counts only a visible one, so a sheet that is
    // hidden but not yet destroyed does not pass for an open one.
    const auto sheet = [this]() -> ExternalFileAdoptionView * {
        for (auto *view : m_view->findChildren<ExternalFileAdoptionView *>())
            if (view->isVisible())
                return view;
        return nullptr;
    };
    // A text file must not open the sheet. Since the answer comes from a background pool, checking
    // before the pool is drained would pass simply because nothing had happened yet.
    drop(writeFile(QStringLiteral("outside/notes.txt"), "x"));
    drainSharedPool(); // the look at the dropped file has answered
    EXPECT_EQ(sheet(), nullptr);

    drop(writeFile(QStringLiteral("outside/clip.mp4"), "x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, kEventLimitMs));
    EXPECT_EQ(sheet()->presenter()->filename(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(sheet()->findChild<QLabel *>(QStringLiteral("filename"))->text(), QStringLiteral("clip.mp4"));
    QPointer<ExternalFileAdoptionView> shown = sheet();
    // Cancelling has to do two things: destroy the sheet and clear the pending file in the
    // presenter, so that the same file is not offered again.
    shown->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, kEventLimitMs));
    EXPECT_FALSE(m_model->drops()->externalFileItem());
}

// The tour's stock demo shows every stock text in its row; its step to Film empties them.
TEST_F(ContentViewTest, TheSourceSectionShowsTheToursStockDemo)
{
    settings().setOnboardingStep(3);
    m_view->show();
    // The draft is filled in before the section is opened, so the editor has to show values that
    // were there before it became visible.
    m_model->sourceDraft()->setOriginalSourceDraft(tourStockDemoDraft());
    m_model->sourceDraft()->toggleOriginalSource();
    OriginalSourceEditor *editor = m_view->labelField()->editor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, kEventLimitMs));
    // Finds a row by its accessible name and skips hidden ones. The marker text keeps a row that
    // is not shown apart from one that is shown empty.
    const auto row = [editor](const char *label) {
        for (QLineEdit *edit : editor->findChildren<QLineEdit *>())
            if (edit->accessibleName() == QLatin1String(label) && edit->isVisible())
                return edit->text();
        return QStringLiteral("<no row>");
    };
    EXPECT_EQ(row("year:"), QStringLiteral("2024"));
    EXPECT_EQ(row("provider:"), QStringLiteral("Getty Images"));
    EXPECT_EQ(row("agency:"), QStringLiteral("Getty Editorial"));
    EXPECT_EQ(row("asset ID:"), QStringLiteral("2043847521"));
    EXPECT_EQ(row("creator:"), QStringLiteral("Marisol Vantongeren"));
    // Saves a picture of the window when a folder is named in the environment; without one this
    // step does nothing and the checks are unaffected.
    if (const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR"); !folder.isEmpty())
        m_view->window()->grab().save(folder + QStringLiteral("/main-source-stock-demo.png"));

    // The copy still holds the demo's provider, agency, asset ID and creator; only the category
    // and the title are changed before it is handed back.
    OriginalSourceDraft film = m_model->sourceDraft()->originalSourceDraft();
    film.category = SourceCategory::FilmTV;
    film.title = QStringLiteral("Star Wars");
    m_model->sourceDraft()->setOriginalSourceDraft(film);
    OriginalSourceDraft emptied;
    emptied.title = QStringLiteral("Star Wars");
    emptied.year = QStringLiteral("2024");
    // The draft is read back from the presenter, not from the local copy, because the clearing
    // happens when the draft is set. Title and year remain, as they are not stock texts.
    EXPECT_EQ(m_model->sourceDraft()->originalSourceDraft(), emptied);
    EXPECT_EQ(row("provider:"), QStringLiteral("<no row>"));
}

TEST_F(ContentViewTest, TheLabelsTourStopPulsesTheLabelFieldsBorder)
{
    m_view->show();
    EXPECT_EQ(m_view->labelField()->borderOpacity(), 0.0);
    // The labels stop needs both values, report step 9 and onboarding step 2. The report step is
    // written first, so the stop is complete when the onboarding step changes.
    settings().setOnboardingReportStep(9);
    settings().setOnboardingStep(2);
    const qreal first = m_view->labelField()->borderOpacity();
    EXPECT_GE(first, 0.35);
    // A rise of more than 0.1 over the first reading shows that the border is moving; a constant
    // opacity inside the range from 0.35 to 0.85 would satisfy the other two checks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_view->labelField()->borderOpacity() > first + 0.1; }, kEventLimitMs));
    EXPECT_LE(m_view->labelField()->borderOpacity(), 0.85);

    settings().setOnboardingStep(3);
    // Leaving the stop has to end the pulse at once and return the border to nothing, without
    // letting the current beat run out.
    EXPECT_EQ(m_view->labelField()->borderOpacity(), 0.0);
}

TEST_F(ContentViewTest, TheLabelsTourStopHandsOverToTheSettingsWindow)
{
    settings().setOnboardingReportStep(9);
    settings().setOnboardingStep(2);
    m_model->tour()->next();
    QWidget *window = SettingsWindowController::shared().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The report step goes from 9 to 10: the tour itself continues, now in the settings window.
    EXPECT_EQ(settings().onboardingReportStep(), 10);
    // The window belongs to a shared controller and not to this fixture, so it would otherwise
    // stay open into the next test.
    window->close();
}

TEST_F(ContentViewTest, BringingForwardTakesTheFirstQualifyingWindowInTheApplicationsOrder)
{
    QWidget other;
    other.setWindowTitle(QStringLiteral("history & reports"));
    other.show(); // made before the main window's own window
    m_view->setWindowTitle(QStringLiteral("Corvantis"));
    m_view->show();
    // The main window is visible too, but this one is active. If the request picked the main
    // window instead, the activation would move and the last check would fail.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kEventLimitMs));

    // The active window comes first, so it is the one brought forward.
    Q_EMIT m_model->bringForwardRequested();
    // The activation the request asked of the platform has been delivered.
    QCoreApplication::processEvents();
    deliverPending();
    EXPECT_TRUE(other.isActiveWindow());
}

// Each section keeps its own rectangle inside the fixed window whatever the number of rows, also
// with the source-info fields open: the list scrolls in the room the other sections leave it.
TEST_F(ContentViewTest, SectionsNeverOverlapWhateverTheRows)
{
    QImage poster(320, 180, QImage::Format_RGB32);
    poster.fill(Qt::darkCyan);
    // The second loader supplies the poster, so the media area has a real picture to scale and
    // becomes visible without a file on disk.
    m_model->preview()->setLoadersForTesting({[](const QString &) { return QtFuture::makeReadyFuture(QImage()); },
                                              [poster](const QString &) { return QtFuture::makeReadyFuture(poster); },
                                              [](MediaPlayer *) { return QtFuture::makeReadyFuture(true); }});
    settings().setOnboardingStep(3); // past the welcome card, which lies over everything
    m_view->show();
    m_queue->finish(QStringLiteral("/nonexistent/clip [abc].mp4"), QStringLiteral("clip [abc].mp4"), QStringLiteral("abc"));
    PreviewSection *preview = m_view->previewSection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->mediaSlot()->isVisible(); }, kEventLimitMs));

    // One row, a few rows, and more than the window has room for, each with the source fields
    // closed and open: six layouts in the same window, so the change from one to the next is
    // tested as well.
    for (const int count : {1, 4, 12}) {
        for (const bool sourceInfo : {false, true}) {
            const std::string label = std::to_string(count) + (sourceInfo ? " rows, source info open" : " rows");
            QList<QueueItem> items;
            for (int i = 0; i < count; ++i) {
                // Index 1 is the failed row. With one item there is therefore no failure, with 4
                // there are one failed and three finished, and with 12 one failed and eleven
                // finished. Item 0 is always finished, so the clear button has a reason to show.
                items.append(i == 1 ? namedItem(QStringLiteral("failed %1").arg(i), DownloadState::error(QStringLiteral("HTTP Error 403: Forbidden")))
                                    : namedItem(QStringLiteral("finished %1").arg(i), DownloadState::complete()));
            }
            setQueue(items);
            // The presenter offers only a toggle, so it is called just when the state differs;
            // calling it in each round would put the two cases out of step with the flag.
            if (m_model->sourceDraft()->showOriginalSource() != sourceInfo)
                m_model->sourceDraft()->toggleOriginalSource();
            deliverPending(); // the layout passes the change asked for

            QueueListView *list = m_view->queueList();
            QWidget *clear = list->findChild<QPushButton *>(QStringLiteral("clearFinished"));
            const struct {
                const char *name;
                QWidget *widget;
            } sections[] = {
                {"address field", m_view->addressField()},
                {"label field", m_view->labelField()->lineEdit()},
                {"source-info fields", m_view->labelField()->editorArea()},
                {"rows", list->rowsArea()},
                {"clear finished", clear},
                {"file name", preview->nameLine()},
                {"preview", preview->mediaSlot()},
                {"show in folder", preview->revealButton()},
                {"add source details", preview->sourceButton()},
                {"action buttons", m_view->actionButtons()},
                {"footer", m_view->findChild<MainFooter *>()},
            };
            QList<std::pair<const char *, QRect>> shown;
            for (const auto &section : sections) {
                ASSERT_NE(section.widget, nullptr) << section.name;
                // A section that is not in use takes no room and is left out, such as the source
                // fields while they are closed.
                if (!section.widget->isVisible())
                    continue;
                // The widgets sit at different depths, so their rectangles are brought into the
                // view's coordinates before they are compared.
                const QRect rect(section.widget->mapTo(m_view.get(), QPoint()), section.widget->size());
                EXPECT_TRUE(m_view->rect().contains(rect)) << label << ": " << section.name << " leaves the window";
                // Nothing is squeezed below the height it asks for, save the list and the source-info
                // fields, which scroll, and the media, which scales.
                if (section.widget != list->rowsArea() && section.widget != preview->mediaSlot()
                    && section.widget != m_view->labelField()->editorArea()) {
                    EXPECT_GE(rect.height(), section.widget->sizeHint().height()) << label << ": " << section.name;
                }
                // The sections are listed top to bottom (some side by side).
                for (const auto &[other, otherRect] : shown) {
                    // Rectangles that only touch do not count as overlapping: one covering rows 0
                    // to 9 and one starting at row 10 are fine. Equal tops pass the next check,
                    // which is what lets sections stand side by side.
                    EXPECT_FALSE(rect.intersects(otherRect)) << label << ": " << section.name << " overlaps " << other;
                    EXPECT_GE(rect.top(), otherRect.top()) << label << ": " << section.name << " above " << other;
                }
                // Added only after the comparisons, since a section would otherwise be found to
                // overlap itself.
                shown.append({section.name, rect});
            }
            EXPECT_TRUE(m_view->labelField()->editor()->isVisible() == sourceInfo) << label;
            // At least the first row shows; the others scroll. The media keeps a useful size.
            EXPECT_GE(list->rowsArea()->height(), list->rows().first()->height()) << label;
            EXPECT_GE(preview->mediaSlot()->height(), 56) << label;
            if (sourceInfo) {
                // The chips and the title stay in view; the rows below them scroll.
                EXPECT_GE(m_view->labelField()->editorArea()->viewport()->height(), 60) << label;
            }
        }
    }
}

TEST_F(ContentViewTest, ThePreviewsFailurePanelOpensHelpAsFromAnError)
{
    // The click is made in code and needs no visible window, so the view is not shown in this
    // test.
    m_view->previewSection()->failurePanel()->helpButton()->click();
    auto *page = qobject_cast<HelpView *>(HelpWindowController::shared().window());
    ASSERT_TRUE(page);
    // The help window took the hand-over from an error: it opens at the engine update.
    EXPECT_EQ(page->presenter()->scrollTarget(), QStringLiteral("Update Core (yt-dlp)"));
    // The note that help was opened from an error is used up by the opening; if it stayed, a later
    // ordinary opening would jump to the engine update too.
    EXPECT_FALSE(settings().contains(Defaults::Key::HelpOpenedFromError));
    page->close();
}

TEST_F(ContentViewTest, AFailedRowsMoreRebuildsAnOpenHelpWindowAtItsEntry)
{
    // Help is opened first, so that the click further down meets a window that is already there
    // and has to be replaced.
    HelpWindowController::shared().showWindow();
    QWidget *before = HelpWindowController::shared().window();
    ASSERT_TRUE(before && before->isVisible());

    setQueue({namedItem(QStringLiteral("A"), DownloadState::error(QStringLiteral("ERROR: This video is private.")))});
    m_view->show();
    auto *more = row(QStringLiteral("A"))->findChild<QPushButton *>(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    more->click();

    auto *page = qobject_cast<HelpView *>(HelpWindowController::shared().window());
    ASSERT_TRUE(page);
    // A different object proves that the window was built anew for the entry, and the old one must
    // be hidden so that two help windows do not stand side by side.
    EXPECT_NE(page, before);
    EXPECT_FALSE(before->isVisible());
    EXPECT_EQ(page->presenter()->scrollTarget(), QStringLiteral("error-private"));
    // The page can scroll only after it has been laid out, so the bar is waited for before its
    // exact position is compared with the entry's offset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->verticalScrollBar()->value() > 0; }, kEventLimitMs));
    EXPECT_EQ(page->verticalScrollBar()->value(), page->anchorOffset(QStringLiteral("error-private")));
    page->close();
}
