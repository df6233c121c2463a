/*
 * Tests the title search of the original source editor at three depths: its presenter over
 * promises the test settles itself, the whole editor over local HTTP servers, and the editor's
 * layout at a narrow width. In the first, each request leaves a pending promise in a list, so a
 * test can answer in whatever order it likes and show that late answers are dropped. Answers reach
 * the model through the event loop, so settle() has to come between answering a promise and
 * checking the outcome. Smaller tests cover the track texts, the panel's height and the list model
 * alone.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/Endpoints.h"
#include "core/records/Library.h"
#include "core/sources/WikidataError.h"
#include "LocalHttpServer.h"
#include "TempHome.h"
#include "ui/main/preview/SourceDetailsPopover.h"
#include "ui/widgets/OriginalSourceEditor.h"
#include "ui/widgets/OriginalSourceEditorPresenter.h"
#include "ui/widgets/SearchResultListModel.h"
#include "ui/widgets/SearchResultPanel.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using D = OriginalSourceDraft;
using Model = OriginalSourceEditorPresenter;
using Track = MusicBrainzService::TrackResult;
using Result = WikidataSearchResult;

// A promise the test settles when it likes.
template <typename T>
std::shared_ptr<QPromise<T>> pending()
{
    // Started but not finished, so its future stays pending. It is shared because a QPromise can
    // only be moved, and it must outlive the call: destroying one that is unfinished cancels its
    // future.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <typename T>
void answer(const std::shared_ptr<QPromise<T>> &promise, const T &value)
{
    // The result has to go in before finish(), which is what lets the waiting side run; nothing
    // can be added after it.
    promise->addResult(value);
    promise->finish();
}

template <typename T>
void fail(const std::shared_ptr<QPromise<T>> &promise)
{
    // The exception travels in the future and is thrown where the result is read. Track searches
    // fail with this same type.
    promise->setException(WikidataError(QStringLiteral("down")));
    promise->finish();
}

// The answers handed on and the layout passes they asked for have all been delivered.
void settle()
{
    deliverPending();
}

// The editor's model over services that answer only when the test says so.
class EditorSearchTest : public TempHomeTest
{
protected:
    // The base class goes first, since the model is built over the settings of the temporary home.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        model = std::make_unique<Model>(settings());
        TitleSearchServices services;
        // Each request adds a promise to its list and returns that promise's future, so request n,
        // counted from 0, is settled through index n. What was asked for goes into the one
        // `queries` list, shared by the three services.
        services.searchWikidata = [this](const QString &query, SourceCategory) {
            queries.append(query);
            wikidata.append(pending<QList<Result>>());
            return wikidata.last()->future();
        };
        services.searchTracks = [this](const QString &query, const QString &hint, int limit) {
            // Title, artist hint and limit are joined into one string, such as song|Typed
            // artist|12.
            queries.append(query + QLatin1Char('|') + hint + QLatin1Char('|') + QString::number(limit));
            music.append(pending<QList<Track>>());
            return music.last()->future();
        };
        services.fetchDetails = [this](const QString &id, SourceCategory) {
            queries.append(id);
            details.append(pending<WikidataDetails>());
            return details.last()->future();
        };
        model->setSearchServices(services);
    }

    // The category comes first because choosing one abandons a running search, and the title has
    // to be set before the search reads it.
    void start(SourceCategory category, const QString &title)
    {
        model->chooseCategory(category);
        model->setText(&D::title, title);
        model->performSearch();
    }

    std::unique_ptr<Model> model;
    QStringList queries;
    QList<std::shared_ptr<QPromise<QList<Result>>>> wikidata;
    QList<std::shared_ptr<QPromise<QList<Track>>>> music;
    QList<std::shared_ptr<QPromise<WikidataDetails>>> details;
};

// Leaves album, year, label and duration unset, for a test to add where it needs them.
Track track(const QString &id, const QString &title, const QString &artist, int score)
{
    Track t;
    t.id = id;
    t.title = title;
    t.artist = artist;
    t.score = score;
    return t;
}

} // namespace

TEST(TrackResultTest, DurationAndSubtitle)
{
    // The time is cut down to whole seconds, so 59999 ms gives 0:59 and not 1:00. Minutes run on
    // past the hour, 3600000 ms being 60:00, and zero or no duration gives no text at all.
    const struct
    {
        std::optional<int> ms;
        std::optional<QString> duration;
    } durations[] = {{215000, QStringLiteral("3:35")}, {59999, QStringLiteral("0:59")}, {3600000, QStringLiteral("60:00")},
                     {0, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto &row : durations) {
        Track t;
        t.durationMs = row.ms;
        EXPECT_EQ(t.formattedDuration(), row.duration) << row.ms.value_or(-1);
    }
    Track t;
    EXPECT_EQ(t.subtitle(), QString());
    t.artist = QStringLiteral("A");
    t.year = QStringLiteral("2001");
    t.label = QStringLiteral("L");
    t.durationMs = 215000;
    // Artist, year and duration make up the line; the label is set but does not appear.
    EXPECT_EQ(t.subtitle(), QStringLiteral("A - 2001 - 3:35"));
}

TEST(EditorSearchRules, PanelHeightDotsAndPlaceholders)
{
    // The heights fit 36 for each row plus 4: 36 + 4 = 40 for one, 6 * 36 + 4 = 220 for six. A
    // seventh row adds nothing, and the list scrolls instead.
    EXPECT_EQ(Model::resultPanelHeight(1), 40);
    EXPECT_EQ(Model::resultPanelHeight(6), 220);
    EXPECT_EQ(Model::resultPanelHeight(7), 220);
    // Each limit belongs to the better tone: 90 is already green and 75 already orange, while 89
    // and 74 fall just below.
    const std::pair<int, std::pair<MainStyle::Tone, double>> dots[] = {
        {90, {MainStyle::Tone::Green, 0.8}},
        {89, {MainStyle::Tone::Orange, 0.8}},
        {75, {MainStyle::Tone::Orange, 0.8}},
        {74, {MainStyle::Tone::Secondary, 0.4}},
    };
    for (const auto &[score, dot] : dots)
        EXPECT_EQ(Model::scoreDot(score), dot) << score;
    EXPECT_EQ(Model::searchTooltip(SourceCategory::Music), QStringLiteral("search MusicBrainz"));
    EXPECT_EQ(Model::searchTooltip(SourceCategory::Game), QStringLiteral("search Wikidata"));
}

TEST_F(EditorSearchTest, OnlyTheNewestSearchApplies)
{
    // The search for A is request 0 and the one for B request 1. B is answered first, so A's
    // answer arrives after a newer one has been applied and must change nothing.
    start(SourceCategory::FilmTV, QStringLiteral("A"));
    model->setText(&D::title, QStringLiteral("B"));
    model->performSearch();
    EXPECT_TRUE(model->isSearching());
    answer(wikidata.at(1), QList<Result>{{QStringLiteral("Q2"), QStringLiteral("B film"), QString()}});
    settle();
    answer(wikidata.at(0), QList<Result>{{QStringLiteral("Q1"), QStringLiteral("A film"), QString()}});
    settle();
    ASSERT_EQ(model->searchResults().size(), 1);
    EXPECT_EQ(model->searchResults().first().id, QStringLiteral("Q2"));
    EXPECT_TRUE(model->showsResults());
    EXPECT_FALSE(model->isSearching());

    // A failure of an abandoned search says nothing either.
    model->performSearch();
    model->performSearch();
    // Request 2 is the older of the two just made. Its failure must neither stop the spinner,
    // which belongs to request 3, nor show an error.
    fail(wikidata.at(2));
    settle();
    EXPECT_TRUE(model->isSearching());
    EXPECT_TRUE(model->searchError().isEmpty());
    // An answer without entries is no failure, but it gets a line of its own and the list stays
    // closed.
    answer(wikidata.at(3), QList<Result>{});
    settle();
    EXPECT_EQ(model->searchError(), QStringLiteral("no matches found -- you can fill in the fields manually"));
    EXPECT_FALSE(model->showsResults());
}

TEST_F(EditorSearchTest, LateDetailsAreIgnored)
{
    const Result picked{QStringLiteral("Q7"), QStringLiteral("Picked"), QString()};
    WikidataDetails found;
    found.draft.title = QStringLiteral("Found");
    found.draft.director = QStringLiteral("Someone");

    // after a category change
    start(SourceCategory::FilmTV, QStringLiteral("x"));
    model->selectResult(picked);
    EXPECT_TRUE(model->isSearching());
    // Changing the category stops the spinner at once, before the details have come.
    model->chooseCategory(SourceCategory::Music);
    EXPECT_FALSE(model->isSearching());
    answer(details.at(0), found);
    settle();
    EXPECT_EQ(model->draft().title, QStringLiteral("x"));
    EXPECT_TRUE(model->draft().director.isEmpty());

    // after a newer pick
    model->chooseCategory(SourceCategory::FilmTV);
    model->selectResult(picked);
    model->selectResult({QStringLiteral("Q8"), QStringLiteral("Newer"), QString()});
    // Details 1 belong to Q7, which Q8 has replaced, so the spinner must go on and the draft must
    // keep its title.
    answer(details.at(1), found);
    settle();
    EXPECT_TRUE(model->isSearching());
    EXPECT_EQ(model->draft().title, QStringLiteral("x"));
    // When the details of the current pick fail, the title still comes from the picked entry, and
    // the error line says the rest is missing.
    fail(details.at(2));
    settle();
    EXPECT_EQ(model->draft().title, QStringLiteral("Newer"));
    EXPECT_EQ(model->searchError(), QStringLiteral("got the title but couldn't fetch full details"));
    EXPECT_FALSE(model->isSearching());
}

TEST_F(EditorSearchTest, AWikidataPickMergesItsDetails)
{
    // The detail fields and `platforms` are what the service returns; title, director, platform
    // and choices are what the draft and picker must hold afterwards. An empty detail keeps what
    // was typed, except that an empty title gives way to the picked label. A single platform is
    // filled in, while several leave the typed one until the user chooses.
    const struct
    {
        const char *name;
        QString detailTitle;
        QString detailDirector;
        QStringList platforms;
        QString detailPlatform;
        QString title, director, platform;
        QStringList choices;
    } cases[] = {
        {"empty title and director", {}, {}, {}, {}, QStringLiteral("Label"), QStringLiteral("Typed"), QStringLiteral("typed platform"), {}},
        {"filled, no platform list", QStringLiteral("Film"), QStringLiteral("Director"), {}, QStringLiteral("PS5"), QStringLiteral("Film"), QStringLiteral("Director"), QStringLiteral("PS5"), {}},
        {"one platform", QStringLiteral("Game"), {}, {QStringLiteral("PC")}, QStringLiteral("PC"), QStringLiteral("Game"), QStringLiteral("Typed"), QStringLiteral("PC"), {}},
        {"several platforms", QStringLiteral("Game"), {}, {QStringLiteral("Switch"), QStringLiteral("PC")}, QStringLiteral("Switch"), QStringLiteral("Game"), QStringLiteral("Typed"), QStringLiteral("typed platform"),
         {QStringLiteral("Switch"), QStringLiteral("PC")}},
    };
    // Runs on across the cases, as the list of details requests is not emptied between them.
    int index = 0;
    for (const auto &row : cases) {
        OriginalSourceDraft typed;
        typed.category = SourceCategory::Game;
        typed.title = QStringLiteral("typed");
        typed.director = QStringLiteral("Typed");
        typed.platform = QStringLiteral("typed platform");
        typed.notes = QStringLiteral("my notes");
        // Puts the typed values back for each case, and does so before the spy is attached, so
        // that only the merge is counted.
        model->showDraft(typed);
        QSignalSpy edited(model.get(), &Model::draftEdited);
        model->selectResult({QStringLiteral("Q1"), QStringLiteral("Label"), QString()});
        WikidataDetails found;
        found.draft.category = SourceCategory::Game;
        found.draft.title = row.detailTitle;
        found.draft.director = row.detailDirector;
        found.draft.platform = row.detailPlatform;
        found.draft.wikidataId = QStringLiteral("Q1");
        found.platforms = row.platforms;
        answer(details.at(index++), found);
        settle();
        EXPECT_EQ(model->draft().title, row.title) << row.name;
        EXPECT_EQ(model->draft().director, row.director) << row.name;
        EXPECT_EQ(model->draft().platform, row.platform) << row.name;
        EXPECT_EQ(model->draft().wikidataId, QStringLiteral("Q1")) << row.name;
        EXPECT_EQ(model->draft().notes, QStringLiteral("my notes")) << row.name;
        EXPECT_EQ(model->platformChoices(), row.choices) << row.name;
        EXPECT_EQ(model->showsPlatformPicker(), !row.choices.isEmpty()) << row.name;
        EXPECT_EQ(edited.size(), 1) << row.name;
    }
    // Follows on from the last case, which left a choice between Switch and PC open. Choosing
    // closes the picker.
    model->choosePlatform(QStringLiteral("PC"));
    EXPECT_EQ(model->draft().platform, QStringLiteral("PC"));
    EXPECT_FALSE(model->showsPlatformPicker());
}

TEST_F(EditorSearchTest, AMusicPickFillsWhatTheTrackHasAndHandsOverItsTags)
{
    model->chooseCategory(SourceCategory::Music);
    model->setText(&D::creator, QStringLiteral("Typed artist"));
    model->setText(&D::title, QStringLiteral("song"));
    model->performSearch();
    EXPECT_EQ(queries.last(), QStringLiteral("song|Typed artist|12"));
    Track full = track(QStringLiteral("r1"), QStringLiteral("Song"), QString(), 95);
    full.album = QStringLiteral("Album");
    full.year = QStringLiteral("1999");
    answer(music.at(0), QList<Track>{full, track(QStringLiteral("r2"), QStringLiteral("Other"), QStringLiteral("B"), 60)});
    settle();
    ASSERT_EQ(model->searchResults().size(), 2);
    EXPECT_EQ(model->searchResults().at(1).description, QStringLiteral("B"));

    QSignalSpy tags(model.get(), &Model::musicTagsReady);
    // No settle() is needed: the track from the search already holds its fields, so the pick fills
    // the draft within the call.
    model->selectResult(model->searchResults().first());
    EXPECT_EQ(model->draft().title, QStringLiteral("Song"));
    EXPECT_EQ(model->draft().creator, QStringLiteral("Typed artist"));
    EXPECT_EQ(model->draft().album, QStringLiteral("Album"));
    EXPECT_EQ(model->draft().year, QStringLiteral("1999"));
    ASSERT_EQ(tags.size(), 1);
    const MusicTagInfo sent = tags.first().first().value<MusicTagInfo>();
    EXPECT_EQ(sent.title, QStringLiteral("Song"));
    // The tags carry what the track has, so the typed artist stays in the draft but does not go
    // into them.
    EXPECT_TRUE(sent.artist.isEmpty());
    EXPECT_EQ(sent.album, QStringLiteral("Album"));
    EXPECT_FALSE(model->showsResults());

    // An id the last answer did not hold fills only the title.
    model->selectResult({QStringLiteral("unknown"), QStringLiteral("From label"), QString()});
    EXPECT_EQ(model->draft().title, QStringLiteral("From label"));
    EXPECT_EQ(model->draft().album, QStringLiteral("Album"));
    // Still the one from before: a pick with no known track hands over no tags.
    EXPECT_EQ(tags.size(), 1);
}

TEST_F(EditorSearchTest, EmptyingTheTitleStopsTheSpinner)
{
    start(SourceCategory::Music, QStringLiteral("x"));
    EXPECT_TRUE(model->isSearching());
    EXPECT_FALSE(model->canSearch());
    model->setText(&D::title, QString());
    EXPECT_FALSE(model->isSearching());
    // The request cannot be called back, so its answer still arrives and has to be dropped.
    answer(music.at(0), QList<Track>{track(QStringLiteral("r"), QStringLiteral("T"), {}, 90)});
    settle();
    EXPECT_FALSE(model->showsResults());
    model->performSearch(); // nothing to search
    EXPECT_EQ(music.size(), 1);
}

TEST_F(EditorSearchTest, ThePulseIsForFilmAtTourStepsTwoAndEight)
{
    const struct
    {
        SourceCategory category;
        qint64 step, reportStep;
        bool pulse;
    } cases[] = {
        {SourceCategory::FilmTV, 2, 8, true},
        {SourceCategory::TV, 2, 8, false},
        {SourceCategory::FilmTV, 3, 8, false},
        {SourceCategory::FilmTV, 2, 7, false},
    };
    for (const auto &row : cases) {
        // Steps are stored before the category is chosen. Going by way of Manual makes each choice
        // a real change, even where two cases in a row use FilmTV.
        settings().setOnboardingStep(row.step);
        settings().setOnboardingReportStep(row.reportStep);
        model->chooseCategory(SourceCategory::Manual);
        model->chooseCategory(row.category);
        EXPECT_EQ(model->filmSearchPulseOn(), row.pulse) << toString(row.category).toStdString() << row.step;
        EXPECT_EQ(model->searchButtonIsTourTarget(), row.pulse);
    }
}

TEST(SearchResultListModelTest, PassesTheModelTester)
{
    SearchResultListModel model;
    // From here on the tester follows each change of the model and aborts at the first broken
    // rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Scores are kept apart from the entries and matched by id: r1 has one, Q2 none, which must
    // read as an invalid value and not as 0.
    model.setEntries({{QStringLiteral("r1"), QStringLiteral("One"), QStringLiteral("A")},
                      {QStringLiteral("Q2"), QStringLiteral("Two"), QString()}},
                     {{QStringLiteral("r1"), 88}});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data(SearchResultListModel::ScoreRole), QVariant(88));
    EXPECT_FALSE(model.index(1).data(SearchResultListModel::ScoreRole).isValid());
    model.setEntries({}, {});
    EXPECT_EQ(model.rowCount(), 0);
}

// --- The editor itself over the real services ------------------------------------------------

class EditorOverServicesTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        // Overrides are shared by the whole process, so one left in place would send later tests
        // to a server that is gone.
        Endpoints::clearOverrides();
        TempHomeTest::TearDown();
    }

    QPushButton *searchButton() const { return editor.findChild<QPushButton *>(QStringLiteral("titleSearch")); }
    QLabel *errorLine() const { return editor.findChild<QLabel *>(QStringLiteral("searchError")); }
    QLineEdit *titleField() const
    {
        // The field is told from the editor's other line edits by its accessible name; null if
        // none has it.
        for (QLineEdit *edit : editor.findChildren<QLineEdit *>())
            if (edit->accessibleName() == u"title:")
                return edit;
        return nullptr;
    }

    OriginalSourceEditor editor{settings()};
};

TEST_F(EditorOverServicesTest, AnUnreachableWikidataKeepsEveryTypedField)
{
    // Takes a port the system gave out and lets it go, so that the address is valid but nobody
    // listens there.
    quint16 closed = 0;
    {
        LocalHttpServer server; // its port closes with it
        closed = server.port();
    }
    Endpoints::setOverride(Endpoint::Wikidata, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed)));
    editor.show();
    OriginalSourceDraft typed;
    typed.title = QStringLiteral("Lantern");
    typed.director = QStringLiteral("Me");
    typed.year = QStringLiteral("2011");
    editor.setDraft(typed);
    QTest::keyClick(titleField(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return errorLine()->isVisible(); }, kEventLimitMs));
    EXPECT_EQ(errorLine()->text(), QStringLiteral("couldn't reach Wikidata -- you can fill in the fields manually"));
    // Compares the whole draft, so a failed search may not touch a single field.
    EXPECT_EQ(editor.draft(), typed);
    EXPECT_TRUE(searchButton()->isEnabled());
}

TEST_F(EditorOverServicesTest, AMusicSearchAnsweredWith503CannotReachMusicBrainz)
{
    LocalHttpServer server;
    // A refusal from a server that does answer ends in the same line as no connection at all, with
    // the name of the service used.
    server.setHandler(QStringLiteral("/ws/2/recording"), [](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{503, "{\"error\":\"slow down\"}"};
    });
    Endpoints::setOverride(Endpoint::MusicBrainz, server.url());
    editor.show();
    OriginalSourceDraft typed;
    typed.category = SourceCategory::Music;
    typed.title = QStringLiteral("Song");
    editor.setDraft(typed);
    EXPECT_EQ(searchButton()->toolTip(), QStringLiteral("search MusicBrainz"));
    searchButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return errorLine()->isVisible(); }, kEventLimitMs));
    EXPECT_EQ(errorLine()->text(), QStringLiteral("couldn't reach MusicBrainz -- you can fill in the fields manually"));
}

TEST_F(EditorOverServicesTest, ATrackPickedInTheSourceDetailsPopoverIsPending)
{
    LocalHttpServer server;
    // One recording in the service's own JSON, whose artist credit and release year must come out
    // at the other end as tags.
    server.setHandler(QStringLiteral("/ws/2/recording"), [](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{
            200, "{\"recordings\":[{\"id\":\"r1\",\"title\":\"Song\",\"score\":100,"
                 "\"artist-credit\":[{\"name\":\"Band\"}],\"first-release-date\":\"1984\"}]}"};
    });
    Endpoints::setOverride(Endpoint::MusicBrainz, server.url());
    SourceDetails details(library());
    details.open();
    SourceDetailsPopover popover(&details, [] { return SourceDetails::Target{}; }, settings());
    OriginalSourceEditor *popoverEditor = popover.editor();
    OriginalSourceDraft typed;
    typed.category = SourceCategory::Music;
    typed.title = QStringLiteral("song");
    popoverEditor->setDraft(typed);
    popoverEditor->presenter()->performSearch();
    auto *panel = popoverEditor->findChild<SearchResultPanel *>();
    // The request goes through a real socket, so settle() is not enough; the row count tells when
    // the answer is in.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->model()->rowCount() == 1; }, kEventLimitMs));
    EXPECT_EQ(panel->height(), 40);
    // Emits the panel's signal directly instead of clicking the row; the pick then has to travel
    // through the editor and the popover to the pending tags.
    panel->picked(panel->model()->entry(0));
    ASSERT_TRUE(details.pendingMusicTags().has_value());
    EXPECT_EQ(details.pendingMusicTags()->artist, QStringLiteral("Band"));
    EXPECT_EQ(details.pendingMusicTags()->year, QStringLiteral("1984"));
}

// --- What the editor shows, laid out at the width of the history row's popover ------------------

namespace {

QList<Result> entries(int count)
{
    QList<Result> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Q%1").arg(i + 1), QStringLiteral("Entry %1").arg(i + 1), QStringLiteral("film")});
    return list;
}

} // namespace

TEST(SearchResultPanelTest, RowsThatFitThePanelNeedNoScrolling)
{
    QWidget host;
    host.resize(400, 400);
    auto *panel = new SearchResultPanel(&host);
    host.show();
    // Six rows are the most the panel shows whole, so seven is the first count that scrolls.
    for (const auto &[count, scrolls] : {std::pair{1, false}, {2, false}, {6, false}, {7, true}}) {
        panel->setEntries(entries(count), {});
        panel->show();
        // The scroll bar's range is right only after the pending layout has run.
        deliverPending();
        EXPECT_EQ(panel->list()->verticalScrollBar()->maximum() > 0, scrolls) << count << " entries";
    }
}

namespace {

template <typename T>
QFuture<T> ready(const T &value)
{
    // The promise may go when the function returns: it is finished, and the future keeps the
    // result.
    auto promise = pending<T>();
    answer(promise, value);
    return promise->future();
}

template <typename T>
QFuture<T> failed()
{
    auto promise = pending<T>();
    fail(promise);
    return promise->future();
}

// The editor in a host as narrow as the history row's popover, over services that answer at once.
// Like that popover, the host grows to the editor's minimum and no further.
class EditorLayoutTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // With margins of 14 on both sides the editor gets 380 - 28 = 352.
        host.setFixedWidth(380);
        auto *column = new QVBoxLayout(&host);
        column->setContentsMargins(14, 14, 14, 14);
        editor = new OriginalSourceEditor(settings(), &host);
        column->addWidget(editor);
        TitleSearchServices services;
        // The services read the fixture's fields when they are called, so a test can set them
        // after SetUp().
        services.searchWikidata = [this](const QString &, SourceCategory) {
            return searchFails ? failed<QList<Result>>() : ready(found);
        };
        services.searchTracks = [](const QString &, const QString &, int) { return failed<QList<Track>>(); };
        services.fetchDetails = [this](const QString &id, SourceCategory category) {
            WikidataDetails details;
            details.draft.category = category;
            details.draft.wikidataId = id;
            details.platforms = platforms;
            return ready(details);
        };
        editor->presenter()->setSearchServices(services);
        host.show();
    }

    void search(SourceCategory category)
    {
        editor->chooseCategory(category);
        editor->presenter()->setText(&D::title, QStringLiteral("Lantern"));
        editor->presenter()->performSearch();
        settle();
    }

    // Every label the editor shows has the room its text needs.
    void expectNoLabelCut(const QString &when) const
    {
        // A wrapping label keeps its width and grows downwards, so its height is checked; a label
        // on one line is cut at the side, so its width is. Hidden and empty labels are skipped.
        for (const QLabel *label : editor->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&host) || label->text().isEmpty())
                continue;
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << qPrintable(when) << ": " << qPrintable(label->text());
            else
                EXPECT_LE(label->sizeHint().width(), label->width()) << qPrintable(when) << ": " << qPrintable(label->text());
        }
    }

    QWidget host;
    OriginalSourceEditor *editor = nullptr;
    bool searchFails = false;
    QList<Result> found;
    QStringList platforms;
};

} // namespace

TEST_F(EditorLayoutTest, NoLabelIsCutOff)
{
    // Makes each search fail, so that the error line appears and is measured too. Categories
    // without a search are measured once, without it.
    searchFails = true;
    for (const SourceCategory category : allSourceCategories) {
        editor->chooseCategory(category);
        settle();
        expectNoLabelCut(toString(category));
        if (Model::supportsSearch(category)) {
            search(category);
            ASSERT_FALSE(editor->presenter()->searchError().isEmpty());
            expectNoLabelCut(toString(category) + QStringLiteral(" with the error line"));
        }
    }
}

TEST_F(EditorLayoutTest, TheOpenListFitsInsideTheEditor)
{
    // Taken with the list closed, to show at the end that closing gives all the height back.
    const int closedHeight = editor->minimumSizeHint().height();
    found = entries(6);
    search(SourceCategory::FilmTV);
    auto *panel = editor->findChild<SearchResultPanel *>();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->height(), 220);
    EXPECT_TRUE(editor->rect().contains(panel->geometry())) << editor->height();
    panel->picked(found.first());
    settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(editor->minimumSizeHint().height(), closedHeight);
}

TEST_F(EditorLayoutTest, ThePlatformPickerShowsItsNamesUpToItsMostHeight)
{
    found = entries(1);
    // Four names fit, twelve have to scroll within the height limit of 150.
    for (const auto &[count, scrolls] : {std::pair{4, false}, {12, true}}) {
        platforms.clear();
        for (int i = 0; i < count; ++i)
            platforms.append(QStringLiteral("Platform %1").arg(i + 1));
        search(SourceCategory::Game);
        editor->presenter()->selectResult(found.first());
        settle();
        auto *scroll = editor->findChild<QScrollArea *>(QStringLiteral("platformChoices"));
        ASSERT_TRUE(scroll->isVisible()) << count;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, scrolls) << count;
        EXPECT_LE(scroll->height(), 150) << count;
        // Twelve and not sixteen on the second pass: the earlier buttons are replaced, not added
        // to.
        EXPECT_EQ(scroll->widget()->findChildren<QPushButton *>().size(), count);
    }
}

// A sheet that fills the title (from a file name, a tag, a look-up) enables the search as typing
// does, and one that empties it disables it again.
TEST_F(EditorLayoutTest, TheSearchButtonFollowsATitleFilledFromOutside)
{
    auto *button = editor->findChild<QPushButton *>(QStringLiteral("titleSearch"));
    editor->chooseCategory(SourceCategory::FilmTV);
    settle();
    ASSERT_FALSE(button->isEnabled());
    // Both drafts start from the editor's own, so they keep FilmTV, a category with a search.
    OriginalSourceDraft filled = editor->draft();
    filled.title = QStringLiteral("Lantern");
    OriginalSourceDraft emptied = filled;
    emptied.title.clear();
    struct Step {
        const char *name;
        std::function<void()> act;
        bool enabled;
    };
    // The steps run on the same editor and alternate, so each has to change the button's state;
    // setDraft and updateDraft each do it both ways.
    const Step steps[] = {
        {"shown afresh with a title", [&] { editor->setDraft(filled); }, true},
        {"shown afresh without", [&] { editor->setDraft(emptied); }, false},
        {"updated with a title", [&] { editor->updateDraft(filled); }, true},
        {"updated without", [&] { editor->updateDraft(emptied); }, false},
    };
    for (const Step &step : steps) {
        step.act();
        settle();
        EXPECT_EQ(button->isEnabled(), step.enabled) << step.name;
    }
}
