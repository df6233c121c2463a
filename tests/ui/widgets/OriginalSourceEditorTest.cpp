/*
 * Drives the source editor as a user or its host would, through typed text, chip clicks and calls,
 * then compares the draft it holds with one built by hand. A draft goes in through setDraft, an
 * edit or a category change alters it, and the result is read back from draft() and from the
 * draftEdited signal. The tests turn on one distinction: showing a draft keeps every text in it,
 * while changing the category empties texts. Rows are looked up by label among those visible, so a
 * null result also serves as the check that a row is hidden.
 */
#include "core/base/Defaults.h"
#include "TempHome.h"
#include "ui/widgets/OriginalSourceEditor.h"
#include "ui/widgets/OriginalSourceEditorPresenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using D = OriginalSourceDraft;

// Each test gets a fresh editor, because the test framework builds a new fixture object per test.
// Within one test the loops reuse that editor, so state left by one pass is still there in the
// next.
class OriginalSourceEditorTest : public TempHomeTest
{
protected:
    // The field whose row carries this label, among the visible ones.
    QLineEdit *field(const QString &label) const
    {
        // Labels such as "title:" and "year:" recur across categories, so the name alone is not
        // enough. Visibility is asked relative to the editor, which leaves out rows the editor
        // itself has hidden.
        for (QLineEdit *edit : editor.findChildren<QLineEdit *>())
            if (edit->accessibleName() == label && edit->isVisibleTo(&editor))
                return edit;
        return nullptr;
    }
    // Finds a chip by its "category" property rather than its caption, so the wording on the
    // button can change without touching the tests.
    QPushButton *chip(SourceCategory category) const
    {
        for (QPushButton *button : editor.findChildren<QPushButton *>())
            if (button->property("category").toString() == toString(category))
                return button;
        return nullptr;
    }
    // Looked up by object name because the caption changes with the state of the rows.
    QPushButton *moreFields() const { return editor.findChild<QPushButton *>(QStringLiteral("moreFields")); }
    // Sets the category and leaves the other fields at their defaults. Expected drafts start from
    // here too, so comparing whole drafts also catches text that landed in a field the test did
    // not name.
    OriginalSourceDraft draftOf(SourceCategory category) const
    {
        OriginalSourceDraft draft;
        draft.category = category;
        return draft;
    }

    OriginalSourceEditor editor{settings()};
};

// Each row writes exactly the text the category gives it, and nothing else.
TEST_F(OriginalSourceEditorTest, EveryRowEditsItsOwnField)
{
    const struct
    {
        SourceCategory category;
        const char *label;
        // A pointer to the draft member the row must write. The same member sits behind different
        // labels: studio is "studio:" for FilmTV, "network:" for TV and "location:" for
        // OriginalFootage, so a label does not tell which field it fills.
        QString D::*field;
        const char *placeholder;
    } rows[] = {
        {SourceCategory::FilmTV, "title:", &D::title, "film title"},
        {SourceCategory::FilmTV, "year:", &D::year, "year"},
        {SourceCategory::FilmTV, "director:", &D::director, "director name"},
        {SourceCategory::FilmTV, "studio:", &D::studio, "studio name"},
        {SourceCategory::FilmTV, "notes:", &D::notes, "licensing, permissions, anything relevant"},
        {SourceCategory::TV, "title:", &D::title, "show title"},
        {SourceCategory::TV, "season:", &D::season, "#"},
        {SourceCategory::TV, "episode:", &D::episode, "#"},
        {SourceCategory::TV, "ep title:", &D::episodeTitle, "episode title"},
        {SourceCategory::TV, "year:", &D::year, "year"},
        {SourceCategory::TV, "network:", &D::studio, "network or studio"},
        {SourceCategory::TV, "notes:", &D::notes, "licensing, permissions, anything relevant"},
        {SourceCategory::Game, "title:", &D::title, "game title"},
        {SourceCategory::Game, "year:", &D::year, "year"},
        {SourceCategory::Game, "developer:", &D::developer, "developer name"},
        {SourceCategory::Game, "platform:", &D::platform, "platform"},
        {SourceCategory::Game, "notes:", &D::notes, "licensing, permissions, anything relevant"},
        {SourceCategory::Stock, "title:", &D::title, "asset description"},
        {SourceCategory::Stock, "provider:", &D::provider, "Getty, Shutterstock, AP, etc."},
        {SourceCategory::Stock, "asset ID:", &D::assetId, "ID number"},
        {SourceCategory::Stock, "creator:", &D::creator, "photographer or creator"},
        {SourceCategory::Stock, "agency:", &D::agency, "agency or wire service"},
        {SourceCategory::Stock, "caption:", &D::sourceDescription, "description or caption"},
        {SourceCategory::Stock, "year:", &D::year, "year"},
        {SourceCategory::Stock, "notes:", &D::notes, "license type, invoice number, anything relevant"},
        {SourceCategory::Music, "title:", &D::title, "track title"},
        {SourceCategory::Music, "artist / source:", &D::creator, "artist, composer, or game name"},
        {SourceCategory::Music, "album:", &D::album, "album title"},
        {SourceCategory::Music, "label:", &D::provider, "label or publisher"},
        {SourceCategory::Music, "library:", &D::agency, "eg Epidemic Sound, PremiumBeat"},
        {SourceCategory::Music, "year:", &D::year, "year"},
        {SourceCategory::Music, "notes:", &D::notes, "licensing, sync rights, anything relevant"},
        {SourceCategory::Manual, "title:", &D::title, "title or description"},
        {SourceCategory::Manual, "creator:", &D::creator, "creator or username"},
        {SourceCategory::Manual, "year:", &D::year, "year"},
        {SourceCategory::Manual, "notes:", &D::notes, "how you got it, anything you know"},
        {SourceCategory::OriginalFootage, "title:", &D::title, "label or description (e.g. B-roll - warehouse exterior)"},
        {SourceCategory::OriginalFootage, "date:", &D::year, "2026-01-15 or Jan 2026"},
        {SourceCategory::OriginalFootage, "location:", &D::studio, "where it was shot"},
        {SourceCategory::OriginalFootage, "operator:", &D::creator, "who shot it"},
        {SourceCategory::OriginalFootage, "camera:", &D::provider, "camera or device"},
        {SourceCategory::OriginalFootage, "notes:", &D::notes, "anything else worth noting"},
        {SourceCategory::OriginalFootage, "subjects:", &D::outlet, "people or subjects in frame"},
        {SourceCategory::OriginalFootage, "rec type:", &D::sourceDescription, "interview, b-roll, doc..."},
        {SourceCategory::OriginalFootage, "cam unit:", &D::agency, "A-cam, B-cam, C-cam..."},
        {SourceCategory::OriginalFootage, "card no:", &D::assetId, "card or roll number"},
    };
    editor.show();
    for (const auto &row : rows) {
        const OriginalSourceDraft before = draftOf(row.category);
        editor.setDraft(before);
        // The last four rows of the table are hidden until the button opens them. The button
        // toggles, so it is clicked only when its caption does not already say "fewer"; a blind
        // click could close the rows.
        if (row.category == SourceCategory::OriginalFootage && !moreFields()->text().contains(QStringLiteral("fewer")))
            moreFields()->click();
        QLineEdit *edit = field(QString::fromUtf8(row.label));
        // Stops the test here, since the lines below dereference the pointer.
        ASSERT_NE(edit, nullptr) << row.label << " in " << toString(row.category).toStdString();
        EXPECT_EQ(edit->placeholderText(), QString::fromUtf8(row.placeholder)) << row.label;
        // Created after setDraft, so it records only what the typing emits.
        QSignalSpy edited(&editor, &OriginalSourceEditor::draftEdited);
        // A letter and a digit go into every row, "season:" and "year:" included, so a row that
        // took digits only would end up with "1" and fail.
        QTest::keyClicks(edit, QStringLiteral("x1"));
        OriginalSourceDraft expected = before;
        // Member access binds tighter than the pointer-to-member operator, so this reads as
        // expected.*(row.field).
        expected.*row.field = QStringLiteral("x1");
        EXPECT_EQ(editor.draft(), expected) << row.label << " in " << toString(row.category).toStdString();
        ASSERT_FALSE(edited.isEmpty());
        // Two keys are typed, so an earlier signal may carry just "x"; the last one must carry the
        // full "x1".
        EXPECT_EQ(edited.last().first().value<OriginalSourceDraft>(), expected);
    }
}

TEST_F(OriginalSourceEditorTest, TitleIsNarrowerBesideTheSearch)
{
    editor.show();
    for (const SourceCategory category : allSourceCategories) {
        editor.setDraft(draftOf(category));
        const bool search = category == SourceCategory::FilmTV || category == SourceCategory::TV ||
                            category == SourceCategory::Game || category == SourceCategory::Music;
        // Checks the width limit, not the laid-out width, so the result does not depend on the
        // window's size.
        EXPECT_EQ(field(QStringLiteral("title:"))->maximumWidth(), search ? 230 : 280);
    }
}

// An editor opened on Original starts with the extra rows hidden whatever the default; a switch
// to Original follows the default.
TEST_F(OriginalSourceEditorTest, MoreFieldsFollowTheDefaultOnlyOnASwitch)
{
    editor.show();
    // The order matters. The pass with true ends with the extra rows open, so the pass with false
    // also proves that setDraft closes them again.
    for (const bool byDefault : {true, false}) {
        settings().setOriginalFootageShowMoreByDefault(byDefault);
        editor.setDraft(draftOf(SourceCategory::OriginalFootage));
        EXPECT_EQ(field(QStringLiteral("subjects:")), nullptr);
        EXPECT_EQ(moreFields()->text(), QStringLiteral("\u25B8 more fields"));
        moreFields()->click();
        EXPECT_NE(field(QStringLiteral("card no:")), nullptr);
        EXPECT_EQ(moreFields()->text(), QStringLiteral("\u25BE fewer fields"));

        // Original has to be left first, because clicking the chip already selected changes
        // nothing. In the false pass this also shows that rows opened by hand do not stay open
        // across a switch away and back.
        editor.setDraft(draftOf(SourceCategory::FilmTV));
        chip(SourceCategory::OriginalFootage)->click();
        EXPECT_EQ(field(QStringLiteral("subjects:")) != nullptr, byDefault);
        // Opening the rows by hand must not be stored as the new default; the false pass would
        // catch that.
        EXPECT_EQ(settings().originalFootageShowMoreByDefault(), byDefault);
    }
}

TEST_F(OriginalSourceEditorTest, ChipsAndHostChangesEmptyWhatTheCategoryDrops)
{
    editor.show();
    OriginalSourceDraft film = draftOf(SourceCategory::FilmTV);
    film.title = QStringLiteral("Alien");
    film.year = QStringLiteral("1979");
    film.director = QStringLiteral("Scott");
    film.studio = QStringLiteral("Fox");
    film.notes = QStringLiteral("licensed");
    editor.setDraft(film);
    QSignalSpy edited(&editor, &OriginalSourceEditor::draftEdited);

    chip(SourceCategory::FilmTV)->click();
    EXPECT_TRUE(edited.isEmpty()) << "the selected chip changes nothing";
    EXPECT_EQ(editor.draft(), film);

    // Only title and year carry over. The notes are emptied too, although Game has a notes row of
    // its own, so sharing a row is not enough for a text to survive.
    chip(SourceCategory::Game)->click();
    OriginalSourceDraft game = draftOf(SourceCategory::Game);
    game.title = film.title;
    game.year = film.year;
    EXPECT_EQ(editor.draft(), game);
    EXPECT_EQ(field(QStringLiteral("year:"))->text(), QStringLiteral("1979"));
    EXPECT_EQ(field(QStringLiteral("director:")), nullptr);

    // The tour's step from the stock demo to Film: a host-made change empties the stock rows.
    OriginalSourceDraft stock = draftOf(SourceCategory::Stock);
    stock.title = QStringLiteral("Harbour at dawn");
    stock.provider = QStringLiteral("Getty");
    stock.assetId = QStringLiteral("123");
    stock.agency = QStringLiteral("AP");
    editor.setDraft(stock);
    EXPECT_EQ(editor.draft(), stock) << "showing a draft empties nothing";
    EXPECT_EQ(field(QStringLiteral("provider:"))->text(), QStringLiteral("Getty"));
    // A change made by the host follows the same rule as a chip and is announced by the same
    // signal: "Harbour at dawn" stays, while provider, asset ID and agency become empty.
    editor.chooseCategory(SourceCategory::FilmTV);
    OriginalSourceDraft tourFilm = draftOf(SourceCategory::FilmTV);
    tourFilm.title = stock.title;
    EXPECT_EQ(editor.draft(), tourFilm);
    EXPECT_EQ(edited.last().first().value<OriginalSourceDraft>(), tourFilm);

    // A stored TV record opened in the editor keeps all its texts.
    OriginalSourceDraft tv = draftOf(SourceCategory::TV);
    tv.title = QStringLiteral("The Wire");
    tv.season = QStringLiteral("2");
    tv.episode = QStringLiteral("3");
    tv.studio = QStringLiteral("HBO");
    // No TV row edits this field, so its text can be seen only in the draft. It must survive being
    // shown, since emptying belongs to a category change and not to setDraft.
    tv.provider = QStringLiteral("kept though no row shows it");
    editor.setDraft(tv);
    EXPECT_EQ(editor.draft(), tv);
    EXPECT_EQ(field(QStringLiteral("episode:"))->text(), QStringLiteral("3"));
}

TEST_F(OriginalSourceEditorTest, MusicTipShowsOnlyForMusic)
{
    editor.show();
    const QString tip = QStringLiteral("tip: to narrow results, fill in the artist / source field before searching");
    for (const SourceCategory category : allSourceCategories) {
        editor.setDraft(draftOf(category));
        bool shown = false;
        for (QLabel *label : editor.findChildren<QLabel *>())
            shown |= label->text() == tip && label->isVisibleTo(&editor);
        EXPECT_EQ(shown, category == SourceCategory::Music) << toString(category).toStdString();
    }
}

} // namespace
