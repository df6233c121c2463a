// The music tag sheet's search against a music database on 127.0.0.1, and its fields.
#include "WaitFor.h"
#include "TempHome.h"

#include "core/base/Endpoints.h"
#include "LocalHttpServer.h"
#include "core/records/Library.h"
#include "ui/history/MusicTagSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Twelve recordings, scores falling; every third has no album.
QByteArray twelveRecordings()
{
    // Scores run from 99 down to 88, so the order of the list is also the order of rank.
    QByteArray list;
    for (int n = 1; n <= 12; ++n) {
        if (!list.isEmpty())
            list += ',';
        const QByteArray id = QByteArray::number(n);
        // For n = 3 this gives id r3, "Track 3", score 97 and the date 2003-01-01, with no
        // releases key at all. The extra "0" below 10 keeps the year at four digits; 12 gives
        // 2012.
        list += "{\"id\":\"r" + id + "\",\"title\":\"Track " + id + "\",\"score\":" + QByteArray::number(100 - n)
                + ",\"artist-credit\":[{\"name\":\"Artist " + id + "\"}],\"first-release-date\":\"20" + (n < 10 ? "0" : "")
                + id + "-01-01\"" + (n % 3 == 0 ? QByteArray() : ",\"releases\":[{\"title\":\"Album " + id + "\"}]")
                + "}";
    }
    return "{\"recordings\":[" + list + "]}";
}

// The sheet under test talks to a real local server. The handler reads m_answer at each request,
// so a test changes the reply by assigning it before it searches.
class MusicTagSheetTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs,
        // with m_sheet null.
        ASSERT_TRUE(m_server.isListening());
        // Set before the sheet exists, so no request of the sheet can go to the real endpoint.
        Endpoints::setOverride(Endpoint::MusicBrainz, m_server.url());
        m_answer = LocalHttpServer::Response{200, twelveRecordings()};
        m_server.setHandler(QStringLiteral("/ws/2/recording"),
                            [this](const LocalHttpServer::Request &) { return m_answer; });
        HistoryEntry entry;
        entry.title = QStringLiteral("Night Drive");
        entry.displayName = QStringLiteral("Synth Club");
        entry.filename = QStringLiteral("night drive [abc].mp3");
        m_sheet = std::make_unique<MusicTagSheet>(entry, std::nullopt, homePath(QStringLiteral("library")),
                                                  QSet<QString>{entry.filename}, library().log());
        m_sheet->show();
    }

    // The sheet goes first, while the override and the library whose log it was given are still
    // there.
    void TearDown() override
    {
        m_sheet.reset();
        Endpoints::clearOverrides();
        TempHomeTest::TearDown();
    }

    void searchAndWait()
    {
        // The spy listens before the click, so a search that finishes inside the click is counted
        // and not waited for again. A failed assertion leaves only this helper; the calling test
        // goes on.
        QSignalSpy finished(m_sheet->presenter(), &MusicTagSheetPresenter::searchFinished);
        m_sheet->searchButton()->click();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(kEventLimitMs));
    }

    LocalHttpServer m_server;
    LocalHttpServer::Response m_answer;
    std::unique_ptr<MusicTagSheet> m_sheet;
};

} // namespace

TEST_F(MusicTagSheetTest, OpensFilledFromTheEntryAndListsSixOfTwelve)
{
    MusicTagSheetPresenter *model = m_sheet->presenter();
    EXPECT_EQ(m_sheet->titleField()->text(), QStringLiteral("Night Drive"));
    EXPECT_EQ(m_sheet->artistField()->text(), QStringLiteral("Synth Club"));
    EXPECT_TRUE(m_sheet->albumField()->text().isEmpty());
    EXPECT_TRUE(m_sheet->yearField()->text().isEmpty());
    EXPECT_EQ(m_sheet->searchField()->text(), QStringLiteral("Night Drive"));
    EXPECT_TRUE(m_server.received().isEmpty()); // no search starts by itself

    searchAndWait();
    ASSERT_EQ(m_server.received().size(), 1);
    const LocalHttpServer::Request request = m_server.received().at(0);
    // The query is the search field's text as a quoted phrase; the artist is not part of it.
    EXPECT_EQ(request.queryValue(QStringLiteral("query")), QStringLiteral("recording:\"Night Drive\""));
    EXPECT_EQ(request.queryValue(QStringLiteral("limit")), QStringLiteral("12"));
    EXPECT_EQ(model->results().size(), 12);
    // All twelve results stay in the presenter, but only the first six get a button, ending with
    // r6.
    ASSERT_EQ(m_sheet->resultButtons().size(), 6);
    EXPECT_EQ(model->listedTracks().constLast().id, QStringLiteral("r6"));
    EXPECT_EQ(MusicTagSheetPresenter::subtitle(model->listedTracks().at(0)),
              QStringLiteral("Artist 1 \u00B7 Album 1 \u00B7 2001"));
    EXPECT_TRUE(model->searchError().isEmpty());

    // Picking the third, which has no album, empties that field and closes the list.
    QTest::keyClicks(m_sheet->albumField(), QStringLiteral("typed"));
    // The album must hold something before the pick, or finding it empty afterwards would prove
    // nothing.
    EXPECT_EQ(model->album(), QStringLiteral("typed"));
    // Index 2 is r3, and 3 % 3 == 0 left it without releases. Its year comes from 2003-01-01.
    m_sheet->resultButtons().at(2)->click();
    EXPECT_EQ(m_sheet->titleField()->text(), QStringLiteral("Track 3"));
    EXPECT_EQ(m_sheet->artistField()->text(), QStringLiteral("Artist 3"));
    EXPECT_TRUE(m_sheet->albumField()->text().isEmpty());
    EXPECT_EQ(m_sheet->yearField()->text(), QStringLiteral("2003"));
    EXPECT_TRUE(model->results().isEmpty());
    EXPECT_EQ(m_server.received().size(), 1); // nothing else was asked for
}

TEST_F(MusicTagSheetTest, NoResultsFailedSearchAndBlankQuery)
{
    MusicTagSheetPresenter *model = m_sheet->presenter();
    m_answer = LocalHttpServer::Response{200, "{\"recordings\":[]}"};
    searchAndWait();
    EXPECT_EQ(model->searchError(), QStringLiteral("no results"));
    EXPECT_EQ(m_sheet->searchMessage()->text(), QStringLiteral("no results"));

    // The body is valid JSON, so it is the status 500 that must lead to a message other than the
    // one for an empty list.
    m_answer = LocalHttpServer::Response{500, "{\"error\":\"down\"}"};
    searchAndWait();
    EXPECT_EQ(model->searchError(), QStringLiteral("search failed"));
    EXPECT_TRUE(model->results().isEmpty());
    EXPECT_FALSE(m_sheet->searchMessage()->isHidden());

    // Spaces and tabs alone: the button is off and Return asks for nothing.
    const qsizetype asked = m_server.received().size();
    model->setSearchText(QStringLiteral(" \t "));
    EXPECT_FALSE(model->canSearch());
    // Emptying the field first makes the three typed blanks its whole text.
    m_sheet->searchField()->selectAll();
    QTest::keyClick(m_sheet->searchField(), Qt::Key_Backspace);
    QTest::keyClicks(m_sheet->searchField(), QStringLiteral("   "));
    EXPECT_EQ(model->searchText(), QStringLiteral("   "));
    EXPECT_FALSE(m_sheet->searchButton()->isEnabled());
    // A search shows as it starts, and it starts as the key is handled.
    QTest::keyClick(m_sheet->searchField(), Qt::Key_Return);
    EXPECT_FALSE(model->isSearching());
    EXPECT_EQ(m_server.received().size(), asked);
}

TEST_F(MusicTagSheetTest, WriteNeedsOneFieldAndTheRowsOwnFile)
{
    MusicTagSheetPresenter *model = m_sheet->presenter();
    // Album and year start empty, so clearing these two leaves none of the four fields filled and
    // the button goes off.
    for (QLineEdit *field : {m_sheet->titleField(), m_sheet->artistField()}) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    EXPECT_FALSE(m_sheet->writeButton()->isEnabled());
    // A single blank counts as content here and is kept untrimmed, unlike in the search, where
    // blanks alone turn the button off.
    QTest::keyClicks(m_sheet->yearField(), QStringLiteral(" "));
    EXPECT_TRUE(m_sheet->writeButton()->isEnabled());
    EXPECT_EQ(model->year(), QStringLiteral(" "));

    // A file of the same name elsewhere on disk is not the row's file.
    writeFile(QStringLiteral("Music/night drive [abc].mp3"), "x");
    m_sheet->writeButton()->click();
    // Read straight after the click with no wait, so the refusal has to be reached within the
    // click itself.
    EXPECT_EQ(model->writeStatus(), QStringLiteral("file not found"));
    EXPECT_FALSE(model->isWriting());
    EXPECT_FALSE(m_sheet->writeMessage()->isHidden());
}
